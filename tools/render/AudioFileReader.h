#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

// An audio file read through libsndfile: WAV (PCM and float), AIFF, FLAC, Ogg Vorbis, Opus, MP3,
// W64, RF64, CAF and whatever else the installed libsndfile reads.
namespace movanta::render
{
class AudioFileReader
{
public:
    // Throws RenderError naming the file and, when libsndfile cannot read it, what libsndfile said.
    explicit AudioFileReader (const std::string& path);
    ~AudioFileReader();

    AudioFileReader (const AudioFileReader&) = delete;
    AudioFileReader& operator= (const AudioFileReader&) = delete;

    double sampleRate() const { return rate; }
    std::int64_t lengthInFrames() const { return frames; }
    int channelCount() const { return channels; }

    // Reads the next numFrames of the file's first `destinationChannels` channels into separate
    // buffers; returns how many frames it read, fewer only at the end of the file.
    int read (float* const* destinations, int destinationChannels, int numFrames);

private:
    sf_private_tag* file = nullptr;
    std::string path;
    double rate = 0.0;
    std::int64_t frames = 0;
    int channels = 0;
    bool integerSamples = false;
    std::vector<int> integers;
    std::vector<float> floats;
};
} // namespace movanta::render
