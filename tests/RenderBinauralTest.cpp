// Checks the binaural entry through movanta-render as a user runs it: the interaural time
// difference (cross-correlation below 1.5 kHz) and level difference (4 to 8 kHz) of a noise pass
// follow the source's direction over the pass as the measured head's own responses give them at
// that direction (the direction from the renderer's --track, the head's cues worked out here from
// its raw measurements), with the right signs and sizes ahead and at the sides; a sine pass stays
// in the band an omni render of it occupies (no click, zipper or comb from the moving head); the
// pass is as loud as the ORTF pair's; a --hrtf file that is no head (not SOFA, a response that is not a
// number, silent ears, an impossible rate, ears' delays stated apart) fails the render, and the built-in
// head's own file given as --hrtf sounds exactly like the built-in head.
#include "BinauralMeasures.h"
#include "RenderProgram.h"

#include "dsp/Fft.h"
#include "dsp/HrirSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

using namespace render_test;
using movanta::test::interauralLevelDifferenceDb;
using movanta::test::interauralTimeDifference;

namespace
{
constexpr const char* builtInSofa = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

class RenderBinaural : public RenderFolder
{
protected:
    struct Pass
    {
        std::vector<float> left, right;
        double rate = 0.0;
        std::vector<std::pair<double, double>> azimuths; // (heard at, degrees) from the track
    };

    // A slow, distant noise pass, so that the direction hardly moves within a measuring window.
    Pass slowNoisePass (const juce::StringArray& extra)
    {
        juce::StringArray arguments { "--source", "noise",           "--mic",   "binaural",       "--speed",
                                      "10mph",    "--mic-distance",  "30ft",    "--bits",         "32",
                                      "--output", path ("pass.wav"), "--track", path ("pass.csv") };
        arguments.addArray (extra);
        EXPECT_EQ (runRender (arguments, false).exitCode, 0);
        return readPass ("pass.wav", "pass.csv");
    }

    Pass readPass (const char* audioName, const char* trackName)
    {
        const auto audio = readAudio (juce::File (path (audioName)));
        Pass pass;
        pass.rate = audio.sampleRate;
        const auto* l = audio.samples.getReadPointer (0);
        const auto* r = audio.samples.getReadPointer (1);
        pass.left.assign (l, l + audio.samples.getNumSamples());
        pass.right.assign (r, r + audio.samples.getNumSamples());
        std::ifstream track (path (trackName).toStdString());
        std::string line;
        std::getline (track, line);
        while (std::getline (track, line))
        {
            std::stringstream fields (line);
            std::string field;
            std::vector<double> values; // time_s to azimuth_deg; the reflected path's columns are empty
            while (values.size() < 7 && std::getline (fields, field, ','))
                values.push_back (std::stod (field));
            pass.azimuths.emplace_back (values[0], values[6]);
        }
        return pass;
    }

    // When the source is heard from `degrees` (the first time the track crosses it).
    static double heardFrom (const Pass& pass, double degrees)
    {
        for (size_t i = 1; i < pass.azimuths.size(); ++i)
        {
            const auto [t0, a0] = pass.azimuths[i - 1];
            const auto [t1, a1] = pass.azimuths[i];
            if ((a0 - degrees) * (a1 - degrees) <= 0.0 && a0 != a1)
                return t0 + (degrees - a0) / (a1 - a0) * (t1 - t0);
        }
        return -1.0;
    }

    static double azimuthAt (const Pass& pass, double seconds)
    {
        for (size_t i = 1; i < pass.azimuths.size(); ++i)
            if (pass.azimuths[i].first >= seconds)
            {
                const auto [t0, a0] = pass.azimuths[i - 1];
                const auto [t1, a1] = pass.azimuths[i];
                return a0 + (seconds - t0) / (t1 - t0) * (a1 - a0);
            }
        return pass.azimuths.back().second;
    }
};

constexpr int measuringWindow = 2048;

// The measured head's cues at a direction, from its raw responses (between two measured directions,
// interpolated).
struct HeadCues
{
    double timeSeconds, levelDb;
};

HeadCues measuredHeadCues (double degrees)
{
    const auto& set = movanta::dsp::builtInHrirs();
    const auto cuesOf = [&] (int d) {
        const std::vector<float> l (set.leftResponse (d), set.leftResponse (d) + set.length);
        const std::vector<float> r (set.rightResponse (d), set.rightResponse (d) + set.length);
        return HeadCues { interauralTimeDifference (l, r, set.sampleRate, 0, set.length),
                          interauralLevelDifferenceDb (l, r, set.sampleRate, 0, set.length) };
    };
    const auto& azimuths = set.azimuthDegrees;
    for (size_t d = 0; d + 1 < azimuths.size(); ++d)
        if (azimuths[d] <= degrees && degrees <= azimuths[d + 1])
        {
            const double u = (degrees - azimuths[d]) / (azimuths[d + 1] - azimuths[d]);
            const auto a = cuesOf (static_cast<int> (d)), b = cuesOf (static_cast<int> (d + 1));
            return { a.timeSeconds + u * (b.timeSeconds - a.timeSeconds), a.levelDb + u * (b.levelDb - a.levelDb) };
        }
    return cuesOf (0);
}

double meanPowerDb (const juce::File& file)
{
    const auto audio = readAudio (file);
    double sum = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.samples.getNumSamples(); ++i)
            sum += static_cast<double> (audio.samples.getSample (channel, i)) * audio.samples.getSample (channel, i);
    return 10.0 * std::log10 (sum / (2.0 * audio.samples.getNumSamples()));
}
} // namespace

