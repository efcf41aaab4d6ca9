#pragma once

#include "dsp/DelayLine.h"
#include "dsp/PropagationDelay.h"

namespace movanta::dsp
{
// The propagation ring as one path's read sees it at this sample.
struct RingView
{
    const float* samples = nullptr;
    int length = 0;
    int newestIndex = 0;
    int writtenCount = 0;
};

// The sample a path delivers to the microphone for the emission its solver just found, and where it
// seems to come from (`heard`): the ring read at the emission's delay, and while the solver fades
// from an ending branch to the late one (a source that approached faster than sound), the two
// branches' samples cross-faded and the emission point glided between them.
inline float heardSample (const PropagationSolver& solver, const Emission& emission, const RingView& ring,
                          double sampleRate, Emission& heard) noexcept
{
    heard = emission;
    const float sample = readDelayed (ring.samples, ring.length, ring.newestIndex, ring.writtenCount,
                                      emission.delaySeconds * sampleRate);
    const auto& fade = solver.fade();
    if (! fade.active)
        return sample;
    const float incoming = readDelayed (ring.samples, ring.length, ring.newestIndex, ring.writtenCount,
                                        fade.incoming.delaySeconds * sampleRate);
    glideEmissionPoint (heard, fade.incoming, fade.progress);
    return crossfadedBranches (sample, incoming, fade.progress);
}
} // namespace movanta::dsp
