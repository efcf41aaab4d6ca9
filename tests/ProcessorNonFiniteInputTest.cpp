// Checks that NaN, infinite and absurdly large input samples cannot poison the engine: they count
// as silence in the delay line and in the input meter, the output stays finite throughout, and once
// the bad samples have passed the output is exactly what clean input would have produced. A finite
// sample near the largest float passes a finiteness check but overflows in the cubic read, the
// filters or the gain, and an overflowed filter state stays non-finite for good.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace movanta::test;

TEST (ProcessorNonFiniteInput, BadSamplesEnterAsSilenceAndTheOutputRecovers)
{
    constexpr double rate = 48000.0;
    const auto clean = sine (440.0, rate);
    constexpr float largest = std::numeric_limits<float>::max();
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             largest,
                             -largest,
                             1.0e31f };

    // The same pass twice: once clean, once with a burst of bad samples that a clean run has as
    // zeros, so both engines see the same signal.
    auto run = [&] (bool withPoison) {
        MovantaAudioProcessor processor;
        processor.guiTimeMode = 1;
        processor.prepareToPlay (rate, 256);
        float worstInputPeak = 0.0f;
        const auto out = render (
            processor, static_cast<int> (1.5 * rate),
            [&] (int n) {
                if (n >= 24000 && n < 24030)
                    return withPoison ? poison[n % 6] : 0.0f;
                return clean (n);
            },
            256, [&] (int) { worstInputPeak = std::max (worstInputPeak, processor.readoutInputPeak.load()); });
        EXPECT_TRUE (std::isfinite (worstInputPeak));
        EXPECT_LE (worstInputPeak, 0.5f);
        return out;
    };

    const auto reference = run (false);
    const auto poisoned = run (true);
    for (size_t i = 0; i < poisoned.left.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (poisoned.left[i]) && std::isfinite (poisoned.right[i])) << i;
        ASSERT_EQ (poisoned.left[i], reference.left[i]) << i;
        ASSERT_EQ (poisoned.right[i], reference.right[i]) << i;
    }
}

// A second-order Ambisonic input bus carries nine channels; a square of the largest float on them,
// alternating in sign from channel to channel, sums to a finite largest float that a finiteness
// check lets through. The output of every layout stays finite, and the pass is heard again after.
TEST (ProcessorNonFiniteInput, HugeFiniteInputOnAWideBusKeepsTheOutputFinite)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int inputChannels = 9;
    constexpr float largest = std::numeric_limits<float>::max();

    for (const auto& output : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::ambisonic (2) })
    {
        SCOPED_TRACE (output.getDescription().toStdString());
        MovantaAudioProcessor processor;
        ASSERT_TRUE (processor.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::ambisonic (2)));
        ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, output));
        processor.guiTimeMode = 1; // Loop
        processor.guiMicType = output.size() == 2 ? 5 : 10;
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (inputChannels, blockSize);
        juce::MidiBuffer midi;
        const auto tone = sine (440.0, rate);
        float loudestAfter = 0.0f;
        const int blocks = static_cast<int> (2.0 * rate / blockSize);
        for (int block = 0; block < blocks; ++block)
        {
            const bool huge = block < blocks / 2;
            for (int channel = 0; channel < inputChannels; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const int n = block * blockSize + i;
                    const float square = (n / 24) % 2 == 0 ? largest : -largest;
                    buffer.setSample (channel, i, huge ? (channel % 2 == 0 ? square : -square) : tone (n));
                }
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < output.size(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float value = buffer.getSample (channel, i);
                    ASSERT_TRUE (std::isfinite (value)) << "block " << block << ", channel " << channel;
                    if (! huge)
                        loudestAfter = std::max (loudestAfter, std::abs (value));
                }
        }
        EXPECT_GT (loudestAfter, 0.01f);
    }
}
