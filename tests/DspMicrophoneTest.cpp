// Checks the microphone arrangements as a recordist expects them: omni hears everything equally,
// a cardioid is deaf behind, a figure-8 inverts behind, the stereo pairs favour the side the source
// is on and swap with the travel direction, Mid-Side on axis, the spaced pair's delays, and that
// every unknown or multichannel entry renders as ORTF.
#include "dsp/Microphone.h"
#include "dsp/Units.h"
#include "support/Angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace movanta::dsp;

using movanta::test::degrees;

TEST (Microphone, PolarWeightsOfTheCoincidentArrangements)
{
    struct Case
    {
        const char* what;
        MicArrangement arrangement;
        double angleDegrees;
        double left, right;
    };
    const Case cases[] = {
        { "omni ahead", MicArrangement::omni, 0.0, 1.0, 1.0 },
        { "omni behind", MicArrangement::omni, 180.0, 1.0, 1.0 },
        { "cardioid ahead", MicArrangement::cardioid, 0.0, 1.0, 1.0 },
        { "cardioid side", MicArrangement::cardioid, 90.0, 0.5, 0.5 },
        { "cardioid behind", MicArrangement::cardioid, 180.0, 0.0, 0.0 },
        { "figure-8 ahead", MicArrangement::figure8, 0.0, 1.0, 1.0 },
        { "figure-8 side", MicArrangement::figure8, 90.0, 0.0, 0.0 },
        { "figure-8 behind inverts", MicArrangement::figure8, 180.0, -1.0, -1.0 },
        { "XY on axis", MicArrangement::stereoXY, 0.0, 0.853553, 0.853553 },
        { "XY at the right capsule", MicArrangement::stereoXY, 45.0, 0.5, 1.0 },
        { "Mid-Side on axis", MicArrangement::midSide, 0.0, 0.70710678, 0.70710678 },
        { "Mid-Side hard right", MicArrangement::midSide, 90.0, 0.70710678 * -0.5, 0.70710678 * 1.5 },
        { "ORTF at the left capsule", MicArrangement::ortf, -55.0, 1.0, (1.0 + std::cos (110.0 * degrees)) / 2.0 },
    };
    for (const auto& c : cases)
    {
        const auto w = coincidentWeights (c.arrangement, c.angleDegrees * degrees);
        EXPECT_NEAR (w.left, c.left, 1e-6) << c.what;
        EXPECT_NEAR (w.right, c.right, 1e-6) << c.what;
    }
}

TEST (Microphone, StereoPairsFollowTheSourceAndSwapWithDirection)
{
    // Closest point 3 m away; before it the source is 20 m to one side, after it 20 m to the other.
    for (auto arrangement : { MicArrangement::stereoXY, MicArrangement::ortf, MicArrangement::midSide })
    {
        const auto before = coincidentWeights (arrangement, sourceAngle (-20.0, 3.0, 0.0, false));
        const auto after = coincidentWeights (arrangement, sourceAngle (20.0, 3.0, 0.0, false));
        EXPECT_GT (before.left, before.right) << static_cast<int> (arrangement);
        EXPECT_GT (after.right, after.left) << static_cast<int> (arrangement);

        const auto flippedBefore = coincidentWeights (arrangement, sourceAngle (-20.0, 3.0, 0.0, true));
        EXPECT_NEAR (flippedBefore.left, before.right, 1e-12);
        EXPECT_NEAR (flippedBefore.right, before.left, 1e-12);
    }
}

TEST (Microphone, RotationTurnsTheMicrophone)
{
    // Rotating by 180 degrees puts the source at the closest point directly behind a cardioid.
    EXPECT_NEAR (std::abs (sourceAngle (0.0, 3.0, rotationRadians (1.0f), false)), pi, 1e-6);
    EXPECT_NEAR (rotationRadians (0.5f), 0.0, 1e-12);
    EXPECT_NEAR (rotationRadians (0.0f), -pi, 1e-6);
    EXPECT_NEAR (
        coincidentWeights (MicArrangement::cardioid, sourceAngle (0.0, 3.0, rotationRadians (0.0f), false)).left, 0.0,
        1e-12);
}

TEST (Microphone, UnknownAndMultichannelEntriesRenderAsOrtf)
{
    for (int index : { 5, 7, 8, 9, 10, 11, 13, -1, 1000 })
        EXPECT_EQ (arrangementForIndex (index), MicArrangement::ortf) << index;
    EXPECT_EQ (arrangementForIndex (6), MicArrangement::spacedPair);
    EXPECT_EQ (arrangementForIndex (12), MicArrangement::binaural);
    EXPECT_EQ (arrangementForIndex (0), MicArrangement::omni);
}

TEST (Microphone, SpacedPairDelaysAndRingRead)
{
    // Both capsules sit far enough behind the newest sample for the nearer one to lead by the
    // whole half spacing: 0.1524 m is 22.17 samples at 48 kHz, 177.34 at 384 kHz. The guide gives
    // the pair's lateness at 48 kHz: 27 samples.
    EXPECT_EQ (spacedPairBaseDelay (48000.0), 27.0);
    EXPECT_EQ (spacedPairBaseDelay (384000.0), 4.0 + 178.0);

    const auto onAxis = spacedPairDelays (0.0, 48000.0);
    EXPECT_EQ (onAxis.left, 27.0);
    EXPECT_EQ (onAxis.right, 27.0);

    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 768000.0 })
    {
        const double offset = 0.1524 / 330.0 * rate;
        const double base = spacedPairBaseDelay (rate);
        const auto hardRight = spacedPairDelays (pi / 2.0, rate);
        EXPECT_NEAR (hardRight.left, base + offset, 1e-9) << rate;
        EXPECT_NEAR (hardRight.right, base - offset, 1e-9) << rate;
        EXPECT_GE (hardRight.right, 4.0) << rate;

        // The ring holds both capsules: a power of two, at least 2 B + 8, never below 256.
        const int size = spacedRingSize (rate);
        EXPECT_GE (size, 256) << rate;
        EXPECT_GE (size, 2.0 * base + 8.0) << rate;
        EXPECT_EQ (size & (size - 1), 0) << rate;
    }
    EXPECT_EQ (spacedRingSize (48000.0), 256);
    EXPECT_EQ (spacedRingSize (384000.0), 512);
    EXPECT_EQ (spacedRingSize (768000.0), 1024);

    for (int size : { 256, 512 })
    {
        std::vector<float> ring (static_cast<size_t> (size));
        for (int i = 0; i < size; ++i)
            ring[static_cast<size_t> (i)] = static_cast<float> (i);
        EXPECT_EQ (readSpacedRing (ring.data(), size, 100, 4.0), 96.0f) << size;
        EXPECT_FLOAT_EQ (readSpacedRing (ring.data(), size, 100, 4.25), 95.75f) << size;
        EXPECT_EQ (readSpacedRing (ring.data(), size, 2, 4.0), static_cast<float> (size - 2)) << size; // wraps
    }
}
