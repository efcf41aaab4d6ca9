// Checks the shelf fit that turns the air's loss into a filter bank: that the bank reaches its
// targets over paths from metres to kilometres and across the weather, that flat and very short
// paths give no filtering, that steep steps are split and the bank stops at 32 sections, that at low
// sample rates nothing is fitted or placed at or above 0.45 x the rate and the top of the band loses
// no more than the air would, that the fit never grows its reserved lists, and that from 44.1 kHz up
// it gives exactly the coefficients of the plain algorithm.
#include "dsp/AbsorptionFit.h"

#include "support/ReferenceAbsorption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace movanta::dsp;

namespace
{
struct Fit : ::testing::Test
{
    std::vector<double> frequencies, targets, gains;
    std::vector<std::uint8_t> capped;
    AbsorptionBank bank {};
    int sections = 0;

    void SetUp() override { reserveAbsorptionFitScratch (scratch()); }

    AbsorptionFitScratch scratch() { return { frequencies, targets, gains, capped }; }

    int fit (double metres, double celsius, double humidity, double mix, double sampleRate)
    {
        sections = fitAbsorptionBank (bank, metres, celsius, humidity, mix, sampleRate, scratch());
        return sections;
    }

    double fittedLossDb (double frequencyHz, double sampleRate) const
    {
        return -bankResponseDb (bank.data(), sections, frequencyHz, sampleRate);
    }
};

// Frequency at which a single high shelf is at half its full gain in dB: its corner.
double shelfCornerHz (const Biquad& shelf, double sampleRate)
{
    const double fullDb = bankResponseDb (&shelf, 1, 0.5 * sampleRate, sampleRate);
    double lo = 1.0, hi = 0.5 * sampleRate;
    for (int i = 0; i < 60; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        const double db = bankResponseDb (&shelf, 1, mid, sampleRate);
        (std::abs (db) < std::abs (0.5 * fullDb) ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}
} // namespace

TEST_F (Fit, ReachesTheTargetAtEveryUncappedGridPoint)
{
    // Three clamped correction passes, the 0.5 dB floor on a shelf and the end points that no
    // interval's gain can move leave a residue that grows where the loss is steep; the bound
    // follows it (1.5 dB plus a fifth of the target). On average the passes must do much better
    // than the plain steps between targets (1.1 to 1.5 dB over this table).
    struct Air
    {
        double celsius, humidity;
    };
    const Air weather[] = { { 20.0, 50.0 }, { -10.0, 20.0 }, { 0.0, 80.0 },
                            { 35.0, 65.0 }, { 50.0, 5.0 },   { -30.0, 100.0 } };
    // 22.05 kHz keeps only the grid below 0.45 x its rate; what it fits must be fitted as well as at 48 kHz.
    for (const double sampleRate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        double errorSum = 0.0;
        int points = 0;
        for (const Air air : weather)
            for (const double metres : { 3.0, 10.0, 30.0, 100.0, 300.0, 1000.0, 3000.0 })
            {
                fit (metres, air.celsius, air.humidity, 1.0, sampleRate);
                for (std::size_t m = 0; m < frequencies.size(); ++m)
                {
                    if (capped[m])
                        continue;
                    const double error = std::abs (fittedLossDb (frequencies[m], sampleRate) - targets[m]);
                    EXPECT_LE (error, 1.5 + 0.2 * targets[m])
                        << frequencies[m] << " Hz, " << metres << " m, " << air.celsius << " °C, " << air.humidity
                        << " %, rate " << sampleRate;
                    errorSum += error;
                    ++points;
                }
            }
        EXPECT_LT (errorSum / points, 0.7) << "rate " << sampleRate;
    }
}

TEST_F (Fit, FlatMixAndShortPathsGiveNoSection)
{
    // A flat mix, a path too short for any step to reach 0.5 dB, and inputs that are not numbers
    // (which must not reach an integer section count) all leave a pass-through bank.
    struct Case
    {
        double metres, mix;
    };
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    for (const Case c : { Case { 500.0, 0.0 }, Case { 500.0, -0.2 }, Case { 1.0, 1.0 }, Case { 0.0, 1.0 },
                          Case { notANumber, 1.0 }, Case { 500.0, notANumber } })
    {
        ASSERT_GT (fit (3000.0, 20.0, 50.0, 1.0, 48000.0), 0); // leaves a full bank behind
        EXPECT_EQ (fit (c.metres, 20.0, 50.0, c.mix, 48000.0), 0) << c.metres << " m, mix " << c.mix;
        for (const Biquad& s : bank)
            EXPECT_TRUE (s.b0 == 1.0 && s.b1 == 0.0 && s.b2 == 0.0 && s.a1 == 0.0 && s.a2 == 0.0 && s.z1 == 0.0
                         && s.z2 == 0.0);
    }
}

TEST_F (Fit, FirstShelvesOfAGrowingPathSitAtTheTopOfTheBand)
{
    ASSERT_GT (fit (5.0, 20.0, 50.0, 1.0, 48000.0), 0);
    for (int s = 0; s < sections; ++s)
        EXPECT_GT (shelfCornerHz (bank[static_cast<std::size_t> (s)], 48000.0), 5000.0);
}

TEST (ShelfBank, StepsAbove18DbAreSplitIntoEqualShelvesAtOneCorner)
{
    struct Case
    {
        double stepDb;
        int sections;
    };
    const double sampleRate = 48000.0;
    for (const Case c : { Case { 0.4, 0 }, Case { -0.5, 1 }, Case { -18.0, 1 }, Case { -18.5, 2 }, Case { -40.0, 3 },
                          Case { -72.0, 4 }, Case { 25.0, 2 } })
    {
        AbsorptionBank bank {};
        const int placed = designShelfBank (bank, { 1000.0, 4000.0 }, { c.stepDb, 0.0 }, sampleRate);
        ASSERT_EQ (placed, c.sections) << c.stepDb;
        if (placed == 0)
            continue;
        for (int s = 1; s < placed; ++s)
        {
            EXPECT_EQ (bank[static_cast<std::size_t> (s)].b0, bank[0].b0);
            EXPECT_EQ (bank[static_cast<std::size_t> (s)].a1, bank[0].a1);
        }
        // Together the run carries the whole step above its corner, none below it.
        EXPECT_NEAR (bankResponseDb (bank.data(), placed, 20.0, sampleRate), 0.0, 0.05) << c.stepDb;
        EXPECT_NEAR (bankResponseDb (bank.data(), placed, 0.5 * sampleRate, sampleRate), c.stepDb, 0.05) << c.stepDb;
        EXPECT_NEAR (shelfCornerHz (bank[0], sampleRate), 2000.0, 1.0) << c.stepDb;
    }
}

TEST (ShelfBank, StopsAtThirtyTwoSectionsEvenInsideARun)
{
    // Ten steps of 60 dB would need 40 sections: the eighth run is cut after two of its four.
    std::vector<double> grid, gains;
    for (int i = 0; i < 11; ++i)
    {
        grid.push_back (100.0 * std::pow (1.5, i));
        gains.push_back (i < 10 ? -60.0 : 0.0);
    }
    AbsorptionBank bank {};
    ASSERT_EQ (designShelfBank (bank, grid, gains, 48000.0), 32);
    EXPECT_NEAR (shelfCornerHz (bank[31], 48000.0), std::sqrt (grid[7] * grid[8]), 1.0);
}

TEST (ShelfBank, CornersStayBetween20HzAndTheTopLimit)
{
    const double sampleRate = 22050.0;
    AbsorptionBank bank {};
    ASSERT_EQ (designShelfBank (bank, { 5.0, 10.0, 15000.0, 30000.0 }, { -6.0, 0.0, -6.0, 0.0 }, sampleRate), 2);
    EXPECT_NEAR (shelfCornerHz (bank[0], sampleRate), 20.0, 0.5);
    EXPECT_NEAR (shelfCornerHz (bank[1], sampleRate), 0.45 * sampleRate, 1.0);
}

TEST_F (Fit, AtLowSampleRatesNothingIsFittedOrPlacedAboveTheTopLimit)
{
    for (const double sampleRate : { 22050.0, 32000.0 })
        for (const double metres : { 10.0, 100.0, 1000.0 })
        {
            fit (metres, 20.0, 50.0, 1.0, sampleRate);
            ASSERT_FALSE (frequencies.empty());
            EXPECT_LT (frequencies.back(), 0.45 * sampleRate) << sampleRate << " Hz, " << metres << " m";
            for (int s = 0; s < sections; ++s)
                EXPECT_LE (shelfCornerHz (bank[static_cast<std::size_t> (s)], sampleRate), 0.45 * sampleRate + 1.0);
        }
}

TEST_F (Fit, AtLowSampleRatesTheTopOfTheBandLosesNoMoreThanTheAir)
{
    // Fitting grid points above 0.45 x the rate corrects against the bank's aliased image: at
    // 22.05 kHz over 100 m of mild air the old grid took about 46 dB off 10 kHz, where the air
    // takes 12.5 dB.
    const auto old = movanta::reference::fitBank (100.0, 20.0, 65.0, 1.0, 22050.0);
    const double air10k = movanta::reference::smoothedAttenuationDb (10000.0, 100.0, 20.0, 65.0);
    EXPECT_GT (-movanta::reference::responseDb (old.bank.data(), old.sections, 10000.0, 22050.0), air10k + 30.0);

    // Now, between the top grid point and the Nyquist frequency, the shelves' plateau stays at or
    // below the air's own loss, give or take the top point's residue.
    for (const double sampleRate : { 22050.0, 32000.0 })
        for (const double celsius : { -20.0, 10.0, 20.0, 40.0 })
            for (const double humidity : { 10.0, 65.0, 90.0 })
                for (const double metres : { 18.0, 100.0, 500.0, 1500.0, 6000.0 })
                {
                    fit (metres, celsius, humidity, 1.0, sampleRate);
                    const auto above = std::lower_bound (frequencies.begin(), frequencies.end(), 0.45 * sampleRate);
                    ASSERT_NE (above, frequencies.begin());
                    for (double f = *(above - 1); f < 0.5 * sampleRate; f *= 1.02)
                        EXPECT_LE (fittedLossDb (f, sampleRate),
                                   movanta::reference::smoothedAttenuationDb (f, metres, celsius, humidity) + 2.0)
                            << f << " Hz, " << metres << " m, " << celsius << " °C, " << humidity << " %, rate "
                            << sampleRate;
                }
}

TEST_F (Fit, LongPathsRefineTheGridWithoutGrowingTheLists)
{
    const double* storage[] = { frequencies.data(), targets.data(), gains.data() };
    const auto* cappedStorage = capped.data();
    std::size_t largest = 0;
    for (const double metres : { 2.0, 50.0, 400.0, 3300.0, 9000.0 })
        for (const double celsius : { -15.0, 20.0 })
            for (const double sampleRate : { 22050.0, 48000.0, 192000.0 })
            {
                fit (metres, celsius, 80.0, 1.0, sampleRate);
                largest = std::max (largest, frequencies.size());
                EXPECT_LE (frequencies.size(), 28u);
                EXPECT_TRUE (std::is_sorted (frequencies.begin(), frequencies.end()));
                EXPECT_EQ (frequencies.data(), storage[0]);
                EXPECT_EQ (targets.data(), storage[1]);
                EXPECT_EQ (gains.data(), storage[2]);
                EXPECT_EQ (capped.data(), cappedStorage);
            }
    EXPECT_GT (largest, 18u); // steep stretches of the curve gained points
}

TEST_F (Fit, EqualsThePlainAlgorithmBitForBitFrom44kHzUp)
{
    struct Air
    {
        double celsius, humidity;
    };
    for (const double sampleRate : { 44100.0, 48000.0, 88200.0, 192000.0 })
        for (const Air air : { Air { 20.0, 50.0 }, Air { -30.0, 0.0 }, Air { 50.0, 100.0 }, Air { 5.0, 12.5 } })
            for (const double metres : { 1.0, 4.0, 25.0, 180.0, 1500.0, 9900.0 })
                for (const double mix : { 0.0, 0.35, 1.0 })
                {
                    fit (metres, air.celsius, air.humidity, mix, sampleRate);
                    const auto expected = movanta::reference::fitBank (metres, air.celsius, air.humidity, mix,
                                                                       sampleRate);
                    ASSERT_EQ (sections, expected.sections);
                    for (std::size_t s = 0; s < bank.size(); ++s)
                    {
                        const Biquad& got = bank[s];
                        const Biquad& want = expected.bank[s];
                        ASSERT_TRUE (got.b0 == want.b0 && got.b1 == want.b1 && got.b2 == want.b2 && got.a1 == want.a1
                                     && got.a2 == want.a2 && got.z1 == 0.0 && got.z2 == 0.0)
                            << "section " << s << " at " << metres << " m, " << sampleRate << " Hz, mix " << mix;
                    }
                    ASSERT_EQ (frequencies, expected.f);
                    ASSERT_EQ (targets, expected.target);
                    ASSERT_EQ (gains, expected.gain);
                }
}
