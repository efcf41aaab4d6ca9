// Checks the built VST3 bundle as a host sees it: what the plug-in reports about itself, its
// parameters, the host's bypass, which bus layouts it accepts, and that its state survives a round
// trip through the host interface. Nothing here links the plug-in's code: it is loaded from disk.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

using movanta::test::describeBuiltBundle;
using movanta::test::loadBuiltBundle;

TEST (HostedBundle, DescribesItselfWithItsIdentity)
{
    ASSERT_TRUE (movanta::test::builtBundle().isDirectory()) << MOVANTA_VST3_BUNDLE;
    const auto description = describeBuiltBundle();
    EXPECT_EQ (description.name, "Movanta");
    EXPECT_EQ (description.manufacturerName, "Tarnwick");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_FALSE (description.isInstrument);
}

TEST (HostedBundle, ReportsParametersBypassProgramsMidiAndTail)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);

    const char* names[] = { "Distance Attenuation", "EQ Dry/Wet", "Temperature", "Humidity", "Mic Rotation", "Gain",
                            "Source Speed", "Acceleration", "Mic Distance", "Time To Peak", "Bypass" };
    const char* defaultTexts[] = { "3.0 dB", "100.0 %", "68.0 \xC2\xB0" "F", "65.0 %", "0.0 \xC2\xB0", "-0.0 dB",
                                   "50.0", "0.0", "10.0 ft", "0:05.00" };

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), 11);
    for (int i = 0; i < 11; ++i)
    {
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (parameters[i]->getName (100), names[i]);
        EXPECT_EQ (parameters[i]->getLabel(), "");
        if (i < 10)
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), juce::String::fromUTF8 (defaultTexts[i]));
    }

    EXPECT_EQ (plugin->getBypassParameter(), parameters[10]);
    // One program: the VST3 wrapper publishes a program list only for more than one, so a host
    // sees none (and no program-change parameter among the eleven above).
    EXPECT_EQ (plugin->getNumPrograms(), 0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 2.0);
    EXPECT_TRUE (plugin->hasEditor());
}

TEST (HostedBundle, NegotiatesBusLayouts)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);

    using Set = juce::AudioChannelSet;
    struct Case { Set input; Set output; bool accepted; };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::mono(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

TEST (HostedBundle, StateRoundTripsThroughTheHostInterface)
{
    auto first = loadBuiltBundle();
    auto second = loadBuiltBundle();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const float values[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f, 0.15f, 0.35f };
    movanta::test::setSettings (*first, { { "guiUnits", 1 }, { "guiDirectionFlipped", 1 }, { "guiMicType", 6 },
                                          { "guiTimeMode", 2 }, { "guiTtpUnit", 1 } });
    for (int i = 0; i < 10; ++i)
        first->getParameters()[i]->setValueNotifyingHost (values[i]);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (second->getParameters()[i]->getValue(), values[i], 1e-6f) << i;

    // The editor settings travel inside the plug-in's own block of the host's state.
    const auto restored = movanta::test::pluginStateXml (*second);
    ASSERT_NE (restored, nullptr);
    for (const auto& [name, value] : { std::pair { "guiUnits", 1 }, { "guiDirectionFlipped", 1 }, { "guiMicType", 6 },
                                       { "guiTimeMode", 2 }, { "guiTtpUnit", 1 } })
        EXPECT_EQ (restored->getIntAttribute (name, -1), value) << name;
}

TEST (HostedBundle, ProcessesAPassInLoopModeThroughTheHost)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto plugin = loadBuiltBundle (rate, blockSize);
    ASSERT_NE (plugin, nullptr);

    movanta::test::setSettings (*plugin, { { "guiTimeMode", 1 }, { "guiMicType", 0 } });

    auto& parameters = plugin->getParameters();
    parameters[1]->setValueNotifyingHost (0.0f);   // airEq: dry
    parameters[9]->setValueNotifyingHost (0.05f);  // time to peak 2 s
    plugin->prepareToPlay (rate, blockSize);

    const int total = static_cast<int> (4.0 * rate);
    std::vector<float> output;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float s = 0.5f * static_cast<float> (std::sin (2.0 * M_PI * 1000.0 * (start + i) / rate));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        plugin->processBlock (buffer, midi);
        output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    plugin->releaseResources();

    auto frequencyOver = [&] (double from, double to) {
        double first = -1.0, last = -1.0;
        int cycles = -1;
        for (auto i = static_cast<size_t> (from * rate) + 1; i < static_cast<size_t> (to * rate); ++i)
            if (output[i - 1] < 0.0f && output[i] >= 0.0f)
            {
                const double crossing = static_cast<double> (i - 1) + output[i - 1] / (output[i - 1] - output[i]);
                first = first < 0.0 ? crossing : first;
                last = crossing;
                ++cycles;
            }
        return cycles > 0 ? cycles * rate / (last - first) : 0.0;
    };

    // The source starts 44.7 m away: its sound needs 0.136 s to arrive, and the ring starts empty.
    float earliest = 0.0f;
    for (size_t i = 0; i < static_cast<size_t> (0.12 * rate); ++i)
        earliest = std::max (earliest, std::abs (output[i]));
    EXPECT_EQ (earliest, 0.0f);

    // 50 mph is 22.35 m/s: about +7 % approaching, -6 % receding.
    EXPECT_NEAR (frequencyOver (0.3, 0.8), 1000.0 * 330.0 / (330.0 - 22.2), 2.0);
    EXPECT_NEAR (frequencyOver (3.3, 3.8), 1000.0 * 330.0 / (330.0 + 22.0), 2.0);
}
