// Checks the delay solve of passes near and past the speed of sound: the fold (where the source
// approaches faster than sound) is found exactly where the arrival time stops rising; past it the
// bracketed solve satisfies the retarded-time equation, follows the branch a pass is on and moves
// to the late branch only where the early one ends, fading the late branch in over the early one's
// last milliseconds; and every pass below the speed of sound keeps the fixed point's numbers bit for
// bit, so slower passes sound exactly as they always have.
#include "dsp/MotionLaw.h"
#include "dsp/PropagationDelay.h"
#include "dsp/RetardedTime.h"
#include "dsp/Units.h"
#include "support/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace movanta::dsp;
using movanta::test::defaultRawValue;

namespace
{
struct Pass
{
    const char* name;
    float speedRaw, accelerationRaw, timeToPeakRaw, micDistanceRaw;
};

// Raw values: speed 500 mph * raw^3, acceleration (20 raw - 10) * 0.2 g, time to peak 40 s * raw.
constexpr Pass machOnePointTwoSeven { "500 mph, +2 g, peak at 10 s", 1.0f, 1.0f, 0.25f, 0.0f };
constexpr Pass supersonicReceding { "450 mph, +0.4 g, peak at 30 s", 0.9655f, 0.6f, 0.75f, 0.0f };
// The pass a new instance runs: every motion control at its default.
const Pass defaultPass { "default pass", defaultRawValue ("sourceSpeed"), defaultRawValue ("acceleration"),
                         defaultRawValue ("timeToPeak"), defaultRawValue ("micDistance") };

MotionConstants motionOf (const Pass& pass)
{
    return mapMotionParameters (pass.speedRaw, pass.accelerationRaw, pass.timeToPeakRaw, pass.micDistanceRaw);
}

double arrivalSlope (const MotionConstants& motion, double emissionSeconds)
{
    return 1.0 + radialSpeedAt (motion, emissionSeconds) / speedOfSound;
}
} // namespace

TEST (RetardedTime, FoldIsWhereTheArrivalTimeStopsRising)
{
    struct Case
    {
        Pass pass;
        bool folds;
    };
    const Case cases[] = {
        { defaultPass, false },
        { { "500 mph, no acceleration", 1.0f, 0.5f, 0.125f, 0.0f }, false },
        { { "500 mph braking", 1.0f, 0.0f, 1.0f, 0.0f }, false },
        { supersonicReceding, false }, // below the speed of sound until after the closest point
        { machOnePointTwoSeven, true },
        { { "500 mph, +2 g, peak at 40 s, far", 1.0f, 1.0f, 1.0f, 1.0f }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pass.name);
        const auto motion = motionOf (c.pass);
        const auto fold = findMachFold (motion);
        ASSERT_EQ (fold.exists, c.folds);

        if (! fold.exists)
        {
            for (double te = 0.0; te < 2.0 * motion.timeToPeak; te += 0.001)
                ASSERT_GT (arrivalSlope (motion, te), 0.0) << te;
            continue;
        }

        EXPECT_LT (fold.entrySeconds, fold.exitSeconds);
        EXPECT_LT (fold.exitSeconds, motion.timeToPeak);
        EXPECT_NEAR (arrivalSlope (motion, fold.entrySeconds), 0.0, 1e-9);
        EXPECT_NEAR (arrivalSlope (motion, fold.exitSeconds), 0.0, 1e-9);
        for (double te = 0.0; te < 2.0 * motion.timeToPeak; te += 0.001)
        {
            const bool inside = te > fold.entrySeconds && te < fold.exitSeconds;
            ASSERT_EQ (arrivalSlope (motion, te) < 0.0, inside) << te;
        }
    }
}

