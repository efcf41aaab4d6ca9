// Checks the physics of a pass: the parameter mapping to SI units, that every pass reaches the
// closest-approach point exactly at its time to peak (also when the source brakes to a stop), the
// stop rule, the farthest point of the path (which bounds the time sound can be in flight), and the
// pitch formula's behaviour up to and beyond the speed of sound.
#include "dsp/MotionLaw.h"
#include "dsp/Units.h"
#include "support/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace movanta::dsp;
using movanta::test::defaultRawValue;

TEST (MotionLaw, ParameterMappingCoversThePhysicalRanges)
{
    const auto slowest = mapMotionParameters (0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (slowest.initialSpeed, 0.0);
    EXPECT_NEAR (slowest.acceleration, -19.62, 1e-9);
    EXPECT_EQ (slowest.timeToPeak, 0.01); // floored: a pass needs a start before its peak
    EXPECT_NEAR (slowest.closestDistance, 1.00584, 1e-5);

    const auto fastest = mapMotionParameters (1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_NEAR (fastest.initialSpeed, 223.52, 1e-9);
    EXPECT_NEAR (fastest.acceleration, 19.62, 1e-9);
    EXPECT_EQ (fastest.timeToPeak, 40.0);
    EXPECT_NEAR (fastest.closestDistance, 121.92, 1e-4);

    // Defaults: 50 mph, no acceleration, 5 s, and the distance the host shows as "10.0 ft".
    const auto defaults = mapMotionParameters (defaultRawValue ("sourceSpeed"), defaultRawValue ("acceleration"),
                                               defaultRawValue ("timeToPeak"), defaultRawValue ("micDistance"));
    EXPECT_NEAR (defaults.initialSpeed / metresPerSecondPerMph, 50.0, 0.01);
    EXPECT_EQ (defaults.acceleration, 0.0);
    EXPECT_EQ (defaults.timeToPeak, 5.0);
    EXPECT_NEAR (defaults.closestDistance * feetPerMetre, 10.0, 0.05);

    // Values outside 0..1 count as the nearest end.
    const auto clamped = mapMotionParameters (2.0f, -1.0f, 7.0f, -3.0f);
    EXPECT_EQ (clamped.initialSpeed, fastest.initialSpeed);
    EXPECT_EQ (clamped.acceleration, slowest.acceleration);
    EXPECT_EQ (clamped.timeToPeak, 40.0);
    EXPECT_EQ (clamped.closestDistance, slowest.closestDistance);
}

TEST (MotionLaw, EveryPassReachesTheClosestPointAtItsTimeToPeak)
{
    struct Case
    {
        float speed, acceleration, timeToPeak;
    };
    const Case cases[] = {
        { defaultRawValue ("sourceSpeed"), defaultRawValue ("acceleration"),
          defaultRawValue ("timeToPeak") }, // default cruise
        { 1.0f, 1.0f, 1.0f },               // fastest, accelerating, longest
        { 0.8f, 0.2f, 0.5f },               // brakes but still moving at the peak
        { 0.5f, 0.0f, 1.0f },               // brakes to a stop long before the peak
        { 0.0f, 0.8f, 0.25f },              // starts at rest and accelerates
        { 0.3f, 0.5f, 0.0f },               // shortest time to peak
    };
    for (const auto& c : cases)
    {
        const auto motion = mapMotionParameters (c.speed, c.acceleration, c.timeToPeak, 0.3f);
        SCOPED_TRACE (testing::Message() << c.speed << " " << c.acceleration << " " << c.timeToPeak);
        EXPECT_LE (motion.startPosition, 0.0);
        EXPECT_NEAR (positionAt (motion, motion.timeToPeak), 0.0, 1e-9);
        EXPECT_EQ (positionAt (motion, 0.0), motion.startPosition);
        EXPECT_GE (speedAt (motion, motion.timeToPeak * 1.5), 0.0);
    }
}

TEST (MotionLaw, ABrakingSourceStopsAndStays)
{
    MotionConstants motion;
    motion.initialSpeed = 20.0;
    motion.acceleration = -4.0; // stops after 5 s, 50 m
    EXPECT_DOUBLE_EQ (displacement (motion, 2.0), 40.0 - 8.0);
    EXPECT_DOUBLE_EQ (displacement (motion, 5.0), 50.0);
    EXPECT_DOUBLE_EQ (displacement (motion, 60.0), 50.0);
    EXPECT_EQ (speedAt (motion, 60.0), 0.0);
    EXPECT_EQ (displacement (motion, -1.0), 0.0);

    // A source at rest that "decelerates" stands still at its start point.
    MotionConstants still;
    still.acceleration = -19.62;
    EXPECT_EQ (displacement (still, 3.0), 0.0);
    EXPECT_EQ (speedAt (still, 3.0), 0.0);
}

TEST (MotionLaw, RadialVelocityAndPitchChange)
{
    // Far before the closest point the source approaches at nearly its full speed.
    EXPECT_NEAR (radialVelocity (20.0, -1000.0, 3.0), -20.0, 1e-3);
    EXPECT_NEAR (radialVelocity (20.0, 1000.0, 3.0), 20.0, 1e-3);
    EXPECT_EQ (radialVelocity (20.0, 0.0, 3.0), 0.0);
    EXPECT_EQ (radialVelocity (20.0, 0.0, 0.0), 0.0); // no division by zero at the microphone

    EXPECT_NEAR (pitchChangeSemitones (-20.0), 12.0 * std::log2 (330.0 / 310.0), 1e-12);
    EXPECT_LT (pitchChangeSemitones (20.0), 0.0);
    EXPECT_EQ (pitchChangeSemitones (0.0), 0.0);
    // At and beyond the speed of sound the readout holds at its ceiling.
    EXPECT_NEAR (pitchChangeSemitones (-329.0), 12.0 * std::log2 (330.0), 1e-9);
    EXPECT_NEAR (pitchChangeSemitones (-500.0), 100.4, 0.05);
}

TEST (MotionLaw, FarthestDistanceOfThePath)
{
    // 10 m/s for 5 s to the peak: 50 m before the microphone at the start, 4 m to the side.
    const MotionConstants steady { 10.0, 0.0, 5.0, 4.0, -50.0 };
    EXPECT_NEAR (farthestDistance (steady, 10.0), std::hypot (50.0, 4.0), 1e-9); // as far after as before
    EXPECT_NEAR (farthestDistance (steady, 12.0), std::hypot (70.0, 4.0), 1e-9);
    EXPECT_NEAR (farthestDistance (steady, 1.0), std::hypot (50.0, 4.0), 1e-9); // the start is farther
    EXPECT_TRUE (std::isinf (farthestDistance (steady, std::numeric_limits<double>::infinity())));

    // Braking at 2 m/s^2 from 10 m/s: at rest after 5 s and 25 m, for ever.
    const MotionConstants braking { 10.0, -2.0, 2.0, 4.0, -16.0 };
    EXPECT_NEAR (farthestDistance (braking, std::numeric_limits<double>::infinity()), std::hypot (16.0, 4.0), 1e-9);
    const MotionConstants brakingPastThePeak { 10.0, -2.0, 1.0, 4.0, -9.0 };
    EXPECT_NEAR (farthestDistance (brakingPastThePeak, std::numeric_limits<double>::infinity()), std::hypot (16.0, 4.0),
                 1e-9);

    // Standing still, and speeding up from rest.
    const MotionConstants still { 0.0, 0.0, 5.0, 4.0, 0.0 };
    EXPECT_EQ (farthestDistance (still, std::numeric_limits<double>::infinity()), 4.0);
    const MotionConstants fromRest { 0.0, 2.0, 5.0, 4.0, -25.0 };
    EXPECT_TRUE (std::isinf (farthestDistance (fromRest, std::numeric_limits<double>::infinity())));
}
