// Checks how the renderer finds the moments of a pass in the plug-in's block readouts: one closest
// approach per pass in Loop mode however long the pass (the readouts are floats, and a clock
// that lands a rounding error short of a block boundary must not count twice), a pass that starts
// within a block, and a Timecode pass that begins beyond its closest approach (none at all). These
// times are what the summary, the plot's markers and the default editor snapshot rely on.
#include "PassTrace.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace movanta::render;

namespace
{
struct ClockCase
{
    const char* name;
    double sampleRate;
    int blockSize;
    double seconds;        // length of the render
    double timeToPeak;     // s
    double loopPeriod;     // s, 0 when the clock never wraps
    bool freeClock;        // Signal and Loop: the first sample of a pass reads one sample period
    double clockAtStart;   // Timecode: the host time at output time 0
    double triggerSeconds; // Signal: output time at which the pass starts
    std::vector<double> expectedPeaks;
};

// The readouts the engine publishes for a clock that runs with the output: the pass clock of the
// block's last sample, as a float. The free clock is one sample ahead of the output time, so a
// block can end exactly on the peak and the next one lie a float rounding short of a block past it.
std::vector<BlockReadouts> readoutsFor (const ClockCase& clock)
{
    std::vector<BlockReadouts> blocks;
    const auto total = static_cast<long long> (clock.seconds * clock.sampleRate);
    for (long long end = clock.blockSize; end <= total; end += clock.blockSize)
    {
        BlockReadouts block;
        block.lastSampleSeconds = static_cast<double> (end - 1) / clock.sampleRate;
        block.blockSeconds = clock.blockSize / clock.sampleRate;
        block.timeToPeak = static_cast<float> (clock.timeToPeak);
        block.motionState = block.lastSampleSeconds >= clock.triggerSeconds ? 1 : 0;
        double t = block.lastSampleSeconds - clock.triggerSeconds + clock.clockAtStart
                   + (clock.freeClock ? 1.0 / clock.sampleRate : 0.0);
        if (clock.loopPeriod > 0.0)
            t = std::fmod (t, clock.loopPeriod);
        block.motionTime = block.motionState == 1 ? static_cast<float> (t) : 0.0f;
        blocks.push_back (block);
    }
    return blocks;
}
} // namespace

TEST (RenderPassTrace, FindsEachClosestApproachOnce)
{
    const ClockCase cases[] = {
        { "Loop, 20 s to the peak, two passes", 48000.0, 512, 80.0, 20.0, 40.0, true, 0.0, 0.0, { 20.0, 60.0 } },
        { "Loop, 20 s to the peak, 64-sample blocks",
          48000.0,
          64,
          120.0,
          20.0,
          40.0,
          true,
          0.0,
          0.0,
          { 20.0, 60.0, 100.0 } },
        { "Loop, period shorter than a few blocks",
          44100.0,
          100,
          0.1,
          0.01,
          0.02,
          true,
          0.0,
          0.0,
          { 0.01, 0.03, 0.05, 0.07, 0.09 } },
        { "Signal, pass starts within a block", 48000.0, 512, 10.0, 5.0, 0.0, true, 0.0, 0.3, { 5.3 } },
        { "Timecode, host time starts beyond the peak", 48000.0, 512, 5.0, 5.0, 0.0, false, 7.0, 0.0, {} },
        { "Timecode, host time starts before the peak", 96000.0, 480, 5.0, 5.0, 0.0, false, 2.5, 0.0, { 2.5 } },
    };

    for (const auto& clock : cases)
    {
        PassTracker tracker;
        for (const auto& block : readoutsFor (clock))
            tracker.add (block);
        const auto& timing = tracker.timing();
        ASSERT_EQ (timing.closestApproachSeconds.size(), clock.expectedPeaks.size()) << clock.name;
        for (size_t i = 0; i < clock.expectedPeaks.size(); ++i)
            EXPECT_NEAR (timing.closestApproachSeconds[i], clock.expectedPeaks[i], 2.0 / clock.sampleRate)
                << clock.name;
    }
}
