// Checks what a host learns from a fresh processor before any audio: identity, MIDI and program
// answers, tail, bypass parameter, the fourteen parameters with names, empty labels and default
// texts, the bus layouts it accepts (stereo, 5.1, 7.1 and Ambisonics to third order out), and the initial settings and readouts the editor starts from.
#include "ParameterTable.h"
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
const movanta::test::ParameterEntry& expectedParameter (int index) { return movanta::test::vst3ParameterAt (index); }
} // namespace

TEST (ProcessorIdentity, FixedAnswersOfAFreshInstance)
{
    MovantaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Movanta");
    // Signal mode with a moving source: sound can be in flight for as long as the delay ring holds it.
    EXPECT_EQ (processor.getTailLengthSeconds(), 30.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getLatencySamples(), 0);

    auto* bypass = processor.getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass, processor.apvts.getParameter ("bypass"));

    EXPECT_EQ (processor.guiUnits.load(), 0);
    EXPECT_FALSE (processor.guiDirectionFlipped.load());
    EXPECT_EQ (processor.guiMicType.load(), 5);
    EXPECT_EQ (processor.guiTimeMode.load(), 0);
    EXPECT_EQ (processor.guiTtpUnit.load(), 0);
    EXPECT_EQ (processor.readoutTimeToPeak.load(), 5.0f);
    EXPECT_EQ (processor.readoutSpeedMph.load(), 50.0f);
}

TEST (ProcessorIdentity, ParametersInOrderWithNamesLabelsAndDefaultTexts)
{
    MovantaAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), movanta::test::vst3ParameterCount);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameter (i);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String::fromUTF8 (expected.defaultText));
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_NE (processor.apvts.getRawParameterValue (expected.id), nullptr);
    }
}

TEST (ProcessorIdentity, DefaultsAreTheNearestFloatsToTheDocumentedDecimals)
{
    MovantaAudioProcessor processor;
    for (int index = 0; index < movanta::test::vst3ParameterCount; ++index)
    {
        const char* id = expectedParameter (index).id;
        const float value = movanta::test::defaultRawValue (id);
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), value) << id;
        EXPECT_EQ (processor.apvts.getParameter (id)->getDefaultValue(), value) << id;
    }
}

TEST (ProcessorIdentity, AcceptsAnyEnabledInputAndOnlyAStereoOutput)
{
    using Set = juce::AudioChannelSet;
    struct Case
    {
        Set input;
        Set output;
        bool accepted;
    };
    const Case cases[] = {
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::create5point1(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        // The multichannel entries' own formats, from any input.
        { Set::stereo(), Set::create5point1(), true },
        { Set::mono(), Set::create7point1(), true },
        { Set::create5point1(), Set::create5point1(), true },
        { Set::stereo(), Set::ambisonic (1), true },
        { Set::stereo(), Set::ambisonic (2), true },
        { Set::mono(), Set::ambisonic (3), true },
        { Set::disabled(), Set::create5point1(), false },
        // Layouts no entry renders: other surround sets, higher orders, plain channel counts.
        { Set::stereo(), Set::create7point1SDDS(), false },
        { Set::stereo(), Set::create5point0(), false },
        { Set::stereo(), Set::createLCR(), false },
        { Set::stereo(), Set::quadraphonic(), false },
        { Set::stereo(), Set::ambisonic (4), false },
        { Set::stereo(), Set::discreteChannels (6), false },
        { Set::stereo(), Set::discreteChannels (16), false },
    };

    MovantaAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.isBusesLayoutSupported (noBuses));
}
