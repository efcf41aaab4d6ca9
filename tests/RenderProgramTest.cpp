// Runs the built movanta-render program as a user would and checks what it leaves on disk: a sine
// pass (built-in, and from a resampled AIFF file) is as long as the pass plus the time its last
// sound needs to reach the microphone, and its measured pitch before and after the closest approach
// is the Doppler shift of the requested speed; Loop renders whole passes; the plot and the editor
// snapshot are PNGs of their sizes; metric and imperial spellings of one pass give identical audio;
// every kind of bad input gives one short line on stderr, a non-zero exit and no file at all; sparse
// hits start a Signal pass anew after each quiet second past the closest approach, not a Loop pass.
#include "RenderProgram.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace render_test;

namespace
{
constexpr double speedOfSound = 330.0;

// A source on a straight line at constant speed, passing the microphone at time T.
struct StraightPass
{
    double speed;           // m/s
    double closestDistance; // m
    double timeToPeak;      // s

    double position (double emitted) const { return speed * (emitted - timeToPeak); }
    double distance (double emitted) const { return std::hypot (position (emitted), closestDistance); }

    // The emission time of the sound that reaches the microphone at `heard`.
    double emittedAt (double heard) const
    {
        double emitted = heard;
        for (int i = 0; i < 50; ++i)
            emitted = heard - distance (emitted) / speedOfSound;
        return emitted;
    }

    // Doppler: f · c / (c + radial velocity at emission), the radial velocity positive when receding.
    double heardFrequency (double emittedFrequency, double heard) const
    {
        const double emitted = emittedAt (heard);
        const double radialVelocity = speed * position (emitted) / distance (emitted);
        return emittedFrequency * speedOfSound / (speedOfSound + radialVelocity);
    }
};

bool isPng (const juce::File& file, int width, int height)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 8
        || std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    juce::PNGImageFormat png;
    juce::MemoryInputStream stream (bytes, false);
    const auto image = png.decodeImage (stream);
    return image.isValid() && image.getWidth() == width && image.getHeight() == height;
}

// How many different colours a picture uses, up to a limit: a blank or failed drawing uses one or two.
int distinctColours (const juce::File& file, int limit)
{
    const auto image = juce::ImageFileFormat::loadFrom (file);
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight() && static_cast<int> (colours.size()) < limit; y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return static_cast<int> (colours.size());
}

bool identical (const Audio& a, const Audio& b)
{
    if (a.samples.getNumSamples() != b.samples.getNumSamples()
        || a.samples.getNumChannels() != b.samples.getNumChannels())
        return false;
    for (int channel = 0; channel < a.samples.getNumChannels(); ++channel)
        if (std::memcmp (a.samples.getReadPointer (channel), b.samples.getReadPointer (channel),
                         sizeof (float) * static_cast<size_t> (a.samples.getNumSamples()))
            != 0)
            return false;
    return true;
}

using RenderProgram = RenderFolder;
} // namespace

TEST_F (RenderProgram, SinePassHasTheDopplerShiftOfItsSpeedAndTheWholeTail)
{
    // 60 mph past the default 10 ft, closest approach at the default 5 s, in Signal mode: the
    // pass starts with the 10 s input, so the output ends when the input's last sample, emitted
    // 134 m beyond the microphone, has arrived. An omni keeps both channels equal.
    const StraightPass pass { 60.0 * 0.44704, 10.0 / 3.28084, 5.0 };
    constexpr double frequency = 1000.0, inputSeconds = 10.0;
    constexpr int blockSize = 512;

    struct Input
    {
        const char* name;
        juce::StringArray arguments;
    };

    // The same sine written to a mono AIFF at 44.1 kHz, which the renderer reads and resamples.
    const auto aiff = folder.getChildFile ("sine.aiff");
    {
        juce::AiffAudioFormat format;
        auto stream = aiff.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> sine (1, 441000);
        for (int i = 0; i < sine.getNumSamples(); ++i)
            sine.setSample (0, i, static_cast<float> (0.25 * std::sin (twoPi * frequency * i / 44100.0)));
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sine, 0, sine.getNumSamples()));
    }

    const Input inputs[] = {
        { "built-in sine", { "--source", "sine", "--frequency", "1000", "--duration", "10" } },
        { "AIFF file", { "--input", aiff.getFullPathName(), "--sample-rate", "48000" } },
    };

    for (const auto& input : inputs)
    {
        SCOPED_TRACE (input.name);
        auto arguments = input.arguments;
        arguments.addArray ({ "--speed", "60mph", "--mic", "omni", "--output", path ("pass.wav") });
        const auto run = runRender (arguments, true);
        ASSERT_EQ (run.exitCode, 0) << run.captured;

        const auto audio = readAudio (folder.getChildFile ("pass.wav"));
        ASSERT_EQ (audio.samples.getNumChannels(), 2);
        ASSERT_EQ (audio.sampleRate, 48000.0);

        const double tailSeconds = pass.distance (inputSeconds) / speedOfSound;
        const double shortest = (inputSeconds + tailSeconds) * audio.sampleRate;
        EXPECT_GE (audio.samples.getNumSamples(), shortest);
        EXPECT_LE (audio.samples.getNumSamples(), shortest + blockSize + 32);

        for (double heard : { 1.5, 3.0, 7.0, 8.5 })
        {
            const double expected = pass.heardFrequency (frequency, heard);
            EXPECT_NEAR (measuredFrequency (audio, 0, heard - 0.25, heard + 0.25), expected, 0.5)
                << "heard at " << heard << " s";
        }
        // Approaching, the pitch is 8.8 % up; receding, 7.5 % down.
        EXPECT_GT (measuredFrequency (audio, 1, 2.0, 2.5), 1085.0);
        EXPECT_LT (measuredFrequency (audio, 1, 8.0, 8.5), 926.0);
    }
}

