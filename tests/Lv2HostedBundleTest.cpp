// Checks the built LV2 bundle as an LV2 host sees it, beside the VST3 of the same build: what the
// plug-in reports about itself, its parameters as LV2 describes them, the fixed stereo ports, and
// that its saved state survives a host's save and restore, including a state the VST3 wrote. Nothing
// here links the plug-in's code: both bundles are loaded from disk.
#include "HostedLv2Plugin.h"
#include "HostedChecks.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

using movanta::test::describeBuiltLv2Bundle;
using movanta::test::loadBuiltBundle;
using movanta::test::loadBuiltLv2Bundle;
using movanta::test::parameterOf;
using movanta::test::pluginStateXml;

namespace
{
// The five editor settings a session must bring back, with values other than their defaults.
const movanta::test::Settings changedSettings {
    { "guiUnits", 1 }, { "guiDirectionFlipped", 1 }, { "guiMicType", 6 }, { "guiTimeMode", 2 }, { "guiTtpUnit", 1 }
};

const float changedValues[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f, 0.15f, 0.35f };

// An LV2 host hands parameter changes to the plug-in, and hears the plug-in's own values back, only
// with a processed block; a host with its transport stopped still runs blocks.
void runOneBlock (juce::AudioPluginInstance& plugin)
{
    plugin.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
    plugin.releaseResources();
}

void change (juce::AudioPluginInstance& plugin)
{
    movanta::test::setSettings (plugin, changedSettings);
    for (int i = 0; i < 10; ++i)
        parameterOf (plugin, i)->setValue (changedValues[i]);
    runOneBlock (plugin);
}

void expectChanged (juce::AudioPluginInstance& plugin)
{
    runOneBlock (plugin);
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (parameterOf (plugin, i)->getValue(), changedValues[i]) << movanta::test::parameterIdAt (i);
    const auto state = pluginStateXml (plugin);
    ASSERT_NE (state, nullptr);
    for (const auto& [name, value] : changedSettings)
        EXPECT_EQ (state->getIntAttribute (name, -1), value) << name;
}
} // namespace

TEST (Lv2HostedBundle, NoInstalledCopyShadowsTheBuild)
{
    ASSERT_TRUE (movanta::test::builtLv2Bundle().isDirectory()) << MOVANTA_LV2_BUNDLE;
    EXPECT_TRUE (movanta::test::otherMovantaBundles().isEmpty())
        << movanta::test::otherMovantaBundles().joinIntoString (", ").toStdString();
}

TEST (Lv2HostedBundle, DescribesItselfWithItsUriAndIdentity)
{
    // The framework's LV2 host reads no version (the Turtle carries it, see Lv2BundleTools); the
    // category is the LV2 class.
    const auto description = describeBuiltLv2Bundle();
    EXPECT_EQ (description.fileOrIdentifier, MOVANTA_LV2_URI);
    EXPECT_EQ (description.name, "Movanta");
    EXPECT_EQ (description.descriptiveName, "Movanta");
    EXPECT_EQ (description.manufacturerName, "Tarnwick");
    EXPECT_EQ (description.category, "Plugin");
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (Lv2HostedBundle, ReportsTheParametersOfTheVst3)
{
    auto lv2 = loadBuiltLv2Bundle();
    auto vst3 = loadBuiltBundle();
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);

    // The ten controls, the ground's three, and the host's own bypass on the LV2 "enabled" port where
    // the VST3 has its bypass parameter.
    ASSERT_EQ (lv2->getParameters().size(), movanta::test::vst3ParameterCount);
    auto* hostBypass = lv2->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    EXPECT_EQ (hostBypass->getName (100), "Bypass");
    EXPECT_EQ (hostBypass->getCurrentValueAsText(), "Off");
    EXPECT_EQ (parameterOf (*lv2, 10), nullptr);

    for (int i = 0; i < movanta::test::vst3ParameterCount; ++i)
    {
        const auto* expected = vst3->getParameters()[i];
        const auto* parameter = i != 10 ? parameterOf (*lv2, i) : hostBypass;
        SCOPED_TRACE (movanta::test::parameterIdAt (i));
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), expected->getName (100));
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expected->getDefaultValue());
        EXPECT_FLOAT_EQ (parameter->getValue(), expected->getValue());
        EXPECT_EQ (parameter->isDiscrete(), expected->isDiscrete());
    }

    // LV2 has no way for a plug-in to format a value for the host, so a host shows the number in the
    // declared 0..1 range (the plug-in's own texts are in its window); the bypass has its two labels.
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (movanta::test::parameterIdAt (i));
        EXPECT_EQ (parameterOf (*lv2, i)->getCurrentValueAsText(),
                   juce::String (movanta::test::parameterTable[i].defaultRaw));
        EXPECT_EQ (parameterOf (*lv2, i)->getText (0.25f, 100), "0.25");
    }
    for (int i = 12; i < movanta::test::vst3ParameterCount; ++i)
    {
        SCOPED_TRACE (movanta::test::parameterIdAt (i));
        EXPECT_EQ (parameterOf (*lv2, i)->getCurrentValueAsText(),
                   juce::String (movanta::test::vst3ParameterAt (i).defaultRaw));
    }
    // The Ground choice is declared as an enumeration with a label for each value.
    EXPECT_EQ (parameterOf (*lv2, 11)->getCurrentValueAsText(), "Off");
    EXPECT_EQ (hostBypass->getText (0.0f, 100), "Off");
    EXPECT_EQ (hostBypass->getText (1.0f, 100), "On");

    EXPECT_FALSE (lv2->acceptsMidi());
    EXPECT_FALSE (lv2->producesMidi());
    EXPECT_TRUE (lv2->hasEditor());
}

TEST (Lv2HostedBundle, OffersItsFixedStereoPorts)
{
    auto plugin = loadBuiltLv2Bundle();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    // An LV2 declares its ports once; a host connects them as they are and negotiates nothing.
    using Set = juce::AudioChannelSet;
    movanta::test::expectBusLayouts (*plugin, { { Set::stereo(), Set::stereo(), true },
                                                { Set::mono(), Set::stereo(), false },
                                                { Set::stereo(), Set::mono(), false },
                                                { Set::mono(), Set::mono(), false },
                                                { Set::stereo(), Set::create5point1(), false } });
}

TEST (Lv2HostedBundle, StateRoundTripsThroughTheHost)
{
    auto first = loadBuiltLv2Bundle();
    auto second = loadBuiltLv2Bundle();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    change (*first);
    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 0u);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    expectChanged (*second);

    juce::MemoryBlock savedAgain;
    second->getStateInformation (savedAgain);
    EXPECT_EQ (savedAgain.toString(), saved.toString());
}

TEST (Lv2HostedBundle, RestoresAStateTheVst3Wrote)
{
    auto vst3 = loadBuiltBundle();
    auto lv2 = loadBuiltLv2Bundle();
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);

    change (*vst3);
    movanta::test::restorePluginState (*lv2, movanta::test::pluginStateOf (*vst3));
    expectChanged (*lv2);

    // And back: what the LV2 then saves restores the same in a fresh VST3.
    auto vst3Again = loadBuiltBundle();
    ASSERT_NE (vst3Again, nullptr);
    movanta::test::restorePluginState (*vst3Again, movanta::test::pluginStateOf (*lv2));
    expectChanged (*vst3Again);
}
