// Checks the spaced pair's time difference between its channels, measured on the processor's output:
// for a source standing at a known angle, the left channel trails the right by the pair's path
// difference over the speed of sound (0.3048 m sin(angle) / 330 m/s), at every angle and sample
// rate. The time difference is what places the source in a spaced pair's stereo picture; a pair
// that clips it sounds narrower than a real pair 1 ft apart.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <complex>

using namespace movanta::test;

namespace
{
// Phase of a tone of `hz` over a window of whole cycles, as a complex amplitude.
std::complex<double> toneAmplitude (const std::vector<float>& signal, double hz, double rate, size_t first,
                                    size_t count)
{
    std::complex<double> sum;
    for (size_t n = first; n < first + count; ++n)
        sum += static_cast<double> (signal[n]) * std::polar (1.0, -2.0 * M_PI * hz * static_cast<double> (n) / rate);
    return sum;
}
} // namespace

TEST (ProcessorSpacedPair, TimeDifferenceMatchesThePairsGeometryAtEveryAngleAndRate)
{
    constexpr double toneHz = 500.0; // one period is longer than twice the largest difference at any rate
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (double degrees : { 0.0, 10.0, 30.0, 45.0, 60.0, 90.0, 120.0, -30.0, -90.0 })
        {
            MovantaAudioProcessor processor;
            processor.guiTimeMode = 1; // Loop: the pass starts at once
            processor.guiMicType = 6;  // Stereo (AB 1 ft)
            setRaw (processor, "airEq", 0.0f);
            setRaw (processor, "sourceSpeed", 0.0f); // the source stands at the closest approach...
            setRaw (processor, "micRotation", static_cast<float> ((180.0 - degrees) / 360.0)); // ...at this angle
            processor.prepareToPlay (rate, 512);

            const auto out = render (processor, static_cast<int> (0.35 * rate), sine (toneHz, rate));
            const auto first = static_cast<size_t> (0.2 * rate), count = static_cast<size_t> (0.1 * rate);
            const auto left = toneAmplitude (out.left, toneHz, rate, first, count);
            const auto right = toneAmplitude (out.right, toneHz, rate, first, count);
            const double measured = std::arg (right / left) / (2.0 * M_PI * toneHz) * rate;

            const double geometry = 0.3048 * std::sin (degrees * M_PI / 180.0) / 330.0 * rate;
            EXPECT_NEAR (measured, geometry, 0.02) << rate << " Hz, " << degrees << " degrees";
        }
}
