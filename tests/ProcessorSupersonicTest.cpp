// Checks passes that go faster than sound, as a user renders them: a tone is silent until the first
// sound from the start point arrives, then in every window it is one clean tone at the pitch the
// geometry gives, f / (1 + v_r / c) at the emission heard, with no broadband energy; the gain
// readout follows the emission that is heard. The emission heard is solved here independently of the engine:
// the earliest emission time whose sound arrives now (the early branch while it lasts, then the
// late branch), found by scanning and bisection. Where the early branch ends the heard sound moves
// to the late one through a quick cross-fade, not a cut; and in Signal mode a pass whose first
// sound arrives long after its closest approach is heard instead of re-arming before it arrives.
#include "ProcessorHarness.h"
#include "ParameterTable.h"
#include "dsp/MotionLaw.h"
#include "dsp/Units.h"

#include <gtest/gtest.h>

using namespace movanta::test;
using movanta::dsp::MotionConstants;

namespace
{
constexpr double toneHz = 100.0;

double arrival (const MotionConstants& motion, double emission)
{
    return emission + std::hypot (movanta::dsp::positionAt (motion, emission), motion.closestDistance) / c;
}

double earliestEmissionHeardAt (const MotionConstants& motion, double t)
{
    const double startFlight = arrival (motion, 0.0);
    double low = std::min (t - startFlight, 0.0) - 1.0;
    double high = low;
    while (arrival (motion, high) < t)
    {
        low = high;
        high += 1e-3;
    }
    for (int i = 0; i < 100; ++i)
        (arrival (motion, 0.5 * (low + high)) < t ? low : high) = 0.5 * (low + high);
    return 0.5 * (low + high);
}

double radialSpeed (const MotionConstants& motion, double emission)
{
    const double speed = emission > 0.0 ? motion.initialSpeed + motion.acceleration * emission : 0.0;
    const double x = movanta::dsp::positionAt (motion, emission);
    return speed * x / std::hypot (x, motion.closestDistance);
}

// The first and last rising zero crossings in [first, last), in seconds, and the cycles between.
struct Crossings
{
    double first = -1.0, last = -1.0;
    int cycles = -1;
};

Crossings risingCrossings (const std::vector<float>& signal, size_t first, size_t last)
{
    Crossings crossings;
    for (size_t i = first + 1; i < last; ++i)
    {
        const double a = signal[i - 1], b = signal[i];
        if (a < 0.0 && b >= 0.0)
        {
            const double when = (static_cast<double> (i - 1) + a / (a - b)) / rate;
            if (crossings.first < 0.0)
                crossings.first = when;
            crossings.last = when;
            ++crossings.cycles;
        }
    }
    return crossings;
}

// Energy of the second difference over the energy of the signal: (2 sin (pi f / rate))^4 for one
// sinusoid, close to 1 for noise near 8 kHz.
double secondDifferenceRatio (const std::vector<float>& signal, size_t first, size_t last)
{
    double signalEnergy = 0.0, differenceEnergy = 0.0;
    for (size_t i = first + 1; i + 1 < last; ++i)
    {
        const double d = static_cast<double> (signal[i + 1]) - 2.0 * signal[i] + signal[i - 1];
        differenceEnergy += d * d;
        signalEnergy += static_cast<double> (signal[i]) * signal[i];
    }
    return differenceEnergy / signalEnergy;
}

struct SupersonicPass
{
    const char* name;
    float speedRaw, accelerationRaw, timeToPeakRaw;
    double renderSeconds;
};
} // namespace

