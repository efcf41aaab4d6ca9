// Checks the block loop as a host meets it: bypass passes audio untouched and freezes the pass,
// empty buffers change nothing, a mono input bus reads only its one channel, cancelling channels
// never trigger, the readouts after a block, and the microphone arrangements on the real output
// (the spaced pair's 4-sample base delay, the multichannel entries rendering as ORTF, a switch
// that keeps the pass running, Omni the same at every rotation). Expected readouts come from the
// guide (the distance law, the default settings) and the engine's design for its state before the
// first pass, not from the processor's members.
#include "ProcessorHarness.h"
#include "text/LabelText.h"

#include <gtest/gtest.h>

using namespace movanta::test;

namespace
{
std::function<float (int)> noise (unsigned seed)
{
    return [seed] (int n) {
        juce::Random random (static_cast<juce::int64> (seed) * 1000003 + n);
        return random.nextFloat() - 0.5f;
    };
}

StereoSignal renderPass (int micType, int timeMode = 1, float speedRaw = 0.6f, float rotationRaw = 0.5f)
{
    MovantaAudioProcessor processor;
    processor.guiMicType = micType;
    processor.guiTimeMode = timeMode;
    setRaw (processor, "sourceSpeed", speedRaw);
    setRaw (processor, "micRotation", rotationRaw);
    setRaw (processor, "timeToPeak", 0.025f);
    processor.prepareToPlay (rate, 512);
    return render (processor, static_cast<int> (2.0 * rate), noise (7));
}
} // namespace

TEST (ProcessorBlock, BypassPassesAudioUntouchedAndFreezesThePass)
{
    MovantaAudioProcessor processor;
    processor.guiTimeMode = 1;
    processor.prepareToPlay (rate, 256);
    render (processor, 2560, noise (1), 256);
    const double timeBefore = processor.motionTime;
    const float readoutBefore = processor.readoutMotionTime.load();

    setRaw (processor, "bypass", 1.0f);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, noise (2) (i));
        buffer.setSample (1, i, noise (3) (i));
    }
    juce::AudioBuffer<float> original;
    original.makeCopyOf (buffer);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
    EXPECT_EQ (processor.motionTime, timeBefore);
    EXPECT_EQ (processor.readoutMotionTime.load(), readoutBefore);

    // Switching bypass off continues the pass where it stopped.
    setRaw (processor, "bypass", 0.0f);
    processor.processBlock (buffer, midi);
    EXPECT_NEAR (processor.motionTime, timeBefore + 256.0 / rate, 1e-12);
}

TEST (ProcessorBlock, EmptyBuffersChangeNothing)
{
    MovantaAudioProcessor processor;
    processor.guiTimeMode = 1;
    processor.prepareToPlay (rate, 512);
    juce::MidiBuffer midi;

    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 512);
    processor.processBlock (noSamples, midi);
    processor.processBlock (noChannels, midi);
    EXPECT_EQ (processor.motionActive, 0); // not even the Loop trigger ran
    EXPECT_EQ (processor.lastTimeMode, -1);
    EXPECT_EQ (processor.readoutMotionState.load(), 0);
}

TEST (ProcessorBlock, CancellingChannelsNeverTrigger)
{
    MovantaAudioProcessor processor;
    processor.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float s = 0.8f * std::sin (0.05f * static_cast<float> (block * 512 + i));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, -s);
        }
        processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (processor.motionActive, 0);
    EXPECT_EQ (processor.readoutInputPeak.load(), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (0, 0, 512), 0.0f);
}

TEST (ProcessorBlock, MonoInputBusReadsOnlyItsChannel)
{
    // A host with a mono input still hands over a two-channel buffer (the stereo output); whatever
    // sits in the second channel is not input. The one channel counts twice, like identical
    // stereo channels do.
    auto run = [] (bool monoBus, bool garbageInSecondChannel) {
        MovantaAudioProcessor processor;
        processor.guiTimeMode = 1;
        if (monoBus)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            EXPECT_TRUE (processor.setBusesLayout (layout));
        }
        processor.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int block = 0; block < 40; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const float s = noise (4) (block * 512 + i);
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, monoBus ? (garbageInSecondChannel ? noise (9) (i) : 0.0f) : s);
            }
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return out;
    };
    const auto stereoDuplicate = run (false, false);
    EXPECT_EQ (run (true, true), stereoDuplicate);
    EXPECT_EQ (run (true, false), stereoDuplicate);
}

