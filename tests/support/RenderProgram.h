#pragma once

// The built movanta-render run as a user runs it, in a fresh folder of its own, and the audio it
// writes read back through libsndfile (any format the renderer writes).
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace render_test
{
inline constexpr double twoPi = 6.283185307179586;

struct Run
{
    int exitCode = -1;
    juce::String captured; // what the program printed on the streams asked for
};

inline Run runProgram (const juce::StringArray& command, int streams)
{
    juce::ChildProcess process;
    Run run;
    if (! process.start (command, streams))
        return run;
    run.captured = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

inline Run runRender (const juce::StringArray& arguments, bool captureErrors)
{
    juce::StringArray command { MOVANTA_RENDER_PROGRAM };
    command.addArray (arguments);
    return runProgram (command, captureErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut);
}

struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

inline Audio readAudio (const juce::File& file)
{
    Audio audio;
    SF_INFO info {};
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return audio;
    std::vector<float> interleaved (static_cast<size_t> (info.frames * info.channels));
    const auto frames = static_cast<int> (sf_readf_float (handle, interleaved.data(), info.frames));
    sf_close (handle);
    audio.sampleRate = info.samplerate;
    audio.samples.setSize (info.channels, frames);
    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < info.channels; ++channel)
            audio.samples.setSample (channel, i, interleaved[static_cast<size_t> (i * info.channels + channel)]);
    return audio;
}

// The comment a render writes into its file (the LIST INFO chunk of a WAV, the Vorbis comment of
// a FLAC), as libsndfile reads it back; empty for a file it cannot open.
inline std::string commentOf (const juce::File& file)
{
    SF_INFO info {};
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return {};
    const char* comment = sf_get_string (handle, SF_STR_COMMENT);
    std::string result = comment != nullptr ? comment : "";
    sf_close (handle);
    return result;
}

// Writes a mono 32-bit float WAV as an input for a render; false if it could not be written.
inline bool writeMonoFloatWav (const juce::File& file, const std::vector<float>& samples, int rate)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    if (handle == nullptr)
        return false;
    const auto frames = static_cast<sf_count_t> (samples.size());
    const bool written = sf_writef_float (handle, samples.data(), frames) == frames;
    return sf_close (handle) == 0 && written;
}

// Mean frequency over [from, to) seconds, from the interpolated times of upward zero crossings.
inline double measuredFrequency (const Audio& audio, int channel, double from, double to)
{
    const auto* x = audio.samples.getReadPointer (channel);
    const auto first = static_cast<int> (from * audio.sampleRate);
    const auto last = std::min (static_cast<int> (to * audio.sampleRate), audio.samples.getNumSamples() - 1);
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int crossings = 0;
    for (int i = first; i < last; ++i)
    {
        if (x[i] < 0.0f && x[i + 1] >= 0.0f)
        {
            const double crossing = i + static_cast<double> (-x[i]) / static_cast<double> (x[i + 1] - x[i]);
            if (crossings == 0)
                firstCrossing = crossing;
            lastCrossing = crossing;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) / ((lastCrossing - firstCrossing) / audio.sampleRate);
}

// A folder of its own for each test, removed afterwards.
class RenderFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("movanta-render-test", "");
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    // Every entry, hidden ones (a temporary file left behind) included.
    juce::StringArray filesInFolder() const
    {
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }

    juce::File folder;
};
} // namespace render_test
