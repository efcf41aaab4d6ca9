// Checks that restarting the pass without clearing the delay ring sounds exactly like clearing it.
// A restart (a Signal re-arm, Reset, a time-mode switch, a moved speed, acceleration or time-to-peak
// control, a restored state) must not clear the 30 s ring on the audio thread: at 192 kHz that is
// 23 MB, several blocks' worth of time. The ring instead remembers how much of it was written since
// the restart and reads older slots as silence. Long scripted sessions run through that and through
// a reference processor that still clears the whole ring on every restart; every output sample and
// every readout must be identical.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <random>

using namespace movanta::test;

namespace
{
// The plain reference: every restart clears the whole ring, so there is no history to forget.
class ClearingProcessor final : public MovantaAudioProcessor
{
public:
    void resetMotionState() override
    {
        MovantaAudioProcessor::resetMotionState();
        std::fill (delayBuffer.begin(), delayBuffer.end(), 0.0f);
        delaySamplesWritten = delayLength;
    }
};

struct Session
{
    double sampleRate;
    int blockSize;
    int micType;
    double seconds;
    unsigned seed;
    double calmSeconds = 0.0; // from the second second on: Loop mode, no actions
};

// Bursts of a tone with silences between them long enough for Signal mode to re-arm.
class BurstSource
{
public:
    BurstSource (double rate, std::mt19937& random) : sampleRate (rate), rng (random) {}

    float next()
    {
        if (remaining-- <= 0)
        {
            sounding = ! sounding;
            const double seconds = std::uniform_real_distribution<double> (sounding ? 0.05 : 0.2,
                                                                           sounding ? 1.5 : 2.5) (rng);
            remaining = static_cast<int> (seconds * sampleRate);
            frequency = std::uniform_real_distribution<double> (80.0, 4000.0) (rng);
        }
        phase += frequency / sampleRate;
        return sounding ? 0.4f * static_cast<float> (std::sin (2.0 * M_PI * phase)) : 0.0f;
    }

private:
    double sampleRate;
    std::mt19937& rng;
    bool sounding = false;
    int remaining = 0;
    double frequency = 440.0, phase = 0.0;
};

// The same script of host and user actions, applied to both processors before a block.
class SessionScript
{
public:
    SessionScript (unsigned seed, double rate) : rng (seed), sampleRate (rate) {}

    void beforeBlock (std::initializer_list<MovantaAudioProcessor*> processors, TestPlayHead& playHead, int blockSize)
    {
        const double perBlock = blockSize / sampleRate; // events per second become chances per block
        playHead.seconds = playHead.seconds.value_or (0.0) + perBlock;
        std::uniform_real_distribution<double> chance (0.0, 1.0);
        const auto happens = [&] (double perSecond) { return chance (rng) < perSecond * perBlock; };
        const auto raw = [&] { return static_cast<float> (chance (rng)); };

        std::vector<std::pair<const char*, float>> moves;
        if (happens (0.6))
            moves.push_back ({ "sourceSpeed", 0.1f + 0.5f * raw() });
        if (happens (0.3))
            moves.push_back ({ "acceleration", raw() });
        if (happens (0.3))
            moves.push_back ({ "timeToPeak", 0.005f + 0.05f * raw() }); // 0.2 s to 2.2 s
        if (happens (0.6))
            moves.push_back ({ "micDistance", 0.4f * raw() });
        if (happens (0.4))
            moves.push_back ({ "gain", raw() });
        if (happens (0.4))
            moves.push_back ({ "airEq", raw() });
        const bool bypassed = (*processors.begin())->bypassParam->load() >= 0.5f;
        if (happens (bypassed ? 2.0 : 0.1)) // bypassed now and then, for about half a second
            moves.push_back ({ "bypass", bypassed ? 0.0f : 1.0f });
        const bool reset = happens (0.2);
        const int timeMode = happens (0.3) ? static_cast<int> (rng() % 3) : -1;
        const bool restoreState = happens (0.1) && savedState.getSize() > 0;
        if (happens (0.1))
            (*processors.begin())->getStateInformation (savedState);
        if (happens (0.2))
            playHead.seconds = std::uniform_real_distribution<double> (0.0, 20.0) (rng);

        for (auto* p : processors)
        {
            for (const auto& [id, value] : moves)
                setRaw (*p, id, value);
            if (reset)
                p->resetRequested = true;
            if (timeMode >= 0)
                p->guiTimeMode = timeMode;
            if (restoreState)
                p->setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
        }
    }

private:
    std::mt19937 rng;
    double sampleRate;
    juce::MemoryBlock savedState; // an earlier moment's settings, restored later by both
};

void expectSameReadouts (const MovantaAudioProcessor& a, const MovantaAudioProcessor& b, long long block)
{
    const std::pair<const std::atomic<float>*, const std::atomic<float>*> readouts[] = {
        { &a.readoutMotionTime, &b.readoutMotionTime },
        { &a.readoutTimeToPeak, &b.readoutTimeToPeak },
        { &a.readoutStartDelay, &b.readoutStartDelay },
        { &a.readoutSpeedMph, &b.readoutSpeedMph },
        { &a.readoutGainChangeDb, &b.readoutGainChangeDb },
        { &a.readoutPitchSemitones, &b.readoutPitchSemitones },
        { &a.readoutStartDistanceFt, &b.readoutStartDistanceFt },
        { &a.readoutPositionFt, &b.readoutPositionFt },
        { &a.readoutInputPeak, &b.readoutInputPeak },
        { &a.readoutOutputPeakL, &b.readoutOutputPeakL },
        { &a.readoutOutputPeakR, &b.readoutOutputPeakR },
        { &a.hostTimeSeconds, &b.hostTimeSeconds },
    };
    for (const auto& [x, y] : readouts)
        ASSERT_EQ (x->load(), y->load()) << "a readout differs after block " << block;
    ASSERT_EQ (a.readoutMotionState.load(), b.readoutMotionState.load()) << "after block " << block;
    ASSERT_EQ (a.readoutDirectionFlipped.load(), b.readoutDirectionFlipped.load()) << "after block " << block;
}

class ProcessorRestart : public testing::TestWithParam<Session>
{};
} // namespace

