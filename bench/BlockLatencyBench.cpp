// The time of single processBlock calls as a busy host meets them: 64-sample blocks, and a buffer
// larger than the caches walked before every timed block, so the delay ring, the filter banks and
// the processor's state come from memory. A host hears the worst block, not the average one, so
// this reports the median, the 99th percentile and the worst time of ordinary blocks and of each
// kind of block that restarts the pass, and the worst as a share of the block's real-time budget.
// The blocks that refit an absorption bank are also timed on their own, as they carry the most
// work of the ordinary blocks.
// Ordinary blocks are also timed on a third-order Ambisonic bus, the widest output (16 channels),
// and over a ground (Grass), whose reflected path is refitted every 4096 samples at 48 kHz, and
// through the binaural head, the entry with the most arithmetic per sample.
#include "PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <pthread.h>
#include <vector>

namespace
{
constexpr int blockSize = 64;
constexpr int ordinaryBlocks = 2000;
constexpr int restartsPerKind = 12;
constexpr int blocksBetweenRestarts = 100;

// Dirtying every cache line of a buffer this size pushes everything else out of the caches.
class CacheEvictor
{
public:
    void evict()
    {
        for (size_t i = 0; i < lines.size(); i += 64)
            lines[i] = static_cast<unsigned char> (lines[i] + 1);
    }

private:
    std::vector<unsigned char> lines = std::vector<unsigned char> (64u << 20);
};

// A timeline that keeps running, so that Timecode mode always has a time.
class RunningPlayHead final : public juce::AudioPlayHead
{
public:
    double seconds = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSeconds (seconds);
        info.setIsPlaying (true);
        return info;
    }
};

// Hosts run their audio threads at real-time priority; so does each processBlock call here, where
// the system allows it, so that other processes' time slices do not decide the worst block. Only the
// call itself: a thread that stays real-time through the cache walks would be throttled by the kernel.
class AudioPriority
{
public:
    AudioPriority()
    {
        pthread_getschedparam (pthread_self(), &normalPolicy, &normalParameters);
        realtimeParameters.sched_priority = sched_get_priority_min (SCHED_FIFO) + 10;
        available = pthread_setschedparam (pthread_self(), SCHED_FIFO, &realtimeParameters) == 0;
        lower();
    }

    void raise() const
    {
        if (available)
            pthread_setschedparam (pthread_self(), SCHED_FIFO, &realtimeParameters);
    }

    void lower() const { pthread_setschedparam (pthread_self(), normalPolicy, &normalParameters); }

    bool available = false;

private:
    int normalPolicy = SCHED_OTHER;
    sched_param normalParameters {}, realtimeParameters {};
};

const AudioPriority audioPriority;

struct Summary
{
    double medianMicros = 0.0, p99Micros = 0.0, worstMicros = 0.0;
};

Summary summarise (std::vector<double> micros)
{
    std::sort (micros.begin(), micros.end());
    const auto at = [&] (double quantile) {
        return micros[static_cast<size_t> (quantile * static_cast<double> (micros.size() - 1))];
    };
    return { at (0.5), at (0.99), micros.back() };
}

class BlockTimer
{
public:
    explicit BlockTimer (double rate, const juce::AudioChannelSet& output = juce::AudioChannelSet::stereo(),
                         int micType = 5, int ground = 0)
        : sampleRate (rate), buffer (output.size(), blockSize)
    {
        buffer.clear();
        auto* groundParameter = processor.apvts.getParameter ("ground");
        groundParameter->setValueNotifyingHost (groundParameter->convertTo0to1 (static_cast<float> (ground)));
        processor.setPlayHead (&playHead);
        processor.guiTimeMode = 1;
        processor.guiMicType = micType;
        if (output != juce::AudioChannelSet::stereo())
            processor.setChannelLayoutOfBus (false, 0, output);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // One block of a buzzy tone (or silence); returns its processBlock time in microseconds.
    double process (bool silent = false)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i,
                                  silent ? 0.0f : 0.3f * std::sin (0.05f * static_cast<float> (sampleIndex + i)));

