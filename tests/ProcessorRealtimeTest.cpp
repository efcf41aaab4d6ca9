// Checks the real-time contract of processBlock once prepareToPlay has run: no heap allocation
// and no mutex lock on any path the audio thread can take (passes in every mode with filter
// rebuilds and crossfades, resets, mode switches, triggers and re-arms, timeline silence, bypass,
// every microphone, parameter and setting changes). One allocation is a potential dropout.
#include "ProcessorHarness.h"
#include "RealtimeChecker.h"

#include <gtest/gtest.h>

#include <random>

using namespace movanta::test;

TEST (ProcessorRealtime, NoAllocationOrLockOnAnyAudioPath)
{
    constexpr double rate = 44100.0;
    MovantaAudioProcessor processor;
    TestPlayHead playHead;
    playHead.seconds = 0.0;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, 1024);

    juce::AudioBuffer<float> buffer (2, 1024);
    juce::MidiBuffer midi;
    std::mt19937 random (99);
    long allocations = 0, locks = 0;
    int samples = 0;

    for (int block = 0; block < 1500; ++block)
    {
        // Between blocks, as a host and the editor would: change the mode, the microphone, the
        // direction, request resets, move parameters, toggle bypass, move the timeline.
        if (block % 97 == 0)
            processor.guiTimeMode = (block / 97) % 3;
        if (block % 41 == 0)
            processor.guiMicType = static_cast<int> (random() % 13);
        if (block % 59 == 0)
            processor.guiDirectionFlipped = ! processor.guiDirectionFlipped;
        if (block % 151 == 0)
            processor.resetRequested = true;
        if (block % 211 == 0)
            setRaw (processor, "sourceSpeed", static_cast<float> (random() % 100) / 100.0f);
        if (block % 173 == 0)
            setRaw (processor, "timeToPeak", static_cast<float> (random() % 10) / 200.0f);
        setRaw (processor, "bypass", block % 300 == 299 ? 1.0f : 0.0f);
        playHead.seconds = block % 120 < 10 ? -0.5 : samples / rate;

        const int n = 1 + static_cast<int> (random() % 1024);
        buffer.setSize (2, n, false, false, true);
        // Bursts and silences, so that Signal mode triggers and re-arms.
        const bool loud = (block / 60) % 2 == 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, loud ? 0.3f * std::sin (0.01f * static_cast<float> (samples + i)) : 0.0f);

        {
            ScopedRealtimeChecker checker;
            processor.processBlock (buffer, midi);
            allocations += checker.allocations();
            locks += checker.locks();
        }
        samples += n;
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}

TEST (ProcessorRealtime, TheCheckerSeesAllocationsAndLocks)
{
    // Guards the test above against passing because nothing was being counted.
    juce::CriticalSection lock;
    ScopedRealtimeChecker checker;
    auto allocated = std::make_unique<std::vector<int>> (100);
    const juce::ScopedLock scope (lock);
    EXPECT_GE (checker.allocations(), 2);
#if ! MOVANTA_SANITIZED
    EXPECT_EQ (checker.locks(), 1);
#endif
}
