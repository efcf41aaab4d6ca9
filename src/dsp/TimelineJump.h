#pragma once

#include <cmath>

namespace movanta::dsp
{
// Tells a jump of the host's timeline (a loop, a click on the timeline, a moved playhead) from
// playback. Playback moves the time on by the last block's length at normal speed, or at the speed
// the timeline ran at into that block (a host playing at another rate); a stopped transport repeats
// its time. Anything else more than a millisecond away is a jump.
struct TimelineMotion
{
    double blockSeconds = 0.0; // the length of the last block with a host time
    double rate = 1.0;         // how fast the timeline ran into that block
};

// `lastSeconds` is the host time of the last block that had one, negative when there was none.
inline bool timelineJumped (double lastSeconds, const TimelineMotion& last, double hostSeconds) noexcept
{
    constexpr double toleranceSeconds = 0.001;
    if (lastSeconds < 0.0 || hostSeconds == lastSeconds)
        return false;
    const double atNormalSpeed = lastSeconds + last.blockSeconds;
    const double atLastSpeed = lastSeconds + last.rate * last.blockSeconds;
    return std::abs (hostSeconds - atNormalSpeed) > toleranceSeconds
           && std::abs (hostSeconds - atLastSpeed) > toleranceSeconds;
}

inline TimelineMotion timelineMotionInto (double lastSeconds, const TimelineMotion& last, double hostSeconds,
                                          double blockSeconds) noexcept
{
    const bool measurable = lastSeconds >= 0.0 && last.blockSeconds > 0.0;
    return { blockSeconds, measurable ? (hostSeconds - lastSeconds) / last.blockSeconds : 1.0 };
}
} // namespace movanta::dsp
