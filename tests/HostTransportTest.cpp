// Checks how the pass follows the host's transport, through the built bundle: with the transport
// stopped a Timecode pass stands still where the timeline is (a host repeats the same position
// every block, and a clock running through each block and jumping back made live input warble at
// block rate), and a new mic distance is heard from the natural start of the next pass (the Loop
// wrap, the transport starting, the timeline jumping back) but never mid-pass. In Loop and
// Timecode modes nothing triggers a pass again, so the control used to do nothing at all there.
// A host playing at another rate (varispeed) moves the pass as smoothly as at normal speed: a clock
// that ran at normal speed within each block and jumped to the host's time at the next block start
// buzzed at the block rate.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using movanta::test::loadBuiltBundle;
using movanta::test::rate;
using movanta::test::setSettings;

namespace
{
constexpr int tenMillisecondBlock = 480; // 10 ms: every duration below is a whole number of blocks

// The Mic Distance control's raw value for a distance in feet (396.7 p^3 + 3.3 ft).
float micDistanceRaw (double feet) { return static_cast<float> (std::cbrt ((feet - 3.3) / 396.7)); }

class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    juce::int64 timelineSamples = 0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (timelineSamples);
        info.setTimeInSeconds (static_cast<double> (timelineSamples) / rate);
        info.setIsPlaying (playing);
        return info;
    }
};

// One hosted instance on a host's transport, fed a steady tone on both input channels. The tone
// runs on in the input whatever the transport does, as live input does.
struct HostedPass
{
    std::unique_ptr<juce::AudioPluginInstance> plugin = loadBuiltBundle (rate, tenMillisecondBlock);
    TransportPlayHead transport;
    juce::AudioBuffer<float> buffer { 2, tenMillisecondBlock };
    juce::MidiBuffer midi;
    std::vector<float> left;
    juce::int64 inputSamples = 0;
    double toneHz = 1000.0;
    double playRate = 1.0; // how far the timeline moves per block, in blocks

    HostedPass (int timeMode, float micDistance, float timeToPeak)
    {
        setSettings (*plugin, { { "guiTimeMode", timeMode }, { "guiMicType", 0 } }); // omni
        parameter ("EQ Dry/Wet")->setValueNotifyingHost (0.0f);
        parameter ("Mic Distance")->setValueNotifyingHost (micDistance);
        parameter ("Time To Peak")->setValueNotifyingHost (timeToPeak);
        plugin->setPlayHead (&transport);
        plugin->prepareToPlay (rate, tenMillisecondBlock);
    }

    ~HostedPass() { plugin->releaseResources(); }

    juce::AudioProcessorParameter* parameter (const juce::String& name)
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;
        ADD_FAILURE() << name;
        return nullptr;
    }

    void process (double seconds)
    {
        const auto blocks = static_cast<int> (std::lround (seconds * rate / tenMillisecondBlock));
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < tenMillisecondBlock; ++i)
            {
                const auto s = 0.25f
                               * static_cast<float> (std::sin (2.0 * M_PI * toneHz * double (inputSamples + i) / rate));
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            inputSamples += tenMillisecondBlock;
            plugin->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + tenMillisecondBlock);
            if (transport.playing)
                transport.timelineSamples += std::lround (playRate * tenMillisecondBlock);
        }
    }
};

double rmsDb (const std::vector<float>& signal, double fromSeconds, double toSeconds)
{
    double sum = 0.0;
    const auto first = static_cast<size_t> (fromSeconds * rate), last = static_cast<size_t> (toSeconds * rate);
    for (size_t i = first; i < last; ++i)
        sum += static_cast<double> (signal[i]) * signal[i];
    return 10.0 * std::log10 (sum / static_cast<double> (last - first));
}

constexpr float halfSecondToPeak = 0.0125f; // a pass of 1 s: closest approach after 0.5 s
} // namespace

TEST (HostTransport, StoppedTransportHoldsTheTimecodePassWhereTheTimelineIs)
{
    HostedPass pass (2, micDistanceRaw (10.0), 0.125f); // Timecode, closest approach at 5 s
    pass.toneHz = 200.0;
    pass.transport.playing = false;
    pass.transport.timelineSamples = static_cast<juce::int64> (3.0 * rate); // approaching at 50 mph
    pass.process (1.0);

    // Rising zero crossings once the sound has arrived (0.14 s of flight from 45 m).
    std::vector<double> crossings;
    for (size_t i = static_cast<size_t> (0.3 * rate); i < pass.left.size(); ++i)
        if (pass.left[i - 1] < 0.0f && pass.left[i] >= 0.0f)
            crossings.push_back (static_cast<double> (i - 1) + pass.left[i - 1] / (pass.left[i - 1] - pass.left[i]));
    ASSERT_GT (crossings.size(), 100u);

    double shortest = 1e9, longest = 0.0;
    for (size_t k = 1; k < crossings.size(); ++k)
    {
        shortest = std::min (shortest, crossings[k] - crossings[k - 1]);
        longest = std::max (longest, crossings[k] - crossings[k - 1]);
    }
    // A source standing still is a plain delay: the tone keeps its 240-sample period.
    EXPECT_NEAR (shortest, 240.0, 0.01);
    EXPECT_NEAR (longest, 240.0, 0.01);
}

