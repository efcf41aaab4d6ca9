// Checks the level meter's scale (which of the 18 segments light for a given peak, including the
// caps at +3.5 dB and -100 dB and a peak that is not a number) and the knob's scale ticks (how many
// light at a given position, the tolerance at the pointer, the ring weight and the body radius).
// These are what tell a user at a glance how loud the pass is and where a knob stands. The figures
// (18 segments, the -60 to +6 dB scale over the bar less 8 pixels, the caps, 23 ticks) are the
// window's design, copied here as the contract the drawing must keep, not worked out from the code.
#include "ui/KnobGeometry.h"
#include "ui/MeterScale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace movanta::ui;

namespace
{
float dbToLinear (float db) { return std::pow (10.0f, db / 20.0f); }

constexpr int headerBarHeight = 132; // the bars' height in the header at every editor size
} // namespace

TEST (UiMeterScale, SegmentsLitForAPeak)
{
    const struct
    {
        const char* what;
        float level;
        int lit;
    } cases[] = {
        { "0 dB", 1.0f, 18 },
        { "-60 dB", dbToLinear (-60.0f), 0 },
        { "-20 dB", dbToLinear (-20.0f), 16 },
        { "-14.8 dB", dbToLinear (-14.8f), 17 }, // all 18 need -14.76 dB or more
        { "-14.7 dB", dbToLinear (-14.7f), 18 },
        { "+3.5 dB", 1.5f, 18 },
        { "+12 dB", 4.0f, 18 },
        { "-59 dB", dbToLinear (-59.0f), 1 },
        { "silence", 0.0f, 0 },
        { "negative", -0.5f, 0 },
        { "not a number", std::nanf (""), 0 },
        { "infinite", INFINITY, 18 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (litMeterSegments (c.level, headerBarHeight), c.lit) << c.what;
}

TEST (UiMeterScale, LevelsAreCappedBeforeTheyAreRead)
{
    EXPECT_NEAR (meterLevelDb (1.5f), 3.52f, 0.01f);
    EXPECT_FLOAT_EQ (meterLevelDb (10.0f), meterLevelDb (1.5f));
    EXPECT_FLOAT_EQ (meterLevelDb (1.0e-5f), -100.0f);
    EXPECT_FLOAT_EQ (meterLevelDb (0.0f), -100.0f);
    EXPECT_FLOAT_EQ (meterLevelDb (std::nanf ("")), -100.0f);

    // The full scale, -60 to +6 dB, spans the bar's height less 8.
    EXPECT_FLOAT_EQ (meterLitHeight (1.0f, headerBarHeight), 124.0f * 60.0f / 66.0f);
    EXPECT_FLOAT_EQ (meterLitHeight (dbToLinear (-60.0f), headerBarHeight), 0.0f);
    EXPECT_FALSE (meterSegmentLit (0, 0.0f));
    EXPECT_TRUE (meterSegmentLit (0, 0.1f));
    EXPECT_FALSE (meterSegmentLit (3, 15.0f)); // segment 3 starts 15 up: lit only above that
}

TEST (UiKnobGeometry, LitTicksFollowThePosition)
{
    const struct
    {
        float position;
        int lit;
    } cases[] = {
        { 0.0f, 1 },
        { 1.0f, 23 },
        { 0.5f, 12 },
        { 0.25f, 6 },
        { 10.0f / 22.0f - 0.0009f, 11 }, // within the tolerance below a tick: still lit
        { 10.0f / 22.0f - 0.002f, 10 },
        { -0.1f, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (litKnobTicks (c.position), c.lit) << c.position;
}

TEST (UiKnobGeometry, TicksSitOutsideTheKnobAndAlternateInLength)
{
    const float start = 3.7070792f, end = 8.859291f;
    const auto first = knobTick (0, 50.0f, 0.0f, start, end);
    EXPECT_FLOAT_EQ (first.angle, start);
    EXPECT_FLOAT_EQ (first.outerDistance, 58.0f);
    EXPECT_FLOAT_EQ (first.innerDistance, 51.0f);
    EXPECT_FLOAT_EQ (first.thickness, 1.6f);

    const auto second = knobTick (1, 50.0f, 0.0f, start, end);
    EXPECT_FLOAT_EQ (second.innerDistance, 54.0f);
    EXPECT_FLOAT_EQ (second.thickness, 1.0f);
    EXPECT_FLOAT_EQ (knobTick (22, 50.0f, 0.0f, start, end).angle, end);
}

TEST (UiKnobGeometry, BodyRadiusRingAndPointAngles)
{
    const auto large = knobFrame (75, 248, 112, 112);
    EXPECT_FLOAT_EQ (large.radius, 50.0f);
    EXPECT_FLOAT_EQ (large.centreX, 131.0f);
    EXPECT_FLOAT_EQ (large.centreY, 304.0f);

    const auto wide = knobFrame (0, 0, 80, 40);
    EXPECT_FLOAT_EQ (wide.radius, 14.0f);
    EXPECT_FLOAT_EQ (wide.centreX, 40.0f);

    EXPECT_FLOAT_EQ (knobFrame (0, 0, 12, 30).radius, 0.0f);
    EXPECT_FLOAT_EQ (knobFrame (0, 0, 5, 5).radius, 0.0f);

    EXPECT_FLOAT_EQ (knobRingThickness (101), 2.2f);
    EXPECT_FLOAT_EQ (knobRingThickness (100), 1.6f);

    // Angles run clockwise from twelve o'clock.
    const auto up = pointOnKnob (large, 0.0f, 10.0f);
    EXPECT_FLOAT_EQ (up.x, 131.0f);
    EXPECT_FLOAT_EQ (up.y, 294.0f);
    const auto right = pointOnKnob (large, 1.5707964f, 10.0f);
    EXPECT_NEAR (right.x, 141.0f, 1e-4f);
    EXPECT_NEAR (right.y, 304.0f, 1e-4f);
}
