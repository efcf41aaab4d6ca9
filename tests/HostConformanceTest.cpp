// Exercises the built bundle the way plug-in validators and demanding hosts do: many instances,
// every common sample rate with block sizes from 1 to 4096 (fixed and changing), state restored
// and the editor opened and closed while audio runs, buses switched, and every parameter automated
// with random (also out-of-range) values each block. The output must stay finite and bounded, and
// every check first shows that the audio it judges was processed: the audio thread goes on until
// it has processed its share of blocks, however slow the machine.
#include "HostedChecks.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using movanta::test::BlockRunner;
using movanta::test::expectFiniteAtEveryRateAndBlockSize;
using movanta::test::expectFiniteWithTheBlockSizeChangingEveryBlock;
using movanta::test::loadBuiltBundle;
using movanta::test::outputBound;
using movanta::test::setSettings;

namespace
{
// How many blocks the audio thread processes at the least while the state is restored or the
// editor opened and closed: at 256 samples, about five seconds of audio each.
// Only an audio thread that hangs stops the other thread's loop short of them, after a thousand
// times its own share of work.
constexpr long blocksWhileRestoring = 1000;
constexpr long blocksWhileEditing = 1000;
constexpr int hangLimitRestores = 400 * 1000;
constexpr int hangLimitEditors = 20 * 1000;

// Processes blocks on a thread of its own, as a host's audio thread does, until destroyed.
struct BackgroundAudio
{
    BlockRunner& runner;
    int blockSize;
    std::atomic<bool> running { true };
    std::thread thread { [this] {
        while (running)
            runner.process (blockSize, false);
    } };

    ~BackgroundAudio()
    {
        running = false;
        thread.join();
    }
};
} // namespace

TEST (HostConformance, OpensAndClosesManyTimes)
{
    for (int i = 0; i < 25; ++i)
    {
        auto plugin = loadBuiltBundle();
        ASSERT_NE (plugin, nullptr) << i;
        plugin->prepareToPlay (48000.0, 512);
        BlockRunner runner { *plugin };
        runner.process (512, false);
        plugin->releaseResources();
    }
}

TEST (HostConformance, EverySampleRateAndBlockSize)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);
    expectFiniteAtEveryRateAndBlockSize (*plugin, { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 }, 64);
}

TEST (HostConformance, BlockSizeChangingEveryBlockWithAutomation)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);
    expectFiniteWithTheBlockSizeChangingEveryBlock (*plugin, 44100.0);
}

TEST (HostConformance, StateRestoredWhileAudioRuns)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    // Two states that differ in what a restore can change without ending the pass (the microphone,
    // the units): the Loop pass runs on across the restores, so its sound arrives and is heard
    // whatever the audio thread's pace. A state in another time mode would restart the pass at
    // every restore, and a pass that never lasts its flight time is never heard.
    juce::MemoryBlock ortfState, spacedPairState;
    setSettings (*plugin, { { "guiTimeMode", 1 } });
    plugin->getStateInformation (ortfState);
    setSettings (*plugin, { { "guiTimeMode", 1 }, { "guiMicType", 6 }, { "guiUnits", 1 } });
    plugin->getStateInformation (spacedPairState);

    BlockRunner runner { *plugin };
    {
        BackgroundAudio audio { runner, 256 };
        for (int i = 0; i < 400 || (runner.blocks < blocksWhileRestoring && i < hangLimitRestores); ++i)
        {
            const auto& state = i % 2 == 0 ? ortfState : spacedPairState;
            plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            juce::MemoryBlock saved;
            plugin->getStateInformation (saved);
            EXPECT_GT (saved.getSize(), 9u);
        }
    }
    EXPECT_GE (runner.blocks, blocksWhileRestoring);
    EXPECT_GT (runner.largest, 0.0f);
    EXPECT_TRUE (runner.allFinite);
    EXPECT_LE (runner.largest, outputBound);
}

TEST (HostConformance, BusesEnabledAndSwitched)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);
    setSettings (*plugin, { { "guiTimeMode", 1 } });

    using Set = juce::AudioChannelSet;
    auto layoutOf = [] (Set input, Set output) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    };

    plugin->enableAllBuses();
    BlockRunner runner { *plugin };
    auto processWith = [&] (const juce::AudioProcessor::BusesLayout& layout) {
        const bool accepted = plugin->setBusesLayout (layout);
        plugin->prepareToPlay (48000.0, 512);
        for (int block = 0; block < 50; ++block)
            runner.process (512, block % 5 == 0);
        plugin->releaseResources();
        return accepted;
    };

    EXPECT_TRUE (processWith (layoutOf (Set::mono(), Set::stereo())));
    // A VST3 host may deactivate the input bus whatever the plug-in prefers (bus activation is
    // the host's call); the engine then hears silence and must carry on safely.
    processWith (layoutOf (Set::disabled(), Set::stereo()));
    EXPECT_TRUE (processWith (layoutOf (Set::stereo(), Set::stereo())));
    EXPECT_EQ (runner.blocks, 150);
    EXPECT_GT (runner.largest, 0.0f);
    EXPECT_TRUE (runner.allFinite);
    EXPECT_LE (runner.largest, outputBound);
}

TEST (HostConformance, EditorOpenedAndClosedWhileAudioRuns)
{
    auto plugin = loadBuiltBundle();
    ASSERT_NE (plugin, nullptr);
    setSettings (*plugin, { { "guiTimeMode", 1 } });
    plugin->prepareToPlay (48000.0, 256);

    BlockRunner runner { *plugin };
    {
        BackgroundAudio audio { runner, 256 };
        for (int i = 0; i < 20 || (runner.blocks < blocksWhileEditing && i < hangLimitEditors); ++i)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr) << i;
            EXPECT_EQ (editor->getWidth(), 815);
            EXPECT_EQ (editor->getHeight(), 570);
            // Let the plug-in's editor tick while the audio thread publishes readouts.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            plugin->editorBeingDeleted (editor.get());
        }
    }
    plugin->releaseResources();
    EXPECT_GE (runner.blocks, blocksWhileEditing);
    EXPECT_GT (runner.largest, 0.0f);
    EXPECT_TRUE (runner.allFinite);
    EXPECT_LE (runner.largest, outputBound);
}
