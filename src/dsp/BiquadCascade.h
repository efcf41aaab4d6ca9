#pragma once

#include "dsp/Biquad.h"

namespace movanta::dsp
{
// One sample through one section, transposed direct form II. The section works in double; its
// output is stored as float, as the sample travels between stages.
inline float processSection (Biquad& s, float input) noexcept
{
    const double x = input;
    const double y = s.b0 * x + s.z1;
    s.z1 = s.b1 * x - s.a1 * y + s.z2;
    s.z2 = s.b2 * x - s.a2 * y;
    return static_cast<float> (y);
}

// One sample through the first `sectionCount` sections in order; no section passes it unchanged.
inline float processCascade (Biquad* sections, int sectionCount, float input) noexcept
{
    float sample = input;
    for (int i = 0; i < sectionCount; ++i)
        sample = processSection (sections[i], sample);
    return sample;
}

// One sample through two independent cascades (an old and a new bank while they crossfade).
// Each cascade is a serial chain; stepping both in the same loop lets the processor overlap the
// two chains, so the pair costs little more than the longer one. Results are those of two
// separate processCascade calls.
inline void processCascadePair (Biquad* sectionsA, int countA, Biquad* sectionsB, int countB, float input,
                                float& outputA, float& outputB) noexcept
{
    float a = input, b = input;
    const int shared = countA < countB ? countA : countB;
    int i = 0;
    for (; i < shared; ++i)
    {
        a = processSection (sectionsA[i], a);
        b = processSection (sectionsB[i], b);
    }
    for (int j = i; j < countA; ++j)
        a = processSection (sectionsA[j], a);
    for (int j = i; j < countB; ++j)
        b = processSection (sectionsB[j], b);
    outputA = a;
    outputB = b;
}
} // namespace movanta::dsp