TEST_F (RenderProgram, LoopModeRendersWholePasses)
{
    struct Case
    {
        juce::StringArray arguments;
        int expectedSamples;
    };
    const Case cases[] = {
        { { "--passes", "2", "--time-to-peak", "1" }, 4 * 48000 },
        { { "--passes", "3", "--time-to-peak", "0.5", "--sample-rate", "44100", "--block-size", "100" }, 3 * 44100 },
    };
    for (const auto& loop : cases)
    {
        auto arguments = loop.arguments;
        arguments.addArray ({ "--source", "noise", "--mode", "loop", "--output", path ("loop.wav") });
        const auto run = runRender (arguments, true);
        ASSERT_EQ (run.exitCode, 0) << run.captured;
        const auto audio = readAudio (folder.getChildFile ("loop.wav"));
        EXPECT_EQ (audio.samples.getNumSamples(), loop.expectedSamples) << arguments.joinIntoString (" ");
        EXPECT_GT (audio.samples.getMagnitude (0, audio.samples.getNumSamples()), 0.01f);
    }
}

TEST_F (RenderProgram, PlotAndEditorSnapshotArePngsOfTheirSizes)
{
    const auto run = runRender ({ "--source", "buzz", "--speed", "60mph", "--duration", "4", "--time-to-peak", "2",
                                  "--output", path ("pass.wav"), "--plot", path ("plot.png"), "--editor-snapshot",
                                  path ("window.png") },
                                false);
    ASSERT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.captured.contains ("closest approach at 2.00 s")) << run.captured;

    EXPECT_TRUE (isPng (folder.getChildFile ("plot.png"), 1200, 900));
    EXPECT_TRUE (isPng (folder.getChildFile ("window.png"), 815, 570));
    EXPECT_GT (distinctColours (folder.getChildFile ("plot.png"), 50), 20);
    EXPECT_GT (distinctColours (folder.getChildFile ("window.png"), 50), 20);
    EXPECT_EQ (filesInFolder(), juce::StringArray ({ "pass.wav", "plot.png", "window.png" }));
}

TEST_F (RenderProgram, MetricAndImperialSpellingsOfOnePassGiveIdenticalAudio)
{
    const juce::StringArray common { "--source", "buzz", "--duration", "3", "--time-to-peak", "1.5" };
    const juce::StringArray spellings[] = {
        { "--speed", "75mph", "--mic-distance", "65.6168ft", "--temperature", "50F" },
        { "--speed", "120.7008km/h", "--mic-distance", "20m", "--temperature", "10C" },
        { "--units", "metric", "--speed", "120.7008", "--mic-distance", "20", "--temperature", "10" },
    };

    std::vector<Audio> renders;
    for (const auto& spelling : spellings)
    {
        auto arguments = common;
        arguments.addArray (spelling);
        arguments.addArray ({ "--output", path ("pass.wav") });
        ASSERT_EQ (runRender (arguments, true).exitCode, 0) << spelling.joinIntoString (" ");
        renders.push_back (readAudio (folder.getChildFile ("pass.wav")));
    }

    // The comparison must be able to fail: one mile an hour more is a different pass.
    auto faster = common;
    faster.addArray (
        { "--speed", "76mph", "--mic-distance", "65.6168ft", "--temperature", "50F", "--output", path ("pass.wav") });
    ASSERT_EQ (runRender (faster, true).exitCode, 0);
    renders.push_back (readAudio (folder.getChildFile ("pass.wav")));

    ASSERT_GT (renders[0].samples.getNumSamples(), 0);
    EXPECT_TRUE (identical (renders[0], renders[1])) << "km/h, m and C differ from mph, ft and F";
    EXPECT_TRUE (identical (renders[0], renders[2])) << "--units metric differs from mph, ft and F";
    EXPECT_FALSE (identical (renders[0], renders[3]));
}

