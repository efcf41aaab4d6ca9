#pragma once

#include "AudioFileWriter.h"
#include "FileChannels.h"
#include "OutputFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdio>
#include <string>
#include <vector>

// A render's output held back until its peak is known, for --normalize: the file's channels, in
// its order, as 32-bit floats in a hidden temporary file beside the output (a render of any length
// then needs no more memory; the file is removed however the run ends, an interrupt included). The
// peak is the largest sample magnitude over all channels, as the file will hold it.
namespace movanta::render
{
class HeldOutput
{
public:
    // Throws RenderError when the temporary file cannot be created.
    HeldOutput (const OutputFile& output, const FileChannels& channels);
    ~HeldOutput();

    HeldOutput (const HeldOutput&) = delete;
    HeldOutput& operator= (const HeldOutput&) = delete;

    // Throws RenderError when the disk refuses.
    void write (const juce::AudioBuffer<float>& buffer, int numSamples);

    float peak() const { return largest; }

    // Writes everything held through `writer`, each sample times `gain`; throws RenderError when
    // the held samples cannot be read back or the writer fails.
    void writeScaled (AudioFileWriter& writer, float gain);

private:
    std::string path;
    std::string shownName;
    FileChannels channels;
    std::FILE* file = nullptr;
    juce::int64 frames = 0;
    float largest = 0.0f;
    std::vector<float> interleaved;
};

// The gain that brings `peak` (linear, above 0) to `targetDbfs` exactly, or just below it where
// float rounding would carry the scaled peak past the target: scaled by it, no sample exceeds the
// target, so a target of 0 dBFS never clips in a 24-bit file.
float normalizingGain (float peak, double targetDbfs);
} // namespace movanta::render