        audioPriority.raise();
        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        audioPriority.lower();

        sampleIndex += blockSize;
        playHead.seconds = static_cast<double> (sampleIndex) / sampleRate;
        return std::chrono::duration<double, std::micro> (end - start).count();
    }

    double processCold (bool silent = false)
    {
        evictor.evict();
        return process (silent);
    }

    void run (int blocks, bool silent = false)
    {
        for (int b = 0; b < blocks; ++b)
            process (silent);
    }

    void setRaw (const char* id, float raw) { processor.apvts.getParameter (id)->setValueNotifyingHost (raw); }

    // Moves the host's timeline, as a loop or a click on the timeline does.
    void jumpTimeline (double seconds)
    {
        playHead.seconds = seconds;
        sampleIndex = static_cast<long long> (seconds * sampleRate);
    }

    MovantaAudioProcessor processor;

private:
    double sampleRate;
    RunningPlayHead playHead;
    CacheEvictor evictor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    long long sampleIndex = 0;
};

// A restart of one kind, `restartsPerKind` times, each cold, with the pass running in between.
std::vector<double> timeRestarts (BlockTimer& timer, const std::function<void (int)>& restart)
{
    std::vector<double> micros;
    for (int r = 0; r < restartsPerKind; ++r)
    {
        timer.run (blocksBetweenRestarts);
        restart (r);
        micros.push_back (timer.processCold());
    }
    return micros;
}

// Signal mode with a short burst and then silence: the re-arm comes a second after the closest
// approach has gone quiet. The block in which it falls is known from the state before it.
std::vector<double> timeSignalRearms (double rate)
{
    BlockTimer timer (rate);
    timer.processor.guiTimeMode = 0;
    timer.setRaw ("timeToPeak", 0.0125f); // 0.5 s to the closest approach
    timer.setRaw ("sourceSpeed", 0.5f);
    auto& p = timer.processor;

    std::vector<double> micros;
    while (static_cast<int> (micros.size()) < restartsPerKind)
    {
        timer.run (20); // the burst triggers a pass
        for (;;)
        {
            const bool rearmDue = p.motionActive == 1 && p.motionTime > p.timeToPeakSeconds
                                  && p.silenceTime + (blockSize + 1) / rate >= 1.0;
            const double t = rearmDue ? timer.processCold (true) : timer.process (true);
            if (p.motionActive == 0)
            {
                if (rearmDue)
                    micros.push_back (t);
                break;
            }
        }
    }
    return micros;
}

// Timecode mode with the host's timeline jumping between blocks: each jump starts the pass anew.
std::vector<double> timeTimelineJumps (double rate)
{
    BlockTimer timer (rate);
    timer.processor.guiTimeMode = 2;
    return timeRestarts (timer, [&] (int r) { timer.jumpTimeline (r % 2 == 0 ? 1.0 : 7.0); });
}

// Ordinary blocks of a pass faster than sound (Mach 1.27 at the closest point), from just before
// its early branch ends, across the step to the late branch and on: the samples the fixed point
// cannot settle on are solved with brackets.
std::vector<double> timeSupersonicBlocks (double rate)
{
    BlockTimer timer (rate);
    timer.setRaw ("sourceSpeed", 1.0f);
    timer.setRaw ("acceleration", 1.0f);
    timer.setRaw ("timeToPeak", 0.25f);
    timer.run (static_cast<int> (10.5 * rate / blockSize));

    std::vector<double> micros;
    for (int b = 0; b < ordinaryBlocks; ++b)
        micros.push_back (timer.processCold());
    return micros;
}

// Ordinary blocks that refit an absorption bank, which happens every 4096 samples: the one where the
// refit begins (`beginning`), or those after it in which its fit and the new bank's catching up on
// what it missed run.
std::vector<double> timeRefitBlocks (double rate, bool beginning)
{
    BlockTimer timer (rate);
    timer.run (static_cast<int> (rate / blockSize));
    const auto& p = timer.processor;
    std::vector<double> micros;
    while (static_cast<int> (micros.size()) < restartsPerKind * 4)
    {
        const bool begins = p.crossfadePosition < 0 && p.absorptionCounter + blockSize >= 4095;
        const bool runs = p.crossfadePosition >= 0 && p.crossfadePosition < 1024;
        if (beginning ? begins : runs)
            micros.push_back (timer.processCold());
        else
            timer.process();
    }
    return micros;
}

