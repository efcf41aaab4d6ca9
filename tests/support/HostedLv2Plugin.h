#pragma once

// Loads the built Movanta.lv2 through the framework's LV2 hosting, exactly as an LV2 host does: the
// bundle's folder is scanned and the plug-in is found by its URI.
#include "HostedState.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace movanta::test
{
inline juce::File builtLv2Bundle() { return juce::File (MOVANTA_LV2_BUNDLE); }

// The host also scans the user's and the system's LV2 folders, and when two bundles carry the same
// URI it keeps the first it found there: an installed copy would be tested instead of the build.
// The test command points HOME at an empty folder; the system folders must not hold a Movanta.
inline juce::StringArray otherMovantaBundles()
{
    juce::StringArray found;
    for (const auto* folder :
         { "~/.lv2", "/usr/lib/lv2", "/usr/local/lib/lv2", "/usr/lib64/lv2", "/usr/local/lib64/lv2" })
    {
        const auto bundle = juce::File (folder).getChildFile (builtLv2Bundle().getFileName());
        if (bundle.exists() && bundle != builtLv2Bundle())
            found.add (bundle.getFullPathName());
    }
    return found;
}

inline juce::PluginDescription describeBuiltLv2Bundle (juce::LV2PluginFormat& format)
{
    const juce::FileSearchPath folder (builtLv2Bundle().getParentDirectory().getFullPathName());
    format.searchPathsForPlugins (folder, false, false);
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, MOVANTA_LV2_URI);
    return types.isEmpty() ? juce::PluginDescription() : *types.getFirst();
}

inline juce::PluginDescription describeBuiltLv2Bundle()
{
    juce::LV2PluginFormat format;
    return describeBuiltLv2Bundle (format);
}

// The plug-in's parameter ID at its own index, which the VST3 host keeps: the ten, the bypass, the
// ground's three.
inline const char* parameterIdAt (int index) { return vst3ParameterAt (index).id; }

// The plug-in's parameter at its own index, in either format. The LV2 host lists the host's own
// bypass (the "enabled" port) first and then the plug-in's parameters sorted by URI, so there it is
// found by its URI; the LV2 has no "bypass" parameter (its bypass is that port), so there index 10
// finds none.
inline juce::AudioProcessorParameter* parameterOf (juce::AudioPluginInstance& plugin, int index)
{
    if (plugin.getPluginDescription().pluginFormatName != "LV2")
        return plugin.getParameters()[index];

    const auto id = "des:" + juce::String (MOVANTA_LV2_URI) + ":" + parameterIdAt (index);
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == id)
                return parameter;
    return nullptr;
}

inline std::unique_ptr<juce::AudioPluginInstance> loadBuiltLv2Bundle (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::LV2PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (describeBuiltLv2Bundle (format), sampleRate, blockSize, error);
}
} // namespace movanta::test
