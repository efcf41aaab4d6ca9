#include "dsp/AbsorptionFit.h"

#include "dsp/AirAbsorption.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace movanta::dsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr double targetCapDb = 72.0;      // deepest loss the bank is asked to reach
constexpr double refineStepDb = 10.0;     // neighbouring grid targets further apart than this get a midpoint
constexpr double minShelfGainDb = 0.5;    // smaller interval steps are not worth a section
constexpr double maxSectionGainDb = 18.0; // steeper steps are split over several sections
constexpr double maxCorrectionDb = 12.0;  // per point and pass, so one bad point cannot swing the fit
constexpr double shelfQ = 0.72;
// Highest grid frequency and shelf corner, as a fraction of the sample rate: nearer to Nyquist the
// bilinear transform squeezes a shelf, and grid points past Nyquist read the bank's aliased image.
constexpr double bandTopRatio = 0.45;

// The coarse grid: dense where the air's loss bends, up to the top of hearing.
constexpr double coarseGridHz[] = { 100.0,  200.0,   400.0,   800.0,   1500.0,  3000.0,
                                    6000.0, 10000.0, 12000.0, 14000.0, 16000.0, 18000.0 };

UnitCirclePoint unitCirclePoint (double frequencyHz, double sampleRate) noexcept
{
    const double w = 2.0 * pi * frequencyHz / sampleRate;
    return { std::cos (w), std::sin (w), std::cos (2.0 * w), std::sin (2.0 * w) };
}

double sectionResponseDb (const Biquad& q, const UnitCirclePoint& p) noexcept
{
    const double nRe = q.b0 + q.b1 * p.cos1 + q.b2 * p.cos2;
    const double nIm = -(q.b1 * p.sin1 + q.b2 * p.sin2);
    const double dRe = 1.0 + q.a1 * p.cos1 + q.a2 * p.cos2;
    const double dIm = -(q.a1 * p.sin1 + q.a2 * p.sin2);
    return 10.0 * std::log10 ((nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm) + 1e-30);
}

bool sameCoefficients (const Biquad& x, const Biquad& y) noexcept
{
    return x.b0 == y.b0 && x.b1 == y.b1 && x.b2 == y.b2 && x.a1 == y.a1 && x.a2 == y.a2;
}

// A split step is a run of identical sections; each run's response is worked out once.
double responseDb (const Biquad* sections, int sectionCount, const UnitCirclePoint& p) noexcept
{
    double total = 0.0, sectionDb = 0.0;
    for (int s = 0; s < sectionCount; ++s)
    {
        if (s == 0 || ! sameCoefficients (sections[s], sections[s - 1]))
            sectionDb = sectionResponseDb (sections[s], p);
        total += sectionDb;
    }
    return total;
}

void computeShelfCorners (ShelfCorners& corners, const std::vector<double>& frequenciesHz, double sampleRate)
{
    for (std::size_t i = 0; i + 1 < frequenciesHz.size() && i < corners.cosW.size(); ++i)
    {
        const double geometricMean = std::sqrt (frequenciesHz[i] * frequenciesHz[i + 1]);
        const double cornerHz = geometricMean < 20.0 ? 20.0 : std::min (geometricMean, bandTopRatio * sampleRate);
        const double w = 2.0 * pi * cornerHz / sampleRate;
        corners.cosW[i] = std::cos (w);
        corners.sinW[i] = std::sin (w);
    }
}

