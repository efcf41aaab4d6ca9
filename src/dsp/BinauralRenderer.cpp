#include "dsp/BinauralRenderer.h"

#include "dsp/DelayLine.h"
#include "dsp/Fft.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
void BinauralRenderer::prepare (BinauralFilters preparedFilters)
{
    filters = std::move (preparedFilters);
    constexpr int grid = BinauralFilters::gridDirections;
    delayAtGrid.resize (grid + 3);
    for (int g = -1; g <= grid + 1; ++g)
        delayAtGrid[static_cast<size_t> (g + 1)] = filters.interauralDelay.secondsAt (g * 2.0 * pi / grid)
                                                   * filters.sampleRate;
    const int sourceSize = nextPowerOfTwo (
        static_cast<int> (std::ceil (filters.longestDelaySeconds * filters.sampleRate)) + 8);
    sourceRing.assign (static_cast<size_t> (sourceSize), 0.0f);
    sourceMask = sourceSize - 1;
    earRingSize = nextPowerOfTwo (filters.taps);
    earRing.assign (static_cast<size_t> (2 * earRingSize), FourLanes {});
    reset();
}

void BinauralRenderer::reset() noexcept
{
    std::fill (sourceRing.begin(), sourceRing.end(), 0.0f);
    std::fill (earRing.begin(), earRing.end(), FourLanes {});
    sourceNewest = 0;
    earNewest = 0;
}

float BinauralRenderer::delayedSource (double delaySamples) const noexcept
{
    // Third-order Lagrange interpolation through four of the newest samples: centred on the delay
    // from one sample on, through the four newest below that, so it never needs a sample not yet
    // written and is exact at every whole delay.
    const int base = std::max (0, static_cast<int> (delaySamples) - 1);
    const double t = delaySamples - base;
    const auto at = [this, base] (int age) {
        return static_cast<double> (sourceRing[static_cast<size_t> ((sourceNewest - base - age) & sourceMask)]);
    };
    const double w0 = -(t - 1.0) * (t - 2.0) * (t - 3.0) / 6.0;
    const double w1 = t * (t - 2.0) * (t - 3.0) / 2.0;
    const double w2 = -t * (t - 1.0) * (t - 3.0) / 2.0;
    const double w3 = t * (t - 1.0) * (t - 2.0) / 6.0;
    return static_cast<float> (w0 * at (0) + w1 * at (1) + w2 * at (2) + w3 * at (3));
}

void BinauralRenderer::process (float signal, double angleRadians, float& left, float& right) noexcept
{
    sourceNewest = (sourceNewest + 1) & sourceMask;
    sourceRing[static_cast<size_t> (sourceNewest)] = signal;

    constexpr int grid = BinauralFilters::gridDirections;
    double position = angleRadians * (grid / (2.0 * pi));
    position -= grid * std::floor (position / grid);
    const int lower = std::min (static_cast<int> (position), grid - 1);
    const double fraction = position - lower;
    const float between = static_cast<float> (fraction);

    // Positive: the left ear hears later (a source on the right).
    const double* delays = delayAtGrid.data() + lower;
    const double delaySamples = catmullRom (delays[0], delays[1], delays[2], delays[3], fraction);
    // The nearer ear hears the newest sample itself.
    const float leftEar = delaySamples > 0.0 ? delayedSource (delaySamples) : signal;
    const float rightEar = delaySamples < 0.0 ? delayedSource (-delaySamples) : signal;

    earNewest = earNewest + 1 == earRingSize ? 0 : earNewest + 1;
    const FourLanes ears { leftEar, leftEar, rightEar, rightEar };
    earRing[static_cast<size_t> (earNewest)] = ears;
    earRing[static_cast<size_t> (earNewest + earRingSize)] = ears;

    // Four running sums, so that each addition need not wait for the one before; the taps are a
    // multiple of four.
    const int taps = filters.taps;
    const FourLanes* coefficients = filters.direction (lower);
    const FourLanes* samples = earRing.data() + (earNewest + earRingSize - taps + 1);
    FourLanes sums[4] {};
    for (int k = 0; k < taps; k += 4)
    {
        sums[0] += coefficients[k] * samples[k];
        sums[1] += coefficients[k + 1] * samples[k + 1];
        sums[2] += coefficients[k + 2] * samples[k + 2];
        sums[3] += coefficients[k + 3] * samples[k + 3];
    }
    const FourLanes sum = (sums[0] + sums[1]) + (sums[2] + sums[3]);

    left = sum[0] + between * (sum[1] - sum[0]);
    right = sum[2] + between * (sum[3] - sum[2]);
}
} // namespace movanta::dsp