TEST_F (RenderBinaural, TimeAndLevelDifferencesFollowTheMeasuredHeadOverThePass)
{
    const auto pass = slowNoisePass ({});
    ASSERT_FALSE (pass.azimuths.empty());
    int measured = 0;
    double worstTime = 0.0, worstLevel = 0.0;
    for (double seconds = 0.5; seconds < pass.azimuths.back().first - 0.5; seconds += 0.25)
    {
        const double degrees = azimuthAt (pass, seconds);
        if (std::abs (degrees) > 85.0)
            continue;
        const auto start = static_cast<long> (seconds * pass.rate) - measuringWindow / 2;
        const double time = interauralTimeDifference (pass.left, pass.right, pass.rate, start, measuringWindow);
        const double level = interauralLevelDifferenceDb (pass.left, pass.right, pass.rate, start, measuringWindow);
        const auto head = measuredHeadCues (degrees);
        EXPECT_NEAR (time * 1e6, head.timeSeconds * 1e6, 30.0) << degrees << " degrees";
        EXPECT_NEAR (level, head.levelDb, 1.5) << degrees << " degrees";
        worstTime = std::max (worstTime, std::abs (time - head.timeSeconds));
        worstLevel = std::max (worstLevel, std::abs (level - head.levelDb));
        ++measured;
    }
    EXPECT_GT (measured, 20);
    std::cout << "over the pass: largest ITD difference from the head's " << worstTime * 1e6
              << " us, largest ILD difference " << worstLevel << " dB\n";
}

TEST_F (RenderBinaural, SignsAndSizesAheadAndAtTheSides)
{
    struct Case
    {
        const char* rotation; // puts the source at this direction at the closest approach
        double degrees;
        double lowestTimeUs, highestTimeUs, lowestLevelDb, highestLevelDb;
    };
    const Case cases[] = {
        { "0", 0.0, -20.0, 20.0, -0.5, 0.5 },          { "-90", 90.0, 600.0, 720.0, 10.0, 25.0 },
        { "90", -90.0, -720.0, -600.0, -25.0, -10.0 }, { "-45", 45.0, 350.0, 500.0, 8.0, 25.0 },
        { "45", -45.0, -500.0, -350.0, -25.0, -8.0 },
    };
    for (const auto& c : cases)
    {
        const auto pass = slowNoisePass ({ "--mic-rotation", c.rotation });
        const double seconds = heardFrom (pass, c.degrees);
        ASSERT_GT (seconds, 0.0) << c.degrees;
        const auto start = static_cast<long> (seconds * pass.rate) - measuringWindow / 2;
        const double timeUs = 1e6 * interauralTimeDifference (pass.left, pass.right, pass.rate, start, measuringWindow);
        const double levelDb = interauralLevelDifferenceDb (pass.left, pass.right, pass.rate, start, measuringWindow);
        EXPECT_GE (timeUs, c.lowestTimeUs) << c.degrees;
        EXPECT_LE (timeUs, c.highestTimeUs) << c.degrees;
        EXPECT_GE (levelDb, c.lowestLevelDb) << c.degrees;
        EXPECT_LE (levelDb, c.highestLevelDb) << c.degrees;
        std::cout << c.degrees << " degrees: ITD " << timeUs << " us, ILD " << levelDb << " dB\n";
    }
}

