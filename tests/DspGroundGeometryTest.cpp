// Checks where the source and its image pass: the direct path's closest distance stays the
// control's whatever the heights (Pythagoras in three dimensions), the image line lies the heights'
// sum below it, and heights the closest distance cannot hold are held to what it can, so that a
// line never comes nearer than the heights allow.
#include "dsp/GroundGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using movanta::dsp::groundGeometry;

TEST (GroundGeometry, DirectClosestDistanceStaysAndImageLiesBelow)
{
    struct Case
    {
        double closest, source, mic;
    };
    for (const auto& test : { Case { 10.0, 0.5, 1.5 }, Case { 3.0, 0.0, 0.0 }, Case { 100.0, 80.0, 1.5 },
                              Case { 1.0, 1.0, 1.0 }, Case { 30.0, 0.5, 30.0 } })
    {
        const auto g = groundGeometry (test.closest, test.source, test.mic);
        EXPECT_NEAR (std::hypot (g.horizontalOffsetMetres, test.source - test.mic), test.closest, 1e-12);
        EXPECT_NEAR (g.heightSumMetres, test.source + test.mic, 1e-12);
        EXPECT_NEAR (g.imageClosestMetres, std::hypot (g.horizontalOffsetMetres, test.source + test.mic), 1e-12);
        EXPECT_GE (g.imageClosestMetres, test.closest);
    }
}

TEST (GroundGeometry, HeightsBeyondTheClosestDistanceAreHeld)
{
    // A source 50 m up cannot pass 10 m from a microphone 1.5 m up: it passes 11.5 m up, overhead.
    auto g = groundGeometry (10.0, 50.0, 1.5);
    EXPECT_DOUBLE_EQ (g.horizontalOffsetMetres, 0.0);
    EXPECT_DOUBLE_EQ (g.heightSumMetres, 13.0);
    // Below the microphone likewise, but never below the ground.
    g = groundGeometry (2.0, 0.0, 30.0);
    EXPECT_DOUBLE_EQ (g.horizontalOffsetMetres, 0.0);
    EXPECT_DOUBLE_EQ (g.heightSumMetres, 58.0);
    g = groundGeometry (5.0, -3.0, -1.0);
    EXPECT_DOUBLE_EQ (g.heightSumMetres, 0.0);
    EXPECT_DOUBLE_EQ (g.horizontalOffsetMetres, 5.0);
}