TEST (ProcessorBlock, ReadoutsWhileWaitingAndDuringAPass)
{
    MovantaAudioProcessor processor;
    processor.prepareToPlay (rate, 512);
    render (processor, 512, [] (int) { return 0.0005f; }); // below the trigger

    EXPECT_FLOAT_EQ (processor.readoutInputPeak.load(), 0.0005f);
    EXPECT_EQ (processor.readoutOutputPeakL.load(), 0.0f);
    EXPECT_EQ (processor.readoutSpeedMph.load(), 0.0f);
    EXPECT_EQ (processor.readoutPositionFt.load(), 0.0f);
    EXPECT_EQ (processor.readoutPitchSemitones.load(), 0.0f);

    // Gain Change is the distance loss relative to 1 m, the Distance Attenuation (the guide's
    // default: 3.0 dB per doubling) times log2 of the distance in metres. Before its first pass the
    // engine's design places the line 3.0 m from the microphone; the window shows the same figure
    // as for the default Mic Distance of 10 ft (3.048 m, -4.82 dB), which is what a user reads.
    constexpr double defaultSlopeDb = 3.0, startingClosestMetres = 3.0;
    EXPECT_NEAR (processor.readoutGainChangeDb.load(), -defaultSlopeDb * std::log2 (startingClosestMetres), 1e-4);
    EXPECT_EQ (movanta::text::gainChangeText (processor.readoutGainChangeDb.load()), "-4.8 dB");

    // A pass in Loop mode: approaching reads a pitch rise, receding a fall.
    processor.guiTimeMode = 1;
    processor.guiDirectionFlipped = true;
    float approachPitch = 0.0f, recedePitch = 0.0f;
    StereoSignal lastBlock;
    render (processor, static_cast<int> (9.0 * rate), noise (5), 512, [&] (int start) {
        const double t = start / rate;
        if (t > 2.0 && t < 2.02)
            approachPitch = processor.readoutPitchSemitones.load();
        if (t > 8.0 && t < 8.02)
            recedePitch = processor.readoutPitchSemitones.load();
    });
    EXPECT_GT (approachPitch, 1.0f);
    EXPECT_LT (recedePitch, -1.0f);
    EXPECT_NEAR (processor.readoutSpeedMph.load(), 50.0f, 0.01f);
    EXPECT_GT (processor.readoutPositionFt.load(), 0.0f); // past the closest point
    EXPECT_LT (processor.readoutGainChangeDb.load(), 0.0f);
    EXPECT_EQ (processor.readoutDirectionFlipped.load(), 1);
    EXPECT_GT (processor.readoutStartDistanceFt.load(), 360.0f); // 50 mph for 5 s: 366.7 ft
    EXPECT_LT (processor.readoutStartDistanceFt.load(), 370.0f);

    // The peaks are those of the last block's output.
    const auto block = render (processor, 512, noise (6));
    float left = 0.0f, right = 0.0f;
    for (size_t i = 0; i < 512; ++i)
    {
        left = std::max (left, std::abs (block.left[i]));
        right = std::max (right, std::abs (block.right[i]));
    }
    EXPECT_EQ (processor.readoutOutputPeakL.load(), left);
    EXPECT_EQ (processor.readoutOutputPeakR.load(), right);
    EXPECT_GT (left, 0.0f);
}

TEST (ProcessorBlock, SpacedPairIsTheSignalItsBaseDelayLaterOnAxis)
{
    // A still source sits on the axis: both capsules hear it after an omni would, by the base delay
    // that lets either capsule lead by half the pair's spacing: 4 + ceil (0.1524 / 330 * 48000) = 27
    // samples.
    constexpr size_t baseDelay = 27;
    const auto omni = renderPass (0, 1, 0.0f);
    const auto spaced = renderPass (6, 1, 0.0f);
    for (size_t n = baseDelay; n < omni.left.size(); n += 97)
    {
        ASSERT_FLOAT_EQ (spaced.left[n], omni.left[n - baseDelay]) << n;
        ASSERT_FLOAT_EQ (spaced.right[n], omni.left[n - baseDelay]) << n;
    }
}

