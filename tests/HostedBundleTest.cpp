// Checks the built VST3 bundle as a host sees it: what the plug-in reports about itself, its
// parameters, the host's bypass, its tail (a host that stops processing or ends a bounce after the
// tail must not cut off sound still in flight), which bus layouts it accepts and that every input
// channel of an accepted layout is heard, and that its state survives a round trip through the
// host interface. Nothing here links the plug-in's code: it is loaded from disk.
#include "HostedChecks.h"
#include "HostedPlugin.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using movanta::test::describeBuiltBundle;
using movanta::test::loadBuiltBundle;
using movanta::test::parameterNamed;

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

    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), movanta::test::vst3ParameterCount);
    for (int i = 0; i < movanta::test::vst3ParameterCount; ++i)
    {
        const auto& expected = movanta::test::vst3ParameterAt (i);
        SCOPED_TRACE (expected.name);
        EXPECT_EQ (parameters[i]->getName (100), expected.name);
        EXPECT_EQ (parameters[i]->getLabel(), "");
        if (i != 10)
            EXPECT_EQ (parameters[i]->getCurrentValueAsText(), juce::String::fromUTF8 (expected.defaultText));
    }

    EXPECT_EQ (plugin->getBypassParameter(), parameters[10]);
    // One program: the VST3 wrapper publishes a program list only for more than one, so a host
    // sees none (and no program-change parameter among the fourteen above).
    EXPECT_EQ (plugin->getNumPrograms(), 0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // The default pass runs in Signal mode, where the source flies on for as long as input comes:
    // its sound can be in flight for as long as the delay ring holds it.
    EXPECT_NEAR (plugin->getTailLengthSeconds(), 30.0, 1.0 / 48000.0);
    EXPECT_TRUE (plugin->hasEditor());
}

TEST (HostedBundle, NegotiatesBusLayouts)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);

    // Layouts a VST3 host cannot describe (7.1 SDDS, fourth-order Ambisonics) are refused by the
    // processor itself (its own test); the framework's host would turn them into speaker masks with
    // an undefined shift.
    using Set = juce::AudioChannelSet;
    movanta::test::expectBusLayouts (*plugin, { { Set::stereo(), Set::stereo(), true },
                                                { Set::mono(), Set::stereo(), true },
                                                { Set::stereo(), Set::mono(), false },
                                                { Set::mono(), Set::mono(), false },
                                                { Set::stereo(), Set::create5point1(), true },
                                                { Set::mono(), Set::create7point1(), true },
                                                { Set::stereo(), Set::ambisonic (1), true },
                                                { Set::stereo(), Set::ambisonic (2), true },
                                                { Set::stereo(), Set::ambisonic (3), true } });
}

TEST (HostedBundle, StateRoundTripsThroughTheHostInterface)
{
    auto first = loadBuiltBundle();
    auto second = loadBuiltBundle();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    const float values[] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f, 0.8f, 0.9f, 0.15f, 0.35f };
    movanta::test::setSettings (*first, { { "guiUnits", 1 },
                                          { "guiDirectionFlipped", 1 },
                                          { "guiMicType", 6 },
                                          { "guiTimeMode", 2 },
                                          { "guiTtpUnit", 1 } });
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
    for (const auto& [name, value] : { std::pair { "guiUnits", 1 },
                                       { "guiDirectionFlipped", 1 },
                                       { "guiMicType", 6 },
                                       { "guiTimeMode", 2 },
                                       { "guiTtpUnit", 1 } })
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
    parameters[1]->setValueNotifyingHost (0.0f);  // airEq: dry
    parameters[9]->setValueNotifyingHost (0.05f); // time to peak 2 s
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