TEST (HostTransport, LoopAppliesANewMicDistanceWhereThePassStartsAgain)
{
    HostedPass unchanged (1, micDistanceRaw (10.0), halfSecondToPeak);
    HostedPass changed (1, micDistanceRaw (10.0), halfSecondToPeak);
    HostedPass farFromTheStart (1, micDistanceRaw (100.0), halfSecondToPeak);

    for (auto* pass : { &unchanged, &changed, &farFromTheStart })
        pass->process (0.3);
    changed.parameter ("Mic Distance")->setValueNotifyingHost (micDistanceRaw (100.0));
    for (auto* pass : { &unchanged, &changed, &farFromTheStart })
        pass->process (2.7);

    // The running pass is not touched: up to the wrap at 1 s the output is the same to the bit.
    for (size_t i = 0; i < static_cast<size_t> (0.999 * rate); ++i)
        ASSERT_EQ (changed.left[i], unchanged.left[i]) << "sample " << i;

    // From the wrap on the pass is the one a 100 ft distance gives: 10 dB quieter at the peak.
    EXPECT_NEAR (rmsDb (changed.left, 2.2, 2.8), rmsDb (farFromTheStart.left, 2.2, 2.8), 0.05);
    EXPECT_GT (rmsDb (unchanged.left, 2.2, 2.8) - rmsDb (changed.left, 2.2, 2.8), 6.0);
}

TEST (HostTransport, TimecodeAppliesANewMicDistanceWhenTheTransportStartsOrJumpsBack)
{
    HostedPass near (2, micDistanceRaw (10.0), halfSecondToPeak);
    HostedPass far (2, micDistanceRaw (100.0), halfSecondToPeak);
    near.process (1.0);
    far.process (1.0);
    const double nearDb = rmsDb (near.left, 0.3, 0.8);
    const double farDb = rmsDb (far.left, 0.3, 0.8);
    ASSERT_GT (nearDb - farDb, 6.0);

    HostedPass pass (2, micDistanceRaw (10.0), halfSecondToPeak);
    pass.process (0.3);
    pass.parameter ("Mic Distance")->setValueNotifyingHost (micDistanceRaw (100.0));
    pass.process (0.7);
    // Playing on: the pass keeps its distance.
    EXPECT_NEAR (rmsDb (pass.left, 0.4, 0.8), rmsDb (near.left, 0.4, 0.8), 0.05);

    // The timeline jumps back to the start: the new distance is heard from there.
    pass.transport.timelineSamples = 0;
    pass.process (1.0);
    EXPECT_NEAR (rmsDb (pass.left, 1.3, 1.8), farDb, 0.05);

    // Moved back while playing, then the transport stops and starts again at the same place.
    pass.transport.timelineSamples = 0;
    pass.process (0.3);
    pass.parameter ("Mic Distance")->setValueNotifyingHost (micDistanceRaw (10.0));
    pass.transport.playing = false;
    pass.process (0.2);
    pass.transport.playing = true;
    pass.process (0.7);
    EXPECT_NEAR (rmsDb (pass.left, 2.8, 3.2), rmsDb (near.left, 0.6, 1.0), 0.05);
}

