#pragma once

#include "AudioFileReader.h"
#include "BuiltInSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

// What the source emits, delivered block by block at the render's sample rate into the host
// buffer, the way a host hands a track to the plug-in: every channel of a file fills its own
// channel of the buffer (the processor is given an input bus of that width, as a host with a track
// of that width does, and sums the channels itself), a built-in source fills the first channel of
// a mono bus, and past its end the input is silence.
namespace movanta::render
{
class PassInput
{
public:
    virtual ~PassInput() = default;

    // The length as far as it is known. A file's header may claim more than the file holds (a
    // damaged or hostile one, billions of frames): once a read comes up short, the length is where
    // the audio really ended.
    virtual juce::int64 lengthInSamples() const = 0;

    // The width of the processor's input bus: 1 for a mono source, a file's own channel count.
    virtual int channelCount() const = 0;

    // Writes the next numSamples into the first channelCount() channels of the buffer, which has
    // at least that many.
    virtual void read (juce::AudioBuffer<float>& buffer, int numSamples) = 0;
};

// A file at the render's rate: read as it is when it has that rate, resampled otherwise.
std::unique_ptr<PassInput> makeFileInput (std::unique_ptr<AudioFileReader> reader, double sampleRate);

std::unique_ptr<PassInput> makeBuiltInInput (SourceKind kind, double frequencyHz, double peakLevelDb, double sampleRate,
                                             juce::int64 lengthInSamples, std::uint64_t noiseSeed);
} // namespace movanta::render
