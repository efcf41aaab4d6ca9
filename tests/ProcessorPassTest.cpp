// Checks what a pass sounds like, measured on the processor's real output: a still source is the
// input delayed by exactly its distance over the speed of sound; a moving source's pitch before and
// after the closest approach matches the Doppler formula and its level follows the distance law;
// a source past the speed of sound stays finite and its pitch readout holds at its ceiling.
#include "ProcessorHarness.h"
#include "dsp/Units.h"

#include <gtest/gtest.h>

using namespace movanta::test;

namespace
{
struct PassFixture : testing::Test
{
    MovantaAudioProcessor processor;

    void SetUp() override
    {
        processor.guiTimeMode = 1; // Loop: the pass starts at the first block
        processor.guiMicType = 0;  // omni: the level is the source's, not the pattern's
        setRaw (processor, "airEq", 0.0f);
        processor.prepareToPlay (rate, 512);
    }
};

} // namespace

TEST_F (PassFixture, StillSourceIsTheInputDelayedByDistanceOverTheSpeedOfSound)
{
    setRaw (processor, "sourceSpeed", 0.0f);
    setRaw (processor, "distanceAtt", 0.0f);
    const auto input = sine (1000.0, rate);
    const auto out = render (processor, 48000, input);

    const double closest = (396.7 * std::pow (0.256809, 3) + 3.3) / 3.28084;
    const double delaySamples = closest / c * rate;
    double worst = 0.0;
    for (int n = 1000; n < 48000; ++n)
    {
        const double expected = 0.5 * std::sin (2.0 * M_PI * 1000.0 * (n - delaySamples) / rate);
        worst = std::max (worst, std::abs (out.left[static_cast<size_t> (n)] - expected));
        ASSERT_EQ (out.left[static_cast<size_t> (n)], out.right[static_cast<size_t> (n)]);
    }
    EXPECT_LT (worst, 1e-3) << "delay " << delaySamples << " samples";
    EXPECT_NEAR (measureFrequency (out.left, 1000, 48000, rate), 1000.0, 0.01);
}

TEST_F (PassFixture, DopplerShiftAndDistanceLawOfAConstantSpeedPass)
{
    // Defaults: 50 mph, no acceleration, closest approach of 10 ft after 5 s, 3 dB per doubling.
    const double u = 500.0 * std::pow (0.46415f, 3) * movanta::dsp::metresPerSecondPerMph;
    const double closest = (396.7 * std::pow (0.256809, 3) + 3.3) / 3.28084;
    const double x0 = -u * 5.0;
    const double slopeDb = 18.0 * 0.408248 * 0.408248;

    const auto out = render (processor, static_cast<int> (9.5 * rate), sine (1000.0, rate));

    struct Window
    {
        double start;
        double pitch;
        double distance;
        double level;
    };
    std::vector<Window> windows;
    for (double start : { 1.0, 2.5, 7.5, 9.0 })
    {
        const double mid = start + 0.125;
        const auto emission = constantSpeedEmission (mid, x0, u, closest);
        const double distance = emission.distance;
        const double expectedFrequency = 1000.0 * c / (c + emission.radialVelocity);

        const auto first = static_cast<size_t> (start * rate), last = static_cast<size_t> ((start + 0.25) * rate);
        const double measured = measureFrequency (out.left, first, last, rate);
        EXPECT_NEAR (measured, expectedFrequency, 0.05) << "window at " << start << " s";
        windows.push_back ({ start, measured, distance, rms (out.left, first, last) });
    }

    EXPECT_GT (windows.front().pitch, 1070.0); // approaching: higher
    EXPECT_LT (windows.back().pitch, 940.0);   // receding: lower

    // Level: the sine's RMS falls by the slope for every doubling of the emission distance.
    for (const auto& w : windows)
    {
        const double expectedDb = -slopeDb * std::log2 (w.distance);
        const double measuredDb = 20.0 * std::log10 (w.level / (0.5 / std::sqrt (2.0)));
        EXPECT_NEAR (measuredDb, expectedDb, 0.02) << "window at " << w.start << " s, " << w.distance << " m";
    }
}

TEST_F (PassFixture, SupersonicSourceStaysFiniteAndHoldsThePitchReadout)
{
    setRaw (processor, "sourceSpeed", 1.0f);
    setRaw (processor, "acceleration", 1.0f);
    setRaw (processor, "timeToPeak", 1.0f);

    float highestPitch = 0.0f;
    bool finite = true;
    render (processor, static_cast<int> (7.0 * rate), sine (200.0, rate), 512,
            [&] (int) { highestPitch = std::max (highestPitch, processor.readoutPitchSemitones.load()); });
    const auto tail = render (processor, 4800, sine (200.0, rate));
    for (float s : tail.left)
        finite = finite && std::isfinite (s);

    EXPECT_TRUE (finite);
    // Past 330 m/s (about 5.4 s into this pass) the approach reading is held at 12 log2(330).
    EXPECT_NEAR (highestPitch, 12.0 * std::log2 (330.0), 1e-3);
}
