// Checks the ground reflection as a user hears it from movanta-render: a white-noise pass rendered
// with and without the ground, and the ratio of their spectra (the transfer function the ground
// adds) measured over short stretches of the pass. Over a hard ground it is the two-ray model's
// comb: notches at f = (2n + 1) c / (2 delta) and peaks 6 dB up at n c / delta (with no distance
// attenuation), delta = r2 - r1 worked out here from the pass's geometry by the retarded-time law;
// the notch moves with delta over the pass; Grass fills the comb (weaker peaks) and moves the first
// notch down against Asphalt; the binaural head hears the same comb in each ear, as both sounds
// reach it from the one direction across the ground. These are what makes a recorded pass-by sound
// like one; a sign or a delay wrong anywhere in the path moves or removes them.
#include "CsvRecords.h"
#include "RenderProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <vector>

using namespace render_test;

namespace
{
constexpr double speedOfSound = 330.0;

class RenderGroundReflection : public RenderFolder
{
protected:
    // A slow pass (3 mph) so that the geometry barely changes within a stretch; no distance
    // attenuation and no air EQ, so that the ratio is the reflection alone.
    Audio render (const char* ground, juce::String& labels, const char* mic = "omni")
    {
        const juce::String name = juce::String (mic) + "-" + ground + ".wav";
        labels = path ((juce::String (ground) + ".csv").toRawUTF8());
        const auto run = runRender ({ "--source",       "noise",
                                      "--speed",        "3mph",
                                      "--mic",          mic,
                                      "--bits",         "32",
                                      "--duration",     "10",
                                      "--time-to-peak", "5",
                                      "--attenuation",  "0",
                                      "--air-eq",       "0",
                                      "--ground",       ground,
                                      "--labels",       labels,
                                      "--output",       path (name.toRawUTF8()) },
                                    true);
        EXPECT_EQ (run.exitCode, 0) << run.captured;
        return readAudio (folder.getChildFile (name));
    }

    // |Y / X| in dB over [from, to] Hz in 2 Hz steps, from the cross and auto spectra of Hann-windowed
    // stretches of 4096 samples around `centreSeconds` (+-0.15 s), summed over the stretches.
    static std::vector<double> ratioDb (const Audio& without, const Audio& with, double centreSeconds, double from,
                                        double to, int channel = 0)
    {
        constexpr int length = 4096, hop = 1024;
        const double rate = without.sampleRate;
        const auto* x = without.samples.getReadPointer (channel);
        const auto* y = with.samples.getReadPointer (channel);
        const int first = static_cast<int> ((centreSeconds - 0.15) * rate);
        const int last = static_cast<int> ((centreSeconds + 0.15) * rate) - length;
        std::vector<double> result;
        for (double f = from; f <= to; f += 2.0)
        {
            const auto step = std::polar (1.0, -twoPi * f / rate);
            std::complex<double> cross = 0.0;
            double power = 0.0;
            for (int start = first; start <= last; start += hop)
            {
                std::complex<double> X = 0.0, Y = 0.0, phasor = 1.0;
                for (int n = 0; n < length; ++n)
                {
                    const double window = 0.5 - 0.5 * std::cos (twoPi * n / length);
                    X += window * x[start + n] * phasor;
                    Y += window * y[start + n] * phasor;
                    phasor *= step;
                }
                cross += std::conj (X) * Y;
                power += std::norm (X);
            }
            result.push_back (20.0 * std::log10 (std::abs (cross / power)));
        }
        return result;
    }

    // Frequencies of the local minima below -6 dB, in order.
    static std::vector<double> notchesOf (const std::vector<double>& db, double from)
    {
        std::vector<double> notches;
        for (size_t k = 3; k + 3 < db.size(); ++k)
        {
            bool lowest = db[k] < -6.0;
            for (size_t j = k - 3; j <= k + 3; ++j)
                lowest = lowest && db[j] >= db[k];
            if (lowest)
                notches.push_back (from + 2.0 * static_cast<double> (k));
        }
        return notches;
    }

    // The highest point between two frequencies: (frequency, dB).
    static std::pair<double, double> peakBetween (const std::vector<double>& db, double from, double low, double high)
    {
        std::pair<double, double> peak { low, -1000.0 };
        for (size_t k = 0; k < db.size(); ++k)
        {
            const double f = from + 2.0 * static_cast<double> (k);
            if (f > low && f < high && db[k] > peak.second)
                peak = { f, db[k] };
        }
        return peak;
    }

