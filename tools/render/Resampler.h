#pragma once

#include <functional>
#include <vector>

struct soxr;

// Sample-rate conversion through libsoxr at its very-high-quality setting (linear phase, images
// and aliases below -170 dB), streaming: it pulls its input as it needs it, so memory stays the
// same however long the file. Its output starts at the input's first sample, with no added delay.
namespace movanta::render
{
class Resampler
{
public:
    // Fills planar buffers with up to numFrames input frames; returns how many, 0 at the end.
    using Source = std::function<int (float* const* destinations, int numFrames)>;

    // Throws RenderError when libsoxr refuses the rates.
    Resampler (double inputRate, double outputRate, int channels, Source source);
    ~Resampler();

    Resampler (const Resampler&) = delete;
    Resampler& operator= (const Resampler&) = delete;

    // Writes up to numFrames output frames into planar buffers; returns how many, fewer only once
    // the input has run out and everything it held has come out.
    int process (float* const* destinations, int numFrames);

private:
    static size_t supplyInput (void* state, const void** data, size_t requestedFrames);

    soxr* resampler = nullptr;
    int channels;
    Source source;
    std::vector<std::vector<float>> input;
    std::vector<float*> inputChannels;
    std::vector<float> output;
};
} // namespace movanta::render
