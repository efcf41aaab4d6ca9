// Checks a pass that goes straight over the microphone with a ground chosen: the source's height
// above the microphone's equals the closest distance, so the line crosses the vertical through the
// microphone. Its horizontal direction turns from one side to the other in an instant there; every
// arrangement must still move the sound smoothly (the horizontal ones by its lateral angle, which
// passes through the front, the Ambisonic ones through the zenith). A pan that jumped with the
// horizontal direction would step a tone's samples by a large part of its amplitude in one sample:
// a click at the loudest moment of the pass. Around the closest approach's arrival no step between
// neighbouring samples may stand out from the tone's own steps around it.
#include "MicrophoneList.h"
#include "ProcessorHarness.h"

#include "dsp/GroundReflection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace movanta::test;

namespace
{
struct OverheadCase
{
    juce::AudioChannelSet bus;
    int micType;
};

// Every channel of a pass of a 500 Hz tone starting at `phase` straight overhead, the closest
// approach 1 m away at 0.5 s, heard at 50 mph over a hard ground.
std::vector<std::vector<float>> renderOverheadPass (const OverheadCase& overhead, double rate, double phase,
                                                    float micHeightRaw)
{
    MovantaAudioProcessor processor;
    EXPECT_TRUE (processor.setChannelLayoutOfBus (false, 0, overhead.bus));
    processor.guiTimeMode = 1; // Loop: the pass starts at once
    processor.guiMicType = overhead.micType;
    setRaw (processor, "micDistance", 0.0f);   // 3.3 ft
    setRaw (processor, "timeToPeak", 0.0125f); // 0.5 s
    setRaw (processor, "micHeight", micHeightRaw);
    setRaw (processor, "sourceHeight", 0.3f); // 10.8 ft, held to the closest distance above the mic
    setRaw (processor, "ground", 1.0f);       // Hard
    constexpr int blockSize = 512;
    processor.prepareToPlay (rate, blockSize);

    const int channels = overhead.bus.size();
    juce::AudioBuffer<float> buffer (std::max (channels, 2), blockSize);
    juce::MidiBuffer midi;
    const auto tone = [&] (int n) {
        return 0.5f * static_cast<float> (std::sin (2.0 * M_PI * 500.0 * n / rate + phase));
    };
    std::vector<std::vector<float>> out (static_cast<size_t> (channels));
    for (int start = 0; start < static_cast<int> (0.6 * rate); start += blockSize)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, tone (start + i));
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < channels; ++channel)
            out[static_cast<size_t> (channel)].insert (out[static_cast<size_t> (channel)].end(),
                                                       buffer.getReadPointer (channel),
                                                       buffer.getReadPointer (channel) + blockSize);
    }
    return out;
}

// The first sample over [first, last) whose step from the sample before is more than half again
// the largest step among the 11 on each side of it (a quarter of the tone's cycle: they hold a steep
// part of it), or `last` where none is. The tone's own steps change little over so few samples,
// however fast the pass changes its level in one channel; a jump stands out at once.
size_t firstStepThatStandsOut (const std::vector<float>& signal, size_t first, size_t last)
{
    constexpr size_t around = 11;
    const auto step = [&] (size_t n) { return std::abs (signal[n] - signal[n - 1]); };
    for (size_t n = first; n < last; ++n)
    {
        float neighbours = 0.0f;
        for (size_t k = 2; k <= around + 1; ++k)
            neighbours = std::max ({ neighbours, step (n - k), step (n + k) });
        if (step (n) > 1.5f * neighbours + 1e-6f)
            return n;
    }
    return last;
}
} // namespace

TEST (ProcessorGroundPass, StraightOverheadTheSoundMovesWithoutAClick)
{
    using Set = juce::AudioChannelSet;
    std::vector<OverheadCase> cases;
    for (int micType = 0; micType < static_cast<int> (std::size (microphoneListOnAStereoBus)); ++micType)
        cases.push_back ({ Set::stereo(), micType });
    cases.push_back ({ Set::create5point1(), 7 });
    cases.push_back ({ Set::ambisonic (1), 9 });

    constexpr double rate = 48000.0;
    const double arrival = 0.5 + 3.3 * 0.3048 / c;
    const auto first = static_cast<size_t> ((arrival - 0.01) * rate);
    const auto last = static_cast<size_t> ((arrival + 0.01) * rate);
    // A pan that jumps scales the sample it jumps at: two phases of the tone 90 degrees apart, so
    // that in one of them that sample is at least 0.7 of the amplitude.
    // The microphone on the ground, where the two paths are one, and 5 ft up, where the reflection
    // is heard from another point of the line than the direct sound.
    for (const auto& overhead : cases)
        for (float micHeightRaw : { 0.0f, 0.368403f })
            for (double phase : { 0.0, 0.5 * M_PI })
            {
                const auto out = renderOverheadPass (overhead, rate, phase, micHeightRaw);
                for (size_t channel = 0; channel < out.size(); ++channel)
                    EXPECT_EQ (firstStepThatStandsOut (out[channel], first, last), last)
                        << overhead.bus.getDescription() << ", microphone " << overhead.micType << ", channel "
                        << channel << ", phase " << phase << ", mic height raw " << micHeightRaw;
            }
}