int designShelves (AbsorptionBank& bank, const ShelfCorners& corners, const std::vector<double>& gainsDb,
                   std::size_t pointCount)
{
    int placed = 0;
    for (std::size_t i = 0; i + 1 < pointCount && placed < absorptionBankSize; ++i)
    {
        const double stepDb = std::abs (gainsDb[i]);
        if (! (stepDb >= minShelfGainDb)) // also skips a step that is not a number
            continue;
        const int runLength = stepDb <= maxSectionGainDb ? 1 : static_cast<int> (std::ceil (stepDb / maxSectionGainDb));
        const double sectionGainDb = gainsDb[i] / runLength;

        // RBJ high shelf.
        const double cosW = corners.cosW[i];
        const double A = std::pow (10.0, sectionGainDb / 40.0);
        const double alpha = corners.sinW[i] / (2.0 * shelfQ);
        const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;
        const double a0 = (A + 1.0) - (A - 1.0) * cosW + twoSqrtAAlpha;

        Biquad shelf;
        shelf.b0 = A * ((A + 1.0) + (A - 1.0) * cosW + twoSqrtAAlpha) / a0;
        shelf.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW) / a0;
        shelf.b2 = A * ((A + 1.0) + (A - 1.0) * cosW - twoSqrtAAlpha) / a0;
        shelf.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW) / a0;
        shelf.a2 = ((A + 1.0) - (A - 1.0) * cosW - twoSqrtAAlpha) / a0;

        // A run that would pass the 32nd section is cut there.
        for (int j = 0; j < runLength && placed < absorptionBankSize; ++j)
            bank[static_cast<std::size_t> (placed++)] = shelf;
    }
    return placed;
}
} // namespace

void reserveAbsorptionFitScratch (AbsorptionFitScratch scratch)
{
    scratch.frequenciesHz.reserve (maxFitPoints);
    scratch.targetsDb.reserve (maxFitPoints);
    scratch.gainsDb.reserve (maxFitPoints);
    scratch.capped.reserve (maxFitPoints);
}

int designShelfBank (AbsorptionBank& bank, const std::vector<double>& frequenciesHz, const std::vector<double>& gainsDb,
                     double sampleRate)
{
    ShelfCorners corners;
    computeShelfCorners (corners, frequenciesHz, sampleRate);
    return designShelves (bank, corners, gainsDb, std::min (frequenciesHz.size(), std::size_t (maxFitPoints)));
}

double bankResponseDb (const Biquad* sections, int sectionCount, double frequencyHz, double sampleRate) noexcept
{
    return responseDb (sections, sectionCount, unitCirclePoint (frequencyHz, sampleRate));
}

AbsorptionFitJob::AbsorptionFitJob (AbsorptionFitScratch fitScratch) noexcept : scratch (fitScratch) {}

void AbsorptionFitJob::start (AbsorptionBank& bankToFit, double path, double temperatureCelsius, double humidityPercent,
                              double airEqMix, double rate)
{
    bank = &bankToFit;
    pathMetres = path;
    sampleRate = rate;
    air = airStateFor (temperatureCelsius, humidityPercent);
    mix = std::clamp (airEqMix, 0.0, 1.0);
    scratch.frequenciesHz.clear();
    scratch.targetsDb.clear();
    scratch.capped.clear();
    phase = Phase::coarseGrid;
    steps = 0;
    gridIndex = 0;
    refineIndex = 1;
    pass = 0;
}

// The loss the bank should show at a frequency, inserted into the grid at `at`: the air's loss (held
// at the cap) blended on magnitude with a flat response by the mix.
void AbsorptionFitJob::addTarget (double frequencyHz, std::size_t at)
{
    const double airLossDb = smoothedAttenuationDb (frequencyHz, pathMetres, air);
    const double g = std::pow (10.0, -std::min (airLossDb, targetCapDb) / 20.0);
    const auto offset = static_cast<std::ptrdiff_t> (at);
    scratch.frequenciesHz.insert (scratch.frequenciesHz.begin() + offset, frequencyHz);
    scratch.targetsDb.insert (scratch.targetsDb.begin() + offset, -20.0 * std::log10 (mix * g + (1.0 - mix) + 1e-30));
    scratch.capped.insert (scratch.capped.begin() + offset, airLossDb >= targetCapDb ? 1 : 0);
}

