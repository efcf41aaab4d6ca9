// Runs the built LV2 in jalv, Debian's console LV2 host, on a JACK server with its dummy driver: a
// real host outside the framework, on real audio in real time, with a session state it loads from
// a file. A sine from a JACK client plays into the plug-in and its output is recorded, so the test
// hears the pass itself: finite output that swells and fades as the source comes and goes.
#include "HostedLv2Plugin.h"
#include "JackPortWatch.h"
#include "SpawnedProgram.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String uri (MOVANTA_LV2_URI);

juce::File jalvFolder() { return juce::File (MOVANTA_TEST_ARTEFACT_DIR).getChildFile ("lv2-jalv"); }

// Every program sees only this test's JACK server and the built bundle.
juce::String environment (const juce::String& server)
{
    return "JACK_NO_AUDIO_RESERVATION=1 JACK_DEFAULT_SERVER='" + server + "' LV2_PATH='"
           + movanta::test::builtLv2Bundle().getParentDirectory().getFullPathName() + "' ";
}

juce::String runToEnd (const juce::String& commandLine, juce::uint32* exitCode = nullptr)
{
    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "sh", "-c", commandLine + " 2>&1" }))
        return "could not start: " + commandLine;
    const auto output = process.readAllProcessOutput();
    if (exitCode != nullptr)
        *exitCode = process.getExitCode();
    return output;
}

// A program left running in the background with its output in a log, stopped with SIGTERM as a
// user stops it, so that the JACK server removes its shared memory and jalv closes cleanly.
class BackgroundProgram
{
public:
    BackgroundProgram (const juce::String& commandLine, const juce::File& log)
        : program ({ "sh", "-c", "exec " + commandLine + " > '" + log.getFullPathName() + "' 2>&1" })
    {}

    ~BackgroundProgram()
    {
        program.signal (SIGTERM);
        program.waitForExit();
    }

    bool running() const { return program.running(); }

private:
    movanta::test::SpawnedProgram program;
};

// The session jalv loads: the plug-in's own block, as the LV2 host stores it, with Loop mode, the
// spaced pair and 1 s to the closest approach, so that a pass comes by every 2 s.
void writeSessionState (const juce::File& file)
{
    auto plugin = movanta::test::loadBuiltLv2Bundle();
    ASSERT_NE (plugin, nullptr);
    auto xml = movanta::test::pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("guiTimeMode", 1);
    xml->setAttribute ("guiMicType", 6);
    for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        if (parameter->getStringAttribute ("id") == "timeToPeak")
            parameter->setAttribute ("value", 0.025);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);

    ASSERT_TRUE (file.replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                                       "<> a state:State ;\n"
                                       "\tlv2:appliesTo <"
                                       + uri
                                       + "> ;\n"
                                         "\tstate:state [ <"
                                       + uri + ":StateString> \"" + state.toBase64Encoding() + "\" ] .\n"));
}

} // namespace

