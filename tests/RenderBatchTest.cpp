// Checks movanta-render's batch mode and its ways out, through the built program: a batch with a
// broken input renders the others, reports the broken one in one line and exits non-zero; an
// output that is the input itself (by any name or link) is refused before it is overwritten;
// Ctrl-C and SIGTERM in the middle of a render that would take hours leave no temporary file; and
// a plot of a render hundreds of thousands of blocks long is drawn. A user would meet each of
// these as lost work or a disk filling up.
#include "RenderProgram.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace render_test;

namespace
{
using RenderBatch = RenderFolder;

void writeNoise (const juce::File& file, int format, double seconds)
{
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = format;
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_WRITE, &info);
    ASSERT_NE (handle, nullptr);
    juce::Random random (3);
    std::vector<float> noise (static_cast<size_t> (seconds * info.samplerate));
    for (auto& sample : noise)
        sample = 0.2f * (random.nextFloat() - 0.5f);
    sf_writef_float (handle, noise.data(), static_cast<sf_count_t> (noise.size()));
    sf_close (handle);
}

juce::StringArray linesOf (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text.trimEnd());
    return lines;
}
} // namespace

TEST_F (RenderBatch, RendersTheGoodInputsAndReportsTheBrokenOne)
{
    // A folder with a WAV and a file that only looks like one, and a FLAC given on its own.
    const auto sounds = folder.getChildFile ("sounds"), more = folder.getChildFile ("more"),
               out = folder.getChildFile ("out");
    for (const auto& created : { sounds, more, out })
        ASSERT_TRUE (created.createDirectory());
    writeNoise (sounds.getChildFile ("engine.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0);
    writeNoise (more.getChildFile ("horn.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1.5);
    ASSERT_TRUE (sounds.getChildFile ("broken.wav").replaceWithText ("RIFF, but not audio"));

    const juce::StringArray arguments { "--input",         sounds.getFullPathName(),
                                        "--input",         more.getChildFile ("horn.flac").getFullPathName(),
                                        "--output-folder", out.getFullPathName(),
                                        "--jobs",          "2",
                                        "--time-to-peak",  "0.5" };
    const auto errors = runRender (arguments, true);
    EXPECT_EQ (errors.exitCode, 1);
    const auto errorLines = linesOf (errors.captured);
    ASSERT_EQ (errorLines.size(), 1) << errors.captured;
    EXPECT_TRUE (errorLines[0].startsWith ("movanta-render: ") && errorLines[0].contains ("broken.wav"))
        << errorLines[0];

    juce::StringArray written;
    for (const auto& entry : juce::RangedDirectoryIterator (out, false, "*", juce::File::findFilesAndDirectories))
        written.add (entry.getFile().getFileName());
    written.sort (false);
    EXPECT_EQ (written, juce::StringArray ({ "engine.wav", "horn.wav" }));
    EXPECT_GT (readAudio (out.getChildFile ("horn.wav")).samples.getNumSamples(), 72000);

    // Standard output has a summary line per rendered file and the batch's count.
    const auto summary = linesOf (runRender (arguments, false).captured);
    EXPECT_EQ (summary.size(), 3) << summary.joinIntoString ("\n");
    EXPECT_EQ (summary.indexOf ("rendered 2 of 3 files; 1 failed"), 2) << summary.joinIntoString ("\n");
    EXPECT_TRUE (summary[0].startsWith ("wrote ") && summary[1].startsWith ("wrote ")) << summary.joinIntoString ("\n");
}

TEST_F (RenderBatch, RefusesAnOutputThatIsTheInputItself)
{
    const auto input = folder.getChildFile ("take.wav");
    writeNoise (input, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.5);
    ASSERT_EQ (symlink (input.getFullPathName().toRawUTF8(), path ("link.wav").toRawUTF8()), 0);
    ASSERT_EQ (link (input.getFullPathName().toRawUTF8(), path ("second-name.wav").toRawUTF8()), 0);
    const auto before = input.loadFileAsString();
    const auto filesBefore = filesInFolder();

    const juce::String outputs[] = { input.getFullPathName(), folder.getFullPathName() + "/./take.wav",
                                     path ("link.wav"), path ("second-name.wav") };
    for (const auto& output : outputs)
    {
        const auto run = runRender ({ "--input", input.getFullPathName(), "-o", output }, true);
        EXPECT_EQ (run.exitCode, 1) << output;
        EXPECT_TRUE (run.captured.contains ("it is the input file itself")) << run.captured;
        EXPECT_EQ (filesInFolder(), filesBefore) << output;
    }

    // A batch writing into the folder it reads refuses that file and renders nothing over it.
    const auto batch = runRender ({ "--input", input.getFullPathName(), "--output-folder", folder.getFullPathName() },
                                  true);
    EXPECT_EQ (batch.exitCode, 1);
    EXPECT_TRUE (batch.captured.contains ("it is the input file itself")) << batch.captured;
    EXPECT_EQ (input.loadFileAsString(), before);
    EXPECT_EQ (filesInFolder(), filesBefore);
}

TEST_F (RenderBatch, AnInterruptLeavesNoTemporaryFile)
{
    // 80 000 s of output at 384 kHz in one-sample blocks, with a plot: hours of work, which the
    // renderer must start without reserving memory for all of it, and drop cleanly when stopped.
    struct Interrupt
    {
        const char* signal;
        int exitCode;
    };
    for (const auto& interrupt : { Interrupt { "INT", 130 }, Interrupt { "TERM", 143 } })
    {
        const auto run = runProgram ({ "timeout",
                                       "--preserve-status",
                                       "-s",
                                       interrupt.signal,
                                       "2",
                                       MOVANTA_RENDER_PROGRAM,
                                       "--source",
                                       "noise",
                                       "--mode",
                                       "loop",
                                       "--passes",
                                       "1000",
                                       "--time-to-peak",
                                       "40",
                                       "--block-size",
                                       "1",
                                       "--sample-rate",
                                       "384000",
                                       "-o",
                                       path ("long.wav"),
                                       "--plot",
                                       path ("long.png") },
                                     juce::ChildProcess::wantStdErr);
        EXPECT_EQ (run.exitCode, interrupt.exitCode) << interrupt.signal << ": " << run.captured;
        EXPECT_TRUE (filesInFolder().isEmpty()) << interrupt.signal << ": " << filesInFolder().joinIntoString (", ");
    }
}

TEST_F (RenderBatch, PlotsARenderOfHundredsOfThousandsOfBlocks)
{
    const auto run = runRender ({ "--source", "noise", "--duration", "120", "--block-size", "16", "-o",
                                  path ("long.wav"), "--plot", path ("long.png") },
                                true);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto plot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("long.png"));
    EXPECT_EQ (plot.getWidth(), 1200);
    EXPECT_EQ (plot.getHeight(), 900);
}
