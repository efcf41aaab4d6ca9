#pragma once

#include <string>
#include <vector>

// The options of movanta-render: every control in physical units with the plug-in's ranges and
// defaults, the plain numbers, the choices and the paths. The parser and the help text both read
// these tables, so an option's range and default are written once.
namespace movanta::render
{
// One of the plug-in's twelve continuous controls, in the units its window shows.
struct ControlOption
{
    const char* name;
    const char* parameterId;
    float defaultRaw; // the plug-in's own default, applied untouched when the option is absent
    const char* defaultText;
    const char* meaning;
    const char* unit; // unit of the range and of a bare number in imperial units ("" for none)
    std::vector<std::string> unitSpellings;
    const char* metricUnit; // nullptr when the quantity reads the same in both systems
    std::vector<std::string> metricSpellings;
    double (*fromMetric) (double);
    double (*toMetric) (double);
    double minimum;
    double maximum;
    int decimals; // the display's decimals: a value that the display would round into the range is in it
    float (*rawFromValue) (double);
};

// A plain numeric option that is not a plug-in parameter.
struct NumberOption
{
    const char* name;
    const char* valueName;
    const char* unit;
    double minimum;
    double maximum;
    bool wholeNumber;
    const char* defaultText;
    const char* meaning;
};

struct ChoiceOption
{
    const char* name;
    std::vector<std::vector<std::string>> choices; // each: the canonical name, then other accepted spellings
    const char* defaultText;
    const char* meaning;
};

// An option whose value is taken as text: a path, or a K/N shard.
struct PathOption
{
    const char* name;
    char shortName;
    const char* valueName;
    const char* meaning;
};

const std::vector<ControlOption>& controlOptions();
const std::vector<NumberOption>& numberOptions();
const std::vector<ChoiceOption>& choiceOptions();
const std::vector<PathOption>& pathOptions();

template <typename Option>
const Option* findOption (const std::vector<Option>& options, const std::string& name)
{
    for (const auto& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

// "0.0 to 500.0 mph": a range at the display's decimals.
std::string rangeText (double minimum, double maximum, int decimals, const std::string& unit);

// The shortest text that shows a typed number: enough digits, no trailing zeros; six significant
// digits for a number of a billion or more.
std::string numberText (double value);

std::string numberRangeText (const NumberOption& option);
} // namespace movanta::render
