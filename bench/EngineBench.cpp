// Cost of the whole engine per sample, through processBlock exactly as a host drives it: the
// default pass, the fastest pass (500 mph, +2 g: long delays, a solve that works harder), the
// spaced pair, the default pass without air absorption, the default pass heard through the binaural
// head (two 2.2 ms responses per ear and sample, and the interaural delay), and the default pass
// rendered to each multichannel bus (the TOA one writes 16 channels); and the default pass with a pass recorder
// attached, as the offline renderer attaches one for its labels and tracks, drained after every
// block; and the default pass over grass. Reported as nanoseconds per sample and as a multiple of real time at 48 kHz.
// `arithmeticFloor` is the default pass's arithmetic alone, as a bare loop with no processor around
// it (clock, delay solve, ring write and cubic read, the absorption cascade refitted every 4096
// samples with a second bank beside it half of the time, the distance gain and the ORTF weights):
// what the engine would cost if it did nothing else, the yardstick for the engine's own overhead.
#include "PluginProcessor.h"
#include "dsp/AbsorptionFit.h"
#include "dsp/BiquadCascade.h"
#include "dsp/DelayLine.h"
#include "dsp/Gains.h"
#include "dsp/Microphone.h"
#include "dsp/MotionLaw.h"
#include "dsp/PassRecorder.h"
#include "dsp/PropagationDelay.h"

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
    int ground = 0;        // the Ground choice: 0 Off, 3 Grass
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
    auto* ground = processor.apvts.getParameter ("ground");
    ground->setValueNotifyingHost (ground->convertTo0to1 (static_cast<float> (setup.ground)));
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
void binauralPass (benchmark::State& state) { runPass (state, { 0.46415f, 0.5f, 0.125f, 12 }); }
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
// The default pass over grass: a second retarded-time solve and ring read, the reflection's section
// and its refit every 4096 samples.
void defaultPassOverGrass (benchmark::State& state)
{
    PassSetup setup;
    setup.ground = 3;
    runPass (state, setup);
}
void arithmeticFloor (benchmark::State& state)
{
    using namespace movanta::dsp;
    const auto motion = mapMotionParameters (0.46415f, 0.5f, 0.125f, 0.256809f);
    const double dt = 1.0 / rate, loopSeconds = 2.0 * motion.timeToPeak;
    const double slopeDb = attenuationSlopeDb (0.408248f);
    std::vector<float> ring (static_cast<size_t> (std::ceil (30.0 * rate)) + 8);
    const int ringLength = static_cast<int> (ring.size());
    std::vector<double> f, t, g;
    std::vector<std::uint8_t> capped;
    const AbsorptionFitScratch scratch { f, t, g, capped };
    reserveAbsorptionFitScratch (scratch);
    AbsorptionBank playing {}, fading {};
    int playingSections = 0, fadingSections = 0;

    std::vector<float> input (blockSize);
    for (int i = 0; i < blockSize; ++i)
        input[static_cast<size_t> (i)] = 0.5f * std::sin (0.07f * static_cast<float> (i));

    double clock = 0.0, delay = std::hypot (motion.startPosition, motion.closestDistance) / speedOfSound;
    int write = 0;
    long long sampleIndex = 0;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i, ++sampleIndex)
        {
            clock += dt;
            if (clock >= loopSeconds)
                clock -= loopSeconds;
            const auto emission = solveEmission (motion, clock, delay);
            delay = emission.delaySeconds;

            ring[static_cast<size_t> (write)] = input[static_cast<size_t> (i)];
            const float delayed = readDelayed (ring.data(), ringLength, write, ringLength, delay * rate);
            write = write + 1 >= ringLength ? 0 : write + 1;

            const int phase = static_cast<int> (sampleIndex % 4096);
            if (phase == 0)
                fadingSections = fitAbsorptionBank (fading, emission.distanceMetres, 20.0, 65.0, 1.0, rate, scratch);
            float filtered = 0.0f;
            if (phase < 2048)
            {
                float incoming = 0.0f;
                processCascadePair (playing.data(), playingSections, fading.data(), fadingSections, delayed, filtered,
                                    incoming);
                if (phase == 2047)
                {
                    std::swap (playing, fading);
                    std::swap (playingSections, fadingSections);
                }
            }
            else
            {
                filtered = processCascade (playing.data(), playingSections, delayed);
            }

            const double gain = distanceGain (distanceAttenuationDb (slopeDb, emission.distanceMetres));
            const auto weights = coincidentWeights (
                MicArrangement::ortf, sourceAngle (emission.positionMetres, motion.closestDistance, 0.0, false));
            sum += static_cast<float> (gain * filtered * weights.left)
                   + static_cast<float> (gain * filtered * weights.right);
        }
        benchmark::DoNotOptimize (sum);
    }
    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}
} // namespace

// Long enough to cover several absorption rebuilds and crossfades per measurement.
BENCHMARK (defaultPass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (fastestPass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (spacedPair)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (binauralPass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (defaultPassDry)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (surround51Pass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (surround71Pass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (thirdOrderAmbisonicPass)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (arithmeticFloor)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (defaultPassRecorded)->MinTime (2.0)->Unit (benchmark::kMillisecond);
BENCHMARK (defaultPassOverGrass)->MinTime (2.0)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
