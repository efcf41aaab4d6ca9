#pragma once

#include <vector>

namespace movanta::dsp
{
// The minimum-phase impulse response of a magnitude response: of all causal responses with that
// magnitude, the one whose energy arrives earliest, so a head-related response keeps its spectrum
// (the level and colour cues) without its arrival time, which is then applied as a separate delay.
// `logMagnitude` holds ln |H| at the bins 0 to N/2 of an N-point transform, N a power of two; the
// response is found through the folded real cepstrum and its first `taps` samples are returned.
// N should be several times `taps`, so that the cepstrum does not alias.
std::vector<double> minimumPhaseResponse (const std::vector<double>& logMagnitude, int taps);
} // namespace movanta::dsp
