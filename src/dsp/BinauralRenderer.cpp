#include "dsp/BinauralRenderer.h"

#include "dsp/DelayLine.h"
#include "dsp/Fft.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
namespace
{
// Two taps' lanes side by side. Read through a pointer to the taps' four-lane arrays (hence may
// alias), which are only 16-byte aligned.
using EightLanes = float __attribute__ ((vector_size (32), aligned (16), may_alias));

// The four lanes' sums of products over `taps` taps (a multiple of four). Two taps at a time, in
// two running sums so that each addition need not wait for the one before: on a processor with
// AVX2 (the second version, chosen when the library loads) one instruction does eight lanes, and
// elsewhere each half is a four-lane instruction of its own. The responses at 192 kHz are over
// 400 taps, the most arithmetic of any entry.
// ThreadSanitizer's runtime is not yet running when the loader picks the version, and crashes there:
// its builds keep the one version every processor runs, which gives the same sums.
#if defined(__SANITIZE_THREAD__)
#define MOVANTA_EACH_PROCESSOR_ITS_VERSION
#else
#define MOVANTA_EACH_PROCESSOR_ITS_VERSION __attribute__ ((target_clones ("avx2", "default")))
#endif
MOVANTA_EACH_PROCESSOR_ITS_VERSION FourLanes sumOfProducts (const FourLanes* coefficients, const FourLanes* samples,
                                                            int taps) noexcept
{
    const auto* c = reinterpret_cast<const EightLanes*> (coefficients);
    const auto* x = reinterpret_cast<const EightLanes*> (samples);
    EightLanes sums[2] {};
    for (int k = 0; k < taps / 2; k += 2)
    {
        sums[0] += c[k] * x[k];
        sums[1] += c[k + 1] * x[k + 1];
    }
    const EightLanes sum = sums[0] + sums[1];
    return FourLanes { sum[0] + sum[4], sum[1] + sum[5], sum[2] + sum[6], sum[3] + sum[7] };
}
} // namespace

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

void BinauralRenderer::startBlock (bool heard) noexcept
{
    if (heard && ! heardLastBlock)
        reset();
    heardLastBlock = heard;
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

    const FourLanes sum = sumOfProducts (filters.direction (lower),
                                         earRing.data() + (earNewest + earRingSize - filters.taps + 1), filters.taps);

    left = sum[0] + between * (sum[1] - sum[0]);
    right = sum[2] + between * (sum[3] - sum[2]);
}
} // namespace movanta::dsp
