// Checks what counts as a jump of the host's timeline: a loop, a click or a moved playhead does;
// playback at normal speed, at a steady other speed, a stopped transport, and the small rounding
// of a running timeline do not, so a pass restarts only where the timeline really moved.
#include "dsp/TimelineJump.h"

#include <gtest/gtest.h>

using namespace movanta::dsp;

TEST (TimelineJump, OnlyAMoveAwayFromPlaybackIsAJump)
{
    constexpr double block = 512.0 / 48000.0;
    struct Case
    {
        const char* name;
        double lastSeconds;
        TimelineMotion last;
        double hostSeconds;
        bool jumped;
    };
    const Case cases[] = {
        { "first block with a time", -1.0, {}, 3.0, false },
        { "stopped transport repeats its time", 3.0, { block, 0.0 }, 3.0, false },
        { "playback", 3.0, { block, 1.0 }, 3.0 + block, false },
        { "playback rounded by half a millisecond", 3.0, { block, 1.0 }, 3.0 + block + 0.0005, false },
        { "two milliseconds off", 3.0, { block, 1.0 }, 3.0 + block + 0.002, true },
        { "back to the start", 12.0, { block, 1.0 }, 0.0, true },
        { "back by a block", 3.0, { block, 1.0 }, 3.0 - block, true },
        { "forward by a second", 3.0, { block, 1.0 }, 4.0 + block, true },
        { "steady at 1.05 times, 4096-sample blocks",
          3.0,
          { 4096 / 48000.0, 1.05 },
          3.0 + 1.05 * 4096 / 48000.0,
          false },
        { "steady at half speed", 3.0, { block, 0.5 }, 3.0 + 0.5 * block, false },
        { "speed changes from 1 to 2", 3.0, { block, 1.0 }, 3.0 + 2.0 * block, true },
        { "playback after a jump", 0.0, { block, -1000.0 }, block, false },
        { "playback after the transport started", 3.0, { block, 0.0 }, 3.0 + block, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (timelineJumped (c.lastSeconds, c.last, c.hostSeconds), c.jumped) << c.name;
}

TEST (TimelineJump, TheRateIsMeasuredOverTheLastBlock)
{
    const auto first = timelineMotionInto (-1.0, {}, 2.0, 0.01);
    EXPECT_EQ (first.rate, 1.0);
    EXPECT_EQ (first.blockSeconds, 0.01);
    const auto next = timelineMotionInto (2.0, first, 2.02, 0.01);
    EXPECT_DOUBLE_EQ (next.rate, 2.0);
    EXPECT_EQ (timelineMotionInto (2.0, first, 2.0, 0.01).rate, 0.0);
}