TEST_F (RenderProgram, BadInputGivesOneLineAndLeavesNoFile)
{
    ASSERT_TRUE (folder.getChildFile ("notes.wav").replaceWithText ("not audio"));
    ASSERT_TRUE (folder.getChildFile ("folder.wav").createDirectory());
    const juce::StringArray before = filesInFolder();

    struct Case
    {
        juce::StringArray arguments;
        std::string message;
    };
    const auto out = path ("out.wav");
    const Case cases[] = {
        { { "--input", path ("missing.wav"), "-o", out }, "does not exist" },
        { { "--input", path ("notes.wav"), "-o", out },
          "cannot read input file '" + path ("notes.wav").toStdString() + "': " },
        { { "--input", path ("folder.wav"), "-o", out }, "is a folder" },
        { { "--source", "sine", "--sped", "60", "-o", out }, "unknown option --sped" },
        { { "--source", "sine", "--speed", "600mph", "-o", out }, "--speed: 600 mph is outside 0.0 to 500.0 mph" },
        { { "--source", "sine", "--temperature", "60C", "-o", out },
          "--temperature: 60 \u00B0C is outside -30.0 to 50.0 \u00B0C" },
        { { "--source", "sine", "--gain", "30", "-o", out }, "--gain: 30 dB is outside -inf, or -119.0 to 20.0 dB" },
        { { "--source", "sine", "--humidity", "wet", "-o", out }, "--humidity: 'wet' is not a number" },
        { { "--source", "sine", "--mic-distance", "10yd", "-o", out }, "--mic-distance: unknown unit 'yd'" },
        { { "--source", "sine", "--mic", "shotgun", "-o", out }, "--mic: unknown choice 'shotgun'" },
        { { "--source", "sine", "--speed" }, "--speed needs a value" },
        { { "--source", "sine" }, "no output" },
        { { "--source", "sine", "--input", path ("notes.wav"), "-o", out }, "exclude each other" },
        { { "--source", "sine", "--frequency", "5000", "--sample-rate", "8000", "-o", out },
          "not below half the sample rate" },
        { { "--source", "sine", "--passes", "3", "-o", out }, "--passes applies only to --mode loop" },
        { { "--source", "sine", "-o", path ("out.mp3") }, "must name a .wav or .flac file" },
        { { "--source", "sine", "--bits", "32", "-o", path ("out.flac") }, "FLAC holds integer samples only" },
        { { "--source", "sine", "--normalize", "0.5", "-o", out },
          "--normalize: 0.5 dBFS is above full scale, which a 24-bit file cannot hold; use 0 dBFS or less, or --bits 32" },
        { { "--source", "sine", "--normalize", "1", "-o", path ("out.flac") },
          "--normalize: 1 dBFS is above full scale" },
        { { "--source", "sine", "--normalize", "30", "--bits", "32", "-o", out },
          "--normalize: 30 dBFS is outside -120 to 20 dBFS" },
        { { "--source", "sine", "--normalize", "loud", "-o", out }, "--normalize: 'loud' is not a number of dBFS" },
        { { "--input", path ("notes.wav"), "--input", path ("folder.wav"), "-o", out },
          "several inputs need --output-folder" },
        { { "--source", "sine", "--jobs", "2", "-o", out }, "--jobs applies only to a batch" },
        { { "--input", path ("notes.wav"), "--output-folder", folder.getFullPathName(), "--plot", path ("plot.png") },
          "--plot applies only to a single --output" },
        { { "--source", "sine", "-o", path ("nowhere/out.wav") }, "does not exist" },
        { { "--source", "sine", "-o", path ("folder.wav") }, "it is a folder" },
        { { "--source", "sine", "-o", out, "--plot", path ("nowhere/plot.png") }, "cannot write --plot" },
        { { "--source", "sine", "--duration", "1", "-o", out, "--editor-snapshot", path ("window.png"), "--snapshot-at",
            "60" },
          "is past the end of the output" },
        { { "--source", "sine", "-o", out, "--plot", path ("p.png"), "--editor-snapshot", path ("p.png") },
          "--editor-snapshot '" + path ("p.png").toStdString() + "': it is the same file as --plot '"
              + path ("p.png").toStdString() + "'" },
        { { "--source", "sine", "-o", out, "--plot", path ("p.png"), "--editor-snapshot",
            folder.getFullPathName() + "/../" + folder.getFileName() + "/p.png" },
          "it is the same file as --plot" },
        { { "--source", "sine", "--time-to-peak", "-0:05", "-o", out },
          "--time-to-peak: -5 s is outside 0.00 to 40.00 s" },
        { { "--source", "sine", "--time-to-peak", "-1:05", "-o", out },
          "--time-to-peak: -65 s is outside 0.00 to 40.00 s" },
        { { "--source", "sine", "--speed", "1e308", "-o", out }, "--speed: 1e+308 mph is outside 0.0 to 500.0 mph" },
        // Pasted text far too long for a number, a choice or an option is repeated only in part.
        { { "--source", "sine", "--speed", juce::String::repeatedString ("9", 400), "-o", out },
          "--speed: '" + std::string (40, '9') + "\u2026' is not a number" },
        { { "--source", "sine", "--mic", juce::String::repeatedString ("x", 500), "-o", out },
          "--mic: unknown choice '" + std::string (40, 'x') + "\u2026' (use one of" },
        { { "--source", "sine", "--" + juce::String::repeatedString ("z", 500), "-o", out },
          "unknown option --" + std::string (38, 'z') + "\u2026 (see --help)" },
        // Cut at the start of a character: the 40th byte is the second of an é.
        { { "--source", "sine", "--duration",
            "a" + juce::String::repeatedString (juce::String::fromUTF8 ("\u00e9"), 300), "-o", out },
          "--duration: 'a" + juce::String::repeatedString (juce::String::fromUTF8 ("\u00e9"), 19).toStdString()
              + "\u2026' is not a number" },
    };

    for (const auto& bad : cases)
    {
        const auto run = runRender (bad.arguments, true);
        const auto arguments = bad.arguments.joinIntoString (" ");
        EXPECT_NE (run.exitCode, 0) << arguments;
        EXPECT_TRUE (run.captured.startsWith ("movanta-render: ")
                     && run.captured.contains (juce::String::fromUTF8 (bad.message.c_str())))
            << arguments << "\n  printed: " << run.captured;
        EXPECT_EQ (run.captured.trimEnd().indexOfChar ('\n'), -1) << arguments << "\n  printed: " << run.captured;
        EXPECT_LT (run.captured.length(), 400) << arguments << "\n  printed: " << run.captured;
        EXPECT_EQ (filesInFolder(), before) << arguments;
    }
}

