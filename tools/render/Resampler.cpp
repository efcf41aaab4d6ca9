/*
 * Converts a planar source's sample rate with libsoxr by pull. process asks libsoxr for output,
 * and libsoxr calls supplyInput for input as it needs it; supplyInput fills fixed per-channel
 * buffers from the Source. Those buffers and their pointer array are made once and reused for
 * every chunk, so the pointer handed to libsoxr stays valid for the object's whole life. Output is
 * gathered interleaved and split back into planar channels.
 */
#include "Resampler.h"

#include "RenderError.h"

#include <soxr.h>

#include <algorithm>

namespace movanta::render
{
namespace
{
// The most frames one call to the source is asked for: each input channel buffer holds exactly
// this many, and libsoxr is given it as its input chunk length.
constexpr size_t largestInputChunk = 8192;
} // namespace

Resampler::Resampler (double inputRate, double outputRate, int channelCount, Source sourceToUse)
    : channels (channelCount), source (std::move (sourceToUse))
{
    input.assign (static_cast<size_t> (channels), std::vector<float> (largestInputChunk));
    for (auto& channel : input)
        inputChannels.push_back (channel.data());

    // Interleaved output: libsoxr 0.1.3 steps through a split output buffer as if it were
    // interleaved when an input function feeds it.
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_I);
    const auto quality = soxr_quality_spec (SOXR_VHQ, 0);
    // A batch already runs one render per core.
    const auto runtime = soxr_runtime_spec (1);
    soxr_error_t error = nullptr;
    resampler = soxr_create (inputRate, outputRate, static_cast<unsigned> (channels), &error, &io, &quality, &runtime);
    if (error == nullptr)
        error = soxr_set_input_fn (resampler, reinterpret_cast<soxr_input_fn_t> (&Resampler::supplyInput), this,
                                   largestInputChunk);
    // A constructor that throws never runs the destructor, so the libsoxr handle is freed here
    // before the error leaves.
    if (error != nullptr)
    {
        soxr_delete (resampler);
        throw RenderError (std::string ("cannot resample: ") + error);
    }
}

Resampler::~Resampler() { soxr_delete (resampler); }

size_t Resampler::supplyInput (void* state, const void** data, size_t requestedFrames)
{
    auto& self = *static_cast<Resampler*> (state);
    // A request above largestInputChunk is cut to it, so the source never writes past the
    // per-channel buffers.
    const auto frames = std::min (requestedFrames, largestInputChunk);
    // Split buffers: libsoxr takes a pointer to the array of channel pointers.
    *data = self.inputChannels.data();
    return static_cast<size_t> (self.source (self.inputChannels.data(), static_cast<int> (frames)));
}

int Resampler::process (float* const* destinations, int numFrames)
{
    output.resize (static_cast<size_t> (numFrames) * static_cast<size_t> (channels));
    const auto produced = static_cast<int> (soxr_output (resampler, output.data(), static_cast<size_t> (numFrames)));
    if (const auto error = soxr_error (resampler))
        throw RenderError (std::string ("resampling failed: ") + error);
    // Deinterleaves: with 2 channels, output frame i holds channel 0 at index 2i and channel 1 at
    // 2i+1.
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < produced; ++i)
            destinations[channel][i] = output[static_cast<size_t> (i * channels + channel)];
    return produced;
}
} // namespace movanta::render
