#include "FileChannels.h"

#include "OutputLayout.h"
#include "text/MicTypeText.h"

#include <sndfile.h>

namespace movanta::render
{
FileChannels fileChannelsFor (dsp::OutputFormat format)
{
    using dsp::OutputFormat;
    using Set = juce::AudioChannelSet;
    FileChannels file;
    if (format == OutputFormat::stereo)
    {
        file.description = "stereo";
        return file;
    }

    struct Speaker
    {
        Set::ChannelType type;
        int fileSpeaker;
    };
    // libsndfile builds the WAV channel mask from these names, and knows the front pair and the
    // centre as LEFT, RIGHT and CENTER (the mask does not tell front from plain left).
    std::vector<Speaker> order;
    const auto add = [&order] (std::initializer_list<Speaker> speakers) {
        for (const auto& speaker : speakers)
            order.push_back (speaker);
    };
    if (format == OutputFormat::surround51)
        add ({ { Set::left, SF_CHANNEL_MAP_LEFT },
               { Set::right, SF_CHANNEL_MAP_RIGHT },
               { Set::centre, SF_CHANNEL_MAP_CENTER },
               { Set::LFE, SF_CHANNEL_MAP_LFE },
               { Set::leftSurround, SF_CHANNEL_MAP_SIDE_LEFT },
               { Set::rightSurround, SF_CHANNEL_MAP_SIDE_RIGHT } });
    else if (format == OutputFormat::surround71)
        add ({ { Set::left, SF_CHANNEL_MAP_LEFT },
               { Set::right, SF_CHANNEL_MAP_RIGHT },
               { Set::centre, SF_CHANNEL_MAP_CENTER },
               { Set::LFE, SF_CHANNEL_MAP_LFE },
               { Set::leftSurroundRear, SF_CHANNEL_MAP_REAR_LEFT },
               { Set::rightSurroundRear, SF_CHANNEL_MAP_REAR_RIGHT },
               { Set::leftSurroundSide, SF_CHANNEL_MAP_SIDE_LEFT },
               { Set::rightSurroundSide, SF_CHANNEL_MAP_SIDE_RIGHT } });
    else
    {
        // ACN order is the file's order; the channels have no loudspeaker positions.
        const auto types = channelTypesOf (format);
        for (int channel = 0; channel < types.count; ++channel)
            order.push_back ({ types.types[static_cast<size_t> (channel)], 0 });
    }

    // The processor's buffer holds the bus's channels in the framework's order: each file channel
    // is found there by its type.
    const auto set = channelSetOf (format);
    file.count = static_cast<int> (order.size());
    file.extensible = true;
    for (size_t channel = 0; channel < order.size(); ++channel)
    {
        file.bufferChannel[channel] = set.getChannelIndexForType (order[channel].type);
        if (! dsp::isAmbisonic (format))
            file.speakers.push_back (order[channel].fileSpeaker);
    }

    const auto name = text::outputFormatName (format);
    const auto channels = " (" + std::to_string (file.count) + " channels)";
    file.description = dsp::isAmbisonic (format) ? name + " AmbiX ACN/SN3D" + channels : name + channels;
    return file;
}
} // namespace movanta::render
