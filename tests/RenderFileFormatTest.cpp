// Checks the audio files movanta-render reads and writes, through the built program: a short sine
// in each format a sound library comes in is read at its length and pitch; the WAV and FLAC it
// writes are read by SoX without a warning and carry the pass's settings in their comment; and a
// file at another rate is resampled without images (the fault a user hears as a second, wrong
// tone) and without moving the pass in time; every channel of a file reaches the processor as on a
// host track of that width; a header's absurd rate is resampled or refused, never run; and a
// header claiming more audio than the file holds renders the audio that is there, no more.
// --normalize scales each output by one gain to its peak level, without clipping, and says so.
#include "PluginProcessor.h"
#include "RenderProgram.h"
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>

using namespace render_test;

namespace
{
// A sine of the given frequency and peak in every channel, written through libsndfile.
bool writeSine (const juce::File& file, int format, int sampleRate, int channels, double frequency, double seconds,
                double peak = 0.25)
{
    SF_INFO info {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    const auto frames = static_cast<sf_count_t> (seconds * sampleRate);
    std::vector<float> interleaved (static_cast<size_t> (frames * channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int channel = 0; channel < channels; ++channel)
            interleaved[static_cast<size_t> (i * channels + channel)] = static_cast<float> (
                peak * std::sin (twoPi * frequency * static_cast<double> (i) / sampleRate));
    const bool written = sf_writef_float (handle, interleaved.data(), frames) == frames;
    return sf_close (handle) == 0 && written;
}

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 100; ++k)
    {
        term *= x / (2.0 * k);
        sum += term * term;
    }
    return sum;
}

// The strongest component away from the loudest tone, in dB relative to it, over 65536 samples
// from `fromSeconds`. A Kaiser window (beta 20) keeps its own leakage below -180 dB, far under
// what is measured.
double strongestSpurDb (const Audio& audio, double fromSeconds, double& spurHz)
{
    constexpr size_t size = 65536;
    constexpr double beta = 20.0;
    const auto first = static_cast<int> (fromSeconds * audio.sampleRate);
    std::vector<std::complex<double>> spectrum (size);
    for (size_t i = 0; i < size; ++i)
    {
        const double r = 2.0 * static_cast<double> (i) / (size - 1) - 1.0;
        spectrum[i] = audio.samples.getSample (0, first + static_cast<int> (i))
                      * besselI0 (beta * std::sqrt (1.0 - r * r));
    }
    movanta::dsp::fft (spectrum, false);

    size_t tone = 1;
    for (size_t k = 1; k < size / 2; ++k)
        if (std::abs (spectrum[k]) > std::abs (spectrum[tone]))
            tone = k;

    constexpr size_t mainLobeBins = 16;
    double strongest = -400.0;
    for (size_t k = mainLobeBins; k < size / 2; ++k)
    {
        if (k + mainLobeBins > tone && k < tone + mainLobeBins)
            continue;
        const double db = 20.0 * std::log10 (std::abs (spectrum[k]) / std::abs (spectrum[tone]) + 1e-300);
        if (db > strongest)
        {
            strongest = db;
            spurHz = static_cast<double> (k) * audio.sampleRate / size;
        }
    }
    return strongest;
}

// The shift of b against a, in samples, from the peak of their cross-correlation, refined by a
// parabola through its neighbours.
double lagSamples (const Audio& a, const Audio& b)
{
    constexpr int widest = 8;
    const int length = std::min (a.samples.getNumSamples(), b.samples.getNumSamples()) - 2 * widest;
    const auto correlation = [&] (int lag) {
        double sum = 0.0;
        for (int i = widest; i < length; ++i)
            sum += static_cast<double> (a.samples.getSample (0, i)) * b.samples.getSample (0, i + lag);
        return sum;
    };
    int best = -widest;
    for (int lag = -widest; lag <= widest; ++lag)
        if (correlation (lag) > correlation (best))
            best = lag;
    const double before = correlation (best - 1), at = correlation (best), after = correlation (best + 1);
    return best + 0.5 * (before - after) / (before - 2.0 * at + after);
}

using RenderFiles = RenderFolder;
} // namespace

