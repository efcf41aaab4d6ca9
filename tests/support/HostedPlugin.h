#pragma once

// Loads the built Movanta.vst3 through the framework's VST3 hosting, exactly as a host does.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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
// test changes them the same way: read the state, change the attributes, restore it. The hosted
// instance's state is the host's own XML, holding the block the plug-in wrote (its framed XML, then
// the framework's private data) as base64 under "IComponent": the attributes are changed there.
inline void setSettings (juce::AudioPluginInstance& plugin, std::initializer_list<std::pair<const char*, int>> settings)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
    auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock pluginState;
    if (component == nullptr || ! pluginState.fromBase64Encoding (component->getAllSubText()) || pluginState.getSize() < 9)
    {
        ADD_FAILURE() << "the hosted state holds no plug-in state";
        return;
    }

    auto xml = juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), static_cast<int> (pluginState.getSize()));
    if (xml == nullptr)
    {
        ADD_FAILURE() << "the plug-in state holds no XML";
        return;
    }
    for (const auto& [name, value] : settings)
        xml->setAttribute (name, value);

    // Magic, length, text and a zero byte; whatever follows is the framework's and is kept.
    const auto framedSize = 9 + static_cast<size_t> (juce::ByteOrder::littleEndianInt (
                                    static_cast<const char*> (pluginState.getData()) + 4));
    juce::MemoryBlock rebuilt;
    juce::AudioProcessor::copyXmlToBinary (*xml, rebuilt);
    rebuilt.append (static_cast<const char*> (pluginState.getData()) + framedSize, pluginState.getSize() - framedSize);

    component->deleteAllTextElements();
    component->addTextElement (rebuilt.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (*hostXml, hostState);
    plugin.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}
} // namespace movanta::test