TEST (HostedBundle, TailCoversTheLongestFlightTheSettingsCanProduce)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    // Expected flights worked out from the geometry: the farthest point of the source's path over
    // the speed of sound, with the closest distance of 10 ft (3.048 m).
    const auto flight = [] (double farthestMetres) { return std::hypot (farthestMetres, 3.048) / 330.0; };
    struct Case
    {
        const char* what;
        int timeMode;
        float speed, acceleration, timeToPeak;
        double tailSeconds;
    };
    const Case cases[] = {
        // Loop: the clock wraps after twice the time to peak, 4470.4 m either side of the microphone.
        { "Loop, 500 mph, 20 s to peak", 1, 1.0f, 0.5f, 0.5f, flight (223.52 * 20.0) },
        // Signal and Timecode: the source flies on while input comes, until the ring's 30 s.
        { "Signal, 500 mph, 20 s to peak", 0, 1.0f, 0.5f, 0.5f, 30.0 },
        { "Timecode, 50 mph", 2, 0.46415f, 0.5f, 0.125f, 30.0 },
        // Slowing by 0.2 g the source comes to rest 12733 m after its start, 8655 m past the microphone.
        { "Signal, 500 mph slowing down", 0, 1.0f, 0.45f, 0.5f, flight (0.5 * 223.52 * 223.52 / 1.962 - 4078.0) },
        // A source standing still at 10 ft: its flight is short, the tail stays at its 2 s floor.
        { "Signal, standing still", 0, 0.0f, 0.5f, 0.5f, 2.0 },
    };
    for (const auto& c : cases)
    {
        movanta::test::setSettings (*plugin, { { "guiTimeMode", c.timeMode } });
        parameterNamed (*plugin, "Source Speed")->setValueNotifyingHost (c.speed);
        parameterNamed (*plugin, "Acceleration")->setValueNotifyingHost (c.acceleration);
        parameterNamed (*plugin, "Time To Peak")->setValueNotifyingHost (c.timeToPeak);
        EXPECT_NEAR (plugin->getTailLengthSeconds(), c.tailSeconds, 0.01) << c.what;
    }
    plugin->releaseResources();
}

TEST (HostedBundle, SoundOfAShortBurstEndsWithinTheReportedTail)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto plugin = loadBuiltBundle (rate, blockSize);
    ASSERT_NE (plugin, nullptr);
    movanta::test::setSettings (*plugin, { { "guiTimeMode", 1 }, { "guiMicType", 0 } });
    parameterNamed (*plugin, "Source Speed")->setValueNotifyingHost (1.0f); // 500 mph
    parameterNamed (*plugin, "Time To Peak")->setValueNotifyingHost (0.5f); // 20 s: 4470 m away
    plugin->prepareToPlay (rate, blockSize);
    const double tail = plugin->getTailLengthSeconds();

    // Half a second of tone, then silence: a host stops after the input's end plus the tail.
    constexpr double inputEnd = 0.5;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double lastSound = -1.0;
    for (int start = 0; start < static_cast<int> (16.0 * rate); start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const double t = (start + i) / rate;
            const auto s = t < inputEnd ? 0.5f * static_cast<float> (std::sin (2.0 * M_PI * 500.0 * t)) : 0.0f;
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        plugin->processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
            if (std::abs (buffer.getSample (0, i)) > 1.0e-4f)
                lastSound = (start + i) / rate;
    }
    plugin->releaseResources();

    ASSERT_GT (lastSound, 13.0); // the burst arrives after 13.5 s of flight
    EXPECT_LE (lastSound - inputEnd, tail);
}

TEST (HostedBundle, EveryInputChannelOfTheLayoutIsHeard)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    using Set = juce::AudioChannelSet;

    // Runs 0.6 s of a tone through the given input layout, with the tone in the listed channels,
    // and returns the left output. The default pass starts 112 m away: 0.34 s of flight.
    const auto run = [&] (const Set& input, std::initializer_list<int> toneChannels) {
        auto plugin = loadBuiltBundle (rate, blockSize);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (Set::stereo());
        EXPECT_TRUE (plugin->setBusesLayout (layout)) << input.getDescription();
        plugin->prepareToPlay (rate, blockSize);

        const int channels = std::max (input.size(), 2);
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> left;
        for (int start = 0; start < static_cast<int> (0.6 * rate); start += blockSize)
        {
            buffer.clear();
            for (int channel : toneChannels)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i,
                                      0.3f * static_cast<float> (std::sin (2.0 * M_PI * 440.0 * (start + i) / rate)));
            plugin->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        plugin->releaseResources();
        return left;
    };

    // Summed, a channel carrying the tone alone is the same signal whichever channel it is in.
    const auto leftOnly = run (Set::stereo(), { 0 });
    ASSERT_GT (*std::max_element (leftOnly.begin(), leftOnly.end()), 0.01f);
    const auto surround = Set::create5point1();
    for (int channel = 0; channel < surround.size(); ++channel)
        EXPECT_EQ (run (surround, { channel }), leftOnly)
            << "5.1 input, tone only in " << Set::getChannelTypeName (surround.getTypeOfChannel (channel));

    // The same signal through a mono, a stereo and a 5.1 input (front pair only) sounds the same.
    const auto mono = run (Set::mono(), { 0, 1 });
    const auto stereo = run (Set::stereo(), { 0, 1 });
    const auto frontPair = run (surround, { 0, 1 });
    EXPECT_EQ (mono, stereo);
    EXPECT_EQ (frontPair, stereo);
}
