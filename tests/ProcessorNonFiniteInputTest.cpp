// Checks that NaN and infinite input samples cannot poison the engine: they count as silence in
// the delay line and in the input meter, the output stays finite throughout, and once the bad
// samples have passed the output is exactly what clean input would have produced.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <limits>

using namespace movanta::test;

TEST (ProcessorNonFiniteInput, BadSamplesEnterAsSilenceAndTheOutputRecovers)
{
    constexpr double rate = 48000.0;
    const auto clean = sine (440.0, rate);
    const float poison[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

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
                    return withPoison ? poison[n % 3] : 0.0f;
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
