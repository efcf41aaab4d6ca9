#pragma once

// The two cues a listener takes a source's direction from, measured on a pair of ear signals the
// way psychoacoustics defines them: the interaural time difference as the lag of the peak of the
// ears' cross-correlation below 1.5 kHz (where the ear follows the waveform's timing), and the
// interaural level difference as the ratio of the ears' energies between 4 and 8 kHz (where the head
// casts its shadow). Plain time-domain filters (Blackman-windowed sinc kernels) and sums, so the
// measures share nothing with the plug-in's own transforms.
#include <algorithm>
#include <cmath>
#include <vector>

namespace movanta::test
{
inline std::vector<double> lowPassKernel (double cutoffHz, double rate, int taps = 255)
{
    constexpr double pi = 3.14159265358979323846;
    std::vector<double> kernel (static_cast<size_t> (taps));
    const int centre = taps / 2;
    const double normalised = cutoffHz / rate;
    for (int n = 0; n < taps; ++n)
    {
        const double x = n - centre;
        const double sinc = x == 0.0 ? 2.0 * normalised : std::sin (2.0 * pi * normalised * x) / (pi * x);
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * n / (taps - 1))
                              + 0.08 * std::cos (4.0 * pi * n / (taps - 1));
        kernel[static_cast<size_t> (n)] = sinc * window;
    }
    return kernel;
}

inline std::vector<double> bandPassKernel (double lowHz, double highHz, double rate)
{
    auto kernel = lowPassKernel (highHz, rate);
    const auto below = lowPassKernel (lowHz, rate);
    for (size_t n = 0; n < kernel.size(); ++n)
        kernel[n] -= below[n];
    return kernel;
}

// `count` samples from `start` of `signal` through a centred kernel (samples outside read as 0).
inline std::vector<double> filtered (const std::vector<float>& signal, long start, int count,
                                     const std::vector<double>& kernel)
{
    const long centre = static_cast<long> (kernel.size() / 2);
    std::vector<double> out (static_cast<size_t> (count), 0.0);
    for (int i = 0; i < count; ++i)
    {
        double sum = 0.0;
        for (size_t k = 0; k < kernel.size(); ++k)
        {
            const long index = start + i + centre - static_cast<long> (k);
            if (index >= 0 && index < static_cast<long> (signal.size()))
                sum += kernel[k] * signal[static_cast<size_t> (index)];
        }
        out[static_cast<size_t> (i)] = sum;
    }
    return out;
}

// How much later the left ear hears than the right, in seconds (positive: the source is on the
// right), over `count` samples from `start`; searched within +-1 ms.
inline double interauralTimeDifference (const std::vector<float>& left, const std::vector<float>& right, double rate,
                                        long start, int count)
{
    const auto kernel = lowPassKernel (1500.0, rate);
    const auto l = filtered (left, start, count, kernel);
    const auto r = filtered (right, start, count, kernel);
    const int reach = static_cast<int> (0.001 * rate) + 1;
    std::vector<double> correlation (static_cast<size_t> (2 * reach + 1), 0.0);
    for (int lag = -reach; lag <= reach; ++lag)
    {
        double sum = 0.0;
        for (int n = std::max (0, -lag); n < count && n + lag < count; ++n)
            sum += l[static_cast<size_t> (n + lag)] * r[static_cast<size_t> (n)];
        correlation[static_cast<size_t> (lag + reach)] = sum;
    }
    const auto peak = static_cast<int> (std::max_element (correlation.begin() + 1, correlation.end() - 1)
                                        - correlation.begin());
    const double before = correlation[static_cast<size_t> (peak - 1)], at = correlation[static_cast<size_t> (peak)],
                 after = correlation[static_cast<size_t> (peak + 1)];
    const double curvature = before - 2.0 * at + after;
    const double offset = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
    return (peak - reach + offset) / rate;
}

// The right ear's level over the left's between 4 and 8 kHz, in dB (positive: the source is on
// the right).
inline double interauralLevelDifferenceDb (const std::vector<float>& left, const std::vector<float>& right, double rate,
                                           long start, int count)
{
    const auto kernel = bandPassKernel (4000.0, 8000.0, rate);
    double leftEnergy = 0.0, rightEnergy = 0.0;
    for (const double v : filtered (left, start, count, kernel))
        leftEnergy += v * v;
    for (const double v : filtered (right, start, count, kernel))
        rightEnergy += v * v;
    return 10.0 * std::log10 (rightEnergy / leftEnergy);
}
} // namespace movanta::test
