// Checks the interaural delay measure and its smooth curve: the delay between two copies of a
// band-limited pulse, one shifted by a known fraction of a sample either way, is found to within a
// tenth of a microsecond (the ear resolves about 10 us; the sixteen-fold finer correlation alone
// would leave up to 0.7 us); a fitted series through samples of a known curve
// gives back that curve between the samples, so the time difference glides between measured
// directions instead of stepping.
#include "dsp/InterauralDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace movanta::dsp;

namespace
{
// A pulse band-limited well below the measure's 1.5 kHz cutoff, centred `centre` samples in.
std::vector<double> pulse (double centre, int length, double rate)
{
    std::vector<double> samples (static_cast<size_t> (length));
    const double width = 0.0004 * rate;
    for (int n = 0; n < length; ++n)
    {
        const double x = (n - centre) / width;
        samples[static_cast<size_t> (n)] = std::exp (-0.5 * x * x);
    }
    return samples;
}
} // namespace

TEST (InterauralDelay, FindsAFractionalDelayBetweenTheEarsWithItsSign)
{
    constexpr double rate = 44100.0;
    for (const double shift : { 29.37, -13.8, 0.0, 0.5 })
    {
        const auto left = pulse (100.0 + shift, 512, rate);
        const auto right = pulse (100.0, 512, rate);
        EXPECT_NEAR (interauralDelaySeconds (left, right, rate), shift / rate, 0.1e-6) << shift << " samples";
    }
}

TEST (InterauralDelay, FittedCurvePassesThroughAKnownCurveBetweenItsSamples)
{
    // A head-like curve of a few harmonics, not quite symmetric, sampled every 5 degrees as a
    // measured set is.
    const auto truth = [] (double angle) {
        return 0.0004 * std::sin (angle) + 0.00005 * std::sin (3.0 * angle) + 0.00001;
    };
    std::vector<double> angles, seconds;
    for (int degrees = -175; degrees <= 180; degrees += 5)
    {
        angles.push_back (degrees * M_PI / 180.0);
        seconds.push_back (truth (angles.back()));
    }
    const auto curve = fitInterauralDelay (angles, seconds, 8);
    for (double degrees = -180.0; degrees <= 180.0; degrees += 0.7)
        EXPECT_NEAR (curve.secondsAt (degrees * M_PI / 180.0), truth (degrees * M_PI / 180.0), 1e-9) << degrees;
}
