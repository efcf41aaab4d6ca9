#include "PassInput.h"

#include "RenderError.h"

#include <cmath>

namespace movanta::render
{
namespace
{
class FileInput final : public PassInput
{
public:
    FileInput (std::unique_ptr<juce::AudioFormatReader> readerToUse, double sampleRate, int blockSize)
        : reader (std::move (readerToUse)),
          channels (juce::jlimit (1, 2, static_cast<int> (reader->numChannels))),
          length (static_cast<juce::int64> (std::ceil (static_cast<double> (reader->lengthInSamples) * sampleRate / reader->sampleRate))),
          readerSource (reader.get(), false),
          resampler (&readerSource, false, channels),
          scratch (channels, blockSize)
    {
        // Only a file at another rate goes through the resampler; at its own rate it is read as is.
        resampling = reader->sampleRate != sampleRate;
        resampler.setResamplingRatio (reader->sampleRate / sampleRate);
        resampler.prepareToPlay (blockSize, sampleRate);
        readerSource.prepareToPlay (blockSize, sampleRate);
    }

    juce::int64 lengthInSamples() const override { return length; }
    int channelCount() const override { return channels; }

    void read (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        scratch.setSize (channels, numSamples, false, false, true);
        const juce::AudioSourceChannelInfo block (&scratch, 0, numSamples);
        if (resampling)
            resampler.getNextAudioBlock (block);
        else
            readerSource.getNextAudioBlock (block);

        buffer.copyFrom (0, 0, scratch, 0, 0, numSamples);
        if (channels > 1)
            buffer.copyFrom (1, 0, scratch, 1, 0, numSamples);
        else
            buffer.clear (1, 0, numSamples);
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    int channels;
    juce::int64 length;
    juce::AudioFormatReaderSource readerSource;
    juce::ResamplingAudioSource resampler;
    juce::AudioBuffer<float> scratch;
    bool resampling = false;
};

class BuiltInInput final : public PassInput
{
public:
    BuiltInInput (SourceKind kind, double frequencyHz, double peakLevelDb, double sampleRate, juce::int64 lengthToUse)
        : source (kind, frequencyHz, peakLevelDb, sampleRate), length (lengthToUse)
    {
    }

    juce::int64 lengthInSamples() const override { return length; }
    int channelCount() const override { return 1; }

    void read (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        buffer.clear (0, 0, numSamples);
        buffer.clear (1, 0, numSamples);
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

std::unique_ptr<juce::AudioFormatReader> openAudioFile (juce::AudioFormatManager& formats, const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    if (! file.exists())
        throw RenderError ("input file '" + path.toStdString() + "' does not exist");
    if (file.isDirectory())
        throw RenderError ("input '" + path.toStdString() + "' is a folder, not an audio file");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        throw RenderError ("input file '" + path.toStdString() + "' cannot be read");

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        throw RenderError ("input file '" + path.toStdString() + "' is not a WAV or AIFF audio file");
    if (reader->lengthInSamples <= 0 || reader->numChannels < 1 || ! (reader->sampleRate > 0.0))
        throw RenderError ("input file '" + path.toStdString() + "' holds no audio");
    return reader;
}

std::unique_ptr<PassInput> makeFileInput (std::unique_ptr<juce::AudioFormatReader> reader, double sampleRate, int blockSize)
{
    return std::make_unique<FileInput> (std::move (reader), sampleRate, blockSize);
}

std::unique_ptr<PassInput> makeBuiltInInput (SourceKind kind, double frequencyHz, double peakLevelDb, double sampleRate,
                                             juce::int64 lengthInSamples)
{
    return std::make_unique<BuiltInInput> (kind, frequencyHz, peakLevelDb, sampleRate, lengthInSamples);
}
} // namespace movanta::render