TEST_F (RenderProgram, HelpListsEveryOptionWithItsRangeAndDefault)
{
    const auto run = runRender ({ "--help" }, false);
    ASSERT_EQ (run.exitCode, 0);
    const char* expected[] = {
        "--speed VALUE",
        "0.0 to 500.0 mph (0.0 to 804.7 km/h); default 50.0 mph",
        "--acceleration UNITS",
        "-10.0 to 10.0; default 0.0",
        "--mic-distance VALUE",
        "3.3 to 400.0 ft (1.0 to 121.9 m); default 10.0 ft",
        "--time-to-peak VALUE",
        "0.00 to 40.00 s; default 5.00 s",
        "--attenuation VALUE",
        "--air-eq VALUE",
        "--temperature VALUE",
        "--humidity VALUE",
        "--mic-rotation VALUE",
        "--gain VALUE",
        "--mic omni|",
        "--direction ",
        "--mode signal|loop|timecode",
        "--passes N",
        "--start S",
        "--units imperial|metric",
        "--input FILE",
        "--source sine|buzz|noise",
        "--frequency HZ",
        "--duration S",
        "--output FILE.wav|FILE.flac",
        "--output-folder FOLDER",
        "--jobs N",
        "--format wav|flac",
        "--bits 24|32",
        "--normalize DBFS",
        "-120 to 20 dBFS; default off",
        "--sample-rate HZ",
        "--block-size N",
        "--plot FILE.png",
        "--editor-snapshot FILE.png",
        "--snapshot-at S",
        "-inf is the plug-in's quietest setting, -120 dB (not silence)",
    };
    for (const char* text : expected)
        EXPECT_TRUE (run.captured.contains (text)) << text;
}

