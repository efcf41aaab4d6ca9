// Checks the user guide's four worked examples against what the renderer makes of them: each
// command, exactly as the guide prints it, renders; and the figures the guide quotes for it (where
// the source starts, when its sound arrives, the pitch change coming and going, the level at the
// closest approach and how much it swells, when it is loudest) are measured on a render of the same
// pass with a 200 Hz sine, an omni microphone and no air absorption in place of the guide's source,
// microphone and air, which leave the motion, the flight time and the distance loss unchanged. A
// guide whose numbers the product does not reproduce teaches the user wrong expectations.
#include "RenderProgram.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <utility>
#include <vector>

using namespace render_test;

namespace
{
using RenderWorkedExamples = RenderFolder;

constexpr double metresPerFoot = 0.3048;
constexpr double speedOfSoundMetresPerSecond = 330.0; // the guide's, for every temperature

struct Example
{
    const char* name;
    juce::StringArray command;                     // as the guide prints it, without --output and --plot
    juce::StringArray motion;                      // the options that set the pass
    double closestFeet;                            // --mic-distance
    double closestSeconds;                         // --time-to-peak
    double startFeet;                              // "starts ... ft" (along the line, before the closest point)
    double arrivalSeconds;                         // "its sound arrives after ..."
    double pitchInSemitones;                       // the pitch while it comes in
    double pitchOutSemitones;                      // ... and as it leaves
    double arrivalTolerance;                       // half the last digit the guide gives
    double pitchTolerance;                         // likewise
    std::optional<double> peakLevelDb;             // the distance loss at the closest approach
    std::optional<double> swellDb;                 // from the start to the peak
    std::optional<double> loudestAfterPeakSeconds; // the loudest moment after the closest approach
};

double levelDb (const juce::AudioBuffer<float>& samples, int from, int length)
{
    return juce::Decibels::gainToDecibels (samples.getRMSLevel (0, from, length), -200.0f);
}

double semitones (double ratio) { return 12.0 * std::log2 (ratio); }
} // namespace

