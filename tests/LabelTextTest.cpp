// Checks the texts of the editor's value labels and header readouts: speed and temperature in both
// unit systems, the air-EQ label, the three time-to-peak forms (timecode, seconds, film footage with
// its half-frame rounding), the header's fixed-unit readouts and the foot/kilofoot switch of the
// track distances. These are the numbers a user reads off the window while setting up a pass.
#include "support/ParameterTable.h"
#include "text/LabelText.h"

#include <gtest/gtest.h>

#include <string>

using namespace movanta::text;
using movanta::test::defaultRawValue;

namespace
{
const std::string degree = "\u00B0";

struct UnitCase
{
    float raw;
    const char* imperial;
    const char* metric;
};
} // namespace

TEST (LabelText, SpeedInBothUnitSystems)
{
    const UnitCase cases[] = {
        { defaultRawValue ("sourceSpeed"), "50.0 mph", "80.5 km/h" }, // the default 50 mph
        { 1.0f, "500.0 mph", "804.7 km/h" },
        { 0.5f, "62.5 mph", "100.6 km/h" },
        { 0.0f, "0.0 mph", "0.0 km/h" },
        { 1.5f, "500.0 mph", "804.7 km/h" }, // out of range clamps
        { -0.5f, "0.0 mph", "0.0 km/h" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_EQ (speedLabelText (c.raw, false), c.imperial);
        EXPECT_EQ (speedLabelText (c.raw, true), c.metric);
    }
}

TEST (LabelText, TemperatureInBothUnitSystems)
{
    const UnitCase cases[] = {
        { defaultRawValue ("temperature"), "68.0", "20.0" }, // the default
        { 0.0f, "-22.0", "-30.0" },
        { 0.375f, "32.0", "0.0" }, // freezing point in both scales
        { 1.0f, "122.0", "50.0" },
        { -0.5f, "-22.0", "-30.0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_EQ (temperatureLabelText (c.raw, false), std::string (c.imperial) + " " + degree + "F");
        EXPECT_EQ (temperatureLabelText (c.raw, true), std::string (c.metric) + " " + degree + "C");
    }
}

TEST (LabelText, AirEqShowsTheWetShare)
{
    EXPECT_EQ (airEqLabelText (1.0f), "100.0 % Wet");
    EXPECT_EQ (airEqLabelText (0.25f), "25.0 % Wet");
    EXPECT_EQ (airEqLabelText (-1.0f), "0.0 % Wet");
}

TEST (LabelText, TimeToPeakInItsThreeForms)
{
    struct Case
    {
        float raw;
        const char* timecode;
        const char* seconds;
        const char* footage;
    };
    const Case cases[] = {
        { defaultRawValue ("timeToPeak"), "00:00:05;00", "5.00 s", "7 ft 08 fr" }, // the default 5 s
        { 0.25f, "00:00:10;00", "10.00 s", "15 ft 00 fr" },
        { 0.2625f, "00:00:10;12", "10.50 s", "15 ft 12 fr" },
        { 1.0f, "00:00:40;00", "40.00 s", "60 ft 00 fr" },
        { 0.0f, "00:00:00;00", "0.00 s", "0 ft 00 fr" },
        { 2.0f, "00:00:40;00", "40.00 s", "60 ft 00 fr" },
        // Exact half frames round to the even frame: 7.5 -> 8, 10.5 -> 10.
        { 0.0078125f, "00:00:00;07", "0.31 s", "0 ft 08 fr" },
        { 0.0109375f, "00:00:00;10", "0.44 s", "0 ft 10 fr" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.raw);
        EXPECT_EQ (timeToPeakLabelText (c.raw, timeToPeakAsTimecode), c.timecode);
        EXPECT_EQ (timeToPeakLabelText (c.raw, timeToPeakAsSeconds), c.seconds);
        EXPECT_EQ (timeToPeakLabelText (c.raw, timeToPeakAsFeetAndFrames), c.footage);
    }
}

TEST (LabelText, UnknownTimeToPeakFormFallsBackToTimecode)
{
    for (const int form : { -1, 3, 99 })
        EXPECT_EQ (timeToPeakLabelText (0.125f, form), "00:00:05;00") << form;
}

TEST (LabelText, HeaderReadoutsKeepTheirUnits)
{
    EXPECT_EQ (preDelayText (0.0303f), "0.03 s");
    EXPECT_EQ (preDelayText (1.237f), "1.24 s");
    EXPECT_EQ (speedMphText (50.0f), "50.0 mph");
    EXPECT_EQ (gainChangeText (-3.0f), "-3.0 dB");
    EXPECT_EQ (gainChangeText (-0.01f), "-0.0 dB");  // a tiny loss keeps its sign
    EXPECT_EQ (pitchChangeText (1.25f), "1.2 semi"); // exact tie to the even digit
    EXPECT_EQ (pitchChangeText (-12.0f), "-12.0 semi");
}

TEST (LabelText, CompactFeetSwitchesToKilofeetAtOneThousand)
{
    const struct
    {
        float feet;
        const char* text;
    } cases[] = {
        { 999.9f, "999.9 ft" }, { 999.96f, "1000.0 ft" }, // the switch looks at the value before rounding
        { 1000.0f, "1.0 kft" }, { -1500.0f, "-1.5 kft" }, { -2500.0f, "-2.5 kft" }, { -999.96f, "-1000.0 ft" },
        { 0.0f, "0.0 ft" },     { -0.01f, "-0.0 ft" },    { 12345.0f, "12.3 kft" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (compactFeetText (c.feet), c.text) << c.feet;
}
