// Checks when passes start, run and end in the three time modes: the Signal threshold and its
// re-arm after a second of silence past the closest approach, the Loop wrap, the Timecode clock and
// its silence without a timeline, a Timecode bypass switched off elsewhere on the timeline (the pass
// starts there, compared with a processor that starts playing there), and which control changes end
// a running pass.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace movanta::test;

namespace
{
struct TimeModeFixture : testing::Test
{
    MovantaAudioProcessor processor;
    TestPlayHead playHead;

    void prepare (int timeMode)
    {
        processor.guiTimeMode = timeMode;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (rate, 512);
    }

    void processConstant (float left, float right, int numSamples = 512)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi;
        for (int i = 0; i < numSamples; ++i)
        {
            buffer.setSample (0, i, left);
            buffer.setSample (1, i, right);
        }
        processor.processBlock (buffer, midi);
        lastBlock.makeCopyOf (buffer);
    }

    juce::AudioBuffer<float> lastBlock;
};
} // namespace

TEST_F (TimeModeFixture, SignalTriggersOnlyAboveTheThreshold)
{
    prepare (0);
    processConstant (0.001f, 0.0f); // exactly at the threshold
    EXPECT_EQ (processor.motionActive, 0);
    EXPECT_EQ (processor.readoutMotionState.load(), 0);
    EXPECT_EQ (lastBlock.getMagnitude (0, 512), 0.0f);
    EXPECT_FLOAT_EQ (processor.readoutInputPeak.load(), 0.001f); // the input meter still shows it

    processConstant (0.0006f, 0.0006f); // the sum counts, not the mean
    EXPECT_EQ (processor.motionActive, 1);
    EXPECT_EQ (processor.readoutMotionState.load(), 1);
}

TEST_F (TimeModeFixture, SignalReArmsAfterOneSecondOfSilencePastThePeak)
{
    setRaw (processor, "timeToPeak", 0.1f); // peak after 4 s
    prepare (0);

    // A 0.2 s burst, then silence. The output falls silent well before the peak, but only silence
    // after the peak counts: the pass must still run at 4.9 s and be over by 5.05 s.
    const int block = 64;
    double stateAt49 = -1.0, stateAt505 = -1.0;
    render (
        processor, static_cast<int> (5.2 * rate), [] (int n) { return n < 0.2 * rate ? 0.3f : 0.0f; }, block,
        [&] (int start) {
            const double t = start / rate;
            if (stateAt49 < 0.0 && t >= 4.9)
                stateAt49 = processor.readoutMotionState.load();
            if (stateAt505 < 0.0 && t >= 5.05)
                stateAt505 = processor.readoutMotionState.load();
        });
    EXPECT_EQ (stateAt49, 1.0);
    EXPECT_EQ (stateAt505, 0.0);

    // The next sound starts a new pass from the beginning.
    processConstant (0.5f, 0.0f, 48);
    EXPECT_EQ (processor.motionActive, 1);
    EXPECT_NEAR (processor.motionTime, 48.0 / rate, 1e-12);
}

TEST_F (TimeModeFixture, SoundAfterThePeakRestartsTheSilenceCount)
{
    setRaw (processor, "timeToPeak", 0.0f); // peak after 0.01 s
    setRaw (processor, "sourceSpeed", 0.0f);
    prepare (0);

    // Sound, 0.9 s of silence, a 10 ms blip, 0.9 s of silence: no second of silence yet.
    const auto input = [] (int n) {
        const double t = n / rate;
        return (t < 0.05 || (t >= 0.95 && t < 0.96)) ? 0.3f : 0.0f;
    };
    render (processor, static_cast<int> (1.9 * rate), input, 64);
    EXPECT_EQ (processor.motionActive, 1);

    render (
        processor, static_cast<int> (0.2 * rate), [] (int) { return 0.0f; }, 64);
    EXPECT_EQ (processor.motionActive, 0);
}

TEST_F (TimeModeFixture, LoopWrapsEveryTwoTimesToPeak)
{
    setRaw (processor, "timeToPeak", 0.0125f); // 0.5 s: period 1 s
    prepare (1);

    for (int block = 1; block <= 250; ++block)
    {
        processConstant (0.0f, 0.0f, 480);
        const double expected = std::fmod (block * 480 / rate, 1.0);
        const double t = processor.readoutMotionTime.load();
        ASSERT_LT (t, 1.0);
        // Float accumulation may land a wrap one sample early or late.
        const double difference = std::min (std::abs (t - expected), 1.0 - std::abs (t - expected));
        ASSERT_LT (difference, 2.0 / rate) << "block " << block;
    }
    EXPECT_EQ (processor.motionActive, 1);

    // Right after a wrap the source is back near its start point.
    processConstant (0.0f, 0.0f, 23990);
    processConstant (0.0f, 0.0f, 20);
    EXPECT_LT (processor.readoutMotionTime.load(), 0.01f);
    EXPECT_NEAR (processor.readoutPositionFt.load(), -processor.readoutStartDistanceFt.load(), 2.0f);
}

