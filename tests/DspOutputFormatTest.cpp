// Checks which format each microphone-list entry renders on each output bus, and the name the list
// shows for it: on a stereo bus everything is the stereo pair and the multichannel entries keep
// their "(ORTF fallback)" names, as saved projects know them; on a multichannel bus a multichannel
// entry renders the bus's format and says so, and the stereo and mono entries keep their pair.
#include "dsp/OutputFormat.h"
#include "text/MicTypeText.h"
#include "support/MicrophoneList.h"

#include <gtest/gtest.h>

using movanta::dsp::OutputFormat;
using movanta::text::micTypeText;

TEST (OutputFormat, ChannelCountsAndWhatEachEntryRendersOnEachBus)
{
    using movanta::dsp::channelCount;
    using movanta::dsp::renderedFormat;
    EXPECT_EQ (channelCount (OutputFormat::stereo), 2);
    EXPECT_EQ (channelCount (OutputFormat::surround51), 6);
    EXPECT_EQ (channelCount (OutputFormat::surround71), 8);
    EXPECT_EQ (channelCount (OutputFormat::ambisonic1), 4);
    EXPECT_EQ (channelCount (OutputFormat::ambisonic2), 9);
    EXPECT_EQ (channelCount (OutputFormat::ambisonic3), 16);

    const OutputFormat buses[] = { OutputFormat::stereo,     OutputFormat::surround51, OutputFormat::surround71,
                                   OutputFormat::ambisonic1, OutputFormat::ambisonic2, OutputFormat::ambisonic3 };
    for (const auto bus : buses)
        for (int micType = -3; micType <= 14; ++micType)
        {
            const bool multichannelEntry = micType >= 7 && micType <= 11;
            const auto expected = multichannelEntry ? bus : OutputFormat::stereo;
            EXPECT_EQ (renderedFormat (micType, bus), expected) << micType << " on " << static_cast<int> (bus);
        }
}

TEST (OutputFormat, TheListNamesWhatIsHeard)
{
    for (int micType = 0; micType < 12; ++micType)
        EXPECT_EQ (micTypeText (micType, OutputFormat::stereo), movanta::test::microphoneListOnAStereoBus[micType]);

    struct Case
    {
        OutputFormat bus;
        const char* multichannel[5];
    };
    const Case cases[] = {
        { OutputFormat::surround51, { "5.1", "7.1 (as 5.1)", "FOA (as 5.1)", "SOA (as 5.1)", "TOA (as 5.1)" } },
        { OutputFormat::surround71, { "5.1 (as 7.1)", "7.1", "FOA (as 7.1)", "SOA (as 7.1)", "TOA (as 7.1)" } },
        { OutputFormat::ambisonic1, { "5.1 (as FOA)", "7.1 (as FOA)", "FOA", "SOA (as FOA)", "TOA (as FOA)" } },
        { OutputFormat::ambisonic3, { "5.1 (as TOA)", "7.1 (as TOA)", "FOA (as TOA)", "SOA (as TOA)", "TOA" } },
    };
    for (const auto& c : cases)
    {
        for (int micType = 0; micType < 7; ++micType)
            EXPECT_EQ (micTypeText (micType, c.bus), movanta::test::microphoneListOnAStereoBus[micType]);
        for (int entry = 0; entry < 5; ++entry)
            EXPECT_EQ (micTypeText (7 + entry, c.bus), c.multichannel[entry]);
    }
}
