#pragma once

namespace movanta::dsp
{
// One second-order section in transposed direct form II, normalised so that a0 = 1.
// The default is a pass-through section.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
};
} // namespace movanta::dsp
