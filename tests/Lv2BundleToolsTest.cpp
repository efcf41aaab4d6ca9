// Reads the built bundle with Debian's own LV2 tools, the library most Linux hosts use to discover
// plug-ins: lv2ls must list the absolute URI (a relative one cannot be resolved by any host),
// lv2info must show the plug-in with its ports in their stereo groups and no empty author links,
// and serdi must parse every Turtle file, in which the ten parameters are declared with their
// names, ranges and defaults, and the bypass only as the host's "enabled" port. The bundle lists no
// preset (the one program has nothing to restore). A host on lilv, as Ardour and jalv's generic
// window are, reads each parameter's default from the bundle and hears from the plug-in itself
// (patch:Set on its output port) every value a state restore changes, and nothing else: no value it
// already has, no echo of its own.
#include "HostedLv2Plugin.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include <vector>

namespace
{
juce::File bundle() { return juce::File (MOVANTA_LV2_BUNDLE); }

struct ToolResult
{
    juce::String output;
    juce::uint32 exitCode = 1;
};

// Runs a tool that sees only the built bundle's folder, never an installed copy.
ToolResult run (juce::StringArray arguments)
{
    arguments.insert (0, "LV2_PATH=" + bundle().getParentDirectory().getFullPathName());
    arguments.insert (0, "env");
    juce::ChildProcess process;
    if (! process.start (arguments))
        return {};
    ToolResult result;
    result.output = process.readAllProcessOutput();
    result.exitCode = process.getExitCode();
    return result;
}

juce::StringArray linesOf (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text.trim());
    lines.trim();
    return lines;
}

// A parameter as an LV2 host sees it: its raw value (0..1) by default, and the value a saved state
// gives it, which for some parameters is the default itself (a restore that changes nothing there).
struct HostedValue
{
    const char* id;
    const char* restoredValue; // the defaults are the parameter table's
};

// clang-format off
const HostedValue hostedValues[] = {
    { "distanceAtt",  "0.75" },
    { "airEq",        "0.25" },
    { "temperature",  "0.625" },
    { "humidity",     "0.1" },
    { "micRotation",  "0.5" },
    { "gain",         "0.3" },
    { "sourceSpeed",  "0.46415" },
    { "acceleration", "0.8" },
    { "micDistance",  "0.5" },
    { "timeToPeak",   "0.125" },
};
// clang-format on

// The state restored: the plug-in's own block as the host stores it, with the values above.
void writeLilvHostState (const juce::File& file)
{
    auto plugin = movanta::test::loadBuiltLv2Bundle();
    ASSERT_NE (plugin, nullptr);
    auto xml = movanta::test::pluginStateXml (*plugin);
    ASSERT_NE (xml, nullptr);
    for (auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
        for (const auto& value : hostedValues)
            if (parameter->getStringAttribute ("id") == value.id)
                parameter->setAttribute ("value", value.restoredValue);
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (*xml, state);
    const juce::String uri (MOVANTA_LV2_URI);
    ASSERT_TRUE (file.replaceWithText ("@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                       "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
                                       "<> a state:State ;\n\tlv2:appliesTo <"
                                       + uri + "> ;\n\tstate:state [ <" + uri + ":StateString> \""
                                       + state.toBase64Encoding() + "\" ] .\n"));
}

// The values the plug-in announced in block N of the lilv host's run ("set NAME VALUE" lines).
juce::StringArray blockLines (const juce::StringArray& lines, int block)
{
    juce::StringArray result;
    const int start = lines.indexOf ("block " + juce::String (block));
    for (int i = start + 1; start >= 0 && i < lines.size() && ! lines[i].startsWith ("block "); ++i)
        if (lines[i].startsWith ("set "))
            result.add (lines[i]);
    return result;
}
} // namespace

TEST (Lv2BundleTools, Lv2lsListsTheAbsoluteUri)
{
    const auto listed = run ({ "lv2ls" });
    ASSERT_EQ (listed.exitCode, 0u) << listed.output;
    EXPECT_EQ (linesOf (listed.output), juce::StringArray { MOVANTA_LV2_URI }) << listed.output;
}

