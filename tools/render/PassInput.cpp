/*
 * Implements the two kinds of pass input. FileInput reads from an AudioFileReader, through a
 * Resampler when the file's rate differs, and stops at the length expected at the render's rate.
 * BuiltInInput renders a BuiltInSource into the first channel for a fixed length. Both keep a
 * position and return silence past their end.
 */
#include "PassInput.h"

#include "Resampler.h"

#include <cmath>

namespace movanta::render
{
namespace
{
class FileInput final : public PassInput
{
public:
    FileInput (std::unique_ptr<AudioFileReader> readerToUse, double sampleRate)
        : reader (std::move (readerToUse)), channels (reader->channelCount()),
          length (static_cast<juce::int64> (
              std::ceil (static_cast<double> (reader->lengthInFrames()) * sampleRate / reader->sampleRate())))
    {
        // Exact comparison; equal rates read the file directly.
        if (reader->sampleRate() != sampleRate)
            resampler = std::make_unique<Resampler> (reader->sampleRate(), sampleRate, channels,
                                                     [this] (float* const* destinations, int numFrames) {
                                                         // The lambda uses reader and channels through this;
                                                         // both are initialised before the resampler, which
                                                         // is declared last and so destroyed first.
                                                         return reader->read (destinations, channels, numFrames);
                                                     });
    }

    juce::int64 lengthInSamples() const override { return length; }
    int channelCount() const override { return channels; }

    void read (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        // The resampler's output runs a little beyond the input's length (its filter rings out);
        // the input ends where the file ends at this rate, as it always has.
        const auto wanted = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, length - position));
        auto* const* destinations = buffer.getArrayOfWritePointers();
        const int got = wanted == 0            ? 0
                        : resampler != nullptr ? resampler->process (destinations, wanted)
                                               : reader->read (destinations, channels, wanted);
        position += got;
        // A short read means the file ended early: length shrinks to position, so lengthInSamples
        // reports the real end and later reads ask for nothing.
        if (got < wanted)
            length = position;

        // Whatever was not read is cleared on each channel, from got to numSamples.
        for (int channel = 0; channel < channels; ++channel)
            buffer.clear (channel, got, numSamples - got);
    }

private:
    std::unique_ptr<AudioFileReader> reader;
    int channels;
    juce::int64 length;
    juce::int64 position = 0;
    std::unique_ptr<Resampler> resampler;
};

class BuiltInInput final : public PassInput
{
public:
    BuiltInInput (SourceKind kind, double frequencyHz, double peakLevelDb, double sampleRate, juce::int64 lengthToUse,
                  std::uint64_t noiseSeed)
        : source (kind, frequencyHz, peakLevelDb, sampleRate, noiseSeed), length (lengthToUse)
    {}

    juce::int64 lengthInSamples() const override { return length; }
    int channelCount() const override { return 1; }

    void read (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        // The whole channel is cleared first, so past the end (remaining 0) the block stays
        // silent.
        buffer.clear (0, 0, numSamples);
        const auto remaining = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, length - position));
        source.render (buffer.getWritePointer (0), remaining);
        position += remaining;
    }

private:
    BuiltInSource source;
    juce::int64 length;
    juce::int64 position = 0;
};
} // namespace

std::unique_ptr<PassInput> makeFileInput (std::unique_ptr<AudioFileReader> reader, double sampleRate)
{
    return std::make_unique<FileInput> (std::move (reader), sampleRate);
}

std::unique_ptr<PassInput> makeBuiltInInput (SourceKind kind, double frequencyHz, double peakLevelDb, double sampleRate,
                                             juce::int64 lengthInSamples, std::uint64_t noiseSeed)
{
    return std::make_unique<BuiltInInput> (kind, frequencyHz, peakLevelDb, sampleRate, lengthInSamples, noiseSeed);
}
} // namespace movanta::render
