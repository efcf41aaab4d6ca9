#pragma once

// Drives a MovantaAudioProcessor the way a host does: prepared at a rate, parameters set through
// the parameter objects, audio in host-sized blocks, an optional timeline.
#include "EmissionGeometry.h"
#include "PluginProcessor.h"
#include "TestRate.h"

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace movanta::test
{
// The speed of sound the processor tests' reference geometry assumes.
inline constexpr double c = 330.0;

inline void setRaw (MovantaAudioProcessor& processor, const char* id, float raw)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (raw);
}

// A host timeline: the time in seconds of the block about to be processed, or none, and whether
// the transport plays (a host's timeline moves only while it does).
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    std::optional<double> seconds;
    bool hasPosition = true;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (seconds.has_value())
            info.setTimeInSeconds (*seconds);
        info.setIsPlaying (playing);
        return info;
    }
};

struct StereoSignal
{
    std::vector<float> left, right;
};

// Feeds `input(sampleIndex)` into channel 0 (channel 1 silent) and returns what the processor
// writes, processed in blocks of `blockSize`. `beforeBlock` runs before each block.
inline StereoSignal render (MovantaAudioProcessor& processor, int numSamples, const std::function<float (int)>& input,
                            int blockSize = 512, const std::function<void (int)>& beforeBlock = {})
{
    StereoSignal out;
    out.left.reserve (static_cast<size_t> (numSamples));
    out.right.reserve (static_cast<size_t> (numSamples));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const int n = std::min (blockSize, numSamples - start);
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        for (int i = 0; i < n; ++i)
            buffer.setSample (0, i, input (start + i));
        if (beforeBlock)
            beforeBlock (start);
        processor.processBlock (buffer, midi);
        for (int i = 0; i < n; ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

inline std::function<float (int)> sine (double frequency, double sampleRate, float amplitude = 0.5f)
{
    return [=] (int n) { return amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * n / sampleRate)); };
}

// Frequency from the rising zero crossings in [first, last), interpolated between samples.
inline double measureFrequency (const std::vector<float>& signal, size_t first, size_t last, double sampleRate)
{
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int cycles = -1;
    for (size_t i = first + 1; i < last; ++i)
    {
        const double a = signal[i - 1], b = signal[i];
        if (a < 0.0 && b >= 0.0)
        {
            const double crossing = static_cast<double> (i - 1) + a / (a - b);
            if (firstCrossing < 0.0)
                firstCrossing = crossing;
            lastCrossing = crossing;
            ++cycles;
        }
    }
    return cycles > 0 ? cycles * sampleRate / (lastCrossing - firstCrossing) : 0.0;
}

inline double rms (const std::vector<float>& signal, size_t first, size_t last)
{
    double sum = 0.0;
    for (size_t i = first; i < last; ++i)
        sum += static_cast<double> (signal[i]) * signal[i];
    return std::sqrt (sum / static_cast<double> (last - first));
}
} // namespace movanta::test
