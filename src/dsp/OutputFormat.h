#pragma once

namespace movanta::dsp
{
// What the microphone stage writes: the stereo pair every arrangement has, or one of the formats of
// the microphone list's multichannel entries (indices 7 to 11).
enum class OutputFormat
{
    stereo,
    surround51, // L R C LFE Ls Rs
    surround71, // L R C LFE Lss Rss Lrs Rrs
    ambisonic1, // AmbiX (ACN order, SN3D) to first order: 4 channels
    ambisonic2, // 9 channels
    ambisonic3, // 16 channels
};

inline constexpr int largestChannelCount = 16;

int channelCount (OutputFormat format) noexcept;

bool isAmbisonic (OutputFormat format) noexcept;

// Ambisonic order of an ambisonic format, 0 for the others.
int ambisonicOrder (OutputFormat format) noexcept;

// The format a microphone-list entry stands for: the multichannel entries their own, every other
// value (the stereo and mono arrangements, and unknown values) the stereo pair.
OutputFormat entryFormat (int micType) noexcept;

// What an entry renders on an output bus of the given format. A stereo bus carries no multichannel
// format, so every entry renders its stereo pair there (the multichannel ones as ORTF). On a
// multichannel bus a multichannel entry renders the bus's format, whichever it stands for, and the
// stereo and mono entries keep their pair.
OutputFormat renderedFormat (int micType, OutputFormat busFormat) noexcept;
} // namespace movanta::dsp
