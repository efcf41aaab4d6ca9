#pragma once

#include "dsp/PassRecorder.h"

#include <cstdint>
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
    double startSeconds = 0.0;       // output time of the pass's first sample
    double emissionSeconds = 0.0;    // output time at which the source is at the closest point
    double arrivalSeconds = 0.0;     // output time at which that sound reaches the microphone
    std::int64_t emissionSample = 0; // the input sample emitted then (nearest)
    std::int64_t arrivalSample = 0;  // the output sample that carries it (nearest)
    // The closest approach is in the output: heard before the output ends and before the next pass
    // starts (a Loop wrap or a Signal re-arm ends the sound of the pass before it).
    bool heard = false;
};

class PassLog
{
public:
    explicit PassLog (double sampleRate);

    // The passes started in the block just processed.
    void add (const std::vector<dsp::PassStart>& starts);

    const std::vector<dsp::PassStart>& starts() const { return passStarts; }

    // The labels of every pass, for an output `outputLength` samples long.
    std::vector<PassLabel> labels (std::int64_t outputLength) const;

private:
    double sampleRate;
    std::vector<dsp::PassStart> passStarts;
};
} // namespace movanta::render
