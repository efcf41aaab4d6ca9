/*
 * Gives the channel count and ambisonic order of each output format. It also decides which format
 * a microphone-list entry renders on a given output bus.
 */
#include "dsp/OutputFormat.h"

namespace movanta::dsp
{
int channelCount (OutputFormat format) noexcept
{
    switch (format)
    {
        case OutputFormat::stereo:
            return 2;
        case OutputFormat::surround51:
            return 6;
        case OutputFormat::surround71:
            return 8;
        case OutputFormat::ambisonic1:
        case OutputFormat::ambisonic2:
        case OutputFormat::ambisonic3:
            break;
    }
    // (order + 1)² gives 4, 9 and 16 channels for orders 1, 2 and 3.
    const int order = ambisonicOrder (format);
    return (order + 1) * (order + 1);
}

// This relies on ambisonicOrder returning 0 for every non-ambisonic format.
bool isAmbisonic (OutputFormat format) noexcept { return ambisonicOrder (format) > 0; }

int ambisonicOrder (OutputFormat format) noexcept
{
    switch (format)
    {
        case OutputFormat::ambisonic1:
            return 1;
        case OutputFormat::ambisonic2:
            return 2;
        case OutputFormat::ambisonic3:
            return 3;
        case OutputFormat::stereo:
        case OutputFormat::surround51:
        case OutputFormat::surround71:
            break;
    }
    return 0;
}

OutputFormat entryFormat (int micType) noexcept
{
    switch (micType)
    {
        case 7:
            return OutputFormat::surround51;
        case 8:
            return OutputFormat::surround71;
        case 9:
            return OutputFormat::ambisonic1;
        case 10:
            return OutputFormat::ambisonic2;
        case 11:
            return OutputFormat::ambisonic3;
        default:
            return OutputFormat::stereo;
    }
}

OutputFormat renderedFormat (int micType, OutputFormat busFormat) noexcept
{
    // A multichannel entry takes the bus format even when it stands for another. For example,
    // entry 9 on a 5.1 bus renders 5.1, and on a stereo bus it renders stereo.
    return entryFormat (micType) == OutputFormat::stereo ? OutputFormat::stereo : busFormat;
}
} // namespace movanta::dsp
