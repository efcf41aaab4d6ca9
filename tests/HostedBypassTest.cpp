// Checks the bypass as a host meets it, through the built VST3 and LV2: each offers exactly one
// bypass control (in the VST3 the plug-in's "Bypass" parameter, which is the host's bypass switch;
// in the LV2 the host's switch on the "enabled" port), switching it passes the input through
// unchanged while the pass waits, and the host hears of no parameter change while blocks run. A
// host that is told of a change in every block marks the session as edited and records automation
// nobody made; a second bypass control that another one overrides looks like a broken switch.
//
// Each format is heard where its host hears it. An LV2 plug-in's reports reach the framework's LV2
// hosting, which tells the host's listeners, some of them later on its message thread. A VST3
// plug-in reports a change made while it processes in the process call's output parameter changes;
// the framework's VST3 hosting passes those to the plug-in's own edit controller and never to the
// host's listeners, so the VST3 blocks are run through the plug-in's own process call, with the
// host's switch as an input change and the plug-in's reports read from the output changes, as a
// VST3 host does (its listeners are still counted, for what it reports through its edit controller).
// Neither plug-in reports a change for a host's change, so the precondition that the listening works
// is the one notification a host always has: its own switch of the LV2's hosted bypass, heard by the
// same listener; and every VST3 process call must have taken the change lists.
#include "HostedFormats.h"
#include "Vst3ProcessCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

using movanta::test::rate;

namespace
{
constexpr int blockSize = 512;

// Every parameter change the plug-in reports to its host.
struct ChangeCounter final : juce::AudioProcessorListener
{
    std::atomic<int> parameterChanges { 0 };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

// Four cycles of a tone in every block: each block's input is the same, so the engine's output
// depends only on how many blocks it has processed, not on when.
void fillInput (juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < blockSize; ++i)
    {
        const auto sample = 0.5f * static_cast<float> (std::sin (2.0 * M_PI * 4.0 * i / blockSize));
        buffer.setSample (0, i, sample);
        buffer.setSample (1, i, sample);
    }
}

struct Run
{
    juce::AudioBuffer<float> output;
    int parameterChangesDuringBlocks = 0;
    int switches = 0;
    int switchesHeard = 0; // of the host's own switches of a hosted bypass parameter, by its listener
    int vst3BlocksProcessed = 0;
    bool everythingPostedDelivered = false;
};

// Runs the message loop until everything the hosting posted to it so far has been delivered;
// false if a minute passes first (a hang). The hosting flushes what the plug-in reported during the
// blocks on timers of 60 Hz, and a flush may post on again. The framework fires its timers in the
// order they fall due, so a 60 Hz timer started now fires after every such flush due by then; a
// message it posts then joins the queue behind whatever those flushes posted, and arrives last.
bool waitUntilEverythingPostedIsDelivered()
{
    struct LastInQueue final : juce::Timer
    {
        std::shared_ptr<std::atomic<bool>> delivered = std::make_shared<std::atomic<bool>> (false);
        void timerCallback() override
        {
            stopTimer();
            juce::MessageManager::callAsync ([delivered = delivered] { *delivered = true; });
        }
    } last;
    last.startTimerHz (60);
    const auto hangLimit = juce::Time::getMillisecondCounter() + 60000;
    while (! *last.delivered && juce::Time::getMillisecondCounter() < hangLimit)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return *last.delivered;
}

// Processes `bypassedPerBlock.size()` blocks, switching the format's bypass control before each
// block where it changes, as a host's switch or its automation does.
Run runBlocks (juce::AudioPluginInstance& plugin, const std::vector<bool>& bypassedPerBlock)
{
    auto* bypass = plugin.getBypassParameter();
    const int blocks = static_cast<int> (bypassedPerBlock.size());
    Run run { juce::AudioBuffer<float> (2, blocks * blockSize) };
    ChangeCounter counter;
    plugin.addListener (&counter);
    plugin.prepareToPlay (rate, blockSize);
    const int heardBeforeTheFirstBlock = counter.parameterChanges;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const bool vst3 = plugin.getPluginDescription().pluginFormatName == "VST3";
    bool bypassed = false;
    for (int block = 0; block < blocks; ++block)
    {
        movanta::test::Vst3ChangeList hostChanges, pluginReports;
        if (bypassedPerBlock[static_cast<size_t> (block)] != bypassed)
        {
            bypassed = ! bypassed;
            ++run.switches;
            if (vst3)
            {
                Steinberg::int32 queue = 0, point = 0;
                hostChanges.addParameterData (movanta::test::vst3ParameterId (*bypass), queue)
                    ->addPoint (0, bypassed ? 1.0 : 0.0, point);
            }
            else
            {
                const int before = counter.parameterChanges;
                bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
                run.switchesHeard += counter.parameterChanges - before;
            }
        }
        fillInput (buffer);
        if (vst3)
        {
            run.vst3BlocksProcessed += movanta::test::processVst3Block (plugin, buffer, hostChanges, pluginReports);
            run.parameterChangesDuringBlocks += pluginReports.pointCount();
        }
        else
        {
            plugin.processBlock (buffer, midi);
        }
        for (int ch = 0; ch < 2; ++ch)
            run.output.copyFrom (ch, block * blockSize, buffer, ch, 0, blockSize);
    }

    // A host hears of some changes later, on its message thread, between blocks or after the last:
    // the listener hears everything from the first block until all that was posted has arrived,
    // less the host's own switches.
    run.everythingPostedDelivered = waitUntilEverythingPostedIsDelivered();
    run.parameterChangesDuringBlocks += counter.parameterChanges - heardBeforeTheFirstBlock - run.switchesHeard;

    plugin.releaseResources();
    plugin.removeListener (&counter);
    return run;
}

float largestDifference (const juce::AudioBuffer<float>& a, int startA, const juce::AudioBuffer<float>& b, int startB,
                         int length)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, startA + i) - b.getSample (ch, startB + i)));
    return largest;
}
} // namespace

