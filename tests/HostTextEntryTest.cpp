// Checks what a value typed into the host does, through the built bundle: every text the host shows
// for a parameter, typed back in, selects a value the host shows with the same text (2001 values
// across each range), and the spellings a user types (a unit or none, the other unit system, "-inf",
// a number outside the range, no number at all) land where the user meant. Without its own
// text-to-value function a parameter reads typed text as a raw 0..1 number, so "-6 dB" silenced
// the output and "50.0" set the speed to its maximum.
#include "HostedPlugin.h"
#include "ParameterTable.h"
#include "TypedSpellings.h"

#include <gtest/gtest.h>

using movanta::test::loadBuiltBundle;
using movanta::test::parameterNamed;

namespace
{
juce::String textTypedAs (juce::AudioProcessorParameter& parameter, const juce::String& typed)
{
    return parameter.getText (parameter.getValueForText (typed), 100);
}
} // namespace

TEST (HostTextEntry, EveryShownTextTypedBackShowsTheSameText)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);

    constexpr int steps = 2000;
    for (auto* parameter : plugin->getParameters())
    {
        SCOPED_TRACE (parameter->getName (100).toStdString());
        for (int i = 0; i <= steps; ++i)
        {
            const float raw = static_cast<float> (i) / steps;
            const auto shown = parameter->getText (raw, 100);
            ASSERT_EQ (textTypedAs (*parameter, shown), shown) << "raw " << raw;
        }
    }
}

TEST (HostTextEntry, TypedSpellingsLandWhereTheUserMeant)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);

    struct Case
    {
        const char* parameter;
        const char* typed;
        const char* shown;
    };
    const juce::String degree = juce::String::fromUTF8 ("\u00B0");
    const Case cases[] = {
        { "Gain", "-6", "-6.0 dB" },
        { "Gain", "-0.0 dB", "-0.0 dB" },
        { "Gain", "-inf", "-inf dB" },
        { "Gain", "-INF dB", "-inf dB" },
        { "Gain", "35 dB", "20.0 dB" }, // above the range: its top
        { "Gain", "-500", "-inf dB" },  // below the range: its bottom
        { "Gain", "loud", "-0.0 dB" },  // no number: the default
        { "Source Speed", "50.0", "50.0" },
        { "Source Speed", "", "50.0" },
        { "Mic Distance", "10.0 ft", "10.0 ft" },
        { "Mic Distance", "1", "3.3 ft" },
        { "Time To Peak", "0:05.00", "0:05.00" },
        { "Time To Peak", "00:00:07;12", "0:07.50" }, // the window's timecode: 12 frames at 24 fps
        { "Time To Peak", "7 ft 08 fr", "0:05.00" },  // the window's footage: 16 frames a foot
        { "Time To Peak", "2:00", "0:40.00" },
        { "Temperature", "68 F", "68.0 \u00B0F" },
        { "Temperature", "20 \u00B0C", "68.0 \u00B0F" },
        { "Temperature", "-10 degC", "14.0 \u00B0F" },
        { "Mic Rotation", "-90 deg", "-90.0 \u00B0" },
        { "Acceleration", "-2.5", "-2.5" },
        { "Distance Attenuation", "6 dB", "6.0 dB" },
        { "Humidity", "40 %", "40.0 %" },
        { "EQ Dry/Wet", "50.0 % Wet", "50.0 %" },
        { "EQ Dry/Wet", "wet", "100.0 %" },
    };
    for (const auto& c : cases)
    {
        auto* parameter = parameterNamed (*plugin, c.parameter);
        ASSERT_NE (parameter, nullptr) << c.parameter;
        EXPECT_EQ (textTypedAs (*parameter, juce::String::fromUTF8 (c.typed)), juce::String::fromUTF8 (c.shown))
            << c.parameter << " typed as '" << c.typed << "'";
    }

    // Each unit's spellings, in both unit systems, as users type them into the host's field.
    for (const auto& quantity : movanta::test::spelledQuantities)
    {
        const char* name = movanta::test::parameterEntry (quantity.parameterId).name;
        auto* parameter = parameterNamed (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        for (const auto& typed : movanta::test::typedTexts (quantity, true))
            EXPECT_EQ (textTypedAs (*parameter, juce::String::fromUTF8 (typed.c_str())),
                       juce::String::fromUTF8 (quantity.shown))
                << name << " typed as '" << typed << "'";
    }
}
