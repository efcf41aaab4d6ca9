/*
 * Opens an audio file through libsndfile and hands its samples out as separate float channel
 * buffers. The constructor checks that the path exists and is not a folder, opens the file and
 * records its rate, length and channel count. It throws RenderError when any of these fails. Each
 * read() then pulls interleaved frames into a reused buffer and spreads them over the caller's
 * channels. The destructor closes the file.
 */
#include "AudioFileReader.h"

#include "RenderError.h"

#include <sndfile.h>

#include <filesystem>
#include <mutex>

namespace movanta::render
{
namespace
{
// libsndfile keeps the reason an open failed in one global, so opens in a batch take turns.
std::mutex openMutex;

// Only these integer PCM subtypes are read as ints and scaled; float files and compressed codecs
// are read as floats directly.
bool holdsIntegerPcm (int format)
{
    switch (format & SF_FORMAT_SUBMASK)
    {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
            return true;
        default:
            return false;
    }
}
} // namespace

AudioFileReader::AudioFileReader (const std::string& pathToRead) : path (pathToRead)
{
    // With the error_code overloads, a path whose status cannot be read is reported as missing
    // instead of throwing.
    std::error_code error;
    if (! std::filesystem::exists (path, error))
        throw RenderError ("input file '" + path + "' does not exist");
    if (std::filesystem::is_directory (path, error))
        throw RenderError ("input '" + path
                           + "' is a folder, not an audio file (render a folder with --output-folder)");

    SF_INFO info {};
    {
        const std::lock_guard<std::mutex> lock (openMutex);
        // sf_strerror (nullptr) reads the global reason, so it must be called while the lock is
        // still held.
        file = sf_open (path.c_str(), SFM_READ, &info);
        if (file == nullptr)
            throw RenderError ("cannot read input file '" + path + "': " + sf_strerror (nullptr));
    }

    rate = info.samplerate;
    frames = info.frames;
    channels = info.channels;
    // Integer samples (libsndfile gives them left-aligned in 32 bits) are scaled to floats exactly
    // as the framework's WAV and AIFF readers scaled them, so a file renders to the bits it always has.
    integerSamples = holdsIntegerPcm (info.format);
    // The file is closed here because a throwing constructor leaves no destructor to close it.
    if (frames <= 0 || channels < 1 || ! (rate > 0.0))
    {
        sf_close (file);
        throw RenderError ("input file '" + path + "' holds no audio");
    }
}

AudioFileReader::~AudioFileReader() { sf_close (file); }

int AudioFileReader::read (float* const* destinations, int destinationChannels, int numFrames)
{
    const auto interleavedSize = static_cast<size_t> (numFrames) * static_cast<size_t> (channels);
    sf_count_t got = 0;
    if (integerSamples)
    {
        integers.resize (interleavedSize);
        got = sf_readf_int (file, integers.data(), numFrames);
    }
    else
    {
        floats.resize (interleavedSize);
        got = sf_readf_float (file, floats.data(), numFrames);
    }
    // A short read with no error is the file's end; only the `got` frames read are converted.
    if (got < numFrames && sf_error (file) != SF_ERR_NO_ERROR)
        throw RenderError ("reading input file '" + path + "' failed: " + sf_strerror (file));

    // 0x7fffffff rounds to 2^31 as a float, so the scale is 2^-31: 0x40000000 becomes exactly 0.5.
    constexpr float integerScale = 1.0f / static_cast<float> (0x7fffffff);
    for (int channel = 0; channel < destinationChannels; ++channel)
        for (sf_count_t i = 0; i < got; ++i)
        {
            // Frame i of channel c sits at i × channels + c; in a stereo file, frame 3's right
            // sample is at 7.
            const auto index = static_cast<size_t> (i * channels + channel);
            destinations[channel][i] = integerSamples ? static_cast<float> (integers[index]) * integerScale
                                                      : floats[index];
        }
    return static_cast<int> (got);
}
} // namespace movanta::render
