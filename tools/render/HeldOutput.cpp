/*
 * Spills a render's interleaved float samples to a temporary file while tracking their peak, then
 * plays them back scaled through a writer. The constructor registers the temporary name before
 * opening the file, and the destructor closes the file and unregisters the name. write appends one
 * block at a time and raises the running peak. writeScaled, which follows the last write, rewinds
 * and streams the frames back in chunks. normalizingGain turns the peak and a dBFS target into the
 * gain to pass it.
 */
#include "HeldOutput.h"

#include "RenderError.h"
#include "TemporaryFiles.h"
#include "TemporaryName.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace movanta::render
{
namespace
{
// Frames read back and written at a time.
constexpr int framesPerChunk = 8192;

// errno is zeroed before each call that can fail, so a nonzero value belongs to that call;
// otherwise a fixed reason is used.
std::string systemReason() { return errno != 0 ? std::strerror (errno) : "the disk refused"; }
} // namespace

HeldOutput::HeldOutput (const OutputFile& output, const FileChannels& channelsToHold)
    : path (temporaryNameFor (output.targetPath())), shownName (output.shownName()), channels (channelsToHold)
{
    // The name is registered before the file exists, so an interrupt between the two still finds
    // it for removal; if the open fails, the registration is dropped again.
    addTemporaryFile (path);
    errno = 0;
    file = std::fopen (path.c_str(), "w+b");
    if (file == nullptr)
    {
        const auto reason = systemReason();
        removeTemporaryFile (path);
        throw RenderError ("cannot hold " + shownName + " for --normalize: " + reason);
    }
}

HeldOutput::~HeldOutput()
{
    if (file != nullptr)
        std::fclose (file);
    removeTemporaryFile (path);
}

void HeldOutput::write (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int count = channels.count;
    // The scratch vector holds one block, numSamples frames of count channels, and is reused by
    // every call.
    interleaved.resize (static_cast<size_t> (numSamples) * static_cast<size_t> (count));
    for (int i = 0; i < numSamples; ++i)
        for (int channel = 0; channel < count; ++channel)
        {
            const float value = buffer.getSample (channels.bufferChannel[static_cast<size_t> (channel)], i);
            // Sample i of file channel c lands at i * count + c, read from whichever buffer
            // channel the file order maps it to.
            interleaved[static_cast<size_t> (i * count + channel)] = value;
            // A non-finite sample makes the peak non-finite, which the caller refuses to scale by.
            if (! (std::abs (value) <= largest))
                largest = std::isnan (value) ? std::numeric_limits<float>::infinity() : std::abs (value);
        }
    errno = 0;
    // A short write counts as a failure, as does one that writes nothing.
    if (std::fwrite (interleaved.data(), sizeof (float), interleaved.size(), file) != interleaved.size())
        throw RenderError ("writing " + shownName + " failed: " + systemReason());
    frames += numSamples;
}

void HeldOutput::writeScaled (AudioFileWriter& writer, float gain)
{
    errno = 0;
    // Flushing before the seek makes every written frame readable from the first one.
    if (std::fflush (file) != 0 || std::fseek (file, 0, SEEK_SET) != 0)
        throw RenderError ("writing " + shownName + " failed: " + systemReason());
    const auto count = static_cast<size_t> (channels.count);
    for (juce::int64 done = 0; done < frames;)
    {
        // The last chunk may be shorter: 20000 frames are read back as 8192, 8192 and 3616.
        const auto chunk = static_cast<int> (std::min<juce::int64> (framesPerChunk, frames - done));
        interleaved.resize (static_cast<size_t> (chunk) * count);
        errno = 0;
        if (std::fread (interleaved.data(), sizeof (float), interleaved.size(), file) != interleaved.size())
            throw RenderError ("reading back the render for " + shownName + " failed: " + systemReason());
        for (auto& sample : interleaved)
            sample *= gain;
        writer.writeInterleaved (interleaved.data(), chunk);
        done += chunk;
    }
}

float normalizingGain (float peak, double targetDbfs)
{
    // The target in linear terms: 0 dBFS gives 1 and -6 dBFS about 0.501.
    const auto target = static_cast<float> (std::pow (10.0, targetDbfs / 20.0));
    auto gain = static_cast<float> (static_cast<double> (target) / static_cast<double> (peak));
    // Rounding to float is monotonic, so the scaled peak is the largest scaled sample.
    while (gain > 0.0f && peak * gain > target)
        gain = std::nextafter (gain, 0.0f);
    return gain;
}
} // namespace movanta::render
