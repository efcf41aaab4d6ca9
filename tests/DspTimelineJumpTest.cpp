// Checks what counts as a jump of the host's timeline: a loop, a click or a moved playhead does;
// playback at normal speed, at a steady other speed (also from the transport's first block), a
// stopped transport, and the small rounding of a running timeline do not, so a pass restarts only
// where the timeline really moved. Also checks the pass clock's step within a block: the sample
// period at normal speed, scaled by the play rate when the host plays at another speed.
#include "dsp/TimelineJump.h"

#include <gtest/gtest.h>

using namespace movanta::dsp;

namespace
{
constexpr double block = 512.0 / 48000.0;

// A timeline that played on steadily into its last block at `rate`.
TimelineMotion steadyAt (double rate, double blockSeconds = block) { return { blockSeconds, rate, true, true, true }; }
} // namespace

TEST (TimelineJump, OnlyAMoveAwayFromPlaybackIsAJump)
{
    struct Case
    {
        const char* name;
        double lastSeconds;
        TimelineMotion last;
        double hostSeconds;
        bool jumped;
    };
    const TimelineMotion stopped { block, 0.0, false, false, false };
    const TimelineMotion justStarted { block, 0.0, true, false, false };
    // The move into the last block was a jump back by a block, or the first block of a host
    // playing backwards: the next block tells which.
    const TimelineMotion afterABackwardMove { block, -1.0, true, true, false };
    const Case cases[] = {
        { "first block with a time", -1.0, {}, 3.0, false },
        { "stopped transport repeats its time", 3.0, stopped, 3.0, false },
        { "playback", 3.0, steadyAt (1.0), 3.0 + block, false },
        { "playback rounded by half a millisecond", 3.0, steadyAt (1.0), 3.0 + block + 0.0005, false },
        { "two milliseconds off", 3.0, steadyAt (1.0), 3.0 + block + 0.002, true },
        { "back to the start", 12.0, steadyAt (1.0), 0.0, true },
        { "back by a block", 3.0, steadyAt (1.0), 3.0 - block, true },
        { "forward by a second", 3.0, steadyAt (1.0), 4.0 + block, true },
        { "steady at 1.05 times, 4096-sample blocks", 3.0, steadyAt (1.05, 4096 / 48000.0), 3.0 + 1.05 * 4096 / 48000.0,
          false },
        { "steady at half speed", 3.0, steadyAt (0.5), 3.0 + 0.5 * block, false },
        { "speed changes from 1 to 2", 3.0, steadyAt (1.0), 3.0 + 2.0 * block, true },
        { "playback after a jump", 0.0, { block, -1000.0, true, true, false }, block, false },
        { "backwards again: a host playing backwards", 3.0, afterABackwardMove, 3.0 - block, false },
        { "steady backwards", 3.0, steadyAt (-1.0), 3.0 - block, false },
        { "steady at eight times", 3.0, steadyAt (8.0), 3.0 + 8.0 * block, false },
        { "four times from the transport's start", 3.0, justStarted, 3.0 + 4.0 * block, false },
        { "playback after the transport started", 3.0, justStarted, 3.0 + block, false },
        { "half speed from the transport's start", 3.0, justStarted, 3.0 + 0.5 * block, false },
        { "one and a half times from the transport's start", 3.0, justStarted, 3.0 + 1.5 * block, false },
        { "backwards after the transport started", 3.0, justStarted, 3.0 - 0.5 * block, true },
        { "forward by a second after the transport started", 3.0, justStarted, 4.0, true },
        { "a click forward while stopped", 3.0, stopped, 3.0 + 0.5 * block, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (timelineJumped (c.lastSeconds, c.last, c.hostSeconds), c.jumped) << c.name;
}

TEST (TimelineJump, TheRateIsMeasuredOverTheLastBlockOfSteadyPlayback)
{
    const auto first = timelineMotionInto (-1.0, {}, 2.0, 0.01, true, false);
    EXPECT_EQ (first.rate, 1.0);
    EXPECT_EQ (first.blockSeconds, 0.01);
    EXPECT_FALSE (first.rateMeasured);

    const auto next = timelineMotionInto (2.0, first, 2.02, 0.01, true, false);
    EXPECT_DOUBLE_EQ (next.rate, 2.0);
    EXPECT_TRUE (next.rateMeasured && next.steady);

    // A jump is measured (the next block may show it was playback at a new speed) but not steady;
    // a block that did not play measures nothing.
    const auto jumped = timelineMotionInto (2.0, first, 2.02, 0.01, true, true);
    EXPECT_TRUE (jumped.rateMeasured);
    EXPECT_FALSE (jumped.steady);
    EXPECT_FALSE (timelineMotionInto (2.0, first, 2.0, 0.01, false, false).rateMeasured);
    EXPECT_EQ (timelineMotionInto (2.0, first, 2.0, 0.01, false, false).rate, 0.0);
}

TEST (TimelineJump, TheClockStepsAtThePlayRateOnlyWhenItDiffersByASamplePerBlock)
{
    constexpr double dt = 1.0 / 48000.0;
    struct Case
    {
        const char* name;
        TimelineMotion motion;
        double step;
    };
    const Case cases[] = {
        { "stopped", { block, 0.0, false, false, false }, 0.0 },
        { "normal speed", steadyAt (1.0), dt },
        { "drifting by half a sample per block", steadyAt (1.0 + 0.5 / 512.0), dt },
        { "half speed", steadyAt (0.5), 0.5 * dt },
        { "one and a half times", steadyAt (1.5), 1.5 * dt },
        { "four times, rounded up", steadyAt (4.0 + 1e-12), (4.0 + 1e-12) * dt },
        { "eight times", steadyAt (8.0), 8.0 * dt },
        { "backwards", steadyAt (-1.0), -dt },
        { "playing with the time held", steadyAt (0.0), 0.0 },
        { "first block of the transport, rate unknown", { block, 0.0, true, false, false }, dt },
        { "the block after a jump", { block, -1000.0, true, true, false }, dt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (timelineStepSeconds (c.motion, dt), c.step) << c.name;
}