TEST (Lv2BundleTools, Lv2infoShowsThePluginAndItsStereoPorts)
{
    const auto info = run ({ "lv2info", MOVANTA_LV2_URI });
    ASSERT_EQ (info.exitCode, 0u) << info.output;
    const auto lines = linesOf (info.output);
    EXPECT_EQ (lines[0], MOVANTA_LV2_URI);
    EXPECT_TRUE (lines.contains ("Name:              Movanta")) << info.output;
    EXPECT_TRUE (lines.contains ("Class:             Plugin")) << info.output;
    EXPECT_TRUE (lines.contains ("Author:            Tarnwick")) << info.output;
    // The maker publishes no e-mail or homepage: an empty link would show as the .ttl file itself.
    EXPECT_FALSE (info.output.contains ("Author Email") || info.output.contains ("Author Homepage")) << info.output;
    EXPECT_TRUE (lines.contains ("Extension Data:    http://lv2plug.in/ns/ext/state#interface")) << info.output;

    // Each audio port in its group, with the left and right designations that make it a stereo pair.
    for (const auto* port : { "audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2" })
    {
        const int at = lines.indexOf (juce::String ("Symbol:      ") + port);
        ASSERT_GE (at, 0) << port;
        const bool isInput = juce::String (port).contains ("_in_");
        const bool isLeft = juce::String (port).endsWith ("1");
        EXPECT_EQ (lines[at + 2],
                   juce::String ("Group:       ") + MOVANTA_LV2_URI + (isInput ? ":input_group_1" : ":output_group_1"));
        EXPECT_EQ (lines[at + 3],
                   juce::String ("Designation: http://lv2plug.in/ns/ext/port-groups#") + (isLeft ? "left" : "right"));
    }
}

TEST (Lv2BundleTools, SerdiParsesEveryTurtleFileAndFindsTheParameters)
{
    const auto files = bundle().findChildFiles (juce::File::findFiles, false, "*.ttl");
    ASSERT_EQ (files.size(), 3) << "manifest.ttl, dsp.ttl and ui.ttl";

    juce::String triples;
    for (const auto& file : files)
    {
        const auto parsed = run ({ "serdi", "-i", "turtle", "-o", "ntriples", file.getFullPathName() });
        EXPECT_EQ (parsed.exitCode, 0u) << file.getFileName() << ": " << parsed.output;
        EXPECT_FALSE (parsed.output.containsIgnoreCase ("error")) << file.getFileName() << ": " << parsed.output;
        triples << parsed.output;
    }

    const juce::String plugin = juce::String ("<") + MOVANTA_LV2_URI + ">";
    const juce::String writable = plugin + " <http://lv2plug.in/ns/ext/patch#writable> ";
    const auto lines = linesOf (triples);
    EXPECT_TRUE (triples.contains ("<http://usefulinc.com/ns/doap#revision> \"1.0.0\" ."));
    // The one program restores nothing, so the bundle offers no preset (the framework would list it
    // under an empty name, which hosts show as a blank entry).
    EXPECT_FALSE (triples.contains ("<http://lv2plug.in/ns/ext/presets#Preset>")) << triples;

    int declared = 0;
    for (const auto& line : lines)
        declared += line.startsWith (writable) ? 1 : 0;
    EXPECT_EQ (declared, 13);
    EXPECT_FALSE (triples.contains (juce::String ("<") + MOVANTA_LV2_URI + ":bypass>"));
    EXPECT_TRUE (
        triples.contains ("<http://lv2plug.in/ns/lv2core#designation> <http://lv2plug.in/ns/lv2core#enabled> ."));

    const auto lv2 = juce::String ("<http://lv2plug.in/ns/lv2core#");
    std::vector<movanta::test::ParameterEntry> continuous (std::begin (movanta::test::parameterTable),
                                                           std::end (movanta::test::parameterTable));
    continuous.push_back (movanta::test::parameterEntry ("sourceHeight"));
    continuous.push_back (movanta::test::parameterEntry ("micHeight"));
    for (const auto& p : continuous)
    {
        SCOPED_TRACE (p.id);
        const auto subject = juce::String ("<") + MOVANTA_LV2_URI + ":" + p.id + "> ";
        EXPECT_TRUE (lines.contains (writable + subject.trim() + " .")) << subject;
        EXPECT_TRUE (lines.contains (subject + "<http://www.w3.org/2000/01/rdf-schema#label> \"" + p.name + "\" ."));
        EXPECT_TRUE (lines.contains (subject + lv2 + "minimum> \"0\"^^<http://www.w3.org/2001/XMLSchema#integer> ."));
        EXPECT_TRUE (lines.contains (subject + lv2 + "maximum> \"1\"^^<http://www.w3.org/2001/XMLSchema#integer> ."));
        const juce::String type = juce::String (p.defaultRaw).containsChar ('.') ? "decimal" : "integer";
        EXPECT_TRUE (lines.contains (subject + lv2 + "default> \"" + p.defaultRaw
                                     + "\"^^<http://www.w3.org/2001/XMLSchema#" + type + "> ."));
    }

    // The ground is a choice: its index from 0 (Off) to 7 (Hard), each with its name.
    const auto ground = juce::String ("<") + MOVANTA_LV2_URI + ":ground> ";
    EXPECT_TRUE (lines.contains (writable + ground.trim() + " ."));
    EXPECT_TRUE (lines.contains (ground + "<http://www.w3.org/2000/01/rdf-schema#label> \"Ground\" ."));
    EXPECT_TRUE (lines.contains (ground + lv2 + "minimum> \"0\"^^<http://www.w3.org/2001/XMLSchema#integer> ."));
    EXPECT_TRUE (lines.contains (ground + lv2 + "maximum> \"7\"^^<http://www.w3.org/2001/XMLSchema#integer> ."));
    EXPECT_TRUE (lines.contains (ground + lv2 + "default> \"0\"^^<http://www.w3.org/2001/XMLSchema#integer> ."));
    for (const char* name : { "Off", "Snow", "Forest floor", "Grass", "Pasture", "Gravel", "Asphalt", "Hard" })
        EXPECT_TRUE (
            triples.contains (juce::String ("<http://www.w3.org/2000/01/rdf-schema#label> \"") + name + "\" ."))
            << name;
}