// Marches through a pass sample by sample as the engine does: the heard emission time satisfies
// t = te + r(te)/c, never runs backwards (the time-reversed image is not heard), and jumps only
// once, where the early branch ends, to the late branch. The solve changes from the fixed point to
// the bracketed solve once: alternating between the fixed point's slight lag and the exact root on
// every other sample, as it would near the border, puts an image of the sound at half the rate.
TEST (RetardedTime, SolveFollowsTheInOrderBranchesPastTheSpeedOfSound)
{
    struct Case
    {
        Pass pass;
        double rate;
        int jumps;
    };
    const Case cases[] = {
        { machOnePointTwoSeven, 48000.0, 1 },
        { supersonicReceding, 48000.0, 0 },
        // Crosses the border where the fixed point stops settling (about Mach 0.72 head-on).
        { { "500 mph, +2 g, peak at 5 s", 1.0f, 1.0f, 0.125f, 0.0f }, 384000.0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pass.name);
        const auto motion = motionOf (c.pass);
        const auto fold = findMachFold (motion);
        const double samplePeriod = 1.0 / c.rate;
        PropagationSolver solver;
        solver.startPass (motion, 2.0 * motion.timeToPeak, samplePeriod);

        double delay = std::hypot (motion.startPosition, motion.closestDistance) / speedOfSound;
        double previousEmission = -delay;
        bool wasBracketed = false;
        int bracketedSamples = 0, jumps = 0, solverChanges = 0;
        for (int i = 1; i * samplePeriod < 2.0 * motion.timeToPeak; ++i)
        {
            const double t = i * samplePeriod;
            const auto emission = solver.solve (motion, t, delay);
            const double emissionTime = t - emission.delaySeconds;
            ASSERT_TRUE (std::isfinite (emission.delaySeconds)) << t;

            if (emission.bracketed)
            {
                ++bracketedSamples;
                ASSERT_NEAR (arrivalSeconds (motion, emissionTime), t, 1e-9) << t;
            }
            ASSERT_NEAR (emission.distanceMetres, std::hypot (emission.positionMetres, motion.closestDistance), 1e-9);
            ASSERT_GE (emissionTime, previousEmission - 1e-9) << t;

            // Emission time runs ahead of listening time only at a jump between branches.
            if (emissionTime - previousEmission > 0.05)
            {
                ++jumps;
                ASSERT_TRUE (fold.exists);
                EXPECT_NEAR (t, arrivalSeconds (motion, fold.entrySeconds), 2.0 * samplePeriod);
                EXPECT_LE (previousEmission, fold.entrySeconds);
                EXPECT_GE (emissionTime, fold.exitSeconds);
            }

            solverChanges += emission.bracketed != wasBracketed ? 1 : 0;
            wasBracketed = emission.bracketed;

            previousEmission = emissionTime;
            delay = emission.delaySeconds;
        }
        EXPECT_EQ (jumps, c.jumps);
        EXPECT_GT (bracketedSamples, c.rate); // seconds of the pass need the bracketed solve
        EXPECT_EQ (solverChanges, 1);
    }
}

