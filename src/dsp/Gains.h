#pragma once

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
// Attenuation slope in dB per doubling of distance from the raw `distanceAtt` value: 18 * a^2.
double attenuationSlopeDb (float distanceAttRaw) noexcept;

// Distance attenuation in dB (<= 0): -slope * log2(max(d, 1)); no attenuation within 1 m.
inline double distanceAttenuationDb (double slopeDb, double distanceMetres) noexcept
{
    return -slopeDb * std::log2 (std::max (distanceMetres, 1.0));
}

// Linear factor for an attenuation in dB; anything below -300 dB is exactly silent.
inline double distanceGain (double attenuationDb) noexcept
{
    return attenuationDb > -300.0 ? std::pow (10.0, attenuationDb / 20.0) : 0.0;
}

// The distance gain of a path `farMetres` long relative to one `nearMetres` long, under the same
// attenuation slope: distanceGain of the difference of their attenuations, in one power.
inline double relativeDistanceGain (double slopeDb, double nearMetres, double farMetres) noexcept
{
    constexpr double log2Of10Over20 = 0.16609640474436813; // 10^(dB / 20) = 2^(dB * log2(10) / 20)
    return std::pow (std::max (nearMetres, 1.0) / std::max (farMetres, 1.0), slopeDb * log2Of10Over20);
}

// Output gain from the raw `gain` value: 20 + 80 * log10(p) dB (single precision). The lowest raw
// values keep a -120 dB floor instead of silence, while values that compute below -140 dB are
// silent: that is how the control has always behaved at its bottom end.
double outputGain (float gainRaw) noexcept;
} // namespace movanta::dsp
