/*
 * Runs one render entirely in memory. The caller's channels, or a built-in source when none are
 * given, feed an OfflineSession. Each rendered block is copied into one interleaved frame vector,
 * in the file channel order that fileChannelsFor picks, and the session's track points become
 * columns through TrackRows. After the last block the output may be scaled to a peak level, and
 * the label is built from the session's output, including that gain.
 */
#include "SampleRender.h"

#include "FileChannels.h"
#include "HeldOutput.h"
#include "OfflineSession.h"
#include "RenderError.h"
#include "TrackRow.h"

#include "OutputLayout.h"

#include <cmath>
#include <limits>

namespace movanta::render
{
namespace
{
// Samples in memory, handed to the processor as a file's channels are: each on its own channel of
// an input bus as wide as the source, then silence.
class SampleInput final : public PassInput
{
public:
    SampleInput (const std::vector<const float*>& channelsToUse, juce::int64 lengthToUse)
        : channels (channelsToUse), length (lengthToUse)
    {}

    juce::int64 lengthInSamples() const override { return length; }
    int channelCount() const override { return static_cast<int> (channels.size()); }

    void read (juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        // available is the rest of the input, capped at the block and floored at 0. With length
        // 1000, position 900 and a 512-sample block, 100 samples are copied and 412 cleared; every
        // later block is silence.
        const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, numSamples, length - position));
        for (size_t channel = 0; channel < channels.size(); ++channel)
        {
            const auto index = static_cast<int> (channel);
            // Only the pointers are kept, not the samples, so the caller's arrays must stay alive
            // until the render ends.
            buffer.copyFrom (index, 0, channels[channel] + position, available);
            buffer.clear (index, available, numSamples - available);
        }
        position += available;
    }

private:
    std::vector<const float*> channels;
    juce::int64 length;
    juce::int64 position = 0;
};

void addRow (TrackColumns& track, const TrackRow& row)
{
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Pass 0 marks a point with no pass running; its measured columns get NaN so they read as no
    // value rather than as zero.
    const bool running = row.pass > 0;
    track.timeSeconds.push_back (row.timeSeconds);
    track.sample.push_back (row.sample);
    track.pass.push_back (row.pass);
    track.emissionSeconds.push_back (running ? row.emissionSeconds : none);
    track.positionMetres.push_back (running ? row.positionMetres : none);
    track.distanceMetres.push_back (running ? row.distanceMetres : none);
    track.azimuthDegrees.push_back (running ? row.azimuthDegrees : none);
    track.radialMetresPerSecond.push_back (running ? row.radialMetresPerSecond : none);
    track.dopplerFactor.push_back (running ? row.dopplerFactor : none);
    track.distanceGainDb.push_back (running ? row.distanceGainDb : none);
    const bool reflected = running && row.reflected;
    track.reflectedEmissionSeconds.push_back (reflected ? row.reflectedEmissionSeconds : none);
    track.reflectedDistanceMetres.push_back (reflected ? row.reflectedDistanceMetres : none);
    track.reflectedDopplerFactor.push_back (reflected ? row.reflectedDopplerFactor : none);
    track.reflectedDistanceGainDb.push_back (reflected ? row.reflectedDistanceGainDb : none);
}
// As the renderer's --normalize scales its file: every sample by the one gain that brings the peak
// over all channels to the level asked for; a silent output stays as it is. Returns the gain.
float normalize (std::vector<float>& samples, double peakDbfs)
{
    float peak = 0.0f;
    for (const float sample : samples)
        peak = std::isfinite (sample) ? std::max (peak, std::abs (sample)) : HUGE_VALF;
    if (! std::isfinite (peak))
        throw RenderError ("--normalize: the output holds samples that are not finite numbers");
    if (peak == 0.0f)
        return 1.0f;
    const float gain = normalizingGain (peak, peakDbfs);
    for (auto& sample : samples)
        sample *= gain;
    return gain;
}
} // namespace

RenderedSamples renderSamples (const RenderSettings& settings, const std::vector<const float*>& inputChannels,
                               std::int64_t inputLength, const std::function<void()>& afterBlock)
{
    RenderedSamples result;
    // A rate of 0 becomes 48000 for both kinds of source, so caller channels are also taken to be
    // at that rate.
    result.sampleRate = settings.sampleRate > 0.0 ? settings.sampleRate : builtInSourceRate;
    OfflineSession session (settings,
                            inputChannels.empty() ? builtInInputFor (settings, result.sampleRate)
                                                  : std::make_unique<SampleInput> (inputChannels, inputLength),
                            result.sampleRate, true);

    // Channel names are taken in the same order as bufferChannel, so names[i] labels slot i of
    // every frame.
    const auto fileChannels = fileChannelsFor (session.outputFormat());
    const auto set = channelSetOf (session.outputFormat());
    result.channelCount = fileChannels.count;
    for (int channel = 0; channel < fileChannels.count; ++channel)
        result.channelNames.push_back (
            juce::AudioChannelSet::getAbbreviatedChannelTypeName (
                set.getTypeOfChannel (fileChannels.bufferChannel[static_cast<size_t> (channel)]))
                .toStdString());
    // The most the render can come to: memory the tail never reaches is only reserved, never touched,
    // and the output never moves as it grows.
    result.frames.reserve (static_cast<size_t> (session.longestSamples()) * static_cast<size_t> (fileChannels.count));

    TrackRows rows (result.sampleRate);
    while (session.renderNextBlock())
    {
        const int numSamples = session.blockLength();
        const auto count = static_cast<size_t> (fileChannels.count);
        const auto blockStart = result.frames.size();
        result.frames.resize (blockStart + static_cast<size_t> (numSamples) * count);
        for (size_t channel = 0; channel < count; ++channel)
        {
            const auto* samples = session.block().getReadPointer (fileChannels.bufferChannel[channel]);
            // frame starts at this channel's slot in the block and steps by the channel count.
            // With 2 channels and blockStart 1024, channel 1 writes 1025, 1027, and so on.
            auto* frame = result.frames.data() + blockStart + channel;
            for (int i = 0; i < numSamples; ++i, frame += count)
                *frame = samples[i];
        }
        for (const auto& point : session.trackPoints())
            addRow (result.track, rows.next (point, session.passLog().starts()));
        if (afterBlock)
            afterBlock();
    }

    // Normalizing waits until the whole render is done because its gain depends on the peak over
    // every sample; the gain goes into the output before labelRecord so the label records it.
    auto output = session.renderedOutput();
    if (settings.normalizeDbfs)
        output.normalizeGain = static_cast<double> (normalize (result.frames, *settings.normalizeDbfs));
    result.label = labelRecord (settings, output);
    return result;
}
} // namespace movanta::render
