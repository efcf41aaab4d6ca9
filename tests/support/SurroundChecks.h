#pragma once

// The checks of a surround or Ambisonic render against an omni render of the same pass, shared by
// the VST3 and the renderer tests: the loudspeaker layouts keep the power and point their velocity
// vector at the source, the LFE stays silent, W is the omni output and every ACN channel is its
// SN3D harmonic of the source's direction times W. The direction is worked out from the pass's
// geometry, independently of the engine.
#include "EmissionGeometry.h"
#include "ParameterTable.h"
#include "SphericalHarmonics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace movanta::test
{
// Every output channel over the pass.
using Channels = std::vector<std::vector<float>>;

struct Loudspeaker
{
    int channel;
    double azimuthDegrees; // 0 ahead, positive to the right
};

// What a loudspeaker layout measures, and what an Ambisonic one does: each check fills every field
// of its own kind, so no bound is ever held by a field nobody measured.
struct LoudspeakerErrors
{
    double power = 0.0;        // largest |sum of squares / omni^2 - 1|
    double directionDeg = 0.0; // largest angle between the rendered and the true direction
    float lfePeak = 0.0f;      // the LFE's largest magnitude
    int audibleSamples = 0;
};

struct AmbisonicErrors
{
    double directionDeg = 0.0; // largest angle between the rendered and the true direction
    double harmonic = 0.0;     // largest |channel - harmonic * W| / |W|
    float wDifference = 0.0f;  // largest |W - omni|
    int audibleSamples = 0;
};

inline constexpr double surroundPi = 3.14159265358979323846;
inline constexpr double surroundDegrees = surroundPi / 180.0;

// The source's direction at every output sample of a Loop pass with the default speed (50 mph) and
// distance (10 ft), closest after `timeToPeak` seconds: 0 ahead, positive to the right, as the
// microphone is turned and the travel direction set.
inline std::vector<double> defaultPassAngles (double seconds, double rate, double timeToPeak, double rotationDegrees,
                                              bool flipped)
{
    const double u = 500.0 * std::pow (defaultRawValue ("sourceSpeed"), 3) * 0.44704;
    const double closest = (396.7 * std::pow (defaultRawValue ("micDistance"), 3) + 3.3) / 3.28084;
    std::vector<double> angles (static_cast<size_t> (seconds * rate));
    for (size_t n = 0; n < angles.size(); ++n)
    {
        // Loop mode's clock reads one sample period at the first sample.
        const auto emission = constantSpeedEmission (static_cast<double> (n + 1) / rate, -u * timeToPeak, u, closest);
        const double angle = std::atan2 (emission.position, closest) - rotationDegrees * surroundDegrees;
        angles[n] = std::remainder (flipped ? -angle : angle, 2.0 * surroundPi);
    }
    return angles;
}

// Samples loud enough that float rounding does not decide the comparison.
inline bool audible (float omni) { return std::abs (omni) > 1e-3f; }

inline double angleBetween (double a, double b) { return std::abs (std::remainder (a - b, 2.0 * surroundPi)); }

inline LoudspeakerErrors checkLoudspeakers (const std::vector<Loudspeaker>& speakers, int lfe, const Channels& out,
                                            const std::vector<float>& omni, const std::vector<double>& angles)
{
    LoudspeakerErrors errors;
    const size_t samples = std::min (omni.size(), angles.size());
    for (size_t n = 0; n < samples; ++n)
    {
        errors.lfePeak = std::max (errors.lfePeak, std::abs (out[static_cast<size_t> (lfe)][n]));
        if (! audible (omni[n]))
            continue;
        ++errors.audibleSamples;
        double power = 0.0, x = 0.0, y = 0.0;
        for (const auto& speaker : speakers)
        {
            const double value = out[static_cast<size_t> (speaker.channel)][n];
            power += value * value;
            x += value * std::cos (speaker.azimuthDegrees * surroundDegrees);
            y += value * std::sin (speaker.azimuthDegrees * surroundDegrees);
        }
        const double omniSquared = static_cast<double> (omni[n]) * omni[n];
        errors.power = std::max (errors.power, std::abs (power / omniSquared - 1.0));
        // The gains are never negative, so the channels carry the omni signal's sign.
        const double sign = omni[n] > 0.0f ? 1.0 : -1.0;
        errors.directionDeg = std::max (errors.directionDeg,
                                        angleBetween (std::atan2 (sign * y, sign * x), angles[n]) / surroundDegrees);
    }
    return errors;
}

inline AmbisonicErrors checkAmbisonics (int order, const Channels& out, const std::vector<float>& omni,
                                        const std::vector<double>& angles)
{
    AmbisonicErrors errors;
    const size_t samples = std::min (omni.size(), angles.size());
    for (size_t n = 0; n < samples; ++n)
    {
        const float w = out[0][n];
        errors.wDifference = std::max (errors.wDifference, std::abs (w - omni[n]));
        if (! audible (omni[n]))
            continue;
        ++errors.audibleSamples;
        const double azimuth = -angles[n]; // Ambisonic azimuth is counter-clockwise
        for (int l = 0; l <= order; ++l)
            for (int m = -l; m <= l; ++m)
            {
                const auto acn = static_cast<size_t> (l * l + l + m);
                const double expected = sn3dHarmonic (l, m, azimuth, 0.0) * w;
                errors.harmonic = std::max (errors.harmonic, std::abs (out[acn][n] - expected) / std::abs (w));
            }
        // First order alone gives the direction: Y = sin(az) W, X = cos(az) W.
        errors.directionDeg = std::max (
            errors.directionDeg, angleBetween (std::atan2 (out[1][n] / w, out[3][n] / w), azimuth) / surroundDegrees);
    }
    return errors;
}

// The bounds each kind of layout is held to. Most of the pass must be heard, so that the
// comparison cannot pass on silence.
inline void expectWithinBounds (const LoudspeakerErrors& errors, int minimumAudibleSamples, const std::string& name)
{
    EXPECT_GT (errors.audibleSamples, minimumAudibleSamples);
    EXPECT_LT (errors.power, 1e-5);
    EXPECT_LT (errors.directionDeg, 0.01);
    EXPECT_EQ (errors.lfePeak, 0.0f);
    std::cout << "[ measured ] " << name << ": power " << errors.power << ", direction " << errors.directionDeg
              << " deg\n";
}

inline void expectWithinBounds (const AmbisonicErrors& errors, int minimumAudibleSamples, const std::string& name)
{
    EXPECT_GT (errors.audibleSamples, minimumAudibleSamples);
    EXPECT_LT (errors.directionDeg, 0.01);
    EXPECT_LT (errors.harmonic, 1e-4);
    EXPECT_EQ (errors.wDifference, 0.0f); // W is the omni output, bit for bit
    std::cout << "[ measured ] " << name << ": direction " << errors.directionDeg << " deg, harmonics "
              << errors.harmonic << '\n';
}
} // namespace movanta::test