    // The path difference heard at `seconds` of the output: the source at constant speed u passes
    // the closest point at T; the sound heard at t left at t - r/c (solved by iteration); the direct
    // path's closest distance is D, the image's sqrt(D^2 - (hs - hr)^2 + (hs + hr)^2).
    static double pathDifference (const CsvRecord& label, double seconds)
    {
        const double u = label.at ("initial_speed_mps").getDoubleValue();
        const double peak = label.at ("time_to_peak_s").getDoubleValue();
        const double closest = label.at ("mic_distance_m").getDoubleValue();
        const double hs = label.at ("source_height_m").getDoubleValue(),
                     hr = label.at ("mic_height_m").getDoubleValue();
        const double image = std::sqrt (closest * closest - (hs - hr) * (hs - hr) + (hs + hr) * (hs + hr));
        const auto heardDistance = [&] (double lineDistance) {
            double r = lineDistance;
            for (int i = 0; i < 50; ++i)
                r = std::hypot (u * (seconds - r / speedOfSound - peak), lineDistance);
            return r;
        };
        return heardDistance (image) - heardDistance (closest);
    }
};
} // namespace

TEST_F (RenderGroundReflection, HardGroundGivesTheTwoRayCombAndItsNotchFollowsThePathDifference)
{
    juce::String labelsPath;
    const auto off = render ("off", labelsPath);
    const auto hard = render ("hard", labelsPath);
    const auto label = readCsvRecords (juce::File (labelsPath)).at (0);
    const double arrival = label.at ("arrival_s").getDoubleValue();

    // Around the closest approach: the first three notches and peaks.
    const double delta = pathDifference (label, arrival);
    const auto db = ratioDb (off, hard, arrival, 100.0, 3000.0);
    const auto notches = notchesOf (db, 100.0);
    ASSERT_GE (notches.size(), 4u);
    for (size_t n = 0; n < 3; ++n)
    {
        const double model = (2.0 * static_cast<double> (n) + 1.0) * speedOfSound / (2.0 * delta);
        const double peakModel = static_cast<double> (n + 1) * speedOfSound / delta;
        const auto peak = peakBetween (db, 100.0, notches[n], notches[n + 1]);
        std::printf ("notch %zu: %.0f Hz (two-ray model %.0f Hz); peak %zu: %.0f Hz (model %.0f Hz), %+.2f dB\n", n + 1,
                     notches[n], model, n + 1, peak.first, peakModel, peak.second);
        EXPECT_NEAR (notches[n], model, 0.03 * model);
        EXPECT_NEAR (peak.first, peakModel, 0.05 * peakModel);
        EXPECT_NEAR (peak.second, 6.0, 0.5) << peak.first << " Hz";
    }

    // Over the pass: the first notch at c / (2 delta(t)) as the path difference shrinks.
    for (const double offset : { -3.0, -1.5, 1.5, 3.0 })
    {
        const double heardAt = arrival + offset;
        const double model = speedOfSound / (2.0 * pathDifference (label, heardAt));
        const auto sweepNotches = notchesOf (ratioDb (off, hard, heardAt, 100.0, 3000.0), 100.0);
        ASSERT_FALSE (sweepNotches.empty()) << offset;
        std::printf ("at %+.1f s: first notch %.0f Hz, model %.0f Hz\n", offset, sweepNotches.front(), model);
        EXPECT_NEAR (sweepNotches.front(), model, 0.04 * model) << offset;
    }
}

TEST_F (RenderGroundReflection, GrassReflectsWeakerAndNotchesLowerThanAsphalt)
{
    juce::String labelsPath;
    const auto off = render ("off", labelsPath);
    const auto grass = render ("grass", labelsPath);
    const auto asphalt = render ("asphalt", labelsPath);
    const double arrival = readCsvRecords (juce::File (labelsPath)).at (0).at ("arrival_s").getDoubleValue();

    const auto grassDb = ratioDb (off, grass, arrival, 100.0, 3000.0);
    const auto asphaltDb = ratioDb (off, asphalt, arrival, 100.0, 3000.0);
    const auto grassNotches = notchesOf (grassDb, 100.0), asphaltNotches = notchesOf (asphaltDb, 100.0);
    ASSERT_FALSE (grassNotches.empty());
    ASSERT_GE (asphaltNotches.size(), 2u);
    // The first peak of each: between the first notch and the asphalt's second.
    const auto grassPeak = peakBetween (grassDb, 100.0, grassNotches[0], asphaltNotches[1]);
    const auto asphaltPeak = peakBetween (asphaltDb, 100.0, asphaltNotches[0], asphaltNotches[1]);
    std::printf ("first notch: grass %.0f Hz, asphalt %.0f Hz; first peak: grass %.1f dB, asphalt %.1f dB\n",
                 grassNotches.front(), asphaltNotches.front(), grassPeak.second, asphaltPeak.second);
    EXPECT_LT (grassNotches.front(), 0.9 * asphaltNotches.front());
    EXPECT_LT (grassPeak.second, asphaltPeak.second - 1.0);
}