bool AbsorptionFitJob::step()
{
    auto& f = scratch.frequenciesHz;
    auto& target = scratch.targetsDb;
    auto& gain = scratch.gainsDb;

    ++steps;
    switch (phase)
    {
        case Phase::coarseGrid:
        {
            // Grid points at or above 0.45 x the sample rate are left out: there a bank's response
            // is that of its aliased image, and correcting against it would wreck the fit inside the
            // audible band. The refinement below only inserts geometric means of kept neighbours, so
            // it cannot reintroduce them; from 44.1 kHz up the whole coarse grid is kept.
            const double gridHz = coarseGridHz[gridIndex];
            if (gridHz >= bandTopRatio * sampleRate)
            {
                phase = Phase::refine;
                break;
            }
            addTarget (gridHz, f.size());
            if (++gridIndex == std::size (coarseGridHz))
                phase = Phase::refine;
            break;
        }
        case Phase::refine:
        {
            // Refine where the curve is steep: always at the lowest such pair. Pairs below an
            // insertion were already checked and are unchanged, so the scan resumes at the new point.
            // One insertion per step.
            while (f.size() < static_cast<std::size_t> (maxFitPoints) && refineIndex < f.size())
            {
                if (std::abs (target[refineIndex] - target[refineIndex - 1]) <= refineStepDb)
                {
                    ++refineIndex;
                    continue;
                }
                addTarget (std::sqrt (f[refineIndex - 1] * f[refineIndex]), refineIndex);
                return false;
            }
            phase = Phase::prepare;
            break;
        }
        case Phase::prepare:
        {
            pointCount = f.size();
            // Start from the plain steps between neighbouring targets (negative: cuts).
            gain.assign (pointCount, 0.0);
            for (std::size_t k = 0; k + 1 < pointCount; ++k)
                gain[k] = target[k] - target[k + 1];

            computeShelfCorners (corners, f, sampleRate);
            for (std::size_t m = 0; m < pointCount; ++m)
                gridPoints[m] = unitCirclePoint (f[m], sampleRate);
            errorDb.fill (0.0);
            phase = pointCount > 0 ? Phase::trialDesign : Phase::finalDesign;
            break;
        }
        case Phase::trialDesign:
            // Neighbouring shelves overlap, so the plain steps miss the target; measure the trial
            // cascade and push each interval's gain by the change in error across it. The trial
            // banks are built in `bank` itself, which the final design overwrites.
            trialSections = designShelves (*bank, corners, gain, pointCount);
            measuredPoint = 0;
            phase = Phase::measure;
            break;
        case Phase::measure:
        {
            // Saturated points copy the error below them: no correction is attempted where the air
            // has already taken everything.
            const std::size_t m = measuredPoint;
            if (scratch.capped[m])
                errorDb[m] = m == 0 ? 0.0 : errorDb[m - 1];
            else
                errorDb[m] = std::clamp (-responseDb (bank->data(), trialSections, gridPoints[m]) - target[m],
                                         -maxCorrectionDb, maxCorrectionDb);
            if (++measuredPoint < pointCount)
                break;

            gain[0] += errorDb[0];
            for (std::size_t k = 1; k < pointCount; ++k)
                gain[k] += errorDb[k] - errorDb[k - 1];
            phase = ++pass < fitCorrectionPasses ? Phase::trialDesign : Phase::finalDesign;
            break;
        }
        case Phase::finalDesign:
            sectionCount = designShelves (*bank, corners, gain, pointCount);
            std::fill (bank->begin() + sectionCount, bank->end(), Biquad {});
            phase = Phase::finished;
            break;
        case Phase::finished:
            --steps;
            break;
    }
    return phase == Phase::finished;
}

int fitAbsorptionBank (AbsorptionBank& bank, double pathMetres, double temperatureCelsius, double humidityPercent,
                       double airEqMix, double sampleRate, AbsorptionFitScratch scratch)
{
    AbsorptionFitJob job (scratch);
    job.start (bank, pathMetres, temperatureCelsius, humidityPercent, airEqMix, sampleRate);
    while (! job.step())
    {}
    return job.sections();
}
} // namespace movanta::dsp
