/*
 * Turns each option's range or '|' list into one value per row, drawing from a single 64-bit
 * Mersenne Twister seeded once for the whole table. drawSettings draws the options in the order
 * given and then the row's noise seed, so each row's values depend on the seed, on the option
 * order and on every row drawn before it. One SettingsRow is reused: its values are cleared and
 * refilled for each row, so the row handed to the callback is overwritten on the next draw.
 */
#include "DrawnTable.h"

#include "CommandLineParts.h"
#include "LabelRecord.h"
#include "RenderError.h"

#include <cmath>
#include <cstdlib>
#include <random>

namespace movanta::render
{
namespace
{
// One end of a LOW..HIGH range: its number and the unit text that followed it, empty when the end
// was bare.
struct RangeEnd
{
    double value = 0.0;
    std::string unit;
};

// The value falls to 0 when no number leads the text, and the false result makes the caller refuse
// the whole range.
bool readEnd (const std::string& text, RangeEnd& end)
{
    const auto number = parsing::leadingNumber (text, end.unit);
    end.value = number.value_or (0.0);
    return number.has_value();
}

// A uniform number in [0, 1) from the generator's top 53 bits.
double uniform (std::mt19937_64& generator) { return static_cast<double> (generator() >> 11) * 0x1.0p-53; }

std::string drawnValue (const DrawnOption& option, std::mt19937_64& generator)
{
    // Text without '..' is read as a list, even a single value with no '|'.
    if (option.given.find ("..") == std::string::npos)
    {
        std::vector<std::string> choices;
        size_t start = 0;
        // Splits on each '|': for "a|b" the first pass takes "a" (bar 1) and start becomes 2; the
        // next find returns npos, substr takes the rest "b", and the loop ends. A doubled or
        // trailing bar gives an empty choice and throws.
        for (auto bar = option.given.find ('|');; bar = option.given.find ('|', start))
        {
            choices.push_back (trimmed (option.given.substr (start, bar - start)));
            if (choices.back().empty())
                throw RenderError ("--" + option.name + ": the list '" + option.given + "' has an empty choice");
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        // Scaling by the choice count gives each index an equal share: with 3 choices, u = 0.7
        // gives 2.1 and so index 2. The min keeps the index inside the list should the product
        // round up to the count.
        const auto index = static_cast<size_t> (uniform (generator) * static_cast<double> (choices.size()));
        return choices[std::min (index, choices.size() - 1)];
    }

    const auto dots = option.given.find ("..");
    RangeEnd low, high;
    // Refuses an end without a number, two different units, or a reversed range; when only one end
    // carries a unit, both ends take that unit.
    if (! readEnd (option.given.substr (0, dots), low) || ! readEnd (option.given.substr (dots + 2), high)
        || ! (low.unit.empty() || high.unit.empty() || low.unit == high.unit) || high.value < low.value)
        throw RenderError ("--" + option.name + ": '" + option.given
                           + "' is not a range LOW..HIGH (two numbers, the lower first, in one unit)");
    const auto unit = high.unit.empty() ? low.unit : high.unit;
    const double u = uniform (generator);
    // For 20..90 and u = 0.5 this gives 55. A whole-number option spreads u over the count of
    // whole numbers instead: 2.5..5.2 holds 3, 4 and 5, so u = 0.9 gives 3 + floor(2.7) = 5.
    double value = low.value + u * (high.value - low.value);
    // The whole numbers inside the range (the command line refuses a range that holds none).
    if (option.wholeNumber)
        value = std::min (std::ceil (low.value)
                              + std::floor (u * (std::floor (high.value) - std::ceil (low.value) + 1.0)),
                          std::floor (high.value));
    // The unit goes back on after a space, so "20mph..90mph" can draw "55 mph".
    return exactNumber (value) + (unit.empty() ? "" : " " + unit);
}
} // namespace

// A '..' or '|' anywhere in the text counts, so any value containing either is taken as drawn.
bool isDrawnValue (const std::string& value)
{
    return value.find ("..") != std::string::npos || value.find ('|') != std::string::npos;
}

std::vector<std::string> drawnColumns (const std::vector<DrawnOption>& options)
{
    std::vector<std::string> columns;
    for (const auto& option : options)
        columns.push_back (option.name);
    // "seed" comes after every option, matching the key drawSettings adds last to each row.
    columns.push_back ("seed");
    return columns;
}

void drawSettings (const std::vector<DrawnOption>& options, int count, std::uint64_t seed,
                   const std::function<void (SettingsRow&)>& eachRow)
{
    // One generator serves every row, each row continuing the sequence left by the one before, so
    // the same seed, options and count reproduce the same table.
    std::mt19937_64 generator (seed);
    SettingsRow drawn;
    // Rows are numbered from 1; a count of 0 or less draws nothing.
    for (int row = 1; row <= count; ++row)
    {
        drawn.number = row;
        drawn.values.clear();
        for (const auto& option : options)
            drawn.values[option.name] = drawnValue (option, generator);
        // Any seed --seed takes; the slight unevenness of the remainder does not matter for a seed.
        drawn.values["seed"] = std::to_string (generator() % 1000000000u);
        eachRow (drawn);
    }
}
} // namespace movanta::render
