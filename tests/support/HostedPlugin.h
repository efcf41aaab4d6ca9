#pragma once

// Loads the built Movanta.vst3 through the framework's VST3 hosting, exactly as a host does.
#include "HostedState.h"
#include "TestRate.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace movanta::test
{
inline juce::File builtBundle() { return juce::File (MOVANTA_VST3_BUNDLE); }

inline juce::PluginDescription describeBuiltBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, builtBundle().getFullPathName());
    return types.isEmpty() ? juce::PluginDescription() : *types.getFirst();
}

inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describeBuiltBundle(), sampleRate, blockSize, error);
    return instance;
}

// A hosted parameter by the name the host shows, as a user finds it in a host's parameter list.
inline juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}
} // namespace movanta::test