// A position on the timeline sounds the same however playback got there: after a jump, the
// transport starting, or a stopped playhead moved, the output equals a fresh instance whose
// playback starts at that time, to the bit, and nothing played before comes back. A timeline
// that runs on within a millisecond of where the last block ended is not a jump.
TEST (HostTransport, TimecodeJumpPlaysExactlyAsAFreshStartThere)
{
    struct Case
    {
        const char* name;
        double playFor, jumpTo;
        bool stoppedBefore;
        bool restarts;
        bool speedMovesAtTheJump = false;
    };
    const Case cases[] = {
        { "loop back to the start", 1.2, 0.0, false, true },
        { "jump forward past the peak", 0.3, 0.8, false, true },
        { "jump back by 100 ms", 0.6, 0.5, false, true },
        { "stopped playhead moved, then played", 0.5, 0.1, true, true },
        { "transport started where it stopped", 0.5, -1.0, true, true },
        { "jump while Source Speed moves", 0.6, 0.2, false, true, true },
        { "timeline drifts by 0.5 ms", 0.5, 0.5 + 0.0005, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedPass jumped (2, micDistanceRaw (10.0), halfSecondToPeak);
        jumped.toneHz = 300.0;
        jumped.process (c.playFor);
        if (c.stoppedBefore)
        {
            jumped.transport.playing = false;
            jumped.process (0.2);
            jumped.transport.playing = true;
        }
        if (c.jumpTo >= 0.0)
            jumped.transport.timelineSamples = static_cast<juce::int64> (std::lround (c.jumpTo * rate));
        if (c.speedMovesAtTheJump)
            jumped.parameter ("Source Speed")->setValueNotifyingHost (0.5f);
        const size_t jumpIndex = jumped.left.size();

        // A fresh instance whose playback starts at that time, fed the same input from there.
        HostedPass fresh (2, micDistanceRaw (10.0), halfSecondToPeak);
        if (c.speedMovesAtTheJump)
            fresh.parameter ("Source Speed")->setValueNotifyingHost (0.5f);
        fresh.toneHz = jumped.toneHz;
        fresh.transport.timelineSamples = jumped.transport.timelineSamples;
        fresh.inputSamples = jumped.inputSamples;

        jumped.process (0.6);
        fresh.process (0.6);

        size_t differing = 0;
        for (size_t i = 0; i < fresh.left.size(); ++i)
            differing += jumped.left[jumpIndex + i] != fresh.left[i] ? 1 : 0;
        if (c.restarts)
            EXPECT_EQ (differing, 0u);
        else // the pass runs on with what it has heard, where a restart is silent while sound flies
            EXPECT_GT (rmsDb (jumped.left, jumpIndex / rate, jumpIndex / rate + 0.01), -20.0);
    }
}

// A host playing at another speed moves its timeline on by more or less than a block each block (or
// back, playing backwards); once it runs steadily, the pass plays on instead of starting again on
// every block, which would keep it silent.
TEST (HostTransport, ATimelineRunningAtAnotherSpeedIsNotAJump)
{
    for (const double playRate : { 0.5, 1.05, 2.0, 8.0, -1.0 })
    {
        SCOPED_TRACE (playRate);
        HostedPass pass (2, micDistanceRaw (10.0), 0.125f); // Timecode, closest approach at 5 s
        pass.transport.timelineSamples = static_cast<juce::int64> (4.0 * rate);
        pass.process (0.5);
        pass.playRate = playRate;
        pass.process (2.0);

        // The change of speed may start the pass once; the sound is back after its flight (0.34 s
        // from the start point) and stays.
        size_t silent = 0;
        const auto settled = static_cast<size_t> (1.0 * rate);
        for (size_t i = settled; i < pass.left.size(); ++i)
            silent += pass.left[i] == 0.0f ? 1 : 0;
        EXPECT_LT (silent, (pass.left.size() - settled) / 100);
    }
}

namespace
{
// The largest click at a block start: the output's second difference there over the largest one
// within 40 samples around it. A tone's second difference peaks every half cycle, so a smooth
// output keeps this near 1; a jump of the read position at a block start makes it large.
struct BlockStartClicks
{
    double worstRatio = 0.0;
    int blocksJudged = 0;
};

BlockStartClicks blockStartClicks (const std::vector<float>& signal, size_t from)
{
    const auto secondDifference = [&signal] (size_t i) {
        return std::abs (static_cast<double> (signal[i + 1]) - 2.0 * signal[i] + signal[i - 1]);
    };
    BlockStartClicks clicks;
    const size_t block = tenMillisecondBlock;
    for (size_t start = (from / block + 1) * block; start + 41 < signal.size(); start += block)
    {
        double around = 0.0;
        for (size_t i = start - 40; i < start + 40; ++i)
            if (i + 2 < start || i > start + 1)
                around = std::max (around, secondDifference (i));
        if (around < 1.0e-4) // silence: nothing to judge
            continue;
        const double atStart = std::max (secondDifference (start - 1), secondDifference (start));
        clicks.worstRatio = std::max (clicks.worstRatio, atStart / around);
        ++clicks.blocksJudged;
    }
    return clicks;
}
} // namespace

TEST (HostTransport, APassAtAnotherPlayRateIsAsSmoothAsAtNormalSpeed)
{
    struct Case
    {
        const char* name;
        double playRate;
        bool startsAtThatRate; // the transport starts at the rate, rather than changing to it
    };
    const Case cases[] = {
        { "normal speed", 1.0, false },         { "changes to half speed", 0.5, false },
        { "changes to 1.5 times", 1.5, false }, { "changes to four times", 4.0, false },
        { "plays backwards", -1.0, false },     { "starts at half speed", 0.5, true },
        { "starts at 1.5 times", 1.5, true },   { "starts at four times", 4.0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HostedPass pass (2, micDistanceRaw (10.0), 0.125f); // Timecode, closest approach at 5 s
        pass.transport.timelineSamples = static_cast<juce::int64> (4.0 * rate);
        if (c.startsAtThatRate)
        {
            pass.transport.playing = false;
            pass.process (0.1);
            pass.transport.playing = true;
        }
        else
        {
            pass.process (0.5);
        }
        const auto changed = pass.left.size();
        pass.playRate = c.playRate;
        pass.process (2.0);

        // A change of rate may start the pass once; its sound is back within half a second.
        const auto clicks = blockStartClicks (pass.left, changed + static_cast<size_t> (0.5 * rate));
        EXPECT_GT (clicks.blocksJudged, 120);
        EXPECT_LT (clicks.worstRatio, 1.5);
    }
}