TEST (Lv2BundleTools, Lv2infoListsNoPreset)
{
    const auto info = run ({ "lv2info", MOVANTA_LV2_URI });
    ASSERT_EQ (info.exitCode, 0u) << info.output;
    // lv2info prints the heading for every plug-in, and one line under it for each preset: an
    // indented label, blank for a preset without a name.
    const auto lines = juce::StringArray::fromLines (info.output);
    const int heading = lines.indexOf ("\tPresets: ");
    ASSERT_GE (heading, 0) << info.output;
    EXPECT_EQ (lines[heading + 1], "") << info.output;
    EXPECT_EQ (lines[heading + 2], "\tPort 0:") << info.output;
}

TEST (Lv2BundleTools, ALilvHostSeesEveryParameterAtItsValue)
{
    const auto folder = juce::File (MOVANTA_TEST_ARTEFACT_DIR).getChildFile ("lv2-lilv-host");
    ASSERT_TRUE (folder.createDirectory());
    const auto stateFile = folder.getChildFile ("restored-state.ttl");
    writeLilvHostState (stateFile);

    // Instantiated and run; a state restored and run; the host moves one control and runs twice.
    const auto hosted = run ({ MOVANTA_LILV_HOST_PROGRAM, MOVANTA_LV2_URI, "run", "restore",
                               stateFile.getFullPathName(), "run", "set", "gain", "0.9", "run", "run" });
    ASSERT_EQ (hosted.exitCode, 0u) << hosted.output;
    folder.getChildFile ("lilv-host.txt").replaceWithText (hosted.output);
    const auto lines = linesOf (hosted.output);
    ASSERT_TRUE (lines.contains ("restored") && lines.contains ("done")) << hosted.output;
    const auto restored = blockLines (lines, 2);

    int changed = 0;
    for (const auto& value : hostedValues)
    {
        SCOPED_TRACE (value.id);
        const juce::String name (value.id);
        // What a generic control starts at, read from the bundle as Ardour's and jalv's are; the
        // plug-in starts at exactly these values.
        const char* defaultValue = movanta::test::parameterEntry (value.id).defaultRaw;
        EXPECT_TRUE (lines.contains ("default " + name + " " + defaultValue)) << hosted.output;
        // The restore announces each value it changes; one it leaves as it was, the host has.
        const bool changes = juce::String (value.restoredValue) != defaultValue;
        EXPECT_EQ (restored.contains ("set " + name + " " + value.restoredValue), changes) << hosted.output;
        changed += changes ? 1 : 0;
    }
    EXPECT_EQ (restored.size(), changed) << hosted.output;
    // Nothing while nothing changes: after instantiation, and after a value the host set itself.
    EXPECT_TRUE (blockLines (lines, 1).isEmpty()) << hosted.output;
    EXPECT_TRUE (blockLines (lines, 3).isEmpty()) << hosted.output;
    EXPECT_TRUE (blockLines (lines, 4).isEmpty()) << hosted.output;
}
