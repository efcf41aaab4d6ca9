// Checks the per-sample filter cascade the absorption banks run through: a sine fed through a fitted
// bank comes out with the level the bank's analytic response predicts, an empty bank is an exact
// pass-through, and the output is exactly that of the plain section-by-section cascade, alone and
// when an old and a new bank run together during a crossfade. A mismatch here means the listener
// hears a different tone than the fit designed.
#include "dsp/AbsorptionFit.h"
#include "dsp/BiquadCascade.h"

#include "support/ReferenceAbsorption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace movanta::dsp;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct FittedBank
{
    AbsorptionBank bank {};
    int sections = 0;

    FittedBank (double metres, double sampleRate)
    {
        std::vector<double> f, t, g;
        std::vector<std::uint8_t> c;
        sections = fitAbsorptionBank (bank, metres, 20.0, 50.0, 1.0, sampleRate, { f, t, g, c });
    }
};

// Level in dB of a sine after the cascade, relative to the unit-amplitude input: one second to let
// the lowest shelves settle, then a projection on the tone over a whole number of cycles.
double measuredGainDb (AbsorptionBank bank, int sections, double frequencyHz, double sampleRate)
{
    const int settle = static_cast<int> (sampleRate);
    const int window = static_cast<int> (sampleRate); // integer Hz: a whole number of cycles
    double re = 0.0, im = 0.0;
    for (int n = 0; n < settle + window; ++n)
    {
        const double phase = 2.0 * pi * frequencyHz * n / sampleRate;
        const float y = processCascade (bank.data(), sections, static_cast<float> (std::sin (phase)));
        if (n >= settle)
        {
            re += y * std::sin (phase);
            im += y * std::cos (phase);
        }
    }
    const double amplitude = 2.0 * std::sqrt (re * re + im * im) / window;
    return 20.0 * std::log10 (amplitude);
}
} // namespace

TEST (BiquadCascade, MeasuredSineLevelMatchesTheAnalyticResponse)
{
    const double sampleRate = 48000.0;
    for (const double metres : { 30.0, 300.0 })
    {
        const FittedBank fitted (metres, sampleRate);
        ASSERT_GT (fitted.sections, 0);
        for (const double f : { 250.0, 1000.0, 4000.0, 9000.0, 15000.0 })
        {
            const double analytic = bankResponseDb (fitted.bank.data(), fitted.sections, f, sampleRate);
            EXPECT_NEAR (measuredGainDb (fitted.bank, fitted.sections, f, sampleRate), analytic, 0.05)
                << metres << " m, " << f << " Hz";
        }
    }
}

TEST (BiquadCascade, EmptyBankPassesTheSampleUnchanged)
{
    AbsorptionBank bank {};
    for (const float x : { 0.0f, 1.0f, -0.3333333f, 1.0e-30f, 12345.678f })
        EXPECT_EQ (processCascade (bank.data(), 0, x), x);
}

TEST (BiquadCascade, AloneAndInPairsGivesExactlyThePlainCascade)
{
    // The output is defined to the bit (double inside a section, float between sections); running
    // two banks together during a crossfade must not change either of them.
    const double sampleRate = 44100.0;
    const FittedBank near (20.0, sampleRate), far (800.0, sampleRate);
    ASSERT_NE (near.sections, far.sections);

    AbsorptionBank plainOld = near.bank, plainNew = far.bank;
    AbsorptionBank aloneOld = near.bank;
    AbsorptionBank pairOld = near.bank, pairNew = far.bank;
    std::uint32_t noise = 1;
    for (int n = 0; n < 5000; ++n)
    {
        noise = noise * 1664525u + 1013904223u;
        const float x = static_cast<float> (noise >> 8) / 8388608.0f - 1.0f;
        const float expectedOld = movanta::reference::filterSample (plainOld.data(), near.sections, x);
        const float expectedNew = movanta::reference::filterSample (plainNew.data(), far.sections, x);
        ASSERT_EQ (processCascade (aloneOld.data(), near.sections, x), expectedOld) << n;
        float yOld = 0.0f, yNew = 0.0f;
        processCascadePair (pairOld.data(), near.sections, pairNew.data(), far.sections, x, yOld, yNew);
        ASSERT_EQ (yOld, expectedOld) << n;
        ASSERT_EQ (yNew, expectedNew) << n;
    }
}