TEST_F (TimeModeFixture, TimecodeIsSilentWithoutATimelineAndFollowsTheHostClock)
{
    prepare (2);

    playHead.seconds = -0.5; // pre-roll
    processConstant (0.7f, 0.7f);
    EXPECT_EQ (lastBlock.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (lastBlock.getMagnitude (1, 512), 0.0f);
    EXPECT_EQ (processor.readoutInputPeak.load(), 0.0f); // no readout published
    EXPECT_EQ (processor.motionActive, 0);
    EXPECT_FLOAT_EQ (processor.hostTimeSeconds.load(), -0.5f); // but the host time is

    playHead.seconds.reset(); // a position without a time
    processConstant (0.7f, 0.7f);
    EXPECT_EQ (lastBlock.getMagnitude (0, 512), 0.0f);

    playHead.hasPosition = false;
    processConstant (0.7f, 0.7f);
    EXPECT_EQ (lastBlock.getMagnitude (0, 512), 0.0f);

    playHead.hasPosition = true;
    playHead.seconds = 0.0;
    processConstant (0.7f, 0.7f);
    EXPECT_EQ (processor.motionActive, 1);
    EXPECT_NEAR (processor.motionTime, 511.0 / rate, 1e-12); // t = i dt from host time 0
    EXPECT_FLOAT_EQ (processor.hostTimeSeconds.load(), 0.0f);

    playHead.seconds = 12.5; // the clock jumps with the host
    processConstant (0.7f, 0.7f);
    EXPECT_NEAR (processor.motionTime, 12.5 + 511.0 / rate, 1e-9);
    EXPECT_FLOAT_EQ (processor.hostTimeSeconds.load(), 12.5f);

    // A block without a timeline in the middle is silent but does not end the pass.
    playHead.seconds = -1.0;
    processConstant (0.7f, 0.7f);
    EXPECT_EQ (processor.motionActive, 1);
}

TEST_F (TimeModeFixture, SpeedAccelerationAndTimeToPeakEndThePassMicDistanceDoesNot)
{
    struct Case
    {
        const char* id;
        bool restarts;
    };
    const Case cases[] = { { "sourceSpeed", true },
                           { "acceleration", true },
                           { "timeToPeak", true },
                           { "micDistance", false },
                           { "gain", false } };
    for (const auto& c : cases)
    {
        MovantaAudioProcessor fresh;
        fresh.guiTimeMode = 1;
        fresh.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        for (int i = 0; i < 10; ++i)
        {
            buffer.clear();
            fresh.processBlock (buffer, midi);
        }
        const double closestBefore = fresh.closestDistance;
        setRaw (fresh, c.id, 0.9f);
        buffer.clear();
        fresh.processBlock (buffer, midi);

        // A restart re-triggers at the same block start, so the clock counts from this block only.
        const double expected = c.restarts ? 480.0 / rate : 11 * 480.0 / rate;
        EXPECT_NEAR (fresh.motionTime, expected, 1e-9) << c.id;
        if (! c.restarts)
        {
            EXPECT_EQ (fresh.closestDistance, closestBefore) << c.id; // takes effect at the next trigger
        }
    }
}

TEST_F (TimeModeFixture, TimecodeBypassSwitchedOffElsewhereStartsThePassThere)
{
    // The guide: in Timecode mode, bypass switched off with the playhead somewhere else starts the
    // pass anew there, as after a jump. A processor that starts playing at that position is the
    // second method: from the first block after the bypass, both must give the same samples.
    setRaw (processor, "timeToPeak", 0.05f); // closest after 2 s, so the pass moves audibly
    prepare (2);
    const auto tone = sine (700.0, rate);
    const auto playFrom = [&] (double seconds, int firstSample, int samples) {
        return render (
            processor, samples, [&] (int n) { return tone (firstSample + n); }, 512,
            [&] (int start) { playHead.seconds = seconds + start / rate; });
    };
    playFrom (0.0, 0, 24 * 512);
    setRaw (processor, "bypass", 1.0f);
    playFrom (24 * 512 / rate, 24 * 512, 100 * 512); // the playhead goes on, the pass stands still
    setRaw (processor, "bypass", 0.0f);
    const double elsewhere = 124 * 512 / rate; // where the playhead now is, not where the pass stood
    const auto afterBypass = playFrom (elsewhere, 124 * 512, 40 * 512);

    MovantaAudioProcessor reference;
    TestPlayHead referenceHead;
    setRaw (reference, "timeToPeak", 0.05f);
    reference.guiTimeMode = 2;
    reference.setPlayHead (&referenceHead);
    reference.prepareToPlay (rate, 512);
    const auto started = render (
        reference, 40 * 512, [&] (int n) { return tone (124 * 512 + n); }, 512,
        [&] (int start) { referenceHead.seconds = elsewhere + start / rate; });

    ASSERT_GT (rms (started.left, 0, started.left.size()), 0.01); // the reference hears the pass
    for (size_t n = 0; n < started.left.size(); ++n)
    {
        ASSERT_EQ (afterBypass.left[n], started.left[n]) << n;
        ASSERT_EQ (afterBypass.right[n], started.right[n]) << n;
    }
    EXPECT_NEAR (processor.motionTime, elsewhere + (40 * 512 - 1) / rate, 1e-9);
}