void printRow (const char* kind, const Summary& s, double budgetMicros)
{
    std::printf ("  %-14s %9.1f %9.1f %9.1f %9.1f %%\n", kind, s.medianMicros, s.p99Micros, s.worstMicros,
                 100.0 * s.worstMicros / budgetMicros);
}

void measureRate (double rate)
{
    const double budgetMicros = 1e6 * blockSize / rate;
    std::printf ("%.0f kHz, %d-sample blocks (budget %.0f us)\n", rate / 1000.0, blockSize, budgetMicros);
    std::printf ("  %-14s %9s %9s %9s %11s\n", "block", "median", "p99", "worst", "worst/budget");

    BlockTimer timer (rate);
    timer.run (static_cast<int> (rate / blockSize)); // a second of the pass: banks built, ring in use

    std::vector<double> ordinary;
    for (int b = 0; b < ordinaryBlocks; ++b)
        ordinary.push_back (timer.processCold());
    printRow ("ordinary", summarise (ordinary), budgetMicros);

    // TOA: the entry that renders any multichannel bus.
    BlockTimer ambisonicTimer (rate, juce::AudioChannelSet::ambisonic (3), 11);
    ambisonicTimer.run (static_cast<int> (rate / blockSize));
    std::vector<double> ambisonic;
    for (int b = 0; b < ordinaryBlocks; ++b)
        ambisonic.push_back (ambisonicTimer.processCold());
    printRow ("ordinary TOA", summarise (ambisonic), budgetMicros);

    // Over grass: the reflected path's solve, read and section, and its refits every 4096 samples
    // (at 48 kHz; 8192 and 16384 at 96 and 192 kHz), which fall in one of every 64 of these blocks.
    BlockTimer groundTimer (rate, juce::AudioChannelSet::stereo(), 5, 3);
    groundTimer.run (static_cast<int> (rate / blockSize));
    std::vector<double> overGrass;
    for (int b = 0; b < ordinaryBlocks; ++b)
        overGrass.push_back (groundTimer.processCold());
    printRow ("ordinary grass", summarise (overGrass), budgetMicros);

    BlockTimer binauralTimer (rate, juce::AudioChannelSet::stereo(), 12);
    binauralTimer.run (static_cast<int> (rate / blockSize));
    std::vector<double> binaural;
    for (int b = 0; b < ordinaryBlocks; ++b)
        binaural.push_back (binauralTimer.processCold());
    printRow ("binaural", summarise (binaural), budgetMicros);
    printRow ("refit begins", summarise (timeRefitBlocks (rate, true)), budgetMicros);
    printRow ("refit runs", summarise (timeRefitBlocks (rate, false)), budgetMicros);

    printRow (
        "speed change",
        summarise (timeRestarts (timer, [&] (int r) { timer.setRaw ("sourceSpeed", r % 2 == 0 ? 0.5f : 0.46415f); })),
        budgetMicros);
    printRow ("Reset", summarise (timeRestarts (timer, [&] (int) { timer.processor.resetRequested = true; })),
              budgetMicros);
    printRow ("mode switch",
              summarise (timeRestarts (timer, [&] (int r) { timer.processor.guiTimeMode = (r + 2) % 3; })),
              budgetMicros);
    printRow ("Signal re-arm", summarise (timeSignalRearms (rate)), budgetMicros);
    printRow ("timeline jump", summarise (timeTimelineJumps (rate)), budgetMicros);
    printRow ("past Mach 1", summarise (timeSupersonicBlocks (rate)), budgetMicros);
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI framework;
    std::printf ("processBlock priority: %s\n\n",
                 audioPriority.available ? "real-time (SCHED_FIFO)" : "normal (real-time refused)");
    for (const double rate : { 48000.0, 96000.0, 192000.0 })
        measureRate (rate);
    return 0;
}