TEST_P (ProcessorRestart, ForgettingTheRingSoundsExactlyLikeClearingIt)
{
    const auto session = GetParam();
    MovantaAudioProcessor processor;
    ClearingProcessor reference;
    TestPlayHead playHead;

    for (MovantaAudioProcessor* p :
         { static_cast<MovantaAudioProcessor*> (&processor), static_cast<MovantaAudioProcessor*> (&reference) })
    {
        p->guiMicType = session.micType;
        p->setPlayHead (&playHead);
        p->prepareToPlay (session.sampleRate, session.blockSize);
    }

    std::mt19937 inputRandom (session.seed);
    BurstSource source (session.sampleRate, inputRandom);
    SessionScript script (session.seed + 1, session.sampleRate);
    juce::AudioBuffer<float> a (2, session.blockSize), b (2, session.blockSize);
    juce::MidiBuffer midi;
    int restarts = 0;

    const auto blocks = static_cast<long long> (session.seconds * session.sampleRate / session.blockSize);
    for (long long block = 0; block < blocks; ++block)
    {
        const double seconds = static_cast<double> (block * session.blockSize) / session.sampleRate;
        if (seconds >= 1.0 && seconds < 1.0 + session.calmSeconds)
        {
            // A pass left running for longer than the ring holds: its written count saturates.
            for (MovantaAudioProcessor* p :
                 { static_cast<MovantaAudioProcessor*> (&processor), static_cast<MovantaAudioProcessor*> (&reference) })
            {
                p->guiTimeMode = 1;
                setRaw (*p, "bypass", 0.0f);
            }
        }
        else
            script.beforeBlock ({ &processor, &reference }, playHead, session.blockSize);
        for (int i = 0; i < session.blockSize; ++i)
        {
            const float x = source.next();
            a.setSample (0, i, x);
            a.setSample (1, i, 0.5f * x);
        }
        b.makeCopyOf (a, true);

        const int writtenBefore = processor.delaySamplesWritten;
        processor.processBlock (a, midi);
        reference.processBlock (b, midi);
        restarts += processor.delaySamplesWritten < writtenBefore ? 1 : 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < session.blockSize; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i))
                    << "channel " << ch << ", sample " << i << " of block " << block;
        expectSameReadouts (processor, reference, block);
        if (HasFatalFailure())
            return;
    }

    // The script must have restarted passes that had already written to the ring.
    EXPECT_GE (restarts, 3);
}

// Rates from 44.1 to 192 kHz, odd block sizes, every kind of arrangement path (coincident and the
// spaced pair). The 44.1 kHz session leaves one pass running past the ring's 30 s, so the count of
// written samples saturates, before the script goes on restarting.
INSTANTIATE_TEST_SUITE_P (ScriptedSessions, ProcessorRestart,
                          testing::Values (Session { 44100.0, 509, 5, 45.0, 11, 32.0 },
                                           Session { 48000.0, 61, 6, 12.0, 12 }, Session { 88200.0, 127, 0, 10.0, 13 },
                                           Session { 96000.0, 37, 3, 8.0, 14 }, Session { 192000.0, 1000, 6, 8.0, 15 },
                                           Session { 192000.0, 1, 4, 2.0, 16 }),
                          [] (const testing::TestParamInfo<Session>& param) {
                              const auto& s = param.param;
                              return std::to_string (static_cast<int> (s.sampleRate)) + "Hz_Block"
                                     + std::to_string (s.blockSize) + "_Mic" + std::to_string (s.micType);
                          });
