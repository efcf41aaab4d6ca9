// The processor's microphone stage: the channels a block writes, and what the microphone or the
// bus's format makes of each sample heard (the stereo arrangements, the binaural head, the
// loudspeaker layouts and the Ambisonic orders).
#include "PluginProcessor.h"

#include "dsp/Ambisonics.h"
#include "dsp/Microphone.h"
#include "dsp/SurroundPanner.h"

#include <algorithm>
#include <cmath>

// The direction the horizontal arrangements (the pairs, the binaural head, the loudspeaker layouts)
// place a sound in: the horizontal direction with the same lateral angle, the angle the source
// stands off the plane square to its line through the microphone. Over level ground it is the
// horizontal azimuth itself; with the source above or below the microphone it keeps the left-right
// balance of the real direction and, unlike the horizontal azimuth, turns smoothly when the source
// passes straight overhead.
double MovantaAudioProcessor::lateralAngle (double emissionPosition, const BlockValues& block) const noexcept
{
    return movanta::dsp::sourceAngle (emissionPosition, closestDistance, block.rotationRadians, block.directionFlipped);
}

void MovantaAudioProcessor::renderMicrophone (float filtered, double gain, double emissionPosition,
                                              const BlockValues& block, float& left, float& right)
{
    using namespace movanta::dsp;
    const auto arrangement = block.arrangement;
    const double angle = lateralAngle (emissionPosition, block);

    if (arrangement == MicArrangement::spacedPair)
    {
        const int newest = spacedWriteIndex;
        spacedBuffer[static_cast<size_t> (newest)] = static_cast<float> (gain * filtered);
        const auto delays = spacedPairDelays (angle, sampleRate);
        const int ringSize = static_cast<int> (spacedBuffer.size());
        left = readSpacedRing (spacedBuffer.data(), ringSize, newest, delays.left);
        right = readSpacedRing (spacedBuffer.data(), ringSize, newest, delays.right);
        spacedWriteIndex = (newest + 1) % ringSize;
        return;
    }

    if (arrangement == MicArrangement::binaural)
    {
        binauralRenderer.process (static_cast<float> (gain * filtered), angle, left, right);
        return;
    }

    const double signal = gain * filtered;
    const auto weights = coincidentWeights (arrangement, angle);
    left = static_cast<float> (signal * weights.left);
    right = static_cast<float> (signal * weights.right);
}

MovantaAudioProcessor::BlockOutput MovantaAudioProcessor::blockOutput (juce::AudioBuffer<float>& buffer,
                                                                       int micType) const
{
    using namespace movanta::dsp;
    BlockOutput output;
    const int busChannels = channelCount (outputBusFormat);
    bool busFits = outputBusFormat != OutputFormat::stereo;
    for (int channel = 0; channel < busChannels; ++channel)
        busFits = busFits && outputBusChannels[static_cast<size_t> (channel)] < buffer.getNumChannels();

    // A stereo bus, or a buffer that does not hold the bus (a host that breaks its own layout):
    // channel 0 is left and channel 1, where there is one, right; any further channels carry input
    // only and are left alone.
    if (! busFits)
    {
        output.count = juce::jmin (buffer.getNumChannels(), 2);
        for (int channel = 0; channel < output.count; ++channel)
            output.channels[static_cast<size_t> (channel)] = buffer.getWritePointer (channel);
        return output;
    }

    output.format = renderedFormat (micType, outputBusFormat);
    output.count = busChannels;
    for (int channel = 0; channel < busChannels; ++channel)
        output.channels[static_cast<size_t> (channel)] = buffer.getWritePointer (
            outputBusChannels[static_cast<size_t> (channel)]);
    return output;
}

float MovantaAudioProcessor::renderMultichannel (float filtered, const float* reflected, double gain,
                                                 double emissionPosition, const BlockValues& block,
                                                 const BlockOutput& output, int index, ChannelPeaks& peaks)
{
    using namespace movanta::dsp;
    const double signal = gain * filtered;

    float loudest = 0.0f;
    double scale = signal; // of the weights written
    const auto write = [&] (const auto& weights) {
        const int channels = std::min (output.count, static_cast<int> (weights.size()));
        for (int channel = 0; channel < channels; ++channel)
        {
            const auto c = static_cast<size_t> (channel);
            const float value = static_cast<float> (scale * weights[c]);
            output.channels[c][index] = value;
            peaks[c] = std::max (peaks[c], std::abs (value));
            loudest = std::max (loudest, std::abs (value));
        }
    };
    if (! isAmbisonic (output.format))
    {
        write (pairwisePanGains (output.format, lateralAngle (emissionPosition, block)));
        return loudest;
    }

    // Over a ground each sound comes from its own direction: at the horizontal azimuth, the direct
    // sound at the slope of its height over the microphone's and the reflection from below, so the
    // height channels carry them. Straight overhead the azimuth turns at once, but there the
    // horizontal channels carry nothing, so the sound field moves smoothly through the zenith. The
    // direct sound's elevation is set where a pass starts, with the heights.
    const double azimuth = ambisonicAzimuth (
        sourceAngle (emissionPosition, horizontalOffset, block.rotationRadians, block.directionFlipped));
    const auto direct = passOverGround ? ambisonicWeights (azimuth, groundPath.directElevation (emissionPosition))
                                       : horizontalAmbisonicWeights (azimuth);
    if (reflected == nullptr)
    {
        write (direct);
        return loudest;
    }
    // The reflection from where its own emission lies: over a line straight above the microphone
    // the azimuth turns where each sound's emission point passes, and the reflection's passes later.
    const auto below = ambisonicWeights (
        ambisonicAzimuth (sourceAngle (groundPath.imageEmission().positionMetres, horizontalOffset,
                                       block.rotationRadians, block.directionFlipped)),
        groundPath.reflectionElevation());
    const double reflectedSignal = gain * *reflected;
    AmbisonicWeights sum {};
    for (size_t c = 0; c < sum.size(); ++c)
        sum[c] = signal * direct[c] + reflectedSignal * below[c];
    scale = 1.0;
    write (sum);
    return loudest;
}
