#pragma once

#include "FileChannels.h"
#include "OutputFile.h"
#include "RenderSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

struct sf_private_tag;

// The rendered file, written through libsndfile: a WAV (24-bit integer or 32-bit float, RF64 when
// it could pass the 4 GB a WAV can hold; WAVE_FORMAT_EXTENSIBLE for more than two channels) or a
// 24-bit FLAC, with a comment that records how it was made. The channels are those of
// `FileChannels`, taken from the processor's buffer in the file's order.
namespace movanta::render
{
class AudioFileWriter
{
public:
    // Writes the output's temporary file; messages name the output as the user gave it.
    // longestFrames bounds the length, to choose between WAV and RF64 before the first sample.
    // Throws RenderError when the file cannot be created.
    AudioFileWriter (const OutputFile& output, FileFormat format, int bitsPerSample, double sampleRate,
                     const FileChannels& channels, juce::int64 longestFrames, const std::string& comment);
    ~AudioFileWriter();

    AudioFileWriter (const AudioFileWriter&) = delete;
    AudioFileWriter& operator= (const AudioFileWriter&) = delete;

    // Throws RenderError when the disk refuses.
    void write (const juce::AudioBuffer<float>& buffer, int numSamples);

    // The same from frames already in the file's channel order, interleaved; throws as write().
    void writeInterleaved (const float* frames, int numFrames);

    // Completes the file's header; throws RenderError when it cannot.
    void close();

    // "24-bit", "32-bit float", "24-bit FLAC", "24-bit RF64".
    std::string sampleFormatText() const;

    // Samples beyond full scale that an integer format could not hold; a float output keeps them.
    juce::int64 clippedSamples() const { return clipped; }

private:
    sf_private_tag* file = nullptr;
    std::string path;
    std::string shownName;
    FileFormat format;
    int bitsPerSample;
    FileChannels channels;
    bool rf64 = false;
    juce::int64 clipped = 0;
    std::vector<int> integers;
    std::vector<float> interleaved;
};
} // namespace movanta::render