TEST_F (RenderFiles, ReadsEachFormatAtItsLengthAndPitch)
{
    // A source standing still: the output is the input, 1 kHz, followed by the few milliseconds
    // the sound takes to reach the microphone 10 ft away.
    struct Format
    {
        const char* name;
        int format;
        int sampleRate;
        int channels;
        int lengthSlack; // samples at 48 kHz a lossy codec may add (its encoder delay and padding)
    };
    const Format formats[] = {
        { "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 0 },
        { "in24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 0 },
        { "in32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 96000, 1, 0 },
        { "float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 0 },
        { "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 48000, 1, 0 },
        { "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2, 0 },
        { "in96.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 1, 0 },
        { "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1, 0 },
        { "in.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1, 0 },
        { "in.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1, 2400 },
        { "in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, 48000, 2, 0 },
        { "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 48000, 1, 0 },
        { "in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 44100, 1, 0 },
    };
    constexpr double inputSeconds = 2.0, propagationSamples = 10.0 / 3.28084 / 330.0 * 48000.0;

    for (const auto& format : formats)
    {
        SCOPED_TRACE (format.name);
        const auto input = folder.getChildFile (format.name);
        ASSERT_TRUE (writeSine (input, format.format, format.sampleRate, format.channels, 1000.0, inputSeconds));

        const auto run = runRender ({ "--input", input.getFullPathName(), "--sample-rate", "48000", "--speed", "0",
                                      "--mic", "omni", "--bits", "32", "-o", path ("out.wav") },
                                    true);
        ASSERT_EQ (run.exitCode, 0) << run.captured;
        const auto audio = readAudio (folder.getChildFile ("out.wav"));
        EXPECT_GE (audio.samples.getNumSamples(), inputSeconds * 48000.0 + propagationSamples);
        EXPECT_LE (audio.samples.getNumSamples(),
                   inputSeconds * 48000.0 + propagationSamples + 512 + 32 + format.lengthSlack);
        EXPECT_NEAR (measuredFrequency (audio, 0, 0.5, 1.5), 1000.0, 0.05);
    }
}

TEST_F (RenderFiles, WritesWavAndFlacThatSoxReadsWithoutWarningAndThatRecordThePass)
{
    struct Output
    {
        const char* name;
        const char* bits;
        const char* soxEncoding;
    };
    const Output outputs[] = {
        { "pass.wav", "24", "24-bit Signed Integer PCM" },
        { "float.wav", "32", "32-bit Floating Point PCM" },
        { "pass.flac", "24", "24-bit FLAC" },
    };
    for (const auto& output : outputs)
    {
        SCOPED_TRACE (output.name);
        const auto file = folder.getChildFile (output.name);
        ASSERT_EQ (runRender ({ "--source", "buzz", "--speed", "60mph", "--mic", "omni", "--mode", "loop", "--passes",
                                "2", "--time-to-peak", "0.5", "--bits", output.bits, "-o", file.getFullPathName() },
                              true)
                       .exitCode,
                   0);

        const auto soxi = runProgram ({ MOVANTA_SOXI_PROGRAM, file.getFullPathName() },
                                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
        EXPECT_EQ (soxi.exitCode, 0);
        EXPECT_FALSE (soxi.captured.containsIgnoreCase ("warn")) << soxi.captured;
        EXPECT_TRUE (soxi.captured.contains (output.soxEncoding)) << soxi.captured;

        const auto comment = commentOf (file);
        for (const char* setting : { "speed 60.0 mph", "closest distance 10.0 ft", "time to peak 0.50 s",
                                     "microphone Omni", "mode Loop x2", "temperature 68.0 \u00B0F", "gain " })
            EXPECT_NE (comment.find (setting), std::string::npos) << setting << " is missing from: " << comment;
    }

    // SoX shows a FLAC's comment itself; the 24-bit WAV and the FLAC hold the same samples.
    const auto tags = runProgram ({ MOVANTA_SOXI_PROGRAM, "-a", path ("pass.flac") }, juce::ChildProcess::wantStdOut);
    EXPECT_TRUE (tags.captured.contains ("mode Loop x2")) << tags.captured;
    const auto wav = readAudio (folder.getChildFile ("pass.wav")), flac = readAudio (folder.getChildFile ("pass.flac"));
    ASSERT_EQ (wav.samples.getNumSamples(), flac.samples.getNumSamples());
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (std::memcmp (wav.samples.getReadPointer (channel), flac.samples.getReadPointer (channel),
                                sizeof (float) * static_cast<size_t> (wav.samples.getNumSamples())),
                   0);
}

TEST_F (RenderFiles, ResamplingLeavesNoImageAndKeepsThePassInTime)
{
    // A 15 kHz tone at 44.1 kHz rendered at 48 kHz with the source standing still: anything but the
    // tone is the resampler's (or the engine's) doing. A poor resampler leaves an image at 18.9 kHz.
    const auto tone = folder.getChildFile ("tone.wav");
    ASSERT_TRUE (writeSine (tone, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 15000.0, 3.0, 0.5));
    const auto run = runRender ({ "--input", tone.getFullPathName(), "--sample-rate", "48000", "--speed", "0", "--mic",
                                  "omni", "--air-eq", "0", "--attenuation", "0", "--bits", "32", "-o",
                                  path ("tone-48k.wav") },
                                true);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    double spurHz = 0.0;
    const double spurDb = strongestSpurDb (readAudio (folder.getChildFile ("tone-48k.wav")), 1.0, spurHz);
    std::cout << "strongest component besides the tone: " << spurDb << " dB at " << spurHz << " Hz\n";
    EXPECT_LT (spurDb, -120.0) << "at " << spurHz << " Hz";

    // A pass from a 44.1 kHz recording lands where the same pass from that recording resampled by
    // SoX (which adds no delay) lands: the resampler does not move it by even a fraction of a sample.
    const auto recording = folder.getChildFile ("recording.wav");
    ASSERT_TRUE (writeSine (recording, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1, 700.0, 4.0));
    ASSERT_EQ (runProgram ({ MOVANTA_SOX_PROGRAM, recording.getFullPathName(), "-r", "48000", "-e", "floating-point",
                             path ("recording-48k.wav"), "rate", "-v" },
                           juce::ChildProcess::wantStdErr)
                   .exitCode,
               0);
    for (const auto& [input, output] :
         { std::pair { "recording.wav", "pass.wav" }, std::pair { "recording-48k.wav", "reference.wav" } })
        ASSERT_EQ (runRender ({ "--input", path (input), "--sample-rate", "48000", "--speed", "60mph", "--time-to-peak",
                                "2", "--mic", "omni", "--bits", "32", "-o", path (output) },
                              true)
                       .exitCode,
                   0);
    const auto pass = readAudio (folder.getChildFile ("pass.wav")),
               reference = readAudio (folder.getChildFile ("reference.wav"));
    EXPECT_EQ (pass.samples.getNumSamples(), reference.samples.getNumSamples());
    EXPECT_NEAR (lagSamples (reference, pass), 0.0, 0.05);
}

TEST_F (RenderFiles, EveryChannelReachesTheProcessorAsOnAHostTrackOfThatWidth)
{
    // A file of n channels renders exactly as the plug-in on a host track of n channels: the
    // processor sums them itself (front pair first, a mono channel twice). A 4-channel file with
    // a tone in its third channel alone must not render as silence.
    constexpr int length = 2 * 48000, blockSize = 512;
    struct Layout
    {
        int channels;
        std::vector<int> sounding; // the channels that carry sound
    };
    const Layout layouts[] = { { 1, { 0 } }, { 2, { 0, 1 } }, { 4, { 2 } }, { 6, { 0, 3, 5 } } };

    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.channels);
        juce::AudioBuffer<float> input (layout.channels, length);
        input.clear();
        juce::Random random (11);
        for (int channel : layout.sounding)
            for (int i = 0; i < length; ++i)
                input.setSample (channel, i,
                                 static_cast<float> (0.2 * std::sin (twoPi * (300.0 + 100.0 * channel) * i / 48000.0))
                                     + 0.05f * (random.nextFloat() - 0.5f));

        const auto file = folder.getChildFile ("in.wav");
        {
            SF_INFO info {};
            info.samplerate = 48000;
            info.channels = layout.channels;
            info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
            ASSERT_NE (handle, nullptr);
            std::vector<float> interleaved (static_cast<size_t> (length * layout.channels));
            for (int i = 0; i < length; ++i)
                for (int channel = 0; channel < layout.channels; ++channel)
                    interleaved[static_cast<size_t> (i * layout.channels + channel)] = input.getSample (channel, i);
            sf_writef_float (handle, interleaved.data(), length);
            sf_close (handle);
        }
        const auto run = runRender (
            { "--input", file.getFullPathName(), "--time-to-peak", "1", "--bits", "32", "-o", path ("out.wav") },
            false);
        ASSERT_EQ (run.exitCode, 0) << run.captured;
        EXPECT_FALSE (run.captured.contains ("never started")) << run.captured;
        const auto rendered = readAudio (folder.getChildFile ("out.wav"));
        ASSERT_GE (rendered.samples.getNumSamples(), length);

        // The plug-in on a host track of that width: the input bus as wide as the file, the
        // buffer as wide as the wider bus, the time to peak set as the renderer sets it.
        MovantaAudioProcessor plugin;
        auto busLayout = plugin.getBusesLayout();
        busLayout.inputBuses.getReference (0) = juce::AudioChannelSet::canonicalChannelSet (layout.channels);
        ASSERT_TRUE (plugin.setBusesLayout (busLayout));
        plugin.apvts.getParameter ("timeToPeak")->setValueNotifyingHost (1.0f / 40.0f);
        plugin.prepareToPlay (48000.0, blockSize);
        juce::AudioBuffer<float> block (std::max (2, layout.channels), blockSize);
        juce::MidiBuffer midi;
        float largestDifference = 0.0f, outputPeak = 0.0f;
        for (int start = 0; start + blockSize <= length; start += blockSize)
        {
            block.clear();
            for (int channel = 0; channel < layout.channels; ++channel)
                block.copyFrom (channel, 0, input, channel, start, blockSize);
            plugin.processBlock (block, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    const float hosted = block.getSample (channel, i);
                    largestDifference = std::max (largestDifference,
                                                  std::abs (hosted - rendered.samples.getSample (channel, start + i)));
                    outputPeak = std::max (outputPeak, std::abs (hosted));
                }
        }
        EXPECT_GT (outputPeak, 0.01f);
        EXPECT_EQ (largestDifference, 0.0f);
    }
}

TEST_F (RenderFiles, AFileAtARateTheEngineDoesNotRunIsResampledOrRefused)
{
    // A header may claim any rate. Outside 8 kHz to 384 kHz the file is resampled into
    // --sample-rate when it is given, and refused in one line otherwise: run at 50 MHz, the
    // engine's 30 s delay line alone would take 6 GB.
    struct Rate
    {
        std::uint32_t hertz;
        const char* shown;
        int frames;
    };
    const Rate rates[] = { { 50000000, "50000000", 480000 }, { 2147483647, "2147483647", 48000 }, { 1, "1", 10 } };
    for (const auto& rate : rates)
    {
        SCOPED_TRACE (rate.shown);
        const auto file = folder.getChildFile ("odd-rate.wav");
        folder.getChildFile ("out.wav").deleteFile();
        ASSERT_TRUE (writeSine (file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, 1000.0, rate.frames / 48000.0));
        // The rate and the byte rate in the format chunk, as a broken or hostile header has them.
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            auto* header = static_cast<unsigned char*> (bytes.getData());
            ASSERT_EQ (std::memcmp (header + 12, "fmt ", 4), 0);
            for (int i = 0; i < 4; ++i)
            {
                header[24 + i] = static_cast<unsigned char> ((rate.hertz >> (8 * i)) & 0xff);
                header[28 + i] = static_cast<unsigned char> (((rate.hertz * 2u) >> (8 * i)) & 0xff);
            }
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        const auto refused = runRender ({ "--input", file.getFullPathName(), "-o", path ("out.wav") }, true);
        EXPECT_EQ (refused.exitCode, 1);
        EXPECT_EQ (refused.captured.trimEnd(), "movanta-render: input file '" + file.getFullPathName() + "' is at "
                                                   + rate.shown
                                                   + " Hz, outside the 8000 to 384000 Hz the renderer processes; give "
                                                     "--sample-rate HZ to resample it");
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());

        // The samples last frames / rate seconds at the claimed rate; resampled to 8 kHz.
        const auto resampled = runRender (
            { "--input", file.getFullPathName(), "--sample-rate", "8000", "--speed", "0", "-o", path ("out.wav") },
            true);
        ASSERT_EQ (resampled.exitCode, 0) << resampled.captured;
        const auto audio = readAudio (folder.getChildFile ("out.wav"));
        EXPECT_EQ (audio.sampleRate, 8000.0);
        const double inputSeconds = static_cast<double> (rate.frames) / rate.hertz;
        EXPECT_GE (audio.samples.getNumSamples(), static_cast<int> (std::ceil (inputSeconds * 8000.0)));
    }
}

TEST_F (RenderFiles, AHeaderClaimingMoreAudioThanTheFileHoldsEndsWithTheRealAudio)
{
    // A FLAC's header says how many frames follow, up to 2^36 - 1 (397 hours at 48 kHz). A file of
    // half a second that claims that many renders the half second and its tail, as the honest file
    // does, with the same samples; padded out to the claimed length it would fill the disk, so each
    // render runs under a file-size limit of 10 MB (a hundred times what it writes), which makes
    // such a render fail instead.
    const auto honest = folder.getChildFile ("honest.flac");
    ASSERT_TRUE (writeSine (honest, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 1000.0, 0.5));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (honest.loadFileAsData (bytes));
    auto* header = static_cast<unsigned char*> (bytes.getData());
    // STREAMINFO after "fLaC" and its block header: the frame count is the low 36 bits of the
    // eight bytes from offset 18.
    ASSERT_EQ (std::memcmp (header, "fLaC", 4), 0);
    header[21] |= 0x0f;
    for (int i = 22; i < 26; ++i)
        header[i] = 0xff;
    const auto claiming = folder.getChildFile ("claiming.flac");
    ASSERT_TRUE (claiming.replaceWithData (bytes.getData(), bytes.getSize()));

    for (const char* rate : { "48000", "44100" })
    {
        SCOPED_TRACE (rate);
        juce::StringArray outputs;
        for (const auto& input : { honest, claiming })
        {
            const auto output = path ((input.getFileNameWithoutExtension() + "-" + rate + ".wav").toRawUTF8());
            const auto run = runProgram ({ "sh", "-c", "ulimit -f 20000; exec \"$0\" \"$@\"", MOVANTA_RENDER_PROGRAM,
                                           "--input", input.getFullPathName(), "--sample-rate", rate, "-o", output },
                                         juce::ChildProcess::wantStdErr);
            EXPECT_EQ (run.exitCode, 0) << input.getFileName() << ": " << run.captured;
            outputs.add (output);
        }
        const auto fromHonest = readAudio (juce::File (outputs[0]));
        const auto fromClaiming = readAudio (juce::File (outputs[1]));
        ASSERT_GT (fromHonest.samples.getNumSamples(), 24000);
        ASSERT_EQ (fromClaiming.samples.getNumSamples(), fromHonest.samples.getNumSamples());
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_EQ (std::memcmp (fromClaiming.samples.getReadPointer (channel),
                                    fromHonest.samples.getReadPointer (channel),
                                    sizeof (float) * static_cast<size_t> (fromHonest.samples.getNumSamples())),
                       0);
    }
}

namespace
{
// The largest sample magnitude over every channel of a file, as --normalize measures it.
float filePeak (const Audio& audio)
{
    float peak = 0.0f;
    for (int channel = 0; channel < audio.samples.getNumChannels(); ++channel)
        peak = std::max (peak, audio.samples.getMagnitude (channel, 0, audio.samples.getNumSamples()));
    return peak;
}
} // namespace

TEST_F (RenderFiles, NormalizeScalesTheWholeOutputToItsPeakLevelAndSaysByHowMuch)
{
    // A quiet pass, a clipping one, a wide one in FLAC and one above full scale in float; each
    // output is the same render as without --normalize, times one gain, with its peak (over all
    // channels) at the level asked for, and no sample cut off.
    struct Case
    {
        const char* name;
        juce::StringArray arguments;
        const char* level;
        int channels;
        float tolerance; // the file's resolution at full scale
    };
    const juce::StringArray loud { "--level", "0", "--mic-distance", "3.3", "--gain", "20", "--mic", "omni" };
    const Case cases[] = {
        { "quiet.wav", {}, "-1", 2, 1.0f / 8388608.0f },
        { "loud.wav", loud, "0", 2, 1.0f / 8388608.0f },
        { "foa.flac", { "--mic", "foa", "--mic-rotation", "-90" }, "-3", 4, 1.0f / 8388608.0f },
        { "float.wav", { "--bits", "32" }, "6", 2, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray common { "--source", "buzz", "--duration", "2", "--time-to-peak", "1" };
        common.addArray (c.arguments);
        const auto plainFile = folder.getChildFile (juce::String ("plain-") + c.name);
        const auto normalizedFile = folder.getChildFile (c.name);
        auto plainArguments = common;
        plainArguments.addArray ({ "--output", plainFile.getFullPathName() });
        const auto plainRun = runRender (plainArguments, false);
        ASSERT_EQ (plainRun.exitCode, 0) << plainRun.captured;
        // For the 24-bit files, the reference is the same render in float, before any rounding.
        auto referenceArguments = common;
        if (! c.arguments.contains ("--bits"))
            referenceArguments.addArray ({ "--bits", "32" });
        referenceArguments.addArray ({ "--output", path ("reference.wav") });
        ASSERT_EQ (runRender (referenceArguments, false).exitCode, 0);
        auto normalizedArguments = common;
        normalizedArguments.addArray ({ "--normalize", c.level, "--output", normalizedFile.getFullPathName() });
        const auto normalizedRun = runRender (normalizedArguments, false);
        ASSERT_EQ (normalizedRun.exitCode, 0) << normalizedRun.captured;

        const auto reference = readAudio (folder.getChildFile ("reference.wav"));
        const auto normalized = readAudio (normalizedFile);
        ASSERT_EQ (normalized.samples.getNumChannels(), c.channels);
        ASSERT_EQ (normalized.samples.getNumSamples(), reference.samples.getNumSamples());
        const float target = juce::Decibels::decibelsToGain (juce::String (c.level).getFloatValue(), -1000.0f);
        const float peak = filePeak (normalized);
        EXPECT_LE (peak, target) << "never above the level";
        EXPECT_NEAR (peak, target, c.tolerance + target * 1.0e-6f);

        // One gain for every sample of every channel: the reference scaled, to the file's resolution.
        const float gain = target / filePeak (reference);
        float largestError = 0.0f;
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < normalized.samples.getNumSamples(); ++i)
                largestError = std::max (largestError, std::abs (normalized.samples.getSample (channel, i)
                                                                 - reference.samples.getSample (channel, i) * gain));
        EXPECT_LE (largestError, c.tolerance + target * 1.0e-6f);

        // The summary and the file's comment give the level and the gain applied; nothing is clipped.
        const auto appliedDb = juce::Decibels::gainToDecibels (gain);
        const auto applied = (appliedDb >= 0.0f ? "+" : "") + juce::String (appliedDb, 1) + " dB after the plug-in";
        EXPECT_TRUE (normalizedRun.captured.contains ("output peak " + juce::String (c.level) + ".0 dBFS, normalized ("
                                                      + applied + ", from "))
            << normalizedRun.captured;
        EXPECT_FALSE (normalizedRun.captured.contains ("clipped")) << normalizedRun.captured;
        EXPECT_NE (
            commentOf (normalizedFile)
                .find (("; normalized to a peak of " + juce::String (c.level) + ".0 dBFS: " + applied).toStdString()),
            std::string::npos)
            << commentOf (normalizedFile);
    }
    // Without --normalize, the loud pass clips: the case above is the one that needs it.
    EXPECT_TRUE (
        runRender ({ "--source", "buzz", "--duration", "2", "--time-to-peak", "1", "--level", "0", "--mic-distance",
                     "3.3", "--gain", "20", "--mic", "omni", "--output", path ("clips.wav") },
                   false)
            .captured.contains ("clipped"));
}

TEST_F (RenderFiles, NormalizeTreatsEachFileOfABatchOnItsOwnAndLeavesSilenceAlone)
{
    // Two inputs 30 dB apart, and one of silence: each output of the batch peaks at the level
    // asked for, whatever its input's level; the silent one stays silent, and says so.
    const auto inputs = folder.getChildFile ("inputs");
    const auto outputs = folder.getChildFile ("outputs");
    ASSERT_TRUE (inputs.createDirectory() && outputs.createDirectory());
    ASSERT_TRUE (
        writeSine (inputs.getChildFile ("loud.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 440.0, 1.0, 0.5));
    ASSERT_TRUE (writeSine (inputs.getChildFile ("soft.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 440.0, 1.0,
                            0.5 * std::pow (10.0, -30.0 / 20.0)));
    ASSERT_TRUE (
        writeSine (inputs.getChildFile ("silent.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1, 440.0, 1.0, 0.0));
    const auto run = runRender ({ "--input", inputs.getFullPathName(), "--output-folder", outputs.getFullPathName(),
                                  "--time-to-peak", "0.5", "--normalize", "-6", "--jobs", "2" },
                                false);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    for (const char* name : { "loud.wav", "soft.wav" })
    {
        SCOPED_TRACE (name);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (filePeak (readAudio (outputs.getChildFile (name)))), -6.0f,
                     0.001f);
    }
    EXPECT_EQ (filePeak (readAudio (outputs.getChildFile ("silent.wav"))), 0.0f);
    EXPECT_TRUE (run.captured.contains ("output peak silence, not normalized (nothing to scale)")) << run.captured;
    EXPECT_NE (commentOf (outputs.getChildFile ("silent.wav")).find ("; silent, so not normalized"), std::string::npos);
    // No held render is left behind, in the folder or beside it.
    EXPECT_EQ (outputs.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 3);
    EXPECT_EQ (outputs.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
}
