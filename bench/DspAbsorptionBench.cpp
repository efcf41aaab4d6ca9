// Cost of the air-absorption filtering on the audio thread: one bank rebuild (which happens inside
// a sample every 4096 samples, so it must fit well inside one block's budget) at several path
// lengths, next to the plain unoptimised algorithm it must match bit for bit; and the per-sample
// cost of a cascade of shelves, alone and in pairs as during a crossfade.
#include "dsp/AbsorptionFit.h"
#include "dsp/BiquadCascade.h"

#include "ReferenceAbsorption.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using namespace movanta::dsp;

constexpr double sampleRate = 48000.0;
constexpr double celsius = 20.0, humidity = 65.0; // the parameters' defaults

// Paths in metres: the default pass (closest 3 m, time to peak 5 s at 50 mph) ranges from
// about 3 m to about 100 m; kilometres need the most grid points and sections.
void pathArguments (benchmark::internal::Benchmark* b)
{
    for (const int metres : { 3, 10, 30, 100, 400, 1500, 5000 })
        b->Arg (metres);
}

void BM_AbsorptionRebuild (benchmark::State& state)
{
    std::vector<double> frequencies, targets, gains;
    std::vector<std::uint8_t> capped;
    const AbsorptionFitScratch scratch { frequencies, targets, gains, capped };
    reserveAbsorptionFitScratch (scratch);
    AbsorptionBank bank {};
    const auto metres = static_cast<double> (state.range (0));
    int sections = 0;
    for (auto _ : state)
    {
        sections = fitAbsorptionBank (bank, metres, celsius, humidity, 1.0, sampleRate, scratch);
        benchmark::DoNotOptimize (bank.data());
        benchmark::ClobberMemory();
    }
    state.counters["sections"] = sections;
    state.counters["gridPoints"] = static_cast<double> (frequencies.size());
}
BENCHMARK (BM_AbsorptionRebuild)->Apply (pathArguments)->Unit (benchmark::kMicrosecond);

void BM_AbsorptionRebuildPlain (benchmark::State& state)
{
    const auto metres = static_cast<double> (state.range (0));
    for (auto _ : state)
        benchmark::DoNotOptimize (movanta::reference::fitBank (metres, celsius, humidity, 1.0, sampleRate));
}
BENCHMARK (BM_AbsorptionRebuildPlain)->Apply (pathArguments)->Unit (benchmark::kMicrosecond);

// A bank of `count` sections with realistic coefficients: cuts of a few dB spread over the band.
AbsorptionBank shelfBank (int count)
{
    std::vector<double> frequencies, gains;
    for (int i = 0; i <= count; ++i)
    {
        frequencies.push_back (100.0 * std::pow (180.0, i / static_cast<double> (count)));
        gains.push_back (i < count ? -3.0 : 0.0);
    }
    AbsorptionBank bank {};
    designShelfBank (bank, frequencies, gains, sampleRate);
    return bank;
}

// Per-sample figures: items are samples, so items_per_second / 48000 is the real-time factor.
constexpr int blockSize = 4096;

std::vector<float> noiseBlock()
{
    std::vector<float> block (blockSize);
    std::uint32_t state = 12345u;
    for (auto& x : block)
    {
        state = state * 1664525u + 1013904223u;
        x = static_cast<float> (state >> 8) / 8388608.0f - 1.0f;
    }
    return block;
}

void BM_Cascade (benchmark::State& state)
{
    const int sections = static_cast<int> (state.range (0));
    AbsorptionBank bank = shelfBank (sections);
    const std::vector<float> input = noiseBlock();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const float x : input)
            sum += processCascade (bank.data(), sections, x);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_Cascade)->Arg (6)->Arg (11)->Arg (32);

// Two banks of the same length during a crossfade: stepped together, and one after the other.
void BM_CascadePair (benchmark::State& state)
{
    const int sections = static_cast<int> (state.range (0));
    AbsorptionBank oldBank = shelfBank (sections), newBank = shelfBank (sections);
    const std::vector<float> input = noiseBlock();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const float x : input)
        {
            float yOld, yNew;
            processCascadePair (oldBank.data(), sections, newBank.data(), sections, x, yOld, yNew);
            sum += yOld + yNew;
        }
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_CascadePair)->Arg (11)->Arg (32);

void BM_CascadePairOneAfterTheOther (benchmark::State& state)
{
    const int sections = static_cast<int> (state.range (0));
    AbsorptionBank oldBank = shelfBank (sections), newBank = shelfBank (sections);
    const std::vector<float> input = noiseBlock();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const float x : input)
            sum += processCascade (oldBank.data(), sections, x) + processCascade (newBank.data(), sections, x);
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
BENCHMARK (BM_CascadePairOneAfterTheOther)->Arg (11)->Arg (32);
} // namespace

BENCHMARK_MAIN();
