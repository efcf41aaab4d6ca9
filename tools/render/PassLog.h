#pragma once

#include "dsp/PassRecorder.h"

#include <cstdint>
#include <limits>
#include <vector>

// Every pass of one render as the engine published it, and what a label tells of each: where the
// pass starts in the output and when its closest approach is emitted and heard, in exact seconds
// and in samples. Framework-free, so that any host of the processor labels its renders alike.
namespace movanta::render
{
struct PassLabel
{
    int number = 0; // 1 for the first pass of the output
    dsp::PassStart start;
    dsp::ClosestApproach closest;
    double startSeconds = 0.0;    // output time of the pass's first sample
    double emissionSeconds = 0.0; // output time at which the source is at the closest point
    double arrivalSeconds = 0.0;  // output time at which that sound reaches the microphone
    // The sample of the source signal emitted then (nearest), at the source's own rate: an input file
    // resampled for the render is counted in its own samples. The input plays from the first output
    // sample, so its time is the output's.
    std::int64_t emissionSample = 0;
    std::int64_t arrivalSample = 0; // the output sample that carries it (nearest)
    // Output time from which the late emissions of a pass faster than sound are heard alone (see
    // dsp::PassStart; minus infinity when the pass never outruns its sound).
    double lateBranchAloneFromSeconds = 0.0;
    // The closest approach's sound arrives while the microphone hears only the pass's earlier
    // emissions, which reach it later than the source outran them, before the engine's cross-fade
    // to the late ones begins: the closest approach is not in the output at all. One that arrives
    // during that cross-fade (at most 5 ms) is partly heard, and not hidden.
    bool closestHidden = false;
    // The closest approach is in the output: heard before the output ends and before the next pass
    // starts (a Loop wrap or a Signal re-arm ends the sound of the pass before it), not hidden, and
    // emitted while the source sounds (an input, or a --duration, shorter than the passes is
    // silence after its end).
    bool heard = false;
};

class PassLog
{
public:
    explicit PassLog (double sampleRate);

    // The passes started in the block just processed.
    void add (const std::vector<dsp::PassStart>& starts);

    const std::vector<dsp::PassStart>& starts() const { return passStarts; }

    // The labels of every pass the output holds, for an output `outputLength` samples long, of a
    // source signal at `sourceSampleRate` (0: the render's rate) that sounds for the output's first
    // `sourceLengthSeconds`.
    std::vector<PassLabel> labels (std::int64_t outputLength, double sourceSampleRate = 0.0,
                                   double sourceLengthSeconds = std::numeric_limits<double>::infinity()) const;

private:
    double sampleRate;
    std::vector<dsp::PassStart> passStarts;
};
} // namespace movanta::render
