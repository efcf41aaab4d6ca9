#pragma once

#include "SettingsTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Settings drawn at random: a numeric option given as a range LOW..HIGH (units on either end, or
// on both alike), a choice given as a list a|b. Every draw is uniform: a number over its range
// (whole-number options over the whole numbers in it), a choice over its list. The generator is
// the standard's 64-bit Mersenne Twister, whose sequence is fixed by the standard, and the
// uniform numbers are taken from its bits here, so a seed draws the same table everywhere.
namespace movanta::render
{
struct DrawnOption
{
    std::string name;  // the option, as a column
    std::string given; // "20mph..90mph", or "left-to-right|right-to-left"
    bool wholeNumber = false;
};

// True when the value is a range or a list rather than one value.
bool isDrawnValue (const std::string& value);

// The columns of a drawn table: one for each option, in the order given, and "seed".
std::vector<std::string> drawnColumns (const std::vector<DrawnOption>& options);

// Draws `count` rows, handing each to `eachRow` as it is drawn (a table of any length needs the
// memory of one row): the options' values, and "seed", each row's own noise seed. Each drawn number
// is written so that it reads back as exactly the number drawn. Throws RenderError when a range
// cannot be read.
void drawSettings (const std::vector<DrawnOption>& options, int count, std::uint64_t seed,
                   const std::function<void (SettingsRow&)>& eachRow);
} // namespace movanta::render
