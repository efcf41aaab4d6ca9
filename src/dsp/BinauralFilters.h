#pragma once

#include "dsp/FourLanes.h"
#include "dsp/HrirSet.h"
#include "dsp/InterauralDelay.h"

#include <vector>

namespace movanta::dsp
{
// A measured set made ready for one sample rate: every degree of the circle gets a left and a right
// minimum-phase response, and the time by which one ear hears later than the other is a separate
// smooth curve. Splitting the two lets a moving source's responses be mixed without combing (the
// mixed responses are all aligned at their start) while its time difference glides continuously.
//
// How the measurements become these filters:
// - each response is cut to 2.9 ms from its onset (the rest is the measuring room and loudspeaker
//   ringing, not the head), and transformed;
// - the set is equalised to its own average over the horizontal plane (both ears, smoothed over a
//   third of an octave, boosting no more than 40 dB): what remains is what changes with direction,
//   with no colour of the measuring chain, and the power averaged over the circle is one fixed
//   figure (`averageGainDb`): that of a cardioid capsule, ((1 + cos)/2)^2 averaged = 3/8, so that
//   the head is as loud as the stereo pairs of cardioids (ORTF, XY) over the same pass;
// - below 200 Hz each response holds its 200 Hz level (a head is small against those wavelengths);
//   above 18 kHz it fades to -40 dB by 22 kHz, the top of the measurements;
// - the magnitude is read at the session's rate and turned into a 2.2 ms minimum-phase response;
// - the time difference is the measured pair's, from their cross-correlation below 1.5 kHz, less
//   what the minimum-phase pair already has, fitted over the circle by a Fourier series;
// - the degrees between measured directions are filled by cubic interpolation of the responses.
struct BinauralFilters
{
    static constexpr int gridDirections = 360;
    static constexpr double averageGainDb = -4.2596873227228; // 10 log10 (3/8)

    double sampleRate = 48000.0;
    int taps = 0;
    // For grid direction d (d degrees to the right of ahead) and tap k, the lanes hold the left
    // response of d, the left response of d + 1, the right response of d and the right of d + 1,
    // tap taps - 1 - k: in time-reversed order, so that they meet the newest samples last.
    std::vector<FourLanes> coefficients;
    InterauralDelayCurve interauralDelay;
    double longestDelaySeconds = 0.0;

    const FourLanes* direction (int gridIndex) const noexcept
    {
        return coefficients.data() + static_cast<size_t> (gridIndex) * static_cast<size_t> (taps);
    }
};

// Not for the audio thread: it allocates and runs a few hundred transforms.
BinauralFilters prepareBinauralFilters (const HorizontalHrirs& set, double sampleRate);

// The response of one ear at one grid direction, in time order (for tests and plots).
std::vector<float> gridResponse (const BinauralFilters& filters, int gridIndex, bool leftEar);
} // namespace movanta::dsp
