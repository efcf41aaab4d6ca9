#include "dsp/BinauralRenderer.h"

#include "dsp/Fft.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
void BinauralRenderer::prepare (BinauralFilters preparedFilters)
{
    filters = std::move (preparedFilters);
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

    // Positive: the left ear hears later (a source on the right).
    const double delaySamples = filters.interauralDelay.secondsAt (angleRadians) * filters.sampleRate;
    const float leftEar = delayedSource (std::max (0.0, delaySamples));
    const float rightEar = delayedSource (std::max (0.0, -delaySamples));

    earNewest = earNewest + 1 == earRingSize ? 0 : earNewest + 1;
    const FourLanes ears { leftEar, leftEar, rightEar, rightEar };
    earRing[static_cast<size_t> (earNewest)] = ears;
    earRing[static_cast<size_t> (earNewest + earRingSize)] = ears;

    constexpr int grid = BinauralFilters::gridDirections;
    double position = angleRadians * (grid / (2.0 * pi));
    position -= grid * std::floor (position / grid);
    const int lower = std::min (static_cast<int> (position), grid - 1);
    const float between = static_cast<float> (position - lower);

    const int taps = filters.taps;
    const FourLanes* coefficients = filters.direction (lower);
    const FourLanes* samples = earRing.data() + (earNewest + earRingSize - taps + 1);
    FourLanes sum {};
    for (int k = 0; k < taps; ++k)
        sum += coefficients[k] * samples[k];

    left = sum[0] + between * (sum[1] - sum[0]);
    right = sum[2] + between * (sum[3] - sum[2]);
}
} // namespace movanta::dsp
