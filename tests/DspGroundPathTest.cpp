// Checks the reflected path's level against the attenuation law while the geometry changes fast:
// a source at 500 mph passing 1 m from the microphone, where the direct and reflected distances part
// within milliseconds. Fed a steady (0 Hz) signal over a hard ground, where the reflection
// coefficient is 1 and the air takes nothing, the path's output is its distance gain relative to
// the direct path's: slope dB for every doubling of r2 over r1 (within 1 m neither path is
// attenuated). The distances come from a retarded-time solve by bisection, independent of the
// engine's. A gain held between refits would be several dB too loud at the closest approach.
#include "dsp/GroundGeometry.h"
#include "dsp/GroundPath.h"
#include "dsp/GroundReflection.h"

#include "support/EmissionGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace movanta::dsp;

TEST (GroundPath, ReflectionLevelFollowsBothDistancesAtSpeed)
{
    constexpr double rate = 48000.0;
    constexpr double speed = 223.52; // 500 mph
    constexpr double slopeDb = 6.0;
    constexpr int hard = groundChoiceCount - 1;

    MotionConstants direct;
    direct.initialSpeed = speed;
    direct.timeToPeak = 0.5;
    direct.closestDistance = 1.0;
    direct.startPosition = -speed * direct.timeToPeak;
    const auto geometry = groundGeometry (direct.closestDistance, 1.0, 0.5);

    GroundPath path;
    path.prepare (rate);
    PropagationSolver directSolver;
    directSolver.startPass (direct, std::numeric_limits<double>::infinity(), 1.0 / rate);
    path.startPass (direct, geometry, std::numeric_limits<double>::infinity(), true);

    std::vector<float> ring (static_cast<size_t> (rate), 1.0f);
    GroundPath::Settings settings;
    settings.groundIndex = hard;
    settings.attenuationSlopeDb = slopeDb;

    double directDelay = 0.0, worstErrorDb = 0.0, deepestRelativeDb = 0.0;
    for (int n = 0; n < static_cast<int> (0.7 * rate); ++n)
    {
        const double t = n / rate;
        const auto emission = directSolver.solve (direct, t, directDelay);
        directDelay = emission.delaySeconds;
        const RingView view { ring.data(), static_cast<int> (ring.size()), n % static_cast<int> (ring.size()),
                              static_cast<int> (ring.size()) };
        const float out = path.reflection (emission, view, t, settings);
        if (t < 0.4) // the sections settled long since; the closest approach arrives at 0.5 s
            continue;

        const auto r1 = movanta::test::constantSpeedEmission (t, direct.startPosition, speed, direct.closestDistance,
                                                              speedOfSound)
                            .distance;
        const auto r2 = movanta::test::constantSpeedEmission (t, direct.startPosition, speed,
                                                              geometry.imageClosestMetres, speedOfSound)
                            .distance;
        const double expectedDb = -slopeDb * std::log2 (std::max (r2, 1.0) / std::max (r1, 1.0));
        deepestRelativeDb = std::min (deepestRelativeDb, expectedDb);
        worstErrorDb = std::max (worstErrorDb, std::abs (20.0 * std::log10 (out) - expectedDb));
    }
    EXPECT_LT (deepestRelativeDb, -4.0) << "the geometry must part the two distances";
    EXPECT_LT (worstErrorDb, 0.25);
}
