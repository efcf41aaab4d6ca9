#pragma once

#include "SettingsTable.h"

#include <cstdint>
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

// `count` rows with a column for each option, in the order given, and a "seed" column: each row's
// own noise seed. Each drawn number is written so that it reads back as exactly the number drawn.
// Throws RenderError when a range cannot be read.
SettingsTable drawSettings (const std::vector<DrawnOption>& options, int count, std::uint64_t seed);
} // namespace movanta::render
