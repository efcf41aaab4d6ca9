#pragma once

#include "dsp/BinauralFilters.h"
#include "dsp/FourLanes.h"

#include <vector>

namespace movanta::dsp
{
// The source heard through a measured head: each ear hears the signal after its share of the
// interaural delay (the nearer ear at once, the farther one that much later, read between samples),
// through the minimum-phase responses of the two grid directions around the source, mixed by where
// it lies between them. Nothing waits ahead of the other entries, so there is no latency: a source
// ahead reaches both ears when it reaches the other arrangements' capsules.
class BinauralRenderer
{
public:
    // Outside the audio thread: takes the filters and sizes the rings for them.
    void prepare (BinauralFilters preparedFilters);

    // Silence in both rings; costs a few kilobytes of clearing, however long the session.
    void reset() noexcept;

    // At the start of every block, saying whether the head is heard in it. A head that was not
    // heard in the block before holds whatever it heard when last in use: it starts from silence
    // instead of replaying that.
    void startBlock (bool heard) noexcept;

    // One sample of the source's signal arriving from `angleRadians` (0 ahead, positive to the
    // right): the two ears' samples.
    void process (float signal, double angleRadians, float& left, float& right) noexcept;

    const BinauralFilters& preparedFilters() const noexcept { return filters; }

private:
    float delayedSource (double delaySamples) const noexcept;

    BinauralFilters filters;
    // The interaural delay in samples at every grid direction, one more before the first and two
    // after the last, read between them by Catmull-Rom interpolation: smooth in value and slope, at
    // a fraction of the series' cost per sample.
    std::vector<double> delayAtGrid;
    // The source's recent samples, for the interaural delay.
    std::vector<float> sourceRing;
    int sourceMask = 0;
    int sourceNewest = 0;
    // The two ears' delayed signals as lanes (left, left, right, right), each sample written twice,
    // `earRingSize` apart, so that the newest `taps` samples always lie in one run.
    std::vector<FourLanes> earRing;
    int earRingSize = 0;
    int earNewest = 0;
    bool heardLastBlock = false;
};
} // namespace movanta::dsp
