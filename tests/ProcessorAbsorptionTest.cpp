// Checks the air absorption as the processor applies it: after a reset the first 1024 processed
// samples are unfiltered, the new bank fades in and the response the reference model fits (the
// model written out the slow, obvious way, held to the published ISO 9613-1 values) is reached
// after 2048; over a pass, a high tone loses level against a low tone with distance, by about what
// the air takes at the emission distance, before and after the closest approach but not at it; and
// a change of Air EQ, Temp or Humidity, in one step or swept so that changes overlap the fades of
// those before them, is heard within the 6144 samples the guide promises, without a click (judged
// by the recurrence every steady tone obeys and the shortest fade that is not heard as one, not by
// the processor's own fade).
#include "ParameterTable.h"
#include "ProcessorHarness.h"
#include "support/ReferenceAbsorption.h"

#include <gtest/gtest.h>

#include <random>

using namespace movanta::test;

namespace
{
std::function<float (int)> whiteNoise()
{
    return [] (int n) {
        std::mt19937 random (static_cast<unsigned> (n) * 2654435761u + 1u);
        return std::uniform_real_distribution<float> (-0.5f, 0.5f) (random);
    };
}

// A still source 6.5 m away in dry air (10 %), heard through an omni in Loop mode; `airEq` selects
// the mix. Its sound arrives after 945 samples, before the new bank's fade starts at 1024.
constexpr float micDistanceRaw = 0.3567f;
constexpr float humidityRaw = 0.1f;

StereoSignal stillSource (float airEq, int numSamples)
{
    MovantaAudioProcessor processor;
    processor.guiTimeMode = 1;
    processor.guiMicType = 0;
    setRaw (processor, "sourceSpeed", 0.0f);
    setRaw (processor, "micDistance", micDistanceRaw);
    setRaw (processor, "humidity", humidityRaw);
    setRaw (processor, "distanceAtt", 0.0f);
    setRaw (processor, "airEq", airEq);
    processor.prepareToPlay (rate, 512);
    return render (processor, numSamples, whiteNoise());
}

// Energy of a Hann-windowed stretch in a frequency band, from a direct DFT over the band's bins.
double bandEnergy (const std::vector<float>& signal, size_t start, size_t length, double lowHz, double highHz)
{
    double energy = 0.0;
    const auto firstBin = static_cast<size_t> (std::ceil (lowHz * length / rate));
    const auto lastBin = static_cast<size_t> (std::floor (highHz * length / rate));
    for (size_t bin = firstBin; bin <= lastBin; ++bin)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < length; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * i / length);
            const double phase = 2.0 * M_PI * bin * i / length;
            re += w * signal[start + i] * std::cos (phase);
            im -= w * signal[start + i] * std::sin (phase);
        }
        energy += re * re + im * im;
    }
    return energy;
}
} // namespace

TEST (ProcessorAbsorption, AfterAResetTheFittedBankSettlesThenFadesIn)
{
    const auto dry = stillSource (0.0f, 6000);
    const auto wet = stillSource (1.0f, 6000);
    ASSERT_EQ (dry.left[940], 0.0f); // still in flight
    ASSERT_NE (dry.left[1000], 0.0f);

    // The first 1024 processed samples come through the empty bank unchanged.
    for (size_t n = 0; n < 1024; ++n)
        ASSERT_EQ (wet.left[n], dry.left[n]) << n;

    // The bank fitted for this path, run over the dry signal from the first processed sample on,
    // is what the output becomes once the fade is complete (and until the next rebuild's fade). The
    // bank and its filtering come from the reference model written out the slow, obvious way
    // (support/ReferenceAbsorption.h, itself held to the published ISO 9613-1 values), not from
    // the processor's own fit.
    const double closestMetres = static_cast<double> ((396.7f * micDistanceRaw * micDistanceRaw * micDistanceRaw + 3.3f)
                                                      / 3.28084f);
    const double humidity = 100.0 * static_cast<double> (humidityRaw);
    auto fit = movanta::reference::fitBank (closestMetres, 20.0, humidity, 1.0, rate);
    const int sections = fit.sections;
    ASSERT_GT (sections, 0);

    double worstAfterFade = 0.0, differenceDuringFade = 0.0;
    for (size_t n = 0; n < 4096 + 1024; ++n)
    {
        const float filtered = movanta::reference::filterSample (fit.bank.data(), sections, dry.left[n]);
        const double error = std::abs (wet.left[n] - filtered);
        if (n >= 2048)
            worstAfterFade = std::max (worstAfterFade, error);
        else if (n >= 1024)
            differenceDuringFade = std::max (differenceDuringFade,
                                             static_cast<double> (std::abs (wet.left[n] - dry.left[n])));
    }
    EXPECT_LT (worstAfterFade, 1e-5);
    EXPECT_GT (differenceDuringFade, 1e-3); // the new bank fades in over the 1024 samples

    // Halfway through the fade the output is the average of the two banks.
    const size_t half = 1024 + 512;
    std::vector<float> replay (dry.left.begin(), dry.left.begin() + static_cast<long> (half) + 1);
    auto fresh = movanta::reference::fitBank (closestMetres, 20.0, humidity, 1.0, rate);
    float filteredAtHalf = 0.0f;
    for (size_t n = 0; n <= half; ++n)
        filteredAtHalf = movanta::reference::filterSample (fresh.bank.data(), sections, replay[n]);
    EXPECT_NEAR (wet.left[half], 0.5f * dry.left[half] + 0.5f * filteredAtHalf, 1e-5);
}

