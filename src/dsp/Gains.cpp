/*
 * Turns raw control values into gains: the slope squares its value, up to 18 dB per doubling; the
 * output gain is +20 dB at raw 1 and -60 dB at 0.1.
 */
#include "dsp/Gains.h"

#include "dsp/RawValue.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
double attenuationSlopeDb (float distanceAttRaw) noexcept
{
    const double a = clampUnit (distanceAttRaw);
    return 18.0 * a * a;
}

double outputGain (float gainRaw) noexcept
{
    const float p = clampUnit (gainRaw);
    if (p <= 0.0001f)
        return 1e-6;

    const float gainDb = 20.0f + 80.0f * std::log10 (p);
    return gainDb > -140.0f ? std::pow (10.0, static_cast<double> (gainDb) / 20.0) : 0.0;
}
} // namespace movanta::dsp
