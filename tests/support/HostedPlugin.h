#pragma once

// Loads the built Movanta.vst3 through the framework's VST3 hosting, exactly as a host does.
#include <juce_audio_processors/juce_audio_processors.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace movanta::test
{
inline juce::File builtBundle()
{
    return juce::File (MOVANTA_VST3_BUNDLE);
}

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
// The editor settings are not host parameters; a host carries them in the plug-in's state, so a
// test changes them the same way: read the state, change the attributes, restore it.
inline void setSettings (juce::AudioPluginInstance& plugin, std::initializer_list<std::pair<const char*, int>> settings)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    if (xml == nullptr)
        return;
    for (const auto& [name, value] : settings)
        xml->setAttribute (name, value);
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}
} // namespace movanta::test
