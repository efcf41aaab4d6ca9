#pragma once

#include <cmath>

namespace movanta::dsp
{
// Tells a jump of the host's timeline (a loop, a click on the timeline, a moved playhead) from
// playback, and measures how fast playback runs. Playback moves the time on by the last block's
// length at normal speed, or at the speed the timeline ran at into that block (a host playing at
// another rate, also backwards); a stopped transport repeats its time. Anything else more than a
// millisecond away is a jump.
struct TimelineMotion
{
    double blockSeconds = 0.0; // the length of the last block with a host time
    double rate = 1.0;         // how fast the timeline ran into that block
    bool playing = false;      // whether the transport played in that block
    bool rateMeasured = false; // the rate is the timeline's move between two blocks that both played
    bool steady = false;       // ... and that move was playback, not a jump or a mode switch
};

// The fastest play rate a host offers from the start of playback (varispeed, fast playback).
inline constexpr double fastestPlayRate = 4.0;

// `lastSeconds` is the host time of the last block that had one, negative when there was none.
inline bool timelineJumped (double lastSeconds, const TimelineMotion& last, double hostSeconds) noexcept
{
    constexpr double toleranceSeconds = 0.001;
    if (lastSeconds < 0.0 || hostSeconds == lastSeconds)
        return false;
    if (std::abs (hostSeconds - (lastSeconds + last.blockSeconds)) <= toleranceSeconds)
        return false;
    // Also right after a jump: a host that jumps and then plays on at another speed has moved the
    // same way twice.
    if (last.rateMeasured)
        return std::abs (hostSeconds - (lastSeconds + last.rate * last.blockSeconds)) > toleranceSeconds;
    // The block after the transport started is the first whose rate can be measured: a host that
    // plays at another speed from the start moves on by that speed, forwards.
    const bool forwardAtAPlayRate = hostSeconds > lastSeconds
                                    && hostSeconds
                                           <= lastSeconds + fastestPlayRate * last.blockSeconds + toleranceSeconds;
    return ! (last.playing && forwardAtAPlayRate);
}

// The motion into a block that plays (or not) for `blockSeconds` from `hostSeconds`; `restarted`
// when the pass began anew at that block because the timeline jumped or the mode was switched, so
// the move into it was not playback.
inline TimelineMotion timelineMotionInto (double lastSeconds, const TimelineMotion& last, double hostSeconds,
                                          double blockSeconds, bool playing, bool restarted) noexcept
{
    const bool measurable = lastSeconds >= 0.0 && last.blockSeconds > 0.0;
    const double rate = measurable ? (hostSeconds - lastSeconds) / last.blockSeconds : 1.0;
    const bool measured = measurable && playing && last.playing;
    return { blockSeconds, rate, playing, measured, measured && ! restarted };
}

// How far the pass clock moves per sample within a block of a timeline that plays: the sample
// period at normal speed, scaled by the measured rate when the timeline runs steadily at another
// speed (slower, faster, held, or backwards), so that the clock arrives where the next block starts.
// A rate that drifts from normal by less than a sample per block counts as normal speed, so such a
// timeline runs on exactly the sample clock.
inline double timelineStepSeconds (const TimelineMotion& motion, double samplePeriodSeconds) noexcept
{
    if (! motion.playing)
        return 0.0;
    const bool otherSpeed = motion.steady && std::abs (motion.rate - 1.0) * motion.blockSeconds >= samplePeriodSeconds;
    return otherSpeed ? samplePeriodSeconds * motion.rate : samplePeriodSeconds;
}
} // namespace movanta::dsp
