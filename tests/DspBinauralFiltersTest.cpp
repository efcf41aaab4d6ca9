// Checks the built-in head made ready for a session, against the measurements themselves: the
// level difference between the ears around 1, 2, 4 and 8 kHz at measured directions is the measured
// pair's (from a DFT summed directly over the embedded responses, at their own rate), so the
// equalisation, the minimum-phase step and the change of rate keep the cues; the time-difference
// curve gives the measured head's delay from its cross-correlation, and is zero ahead, so a source
// ahead is centred; the same direction prepared at 44.1 and at 96 kHz has the same spectrum (the
// rate change reads the magnitude, it does not alias it); and the responses are as long as
// intended at the lowest and highest rates, and finite.
#include "dsp/BinauralFilters.h"
#include "dsp/InterauralDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace movanta::dsp;

namespace
{
// |H|^2 of `response` at one frequency, from its transform summed directly.
double powerAt (const std::vector<double>& response, double rate, double hz)
{
    std::complex<double> sum;
    for (size_t n = 0; n < response.size(); ++n)
        sum += response[n] * std::polar (1.0, -2.0 * M_PI * hz * static_cast<double> (n) / rate);
    return std::norm (sum);
}

// The mean of a level in dB over a band, every 10 Hz.
template <typename LevelDb>
double meanOverBand (double lowHz, double highHz, LevelDb levelDb)
{
    double sum = 0.0;
    int count = 0;
    for (double hz = lowHz; hz <= highHz; hz += 10.0, ++count)
        sum += levelDb (hz);
    return sum / count;
}

// A measured response as it left the measuring chain: the head's part comes first and both ears'
// onsets lie within the first 1.6 ms; after 4.5 ms only the loudspeaker and the room ring on.
std::vector<double> measured (const HorizontalHrirs& set, int direction, bool leftEar, double seconds = 0.0045)
{
    const float* samples = leftEar ? set.leftResponse (direction) : set.rightResponse (direction);
    return { samples, samples + std::min (set.length, static_cast<int> (seconds * set.sampleRate)) };
}

std::vector<double> prepared (const BinauralFilters& filters, int gridIndex, bool leftEar)
{
    const auto response = gridResponse (filters, gridIndex, leftEar);
    return { response.begin(), response.end() };
}

int gridIndexOf (double degrees) { return static_cast<int> (std::lround (degrees + 360.0)) % 360; }
} // namespace

TEST (BinauralFilters, KeepTheMeasuredLevelDifferenceAcrossTheSpectrum)
{
    // The level difference frequency by frequency (in dB, averaged over a third of an octave): the
    // equalisation is the same for both ears, so it must leave this exactly as measured.
    const auto& set = builtInHrirs();
    ASSERT_EQ (set.directionCount(), 72);
    const auto filters = prepareBinauralFilters (set, 48000.0);
    const auto levelDifferenceDb = [] (const std::vector<double>& left, const std::vector<double>& right, double rate,
                                       double centreHz) {
        return meanOverBand (centreHz / 1.12, centreHz * 1.12, [&] (double hz) {
            return 10.0 * std::log10 (powerAt (right, rate, hz) / powerAt (left, rate, hz));
        });
    };
    double worst = 0.0;
    for (int d = 0; d < set.directionCount(); d += 3)
        for (const double centreHz : { 1000.0, 2000.0, 4000.0, 8000.0 })
        {
            const double angle = set.azimuthDegrees[static_cast<size_t> (d)];
            const double expected = levelDifferenceDb (measured (set, d, true), measured (set, d, false),
                                                       set.sampleRate, centreHz);
            const int g = gridIndexOf (angle);
            const double actual = levelDifferenceDb (prepared (filters, g, true), prepared (filters, g, false), 48000.0,
                                                     centreHz);
            EXPECT_NEAR (actual, expected, 1.0) << angle << " degrees, " << centreHz << " Hz";
            worst = std::max (worst, std::abs (actual - expected));
        }
    std::cout << "largest level difference off the measurements: " << worst << " dB\n";
}

TEST (BinauralFilters, TimeDifferenceIsTheMeasuredHeadsAndZeroAhead)
{
    const auto& set = builtInHrirs();
    const auto filters = prepareBinauralFilters (set, 48000.0);
    EXPECT_NEAR (filters.interauralDelay.secondsAt (0.0), 0.0, 1e-6);
    EXPECT_NEAR (filters.interauralDelay.secondsAt (M_PI), 0.0, 20e-6);

    // The delay the renderer applies plus what the minimum-phase pair keeps of its own is the
    // measured pair's (both by cross-correlation below 1.5 kHz).
    for (int d = 0; d < set.directionCount(); d += 6)
    {
        const double angle = set.azimuthDegrees[static_cast<size_t> (d)];
        const int g = gridIndexOf (angle);
        const double measuredDelay = interauralDelaySeconds (measured (set, d, true, 1.0),
                                                             measured (set, d, false, 1.0), set.sampleRate);
        const double rendered = filters.interauralDelay.secondsAt (angle * M_PI / 180.0)
                                + interauralDelaySeconds (prepared (filters, g, true), prepared (filters, g, false),
                                                          48000.0);
        EXPECT_NEAR (rendered, measuredDelay, 15e-6) << angle << " degrees";
    }
    const double right = filters.interauralDelay.secondsAt (M_PI / 2.0);
    EXPECT_GT (right, 0.6e-3);
    EXPECT_LT (right, 0.75e-3);
    EXPECT_NEAR (filters.interauralDelay.secondsAt (-M_PI / 2.0), -right, 1e-6);
}

TEST (BinauralFilters, SpectrumDoesNotDependOnTheRateAndResponsesAreAsLongAsIntended)
{
    const auto& set = builtInHrirs();
    const auto at44 = prepareBinauralFilters (set, 44100.0);
    const auto at96 = prepareBinauralFilters (set, 96000.0);
    for (const int g : { 0, 45, 120, 270 })
        for (const bool left : { true, false })
            for (const double low : { 500.0, 2000.0, 8000.0, 12000.0 })
            {
                const auto a = prepared (at44, g, left), b = prepared (at96, g, left);
                const double difference = meanOverBand (low, 1.25 * low, [&] (double hz) {
                    return 10.0 * std::log10 (powerAt (b, 96000.0, hz) / powerAt (a, 44100.0, hz));
                });
                EXPECT_NEAR (difference, 0.0, 0.5) << g << " degrees, " << low << " Hz";
            }

    for (const double rate : { 8000.0, 384000.0 })
    {
        const auto filters = prepareBinauralFilters (set, rate);
        EXPECT_EQ (filters.taps, 4 * static_cast<int> (std::ceil (0.0022 * rate / 4.0)));
        for (const auto& lanes : filters.coefficients)
            for (int lane = 0; lane < 4; ++lane)
                ASSERT_TRUE (std::isfinite (lanes[lane]));
    }
}
