// Starts the built Standalone application as a user does, on a display, and plays a tone through
// it: the application opens its window and the system's default audio device, which an ALSA
// configuration of the test's own turns into files (the tone read from one, the output written to
// another, on ALSA's "null" device, which never waits for a clock). What it writes must be the
// pass: silent while the sound is in flight, then the tone, higher while the source comes and lower
// as it goes, loudest near the closest approach 5 s after the start. The null device's capture and
// playback are not locked to one clock (a block read may be cut short), so the pitch is held only
// to the direction of the Doppler shift, not its size, which the processor's tests measure. An
// application that fails to start, opens no device or mutes its input is what a user would meet
// first.
#include "SpawnedProgram.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace
{
constexpr int standaloneRate = 48000;
constexpr double toneHz = 440.0;

struct StandaloneFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("movanta-standalone-test", "");
    ~StandaloneFolder() { folder.deleteRecursively(); }
};

// Twenty seconds of the tone, 16-bit stereo at 48 kHz, as the ALSA configuration reads it.
void writeTone (const juce::File& file)
{
    juce::FileOutputStream stream (file);
    for (int n = 0; n < 20 * standaloneRate; ++n)
    {
        const auto value = static_cast<short> (16384.0 * std::sin (2.0 * M_PI * toneHz * n / standaloneRate));
        stream.writeShort (value);
        stream.writeShort (value);
    }
}

// The default ALSA device of a user whose HOME is `home`: capture reads `in.raw`, playback writes
// `out.raw`, both 16-bit stereo at 48 kHz whatever the application asks for.
void writeAlsaConfiguration (const juce::File& home)
{
    const auto raw = [&home] (const char* name) { return home.getChildFile (name).getFullPathName(); };
    home.getChildFile (".asoundrc")
        .replaceWithText ("pcm.!default {\n"
                          "    type asym\n"
                          "    playback.pcm {\n"
                          "        type plug\n"
                          "        slave { pcm { type file; slave.pcm \"null\"; file \""
                          + raw ("out.raw")
                          + "\"; format \"raw\" } format S16_LE rate 48000 channels 2 }\n"
                            "    }\n"
                            "    capture.pcm {\n"
                            "        type plug\n"
                            "        slave { pcm { type file; slave.pcm \"null\"; file \"/dev/null\"; infile \""
                          + raw ("in.raw")
                          + "\"; format \"raw\" } format S16_LE rate 48000 channels 2 }\n"
                            "    }\n"
                            "}\n");
}

// The left channel of what was written, in [-1, 1].
std::vector<float> leftChannelOf (const juce::File& file, int frames)
{
    juce::FileInputStream stream (file);
    std::vector<float> left;
    for (int n = 0; n < frames && ! stream.isExhausted(); ++n)
    {
        left.push_back (stream.readShort() / 32768.0f);
        stream.readShort();
    }
    return left;
}

double zeroCrossingFrequency (const std::vector<float>& signal, double fromSeconds, double toSeconds)
{
    const auto first = static_cast<size_t> (fromSeconds * standaloneRate);
    const auto last = static_cast<size_t> (toSeconds * standaloneRate);
    double firstCrossing = -1.0, lastCrossing = -1.0;
    int cycles = -1;
    for (size_t i = first + 1; i < last; ++i)
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            const double crossing = static_cast<double> (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (firstCrossing < 0.0)
                firstCrossing = crossing;
            lastCrossing = crossing;
            ++cycles;
        }
    return cycles > 0 ? cycles * standaloneRate / (lastCrossing - firstCrossing) : 0.0;
}
} // namespace

TEST (Standalone, StartsAndPassesAudio)
{
#ifndef MOVANTA_STANDALONE_PROGRAM
    GTEST_SKIP() << "this tree builds no Standalone application";
#else
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "no X display; ctest runs this test again under xvfb-run when xvfb is installed";

    StandaloneFolder home;
    ASSERT_TRUE (home.folder.getChildFile (".config").createDirectory());
    writeTone (home.folder.getChildFile ("in.raw"));
    writeAlsaConfiguration (home.folder);
    // The application mutes its input until the user unmutes it (against feedback through a
    // microphone); this user has.
    ASSERT_TRUE (home.folder.getChildFile (".config/Movanta.settings")
                     .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                       "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n</PROPERTIES>\n"));

    // Waits until 30 s of output are written: the pass, its closest approach and its fading, after
    // however long the application takes to start. The null device waits for no clock, so the
    // application writes many times faster than real time (30 s of output within about 3 s of its
    // start on the machine this was written on).
    constexpr int frames = 30 * standaloneRate;
    movanta::test::SpawnedProgram application (
        { "env", "HOME=" + home.folder.getFullPathName(), MOVANTA_STANDALONE_PROGRAM });
    ASSERT_TRUE (application.started());
    // An application that ends first (a crash) ends the wait at once, and the test reports how.
    const auto written = movanta::test::waitForFileIn (
        home.folder,
        [&] (const juce::String& name) {
            return name == "out.raw" && home.folder.getChildFile (name).getSize() >= 4 * frames;
        },
        &application);
    const bool stillRunning = application.running();
    application.signal (SIGTERM);
    const int exitStatus = application.waitForExit();
    ASSERT_TRUE (stillRunning) << "the application ended with exit status " << exitStatus
                               << (application.endingSignal() != 0
                                       ? " (ended by signal " + std::to_string (application.endingSignal()) + ")"
                                       : "")
                               << ": " << application.errors();
    ASSERT_EQ (written, "out.raw") << "no output was written: " << application.errors();

    const auto left = leftChannelOf (home.folder.getChildFile ("out.raw"), frames);
    ASSERT_EQ (left.size(), static_cast<size_t> (frames));
    size_t first = 0;
    while (first < left.size() && left[first] == 0.0f)
        ++first;
    ASSERT_LT (first, static_cast<size_t> (20 * standaloneRate)) << "the output stayed silent";

    // The pass starts with the tone, 367 ft (111.8 m) before the closest point, whose sound needs
    // 0.339 s to arrive; the closest approach, 10 ft away, is heard 5 s after the start and 9 ms.
    const double arrival = static_cast<double> (first) / standaloneRate;
    const double closestHeard = arrival - 111.8 / 330.0 + 5.0 + 3.048 / 330.0;
    float loudest = 0.0f;
    size_t loudestAt = 0;
    for (size_t n = 0; n < left.size(); ++n)
        if (std::abs (left[n]) > loudest)
        {
            loudest = std::abs (left[n]);
            loudestAt = n;
        }
    // 50 mph is 22.4 m/s: approaching almost head-on the tone is heard 7 % higher, leaving it 6 %
    // lower; held here to more than 2 %.
    const double before = zeroCrossingFrequency (left, closestHeard - 4.0, closestHeard - 3.0);
    const double after = zeroCrossingFrequency (left, closestHeard + 3.0, closestHeard + 4.0);
    std::cout << "[ measured ] sound from " << arrival << " s, loudest " << loudest << " at "
              << static_cast<double> (loudestAt) / standaloneRate << " s (closest approach heard at " << closestHeard
              << " s); " << before << " Hz before, " << after << " Hz after it\n";
    EXPECT_GT (loudest, 0.05f);
    EXPECT_NEAR (static_cast<double> (loudestAt) / standaloneRate, closestHeard, 0.5);
    EXPECT_GT (before, 1.02 * toneHz);
    EXPECT_LT (after, 0.98 * toneHz);
#endif
}
