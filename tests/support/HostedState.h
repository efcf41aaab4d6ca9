#pragma once

// A host keeps the plug-in's own saved state inside its format's wrapping: the VST3 host as base64
// text in an XML element, the LV2 host as a base64 literal in the Turtle of an LV2 state. These
// reach through the wrapping to the plug-in's own bytes, as a session converter does, so that a test
// can read them, change them, or carry a state from one format to the other.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace movanta::test
{
namespace detail
{
// The framework's VST3 host: the component's state is the plug-in's own block, then the VST3
// wrapper's private data (bypass and program), which the plug-in's reader skips by its length.
constexpr const char* vst3StateElement = "IComponent";

// The framework's LV2 client stores the block under this property of the plug-in's URI.
constexpr const char* lv2StateProperty = "StateString";

inline bool isLv2 (const juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == "LV2";
}

// The quoted base64 literal of the LV2 state property: [start, end) inside the Turtle text.
inline juce::Range<int> lv2StateLiteral (const juce::String& turtle)
{
    const int property = turtle.indexOf (lv2StateProperty);
    const int open = property < 0 ? -1 : turtle.indexOfChar (property, '"');
    const int close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}
} // namespace detail

inline juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock hostState, pluginState;
    plugin.getStateInformation (hostState);

    if (detail::isLv2 (plugin))
    {
        const auto turtle = hostState.toString();
        const auto literal = detail::lv2StateLiteral (turtle);
        pluginState.fromBase64Encoding (turtle.substring (literal.getStart(), literal.getEnd()));
    }
    else if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(),
                                                                static_cast<int> (hostState.getSize())))
    {
        if (auto* component = xml->getChildByName (detail::vst3StateElement))
            pluginState.fromBase64Encoding (component->getAllSubText());
    }
    return pluginState;
}

// Replaces the plug-in's block inside the host's current state and hands that back to the host.
inline void restorePluginState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& pluginState)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);

    if (detail::isLv2 (plugin))
    {
        const auto turtle = hostState.toString();
        const auto literal = detail::lv2StateLiteral (turtle);
        const auto changed = turtle.replaceSection (literal.getStart(), literal.getLength(),
                                                    pluginState.toBase64Encoding());
        hostState.replaceAll (changed.toRawUTF8(), changed.getNumBytesAsUTF8());
    }
    else if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(),
                                                                static_cast<int> (hostState.getSize())))
    {
        if (auto* component = xml->getChildByName (detail::vst3StateElement))
        {
            component->deleteAllTextElements();
            component->addTextElement (pluginState.toBase64Encoding());
        }
        juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
    }
    plugin.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
}

inline std::unique_ptr<juce::XmlElement> pluginStateXml (juce::AudioPluginInstance& plugin)
{
    const auto state = pluginStateOf (plugin);
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
}

// The editor settings are not host parameters; a host carries them in the plug-in's state, so a
// test changes them the same way: read the state, change the attributes, restore it.
using Settings = std::vector<std::pair<const char*, int>>;

inline void setSettings (juce::AudioPluginInstance& plugin, const Settings& settings)
{
    const auto state = pluginStateOf (plugin);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    if (xml == nullptr)
    {
        ADD_FAILURE() << "the hosted state holds no plug-in state";
        return;
    }
    for (const auto& [name, value] : settings)
        xml->setAttribute (name, value);

    // Magic, length, text and a zero byte; whatever follows is the framework's and is kept.
    const auto framedSize = 9
                            + static_cast<size_t> (
                                juce::ByteOrder::littleEndianInt (static_cast<const char*> (state.getData()) + 4));
    juce::MemoryBlock rebuilt;
    juce::AudioProcessor::copyXmlToBinary (*xml, rebuilt);
    if (framedSize < state.getSize())
        rebuilt.append (static_cast<const char*> (state.getData()) + framedSize, state.getSize() - framedSize);
    restorePluginState (plugin, rebuilt);
}
} // namespace movanta::test
