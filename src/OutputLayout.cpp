/*
 * Maps the plug-in's output formats to the framework's channel sets and back, and builds for a bus
 * a table saying which buffer channel carries each of the format's channels. outputChannelTable
 * first recognises the set through outputFormatOf, which compares it with each format's set from
 * channelSetOf. It then lists that format's channel types in the format's own order and looks each
 * one up in the set by its type. Stereo is the fallback in both directions.
 */
#include "OutputLayout.h"

namespace movanta
{
using dsp::OutputFormat;
using Set = juce::AudioChannelSet;

juce::AudioChannelSet channelSetOf (OutputFormat format)
{
    switch (format)
    {
        case OutputFormat::surround51:
            return Set::create5point1();
        case OutputFormat::surround71:
            return Set::create7point1();
        case OutputFormat::ambisonic1:
        case OutputFormat::ambisonic2:
        case OutputFormat::ambisonic3:
            // The three Ambisonic formats share one case; only their order tells their sets apart.
            return Set::ambisonic (dsp::ambisonicOrder (format));
        case OutputFormat::stereo:
            // Stereo breaks out to the shared return below, which also answers any value the
            // switch does not list.
            break;
    }
    return Set::stereo();
}

std::optional<OutputFormat> outputFormatOf (const juce::AudioChannelSet& set)
{
    // Stereo is tried first and the first equal set wins, so a set equal to none of these gives
    // nothing.
    for (const auto format : { OutputFormat::stereo, OutputFormat::surround51, OutputFormat::surround71,
                               OutputFormat::ambisonic1, OutputFormat::ambisonic2, OutputFormat::ambisonic3 })
        if (set == channelSetOf (format))
            return format;
    return std::nullopt;
}

FormatChannelTypes channelTypesOf (OutputFormat format)
{
    FormatChannelTypes result;
    // Appends the types in the order given, advancing count, so the order of each list below is
    // the format's channel order.
    const auto take = [&result] (std::initializer_list<Set::ChannelType> types) {
        for (const auto type : types)
            result.types[static_cast<size_t> (result.count++)] = type;
    };

    switch (format)
    {
        case OutputFormat::stereo:
            take ({ Set::left, Set::right });
            break;
        case OutputFormat::surround51:
            take ({ Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurround, Set::rightSurround });
            break;
        case OutputFormat::surround71:
            // The side pair at +-90 degrees, then the rear pair at +-135 degrees.
            take ({ Set::left, Set::right, Set::centre, Set::LFE, Set::leftSurroundSide, Set::rightSurroundSide,
                    Set::leftSurroundRear, Set::rightSurroundRear });
            break;
        case OutputFormat::ambisonic1:
        case OutputFormat::ambisonic2:
        case OutputFormat::ambisonic3:
        {
            // The framework's ACN types are not consecutive numbers from ACN 4 on.
            const Set::ChannelType acn[] = {
                Set::ambisonicACN0,  Set::ambisonicACN1,  Set::ambisonicACN2,  Set::ambisonicACN3,
                Set::ambisonicACN4,  Set::ambisonicACN5,  Set::ambisonicACN6,  Set::ambisonicACN7,
                Set::ambisonicACN8,  Set::ambisonicACN9,  Set::ambisonicACN10, Set::ambisonicACN11,
                Set::ambisonicACN12, Set::ambisonicACN13, Set::ambisonicACN14, Set::ambisonicACN15,
            };
            // Takes the table's types in ACN order, stopping at the format's own channel count.
            for (int channel = 0; channel < dsp::channelCount (format); ++channel)
                result.types[static_cast<size_t> (result.count++)] = acn[channel];
            break;
        }
    }
    return result;
}

OutputChannelTable outputChannelTable (const juce::AudioChannelSet& set)
{
    OutputChannelTable table;
    const auto format = outputFormatOf (set);
    // An unrecognised set keeps the default table: stereo on buffer channels 0 and 1.
    if (! format.has_value())
        return table;

    const auto types = channelTypesOf (*format);
    table.format = *format;
    table.count = types.count;
    for (int channel = 0; channel < types.count; ++channel)
        table.bufferChannel[static_cast<size_t> (channel)] = set.getChannelIndexForType (
            types.types[static_cast<size_t> (channel)]);
    return table;
}
} // namespace movanta
