// Checks the air's absorption coefficient against the published ISO 9613-1 values and the band-
// smoothed loss over a path: its size for short and extreme paths, its limits on temperature,
// humidity and the band's low tail, and that the fast evaluation gives exactly the numbers of the
// plain formula. Everything the listener hears as "distance" in the high end rests on these numbers.
#include "dsp/AirAbsorption.h"

#include "support/ReferenceAbsorption.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace movanta::dsp;

namespace
{
// Octave bands 63 Hz .. 8 kHz at their exact mid-band frequencies 1000 x 10^(3k/10), as the
// standard's tables are computed.
double exactMidbandHz (int octaveFrom1k) { return 1000.0 * std::pow (10.0, 3.0 * octaveFrom1k / 10.0); }
} // namespace

TEST (AirAbsorption, CoefficientMatchesPublishedTableWithinItsRounding)
{
    struct Row
    {
        double celsius, humidity;
        double dbPerKm[8]; // 63, 125, 250, 500, 1k, 2k, 4k, 8k Hz
    };
    // The published octave-band table at 101.325 kPa (three significant figures above 100 dB/km).
    const Row published[] = {
        { 10.0, 70.0, { 0.1, 0.4, 1.0, 1.9, 3.7, 9.7, 32.8, 117.0 } },
        { 20.0, 70.0, { 0.1, 0.3, 1.1, 2.8, 5.0, 9.0, 22.9, 76.6 } },
        { 30.0, 70.0, { 0.1, 0.3, 1.0, 3.1, 7.4, 12.7, 23.1, 59.3 } },
        { 15.0, 20.0, { 0.3, 0.6, 1.2, 2.7, 8.2, 28.2, 88.8, 202.0 } },
        { 15.0, 50.0, { 0.1, 0.5, 1.2, 2.2, 4.2, 10.8, 36.2, 129.0 } },
        // 20 °C at 50 %: worked out independently from the standard's equations (Python, double
        // precision) and rounded the way the table rounds.
        { 20.0, 50.0, { 0.1, 0.4, 1.3, 2.7, 4.7, 9.9, 29.4, 104.0 } },
    };
    for (const auto& row : published)
        for (int band = 0; band < 8; ++band)
        {
            const double tableValue = row.dbPerKm[band];
            const double halfLastDigit = tableValue >= 100.0 ? 0.5 : 0.05;
            const double f = exactMidbandHz (band - 4);
            EXPECT_NEAR (1000.0 * absorptionDbPerMetre (f, row.celsius, row.humidity), tableValue, halfLastDigit + 1e-9)
                << row.celsius << " °C, " << row.humidity << " %, " << f << " Hz";
        }
}

TEST (AirAbsorption, TemperatureAndHumidityAreHeldAtTheEdgesOfTheModel)
{
    for (const double f : { 125.0, 1000.0, 8000.0 })
    {
        EXPECT_EQ (absorptionDbPerMetre (f, -150.0, 50.0), absorptionDbPerMetre (f, -100.0, 50.0));
        EXPECT_EQ (absorptionDbPerMetre (f, 400.0, 50.0), absorptionDbPerMetre (f, 100.0, 50.0));
        EXPECT_EQ (absorptionDbPerMetre (f, 20.0, -30.0), absorptionDbPerMetre (f, 20.0, 0.0));
        EXPECT_EQ (absorptionDbPerMetre (f, 20.0, 250.0), absorptionDbPerMetre (f, 20.0, 100.0));
        EXPECT_NE (absorptionDbPerMetre (f, 20.0, 0.0), absorptionDbPerMetre (f, 20.0, 100.0));
    }
}

TEST (AirAbsorption, SmoothedLossFollowsThePathAndCapsAtExtremes)
{
    // Over a short path the band average is the pure-tone loss times distance (within the curve's
    // change over +-225 Hz).
    for (const double f : { 2000.0, 4000.0, 8000.0 })
    {
        const double pureTone = 20.0 * absorptionDbPerMetre (f, 20.0, 50.0);
        EXPECT_NEAR (smoothedAttenuationDb (f, 20.0, 20.0, 50.0), pureTone, 0.01 * pureTone) << f;
    }

    EXPECT_NEAR (smoothedAttenuationDb (4000.0, 0.0, 20.0, 50.0), 0.0, 1e-12);

    // Loss grows with path and with frequency.
    double previous = 0.0;
    for (const double metres : { 1.0, 10.0, 100.0, 1000.0 })
    {
        const double loss = smoothedAttenuationDb (6000.0, metres, 20.0, 50.0);
        EXPECT_GT (loss, previous) << metres;
        previous = loss;
    }
    EXPECT_LT (smoothedAttenuationDb (1000.0, 300.0, 20.0, 50.0), smoothedAttenuationDb (3000.0, 300.0, 20.0, 50.0));

    // Every band point saturates at 140 dB; a band entirely in saturation reads 140 dB.
    EXPECT_NEAR (smoothedAttenuationDb (18000.0, 1.0e6, 20.0, 50.0), 140.0, 1e-9);
}

TEST (AirAbsorption, BandBelowOneHertzIsLeftOut)
{
    // At 100 Hz the band reaches down to -125 Hz; only its part above 1 Hz counts, and the result
    // stays a finite, small loss.
    const double low = smoothedAttenuationDb (100.0, 1000.0, 20.0, 50.0);
    EXPECT_TRUE (std::isfinite (low));
    EXPECT_GT (low, 0.0);
    EXPECT_LT (low, 1.0);

    // A band wholly at or below 1 Hz has nothing to average: no loss, never NaN.
    EXPECT_EQ (smoothedAttenuationDb (-300.0, 1000.0, 20.0, 50.0), 0.0);
}

TEST (AirAbsorption, FastEvaluationEqualsThePlainFormulaBitForBit)
{
    for (const double celsius : { -30.0, 0.0, 20.0, 50.0 })
        for (const double humidity : { 0.0, 5.0, 50.0, 100.0 })
            for (const double metres : { 1.0, 37.5, 400.0, 9000.0 })
                for (const double f : { 100.0, 141.42, 1500.0, 4242.6, 10000.0, 18000.0 })
                {
                    EXPECT_EQ (absorptionDbPerMetre (f, celsius, humidity),
                               movanta::reference::absorptionDbPerMetre (f, celsius, humidity));
                    EXPECT_EQ (smoothedAttenuationDb (f, metres, celsius, humidity),
                               movanta::reference::smoothedAttenuationDb (f, metres, celsius, humidity))
                        << f << " Hz, " << metres << " m, " << celsius << " °C, " << humidity << " %";
                }
}
