// Checks what a pass sounds like, measured on the processor's real output: a still source is the
// input delayed by exactly its distance over the speed of sound; a moving source's pitch before and
// after the closest approach matches the Doppler formula and its level follows the distance law;
// a source past the speed of sound stays finite and its pitch readout holds at its ceiling; a
// braking source comes to rest at the closest point and is then a still source there; and the Gain
// knob's ends are +20 dB and -120 dB (not silence), as the guide states them.
#include "ProcessorHarness.h"
#include "ParameterTable.h"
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

    const double closest = (396.7 * std::pow (defaultRawValue ("micDistance"), 3) + 3.3) / 3.28084;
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
    const double u = 500.0 * std::pow (defaultRawValue ("sourceSpeed"), 3) * movanta::dsp::metresPerSecondPerMph;
    const double closest = (396.7 * std::pow (defaultRawValue ("micDistance"), 3) + 3.3) / 3.28084;
    const double x0 = -u * 5.0;
    const double slopeDb = 18.0 * std::pow (defaultRawValue ("distanceAtt"), 2);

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

TEST_F (PassFixture, GainAtItsTopIsPlus20DbAndAtItsBottomMinus120DbNotSilence)
{
    // The guide's range: the Gain knob's top is +20 dB, its bottom "-inf", which is -120 dB and
    // not silence. The same still-source pass at the default 0 dB is the reference: every audible
    // sample must be 10 times louder at the top and a million times quieter at the bottom.
    const auto passAtGain = [] (float gainRaw) {
        MovantaAudioProcessor p;
        p.guiTimeMode = 1;
        p.guiMicType = 0;
        setRaw (p, "airEq", 0.0f);
        setRaw (p, "sourceSpeed", 0.0f);
        setRaw (p, "gain", gainRaw);
        p.prepareToPlay (rate, 512);
        return render (p, 9600, sine (1000.0, rate)).left;
    };
    const auto unity = passAtGain (defaultRawValue ("gain")); // the default
    struct Case
    {
        const char* setting;
        float raw;
        double factor;
    };
    for (const auto& c : { Case { "+20 dB", 1.0f, 10.0 }, Case { "-inf (-120 dB)", 0.0f, 1e-6 } })
    {
        const auto out = passAtGain (c.raw);
        int audible = 0;
        for (size_t n = 0; n < unity.size(); ++n)
            if (std::abs (unity[n]) > 1e-3f)
            {
                ++audible;
                ASSERT_NEAR (out[n] / unity[n], c.factor, c.factor * 1e-5) << c.setting << ", sample " << n;
            }
        EXPECT_GT (audible, 8000) << c.setting;
    }
}

TEST_F (PassFixture, ABrakingSourceComesToRestAtTheClosestPoint)
{
    // The guide: a source that would stop before the closest point starts nearer and comes to rest
    // exactly there. 62.5 mph braking at 2 g stops after 1.4 s, well before the 4 s time to peak.
    // At rest at the closest point it is a still source 10 ft away: the input delayed by that
    // distance over the speed of sound, at its own pitch, with the position and pitch readouts 0.
    setRaw (processor, "sourceSpeed", 0.5f);
    setRaw (processor, "acceleration", 0.0f);
    setRaw (processor, "timeToPeak", 0.1f);
    setRaw (processor, "distanceAtt", 0.0f);
    const auto out = render (processor, static_cast<int> (3.0 * rate), sine (1000.0, rate));

    const double closest = (396.7 * std::pow (defaultRawValue ("micDistance"), 3) + 3.3) / 3.28084;
    const double delaySamples = closest / c * rate;
    double worst = 0.0;
    for (auto n = static_cast<size_t> (2.0 * rate); n < out.left.size(); ++n)
    {
        const double expected = 0.5 * std::sin (2.0 * M_PI * 1000.0 * (static_cast<double> (n) - delaySamples) / rate);
        worst = std::max (worst, std::abs (out.left[n] - expected));
    }
    EXPECT_LT (worst, 1e-3);
    EXPECT_EQ (processor.readoutPositionFt.load(), 0.0f);
    EXPECT_EQ (processor.readoutPitchSemitones.load(), 0.0f);
    EXPECT_EQ (processor.readoutSpeedMph.load(), 0.0f);
    // It started its stopping distance, v^2 / 2a, before the closest point: a source made to stand
    // there from the start would pass every check above.
    const double speed = 62.5 * 0.44704, braking = 2.0 * 9.81;
    EXPECT_NEAR (processor.readoutStartDistanceFt.load(), speed * speed / (2.0 * braking) * 3.28084, 0.1);
}