TEST_F (RenderBinaural, SinePassStaysInTheBandAnOmniRenderOccupies)
{
    // A 1 kHz sine fading in and out, in Loop mode, so that the pass starts and ends in silence:
    // the only changes are the motion's. The omni render's band in each window is every bin within
    // 50 dB of the window's energy, widened by the Hann window's main lobe (two bins each side);
    // windows 60 dB or more below the loudest are not heard and not judged.
    constexpr double rate = 48000.0;
    std::vector<float> sine (static_cast<size_t> (9.5 * rate));
    const int fade = static_cast<int> (0.1 * rate);
    for (size_t n = 0; n < sine.size(); ++n)
    {
        const double edge = std::min (
            { 1.0, static_cast<double> (n) / fade, static_cast<double> (sine.size() - n) / fade });
        sine[n] = static_cast<float> (0.5 * (0.5 - 0.5 * std::cos (M_PI * edge))
                                      * std::sin (twoPi * 1000.0 * n / rate));
    }
    ASSERT_TRUE (writeMonoFloatWav (juce::File (path ("sine.wav")), sine, 48000));
    for (const char* mic : { "omni", "binaural" })
        ASSERT_EQ (runRender ({ "--input", path ("sine.wav"), "--mode", "loop", "--mic", mic, "--bits", "32",
                                "--output", path ((std::string (mic) + ".wav").c_str()) },
                              false)
                       .exitCode,
                   0);
    const auto omni = readAudio (juce::File (path ("omni.wav")));
    const auto binaural = readAudio (juce::File (path ("binaural.wav")));
    ASSERT_EQ (omni.samples.getNumSamples(), binaural.samples.getNumSamples());

    // Windows every 256 samples: a click between two windows' starts would still fall well inside
    // one of them.
    constexpr int window = 4096, hop = 256;
    const auto spectrumOf = [] (const float* samples) {
        std::vector<std::complex<double>> spectrum (window);
        for (int n = 0; n < window; ++n)
            spectrum[static_cast<size_t> (n)] = samples[n] * (0.5 - 0.5 * std::cos (twoPi * n / window));
        movanta::dsp::fft (spectrum, false);
        std::vector<double> energy (window / 2 + 1);
        for (size_t k = 0; k < energy.size(); ++k)
            energy[k] = std::norm (spectrum[k]);
        return energy;
    };
    const int samples = omni.samples.getNumSamples();
    std::vector<double> windowEnergy;
    for (int start = 0; start + window <= samples; start += hop)
    {
        double sum = 0.0;
        for (const double e : spectrumOf (omni.samples.getReadPointer (0) + start))
            sum += e;
        windowEnergy.push_back (sum);
    }
    const double heard = *std::max_element (windowEnergy.begin(), windowEnergy.end()) * 1e-6;

    double worstDb = -300.0;
    for (int start = 0, w = 0; start + window <= samples; start += hop, ++w)
    {
        if (windowEnergy[static_cast<size_t> (w)] < heard)
            continue;
        const auto reference = spectrumOf (omni.samples.getReadPointer (0) + start);
        std::vector<bool> inBand (reference.size(), false);
        for (size_t k = 0; k < reference.size(); ++k)
            if (reference[k] >= 1e-5 * windowEnergy[static_cast<size_t> (w)])
                for (size_t j = k < 2 ? 0 : k - 2; j <= std::min (k + 2, reference.size() - 1); ++j)
                    inBand[j] = true;
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto energy = spectrumOf (binaural.samples.getReadPointer (ear) + start);
            double total = 0.0, outside = 0.0;
            for (size_t k = 0; k < energy.size(); ++k)
            {
                total += energy[k];
                if (! inBand[k])
                    outside = std::max (outside, energy[k]);
            }
            worstDb = std::max (worstDb, 10.0 * std::log10 (outside / total));
        }
    }
    EXPECT_LT (worstDb, -50.0);
    std::cout << "largest bin outside the omni band: " << worstDb << " dB of its window\n";
}

TEST_F (RenderBinaural, AsLoudAsTheOrtfPairOverThePass)
{
    for (const char* rotation : { "0", "90" })
    {
        for (const char* mic : { "binaural", "ortf" })
            ASSERT_EQ (runRender ({ "--source", "noise", "--mic", mic, "--mic-rotation", rotation, "--bits", "32",
                                    "--output", path ((std::string (mic) + ".wav").c_str()) },
                                  false)
                           .exitCode,
                       0);
        const double difference = meanPowerDb (juce::File (path ("binaural.wav")))
                                  - meanPowerDb (juce::File (path ("ortf.wav")));
        EXPECT_NEAR (difference, 0.0, 2.0) << "rotation " << rotation;
        std::cout << "rotation " << rotation << ": binaural minus ORTF " << difference << " dB\n";
    }
}

