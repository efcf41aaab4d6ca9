// Checks that the renderer's command line reads every control the way the plug-in shows it: each
// text the plug-in displays (host texts, and the window's metric labels) typed as an option value
// selects a raw value that displays as the same number again, over the whole range of every
// control. Users copy numbers from the plug-in's window; a mapping that drifted from the plug-in's
// would render a different pass from the one on screen.
#include "CommandLine.h"
#include "ParameterTable.h"
#include "TypedSpellings.h"

#include "text/LabelText.h"
#include "text/ValueText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace movanta;

namespace
{
struct ShownControl
{
    const char* option;
    const char* parameterId;
    std::function<std::string (float)> shown; // the plug-in's text for a raw value
};

const ShownControl shownControls[] = {
    { "--speed", "sourceSpeed", text::sourceSpeedText },                                       // "50.0" (host, mph)
    { "--speed", "sourceSpeed", [] (float raw) { return text::speedLabelText (raw, true); } }, // "80.5 km/h"
    { "--acceleration", "acceleration", text::accelerationText },
    { "--attenuation", "distanceAtt", text::distanceAttText },
    { "--air-eq", "airEq", text::percentText },
    { "--temperature", "temperature", text::temperatureText },                                             // "68.0 °F"
    { "--temperature", "temperature", [] (float raw) { return text::temperatureLabelText (raw, true); } }, // "20.0 °C"
    { "--humidity", "humidity", text::percentText },
    { "--mic-rotation", "micRotation", text::micRotationText },
    { "--gain", "gain", text::gainText }, // "-inf dB" at the bottom
    { "--mic-distance", "micDistance", [] (float raw) { return text::micDistanceText (raw, 0); } }, // "10.0 ft"
    { "--mic-distance", "micDistance", [] (float raw) { return text::micDistanceText (raw, 1); } }, // "3.1 m"
    { "--time-to-peak", "timeToPeak", text::timeToPeakText },                                       // "0:05.00"
    { "--time-to-peak", "timeToPeak",
      [] (float raw) { return text::timeToPeakLabelText (raw, text::timeToPeakAsSeconds); } },
};

// The number a text shows; "-0.0" and "0.0" are the same number, "-inf dB" is minus infinity.
double shownNumber (const std::string& shown)
{
    if (shown.rfind ("-inf", 0) == 0)
        return -std::numeric_limits<double>::infinity();
    if (const auto colon = shown.find (':'); colon != std::string::npos)
        return std::strtod (shown.c_str(), nullptr) * 60.0 + std::strtod (shown.c_str() + colon + 1, nullptr);
    return std::strtod (shown.c_str(), nullptr);
}

float rawFromCommandLine (const char* option, const std::string& value, const char* parameterId)
{
    const auto parsed = render::parseCommandLine ({ "--source", "sine", "--output", "pass.wav", option, value });
    EXPECT_EQ (parsed.error, "") << option << " " << value;
    return parsed.settings.raw (parameterId);
}
} // namespace

TEST (RenderControlMapping, EveryShownValueSelectsARawValueShownTheSame)
{
    constexpr int steps = 2000;
    for (const auto& control : shownControls)
    {
        for (int i = 0; i <= steps; ++i)
        {
            const float raw = static_cast<float> (i) / steps;
            const auto shown = control.shown (raw);
            const float typedRaw = rawFromCommandLine (control.option, shown, control.parameterId);
            const auto shownAgain = control.shown (typedRaw);
            ASSERT_EQ (shownNumber (shownAgain), shownNumber (shown))
                << control.option << " '" << shown << "' (raw " << raw << ") came back as '" << shownAgain << "'";
        }
    }
}

TEST (RenderControlMapping, AbsentControlsKeepThePluginDefaultsExactly)
{
    // Untouched controls must render the plug-in's own defaults, not a default recomputed from
    // rounded physical values.
    const auto parsed = render::parseCommandLine ({ "--source", "sine", "--output", "pass.wav" });
    ASSERT_EQ (parsed.error, "");
    for (const auto& parameter : movanta::test::parameterTable)
        EXPECT_EQ (parsed.settings.raw (parameter.id), movanta::test::defaultRawValue (parameter.id)) << parameter.id;
    for (const char* id : { "sourceHeight", "micHeight" })
        EXPECT_EQ (parsed.settings.raw (id), movanta::test::defaultRawValue (id)) << id;
    EXPECT_EQ (parsed.settings.ground, 0);
}

TEST (RenderControlMapping, UnitSpellingsOfOneValueSelectTheSameRawValue)
{
    // Every spelling users type for one value, and the same value in the other unit system chosen
    // with --units, selects the raw value that the plug-in shows as that value.
    const std::pair<const char*, std::vector<std::string>> metricUnits[] = {
        { "sourceSpeed", { "--units", "metric", "--speed", "120.7008" } },
        { "micDistance", { "--units", "metric", "--mic-distance", "20" } },
        { "temperature", { "--units", "metric", "--temperature", "10" } },
    };
    for (const auto& quantity : movanta::test::spelledQuantities)
    {
        const auto& control = *std::find_if (std::begin (shownControls), std::end (shownControls), [&] (const auto& c) {
            return std::string (c.parameterId) == quantity.parameterId;
        });
        std::vector<std::vector<std::string>> spellings;
        for (const auto& typed : movanta::test::typedTexts (quantity, false))
            spellings.push_back ({ control.option, typed });
        for (const auto& [parameterId, arguments] : metricUnits)
            if (std::string (parameterId) == quantity.parameterId)
                spellings.push_back (arguments);

        for (auto arguments : spellings)
        {
            const auto written = arguments.back();
            arguments.insert (arguments.end(), { "--source", "sine", "--output", "pass.wav" });
            const auto parsed = render::parseCommandLine (arguments);
            ASSERT_EQ (parsed.error, "") << arguments.front() << " " << written;
            EXPECT_EQ (control.shown (parsed.settings.raw (quantity.parameterId)), quantity.shown)
                << arguments.front() << " '" << written << "'";
        }
    }
}
