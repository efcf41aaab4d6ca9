// Cost of the whole engine per sample, through processBlock exactly as a host drives it: the
// default pass, the fastest pass (500 mph, +2 g: long delays, a solve that works harder), the
// spaced pair, the default pass without air absorption, and the default pass rendered to each
// multichannel bus (the TOA one writes 16 channels); and the default pass with a pass recorder
// attached, as the offline renderer attaches one for its labels and tracks, drained after every
// block. Reported as nanoseconds per sample and as a multiple of real time at 48 kHz.
#include "PluginProcessor.h"
#include "dsp/PassRecorder.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

struct PassSetup
{
    float sourceSpeed = 0.46415f;
    float acceleration = 0.5f;
    float timeToPeak = 0.125f;
    int micType = 5;
    float airEq = 1.0f;
    juce::AudioChannelSet output = juce::AudioChannelSet::stereo();
    bool recorded = false; // a recorder attached, with a track at 100 Hz
};

void runPass (benchmark::State& state, const PassSetup& setup)
{
    juce::ScopedJuceInitialiser_GUI framework;
    MovantaAudioProcessor processor;
    processor.guiTimeMode = 1;
    processor.guiMicType = setup.micType;
    processor.apvts.getParameter ("sourceSpeed")->setValueNotifyingHost (setup.sourceSpeed);
    processor.apvts.getParameter ("acceleration")->setValueNotifyingHost (setup.acceleration);
    processor.apvts.getParameter ("timeToPeak")->setValueNotifyingHost (setup.timeToPeak);
    processor.apvts.getParameter ("airEq")->setValueNotifyingHost (setup.airEq);
    if (! processor.setChannelLayoutOfBus (false, 0, setup.output))
    {
        state.SkipWithError ("the output layout was refused");
        return;
    }
    movanta::dsp::PassRecorder recorder (blockSize, rate, 100.0);
    if (setup.recorded)
        processor.passRecorder = &recorder;
    processor.prepareToPlay (rate, blockSize);

    const int channels = setup.output.size();
    juce::AudioBuffer<float> input (channels, blockSize), buffer (channels, blockSize);
    input.clear();
    for (int i = 0; i < blockSize; ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, 0.5f * std::sin (0.07f * static_cast<float> (i)));
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        if (setup.recorded)
        {
            recorder.finishBlock (blockSize);
            benchmark::DoNotOptimize (recorder.trackPoints().data());
            recorder.nextBlock();
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}

void defaultPass (benchmark::State& state) { runPass (state, {}); }
void fastestPass (benchmark::State& state) { runPass (state, { 1.0f, 1.0f, 1.0f, 5 }); }
void spacedPair (benchmark::State& state) { runPass (state, { 0.46415f, 0.5f, 0.125f, 6 }); }
// The default pass with the air-absorption mix at 0: the bank stays empty, so this is the engine
// without filtering, and the difference to defaultPass is what the filter banks cost.
void defaultPassDry (benchmark::State& state) { runPass (state, { 0.46415f, 0.5f, 0.125f, 5, 0.0f }); }
void surround51Pass (benchmark::State& state)
{
    runPass (state, { 0.46415f, 0.5f, 0.125f, 7, 1.0f, juce::AudioChannelSet::create5point1() });
}
void surround71Pass (benchmark::State& state)
{
    runPass (state, { 0.46415f, 0.5f, 0.125f, 8, 1.0f, juce::AudioChannelSet::create7point1() });
}
void defaultPassRecorded (benchmark::State& state)
{
    PassSetup setup;
    setup.recorded = true;
    runPass (state, setup);
}
void thirdOrderAmbisonicPass (benchmark::State& state)
{
    runPass (state, { 0.46415f, 0.5f, 0.125f, 11, 1.0f, juce::AudioChannelSet::ambisonic (3) });
}
} // namespace

// Long enough to cover several absorption rebuilds and crossfades per measurement.
BENCHMARK (defaultPass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (fastestPass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (spacedPair)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (defaultPassDry)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (surround51Pass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (surround71Pass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (thirdOrderAmbisonicPass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (defaultPassRecorded)->MinTime (2.0)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
