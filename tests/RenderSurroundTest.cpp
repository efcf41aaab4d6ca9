// Checks movanta-render's surround and Ambisonic files as a user meets them: --mic 5.1, 7.1, foa,
// soa and toa write that many channels, WAVs as WAVE_FORMAT_EXTENSIBLE with the channel masks of
// 5.1 (0x60F) and 7.1 (0x63F) and without speaker positions for Ambisonics, which SoX opens with
// the right channel count; FLAC refuses the orders that need more than 8 channels with one clear
// line; an Ambisonic file's comment says its channels are no loudspeaker feeds, and a FLAC carries no
// channel-mask comment. The files' channels, in the files' own order (L R C LFE Ls Rs; L R C LFE Lrs Rrs Lss Rss;
// ACN), are compared sample by sample with an omni render of the same pass, in the plain geometry
// and in the film pass-by (rotation 90 degrees, direction flipped).
#include "RenderProgram.h"
#include "SurroundChecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <optional>

using namespace render_test;

namespace
{
constexpr double timeToPeak = 1.0;
constexpr double seconds = 2.0 * timeToPeak; // one Loop pass

// The channel mask of a WAVE_FORMAT_EXTENSIBLE file, or nothing for any other header.
std::optional<std::uint32_t> channelMaskOf (const juce::File& file)
{
    std::ifstream stream (file.getFullPathName().toStdString(), std::ios::binary);
    std::vector<unsigned char> header (4096);
    stream.read (reinterpret_cast<char*> (header.data()), static_cast<std::streamsize> (header.size()));
    const auto word = [&header] (size_t at, size_t width) {
        std::uint32_t value = 0;
        for (size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint32_t> (header[at + i]) << (8 * i);
        return value;
    };
    for (size_t at = 12; at + 8 < header.size(); at += 8 + ((word (at + 4, 4) + 1) & ~1u))
        if (std::memcmp (header.data() + at, "fmt ", 4) == 0)
        {
            if (word (at + 8, 2) != 0xFFFE || word (at + 4, 4) < 40)
                return std::nullopt;
            return word (at + 8 + 20, 4);
        }
    return std::nullopt;
}

movanta::test::Channels channelsOf (const Audio& audio)
{
    movanta::test::Channels channels;
    for (int channel = 0; channel < audio.samples.getNumChannels(); ++channel)
        channels.emplace_back (audio.samples.getReadPointer (channel),
                               audio.samples.getReadPointer (channel) + audio.samples.getNumSamples());
    return channels;
}

class RenderSurround : public RenderFolder
{
protected:
    juce::StringArray passArguments (const char* mic, const char* output) const
    {
        return { "--source",       "sine", "--frequency", "700", "--mode",   "loop",
                 "--time-to-peak", "1",    "--mic",       mic,   "--output", path (output) };
    }
};
} // namespace

TEST_F (RenderSurround, WritesEachFormatWithItsChannelsAndMask)
{
    struct Case
    {
        const char* mic;
        const char* output;
        const char* bits;
        int channels;
        std::optional<std::uint32_t> mask; // none: FLAC
        const char* channelsNamed;         // what the comment says the channels are, for Ambisonics
    };
    // clang-format off
    const Case cases[] = {
        { "5.1", "a.wav",  "24", 6,  0x60F, nullptr },
        { "7.1", "b.wav",  "32", 8,  0x63F, nullptr },
        { "foa", "c.wav",  "24", 4,  0u,    "FOA AmbiX ACN/SN3D (4 channels)" },
        { "soa", "d.wav",  "32", 9,  0u,    "SOA AmbiX ACN/SN3D (9 channels)" },
        { "toa", "e.wav",  "24", 16, 0u,    "TOA AmbiX ACN/SN3D (16 channels)" },
        { "toa", "f.wav",  "32", 16, 0u,    "TOA AmbiX ACN/SN3D (16 channels)" },
        { "5.1", "g.flac", "24", 6,  {},    nullptr },
        { "7.1", "h.flac", "24", 8,  {},    nullptr },
        { "foa", "i.flac", "24", 4,  {},    "FOA AmbiX ACN/SN3D (4 channels)" },
        { "TOA (ORTF fallback)", "j.wav", "24", 16, 0u, "TOA AmbiX ACN/SN3D (16 channels)" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        auto arguments = passArguments (c.mic, c.output);
        arguments.addArray ({ "--bits", c.bits });
        const auto run = runRender (arguments, false);
        ASSERT_EQ (run.exitCode, 0) << run.captured;

        const juce::File file (path (c.output));
        EXPECT_EQ (readAudio (file).samples.getNumChannels(), c.channels);
        EXPECT_EQ (channelMaskOf (file), c.mask);

        const auto soxi = runProgram ({ MOVANTA_SOXI_PROGRAM, "-c", file.getFullPathName() },
                                      juce::ChildProcess::wantStdOut);
        EXPECT_EQ (soxi.exitCode, 0);
        EXPECT_EQ (soxi.captured.trim(), juce::String (c.channels));

        // Ambisonic channels are no loudspeaker feeds, which the comment says in every format.
        const auto comment = commentOf (file);
        const auto named = comment.find (std::string ("; channels ")
                                         + (c.channelsNamed != nullptr ? c.channelsNamed : "")
                                         + ", not loudspeaker feeds");
        EXPECT_EQ (named != std::string::npos, c.channelsNamed != nullptr) << comment;

        // A FLAC holds its channels in the order FLAC assigns by their count. Its one marking of
        // another layout, the WAVEFORMATEXTENSIBLE_CHANNEL_MASK comment, is not written: FLAC's
        // own decoder takes a mask of 0 (no loudspeakers) for none and decodes FOA as quad all the
        // same, and FFmpeg refuses it as invalid.
        if (! c.mask)
        {
            const auto listed = runProgram (
                { MOVANTA_METAFLAC_PROGRAM, "--list", "--block-type=VORBIS_COMMENT", file.getFullPathName() },
                juce::ChildProcess::wantStdOut);
            EXPECT_EQ (listed.exitCode, 0);
            EXPECT_TRUE (listed.captured.contains ("comment=Movanta pass of")) << listed.captured;
            EXPECT_FALSE (listed.captured.contains ("WAVEFORMATEXTENSIBLE_CHANNEL_MASK")) << listed.captured;
        }
    }

    for (const char* mic : { "soa", "toa" })
    {
        const auto run = runRender (passArguments (mic, "k.flac"), true);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.captured.contains ("FLAC holds at most 8 channels")) << run.captured;
        EXPECT_FALSE (juce::File (path ("k.flac")).exists());
    }
}

TEST_F (RenderSurround, ChannelsAgainstAnOmniRenderOfTheSamePass)
{
    struct Geometry
    {
        const char* name;
        juce::StringArray arguments;
        double rotationDegrees;
        bool flipped;
    };
    const Geometry geometries[] = {
        { "rotation 0", {}, 0.0, false },
        { "rotation 90, direction flipped", { "--mic-rotation", "90", "--direction", "right-to-left" }, 90.0, true },
    };
    using movanta::test::Loudspeaker;
    const std::vector<Loudspeaker> fivePointOne { { 0, -30.0 }, { 1, 30.0 }, { 2, 0.0 }, { 4, -110.0 }, { 5, 110.0 } };
    const std::vector<Loudspeaker> sevenPointOne { { 0, -30.0 }, { 1, 30.0 },  { 2, 0.0 }, { 4, -135.0 },
                                                   { 5, 135.0 }, { 6, -90.0 }, { 7, 90.0 } };

    for (const auto& geometry : geometries)
    {
        SCOPED_TRACE (geometry.name);
        const auto render = [&] (const char* mic, const char* output) {
            auto arguments = passArguments (mic, output);
            arguments.addArray ({ "--bits", "32" });
            arguments.addArray (geometry.arguments);
            EXPECT_EQ (runRender (arguments, false).exitCode, 0) << mic;
            return channelsOf (readAudio (juce::File (path (output))));
        };
        const auto omni = render ("omni", "omni.wav");
        ASSERT_EQ (omni.size(), 2u);
        // The pass's last sample is the next pass's first: the Loop wraps there.
        const auto angles = movanta::test::defaultPassAngles (seconds - 0.5 / 48000.0, 48000.0, timeToPeak,
                                                              geometry.rotationDegrees, geometry.flipped);

        struct Case
        {
            const char* mic;
            const std::vector<Loudspeaker>* speakers;
            int ambisonicOrder;
        };
        const Case cases[] = { { "5.1", &fivePointOne, 0 }, { "7.1", &sevenPointOne, 0 }, { "toa", nullptr, 3 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.mic);
            const auto out = render (c.mic, "surround.wav");
            ASSERT_EQ (out.front().size(), omni.front().size());
            const int minimumAudible = static_cast<int> (0.8 * seconds * 48000.0);
            const auto name = std::string (c.mic) + ", " + geometry.name;
            if (c.speakers != nullptr)
                movanta::test::expectWithinBounds (
                    movanta::test::checkLoudspeakers (*c.speakers, 3, out, omni[0], angles), minimumAudible, name);
            else
                movanta::test::expectWithinBounds (
                    movanta::test::checkAmbisonics (c.ambisonicOrder, out, omni[0], angles), minimumAudible, name);
        }
    }
}
