#include "PassTrace.h"

#include <algorithm>

namespace movanta::render
{
namespace
{
// How long before the end of the block the pass clock read the time to peak.
double secondsPastPeak (const BlockReadouts& block)
{
    return static_cast<double> (block.motionTime) - static_cast<double> (block.timeToPeak);
}
} // namespace

bool passesClosestPoint (const BlockReadouts& previous, const BlockReadouts& block)
{
    if (block.motionState != 1 || secondsPastPeak (block) < 0.0)
        return false;

    // Within one running pass the clock crosses the time to peak between two block ends. The
    // readouts are floats, so this comparison, not the block's length, decides which block it is.
    const bool samePass = previous.motionState == 1 && block.motionTime >= previous.motionTime;
    if (samePass)
        return secondsPastPeak (previous) < 0.0;

    // A pass that started (or a loop that wrapped) within this block: only a peak after that point counts.
    return secondsPastPeak (block) < block.blockSeconds;
}

void PassTracker::add (const BlockReadouts& block)
{
    // The engine writes silence while no pass runs, so sound in a block that began and ended
    // without one is a whole pass within it.
    if (block.motionState != 1 && previous.motionState != 1
        && std::max ({ block.outputPeakL, block.outputPeakR, block.outputPeakLoudest }) > 0.0f)
        ++passTiming.passesWithinOneBlock;

    crossedInLast = passesClosestPoint (previous, block);
    previous = block;
    peak = std::max ({ peak, block.outputPeakL, block.outputPeakR, block.outputPeakLoudest });
    if (block.motionState != 1)
        return;

    if (! passTiming.passStarted)
    {
        passTiming.passStarted = true;
        passTiming.passStartSeconds = block.lastSampleSeconds - block.motionTime;
    }

    if (crossedInLast)
        passTiming.closestApproachSeconds.push_back (block.lastSampleSeconds - secondsPastPeak (block));
}
} // namespace movanta::render
