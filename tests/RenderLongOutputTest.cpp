// Checks what a long render asks of the user's machine, through the built movanta-render: its memory
// does not grow with the render's length (the peak resident memory of a 4 s and a 64 s render,
// measured by the system for each process, differ by far less than the longer output's size), and
// an output that could pass the 4 GB a WAV can hold is written so that it can become an RF64 (EBU
// Tech 3306): the header read while the render runs reserves, right after "WAVE", the place of the
// "ds64" chunk that holds the 64-bit sizes, which libsndfile fills in and renames the file "RF64"
// when it closes a file past 4 GB; an output that cannot pass 4 GB has its "fmt " chunk there. (The
// conversion itself is libsndfile's and needs 4 GB written, too slow and large for a test.) A
// render held in memory would fail hours into a long job; a WAV past 4 GB would be a damaged file.
#include "RenderProgram.h"
#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iostream>

using namespace render_test;
using movanta::test::SpawnedProgram;

namespace
{
using RenderLongOutput = RenderFolder;

std::string headerOf (const juce::File& file)
{
    std::string header (16, '\0');
    std::ifstream (file.getFullPathName().toStdString(), std::ios::binary).read (header.data(), 16);
    return header;
}
} // namespace

TEST_F (RenderLongOutput, MemoryDoesNotGrowWithTheRenderLength)
{
    struct Render
    {
        const char* seconds;
        long peakKilobytes = 0;
    };
    Render renders[] = { { "4" }, { "64" } };
    for (auto& render : renders)
    {
        SpawnedProgram program ({ MOVANTA_RENDER_PROGRAM, "--source", "noise", "--duration", render.seconds, "--bits",
                                  "32", "-o", path ("pass.wav") });
        ASSERT_EQ (program.waitForExit(), 0) << render.seconds << " s: " << program.errors();
        render.peakKilobytes = program.peakMemoryKilobytes();
        std::cout << "[ measured ] peak memory of a " << render.seconds << " s render: " << render.peakKilobytes
                  << " kB\n";
    }
    // The longer output holds 60 s more of 32-bit stereo at 48 kHz: 23 MB. Held in memory, a
    // quarter of it would already show.
    const long outputGrowthKilobytes = 60L * 48000 * 2 * 4 / 1024;
    EXPECT_GT (renders[0].peakKilobytes, 0);
    EXPECT_LT (renders[1].peakKilobytes - renders[0].peakKilobytes, outputGrowthKilobytes / 4)
        << renders[0].peakKilobytes << " kB against " << renders[1].peakKilobytes << " kB";
}

TEST_F (RenderLongOutput, AnOutputThatCouldPass4GBIsReadyToBecomeRf64)
{
    // 80 000 s of stereo 24-bit audio at 48 kHz is 23 GB; the render is stopped once its header and
    // some audio are on disk. Half a second is far from 4 GB.
    SpawnedProgram program ({ MOVANTA_RENDER_PROGRAM, "--source", "noise", "--mode", "loop", "--passes", "1000",
                              "--time-to-peak", "40", "-o", path ("long.wav") });
    ASSERT_TRUE (program.started());
    const auto name = movanta::test::waitForFileIn (
        folder,
        [&] (const juce::String& candidate) {
            return candidate.startsWith (".long.wav.movanta-") && candidate.endsWith (".part")
                   && folder.getChildFile (candidate).getSize() > 65536;
        },
        &program);
    ASSERT_TRUE (name.isNotEmpty()) << "no audio was written";
    const auto long_ = headerOf (folder.getChildFile (name));
    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit(), 128 + SIGTERM) << program.errors();

    const auto run = runRender ({ "--source", "noise", "--duration", "0.5", "-o", path ("short.wav") }, true);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto short_ = headerOf (folder.getChildFile ("short.wav"));

    EXPECT_EQ (long_.substr (0, 4), "RIFF");
    EXPECT_EQ (long_.substr (8, 8), "WAVEJUNK"); // the ds64 chunk's place
    EXPECT_EQ (short_.substr (0, 4), "RIFF");
    EXPECT_EQ (short_.substr (8, 8), "WAVEfmt ");
}
