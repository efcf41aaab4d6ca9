#pragma once

// Angles in the tests are written in degrees, as a recordist states them, and multiplied by this.
#include "dsp/Units.h"

namespace movanta::test
{
inline constexpr double degrees = movanta::dsp::pi / 180.0;
} // namespace movanta::test
