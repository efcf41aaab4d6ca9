#pragma once

#include "dsp/Biquad.h"

#include <array>
#include <cstdint>
#include <vector>

namespace movanta::dsp
{
// Turns the air's loss over a path into a cascade of high-shelf sections: the loss is sampled on a
// frequency grid (refined where it is steep), blended with a flat response by the air-EQ mix, and
// matched by one shelf per grid interval whose gains are corrected three times against the
// cascade's actual response.

inline constexpr int absorptionBankSize = 32;
inline constexpr int maxFitPoints = 28;
using AbsorptionBank = std::array<Biquad, absorptionBankSize>;

// The fit's working lists, owned by the caller so that their capacity outlives a rebuild: once
// reserved, a rebuild on the audio thread never allocates. Their contents mean nothing between fits.
struct AbsorptionFitScratch
{
    std::vector<double>& frequenciesHz; // grid, ascending
    std::vector<double>& targetsDb;     // loss to reach per grid point (>= 0)
    std::vector<double>& gainsDb;       // shelf gain per grid interval (the last entry is unused)
    std::vector<std::uint8_t>& capped;  // the air's loss at that point reached the 72 dB target cap
};

void reserveAbsorptionFitScratch (AbsorptionFitScratch scratch);

// Rebuilds all 32 sections of `bank` (fitted sections first, pass-through after them, all filter
// state zero) for a path in metres, the air's temperature and humidity, and the air-EQ mix
// (0 = flat, 1 = the full loss; limited to 0..1). Returns the number of fitted sections.
int fitAbsorptionBank (AbsorptionBank& bank, double pathMetres, double temperatureCelsius, double humidityPercent,
                       double airEqMix, double sampleRate, AbsorptionFitScratch scratch);

// Places one run of high shelves per grid interval whose gain is at least 0.5 dB, at the interval's
// geometric-mean frequency (kept within 20 Hz .. 0.45 x sampleRate); a gain above 18 dB is spread
// over ceil(|gain| / 18) equal sections. Stops at 32 sections. The grid has at most 28 points and
// `gainsDb` one entry per grid point. Writes the placed sections with zero state and returns how many were placed; the sections
// after them are left untouched.
int designShelfBank (AbsorptionBank& bank, const std::vector<double>& frequenciesHz, const std::vector<double>& gainsDb,
                     double sampleRate);

// The response in dB of the first `sectionCount` sections at a frequency (0 for none).
double bankResponseDb (const Biquad* sections, int sectionCount, double frequencyHz, double sampleRate) noexcept;
} // namespace movanta::dsp
