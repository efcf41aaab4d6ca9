#pragma once

// Checks that the VST3 and LV2 host tests share: which bus layouts a host is offered, and output
// that stays finite and bounded while a demanding host drives the plug-in.
#include "HostedBlockRunner.h"
#include "HostedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

namespace movanta::test
{
struct BusLayoutCase
{
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool accepted;
};

inline void expectBusLayouts (juce::AudioPluginInstance& plugin, std::initializer_list<BusLayoutCase> cases)
{
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (plugin.checkBusesLayoutSupported (layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
}

// Loop mode, 0.1 s at every rate with block sizes from 1 to 4096, every parameter automated every
// `automateEvery` blocks.
inline void expectFiniteAtEveryRateAndBlockSize (juce::AudioPluginInstance& plugin, std::initializer_list<double> rates,
                                                 int automateEvery)
{
    setSettings (plugin, { { "guiTimeMode", 1 } });
    BlockRunner runner { plugin };

    for (double rate : rates)
        for (int blockSize : { 1, 7, 64, 512, 4096 })
        {
            plugin.setRateAndBufferSizeDetails (rate, blockSize);
            plugin.prepareToPlay (rate, blockSize);
            const int total = static_cast<int> (0.1 * rate);
            for (int done = 0; done < total; done += blockSize)
                runner.process (blockSize, done % (automateEvery * blockSize) == 0);
            plugin.releaseResources();
            ASSERT_TRUE (runner.allFinite) << rate << " Hz, " << blockSize;
            ASSERT_LE (runner.largest, outputBound) << rate << " Hz, " << blockSize;
        }
}

// In each time mode, with another microphone each, 300 blocks of random sizes up to 4096, every
// parameter automated every block.
inline void expectFiniteWithTheBlockSizeChangingEveryBlock (juce::AudioPluginInstance& plugin, double rate)
{
    for (int mode : { 0, 1, 2 })
    {
        setSettings (plugin, { { "guiTimeMode", mode }, { "guiMicType", mode * 3 } });
        plugin.prepareToPlay (rate, 4096);
        BlockRunner runner { plugin };
        std::uniform_int_distribution<int> size (1, 4096);
        for (int block = 0; block < 300; ++block)
            runner.process (size (runner.random), true);
        plugin.releaseResources();
        EXPECT_TRUE (runner.allFinite) << "mode " << mode;
        EXPECT_LE (runner.largest, outputBound) << "mode " << mode;
    }
}
} // namespace movanta::test
