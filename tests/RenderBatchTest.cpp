// Checks movanta-render's batch mode and its ways out, through the built program: a batch with a
// broken input renders the others, reports the broken one in one line and exits non-zero; an
// output that is the input itself (by any name or link) is refused before it is overwritten, with
// a message that tells a link from the file; Ctrl-C, SIGTERM and a closed terminal (SIGHUP) in the
// middle of a render that would take hours leave no temporary file, nor do a closed standard output
// and a file-size limit; a plot of a render hundreds of thousands of blocks long is drawn; and a
// name too long for its folder is refused before the render. A user would meet each of these as
// lost work or a disk filling up; a table interrupted while its short rows finish by the hundred
// leaves a label for exactly the files it finished. Each interruption comes on an event (the temporary file
// appearing, the reader already gone), never after a set time.
#include "RenderProgram.h"
#include "SpawnedProgram.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <signal.h>
#include <unistd.h>

using namespace render_test;
using movanta::test::SpawnedProgram;
using movanta::test::waitForFileIn;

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

// The hidden temporary file the renderer writes an output into until it is complete.
std::function<bool (const juce::String&)> isTemporaryFileOf (const juce::String& output)
{
    return [output] (const juce::String& name) {
        return name.startsWith ("." + output + ".movanta-") && name.endsWith (".part");
    };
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
        EXPECT_TRUE (run.captured.contains ("it is the input file itself, or a link to it")) << run.captured;
        EXPECT_EQ (filesInFolder(), filesBefore) << output;
    }

    // A batch writing into the folder it reads refuses that file and renders nothing over it.
    const auto batch = runRender ({ "--input", input.getFullPathName(), "--output-folder", folder.getFullPathName() },
                                  true);
    EXPECT_EQ (batch.exitCode, 1);
    EXPECT_TRUE (batch.captured.contains ("would replace that input file itself")) << batch.captured;
    EXPECT_EQ (input.loadFileAsString(), before);
    EXPECT_EQ (filesInFolder(), filesBefore);

    // In another folder, a link to the input under the output's name: rendering would replace
    // only the link, yet the batch is refused, saying what the output is.
    for (const auto& makeLink : { symlink, link })
    {
        const auto linkFolder = folder.getChildFile ("out");
        ASSERT_TRUE (linkFolder.createDirectory());
        ASSERT_EQ (makeLink (input.getFullPathName().toRawUTF8(),
                             linkFolder.getChildFile ("take.wav").getFullPathName().toRawUTF8()),
                   0);
        const auto linked = runRender (
            { "--input", input.getFullPathName(), "--output-folder", linkFolder.getFullPathName() }, true);
        EXPECT_EQ (linked.exitCode, 1);
        EXPECT_EQ (linked.captured.trimEnd(),
                   "movanta-render: the output '" + linkFolder.getChildFile ("take.wav").getFullPathName() + "' of '"
                       + input.getFullPathName()
                       + "' is a link to that input file; nothing was rendered (choose another --output-folder)");
        EXPECT_EQ (input.loadFileAsString(), before);
        EXPECT_TRUE (linkFolder.deleteRecursively());
    }
}

TEST_F (RenderBatch, AnInterruptLeavesNoTemporaryFile)
{
    // 80 000 s of output at 384 kHz in one-sample blocks, with a plot: hours of work, which the
    // renderer must start without reserving memory for all of it, and drop cleanly when stopped:
    // by Ctrl-C, by SIGTERM, and by its terminal closing (SIGHUP). The signal comes once the
    // temporary file is there, so that the clean-up has something to remove.
    struct Interrupt
    {
        const char* name;
        int signal;
    };
    for (const auto& interrupt :
         { Interrupt { "INT", SIGINT }, Interrupt { "TERM", SIGTERM }, Interrupt { "HUP", SIGHUP } })
    {
        SpawnedProgram render ({ MOVANTA_RENDER_PROGRAM, "--source", "noise", "--mode", "loop", "--passes", "1000",
                                 "--time-to-peak", "40", "--block-size", "1", "--sample-rate", "384000", "-o",
                                 path ("long.wav"), "--plot", path ("long.png") });
        ASSERT_TRUE (render.started());
        const auto temporary = waitForFileIn (folder, isTemporaryFileOf ("long.wav"), &render);
        ASSERT_TRUE (temporary.isNotEmpty()) << interrupt.name << ": no temporary file appeared";
        render.signal (interrupt.signal);
        EXPECT_EQ (render.waitForExit(), 128 + interrupt.signal) << interrupt.name << ": " << render.errors();
        EXPECT_TRUE (filesInFolder().isEmpty()) << interrupt.name << ": " << filesInFolder().joinIntoString (", ");
        // --help's exit statuses name the one a script then sees.
        EXPECT_TRUE (runRender ({ "--help" }, false).captured.contains (juce::String (128 + interrupt.signal)))
            << interrupt.name;
    }
}