TEST (ProcessorBlock, SpacedPairLeadsOnTheSourceSide)
{
    // Before the closest approach the source is on the left: the left capsule hears it first.
    const auto spaced = renderPass (6);
    const size_t from = static_cast<size_t> (0.4 * rate), to = from + 4800;
    double bestLag = 0.0, bestCorrelation = -1e9;
    for (int lag = -30; lag <= 30; ++lag)
    {
        double sum = 0.0;
        for (size_t n = from; n < to; ++n)
            sum += spaced.left[n] * spaced.right[static_cast<size_t> (static_cast<long> (n) + lag)];
        if (sum > bestCorrelation)
        {
            bestCorrelation = sum;
            bestLag = lag;
        }
    }
    EXPECT_GT (bestLag, 0.0); // the right channel is a delayed copy of the left
}

TEST (ProcessorBlock, MultichannelAndUnknownMicrophonesRenderAsOrtf)
{
    const auto ortf = renderPass (5);
    for (int type : { 7, 9, 11, 42, -3 })
    {
        const auto other = renderPass (type);
        EXPECT_EQ (other.left, ortf.left) << type;
        EXPECT_EQ (other.right, ortf.right) << type;
    }
}

TEST (ProcessorBlock, SwitchingTheMicrophoneKeepsThePass)
{
    // The guide: switching the arrangement takes effect at once, without restarting the pass. From
    // the block it is switched in, the pass sounds as one that had the new arrangement from the
    // start, and its clock runs on. The spaced pair reads its capsules from a short ring of its
    // own, up to twice its 27-sample base delay back, which fills once it is switched in.
    struct Switch
    {
        int from, to;
        int settling;
    };
    for (const auto& [from, to, settling] :
         { Switch { 5, 0, 0 }, Switch { 0, 4, 0 }, Switch { 6, 1, 0 }, Switch { 3, 6, 2 * 27 } })
    {
        MovantaAudioProcessor switched, throughout;
        switched.guiMicType = from;
        throughout.guiMicType = to;
        for (auto* p : { &switched, &throughout })
        {
            p->guiTimeMode = 1;
            setRaw (*p, "sourceSpeed", 0.6f);
            setRaw (*p, "timeToPeak", 0.025f);
            p->prepareToPlay (rate, 512);
        }
        const int switchAt = 60 * 512; // 0.64 s, before the closest approach at 1 s
        const auto a = render (switched, static_cast<int> (1.5 * rate), noise (7), 512,
                               [&] (int start) { switched.guiMicType = start >= switchAt ? to : from; });
        const auto b = render (throughout, static_cast<int> (1.5 * rate), noise (7));
        EXPECT_NE (a.left[switchAt - 1], b.left[switchAt - 1]) << from << " to " << to; // they did differ
        for (auto n = static_cast<size_t> (switchAt + settling); n < a.left.size(); ++n)
        {
            ASSERT_EQ (a.left[n], b.left[n]) << from << " to " << to << ", sample " << n;
            ASSERT_EQ (a.right[n], b.right[n]) << from << " to " << to << ", sample " << n;
        }
        EXPECT_EQ (switched.motionTime, throughout.motionTime);
    }
}

TEST (ProcessorBlock, OmniDoesNotChangeWithRotation)
{
    // The guide: Omni does not change with Mic Rotation. A pressure microphone hears every
    // direction alike, so any rotation gives the same samples.
    const auto ahead = renderPass (0);
    for (const float rotationRaw : { 0.0f, 0.3f, 0.75f, 1.0f })
    {
        const auto turned = renderPass (0, 1, 0.6f, rotationRaw);
        EXPECT_EQ (turned.left, ahead.left) << rotationRaw;
        EXPECT_EQ (turned.right, ahead.right) << rotationRaw;
    }
}
