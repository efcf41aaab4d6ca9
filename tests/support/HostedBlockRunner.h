#pragma once

// Drives a hosted plug-in as a demanding host does: random noise in every block and, when asked,
// every parameter moved to a random (also out-of-range) value first. It keeps whether every output
// sample was finite, the largest magnitude seen and how many blocks it processed: a check of the
// first two means something only once the count shows that blocks ran.
#include "OutputBound.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <random>

namespace movanta::test
{
struct BlockRunner
{
    juce::AudioPluginInstance& plugin;
    std::mt19937 random { 1234 };
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    bool allFinite = true;
    float largest = 0.0f;
    std::atomic<long> blocks { 0 }; // read by other threads while an audio thread processes

    void process (int numSamples, bool automate)
    {
        if (automate)
            for (auto* parameter : plugin.getParameters())
            {
                std::uniform_real_distribution<float> value (-0.5f, 1.5f);
                parameter->setValue (value (random));
            }

        buffer.setSize (2, numSamples, false, false, true);
        std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, sample (random));
        plugin.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const float s = buffer.getSample (ch, i);
                allFinite = allFinite && std::isfinite (s);
                largest = std::max (largest, std::abs (s));
            }
        ++blocks;
    }
};
} // namespace movanta::test