TEST (ProcessorAbsorption, AHighToneDarkensWithDistanceOverAPass)
{
    MovantaAudioProcessor processor;
    processor.guiTimeMode = 1;
    processor.guiMicType = 0;
    processor.prepareToPlay (rate, 512);
    const auto tones = [] (int n) {
        return 0.25f
               * static_cast<float> (std::sin (2.0 * M_PI * 500.0 * n / rate)
                                     + std::sin (2.0 * M_PI * 8000.0 * n / rate));
    };
    const auto out = render (processor, static_cast<int> (10.0 * rate), tones);

    // Default pass: 50 mph, closest 10 ft at 5 s, 20 °C and 65 %. The filter acts on the received
    // sound, so the air's loss is taken at the Doppler-shifted frequencies.
    const double u = 500.0 * std::pow (defaultRawValue ("sourceSpeed"), 3) * 0.44704;
    const double closest = (396.7 * std::pow (defaultRawValue ("micDistance"), 3) + 3.3) / 3.28084;
    struct Moment
    {
        const char* name;
        double seconds;
    };
    const Moment moments[] = { { "before", 1.3 }, { "closest", 5.009 }, { "after", 8.7 } };
    std::vector<double> balanceDb;
    for (const auto& m : moments)
    {
        const auto start = static_cast<size_t> (m.seconds * rate) - 1024;
        const double low = bandEnergy (out.left, start, 2048, 400.0, 600.0);
        const double high = bandEnergy (out.left, start, 2048, 7000.0, 9000.0);
        const double highAgainstLowDb = 10.0 * std::log10 (high / low);

        const auto emission = constantSpeedEmission (m.seconds, -u * 5.0, u, closest);
        const double shift = 330.0 / (330.0 + emission.radialVelocity);
        const double airLossDb = movanta::reference::smoothedAttenuationDb (8000.0 * shift, emission.distance, 20.0,
                                                                            65.0)
                                 - movanta::reference::smoothedAttenuationDb (500.0 * shift, emission.distance, 20.0,
                                                                              65.0);
        // The fit follows the air within about a decibel here.
        EXPECT_NEAR (highAgainstLowDb, -airLossDb, 1.0) << m.name << ": the air takes " << airLossDb << " dB";
        balanceDb.push_back (highAgainstLowDb);
    }

    // Far before and far after the pass, the high tone is clearly darker than up close.
    EXPECT_LT (balanceDb[0], balanceDb[1] - 5.0);
    EXPECT_LT (balanceDb[2], balanceDb[1] - 4.0);
}