TEST (Lv2Jalv, PlaysAPassOnAJackServer)
{
#if MOVANTA_SANITIZED
    // A sanitized plug-in needs its sanitizer's runtime loaded first, which jalv, built without
    // one, does not do; the in-process host tests cover this code under the sanitizers.
    GTEST_SKIP() << "jalv cannot load a sanitized plug-in";
#endif
    ASSERT_TRUE (jalvFolder().createDirectory());
    const juce::String server = "movanta-test-" + juce::String (static_cast<int> (::getpid()));
    const auto env = "env " + environment (server);
    const juce::String client = "movanta";

    const auto stateFile = jalvFolder().getChildFile ("session.ttl");
    writeSessionState (stateFile);
    const auto recording = jalvFolder().getChildFile ("jalv-output.wav");
    recording.deleteFile();

    // jalv reads commands from standard input and quits at its end: a FIFO opened for reading and
    // writing never ends.
    const auto commands = jalvFolder().getChildFile ("jalv-commands");
    commands.deleteFile();
    ASSERT_EQ (::mkfifo (commands.getFullPathName().toRawUTF8(), 0600), 0);

    BackgroundProgram jack (env + "jackd -n '" + server + "' -d dummy -r 48000 -p 512",
                            jalvFolder().getChildFile ("jackd.log"));
    juce::uint32 waited = 1;
    runToEnd (env + "jack_wait -w -t 300", &waited); // a limit against hangs only
    ASSERT_EQ (waited, 0u) << jalvFolder().getChildFile ("jackd.log").loadFileAsString();
    // Connected before the programs whose ports it waits for start, it hears of each of them.
    movanta::test::JackPortWatch ports (server);
    ASSERT_TRUE (ports.connected());

    // Its answers at the prompt go to the log as it prints them, not when it exits.
    BackgroundProgram jalv (env + "stdbuf -oL jalv -x -n " + client + " -l '" + stateFile.getFullPathName() + "' <> '"
                                + commands.getFullPathName() + "'",
                            jalvFolder().getChildFile ("jalv.log"));
    ASSERT_TRUE (ports.waitForPorts (
        { client + ":audio_in_1", client + ":audio_in_2", client + ":audio_out_1", client + ":audio_out_2" }))
        << jalvFolder().getChildFile ("jalv.log").loadFileAsString();

    BackgroundProgram sine (env + "jack_simple_client", jalvFolder().getChildFile ("sine.log"));
    ASSERT_TRUE (ports.waitForPorts ({ "jack_simple_client:output1", "jack_simple_client:output2" }))
        << jalvFolder().getChildFile ("sine.log").loadFileAsString();
    for (const auto& [from, to] :
         { std::pair { "jack_simple_client:output1", ":audio_in_1" }, { "jack_simple_client:output2", ":audio_in_2" } })
    {
        juce::uint32 connected = 1;
        const auto said = runToEnd (env + "jack_connect " + from + " " + client + to, &connected);
        ASSERT_EQ (connected, 0u) << said;
    }

    juce::uint32 recorded = 1;
    const auto recorderSaid = runToEnd (env + "jack_rec -f '" + recording.getFullPathName() + "' -d 5 -b 32 " + client
                                            + ":audio_out_1 " + client + ":audio_out_2",
                                        &recorded);
    ASSERT_EQ (recorded, 0u) << recorderSaid;
    EXPECT_TRUE (jalv.running()) << jalvFolder().getChildFile ("jalv.log").loadFileAsString();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (recording));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, 2u);
    ASSERT_GE (reader->lengthInSamples, 4 * 48000);
    juce::AudioBuffer<float> output (2, static_cast<int> (reader->lengthInSamples));
    reader->read (&output, 0, output.getNumSamples(), 0, true, true);

    bool allFinite = true;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < output.getNumSamples(); ++i)
            allFinite = allFinite && std::isfinite (output.getSample (ch, i));
    EXPECT_TRUE (allFinite);

    // Loudest near the closest approach, quietest far off: the level over 100 ms windows swings by
    // several decibels within every 2 s pass (3 dB per doubling of distance from 3 m to 22 m).
    const int window = 4800;
    float loudest = 0.0f, quietest = std::numeric_limits<float>::max();
    for (int start = 0; start + window <= output.getNumSamples(); start += window)
    {
        const float level = output.getRMSLevel (0, start, window);
        loudest = std::max (loudest, level);
        quietest = std::min (quietest, level);
    }
    RecordProperty ("loudest_window_dbfs", juce::String (juce::Decibels::gainToDecibels (loudest), 1).toStdString());
    RecordProperty ("quietest_window_dbfs", juce::String (juce::Decibels::gainToDecibels (quietest), 1).toStdString());
    EXPECT_GT (loudest, 0.01f);
    EXPECT_GT (juce::Decibels::gainToDecibels (loudest) - juce::Decibels::gainToDecibels (quietest), 6.0f);

    // jalv's own lists, as a user asks for them at its prompt: no preset (the bundle lists none, so
    // no blank entry), then the parameters, which show that both commands have been answered. (jalv
    // 1.6.6 prints 0 for every parameter of any plug-in whose parameters are LV2 properties, as
    // the framework's are, so the values it prints are no test of the plug-in's.)
    const auto jalvLog = jalvFolder().getChildFile ("jalv.log");
    runToEnd ("printf 'presets\\ncontrols\\n' > '" + commands.getFullPathName() + "'");
    const auto answered = [&] (const juce::String& name) {
        return name == jalvLog.getFileName() && jalvLog.loadFileAsString().contains ("movanta_timeToPeak = ");
    };
    EXPECT_EQ (movanta::test::waitForFileIn (jalvFolder(), answered), jalvLog.getFileName())
        << jalvLog.loadFileAsString();
    EXPECT_FALSE (jalvLog.loadFileAsString().contains (uri + ":preset")) << jalvLog.loadFileAsString();

    commands.deleteFile();
}
