// Checks the absorption refit that is spread over many samples: a fit done in steps gives the bank
// a fit at once gives, within the step count it promises, at any path and rate; and a bank refitted
// while samples keep coming has, once it reports ready, heard exactly those samples through exactly
// those coefficients, so its output from then on is bit for bit that of a bank fitted at the first
// sample and run on every sample since. Only then is the spreading inaudible.
#include "dsp/AbsorptionRefit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace movanta::dsp;

namespace
{
struct FitScratch
{
    std::vector<double> frequencies, targets, gains;
    std::vector<std::uint8_t> capped;
    AbsorptionFitScratch get() { return { frequencies, targets, gains, capped }; }
};

bool sameBank (const AbsorptionBank& a, const AbsorptionBank& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].b0 != b[i].b0 || a[i].b1 != b[i].b1 || a[i].b2 != b[i].b2 || a[i].a1 != b[i].a1 || a[i].a2 != b[i].a2
            || a[i].z1 != b[i].z1 || a[i].z2 != b[i].z2)
            return false;
    return true;
}

struct Air
{
    double metres, sampleRate, mix;
};
const Air airs[] = { { 3.0, 48000.0, 1.0 },     { 120.0, 48000.0, 1.0 },  { 900.0, 8000.0, 1.0 },
                     { 2500.0, 192000.0, 1.0 }, { 9900.0, 44100.0, 0.5 }, { 400.0, 384000.0, 0.0 } };
} // namespace

TEST (AbsorptionRefit, AFitInStepsIsTheFitAtOnceWithinItsStepCount)
{
    for (const auto& air : airs)
    {
        SCOPED_TRACE (air.metres);
        SCOPED_TRACE (air.sampleRate);
        FitScratch onceScratch, stepScratch;
        AbsorptionBank once {}, stepped {};
        const int sections = fitAbsorptionBank (once, air.metres, 20.0, 50.0, air.mix, air.sampleRate,
                                                onceScratch.get());

        AbsorptionFitJob job (stepScratch.get());
        job.start (stepped, air.metres, 20.0, 50.0, air.mix, air.sampleRate);
        while (! job.step())
            ASSERT_LT (job.stepsTaken(), AbsorptionFitJob::mostSteps);
        EXPECT_LE (job.stepsTaken(), AbsorptionFitJob::mostSteps);
        EXPECT_EQ (job.sections(), sections);
        EXPECT_TRUE (sameBank (stepped, once));
    }
}

TEST (AbsorptionRefit, ARefittedBankHasHeardEverySampleOnceReady)
{
    for (const auto& air : airs)
    {
        SCOPED_TRACE (air.metres);
        FitScratch onceScratch, refitScratch;
        AbsorptionBank once {}, refitted {};
        const int sections = fitAbsorptionBank (once, air.metres, 20.0, 50.0, air.mix, air.sampleRate,
                                                onceScratch.get());
        // Stale coefficients and state in the bank to refit: the refit must not depend on them.
        for (auto& section : refitted)
            section = { 0.5, 0.1, 0.2, -0.3, 0.1, 0.7, -0.2 };

        AbsorptionRefit refit (refitScratch.get());
        refit.start (refitted, air.metres, 20.0, 50.0, air.mix, air.sampleRate);
        int heard = 0;
        for (int n = 0; n < 2048; ++n)
        {
            const auto input = static_cast<float> (std::sin (0.37 * n) + 0.3 * std::sin (2.9 * n));
            const float reference = processCascade (once.data(), sections, input);
            if (! refit.ready())
            {
                refit.hear (input);
                ++heard;
                continue;
            }
            ASSERT_EQ (refit.sections(), sections);
            ASSERT_EQ (processCascade (refitted.data(), refit.sections(), input), reference) << n;
        }
        EXPECT_LE (heard, AbsorptionRefit::readyWithinSamples);
        EXPECT_TRUE (sameBank (refitted, once));
    }
}
