#pragma once

#include "RenderSettings.h"

#include <cstdint>
#include <vector>

// The built-in signals for demos and tests: a sine, an engine-like harmonic buzz and white noise,
// each with a given peak level. Deterministic, so that two renders of the same pass are identical.
namespace movanta::render
{
class BuiltInSource
{
public:
    // `noiseSeed` chooses the noise's sequence: 0 is the one renders have always used.
    BuiltInSource (SourceKind kind, double frequencyHz, double peakLevelDb, double sampleRate, std::uint64_t noiseSeed);

    // Writes the next numSamples samples of the signal.
    void render (float* destination, int numSamples);

private:
    SourceKind kind;
    double frequencyHz;
    double sampleRate;
    double amplitude;
    std::int64_t sampleIndex = 0;
    std::uint64_t noiseState = 0x9E3779B97F4A7C15ull;
    std::vector<float> buzzCycle; // one cycle of the buzz, read with linear interpolation
};
} // namespace movanta::render
