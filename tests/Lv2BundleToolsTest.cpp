// Reads the built bundle with Debian's own LV2 tools, the library most Linux hosts use to discover
// plug-ins: lv2ls must list the absolute URI (a relative one cannot be resolved by any host),
// lv2info must show the plug-in with its ports in their stereo groups and no empty author links,
// and serdi must parse every Turtle file, in which the ten parameters are declared with their
// names, ranges and defaults, and the bypass only as the host's "enabled" port.
#include "ParameterTable.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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

    int declared = 0;
    for (const auto& line : lines)
        declared += line.startsWith (writable) ? 1 : 0;
    EXPECT_EQ (declared, 10);
    EXPECT_FALSE (triples.contains (juce::String ("<") + MOVANTA_LV2_URI + ":bypass>"));
    EXPECT_TRUE (
        triples.contains ("<http://lv2plug.in/ns/lv2core#designation> <http://lv2plug.in/ns/lv2core#enabled> ."));

    const auto lv2 = juce::String ("<http://lv2plug.in/ns/lv2core#");
    for (const auto& p : movanta::test::parameterTable)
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
}