TEST_F (RenderProgram, AMonoFilePlaysLikeAStereoFileWithBothChannelsEqual)
{
    // A mono recording goes through a mono input bus, as on a host's mono track; the plug-in hears
    // its one channel as it hears two equal channels, so both files must render the same pass.
    auto writeWav = [this] (const char* name, int channels) {
        const auto file = folder.getChildFile (name);
        juce::WavAudioFormat format;
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), 48000.0, static_cast<unsigned> (channels), 32, {}, 0));
        EXPECT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> noise (channels, 48000);
        juce::Random random (7);
        for (int i = 0; i < noise.getNumSamples(); ++i)
        {
            const float s = 0.2f * (random.nextFloat() - 0.5f);
            for (int ch = 0; ch < channels; ++ch)
                noise.setSample (ch, i, s);
        }
        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples()));
        return file.getFullPathName();
    };

    std::vector<Audio> renders;
    for (const auto& input : { writeWav ("mono.wav", 1), writeWav ("stereo.wav", 2) })
    {
        ASSERT_EQ (runRender ({ "--input", input, "--bits", "32", "--output", path ("pass.wav") }, true).exitCode, 0);
        renders.push_back (readAudio (folder.getChildFile ("pass.wav")));
    }
    ASSERT_GT (renders[0].samples.getMagnitude (0, 0, renders[0].samples.getNumSamples()), 0.0f);
    EXPECT_TRUE (identical (renders[0], renders[1]));
}

TEST_F (RenderProgram, ASpacedPairRenderEndsAfterTheFartherCapsuleHasHeardEverything)
{
    // Seen almost side-on, the spaced pair's farther capsule hears the input's last sound some 50
    // samples after the nearer one (at 48 kHz). Rendered in single-sample blocks, the output ends as
    // soon as the renderer thinks nothing more arrives: both channels must have gone quiet by then,
    // below -60 dB, where only the air-absorption filters' ring-out is left (cut short, it was -27 dB).
    const auto run = runRender ({ "--source", "sine", "--frequency", "1000", "--duration", "2", "--speed", "60mph",
                                  "--mic", "Stereo (AB 1 ft)", "--block-size", "1", "--output", path ("ab.wav") },
                                true);
    ASSERT_EQ (run.exitCode, 0) << run.captured;

    const auto audio = readAudio (folder.getChildFile ("ab.wav"));
    const int length = audio.samples.getNumSamples();
    ASSERT_GT (length, 96000);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (audio.samples.getMagnitude (channel, length - 4, 4), 1.0e-3f) << "channel " << channel;
}

TEST_F (RenderProgram, TheSummarySaysHowManySamplesAnIntegerFileClipped)
{
    // A 0 dBFS tone 3.3 ft away with 20 dB of gain peaks far above full scale: a 24-bit file cuts
    // it off, and the summary must say so; a float file keeps every value.
    const juce::StringArray loud { "--source",       "sine", "--level",        "0",   "--duration", "2",
                                   "--time-to-peak", "1",    "--mic-distance", "3.3", "--gain",     "20",
                                   "--mic",          "omni" };
    auto integerRun = loud;
    integerRun.addArray ({ "--output", path ("loud.wav") });
    const auto integer = runRender (integerRun, false);
    ASSERT_EQ (integer.exitCode, 0) << integer.captured;
    EXPECT_TRUE (integer.captured.fromFirstOccurrenceOf ("output peak ", false, false).getDoubleValue() > 20.0)
        << integer.captured;
    const auto reported = integer.captured.fromFirstOccurrenceOf ("clipped: ", false, false).getLargeIntValue();
    EXPECT_TRUE (integer.captured.contains ("samples beyond full scale were cut off (use --bits 32, or less --gain)"))
        << integer.captured;

    // Every clipped sample sits at full scale in the file.
    const auto audio = readAudio (folder.getChildFile ("loud.wav"));
    juce::int64 atFullScale = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.samples.getNumSamples(); ++i)
            atFullScale += std::abs (audio.samples.getSample (channel, i)) >= 8388607.0f / 8388608.0f ? 1 : 0;
    EXPECT_GT (reported, 1000);
    EXPECT_LE (reported, atFullScale);
    EXPECT_GE (reported, atFullScale * 99 / 100);

    auto floatRun = loud;
    floatRun.addArray ({ "--bits", "32", "--output", path ("loud-float.wav") });
    const auto floating = runRender (floatRun, false);
    ASSERT_EQ (floating.exitCode, 0);
    EXPECT_FALSE (floating.captured.contains ("clipped")) << floating.captured;
    const auto floatAudio = readAudio (folder.getChildFile ("loud-float.wav"));
    EXPECT_GT (floatAudio.samples.getMagnitude (0, 0, floatAudio.samples.getNumSamples()), 2.0f);
}

