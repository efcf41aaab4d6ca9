// Checks the propagation physics: the retarded-time solve returns a delay that is exactly the
// travel time from where the source was at emission, for slow and fast sources, and a source faster
// than sound stops the iteration at its twelfth step (checked against the iteration written out
// independently here); the cubic read is exact on the samples and on low-order polynomials; the
// ring read wraps and holds its limit.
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
    const double t = 10.0;
    const auto emission = solveEmission (motion, t, 0.0);
    EXPECT_TRUE (std::isfinite (emission.delaySeconds));
    EXPECT_GT (emission.delaySeconds, 0.0);

    // The same fixed point, tau = |x(t - tau)| / c from tau = 0, iterated here step by step with the
    // source's position written out from its constant speed: the solve must return the twelfth
    // iterate, which still moves (it has not settled), not the eleventh nor the thirteenth.
    std::vector<double> iterates { 0.0 };
    for (int evaluation = 1; evaluation <= 13; ++evaluation)
    {
        const double x = motion.startPosition + motion.initialSpeed * std::max (t - iterates.back(), 0.0);
        iterates.push_back (std::hypot (x, motion.closestDistance) / speedOfSound);
    }
    EXPECT_GT (std::abs (iterates[12] - iterates[11]), 1e-7); // not settled: the count stops it
    EXPECT_DOUBLE_EQ (emission.delaySeconds, iterates[12]);
    EXPECT_NE (emission.delaySeconds, iterates[11]);
    EXPECT_NE (emission.delaySeconds, iterates[13]);
    EXPECT_NEAR (emission.lastStepSeconds, std::abs (iterates[12] - iterates[11]), 1e-12);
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

    EXPECT_EQ (readDelayed (ring.data(), 64, 10, 64, 0.0), 10.0f);
    EXPECT_EQ (readDelayed (ring.data(), 64, 10, 64, 3.0), 7.0f);
    EXPECT_EQ (readDelayed (ring.data(), 64, 2, 64, 5.0), 61.0f); // wraps below index 0
    EXPECT_FLOAT_EQ (readDelayed (ring.data(), 64, 30, 64, 2.5), 27.5f);
    EXPECT_EQ (readDelayed (ring.data(), 64, 63, 64, 1000.0), 3.0f); // held at length - 4
    EXPECT_EQ (readDelayed (ring.data(), 64, 10, 64, -5.0), 10.0f);  // never ahead of the input
}

// After a restart only the slots written since read as sound: an interpolation that straddles the
// boundary sees silence on the older side, exactly as if the ring had been cleared at the restart.
TEST (DelayLine, SlotsOlderThanTheWrittenCountReadAsSilence)
{
    std::vector<float> ring (64);
    for (int i = 0; i < 64; ++i)
        ring[static_cast<size_t> (i)] = static_cast<float> (i);

    struct Case
    {
        int newest, written;
        double delay;
        double expected;
    };
    const Case cases[] = {
        { 10, 5, 2.0, 8.0 },                                     // all four neighbours written
        { 10, 5, 3.5, catmullRom (0.0, 6.0, 7.0, 8.0, 0.5) },    // the oldest neighbour is not
        { 10, 5, 20.0, 0.0 },                                    // nothing of the pass yet
        { 2, 6, 4.0, 62.0 },                                     // written across the wrap
        { 2, 7, 5.5, catmullRom (0.0, 60.0, 61.0, 62.0, 0.5) },  // boundary across the wrap
        { 10, 11, 0.5, catmullRom (8.0, 9.0, 10.0, 0.0, 0.5) },  // the slot after the newest is old
        { 10, 64, 0.5, catmullRom (8.0, 9.0, 10.0, 11.0, 0.5) }, // a full ring is all sound
    };
    for (const auto& c : cases)
        EXPECT_EQ (readDelayed (ring.data(), 64, c.newest, c.written, c.delay), static_cast<float> (c.expected))
            << "newest " << c.newest << ", written " << c.written << ", delay " << c.delay;
}