TEST (ProcessorSupersonic, PassesFasterThanSoundAreSilentThenOneCleanDopplerShiftedTone)
{
    const SupersonicPass passes[] = {
        // Mach 1.27 at the closest point: the source outruns its sound while it approaches.
        { "500 mph, +2 g, peak at 10 s", 1.0f, 1.0f, 0.25f, 19.9 },
        // Mach 0.97 at the closest point, faster than sound while it recedes.
        { "450 mph, +0.4 g, peak at 30 s", 0.9655f, 0.6f, 0.75f, 44.0 },
    };

    for (const auto& pass : passes)
    {
        SCOPED_TRACE (pass.name);
        MovantaAudioProcessor processor;
        processor.guiTimeMode = 1; // Loop
        processor.guiMicType = 0;  // omni
        setRaw (processor, "airEq", 0.0f);
        setRaw (processor, "micDistance", 0.0f);
        setRaw (processor, "sourceSpeed", pass.speedRaw);
        setRaw (processor, "acceleration", pass.accelerationRaw);
        setRaw (processor, "timeToPeak", pass.timeToPeakRaw);
        processor.prepareToPlay (rate, 512);
        const auto motion = movanta::dsp::mapMotionParameters (pass.speedRaw, pass.accelerationRaw, pass.timeToPeakRaw,
                                                               0.0f);

        const auto out = render (processor, static_cast<int> (pass.renderSeconds * rate), sine (toneHz, rate));

        // Nothing of the pass has arrived before the sound from the start point.
        const auto firstArrival = static_cast<size_t> (arrival (motion, 0.0) * rate);
        for (size_t i = 0; i + 48 < firstArrival; ++i)
            ASSERT_EQ (out.left[i], 0.0f) << i / rate << " s";

        // Between two rising zero crossings of the output lie exactly as many cycles as the tone
        // emitted between the two emission times heard then: the pitch is the geometry's.
        constexpr size_t window = 12000;
        int checkedWindows = 0;
        for (size_t first = firstArrival + 2400; first + window < out.left.size(); first += window)
        {
            const auto crossings = risingCrossings (out.left, first, first + window);
            ASSERT_GT (crossings.cycles, 2) << first / rate << " s";
            const double emittedFrom = earliestEmissionHeardAt (motion, crossings.first);
            const double emittedTo = earliestEmissionHeardAt (motion, crossings.last);
            const double compression = (emittedTo - emittedFrom) / (crossings.last - crossings.first);
            const double steepest = std::max ({ compression, c / (c + radialSpeed (motion, emittedFrom)),
                                                c / (c + radialSpeed (motion, emittedTo)) });
            // The last moments of the early branch, where its pitch climbs without bound, the step
            // to the late branch, and a near-sonic closest approach are not one steady tone.
            if (steepest > 8.0)
                continue;

            EXPECT_NEAR (crossings.cycles, toneHz * (emittedTo - emittedFrom), 0.01) << first / rate << " s";

            const double highest = toneHz * steepest;
            const double sinusoidRatio = std::pow (2.0 * std::sin (M_PI * highest / rate), 4.0);
            EXPECT_LT (secondDifferenceRatio (out.left, first, first + window), 4.0 * sinusoidRatio)
                << first / rate << " s";
            ++checkedWindows;
        }
        EXPECT_GT (checkedWindows, 25);

        // The gain readout describes the emission that is heard at the end of the render.
        const double heard = earliestEmissionHeardAt (motion, static_cast<double> (out.left.size()) / rate);
        const double heardDistance = std::hypot (movanta::dsp::positionAt (motion, heard), motion.closestDistance);
        const double slopeDb = 18.0 * std::pow (defaultRawValue ("distanceAtt"), 2);
        EXPECT_NEAR (processor.readoutGainChangeDb.load(), -slopeDb * std::log2 (heardDistance), 0.05);
    }
}

namespace
{
// Where the early branch ends: the first time the arrival time stops rising as the emission time
// grows, found by scanning the arrival times and refining the peak by bisection on the slope.
double earlyBranchEndSeconds (const MotionConstants& motion)
{
    constexpr double step = 1e-3;
    double te = 0.0;
    while (arrival (motion, te + step) > arrival (motion, te))
        te += step;
    double low = te - step, high = te + step;
    for (int i = 0; i < 100; ++i)
    {
        const double middle = 0.5 * (low + high);
        (arrival (motion, middle + 1e-9) > arrival (motion, middle) ? low : high) = middle;
    }
    return arrival (motion, 0.5 * (low + high));
}
} // namespace

