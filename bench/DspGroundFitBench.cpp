// Cost of one refit of the ground's reflection (24 reflection coefficients with the Faddeeva
// function, and the section's least-squares fits), which happens inside one sample every 4096
// samples at 48 kHz: it must fit well inside a 64-sample block's budget at 192 kHz (333 us), for a
// hard and a soft ground, near the closest approach and far away.
#include "dsp/GroundFilterFit.h"
#include "dsp/GroundReflection.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void BM_GroundRefit (benchmark::State& state)
{
    const auto grid = movanta::dsp::groundFitGrid (192000.0);
    movanta::dsp::GroundFitInput input;
    input.flowResistivityKPa = movanta::dsp::groundFlowResistivity (static_cast<int> (state.range (0)));
    const double range = static_cast<double> (state.range (1));
    input.imagePathMetres = std::hypot (range, 2.0);
    input.grazingSine = 2.0 / input.imagePathMetres;
    input.extraPathMetres = input.imagePathMetres - std::hypot (range, 1.0);
    input.sampleRate = grid.sampleRate;
    for (auto _ : state)
        benchmark::DoNotOptimize (movanta::dsp::fitGroundFilter (input, grid));
}
} // namespace

// Grass and Hard, 3 m and 300 m.
BENCHMARK (BM_GroundRefit)
    ->Args ({ 3, 3 })
    ->Args ({ 3, 300 })
    ->Args ({ 7, 3 })
    ->Args ({ 7, 300 })
    ->Unit (benchmark::kMicrosecond);
