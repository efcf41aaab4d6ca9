#pragma once

#include "AudioFileReader.h"
#include "BuiltInSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// What the source emits, delivered block by block at the render's sample rate into the first two
// channels of the host buffer, the way a host hands a track to the plug-in: a stereo file fills
// both channels, a mono file or a built-in source fills the first (the processor is then given a
// mono input bus, as a host with a mono track does), and past its end the input is silence.
namespace movanta::render
{
class PassInput
{
public:
    virtual ~PassInput() = default;

    virtual juce::int64 lengthInSamples() const = 0;

    // 1 for a mono source, 2 for stereo: the width of the processor's input bus.
    virtual int channelCount() const = 0;

    // Writes the next numSamples into channels 0 and 1 of the buffer.
    virtual void read (juce::AudioBuffer<float>& buffer, int numSamples) = 0;
};

// A file at the render's rate: read as it is when it has that rate, resampled otherwise.
std::unique_ptr<PassInput> makeFileInput (std::unique_ptr<AudioFileReader> reader, double sampleRate);

std::unique_ptr<PassInput> makeBuiltInInput (SourceKind kind, double frequencyHz, double peakLevelDb, double sampleRate,
                                             juce::int64 lengthInSamples);
} // namespace movanta::render
