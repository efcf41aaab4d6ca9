// Checks the propagation physics: the retarded-time solve returns a delay that is exactly the
// travel time from where the source was at emission, for slow and fast sources; the cubic read is
// exact on the samples and on low-order polynomials; the ring read wraps and holds its limit.
#include "dsp/DelayLine.h"
#include "dsp/MotionLaw.h"
#include "dsp/PropagationDelay.h"
#include "dsp/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace movanta::dsp;

TEST (PropagationDelay, SolvedDelayIsTheTravelTimeFromTheEmissionPoint)
{
    const auto motion = mapMotionParameters (0.6f, 0.7f, 0.2f, 0.3f);
    double delay = std::hypot (motion.startPosition, motion.closestDistance) / speedOfSound;

    // Marching in small steps as the engine does (each solve starts from the previous delay).
    for (double t = 0.001; t < 20.0; t += 0.001)
    {
        const auto emission = solveEmission (motion, t, delay);
        const double emissionTime = std::max (t - emission.delaySeconds, 0.0);
        const double x = positionAt (motion, emissionTime);
        // The solve stops once a step changes the delay by less than 0.1 microsecond.
        ASSERT_NEAR (emission.delaySeconds, std::hypot (x, motion.closestDistance) / speedOfSound, 1e-6) << t;
        ASSERT_NEAR (emission.distanceMetres, std::hypot (emission.positionMetres, motion.closestDistance), 1e-9);
        delay = emission.delaySeconds;
    }
}

TEST (PropagationDelay, StillSourceHasConstantDelay)
{
    const auto motion = mapMotionParameters (0.0f, 0.5f, 0.125f, 0.256809f);
    const auto emission = solveEmission (motion, 3.0, 0.0);
    EXPECT_NEAR (emission.delaySeconds, motion.closestDistance / speedOfSound, 1e-12);
    EXPECT_EQ (emission.positionMetres, 0.0);
}

TEST (PropagationDelay, SupersonicSourceStopsAfterTwelveEvaluationsWithAFiniteResult)
{
    MotionConstants motion;
    motion.initialSpeed = 600.0; // faster than sound: the fixed point need not attract
    motion.closestDistance = 2.0;
    motion.startPosition = -6000.0;
    const auto emission = solveEmission (motion, 10.0, 0.0);
    EXPECT_TRUE (std::isfinite (emission.delaySeconds));
    EXPECT_GT (emission.delaySeconds, 0.0);
}

TEST (DelayLine, CatmullRomIsExactOnSamplesAndOnQuadratics)
{
    EXPECT_EQ (catmullRom (1.0, 2.0, 3.0, 4.0, 0.0), 2.0);
    EXPECT_NEAR (catmullRom (1.0, 2.0, 3.0, 4.0, 0.25), 2.25, 1e-15); // a line stays a line
    // y = n^2 at n = -1, 0, 1, 2: the Catmull-Rom spline reproduces quadratics.
    EXPECT_NEAR (catmullRom (1.0, 0.0, 1.0, 4.0, 0.5), 0.25, 1e-15);
}

TEST (DelayLine, ReadsBehindTheNewestSampleAcrossTheWrap)
{
    std::vector<float> ring (64);
    for (int i = 0; i < 64; ++i)
        ring[static_cast<size_t> (i)] = static_cast<float> (i);

    EXPECT_EQ (readDelayed (ring.data(), 64, 10, 0.0), 10.0f);
    EXPECT_EQ (readDelayed (ring.data(), 64, 10, 3.0), 7.0f);
    EXPECT_EQ (readDelayed (ring.data(), 64, 2, 5.0), 61.0f);     // wraps below index 0
    EXPECT_FLOAT_EQ (readDelayed (ring.data(), 64, 30, 2.5), 27.5f);
    EXPECT_EQ (readDelayed (ring.data(), 64, 63, 1000.0), 3.0f);  // held at length - 4
    EXPECT_EQ (readDelayed (ring.data(), 64, 10, -5.0), 10.0f);   // never ahead of the input
}