// Every pass that stays below the speed of sound towards and away from the microphone keeps the
// fixed point's result bit for bit, at any rate: also where, at a high rate and with strong
// acceleration, its twelfth step no longer settles to a fiftieth of a sample.
TEST (RetardedTime, PassesBelowTheSpeedOfSoundKeepTheFixedPointBitForBit)
{
    struct Case
    {
        Pass pass;
        double rate;
        bool settlesEverywhere;
    };
    // Top speed, +2 g and the closest approach at 2.4 s: 318 m/s at the end of a Loop pass.
    constexpr Pass fastLoop { "500 mph, +2 g, peak at 2.4 s", 1.0f, 1.0f, 0.06f, 0.0f };
    const Case cases[] = {
        { defaultPass, 8000.0, true },
        { defaultPass, 44100.0, true },
        { { "500 mph, no acceleration, 1 m", 1.0f, 0.5f, 0.125f, 0.0f }, 44100.0, true },
        { { "500 mph, no acceleration, far", 1.0f, 0.5f, 0.5f, 1.0f }, 8000.0, true },
        { { "500 mph braking", 1.0f, 0.0f, 0.5f, 0.0f }, 44100.0, true },
        { { "accelerating, below the speed of sound", 0.6f, 0.7f, 0.2f, 0.3f }, 44100.0, true },
        { fastLoop, 48000.0, false },
        { fastLoop, 192000.0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pass.name);
        SCOPED_TRACE (c.rate);
        const auto motion = motionOf (c.pass);
        const double passEnd = 2.0 * motion.timeToPeak;
        PropagationSolver solver;
        solver.startPass (motion, passEnd, 1.0 / c.rate);
        double delay = std::hypot (motion.startPosition, motion.closestDistance) / speedOfSound;
        bool settledEverywhere = true;
        for (int i = 1; i < c.rate * passEnd; ++i)
        {
            const double t = i / c.rate;
            const auto fixedPoint = solveEmission (motion, t, delay);
            const auto solved = solver.solve (motion, t, delay);
            ASSERT_FALSE (solved.bracketed) << t;
            ASSERT_EQ (solved.delaySeconds, fixedPoint.delaySeconds) << t;
            ASSERT_EQ (solved.positionMetres, fixedPoint.positionMetres) << t;
            ASSERT_EQ (solved.distanceMetres, fixedPoint.distanceMetres) << t;
            settledEverywhere = settledEverywhere && fixedPoint.lastStepSeconds < 1.0 / c.rate / 50.0;
            delay = solved.delaySeconds;
        }
        // The fast pass at 192 kHz is the one a settling test alone would have taken off the fixed point.
        EXPECT_EQ (settledEverywhere, c.settlesEverywhere);
    }
}

// Over the last milliseconds of the early branch the late branch fades in: the fade runs from 0 to 1
// in order, its incoming emission is a root of the retarded-time equation on the late branch, and
// the first sample heard on the late branch continues where the incoming one left off.
TEST (RetardedTime, LateBranchFadesInWhereTheEarlyBranchEnds)
{
    constexpr double rate = 48000.0;
    const auto motion = motionOf (machOnePointTwoSeven);
    const auto fold = findMachFold (motion);
    ASSERT_TRUE (fold.exists);
    PropagationSolver solver;
    solver.startPass (motion, 2.0 * motion.timeToPeak, 1.0 / rate);

    double delay = std::hypot (motion.startPosition, motion.closestDistance) / speedOfSound;
    int fadedSamples = 0;
    double lastProgress = -1.0, lastIncomingEmission = 0.0, firstFadeTime = 0.0;
    bool checkedContinuation = false;
    for (int i = 1; i < rate * 2.0 * motion.timeToPeak && ! checkedContinuation; ++i)
    {
        const double t = i / rate;
        const auto emission = solver.solve (motion, t, delay);
        const auto& fade = solver.fade();
        if (fade.active)
        {
            if (fadedSamples++ == 0)
                firstFadeTime = t;
            ASSERT_GT (fade.progress, lastProgress) << t;
            ASSERT_LE (fade.progress, 1.0) << t;
            lastProgress = fade.progress;
            lastIncomingEmission = t - fade.incoming.delaySeconds;
            ASSERT_GE (lastIncomingEmission, fold.exitSeconds) << t;
            ASSERT_NEAR (arrivalSeconds (motion, lastIncomingEmission), t, 1e-9) << t;
            ASSERT_LE (t - emission.delaySeconds, fold.entrySeconds) << t;
        }
        else if (fadedSamples > 0)
        {
            // The first sample on the late branch: one sample period of emission after the last
            // incoming one, give or take the branch's own pitch.
            EXPECT_NEAR (t - emission.delaySeconds, lastIncomingEmission, 10.0 / rate);
            checkedContinuation = true;
        }
        delay = emission.delaySeconds;
    }
    EXPECT_TRUE (checkedContinuation);
    EXPECT_GT (lastProgress, 0.99);
    EXPECT_NEAR (fadedSamples / rate, 0.005, 2.0 / rate);
    EXPECT_NEAR (firstFadeTime + 0.005, arrivalSeconds (motion, fold.entrySeconds), 2.0 / rate);
}
