#pragma once

#include "PassTrace.h"

#include <cstddef>
#include <vector>

// The readouts kept for the plot. A picture 1200 pixels wide cannot show more than a few thousand
// moments, so the history holds one record per block while they fit in its capacity and then, each
// time it fills, merges neighbours pairwise into the range of values they span: a render of any
// length keeps at most `capacity` ranges, and every peak and dip stays visible in the plot.
namespace movanta::render
{
// The lowest and highest of each readout over consecutive blocks; `low.lastSampleSeconds` is the
// time of the first of them and `high.lastSampleSeconds` that of the last.
struct ReadoutRange
{
    BlockReadouts low;
    BlockReadouts high;

    bool isSingleBlock() const { return low.lastSampleSeconds == high.lastSampleSeconds; }
};

class PassHistory
{
public:
    explicit PassHistory (std::size_t capacity = 2048);

    void add (const BlockReadouts& block);

    const std::vector<ReadoutRange>& ranges() const { return kept; }

private:
    std::size_t capacity;
    std::size_t blocksPerRange = 1;
    std::size_t blocksInLastRange = 0;
    std::vector<ReadoutRange> kept;
};
} // namespace movanta::render
