#include "AudioFileWriter.h"

#include "ExtensibleWavHeader.h"
#include "FloatWavHeader.h"
#include "RenderError.h"

#include <sndfile.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>

namespace movanta::render
{
namespace
{
// libsndfile keeps the reason an open failed in one global, so opens in a batch take turns.
std::mutex openMutex;

// A WAV's sizes are 32-bit; the header, the comment and the tail's rounding fit in the margin.
constexpr juce::int64 largestWavBytes = std::numeric_limits<std::uint32_t>::max() - (1 << 20);

// The framework's float-to-integer conversion, which the renderer's 24-bit WAVs have always used:
// libsndfile then keeps the top 24 bits, as the framework's writer did, so the audio is unchanged.
int integerFromFloat (float sample)
{
    const double value = sample;
    if (value <= -1.0)
        return std::numeric_limits<int>::min();
    if (value >= 1.0)
        return std::numeric_limits<int>::max();
    return juce::roundToInt (std::numeric_limits<int>::max() * value);
}
// Why libsndfile failed, in the system's words where a system call failed: its own text for a
// codec's failure ("problem with initialization of the flac decoder" for a full disk) hides the cause.
// `systemError` is errno, cleared before the call.
std::string reasonFor (int systemError, const char* libraryText)
{
    if (systemError != 0)
        return std::strerror (systemError);
    std::string reason (libraryText);
    if (! reason.empty() && reason.back() == '.')
        reason.pop_back();
    return reason;
}
} // namespace

AudioFileWriter::AudioFileWriter (const OutputFile& output, FileFormat formatToUse, int bits, double sampleRate,
                                  const FileChannels& channelsToWrite, juce::int64 longestFrames,
                                  const std::string& comment)
    : path (output.temporaryPath()), shownName (output.shownName()), format (formatToUse), bitsPerSample (bits),
      channels (channelsToWrite)
{
    const bool isFloat = bitsPerSample == 32;
    rf64 = format == FileFormat::wav && longestFrames * channels.count * (isFloat ? 4 : 3) > largestWavBytes;

    SF_INFO info {};
    info.samplerate = static_cast<int> (sampleRate);
    info.channels = channels.count;
    info.format = (format == FileFormat::flac ? SF_FORMAT_FLAC
                   : rf64                     ? SF_FORMAT_RF64
                   : channels.extensible      ? SF_FORMAT_WAVEX
                                              : SF_FORMAT_WAV)
                  | (isFloat ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
    {
        const std::lock_guard<std::mutex> lock (openMutex);
        errno = 0;
        file = sf_open (path.c_str(), SFM_WRITE, &info);
        if (file == nullptr)
            throw RenderError ("cannot write " + shownName + ": " + reasonFor (errno, sf_strerror (nullptr)));
    }

    // libsndfile's PEAK chunk carries the time of writing, so two renders of the same pass would
    // differ; a multichannel float WAV's format chunk is complete without the chunk's room (see
    // completeFloatWavHeader for the stereo one), so it gets none.
    if (isFloat && format == FileFormat::wav && ! rf64 && channels.extensible)
        sf_command (file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // The length is only bounded beforehand: a render that ends well short of 4 GB still becomes a WAV.
    if (rf64)
        sf_command (file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    // The loudspeaker positions become the WAV's channel mask. FLAC fixes the positions by the channel
    // count instead (for 6 and 8 channels, the same order as these WAVs), and takes no map.
    if (format == FileFormat::wav && ! channels.speakers.empty()
        && sf_command (file, SFC_SET_CHANNEL_MAP_INFO, channels.speakers.data(),
                       static_cast<int> (channels.speakers.size() * sizeof (int)))
               != SF_TRUE)
        throw RenderError ("cannot mark the loudspeaker positions in '" + path + "': " + sf_strerror (file));
    // A WAV's comment goes into its LIST INFO chunk, a FLAC's into its Vorbis comment; both are
    // written with the header, before the audio.
    sf_set_string (file, SF_STR_COMMENT, comment.c_str());
    sf_set_string (file, SF_STR_SOFTWARE, "movanta-render");
}

AudioFileWriter::~AudioFileWriter()
{
    if (file != nullptr)
        sf_close (file);
}

void AudioFileWriter::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int count = channels.count;
    interleaved.resize (static_cast<size_t> (numSamples) * static_cast<size_t> (count));
    for (int i = 0; i < numSamples; ++i)
        for (int channel = 0; channel < count; ++channel)
            interleaved[static_cast<size_t> (i * count + channel)] = buffer.getSample (
                channels.bufferChannel[static_cast<size_t> (channel)], i);
    writeInterleaved (interleaved.data(), numSamples);
}

void AudioFileWriter::writeInterleaved (const float* frames, int numFrames)
{
    const auto size = static_cast<size_t> (numFrames) * static_cast<size_t> (channels.count);
    sf_count_t written = 0;
    errno = 0;
    if (bitsPerSample == 32)
    {
        written = sf_writef_float (file, frames, numFrames);
    }
    else
    {
        integers.resize (size);
        for (size_t i = 0; i < size; ++i)
        {
            clipped += std::abs (frames[i]) > 1.0f ? 1 : 0;
            integers[i] = integerFromFloat (frames[i]);
        }
        written = sf_writef_int (file, integers.data(), numFrames);
    }
    if (written != numFrames)
        throw RenderError ("writing " + shownName + " failed: " + reasonFor (errno, sf_strerror (file)));
}

void AudioFileWriter::close()
{
    errno = 0;
    const int result = sf_close (file);
    file = nullptr;
    if (result != 0)
        throw RenderError ("completing " + shownName + " failed: " + reasonFor (errno, sf_error_number (result)));
    // A render that ended well short of 4 GB was written as a plain WAV after all.
    if (rf64)
    {
        char magic[4] {};
        std::ifstream (path, std::ios::binary).read (magic, sizeof (magic));
        rf64 = std::memcmp (magic, "RF64", sizeof (magic)) == 0;
    }
    if (format == FileFormat::wav && ! rf64 && bitsPerSample == 32)
        completeFloatWavHeader (path);
    if (format == FileFormat::wav && channels.extensible && channels.speakers.empty())
        clearWavChannelMask (path);
}

std::string AudioFileWriter::sampleFormatText() const
{
    const std::string sampleFormat = bitsPerSample == 32 ? "32-bit float" : "24-bit";
    return format == FileFormat::flac ? sampleFormat + " FLAC" : rf64 ? sampleFormat + " RF64" : sampleFormat;
}
} // namespace movanta::render
