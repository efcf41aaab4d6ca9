#pragma once

#include "dsp/RawValue.h" // texts clamp raw values exactly as the engine does

#include <string>

namespace movanta::text
{
// Fixed-point text with exactly `decimals` digits: "C" locale, correctly rounded from the exact
// double (ties to even, as printf), and a leading "-" for any negative value, even one that rounds
// to zero. This is the rule every number the plug-in shows follows, host texts and editor alike.
std::string fixed (double value, int decimals);

// Decimal integer text ("-12", "0", "345").
std::string integer (long long value);

// Prefixes '0' until the text is at least `width` characters long; longer texts are unchanged.
std::string zeroPadded (std::string text, std::size_t width);
} // namespace movanta::text