TEST (ProcessorAbsorption, AirChangesAreHeardWithin6144SamplesWithoutAClick)
{
    // The guide: Air EQ, Temp and Humidity changes are heard within 6144 samples, without clicks.
    // A 3 kHz tone from a still source 400 ft away, where the air takes several dB of it. Each
    // setting is changed in one step in the worst place, one block after a refit, and swept as a
    // knob is turned: four steps, each 1536 samples after the one before, so that a change arrives
    // while the fade a change before it started is still running (whether that fade starts at the
    // change or at the next refit). From 6144 samples after the last change, the output is that of a
    // processor that had the final setting from the start (the second method); on the way there,
    // the output moves between the tones of the settings it passes no faster than a fade that is
    // not heard as a click (below).
    struct Case
    {
        const char* id;
        float before, after;
    };
    const Case cases[] = { { "airEq", 0.0f, 1.0f }, { "temperature", 0.625f, 0.0f }, { "humidity", 0.65f, 0.05f } };
    struct Movement
    {
        const char* name;
        int steps, samplesBetweenSteps;
    };
    const Movement movements[] = { { "a step", 1, 0 }, { "a sweep", 4, 1536 } };
    constexpr int blockSize = 64;
    constexpr int changeAt = 6 * 4096 + blockSize; // refits come every 4096 samples from the first
    const auto tone = sine (3000.0, rate);

    for (const auto& c : cases)
        for (const auto& movement : movements)
        {
            SCOPED_TRACE (juce::String (c.id) + ", " + movement.name);
            const int lastChangeAt = changeAt + (movement.steps - 1) * movement.samplesBetweenSteps;
            const int heardBy = lastChangeAt + 6144;
            const int samples = heardBy + 2048;
            // The setting after `changes` of the steps, evenly spaced from before to after.
            const auto settingAfter = [&] (int changes) {
                return c.before
                       + (c.after - c.before) * static_cast<float> (changes) / static_cast<float> (movement.steps);
            };
            const auto pass = [&] (bool moved, float held) {
                MovantaAudioProcessor processor;
                processor.guiTimeMode = 1;
                processor.guiMicType = 0;
                setRaw (processor, "sourceSpeed", 0.0f);
                setRaw (processor, "micDistance", 1.0f);
                setRaw (processor, c.id, moved ? c.before : held);
                processor.prepareToPlay (rate, blockSize);
                return render (processor, samples, tone, blockSize, [&] (int start) {
                    for (int step = 0; moved && step < movement.steps; ++step)
                        if (start == changeAt + step * movement.samplesBetweenSteps)
                            setRaw (processor, c.id, settingAfter (step + 1));
                });
            };
            // The steady tone of every setting the movement passes, each held from the start.
            std::vector<std::vector<float>> held;
            for (int k = 0; k <= movement.steps; ++k)
                held.push_back (pass (false, settingAfter (k)).left);
            const auto& unchanged = held.front();
            const auto& fromTheStart = held.back();
            const auto changed = pass (true, 0.0f).left;

            // The change is one a listener hears.
            const double levelChangeDb = 20.0
                                         * std::log10 (rms (fromTheStart, heardBy, samples)
                                                       / rms (unchanged, heardBy, samples));
            EXPECT_GT (std::abs (levelChangeDb), 1.0);

            double worstAfter = 0.0;
            for (int n = heardBy; n < samples; ++n)
                worstAfter = std::max (worstAfter, static_cast<double> (std::abs (changed[n] - fromTheStart[n])));
            EXPECT_LT (worstAfter, 1e-6) << "level change " << levelChangeDb << " dB";

            // The steady outputs are 3 kHz tones, and a tone s of angular step w obeys
            // s[n] - 2 cos(w) s[n-1] + s[n-2] = 0: that residual is zero but for rounding, whatever
            // its level and phase. A cross-fade y = a + g (b - a) from one setting's tone a to
            // another's b leaves the residual dg[n] c[n] - dg[n-1] c[n-2], where c = b - a and dg the
            // fade's step, so it is at most (|c[n]| + |c[n-2]|) times the largest step. A fade a
            // listener does not hear as a click takes at least 5 ms (a sound editor's shortest splice
            // fade; 240 samples here), and the bound takes its steps as those of a straight fade of
            // that length, at most 1/240: the processor's own fade is straight (over 1024 samples),
            // so the bound holds for it with room to spare, while a switch at once leaves |c| itself,
            // a fade over 16 samples 1/16 of it, and a fade restarted by a later change jumps back
            // by what it had already faded. During a sweep the fade may run between any two of the
            // settings passed, so the largest of their differences is allowed.
            const double w = 2.0 * M_PI * 3000.0 / rate;
            const auto residual = [&] (const std::vector<float>& y, int n) {
                return static_cast<double> (y[n]) - 2.0 * std::cos (w) * y[n - 1] + static_cast<double> (y[n - 2]);
            };
            constexpr double shortestQuietFade = 0.005 * rate;
            // Single-precision rounding of samples of the tone's size, and the new filters' last
            // settling, which the comparison after 6144 samples above holds to 1e-6.
            constexpr double rounding = 1e-5;
            double steadyResidual = 0.0, worstExcess = -1.0, largestDifference = 0.0;
            for (int n = changeAt; n < samples; ++n)
            {
                double allowed = 0.0;
                for (size_t i = 0; i < held.size(); ++i)
                {
                    steadyResidual = std::max (steadyResidual, std::abs (residual (held[i], n)));
                    for (size_t j = i + 1; j < held.size(); ++j)
                    {
                        const auto difference = [&] (int at) { return std::abs (held[j][at] - held[i][at]); };
                        largestDifference = std::max (largestDifference, static_cast<double> (difference (n)));
                        allowed = std::max (allowed, (difference (n) + difference (n - 2)) / shortestQuietFade);
                    }
                }
                worstExcess = std::max (worstExcess, std::abs (residual (changed, n)) - allowed - rounding);
            }
            // The identity holds for the outputs without a change (they are steady tones), and the
            // tones differ by far more than the rounding, so a switch between them would show.
            ASSERT_LT (steadyResidual, rounding);
            ASSERT_GT (largestDifference, 100.0 * rounding);
            EXPECT_LT (worstExcess, 0.0) << "the tones differ by up to " << largestDifference;
        }
}
