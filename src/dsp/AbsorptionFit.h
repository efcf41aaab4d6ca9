#pragma once

#include "dsp/AirAbsorption.h"
#include "dsp/Biquad.h"

#include <array>
#include <cstddef>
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
inline constexpr int fitCorrectionPasses = 3;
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

// cos and sin of w and 2w at one frequency: shared by every section evaluated there.
struct UnitCirclePoint
{
    double cos1 = 0.0, sin1 = 0.0, cos2 = 0.0, sin2 = 0.0;
};

// cos and sin of each grid interval's shelf corner; the grid is fixed while the gains are corrected.
struct ShelfCorners
{
    std::array<double, maxFitPoints> cosW {}, sinW {};
};

// One fit of a bank, done in small steps of bounded work, so that the audio thread can spread a
// refit over many samples instead of spending it on one. Started with the same values, it gives the
// bank fitAbsorptionBank gives, bit for bit.
class AbsorptionFitJob
{
public:
    // The most steps a fit takes: one per grid point it places (coarse or refined), one where the
    // coarse grid meets the band's top and one to end the refinement, one to prepare the
    // corrections, a trial design and one step per grid point for each correction pass, and the
    // final design.
    static constexpr int mostSteps = (maxFitPoints + 2) + 1 + fitCorrectionPasses * (1 + maxFitPoints) + 1;

    explicit AbsorptionFitJob (AbsorptionFitScratch scratch) noexcept;

    // Begins a fit of `bank` for a path in metres, the air's temperature and humidity, and the
    // air-EQ mix (0 = flat, 1 = the full loss; limited to 0..1). The bank's contents mean nothing
    // until the fit has finished.
    void start (AbsorptionBank& bank, double pathMetres, double temperatureCelsius, double humidityPercent,
                double airEqMix, double sampleRate);

    // Does one step; true once the fit has finished (then the bank holds it).
    bool step();

    bool finished() const noexcept { return phase == Phase::finished; }
    int stepsTaken() const noexcept { return steps; }
    int sections() const noexcept { return sectionCount; }

private:
    enum class Phase
    {
        coarseGrid,
        refine,
        prepare,
        trialDesign,
        measure,
        finalDesign,
        finished
    };

    void addTarget (double frequencyHz, std::size_t at);

    AbsorptionFitScratch scratch;
    AbsorptionBank* bank = nullptr;
    Phase phase = Phase::finished;
    int steps = 0;
    double pathMetres = 0.0, mix = 0.0, sampleRate = 48000.0;
    AirState air;
    std::size_t gridIndex = 0, refineIndex = 1, pointCount = 0, measuredPoint = 0;
    int pass = 0, trialSections = 0, sectionCount = 0;
    ShelfCorners corners;
    std::array<UnitCirclePoint, maxFitPoints> gridPoints {};
    std::array<double, maxFitPoints> errorDb {};
};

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