TEST (HostedBypass, EachFormatOffersExactlyOneBypassControl)
{
    for (const auto& format : movanta::test::hostedFormats)
    {
        SCOPED_TRACE (format.name);
        auto plugin = format.load (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        auto* bypass = plugin->getBypassParameter();
        ASSERT_NE (bypass, nullptr);

        int named = 0;
        for (auto* parameter : plugin->getParameters())
            named += parameter->getName (100).containsIgnoreCase ("bypass") ? 1 : 0;
        EXPECT_EQ (named, 1);
        EXPECT_EQ (bypass->getName (100), "Bypass");
        EXPECT_EQ (bypass->getCurrentValueAsText(), "Off");
    }
}

TEST (HostedBypass, TheBypassControlPassesTheInputWhileThePassWaits)
{
    // 100 blocks processed, 200 bypassed, 50 with the bypass automated on and off every block,
    // 100 processed; and, without any bypass, as many blocks as those processed.
    std::vector<bool> withBypass (450, false);
    std::fill (withBypass.begin() + 100, withBypass.begin() + 300, true);
    for (size_t block = 300; block < 350; ++block)
        withBypass[block] = block % 2 == 0;
    const auto processedCount = std::count (withBypass.begin(), withBypass.end(), false);
    const std::vector<bool> without (static_cast<size_t> (processedCount), false);

    juce::AudioBuffer<float> input (2, blockSize);
    fillInput (input);

    juce::AudioBuffer<float> firstFormatOutput;
    for (const auto& format : movanta::test::hostedFormats)
    {
        SCOPED_TRACE (format.name);
        auto plugin = format.load (rate, blockSize);
        auto reference = format.load (rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (reference, nullptr);

        const auto bypassed = runBlocks (*plugin, withBypass);
        const auto processed = runBlocks (*reference, without);
        RecordProperty (std::string (format.name) + "_parameter_changes_in_450_blocks",
                        bypassed.parameterChangesDuringBlocks);
        ASSERT_TRUE (bypassed.everythingPostedDelivered);
        ASSERT_TRUE (processed.everythingPostedDelivered);
        // The listening works: the LV2 host heard each of its own switches; every VST3 block ran
        // through the process call that reads the plug-in's reports.
        if (std::string (format.name) == "VST3")
        {
            ASSERT_EQ (bypassed.vst3BlocksProcessed, static_cast<int> (withBypass.size()));
            ASSERT_EQ (processed.vst3BlocksProcessed, static_cast<int> (without.size()));
        }
        else
        {
            ASSERT_GT (bypassed.switches, 0);
            ASSERT_EQ (bypassed.switchesHeard, bypassed.switches);
        }
        EXPECT_EQ (bypassed.parameterChangesDuringBlocks, 0);
        EXPECT_EQ (processed.parameterChangesDuringBlocks, 0);

        // Processed, the output is the pass, far from the input.
        EXPECT_GT (largestDifference (input, 0, bypassed.output, 99 * blockSize, blockSize), 0.05f);

        // Bypassed, a block is its input, sample for sample; processed, it is the block the pass
        // without bypass gave at the same point of the pass: the pass waits while bypassed.
        int processedSoFar = 0;
        for (size_t block = 0; block < withBypass.size(); ++block)
        {
            const int at = static_cast<int> (block) * blockSize;
            if (withBypass[block])
                ASSERT_EQ (largestDifference (input, 0, bypassed.output, at, blockSize), 0.0f) << block;
            else
                ASSERT_EQ (
                    largestDifference (processed.output, processedSoFar++ * blockSize, bypassed.output, at, blockSize),
                    0.0f)
                    << block;
        }

        // And both formats give the same samples.
        if (firstFormatOutput.getNumSamples() == 0)
            firstFormatOutput = bypassed.output;
        else
            EXPECT_EQ (largestDifference (firstFormatOutput, 0, bypassed.output, 0, bypassed.output.getNumSamples()),
                       0.0f);
    }
}

TEST (HostedBypass, AStateSavedBypassedKeepsItsBypassThroughTheLv2)
{
    // The LV2's bypass is the host's own switch, which a plug-in's state cannot set: a state the
    // VST3 saved bypassed plays in the LV2, and what the LV2 then saves is bypassed again in a VST3.
    auto vst3 = movanta::test::loadBuiltBundle (rate, blockSize);
    auto lv2 = movanta::test::loadBuiltLv2Bundle (rate, blockSize);
    auto vst3Again = movanta::test::loadBuiltBundle (rate, blockSize);
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3Again, nullptr);

    runBlocks (*vst3, { true });
    movanta::test::restorePluginState (*lv2, movanta::test::pluginStateOf (*vst3));
    const auto played = runBlocks (*lv2, std::vector<bool> (100, false));
    EXPECT_EQ (lv2->getBypassParameter()->getCurrentValueAsText(), "Off");
    juce::AudioBuffer<float> input (2, blockSize);
    fillInput (input);
    EXPECT_GT (largestDifference (input, 0, played.output, 99 * blockSize, blockSize), 0.05f);

    movanta::test::restorePluginState (*vst3Again, movanta::test::pluginStateOf (*lv2));
    EXPECT_EQ (vst3Again->getBypassParameter()->getCurrentValueAsText(), "On");
}