TEST_F (RenderBatch, AClosedStandardOutputEndsTheRunWithAMessageAndNoTemporaryFile)
{
    // The reader of standard output gone (`movanta-render ... | head -c 1`): the next result line
    // cannot be written. The run ends with one line on standard error and exit status 1, not killed
    // by SIGPIPE: a batch stops the render still running and removes its temporary file; what was
    // complete stays. The renderer starts only once the reader has gone.
    const auto sounds = folder.getChildFile ("in");
    const auto outputs = folder.getChildFile ("out");
    ASSERT_TRUE (sounds.createDirectory() && outputs.createDirectory());
    writeNoise (sounds.getChildFile ("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.2);
    for (const char* name : { "b.wav", "c.wav", "d.wav" })
        writeNoise (sounds.getChildFile (name), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 10.0);

    struct Case
    {
        juce::StringArray arguments;
        juce::File folderWritten;
        juce::StringArray written;
    };
    const Case cases[] = {
        { { "--input", sounds.getFullPathName(), "--output-folder", outputs.getFullPathName(), "--jobs", "2" },
          outputs,
          { "a.wav" } },
        { { "--source", "sine", "--duration", "0.5", "-o", path ("single.wav") },
          folder,
          { "in", "out", "single.wav" } },
    };
    for (const auto& closed : cases)
    {
        // The reader's end of the pipe is closed before the renderer starts.
        int pipeEnds[2];
        ASSERT_EQ (pipe2 (pipeEnds, O_CLOEXEC), 0);
        close (pipeEnds[0]);
        juce::StringArray command { MOVANTA_RENDER_PROGRAM };
        command.addArray (closed.arguments);
        SpawnedProgram render (command, pipeEnds[1]);
        close (pipeEnds[1]);
        const render_test::Run run { render.waitForExit(), render.errors() };
        const auto arguments = closed.arguments.joinIntoString (" ");
        EXPECT_EQ (run.exitCode, 1) << arguments << ": " << run.captured;
        EXPECT_EQ (linesOf (run.captured).joinIntoString ("\n"),
                   "movanta-render: cannot write to standard output: Broken pipe")
            << arguments;

        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (closed.folderWritten, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        EXPECT_EQ (names, closed.written) << arguments << ": " << names.joinIntoString (", ");
        const auto written = closed.folderWritten.getChildFile (closed.written.strings.getLast());
        EXPECT_GT (readAudio (written).samples.getNumSamples(), 9600) << written.getFullPathName();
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

TEST_F (RenderBatch, RefusesABatchWhoseOutputWouldReplaceAnotherInput)
{
    // a.flac renders to a.wav, which is another input of the same batch: rendered into the folder
    // it reads, the batch would overwrite that recording. It is refused before anything is written,
    // however the folder is named, and with a line naming both files.
    const auto sounds = folder.getChildFile ("bx");
    ASSERT_TRUE (sounds.createDirectory());
    writeNoise (sounds.getChildFile ("a.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5);
    writeNoise (sounds.getChildFile ("a.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.7);
    ASSERT_EQ (symlink (sounds.getFullPathName().toRawUTF8(), path ("link-to-bx").toRawUTF8()), 0);
    juce::MemoryBlock original;
    ASSERT_TRUE (sounds.getChildFile ("a.wav").loadFileAsData (original));

    for (const auto& outputFolder : { sounds.getFullPathName(), path ("link-to-bx") })
    {
        const auto run = runRender ({ "--input", sounds.getFullPathName(), "--output-folder", outputFolder }, true);
        EXPECT_EQ (run.exitCode, 1) << outputFolder;
        const auto lines = linesOf (run.captured);
        ASSERT_EQ (lines.size(), 1) << run.captured;
        EXPECT_TRUE (
            lines[0].startsWith ("movanta-render: ") && lines[0].contains ("a.flac")
            && lines[0].contains ("would replace the input '" + sounds.getChildFile ("a.wav").getFullPathName() + "'"))
            << lines[0];

        juce::MemoryBlock after;
        ASSERT_TRUE (sounds.getChildFile ("a.wav").loadFileAsData (after));
        EXPECT_TRUE (after == original) << outputFolder;
        juce::StringArray names;
        for (const auto& entry :
             juce::RangedDirectoryIterator (sounds, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        EXPECT_EQ (names, juce::StringArray ({ "a.flac", "a.wav" })) << outputFolder;
    }
}

TEST_F (RenderBatch, WritesOutputsWithTheLongestNamesTheFileSystemTakes)
{
    // 255 bytes is the longest file name most Linux file systems allow; the hidden temporary name
    // beside it must fit too. Multi-byte characters are cut whole.
    const std::string longest = std::string (251, 'x') + ".wav";
    std::string accented;
    while (accented.size() + 2 <= 251)
        accented += "\xc3\xa9"; // é
    accented += ".png";
    ASSERT_LE (accented.size(), 255u);

    const auto run = runRender (
        { "--source", "sine", "--duration", "0.5", "-o", path (longest.c_str()), "--plot", path (accented.c_str()) },
        true);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    juce::StringArray expected;
    expected.add (juce::String (longest));
    expected.add (juce::String::fromUTF8 (accented.c_str()));
    expected.sort (false);
    EXPECT_EQ (filesInFolder(), expected);
    EXPECT_GT (readAudio (folder.getChildFile (longest.c_str())).samples.getNumSamples(), 24000);
}

TEST_F (RenderBatch, RefusesANameTooLongForItsFolderBeforeRendering)
{
    // One byte past the 255 the file system takes: the hidden temporary name is shortened to fit,
    // so only the final rename would fail, after the whole render. The name is refused first, in
    // the system's words, with nothing rendered and nothing left. In a batch, a 255-byte .wav
    // rendered as FLAC gets a 256-byte output name.
    const std::string tooLong = std::string (252, 'b') + ".wav";
    const auto single = runRender ({ "--source", "noise", "--duration", "120", "-o", path (tooLong.c_str()) }, true);
    EXPECT_EQ (single.exitCode, 1);
    EXPECT_EQ (single.captured.trimEnd(), "movanta-render: cannot write --output '" + path (tooLong.c_str())
                                              + "': File name too long (256 bytes; its folder takes names of up "
                                                "to 255)");
    EXPECT_TRUE (filesInFolder().isEmpty()) << filesInFolder().joinIntoString (", ");

    const auto sounds = folder.getChildFile ("in");
    const auto outputs = folder.getChildFile ("out");
    ASSERT_TRUE (sounds.createDirectory() && outputs.createDirectory());
    const std::string longest = std::string (251, 'c');
    writeNoise (sounds.getChildFile ((longest + ".wav").c_str()), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 20.0);
    const auto batch = runRender (
        { "--input", sounds.getFullPathName(), "--output-folder", outputs.getFullPathName(), "--format", "flac" },
        true);
    EXPECT_EQ (batch.exitCode, 1);
    EXPECT_TRUE (batch.captured.contains ("cannot write --output '"
                                          + outputs.getChildFile ((longest + ".flac").c_str()).getFullPathName()
                                          + "': File name too long (256 bytes"))
        << batch.captured;
    EXPECT_EQ (outputs.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 0);
    EXPECT_TRUE (outputs.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty());
}

TEST_F (RenderBatch, TheNextRunRemovesWhatAKilledRunLeft)
{
    // SIGKILL cannot be caught: the killed run leaves its hidden temporary file. The next render
    // into the folder removes it, because the process that made it is gone, and leaves alone every
    // other file: one whose process still runs, one made elsewhere, and the user's own.
    SpawnedProgram killed ({ MOVANTA_RENDER_PROGRAM, "--source", "noise", "--mode", "loop", "--passes", "1000",
                             "--time-to-peak", "40", "--block-size", "1", "-o", path ("long.wav") });
    ASSERT_TRUE (killed.started());
    ASSERT_TRUE (waitForFileIn (folder, isTemporaryFileOf ("long.wav"), &killed).isNotEmpty())
        << "no temporary file appeared";
    killed.signal (SIGKILL);
    EXPECT_EQ (killed.waitForExit(), 137) << killed.errors(); // and the process is gone
    const auto leftovers = filesInFolder();
    ASSERT_EQ (leftovers.size(), 1) << leftovers.joinIntoString (", ");
    const auto leftover = leftovers[0];
    ASSERT_TRUE (leftover.startsWith (".long.wav.movanta-") && leftover.endsWith (".part")) << leftover;

    // The same name with the PID of a process that runs (this test), and with another computer's tag.
    const auto fields =
        leftover.fromFirstOccurrenceOf (".movanta-", false, false).upToLastOccurrenceOf (".part", false, false);
    const auto tag = fields.upToFirstOccurrenceOf ("-", false, false);
    const auto running = ".take.wav.movanta-" + tag + "-" + juce::String (getpid()) + "-1.part";
    const auto elsewhere = ".take.wav.movanta-000000000001-" + fields.fromFirstOccurrenceOf ("-", false, false)
                           + ".part";
    const juce::StringArray kept { running, elsewhere, ".notes.part", "take.wav.movanta-" + fields + ".part" };
    for (const auto& name : kept)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("keep"));

    const auto next = runRender ({ "--source", "sine", "--duration", "0.2", "-o", path ("next.wav") }, true);
    ASSERT_EQ (next.exitCode, 0) << next.captured;
    auto expected = kept;
    expected.add ("next.wav");
    expected.sort (false);
    EXPECT_EQ (filesInFolder(), expected);
}

TEST_F (RenderBatch, AFullDiskIsReportedWithTheUsersFileAndTheSystemsReason)
{
    // A file-size limit makes the disk refuse the write as a full one would; the message names the
    // output as the user gave it, never the hidden temporary file, and gives the system's reason.
    // The limit's signal, SIGXFSZ, which kills a program unless it is ignored, is left as a shell
    // leaves it: the renderer ignores it itself, so the write fails and nothing is left behind.
    struct Case
    {
        const char* limitBlocks;
        juce::StringArray arguments;
        juce::String expected;
    };
    const Case cases[] = {
        { "80",
          { "--source", "buzz", "--duration", "10", "-o", path ("pass.wav") },
          "movanta-render: writing --output '" + path ("pass.wav") + "' failed: File too large" },
        // At 8 kHz the audio fits under the limit (40 kB in sh's 512-byte blocks) and the plot does not.
        { "80",
          { "--source", "buzz", "--duration", "0.05", "--sample-rate", "8000", "-o", path ("short.wav"), "--plot",
            path ("plot.png") },
          "movanta-render: writing --plot '" + path ("plot.png") + "' failed: File too large" },
    };
    for (const auto& limited : cases)
    {
        juce::StringArray command { "sh", "-c",
                                    juce::String ("ulimit -f ") + limited.limitBlocks + "; exec \"$0\" \"$@\"",
                                    MOVANTA_RENDER_PROGRAM };
        command.addArray (limited.arguments);
        const auto run = runProgram (command, juce::ChildProcess::wantStdErr);
        EXPECT_EQ (run.exitCode, 1) << run.captured;
        EXPECT_EQ (run.captured.trimEnd(), limited.expected);
        EXPECT_TRUE (filesInFolder().isEmpty()) << filesInFolder().joinIntoString (", ");
    }
}

TEST_F (RenderBatch, AnInterruptedTableLeavesTheLabelsOfTheRowsItFinished)
{
    // Two short rows, then one that would take hours: Ctrl-C once the long one has begun (its
    // temporary file appears only after the second row's output is in place) leaves the two
    // outputs and a whole labels file of exactly their two records, and says so.
    folder.getChildFile ("table.csv")
        .replaceWithText ("output,duration,time-to-peak,block-size,sample-rate\n"
                          "one.wav,0.1,0.05,512,48000\ntwo.wav,0.1,0.05,512,48000\n"
                          "long.wav,3600,40,1,384000\n");
    SpawnedProgram render ({ MOVANTA_RENDER_PROGRAM, "--manifest", path ("table.csv"), "--source", "sine", "--jobs",
                             "1", "--output-folder", folder.getFullPathName(), "--labels", path ("labels.csv") });
    ASSERT_TRUE (render.started());
    ASSERT_TRUE (waitForFileIn (folder, isTemporaryFileOf ("long.wav")).isNotEmpty()) << "the long row never began";
    render.signal (SIGINT);
    EXPECT_EQ (render.waitForExit(), 128 + SIGINT) << render.errors();
    EXPECT_TRUE (render.errors().contains ("the labels of the 2 rows finished are in " + path ("labels.csv")))
        << render.errors();
    const auto lines = linesOf (folder.getChildFile ("labels.csv").loadFileAsString());
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("row,output,"));
    EXPECT_TRUE (lines[1].startsWith ("1," + path ("one.wav") + ","));
    EXPECT_TRUE (lines[2].startsWith ("2," + path ("two.wav") + ","));
    EXPECT_EQ (filesInFolder().joinIntoString (","), "labels.csv,one.wav,table.csv,two.wav");
}

TEST_F (RenderBatch, AnInterruptedTableLabelsEveryFileItFinishedAndNoOther)
{
    // Rows of a hundredth of a second finish by the hundred a second on two threads, so renders go
    // on renaming files into place while an interrupt writes the labels. Ctrl-C once a few dozen
    // are there (a few seconds under a sanitizer) must leave exactly one label for every output file, and no label without its file:
    // a data set whose files and labels disagree trains on the wrong answers.
    const auto outputs = folder.getChildFile ("many");
    ASSERT_TRUE (outputs.createDirectory());
    SpawnedProgram render ({ MOVANTA_RENDER_PROGRAM, "--count", "5000", "--source", "sine", "--sample-rate", "8000",
                             "--time-to-peak", "0.01", "--duration", "0.01", "--jobs", "2", "--output-folder",
                             outputs.getFullPathName(), "--labels", path ("labels.jsonl") });
    ASSERT_TRUE (render.started());
    ASSERT_TRUE (waitForFileIn (
                     outputs, [] (const juce::String& name) { return name == "pass-00020.wav"; }, &render)
                     .isNotEmpty())
        << "the 20th row never finished";
    render.signal (SIGINT);
    ASSERT_EQ (render.waitForExit(), 128 + SIGINT) << render.errors();

    juce::StringArray files, labelled;
    for (const auto& entry : juce::RangedDirectoryIterator (outputs, false, "*", juce::File::findFiles))
        files.add (entry.getFile().getFileName());
    for (const auto& line : linesOf (folder.getChildFile ("labels.jsonl").loadFileAsString()))
        labelled.add (juce::File (juce::JSON::parse (line)["output"].toString()).getFileName());
    files.sort (false);
    labelled.sort (false);
    // Row 20 is finished; with two jobs the other thread may still be on an earlier row.
    EXPECT_GE (files.size(), 19);
    EXPECT_TRUE (render.errors().contains ("the labels of the " + juce::String (files.size()) + " rows finished"))
        << render.errors();
    juce::StringArray unlabelled, withoutFile;
    for (const auto& file : files)
        if (! labelled.contains (file))
            unlabelled.add (file);
    for (const auto& label : labelled)
        if (! files.contains (label))
            withoutFile.add (label);
    EXPECT_TRUE (unlabelled.isEmpty()) << unlabelled.size() << " files without a label, as "
                                       << unlabelled.joinIntoString (", ").substring (0, 200);
    EXPECT_TRUE (withoutFile.isEmpty()) << withoutFile.size() << " labels without a file, as "
                                        << withoutFile.joinIntoString (", ").substring (0, 200);
    EXPECT_EQ (files.size(), labelled.size()); // one label each
}
