// Checks the reading of typed values for every parameter: each text the host shows reads back to a
// raw value shown with the same text (across the whole range), the spellings users type (with or
// without a unit, the other unit system, "-inf", the window's time forms) mean what they say,
// values outside the range are limited to it, and text without a number gives no value, so that
// the host keeps the parameter's default. The host hands these functions whatever the user typed.
#include "support/HostMicDistanceText.h"
#include "support/TypedSpellings.h"
#include "text/ValueFromText.h"
#include "text/ValueText.h"

#include <gtest/gtest.h>

#include <locale>
#include <string>

using namespace movanta::text;
using movanta::test::hostMicDistanceText;

namespace
{
using TextFunction = std::string (*) (float);
using ReadFunction = std::optional<float> (*) (const std::string&);

struct Parameter
{
    const char* id;
    TextFunction text;
    ReadFunction read;
};

const Parameter parameters[] = {
    { "distanceAtt", distanceAttText, distanceAttFromText },
    { "airEq", percentText, percentFromText },
    { "temperature", temperatureText, temperatureFromText },
    { "humidity", percentText, percentFromText },
    { "micRotation", micRotationText, micRotationFromText },
    { "gain", gainText, gainFromText },
    { "sourceSpeed", sourceSpeedText, sourceSpeedFromText },
    { "acceleration", accelerationText, accelerationFromText },
    { "micDistance", hostMicDistanceText, micDistanceFromText },
    { "timeToPeak", timeToPeakText, timeToPeakFromText },
    { "sourceHeight", [] (float raw) { return sourceHeightText (raw, 0); }, sourceHeightFromText },
    { "micHeight", [] (float raw) { return micHeightText (raw, 0); }, micHeightFromText },
};

const Parameter& parameter (const std::string& id)
{
    for (const auto& p : parameters)
        if (id == p.id)
            return p;
    throw std::invalid_argument (id);
}

// The host text of the value a typed text selects.
std::string readBack (const std::string& id, const std::string& typed)
{
    const auto& p = parameter (id);
    const auto raw = p.read (typed);
    return raw ? p.text (*raw) : "(no value)";
}
} // namespace

TEST (TextValueFromText, EveryShownTextReadsBackToTheSameText)
{
    constexpr int steps = 20000;
    for (const auto& p : parameters)
        for (int i = 0; i <= steps; ++i)
        {
            const float raw = static_cast<float> (i) / steps;
            const auto shown = p.text (raw);
            const auto read = p.read (shown);
            ASSERT_TRUE (read.has_value()) << p.id << " '" << shown << "'";
            ASSERT_EQ (p.text (*read), shown) << p.id << " raw " << raw;
            // Also without the unit, as users often type it.
            const auto number = shown.substr (0, shown.find (' '));
            ASSERT_EQ (p.text (*p.read (number)), shown) << p.id << " typed '" << number << "'";
        }
}

TEST (TextValueFromText, TypedSpellingsMeanWhatTheySay)
{
    struct Case
    {
        const char* id;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        { "gain", "  -6dB  ", "-6.0 dB" },
        { "gain", "-0.0 dB", "-0.0 dB" },
        { "gain", "0", "0.0 dB" },
        { "gain", "-inf", "-inf dB" },
        { "gain", "-Inf dB", "-inf dB" },
        { "gain", "+12", "12.0 dB" },
        { "gain", ".5", "0.5 dB" },
        { "temperature", "-0.0 \u00B0F", "-0.0 \u00B0F" },
        { "micRotation", "-0.0", "-0.0 \u00B0" },
        { "acceleration", "-0.0", "-0.0" },
        { "acceleration", "0", "0.0" },
        { "timeToPeak", "0:12.50", "0:12.50" },
        { "timeToPeak", "00:00:12;12", "0:12.50" },
        { "timeToPeak", "7 ft 08 fr", "0:05.00" },
        { "timeToPeak", "7 ft", "0:04.67" },
        { "humidity", "40 % Wet", "40.0 %" },
        { "sourceHeight", "0.5 m", "1.6 ft" },
        { "sourceHeight", "30 metres", "98.4 ft" },
        { "micHeight", "1.5 m", "4.9 ft" },
        { "micHeight", "12.5 feet", "12.5 ft" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readBack (c.id, c.typed), c.shown) << c.id << " typed '" << c.typed << "'";

    // Each unit's spellings, in both unit systems, as users and their scripts type them.
    for (const auto& quantity : movanta::test::spelledQuantities)
        for (const auto& typed : movanta::test::typedTexts (quantity, true))
            EXPECT_EQ (readBack (quantity.parameterId, typed), quantity.shown)
                << quantity.parameterId << " typed '" << typed << "'";
}

TEST (TextValueFromText, ValuesOutsideTheRangeAreLimitedToIt)
{
    const std::pair<const char*, const char*> typedAndShown[][2] = {
        { { "gain", "35 dB" }, { "gain", "-500 dB" } },
        { { "sourceSpeed", "900" }, { "sourceSpeed", "-5" } },
        { { "micDistance", "1000 ft" }, { "micDistance", "1 ft" } },
        { { "sourceHeight", "500 ft" }, { "sourceHeight", "-3 m" } },
        { { "micHeight", "40 m" }, { "micHeight", "-1" } },
        { { "temperature", "200" }, { "temperature", "-100 C" } },
        { { "micRotation", "270" }, { "micRotation", "-270" } },
        { { "timeToPeak", "2:00" }, { "timeToPeak", "-3" } },
        { { "distanceAtt", "40" }, { "distanceAtt", "-3" } },
        { { "humidity", "150" }, { "humidity", "-1" } },
        { { "acceleration", "11" }, { "acceleration", "-11" } },
    };
    for (const auto& [above, below] : typedAndShown)
    {
        const auto& p = parameter (above.first);
        EXPECT_EQ (readBack (above.first, above.second), p.text (1.0f)) << above.first << " '" << above.second << "'";
        EXPECT_EQ (readBack (below.first, below.second), p.text (0.0f)) << below.first << " '" << below.second << "'";
    }
}

TEST (TextValueFromText, TextWithoutANumberGivesNoValue)
{
    for (const auto& p : parameters)
        for (const char* typed : { "", "   ", "loud", "dB", "-", ".", "+.", "inf", "ft 5", "a:b", ":" })
            EXPECT_FALSE (p.read (typed).has_value()) << p.id << " '" << typed << "'";
}
