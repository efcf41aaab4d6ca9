#pragma once

// The unit spellings a user types after a number: into a host's text field, where the guide
// promises a value is read "as the plug-in shows it, with or without the unit, and in the other
// unit system too", and as a renderer option, which reads the same. For each quantity one value,
// written in each of its units with each spelling of that unit (the number alone means the
// plug-in's own unit), and the host text that value must select. The renderer turns down a unit it
// does not know, so the spellings only a host's field reads (it takes any word after the number)
// are apart. This is the contract with users and their scripts, so the tests that state it hold
// this one copy of it.
#include <string>
#include <vector>

namespace movanta::test
{
struct UnitSpellings
{
    const char* number;                        // the value, written in this unit
    std::vector<const char*> spellings;        // ways to write the unit after the number
    std::vector<const char*> hostSpellings {}; // further ways that a host's field reads
};

struct SpelledQuantity
{
    const char* parameterId;
    const char* shown;                // the host text the value selects
    std::vector<UnitSpellings> units; // the same value in each unit
};

inline const std::vector<SpelledQuantity> spelledQuantities = {
    { "sourceSpeed",
      "75.0",
      { { "75", { "", "mph", "MPH", "Mph" } }, { "120.7008", { "km/h", "KM/H", "kmh", "kph" } } } },
    { "micDistance",
      "65.6 ft",
      { { "65.6168", { "", "ft", "FT", "feet" } }, { "20", { "m", "M" }, { "metre", "metres", "meter", "meters" } } } },
    { "temperature",
      "50.0 \u00B0F",
      { { "50", { "", "F", "\u00B0F", "degF" } }, { "10", { "C", "c", "\u00B0C", "degC" }, { "celsius" } } } },
    { "gain", "-6.0 dB", { { "-6", { "", "dB", "db", "DB" } } } },
    { "micRotation", "45.0 \u00B0", { { "45", { "", "\u00B0", "deg" } } } },
    { "timeToPeak", "0:12.50", { { "12.5", { "", "s" } } } },
};

// Every typed text of a quantity: the number and each spelling, with a space between them and
// without one, as users type both; with the host's further spellings when `inAHostField`.
inline std::vector<std::string> typedTexts (const SpelledQuantity& quantity, bool inAHostField)
{
    std::vector<std::string> texts;
    for (const auto& unit : quantity.units)
    {
        auto spellings = unit.spellings;
        if (inAHostField)
            spellings.insert (spellings.end(), unit.hostSpellings.begin(), unit.hostSpellings.end());
        for (const std::string spelling : spellings)
        {
            texts.push_back (std::string (unit.number) + (spelling.empty() ? "" : " ") + spelling);
            if (! spelling.empty())
                texts.push_back (std::string (unit.number) + spelling);
        }
    }
    return texts;
}
} // namespace movanta::test