TEST_F (RenderGroundReflection, OnAnAmbisonicBusTheReflectionComesFromBelow)
{
    // Source and microphone both 10 ft up, 10 ft apart at the closest approach: the direct sound
    // arrives level (no Z), the reflection from atan(2 h / D) = 63.4 degrees below the horizon, so
    // around the closest approach Z is sin(-63.4 deg) = -0.894 times the reflection, which is W with
    // the ground less W without it (the direct sound is the same in both).
    const auto renderFoa = [this] (const char* ground) {
        const juce::String name = juce::String ("foa-") + ground + ".wav";
        const auto run = runRender ({ "--source",        "noise",
                                      "--speed",         "20mph",
                                      "--mic",           "foa",
                                      "--bits",          "32",
                                      "--duration",      "6",
                                      "--time-to-peak",  "3",
                                      "--mic-distance",  "10ft",
                                      "--source-height", "10ft",
                                      "--mic-height",    "10ft",
                                      "--ground",        ground,
                                      "--output",        path (name.toRawUTF8()) },
                                    true);
        EXPECT_EQ (run.exitCode, 0) << run.captured;
        return readAudio (folder.getChildFile (name));
    };
    const auto off = renderFoa ("off");
    const auto hard = renderFoa ("hard");
    ASSERT_EQ (hard.samples.getNumChannels(), 4);
    ASSERT_EQ (off.samples.getNumSamples(), hard.samples.getNumSamples());

    const int centre = static_cast<int> ((3.0 + 3.048 / speedOfSound) * hard.sampleRate);
    double zDotReflection = 0.0, reflectionPower = 0.0, offZ = 0.0;
    for (int n = centre - 960; n < centre + 960; ++n)
    {
        const double reflection = hard.samples.getSample (0, n) - off.samples.getSample (0, n);
        zDotReflection += hard.samples.getSample (2, n) * reflection;
        reflectionPower += reflection * reflection;
        offZ = std::max (offZ, static_cast<double> (std::abs (off.samples.getSample (2, n))));
    }
    ASSERT_GT (reflectionPower, 1e-3);
    EXPECT_NEAR (zDotReflection / reflectionPower, std::sin (-std::atan (2.0)), 0.02);
    EXPECT_EQ (offZ, 0.0);
}

TEST_F (RenderGroundReflection, EachBinauralEarHearsTheTwoRayComb)
{
    // Both sounds come from the source's direction across the ground, so each ear's ratio with and
    // without a hard ground is the comb an omni hears: notches at (2n + 1) c / (2 delta).
    juce::String labelsPath;
    const auto off = render ("off", labelsPath, "binaural");
    const auto hard = render ("hard", labelsPath, "binaural");
    const auto label = readCsvRecords (juce::File (labelsPath)).at (0);
    const double arrival = label.at ("arrival_s").getDoubleValue();
    const double delta = pathDifference (label, arrival);
    ASSERT_EQ (hard.samples.getNumChannels(), 2);
    for (int ear = 0; ear < 2; ++ear)
    {
        SCOPED_TRACE (ear == 0 ? "left" : "right");
        const auto notches = notchesOf (ratioDb (off, hard, arrival, 100.0, 3000.0, ear), 100.0);
        ASSERT_GE (notches.size(), 3u);
        for (size_t n = 0; n < 3; ++n)
        {
            const double model = (2.0 * static_cast<double> (n) + 1.0) * speedOfSound / (2.0 * delta);
            EXPECT_NEAR (notches[n], model, 0.03 * model);
        }
    }
}

TEST_F (RenderGroundReflection, AToneThatNeverPausesIsOnePassWhereTheGroundCancelsIt)
{
    // Signal mode starts a new pass only after a second of silence. A steady 1 kHz tone at -40 dBFS,
    // source and microphone on the ground 400 ft apart: over Off one pass. Over a soft ground the
    // reflection cancels most of the tone (the documented ground effect) but the input never pauses,
    // so the file must still hold one pass, as it does over Off; a restart would jump the source back
    // to its start in the middle of the sound.
    for (const char* ground : { "off", "snow", "grass" })
    {
        SCOPED_TRACE (ground);
        const juce::String labels = path ((juce::String ("tone-") + ground + ".csv").toRawUTF8());
        const auto run =
            runRender ({ "--source",        "sine",
                         "--frequency",     "1000",
                         "--level",         "-40",
                         "--source-height", "0",
                         "--mic-height",    "0",
                         "--mic-distance",  "400ft",
                         "--mic",           "omni",
                         "--ground",        ground,
                         "--labels",        labels,
                         "--output",        path ((juce::String ("tone-") + ground + ".wav").toRawUTF8()) },
                       true);
        ASSERT_EQ (run.exitCode, 0) << run.captured;
        EXPECT_EQ (readCsvRecords (juce::File (labels)).at (0).at ("pass_count").getIntValue(), 1);
    }
}