TEST_F (RenderWorkedExamples, TheGuidesFiguresAreWhatTheRendererMakes)
{
    const Example examples[] = {
        { "car",
          { "--source", "buzz", "--frequency", "90", "--speed", "30mph", "--mic-distance", "10ft", "--attenuation",
            "6" },
          { "--speed", "30mph", "--mic-distance", "10ft", "--attenuation", "6" },
          10.0,
          5.0,
          220.0,
          0.20,
          0.7,
          -0.7,
          0.005,
          0.05,
          -9.6,
          std::nullopt,
          std::nullopt },
        { "train",
          { "--source", "noise", "--speed", "80mph", "--mic-distance", "50ft", "--time-to-peak", "8", "--attenuation",
            "3", "--mic", "xy" },
          { "--speed", "80mph", "--mic-distance", "50ft", "--time-to-peak", "8", "--attenuation", "3" },
          50.0,
          8.0,
          939.0,
          0.87,
          2.0,
          -1.8,
          0.005,
          0.05,
          -11.8,
          std::nullopt,
          std::nullopt },
        { "aircraft",
          { "--source",       "buzz", "--frequency",    "100",     "--level",        "-6", "--speed",       "150mph",
            "--acceleration", "0.5",  "--mic-distance", "400ft",   "--time-to-peak", "10", "--attenuation", "6",
            "--gain",         "20",   "--mic",          "mid-side" },
          { "--speed", "150mph", "--acceleration", "0.5", "--mic-distance", "400ft", "--time-to-peak", "10",
            "--attenuation", "6", "--gain", "20" },
          // The pitch falls from +3.9 at the start to -4.0 at the end, as the Doppler law gives for
          // 150 mph at 2361 ft and 194 mph at 2683 ft (3.87 and -3.99).
          400.0,
          10.0,
          2361.0,
          2.2,
          3.9,
          -4.0,
          0.05,
          0.05,
          -41.6,
          std::nullopt,
          0.37 },
        { "insect",
          { "--source", "buzz", "--frequency", "220", "--speed", "3mph", "--mic-distance", "3.3ft", "--time-to-peak",
            "3", "--attenuation", "6", "--mic", "ab" },
          { "--speed", "3mph", "--mic-distance", "3.3ft", "--time-to-peak", "3", "--attenuation", "6" },
          3.3,
          3.0,
          13.0,
          std::nan (""),
          0.07,
          -0.07,
          0.0,
          0.005,
          std::nullopt,
          12.0,
          std::nullopt },
    };

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.name);
        auto asPrinted = example.command;
        asPrinted.addArray ({ "--output", path ("guide.wav"), "--plot", path ("guide.png") });
        const auto printed = runRender (asPrinted, true);
        ASSERT_EQ (printed.exitCode, 0) << printed.captured;

        // The measuring render, and the same with no distance loss: the level at 1 m, which the
        // guide's losses are counted from.
        const auto renderMeasuring = [&] (const char* name, bool withDistanceLoss) {
            auto measuring = example.motion;
            if (! withDistanceLoss)
                measuring.set (measuring.indexOf ("--attenuation") + 1, "0");
            measuring.addArray ({ "--source", "sine", "--frequency", "200", "--level", "-6", "--mic", "omni",
                                  "--air-eq", "0", "--bits", "32", "--output", path (name) });
            const auto run = runRender (measuring, true);
            EXPECT_EQ (run.exitCode, 0) << run.captured;
            return readAudio (folder.getChildFile (name));
        };
        const auto audio = renderMeasuring ("measured.wav", true);
        const auto atOneMetre = renderMeasuring ("at-1-m.wav", false);
        const auto& samples = audio.samples;
        const double rate = audio.sampleRate;
        ASSERT_GT (samples.getNumSamples(), static_cast<int> (2.0 * example.closestSeconds * rate));
        ASSERT_EQ (atOneMetre.samples.getNumSamples(), samples.getNumSamples());

        // Arrival: the first sample of the pass's sound. The source started where its sound needs
        // that long to cross: the start along the line follows from the arrival and the closest
        // distance.
        int first = 0;
        while (first < samples.getNumSamples() && samples.getSample (0, first) == 0.0f)
            ++first;
        const double arrival = first / rate;
        const double closest = example.closestFeet * metresPerFoot;
        const double startAlongLine = std::sqrt (std::pow (arrival * speedOfSoundMetresPerSecond, 2.0)
                                                 - closest * closest);
        // The last sample of the source's sound: the source plays for the whole pass.
        int last = samples.getNumSamples() - 1;
        while (last > first && std::abs (samples.getSample (0, last)) < 1e-6f)
            --last;

        const double pitchIn = semitones (measuredFrequency (audio, 0, arrival + 0.02, arrival + 0.27) / 200.0);
        const double pitchOut = semitones (measuredFrequency (audio, 0, last / rate - 0.27, last / rate - 0.02)
                                           / 200.0);

        // The level: 50 ms windows (ten cycles), every 10 ms, against the level at 1 m in the same
        // window. The loudest moment is the top of a parabola fitted to the level within half a
        // second of the loudest window, which the windows' ripple cannot move.
        const int levelWindow = static_cast<int> (0.05 * rate), hop = static_cast<int> (0.01 * rate);
        std::vector<std::pair<double, double>> levels; // (centre in seconds, dB)
        for (int at = first; at + levelWindow <= last; at += hop)
            levels.emplace_back ((at + levelWindow / 2) / rate, levelDb (samples, at, levelWindow));
        size_t loudestIndex = 0;
        for (size_t i = 0; i < levels.size(); ++i)
            if (levels[i].second > levels[loudestIndex].second)
                loudestIndex = i;
        const auto loudestAt = static_cast<int> (levels[loudestIndex].first * rate) - levelWindow / 2;
        const double peakLevel = levels[loudestIndex].second - levelDb (atOneMetre.samples, loudestAt, levelWindow);
        const double startLevel = levels.front().second - levelDb (atOneMetre.samples, first, levelWindow);
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, y0 = 0, y1 = 0, y2 = 0;
        for (const auto& [t, level] : levels)
            if (std::abs (t - levels[loudestIndex].first) <= 0.5)
            {
                const double u = t - levels[loudestIndex].first;
                s0 += 1;
                s1 += u;
                s2 += u * u;
                s3 += u * u * u;
                s4 += u * u * u * u;
                y0 += level;
                y1 += u * level;
                y2 += u * u * level;
            }
        // Normal equations of level = a u^2 + b u + c, solved by Cramer's rule.
        const auto det3 = [] (double a, double b, double c, double d, double e, double f, double g, double h,
                              double i) { return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g); };
        const double determinant = det3 (s4, s3, s2, s3, s2, s1, s2, s1, s0);
        const double a = det3 (y2, s3, s2, y1, s2, s1, y0, s1, s0) / determinant;
        const double b = det3 (s4, y2, s2, s3, y1, s1, s2, y0, s0) / determinant;
        const double loudestSeconds = levels[loudestIndex].first - b / (2.0 * a);

        std::cout << "[ measured ] " << example.name << ": starts " << startAlongLine / metresPerFoot
                  << " ft along the line, arrives after " << arrival << " s, pitch " << pitchIn << " to " << pitchOut
                  << " semitones, peak level " << peakLevel << " dB at " << loudestSeconds << " s, swell "
                  << peakLevel - startLevel << " dB\n";

        EXPECT_NEAR (startAlongLine / metresPerFoot, example.startFeet, 0.5);
        if (! std::isnan (example.arrivalSeconds))
        {
            EXPECT_NEAR (arrival, example.arrivalSeconds, example.arrivalTolerance);
        }
        EXPECT_NEAR (pitchIn, example.pitchInSemitones, example.pitchTolerance);
        EXPECT_NEAR (pitchOut, example.pitchOutSemitones, example.pitchTolerance);
        if (example.peakLevelDb)
        {
            EXPECT_NEAR (peakLevel, *example.peakLevelDb, 0.05 + 0.02); // the guide's digit and the window
        }
        if (example.swellDb)
        {
            EXPECT_NEAR (peakLevel - startLevel, *example.swellDb, 0.5);
        }
        if (example.loudestAfterPeakSeconds)
        {
            EXPECT_NEAR (loudestSeconds - example.closestSeconds, *example.loudestAfterPeakSeconds, 0.05);
        }
    }
}
