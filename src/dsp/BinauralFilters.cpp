/*
 * Turns a measured horizontal set of head responses into short minimum-phase filters on a fixed
 * grid of directions, plus a fitted interaural-delay curve. Each direction's early part gives a
 * natural-log magnitude per ear, and the raw responses give its interaural delay. Both ears are
 * equalised to the set's circle-averaged power, resampled to the output rate and made
 * minimum-phase. The delay these filters already carry is taken from the measured one before
 * fitting. Grid directions are interpolated across the measured ones and packed four lanes wide.
 */
#include "dsp/BinauralFilters.h"

#include "dsp/Fft.h"
#include "dsp/MinimumPhase.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace movanta::dsp
{
namespace
{
// At 48 kHz the lead is 5 samples, the window 139 samples and its fade 34, so reflections after
// 2.9 ms do not shape the magnitude.
constexpr double onsetLeadSeconds = 0.0001;
constexpr double windowSeconds = 0.0029;
constexpr double windowFadeSeconds = 0.0007;
// Longer than the built-in set's whole responses (11.6 ms), which are therefore measured whole.
constexpr double delayHeadSeconds = 0.012;
constexpr double responseSeconds = 0.0022;
// Below 200 Hz each ear's magnitude is held at its 200 Hz value.
constexpr double lowestHeldHz = 200.0;
// Above 18 kHz, or above 85 % of the data's Nyquist frequency if that is lower, the level falls by
// 40 dB towards 22 kHz or that Nyquist frequency.
constexpr double bandTopHz = 18000.0;
constexpr double fadeEndHz = 22000.0;
constexpr double beyondBandDb = -40.0;
// No equalisation bin may boost more than 40 dB above the least-boosted one.
constexpr double largestBoostDb = 40.0;
constexpr int largestDelayOrder = 8;

// Magnitudes are natural logs, so dB times this gives nepers: 40 dB is about 4.605.
constexpr double nepersPerDb = 0.11512925464970229; // ln (10) / 20

// The last `fade` of `count` samples fall along half a cosine to nothing.
void fadeOut (std::vector<double>& samples, int count, int fade)
{
    // With fade = 3 the factors are about 0.854, 0.5 and 0.146, so they are never exactly 1 or 0.
    for (int n = count - fade; n < count; ++n)
        samples[static_cast<size_t> (n)] *= 0.5 + 0.5 * std::cos (pi * (n - (count - fade) + 1) / (fade + 1));
}

// Where a response first reaches a tenth of its peak.
int onsetOf (const float* response, int length)
{
    float peak = 0.0f;
    for (int n = 0; n < length; ++n)
        peak = std::max (peak, std::abs (response[n]));
    int onset = 0;
    // An all-zero or empty response gives onset 0.
    while (onset < length && std::abs (response[onset]) < 0.1f * peak)
        ++onset;
    return onset;
}

// The response from just before its onset (where it first reaches a tenth of its peak) for
// `windowSeconds`, padded to `size` samples.
std::vector<double> headPartOf (const float* response, int length, double rate, int size)
{
    const int onset = onsetOf (response, length);

    const int start = std::max (0, onset - static_cast<int> (std::lround (onsetLeadSeconds * rate)));
    // The window never exceeds the padded size, and past the response's end the part stays zero.
    const int count = std::min (size, static_cast<int> (std::lround (windowSeconds * rate)));
    std::vector<double> part (static_cast<size_t> (size), 0.0);
    for (int n = 0; n < count && start + n < length; ++n)
        part[static_cast<size_t> (n)] = response[start + n];
    fadeOut (part, count, static_cast<int> (std::lround (windowFadeSeconds * rate)));
    return part;
}

std::vector<double> logMagnitudeOf (const std::vector<double>& samples)
{
    std::vector<std::complex<double>> spectrum (samples.begin(), samples.end());
    fft (spectrum, false);
    // Only bins 0 .. size / 2 are kept, since the input is real; the 1e-9 floor (about -180 dB)
    // keeps the log finite.
    std::vector<double> logMagnitude (spectrum.size() / 2 + 1);
    for (size_t k = 0; k < logMagnitude.size(); ++k)
        logMagnitude[k] = std::log (std::max (std::abs (spectrum[k]), 1.0e-9));
    return logMagnitude;
}

// Each direction's share of the circle: half the gap to each neighbour.
std::vector<double> circleShares (const std::vector<double>& azimuthDegrees)
{
    const size_t count = azimuthDegrees.size();
    std::vector<double> shares (count);
    for (size_t d = 0; d < count; ++d)
    {
        // Azimuths must ascend within one turn, the seam is crossed by shifting 360°, and the
        // shares sum to one. Example: 0, 90, 180 and 270 each get (90 - (-90)) / 720 = 0.25.
        const double previous = azimuthDegrees[(d + count - 1) % count] - (d == 0 ? 360.0 : 0.0);
        const double next = azimuthDegrees[(d + 1) % count] + (d + 1 == count ? 360.0 : 0.0);
        shares[d] = (next - previous) / 720.0;
    }
    return shares;
}

// The mean of `values` over a third of an octave around each bin.
std::vector<double> thirdOctaveMean (const std::vector<double>& values)
{
    std::vector<double> sums (values.size() + 1, 0.0);
    for (size_t k = 0; k < values.size(); ++k)
        sums[k + 1] = sums[k] + values[k];
    std::vector<double> mean (values.size());
    const double halfBand = std::pow (2.0, 1.0 / 6.0);
    for (size_t k = 0; k < values.size(); ++k)
    {
        // For k = 10 the band covers bins 9 .. 11; up to k = 8 it holds k alone.
        const auto low = static_cast<size_t> (std::ceil (static_cast<double> (k) / halfBand));
        const auto high = std::min (values.size() - 1,
                                    static_cast<size_t> (std::floor (static_cast<double> (k) * halfBand)));
        mean[k] = high >= low ? (sums[high + 1] - sums[low]) / static_cast<double> (high + 1 - low) : values[k];
    }
    return mean;
}

// ln of the gain that brings the set's power, averaged over the circle and both ears, to one.
std::vector<double> diffuseEqualisation (const std::vector<std::vector<double>>& logLeft,
                                         const std::vector<std::vector<double>>& logRight,
                                         const std::vector<double>& shares)
{
    // Needs at least one direction; each ear's power is exp (2 ln |H|), weighted by its
    // direction's share.
    const size_t bins = logLeft.front().size();
    std::vector<double> logPower (bins, 0.0);
    for (size_t k = 0; k < bins; ++k)
    {
        double power = 0.0;
        for (size_t d = 0; d < shares.size(); ++d)
            power += shares[d] * 0.5 * (std::exp (2.0 * logLeft[d][k]) + std::exp (2.0 * logRight[d][k]));
        logPower[k] = std::log (std::max (power, 1.0e-18));
    }
    auto gain = thirdOctaveMean (logPower);
    // Multiplying by -0.5 turns smoothed ln power into the ln gain 1 / sqrt (power).
    for (auto& value : gain)
        value *= -0.5;
    // The gain is capped at the smallest gain plus 40 dB, so deep notches are not boosted without
    // bound.
    const double largest = *std::min_element (gain.begin(), gain.end()) + largestBoostDb * nepersPerDb;
    for (auto& value : gain)
        value = std::min (value, largest);
    return gain;
}

// One ear's equalised log magnitude, measured at `dataRate` over `dataBins` bins, read at the bins
// 0 to size / 2 of a `size`-point transform at `rate`.
std::vector<double> magnitudeAtRate (const std::vector<double>& logMagnitude, double dataRate, double rate, int size)
{
    const int dataSize = 2 * (static_cast<int> (logMagnitude.size()) - 1);
    // Interpolates linearly in ln magnitude, with the frequency held within 200 Hz .. Nyquist; k
    // stops at the second-last bin so that k + 1 exists. At 44.1 kHz with 1025 bins, 1000 Hz falls
    // at position 46.44.
    const auto valueAt = [&] (double hz) {
        const double position = std::clamp (hz, lowestHeldHz, dataRate / 2.0) * dataSize / dataRate;
        const auto k = std::min (static_cast<size_t> (position), logMagnitude.size() - 2);
        const double fraction = position - static_cast<double> (k);
        return logMagnitude[k] + fraction * (logMagnitude[k + 1] - logMagnitude[k]);
    };
    const double top = std::min (bandTopHz, 0.85 * dataRate / 2.0);
    // fadeEnd always exceeds top, so the division below never meets zero: at 32 kHz, top is 13.6
    // kHz and fadeEnd is 16 kHz.
    const double fadeEnd = std::min (fadeEndHz, dataRate / 2.0);

    std::vector<double> result (static_cast<size_t> (size / 2 + 1));
    for (size_t k = 0; k < result.size(); ++k)
    {
        const double hz = static_cast<double> (k) * rate / size;
        if (hz <= top)
        {
            result[k] = valueAt (hz);
            continue;
        }
        const double progress = std::min (1.0, (hz - top) / (fadeEnd - top));
        result[k] = valueAt (top) + beyondBandDb * nepersPerDb * (0.5 - 0.5 * std::cos (pi * progress));
    }
    return result;
}

struct PreparedDirection
{
    std::vector<double> left, right;
};

// Cubic Hermite interpolation across the measured directions, their slopes from the neighbours on
// each side (the measured angles need not be evenly spaced).
std::vector<double> responseAt (const std::vector<PreparedDirection>& measured, const std::vector<double>& azimuths,
                                double angleDegrees, bool leftEar)
{
    const int count = static_cast<int> (azimuths.size());
    const auto angleOf = [&] (int index) {
        // Indices wrap, and angleOf adds 360° per wrap so that neighbours across the seam keep
        // continuous angles; the angle must lie in [first, first + 360).
        const int wrapped = ((index % count) + count) % count;
        return azimuths[static_cast<size_t> (wrapped)] + 360.0 * std::floor (static_cast<double> (index) / count);
    };
    const auto responseOf = [&] (int index) -> const std::vector<double>& {
        const auto& direction = measured[static_cast<size_t> (((index % count) + count) % count)];
        return leftEar ? direction.left : direction.right;
    };

    // At or past the last azimuth, lower is the last index, and its upper neighbour is the first
    // azimuth plus 360°.
    int lower = static_cast<int> (std::upper_bound (azimuths.begin(), azimuths.end(), angleDegrees) - azimuths.begin())
                - 1;
    const double t0 = angleOf (lower), t1 = angleOf (lower + 1);
    const double h = t1 - t0;
    const double u = (angleDegrees - t0) / h;
    // Each end's slope is its neighbours' difference over their angle gap, scaled by h into u, so
    // uneven spacing is handled; u = 0 gives p0 and u = 1 gives p1.
    const double slopeScale0 = h / (t1 - angleOf (lower - 1));
    const double slopeScale1 = h / (angleOf (lower + 2) - t0);
    const auto& previous = responseOf (lower - 1);
    const auto& p0 = responseOf (lower);
    const auto& p1 = responseOf (lower + 1);
    const auto& next = responseOf (lower + 2);

    const double h00 = (1.0 + 2.0 * u) * (1.0 - u) * (1.0 - u), h10 = u * (1.0 - u) * (1.0 - u);
    const double h01 = u * u * (3.0 - 2.0 * u), h11 = u * u * (u - 1.0);
    std::vector<double> result (p0.size());
    for (size_t n = 0; n < result.size(); ++n)
        result[n] = h00 * p0[n] + h01 * p1[n] + h10 * slopeScale0 * (p1[n] - previous[n])
                    + h11 * slopeScale1 * (next[n] - p0[n]);
    return result;
}

std::vector<double> asDoubles (const float* samples, int count) { return { samples, samples + count }; }

// How much of a direction's two responses the interaural delay is measured over: both ears from
// their common start to `delayHeadSeconds` past the earlier onset. The delay lies in the head's
// part; a long tail (room, measuring chain) would only make the oversampled correlation slow.
int delayHeadLength (const HorizontalHrirs& set, int direction)
{
    const int onset = std::min (onsetOf (set.leftResponse (direction), set.length),
                                onsetOf (set.rightResponse (direction), set.length));
    // At 44.1 kHz that is 529 samples past the earlier onset.
    return std::min (set.length, onset + static_cast<int> (std::lround (delayHeadSeconds * set.sampleRate)));
}
} // namespace

BinauralFilters prepareBinauralFilters (const HorizontalHrirs& set, double sampleRate)
{
    const int directions = set.directionCount();
    const double dataRate = set.sampleRate;
    // Uses eight times the head window, so the zero-padded spectrum is densely sampled.
    const int dataSize = nextPowerOfTwo (8 * static_cast<int> (std::lround (windowSeconds * dataRate)));

    std::vector<std::vector<double>> logLeft, logRight;
    std::vector<double> measuredDelays, anglesRadians;
    for (int d = 0; d < directions; ++d)
    {
        logLeft.push_back (logMagnitudeOf (headPartOf (set.leftResponse (d), set.length, dataRate, dataSize)));
        logRight.push_back (logMagnitudeOf (headPartOf (set.rightResponse (d), set.length, dataRate, dataSize)));
        const int delayHead = delayHeadLength (set, d);
        measuredDelays.push_back (interauralDelaySeconds (asDoubles (set.leftResponse (d), delayHead),
                                                          asDoubles (set.rightResponse (d), delayHead), dataRate));
        anglesRadians.push_back (set.azimuthDegrees[static_cast<size_t> (d)] * pi / 180.0);
    }

    const auto equalisation = diffuseEqualisation (logLeft, logRight, circleShares (set.azimuthDegrees));
    // averageGainDb, in nepers, is added to every bin, so the circle-averaged power sits at that
    // level.
    const double level = BinauralFilters::averageGainDb * nepersPerDb;

    BinauralFilters filters;
    filters.sampleRate = sampleRate;
    // At 48 kHz, 105.6 samples round up to 4 x 27 = 108 taps.
    const int taps = 4 * static_cast<int> (std::ceil (responseSeconds * sampleRate / 4.0));
    filters.taps = taps;
    const int size = nextPowerOfTwo (std::max (1024, 16 * taps));

    std::vector<PreparedDirection> prepared (static_cast<size_t> (directions));
    std::vector<double> remainingDelays;
    for (int d = 0; d < directions; ++d)
    {
        auto& direction = prepared[static_cast<size_t> (d)];
        for (auto* ear : { &logLeft, &logRight })
        {
            // Works on a copy, so the stored spectra stay as measured; the fade covers the last
            // quarter, 27 of 108 taps.
            auto logMagnitude = (*ear)[static_cast<size_t> (d)];
            for (size_t k = 0; k < logMagnitude.size(); ++k)
                logMagnitude[k] += equalisation[k] + level;
            auto response = minimumPhaseResponse (magnitudeAtRate (logMagnitude, dataRate, sampleRate, size), taps);
            fadeOut (response, taps, taps / 4);
            (ear == &logLeft ? direction.left : direction.right) = std::move (response);
        }
        // The minimum-phase filters carry some interaural delay of their own; only the rest goes
        // to the fit, so both together give the measured delay.
        remainingDelays.push_back (measuredDelays[static_cast<size_t> (d)]
                                   - interauralDelaySeconds (direction.left, direction.right, sampleRate));
    }
    // The order is at most 8 and at most (directions - 1) / 2: 5 directions give 2.
    filters.interauralDelay = fitInterauralDelay (anglesRadians, remainingDelays,
                                                  std::min (largestDelayOrder, (directions - 1) / 2));

    constexpr int grid = BinauralFilters::gridDirections;
    std::vector<PreparedDirection> gridResponses (grid);
    for (int g = 0; g < grid; ++g)
    {
        double angle = g * 360.0 / grid;
        // The angle is brought to -180 .. 180, then lifted by 360° if it lies below the first
        // measured azimuth, so it falls where responseAt needs it.
        if (angle > 180.0)
            angle -= 360.0;
        if (angle < set.azimuthDegrees.front())
            angle += 360.0;
        gridResponses[static_cast<size_t> (g)] = { responseAt (prepared, set.azimuthDegrees, angle, true),
                                                   responseAt (prepared, set.azimuthDegrees, angle, false) };
        // The largest delay magnitude over the grid.
        filters.longestDelaySeconds = std::max (filters.longestDelaySeconds,
                                                std::abs (filters.interauralDelay.secondsAt (angle * pi / 180.0)));
    }

    filters.coefficients.resize (static_cast<size_t> (grid) * static_cast<size_t> (taps));
    for (int g = 0; g < grid; ++g)
    {
        const auto& here = gridResponses[static_cast<size_t> (g)];
        const auto& next = gridResponses[static_cast<size_t> ((g + 1) % grid)];
        for (int k = 0; k < taps; ++k)
        {
            // Taps are stored reversed, with k = 0 holding the last one. The lanes are this left,
            // next left, this right and next right, with the last direction paired with the first.
            const auto n = static_cast<size_t> (taps - 1 - k);
            filters.coefficients[static_cast<size_t> (g * taps + k)] = FourLanes { static_cast<float> (here.left[n]),
                                                                                   static_cast<float> (next.left[n]),
                                                                                   static_cast<float> (here.right[n]),
                                                                                   static_cast<float> (next.right[n]) };
        }
    }
    return filters;
}

std::vector<float> gridResponse (const BinauralFilters& filters, int gridIndex, bool leftEar)
{
    std::vector<float> response (static_cast<size_t> (filters.taps));
    const auto* lanes = filters.direction (gridIndex);
    // Lane 0 or 2 is this grid direction's left or right tap, read back into time order.
    for (int k = 0; k < filters.taps; ++k)
        response[static_cast<size_t> (filters.taps - 1 - k)] = lanes[k][leftEar ? 0 : 2];
    return response;
}
} // namespace movanta::dsp
