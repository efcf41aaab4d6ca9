// Checks the surround and Ambisonic outputs through the built VST3, as a host meets them: the host
// sets a 5.1, 7.1 or Ambisonic output bus, and each multichannel entry is compared sample by sample
// with an omni render of the same pass on a stereo bus. The loudspeaker layouts must keep the power
// (the squared channels sum to the omni output squared), point their velocity vector at the
// source's direction worked out from the geometry, and leave the LFE silent; the Ambisonic ones
// must carry the omni output in W and every ACN channel as its SN3D harmonic of the source's
// direction times W. Both in the plain geometry (rotation 0: the source crosses from left to right
// in front) and in the film pass-by (rotation 90 degrees with the direction flipped: from the front
// to behind). Also: a stereo entry (and the binaural head) on a multichannel bus plays its pair on
// L and R only, and an entry of another multichannel format renders the bus's format.
#include "HostedPlugin.h"
#include "SurroundChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <map>
#include <vector>

using movanta::test::loadBuiltBundle;
using movanta::test::parameterNamed;
using movanta::test::rate;
using Set = juce::AudioChannelSet;

namespace
{
constexpr int blockSize = 500;
constexpr double seconds = 9.5;
struct Geometry
{
    const char* name;
    float rotationRaw;
    bool flipped;
    double rotationDegrees;
};

const Geometry geometries[] = {
    { "rotation 0", 0.5f, false, 0.0 },
    { "rotation 90, direction flipped", 0.75f, true, 90.0 },
};

using movanta::test::Channels;

Channels renderPass (const Set& output, int micType, const Geometry& geometry)
{
    auto plugin = loadBuiltBundle (rate, blockSize);
    if (plugin == nullptr)
        return {};

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::stereo());
    layout.outputBuses.add (output);
    EXPECT_TRUE (plugin->setBusesLayout (layout)) << output.getDescription();
    EXPECT_EQ (plugin->getBusesLayout().getMainOutputChannelSet(), output);

    movanta::test::setSettings (
        *plugin,
        { { "guiTimeMode", 1 }, { "guiMicType", micType }, { "guiDirectionFlipped", geometry.flipped ? 1 : 0 } });
    parameterNamed (*plugin, "Mic Rotation")->setValueNotifyingHost (geometry.rotationRaw);
    plugin->prepareToPlay (rate, blockSize);

    const int total = static_cast<int> (seconds * rate);
    Channels channels (static_cast<size_t> (output.size()));
    juce::AudioBuffer<float> buffer (std::max (2, output.size()), blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < total; start += blockSize)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            const float s = 0.25f
                            * static_cast<float> (
                                std::sin (2.0 * movanta::test::surroundPi * 700.0 * (start + i) / rate));
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        plugin->processBlock (buffer, midi);
        for (int channel = 0; channel < output.size(); ++channel)
            channels[static_cast<size_t> (channel)].insert (channels[static_cast<size_t> (channel)].end(),
                                                            buffer.getReadPointer (channel),
                                                            buffer.getReadPointer (channel) + blockSize);
    }
    plugin->releaseResources();
    return channels;
}

// Loudspeakers by their type in the bus's channel set, at the directions of ITU-R BS.775 (5.1)
// and BS.2051 0+7+0 (7.1).
std::vector<movanta::test::Loudspeaker> loudspeakersOf (const Set& set)
{
    const std::pair<Set::ChannelType, double> directions[] = {
        { Set::left, -30.0 },
        { Set::right, 30.0 },
        { Set::centre, 0.0 },
        { Set::leftSurround, -110.0 },
        { Set::rightSurround, 110.0 },
        { Set::leftSurroundSide, -90.0 },
        { Set::rightSurroundSide, 90.0 },
        { Set::leftSurroundRear, -135.0 },
        { Set::rightSurroundRear, 135.0 },
    };
    std::vector<movanta::test::Loudspeaker> speakers;
    for (const auto& [type, degrees] : directions)
        if (set.getChannelIndexForType (type) >= 0)
            speakers.push_back ({ set.getChannelIndexForType (type), degrees });
    return speakers;
}
} // namespace

TEST (HostedSurround, EachMultichannelEntryRendersItsBusAgainstAnOmniRender)
{
    struct Case
    {
        const char* name;
        Set output;
        int micType;
        int ambisonicOrder; // 0 for a loudspeaker layout
    };
    const Case cases[] = {
        { "5.1", Set::create5point1(), 7, 0 }, { "7.1", Set::create7point1(), 8, 0 },
        { "FOA", Set::ambisonic (1), 9, 1 },   { "SOA", Set::ambisonic (2), 10, 2 },
        { "TOA", Set::ambisonic (3), 11, 3 },
    };

    for (const auto& geometry : geometries)
    {
        SCOPED_TRACE (geometry.name);
        const auto omni = renderPass (Set::stereo(), 0, geometry);
        ASSERT_EQ (omni.size(), 2u);
        const auto angles = movanta::test::defaultPassAngles (seconds, rate, 5.0, geometry.rotationDegrees,
                                                              geometry.flipped);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            const auto out = renderPass (c.output, c.micType, geometry);
            ASSERT_EQ (out.size(), static_cast<size_t> (c.output.size()));

            const int minimumAudible = static_cast<int> (0.8 * seconds * rate);
            const auto name = std::string (c.name) + ", " + geometry.name;
            if (c.ambisonicOrder == 0)
                movanta::test::expectWithinBounds (
                    movanta::test::checkLoudspeakers (loudspeakersOf (c.output),
                                                      c.output.getChannelIndexForType (Set::LFE), out, omni[0], angles),
                    minimumAudible, name);
            else
                movanta::test::expectWithinBounds (
                    movanta::test::checkAmbisonics (c.ambisonicOrder, out, omni[0], angles), minimumAudible, name);
        }
    }
}

TEST (HostedSurround, OtherEntriesOnAMultichannelBus)
{
    const auto& geometry = geometries[0];

    // A stereo entry, and the binaural head, plays exactly its stereo-bus pair on L and R, and
    // nothing elsewhere.
    for (const int micType : { 3, 12 })
    {
        SCOPED_TRACE (micType);
        const auto stereo = renderPass (Set::stereo(), micType, geometry);
        const auto set = Set::create7point1();
        const auto onSurround = renderPass (set, micType, geometry);
        ASSERT_EQ (onSurround.size(), 8u);
        EXPECT_EQ (onSurround[static_cast<size_t> (set.getChannelIndexForType (Set::left))], stereo[0]);
        EXPECT_EQ (onSurround[static_cast<size_t> (set.getChannelIndexForType (Set::right))], stereo[1]);
        for (const auto type : { Set::centre, Set::LFE, Set::leftSurroundSide, Set::rightSurroundSide,
                                 Set::leftSurroundRear, Set::rightSurroundRear })
        {
            const auto& channel = onSurround[static_cast<size_t> (set.getChannelIndexForType (type))];
            EXPECT_EQ (*std::max_element (channel.begin(), channel.end()), 0.0f)
                << Set::getAbbreviatedChannelTypeName (type);
            EXPECT_EQ (*std::min_element (channel.begin(), channel.end()), 0.0f)
                << Set::getAbbreviatedChannelTypeName (type);
        }
    }

    // A multichannel entry renders the bus's format, whichever it stands for.
    EXPECT_EQ (renderPass (Set::create5point1(), 11, geometry), renderPass (Set::create5point1(), 7, geometry));
    EXPECT_EQ (renderPass (Set::ambisonic (2), 7, geometry), renderPass (Set::ambisonic (2), 10, geometry));
}
