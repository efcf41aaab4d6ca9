#include "BuiltInSource.h"

#include <algorithm>
#include <cmath>

namespace movanta::render
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int buzzCycleLength = 8192;

// An engine's note: the firing rate and its harmonics, falling off as 1/k, over a rumble of the
// half-order partials that uneven cylinders add (an engine's cycle spans two revolutions, so its
// spectrum sits on multiples of half the firing rate). Band-limited below 0.45 of the sample rate
// and 6 kHz, with fixed scattered phases so that the wave is a buzz rather than a single spike.
std::vector<float> buzzCycleFor (double fundamentalHz, double sampleRate)
{
    const double halfOrderHz = fundamentalHz / 2.0;
    const double highestHz = std::min (0.45 * sampleRate, 6000.0);
    const int partials = std::clamp (static_cast<int> (highestHz / halfOrderHz), 1, buzzCycleLength / 8);

    std::vector<double> cycle (buzzCycleLength, 0.0);
    for (int m = 1; m <= partials; ++m)
    {
        const bool firingHarmonic = m % 2 == 0;
        const double harmonic = m / 2.0;
        const double weight = firingHarmonic ? 1.0 / harmonic : 0.3 / harmonic;
        const double phase = std::fmod (m * 2.399963229728653, twoPi); // golden-angle scatter
        for (int i = 0; i < buzzCycleLength; ++i)
            cycle[static_cast<size_t> (i)] += weight * std::sin (twoPi * m * i / buzzCycleLength + phase);
    }

    double peak = 0.0;
    for (double value : cycle)
        peak = std::max (peak, std::abs (value));

    std::vector<float> normalised (buzzCycleLength + 1);
    for (int i = 0; i < buzzCycleLength; ++i)
        normalised[static_cast<size_t> (i)] = static_cast<float> (cycle[static_cast<size_t> (i)] / peak);
    normalised[buzzCycleLength] = normalised[0];
    return normalised;
}
} // namespace

BuiltInSource::BuiltInSource (SourceKind kindToUse, double frequency, double peakLevelDb, double rate,
                              std::uint64_t noiseSeed)
    : kind (kindToUse), frequencyHz (frequency), sampleRate (rate), amplitude (std::pow (10.0, peakLevelDb / 20.0))
{
    // Other seeds start the generator from a well-mixed state (splitmix64's finaliser); xorshift
    // needs a state that is not zero.
    if (noiseSeed != 0)
    {
        auto mixed = noiseSeed + 0x9E3779B97F4A7C15ull;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
        mixed ^= mixed >> 31;
        if (mixed != 0)
            noiseState = mixed;
    }
    if (kind == SourceKind::buzz)
        buzzCycle = buzzCycleFor (frequencyHz, sampleRate);
}

void BuiltInSource::render (float* destination, int numSamples)
{
    for (int i = 0; i < numSamples; ++i, ++sampleIndex)
    {
        // Time from the sample count, not an accumulated phase, so long renders do not drift.
        const double seconds = static_cast<double> (sampleIndex) / sampleRate;
        double value = 0.0;

        switch (kind)
        {
            case SourceKind::sine:
                value = std::sin (twoPi * std::fmod (frequencyHz * seconds, 1.0));
                break;

            case SourceKind::buzz:
            {
                // The cycle spans two periods of the fundamental (the half-order partials).
                const double position = std::fmod (frequencyHz / 2.0 * seconds, 1.0) * buzzCycleLength;
                const auto index = static_cast<size_t> (position);
                const double fraction = position - static_cast<double> (index);
                value = buzzCycle[index] + fraction * (buzzCycle[index + 1] - buzzCycle[index]);
                break;
            }

            case SourceKind::noise:
            {
                // xorshift64*: white, uniform in [-1, 1), the same sequence on every run.
                noiseState ^= noiseState >> 12;
                noiseState ^= noiseState << 25;
                noiseState ^= noiseState >> 27;
                const auto bits = (noiseState * 0x2545F4914F6CDD1Dull) >> 11;
                value = static_cast<double> (bits) / static_cast<double> (1ull << 52) - 1.0;
                break;
            }

            case SourceKind::file:
                break;
        }

        destination[i] = static_cast<float> (amplitude * value);
    }
}
} // namespace movanta::render