TEST_F (RenderProgram, TheSummaryDescribesThePassesThatWereWritten)
{
    // At 8 kHz a block of 16384 samples lasts 2 s: a 10 ms pass with its second of re-arming
    // silence starts and ends within the first block, so the readouts at the block's end show no
    // pass; the summary must still not call the written sound a pass that never started.
    const auto shortPass = runRender ({ "--source", "sine", "--duration", "0.01", "--time-to-peak", "0.01",
                                        "--sample-rate", "8000", "--block-size", "16384", "-o", path ("short.wav") },
                                      false);
    ASSERT_EQ (shortPass.exitCode, 0) << shortPass.captured;
    EXPECT_FALSE (shortPass.captured.contains ("never started")) << shortPass.captured;
    EXPECT_TRUE (shortPass.captured.contains ("a pass started and ended within one 16384-sample block"))
        << shortPass.captured;
    const auto written = readAudio (folder.getChildFile ("short.wav"));
    EXPECT_GT (written.samples.getMagnitude (0, written.samples.getNumSamples()), 0.0f);

    // Two bursts far apart start two Signal passes, each closest 1 s after its burst began: the
    // summary lists both, each with its start, not a loop period the passes never followed.
    const auto bursts = folder.getChildFile ("bursts.wav");
    {
        std::vector<float> samples (6 * 48000, 0.0f);
        for (int start : { 0, 4 * 48000 })
            for (int i = 0; i < 9600; ++i)
                samples[static_cast<size_t> (start + i)] = 0.25f;
        ASSERT_TRUE (writeMonoFloatWav (bursts, samples, 48000));
    }
    const auto twoPasses = runRender (
        { "--input", bursts.getFullPathName(), "--time-to-peak", "1", "-o", path ("bursts-pass.wav") }, false);
    ASSERT_EQ (twoPasses.exitCode, 0) << twoPasses.captured;
    EXPECT_TRUE (twoPasses.captured.contains (
        "2 passes, starting at 0.00 s (closest approach at 1.00 s), 4.00 s (closest approach at 5.00 s);"))
        << twoPasses.captured;
}

TEST_F (RenderProgram, SparseHitsStartASignalPassAnewButRunThroughALoop)
{
    // Short decaying bursts every 1.5 s, as drum hits: once the closest approach (5 s) is past, the
    // gap after a hit keeps the output below -80 dBFS for a second, so in Signal mode the hit at
    // 6 s starts a new pass, closest at 11 s, as the guide says; in Loop mode the pass runs on.
    const auto hits = folder.getChildFile ("hits.wav");
    {
        std::vector<float> samples (12 * 48000, 0.0f);
        juce::Random random (1);
        for (int hit = 0; hit < 8; ++hit)
            for (int i = 0; i < 14400; ++i)
                samples[static_cast<size_t> (hit * 72000 + i)] = 0.5f * (2.0f * random.nextFloat() - 1.0f)
                                                                 * std::exp (-static_cast<float> (i) / 1440.0f);
        ASSERT_TRUE (writeMonoFloatWav (hits, samples, 48000));
    }
    const auto signal = runRender ({ "--input", hits.getFullPathName(), "-o", path ("signal.wav") }, false);
    ASSERT_EQ (signal.exitCode, 0) << signal.captured;
    EXPECT_TRUE (signal.captured.contains (
        "2 passes, starting at 0.00 s (closest approach at 5.00 s), 6.00 s (closest approach at 11.00 s);"))
        << signal.captured;
    const auto loop = runRender ({ "--input", hits.getFullPathName(), "--mode", "loop", "-o", path ("loop.wav") },
                                 false);
    ASSERT_EQ (loop.exitCode, 0) << loop.captured;
    EXPECT_TRUE (loop.captured.contains ("closest approach at 5.00 s;")) << loop.captured;
}