// A steady input makes the level of the output the distance gain alone: where the early branch ends
// and the late one takes over, the level changes (the two emission points are far apart), and it
// must glide there over milliseconds instead of stepping within one sample, which is a click. With
// the air absorption on, the two branches pass the same filters, whose states must not hold either
// branch's level when the fade ends.
TEST (ProcessorSupersonic, TheChangeOfBranchIsACrossFadeNotACut)
{
    constexpr float speedRaw = 1.0f, accelerationRaw = 1.0f, timeToPeakRaw = 0.25f; // 500 mph, +2 g, 10 s
    constexpr float distanceRaw = 1.0f;
    const auto motion = movanta::dsp::mapMotionParameters (speedRaw, accelerationRaw, timeToPeakRaw, distanceRaw);
    const double switchSeconds = earlyBranchEndSeconds (motion);

    // Over a hard ground the reflection changes branch too, at its own moment: its image line passes
    // sqrt(D^2 + 4 hs hr) away, further than the direct line. With the line 400 ft away and 400 ft up
    // over a microphone 100 ft up, that moment comes 13 ms after the direct sound's, later than the
    // 5 ms fade: the reflection must keep to its own branch until its own fade.
    constexpr float sourceHeightRaw = 1.0f, micHeightRaw = 1.0f;
    const double hs = 400.0 * std::pow (sourceHeightRaw, 3.0) * 0.3048,
                 hr = 100.0 * std::pow (micHeightRaw, 3.0) * 0.3048;
    auto imageMotion = motion;
    imageMotion.closestDistance = std::sqrt (motion.closestDistance * motion.closestDistance + 4.0 * hs * hr);
    const double imageSwitchSeconds = earlyBranchEndSeconds (imageMotion);
    ASSERT_GT (imageSwitchSeconds - switchSeconds, 0.008) << "the two changes must lie further apart than a fade";

    for (const float airEq : { 0.0f, 1.0f })
        for (const float ground : { 0.0f, 1.0f }) // Off, Hard
        {
            SCOPED_TRACE (testing::Message() << "Air EQ " << airEq << ", ground " << ground);
            MovantaAudioProcessor processor;
            processor.guiTimeMode = 1; // Loop
            processor.guiMicType = 0;  // omni
            setRaw (processor, "airEq", airEq);
            setRaw (processor, "micDistance", distanceRaw);
            setRaw (processor, "sourceSpeed", speedRaw);
            setRaw (processor, "acceleration", accelerationRaw);
            setRaw (processor, "timeToPeak", timeToPeakRaw);
            setRaw (processor, "ground", ground);
            setRaw (processor, "sourceHeight", sourceHeightRaw);
            setRaw (processor, "micHeight", micHeightRaw);
            processor.prepareToPlay (rate, 512);

            const auto out = render (processor, static_cast<int> ((imageSwitchSeconds + 0.05) * rate),
                                     [] (int) { return 0.5f; });
            const auto at = [&] (double seconds) { return static_cast<size_t> (seconds * rate); };

            const double levelBefore = std::abs (out.left[at (switchSeconds - 0.008)]);
            const double levelAfter = std::abs (out.left[at (switchSeconds + 0.02)]);
            ASSERT_GT (levelBefore, 0.0);
            ASSERT_GT (std::abs (levelAfter - levelBefore), 0.1 * levelAfter) << "the branches differ in level";

            const double largest = std::max (levelBefore, levelAfter);
            for (const double change : { switchSeconds, imageSwitchSeconds })
            {
                double largestStep = 0.0, loudest = 0.0;
                for (size_t i = at (change - 0.02); i < at (change + 0.02); ++i)
                {
                    largestStep = std::max (largestStep,
                                            std::abs (static_cast<double> (out.left[i]) - out.left[i - 1]));
                    loudest = std::max (loudest, static_cast<double> (std::abs (out.left[i])));
                }
                EXPECT_LT (largestStep, 0.01 * largest) << "around " << change << " s";
                // An equal-power fade of two branches carrying the same steady input adds up to sqrt 2.
                if (ground == 0.0f)
                {
                    EXPECT_LT (loudest, 1.02 * std::sqrt (2.0) * largest);
                }
            }
        }
}

// 500 mph, +2 g, closest approach at 14 s: the source starts 5 km away, so its first sound arrives
// 15.3 s after the pass starts, more than a second after the closest approach. The pass must play
// on to be heard rather than re-arm on the quiet before it.
TEST (ProcessorSupersonic, ASignalPassIsHeardWhenItsFirstSoundArrivesLate)
{
    constexpr double signalRate = 16000.0;
    constexpr float speedRaw = 1.0f, accelerationRaw = 1.0f, timeToPeakRaw = 0.35f;
    MovantaAudioProcessor processor;
    processor.guiTimeMode = 0; // Signal
    processor.guiMicType = 0;  // omni
    setRaw (processor, "sourceSpeed", speedRaw);
    setRaw (processor, "acceleration", accelerationRaw);
    setRaw (processor, "timeToPeak", timeToPeakRaw);
    processor.prepareToPlay (signalRate, 512);
    const auto motion = movanta::dsp::mapMotionParameters (speedRaw, accelerationRaw, timeToPeakRaw,
                                                           defaultRawValue ("micDistance"));
    const double firstArrival = arrival (motion, 0.0);
    ASSERT_GT (firstArrival, motion.timeToPeak + 1.0);

    const double renderSeconds = firstArrival + 1.0;
    const auto out = render (processor, static_cast<int> (renderSeconds * signalRate), sine (toneHz, signalRate));
    float peakAfterArrival = 0.0f;
    for (auto i = static_cast<size_t> ((firstArrival + 0.1) * signalRate); i < out.left.size(); ++i)
        peakAfterArrival = std::max (peakAfterArrival, std::abs (out.left[i]));
    EXPECT_GT (peakAfterArrival, 1.0e-3f);
    // One pass from the first sample: its clock was never started again.
    EXPECT_NEAR (processor.readoutMotionTime.load(), renderSeconds, 0.01);
}
