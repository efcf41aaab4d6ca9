/*
 * Keeps a bounded list of readout ranges. add either widens the last range or starts a new one.
 * When the list is full, it halves the list by merging neighbours and doubles the number of blocks
 * each later range absorbs.
 */
#include "PassHistory.h"

#include <algorithm>

namespace movanta::render
{
namespace
{
void widen (ReadoutRange& range, const BlockReadouts& block)
{
    auto& low = range.low;
    auto& high = range.high;
    for (auto member :
         { &BlockReadouts::speedMph, &BlockReadouts::gainChangeDb, &BlockReadouts::pitchSemitones,
           &BlockReadouts::positionFt, &BlockReadouts::inputPeak, &BlockReadouts::outputPeakL,
           &BlockReadouts::outputPeakR, &BlockReadouts::outputPeakLoudest, &BlockReadouts::sourceAngleDegrees })
    {
        low.*member = std::min (low.*member, block.*member);
        high.*member = std::max (high.*member, block.*member);
    }
    // low keeps the time of the first block, high takes that of the newest.
    high.lastSampleSeconds = block.lastSampleSeconds;
}
} // namespace

// Rounded down to even, at least 2, so halving always pairs every entry: 5 gives 4, 1 gives 2.
PassHistory::PassHistory (size_t capacityToUse) : capacity (std::max<size_t> (2, capacityToUse & ~size_t { 1 }))
{
    kept.reserve (capacity);
}

void PassHistory::add (const BlockReadouts& block)
{
    if (! kept.empty() && blocksInLastRange < blocksPerRange)
    {
        widen (kept.back(), block);
        ++blocksInLastRange;
        return;
    }

    if (kept.size() == capacity)
    {
        for (size_t i = 0; i < capacity / 2; ++i)
        {
            // Writes at i never pass the read at 2i, so no unread pair is overwritten.
            kept[i] = kept[2 * i];
            widen (kept[i], kept[2 * i + 1].low);
            widen (kept[i], kept[2 * i + 1].high);
        }
        kept.resize (capacity / 2);
        blocksPerRange *= 2;
    }

    kept.push_back ({ block, block });
    blocksInLastRange = 1;
}
} // namespace movanta::render