// The built-in head's file with one change, made by h5py (SOFA files are HDF5): `change` is Python
// acting on the open file `f` and the numpy module `np`.
juce::String craftedHead (const juce::String& folder, const char* name, const char* change)
{
    const auto target = folder + "/" + name + ".sofa";
    juce::File (builtInSofa).copyFileTo (juce::File (target));
    juce::ChildProcess python;
    const juce::String script = juce::String ("import h5py, numpy as np\nwith h5py.File('") + target
                                + "', 'r+') as f:\n    " + change + "\n";
    EXPECT_TRUE (python.start (juce::StringArray { "/usr/bin/python3", "-c", script }));
    const auto output = python.readAllProcessOutput();
    EXPECT_EQ (python.getExitCode(), 0u) << output;
    return target;
}

// A file that is no usable head fails the render as an unreadable input file does (exit status 1,
// the documented "render fails"), with a message naming the file and what is wrong, and no output.
TEST_F (RenderBinaural, RefusesAHrtfFileThatIsNoHead)
{
    juce::File (path ("text.sofa")).replaceWithText ("not a head\n");
    const auto scratch = path ("");
    struct Case
    {
        juce::String file;
        const char* expected;
    };
    const Case cases[] = {
        { path ("text.sofa"), "is not a SOFA file" },
        { path ("missing.sofa"), "is not a SOFA file" },
        { craftedHead (scratch, "nan", "d = f['Data.IR'][...]; d[:, 0, 100] = np.nan; f['Data.IR'][...] = d"),
          "not a finite number" },
        { craftedHead (scratch, "inf", "d = f['Data.IR'][...]; d[:, 1, 50] = np.inf; f['Data.IR'][...] = d"),
          "not a finite number" },
        { craftedHead (scratch, "silent", "f['Data.IR'][...] = 0"), "only silent left-ear responses" },
        { craftedHead (scratch, "silent-right", "d = f['Data.IR'][...]; d[:, 1, :] = 0; f['Data.IR'][...] = d"),
          "only silent right-ear responses" },
        { craftedHead (scratch, "rate1", "f['Data.SamplingRate'][...] = [1.0]"), "outside the 8 to 384 kHz" },
        { craftedHead (scratch, "rate1e9", "f['Data.SamplingRate'][...] = [1e9]"), "outside the 8 to 384 kHz" },
        { craftedHead (scratch, "rateinf", "f['Data.SamplingRate'][...] = [np.inf]"), "outside the 8 to 384 kHz" },
        { craftedHead (scratch, "delay", "f['Data.Delay'][...] = [[0.0, 20.0]]"), "Data.Delay differs" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRender (
            { "--mic", "binaural", "--hrtf", c.file, "--source", "noise", "--output", path ("out.wav") }, true);
        EXPECT_EQ (run.exitCode, 1) << c.expected;
        EXPECT_TRUE (run.captured.contains (c.expected)) << run.captured;
        EXPECT_TRUE (run.captured.contains ("--hrtf: " + c.file)) << run.captured;
        EXPECT_FALSE (juce::File (path ("out.wav")).exists());
        juce::File (path ("out.wav")).deleteFile();
    }

    // The head is for the binaural entry only: asking for it with another is a command line error.
    const auto run = runRender (
        { "--mic", "ortf", "--hrtf", builtInSofa, "--source", "noise", "--output", path ("out.wav") }, true);
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.captured.contains ("--hrtf applies only to --mic binaural")) << run.captured;
}

TEST_F (RenderBinaural, BuiltInHeadsOwnFileSoundsLikeTheBuiltInHead)
{
    const juce::StringArray pass { "--source", "noise", "--duration", "2", "--mic", "binaural", "--bits", "32" };
    auto builtIn = pass, fromFile = pass;
    builtIn.addArray ({ "--output", path ("built-in.wav") });
    fromFile.addArray ({ "--hrtf", builtInSofa, "--output", path ("file.wav") });
    ASSERT_EQ (runRender (builtIn, false).exitCode, 0);
    ASSERT_EQ (runRender (fromFile, false).exitCode, 0);
    const auto a = readAudio (juce::File (path ("built-in.wav")));
    const auto b = readAudio (juce::File (path ("file.wav")));
    ASSERT_EQ (a.samples.getNumSamples(), b.samples.getNumSamples());
    bool heard = false;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < a.samples.getNumSamples(); ++i)
        {
            ASSERT_EQ (a.samples.getSample (channel, i), b.samples.getSample (channel, i)) << channel << ", " << i;
            heard = heard || a.samples.getSample (channel, i) != 0.0f;
        }
    EXPECT_TRUE (heard);
}
