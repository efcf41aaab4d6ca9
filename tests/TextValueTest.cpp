// Checks the exact texts the host shows for every parameter (defaults, quarter range, and values
// outside 0..1 that must clamp), the gain text's "-inf" thresholds, the timecode and the
// microphone distance in both unit systems. These texts are what users read and type against.
#include "support/HostMicDistanceText.h"
#include "support/ParameterTable.h"
#include "text/ValueText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace movanta::text;
using movanta::test::hostMicDistanceText;

namespace
{
using TextFunction = std::string (*) (float);

// One row per parameter: its host text function and the texts expected at raw 0.25, 0 and 1. The
// default's expected text comes from the shared parameter table instead, so the two cannot drift
// apart.
struct ParameterTexts
{
    const char* id;
    TextFunction text;
    const char* atQuarter;
    const char* atZero;
    const char* atOne;
};

// The heights are not listed because their text functions take a units argument as well; they are
// checked in HeightsAndGroundsInBothUnitSystems.
const std::array<ParameterTexts, 10> parameterTexts { {
    { "distanceAtt", distanceAttText, "1.1 dB", "0.0 dB", "18.0 dB" },
    { "airEq", percentText, "25.0 %", "0.0 %", "100.0 %" },
    { "temperature", temperatureText, "14.0 \u00B0F", "-22.0 \u00B0F", "122.0 \u00B0F" },
    { "humidity", percentText, "25.0 %", "0.0 %", "100.0 %" },
    { "micRotation", micRotationText, "-90.0 \u00B0", "-180.0 \u00B0", "180.0 \u00B0" },
    { "gain", gainText, "-28.2 dB", "-inf dB", "20.0 dB" },
    { "sourceSpeed", sourceSpeedText, "7.8", "0.0", "500.0" },
    { "acceleration", accelerationText, "-5.0", "-10.0", "10.0" },
    { "micDistance", hostMicDistanceText, "9.5 ft", "3.3 ft", "400.0 ft" },
    { "timeToPeak", timeToPeakText, "0:10.00", "0:00.00", "0:40.00" },
} };
} // namespace

TEST (ValueText, EveryParameterAtDefaultQuarterAndRangeEnds)
{
    for (const auto& p : parameterTexts)
    {
        SCOPED_TRACE (p.id);
        // The default raw value and its text both come from the support table, so this checks the
        // text function against that table's entry.
        EXPECT_EQ (p.text (movanta::test::defaultRawValue (p.id)), movanta::test::parameterEntry (p.id).defaultText);
        EXPECT_EQ (p.text (0.25f), p.atQuarter);
        EXPECT_EQ (p.text (0.0f), p.atZero);
        EXPECT_EQ (p.text (1.0f), p.atOne);
        // Values outside the range read as the nearest end.
        EXPECT_EQ (p.text (1.5f), p.atOne);
        // Negative raw values read as zero; for gain that is "-inf dB", not a very low decibel
        // figure.
        EXPECT_EQ (p.text (-0.5f), p.atZero);
    }
}

TEST (ValueText, GainShowsMinusInfinityBelowMinus119Decibels)
{
    struct Case
    {
        float raw;
        const char* expected;
    };
    // The raw values bracket the switch to "-inf": 0.0183 still shows "-inf", while 0.01834
    // already gives -118.9 dB.
    const Case cases[] = {
        { 0.0f, "-inf dB" },  { 0.0001f, "-inf dB" }, { 0.0183f, "-inf dB" }, { 0.01834f, "-118.9 dB" },
        { 0.1f, "-60.0 dB" }, { 0.5f, "-4.1 dB" },    { 1.0f, "20.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (gainText (c.raw), c.expected) << c.raw;
}

TEST (ValueText, TimecodeAt24FramesPerSecond)
{
    struct Case
    {
        float seconds;
        const char* expected;
    };
    // At 24 frames per second, 5.5 s gives 12 frames. 3725.25 s is 1 h 2 min 5 s plus 0.25 × 24 =
    // 6 frames. 59.999 s is 23.976 frames, which truncates to 23 rather than rolling into second
    // 60. Hours may grow past two digits.
    const Case cases[] = {
        { 0.0f, "00:00:00;00" },       { 5.5f, "00:00:05;12" },    { 3725.25f, "01:02:05;06" },
        { 360000.0f, "100:00:00;00" }, { 59.999f, "00:00:59;23" }, // frames never carry
        { -3.5f, "00:00:00;00" },                                  // no caller passes negative times; they show as zero
    };
    for (const auto& c : cases)
        EXPECT_EQ (timecodeText (c.seconds), c.expected) << c.seconds;
}

TEST (ValueText, MicDistanceInBothUnitSystems)
{
    struct Case
    {
        float raw;
        int units;
        const char* expected;
    };
    // Units 0 and 2 both give feet and 1 gives metres; 10 ft is 3.048 m, shown as "3.1 m". The
    // range runs from 3.3 ft (1.0 m) to 400 ft (121.9 m).
    const float atDefault = movanta::test::defaultRawValue ("micDistance");
    const Case cases[] = {
        { atDefault, 0, "10.0 ft" }, { atDefault, 1, "3.1 m" }, { atDefault, 2, "10.0 ft" }, { 0.0f, 1, "1.0 m" },
        { 1.0f, 1, "121.9 m" },      { 1.0f, 0, "400.0 ft" },   { -1.0f, 0, "3.3 ft" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (micDistanceText (c.raw, c.units), c.expected) << c.raw << " units " << c.units;
}

TEST (ValueText, HeightsAndGroundsInBothUnitSystems)
{
    // 400 p^3 and 100 p^3 feet; a metre is 3.28084 ft.
    struct Case
    {
        std::string (*text) (float, int);
        float raw;
        int units;
        const char* expected;
    };
    // Raw 0.5 cubed is 0.125, giving 50 ft for the source height and 12.5 ft for the microphone
    // height. At raw 1, 400 ft and 100 ft divide by 3.28084 to give 121.9 m and 30.5 m.
    const Case cases[] = {
        { sourceHeightText, movanta::test::defaultRawValue ("sourceHeight"), 0, "1.6 ft" },
        { sourceHeightText, movanta::test::defaultRawValue ("sourceHeight"), 1, "0.5 m" },
        { sourceHeightText, 0.5f, 0, "50.0 ft" },
        { sourceHeightText, 1.0f, 1, "121.9 m" },
        { sourceHeightText, -1.0f, 0, "0.0 ft" },
        { micHeightText, movanta::test::defaultRawValue ("micHeight"), 0, "5.0 ft" },
        { micHeightText, movanta::test::defaultRawValue ("micHeight"), 1, "1.5 m" },
        { micHeightText, 0.5f, 0, "12.5 ft" },
        { micHeightText, 1.0f, 1, "30.5 m" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.text (c.raw, c.units), c.expected) << c.raw << " units " << c.units;

    const char* grounds[] = { "Off", "Snow", "Forest floor", "Grass", "Pasture", "Gravel", "Asphalt", "Hard" };
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ (groundText (index), grounds[index]);
    // Indices outside 0..7, above or below, show "Off", the same text as index 0.
    EXPECT_EQ (groundText (8), "Off");
    EXPECT_EQ (groundText (-1), "Off");
}
