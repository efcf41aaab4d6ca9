#pragma once

#include "dsp/OutputFormat.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <optional>

// The output formats as the framework's channel sets name them. A host's buffer holds a bus's
// channels in the framework's order, which differs from a file's or a host's own, so channels are
// always found by their type, never by their position.
namespace movanta
{
// The format of an output bus the plug-in can render, or nothing for any other set.
std::optional<dsp::OutputFormat> outputFormatOf (const juce::AudioChannelSet& set);

juce::AudioChannelSet channelSetOf (dsp::OutputFormat format);

// The channel types of a format in its own order: the panner's loudspeakers (L R C LFE Ls Rs,
// L R C LFE Lss Rss Lrs Rrs), or ACN 0 upwards, or left and right.
struct FormatChannelTypes
{
    int count = 0;
    std::array<juce::AudioChannelSet::ChannelType, dsp::largestChannelCount> types {};
};

FormatChannelTypes channelTypesOf (dsp::OutputFormat format);

// A bus's format and, for each of its channels in the format's own order, the index of the buffer
// channel that carries it. A set the plug-in cannot render reads as stereo on channels 0 and 1.
struct OutputChannelTable
{
    dsp::OutputFormat format = dsp::OutputFormat::stereo;
    int count = 2;
    std::array<int, dsp::largestChannelCount> bufferChannel { 0, 1 };
};

OutputChannelTable outputChannelTable (const juce::AudioChannelSet& set);
} // namespace movanta
