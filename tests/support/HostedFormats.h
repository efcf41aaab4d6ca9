#pragma once

// The built plug-in in both formats a host on this system loads, for the tests that check the two
// alike: each loaded at a sample rate and block size.
#include "HostedLv2Plugin.h"
#include "HostedPlugin.h"

namespace movanta::test
{
struct HostedFormat
{
    const char* name;
    std::unique_ptr<juce::AudioPluginInstance> (*load) (double sampleRate, int blockSize);
};

inline const HostedFormat hostedFormats[] = {
    { "VST3", loadBuiltBundle },
    { "LV2", loadBuiltLv2Bundle },
};
} // namespace movanta::test
