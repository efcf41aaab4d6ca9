// Checks how movanta-render reads what a user hands it for a data set, through the built program:
// JSON Lines escapes as JSON defines them (a surrogate pair is one character; a lone surrogate, a
// bad hex digit and NUL are refused with the line, the column and the character), bare words that
// are no setting (true) refused, a UTF-8 byte-order mark and spaces around values accepted in both
// formats; rows of empty cells skipped rather than rendered with the command line's settings, and a
// table without rows refused; a drawn range that reaches beyond its option refused before anything
// renders; shard numbers beyond 32 bits read whole; numbers in hexadecimal refused; and the messages
// for a command line that contradicts itself or a seed that changes nothing; a table read from a
// pipe; control characters in a cell refused, and escaped wherever a message repeats them; limits
// that depend on another option checked before drawing; a header ending in a comma read, and a table
// written again that renders the same files on its own. Each of these, done
// wrong, renders files the user did not ask for, or fails rows at random, without a clear word.
#include "RenderProgram.h"

#include <gtest/gtest.h>

#include <set>

using namespace render_test;
using namespace std::string_literals;

namespace
{
using RenderTableReading = RenderFolder;

Run runWithErrors (const juce::StringArray& arguments) { return runRender (arguments, true); }

// The bytes as they are: a juce::String would take the byte-order mark for three Latin-1 characters.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    file.replaceWithData (bytes.data(), bytes.size());
}

juce::StringArray audioFilesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.wav", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}

// The first record of a JSON Lines labels file.
juce::var firstLabel (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trimEnd());
    return juce::JSON::parse (lines[0]);
}

constexpr double metresPerSecondPerMph = 0.44704; // by definition of the mile and the hour
} // namespace

TEST_F (RenderTableReading, JsonLinesAndCsvAreReadAsTheirStandardsAndSpreadsheetsWriteThem)
{
    // A byte-order mark, an escaped surrogate pair (U+1F697, the car) in a name, and spaces around
    // a value, in either format: the files named by the characters, the speed read as 30 mph.
    writeBytes (folder.getChildFile ("table.jsonl"),
                "\xEF\xBB\xBF{\"output\": \" car\\ud83d\\ude97.wav \", \"speed\": \" 30 mph \", \"duration\": 0.2}\n");
    auto run = runWithErrors ({ "--manifest", path ("table.jsonl"), "--source", "sine", "--output-folder",
                                folder.getFullPathName(), "--labels", path ("json.jsonl") });
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_TRUE (folder.getChildFile (juce::CharPointer_UTF8 ("car\xF0\x9F\x9A\x97.wav")).existsAsFile())
        << audioFilesIn (folder).joinIntoString (", ");
    // The control keeps one decimal of mph: 30 mph exactly.
    EXPECT_NEAR (static_cast<double> (firstLabel (folder.getChildFile ("json.jsonl"))["initial_speed_mps"]),
                 30.0 * metresPerSecondPerMph, 0.01);

    writeBytes (folder.getChildFile ("table.csv"), "\xEF\xBB\xBF output , speed ,duration\n csv.wav , 30 mph ,0.2\n");
    run = runWithErrors ({ "--manifest", path ("table.csv"), "--source", "sine", "--output-folder",
                           folder.getFullPathName(), "--labels", path ("csv.jsonl") });
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_TRUE (folder.getChildFile ("csv.wav").existsAsFile()) << audioFilesIn (folder).joinIntoString (", ");
    EXPECT_NEAR (static_cast<double> (firstLabel (folder.getChildFile ("csv.jsonl"))["initial_speed_mps"]),
                 30.0 * metresPerSecondPerMph, 0.01);
}

TEST_F (RenderTableReading, BrokenJsonLinesAreRefusedWithLineColumnAndReason)
{
    struct Case
    {
        const char* record;
        const char* where;  // the line, column and character the message names
        const char* reason; // what it says is wrong
    };
    const Case cases[] = {
        { R"({"output": "a\ud83d.wav"})", "line 2 is not a JSON object of settings: column output, character 14",
          "first half of a surrogate pair" },
        { R"({"output": "a\ude97.wav"})", "column output, character 14", "second half of a surrogate pair" },
        { R"({"output": "a\u00zz.wav"})", "column output, character 14", "four hex digits" },
        { R"({"output": "a\u0000.wav"})", "column output, character 14", "NUL" },
        { R"({"output": "a.wav", "speed": true})", "column speed, character 30", "true is not a setting" },
        { R"({"output": "a.wav", "speed": 0x10})", "column speed, character 30", "is not a string, a number or null" },
    };
    for (const auto& c : cases)
    {
        folder.getChildFile ("table.jsonl")
            .replaceWithText (juce::String (R"({"output": "good.wav"})") + "\n" + c.record + "\n");
        const auto run = runWithErrors (
            { "--manifest", path ("table.jsonl"), "--source", "sine", "--output-folder", folder.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << c.record;
        EXPECT_TRUE (run.captured.contains (c.where)) << c.record << ": " << run.captured;
        EXPECT_TRUE (run.captured.contains (c.reason)) << c.record << ": " << run.captured;
        EXPECT_TRUE (audioFilesIn (folder).isEmpty()) << c.record;
    }
}

TEST_F (RenderTableReading, RowsOfEmptyCellsAreSkippedAndATableWithoutRowsIsRefused)
{
    // A spreadsheet writes empty rows below its data as lines of commas, and a line may hold only
    // spaces: neither is a render of the command line's settings, nor a broken table.
    folder.getChildFile ("table.csv").replaceWithText ("output,speed\n , \n   \nonly.wav,30\n,\n");
    folder.getChildFile ("table.jsonl")
        .replaceWithText ("{}\n  \n{\"speed\": null, \"output\": \" \"}\n{\"output\": \"only.wav\"}\n");
    for (const char* table : { "table.csv", "table.jsonl" })
    {
        const auto outputs = folder.getChildFile (juce::String (table) + "-out");
        ASSERT_TRUE (outputs.createDirectory());
        const auto run = runWithErrors ({ "--manifest", path (table), "--source", "sine", "--duration", "0.2",
                                          "--output-folder", outputs.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << table << ": " << run.captured;
        EXPECT_EQ (audioFilesIn (outputs).joinIntoString (","), "only.wav") << table << ": " << run.captured;
    }

    folder.getChildFile ("header.csv").replaceWithText ("output,speed\n");
    folder.getChildFile ("blank.jsonl").replaceWithText ("\n{}\n");
    for (const char* table : { "header.csv", "blank.jsonl" })
    {
        const auto run = runWithErrors (
            { "--manifest", path (table), "--source", "sine", "--output-folder", folder.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << table;
        EXPECT_TRUE (run.captured.contains ("the table has no rows, so there is nothing to render"))
            << table << ": " << run.captured;
        // JSON Lines has no header to speak of.
        EXPECT_TRUE (run.captured.contains (juce::String (table) == "header.csv"
                                                ? "(every line after the header is empty)"
                                                : "(every line is empty or {})"))
            << table << ": " << run.captured;
    }
}

TEST_F (RenderTableReading, ADrawnRangeBeyondItsOptionIsRefusedBeforeAnyRender)
{
    // The option's own range, from the help: speed 0 to 500 mph (804.7 km/h), level -60 to 0 dBFS.
    struct Case
    {
        const char* option;
        const char* drawn;
        const char* message;
    };
    const Case cases[] = {
        { "--speed", "20mph..600mph",
          "--speed: '20mph..600mph' reaches beyond the option: 600 mph is outside 0.0 to "
          "500.0 mph" },
        { "--speed", "20..900km/h", "900 km/h is outside 0.0 to 804.7 km/h" },
        { "--level", "-70..-10", "--level: '-70..-10' reaches beyond the option: -70 dBFS is outside -60 to 0 dBFS" },
        { "--mic", "omni|cardiod", "unknown choice 'cardiod'" },
        // Limits that depend on another option given one value: the help's "below half the sample
        // rate", and "above 0 dBFS only with --bits 32" (the 24-bit file these runs write).
        { "--frequency", "100..5000",
          "--frequency: '100..5000' reaches beyond the option: 5000 Hz is not below half the sample rate (4000 Hz)" },
        { "--normalize", "-1..1", "--normalize: '-1..1' reaches beyond the option: 1 dBFS is above full scale" },
        // A value the option cannot read is not beyond it; a third end is no range; a fractional
        // range of a whole-number option that holds no whole number draws nothing.
        { "--speed", "20mph..30m/s", "--speed: '20mph..30m/s' cannot be drawn from: unknown unit 'm/s'" },
        { "--speed", "20..30..40", "--speed: '20..30..40' is not a range LOW..HIGH" },
        { "--passes", "1.2..1.8", "--passes: '1.2..1.8' holds no whole number" },
    };
    for (const auto& c : cases)
    {
        const auto run = runWithErrors ({ "--count", "50", "--source", "sine", "--duration", "0.1", "--sample-rate",
                                          "8000", "--mode", "loop", c.option, c.drawn, "--output-folder",
                                          folder.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << c.drawn;
        EXPECT_TRUE (run.captured.contains (c.message)) << c.drawn << ": " << run.captured;
        EXPECT_TRUE (audioFilesIn (folder).isEmpty()) << c.drawn;
    }

    // Within the limits they render; a whole-number range with a fractional end draws the whole
    // numbers inside it, as the help says (here 1 and 2, over 40 rows both).
    auto run = runWithErrors ({ "--count",         "40",
                                "--source",        "sine",
                                "--time-to-peak",  "0.01",
                                "--sample-rate",   "8000",
                                "--mode",          "loop",
                                "--passes",        "0.5..2.5",
                                "--frequency",     "100..3000",
                                "--normalize",     "-3..0",
                                "--output-folder", folder.getFullPathName(),
                                "--manifest-out",  path ("drawn.csv") });
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto lines = juce::StringArray::fromLines (folder.getChildFile ("drawn.csv").loadFileAsString().trim());
    const int column = juce::StringArray::fromTokens (lines[0], ",", "").indexOf ("passes");
    std::set<juce::String> drawn;
    for (int i = 1; i < lines.size(); ++i)
        drawn.insert (juce::StringArray::fromTokens (lines[i], ",", "")[column]);
    EXPECT_EQ (drawn, (std::set<juce::String> { "1", "2" }));
}

TEST_F (RenderTableReading, ShardNumbersAreReadWholeAndNumbersOnlyInDecimal)
{
    // 2^32 + 1 of 2^32 + 2: a shard beyond three rows renders none of them (read in 32 bits, it
    // would be shard 1 of 2).
    auto run = runWithErrors ({ "--count", "3", "--source", "sine", "--duration", "0.1", "--shard",
                                "4294967297/4294967298", "--output-folder", folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_TRUE (audioFilesIn (folder).isEmpty()) << audioFilesIn (folder).joinIntoString (", ");
    run = runWithErrors ({ "--count", "3", "--source", "sine", "--shard", "1/18446744073709551617", "--output-folder",
                           folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.captured.contains ("is not K/N with K from 1 to N (whole numbers up to 9223372036854775807)"))
        << run.captured;

    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    const Case cases[] = {
        { { "--speed", "0x10" }, "--speed: '0x10' is not a number" },
        { { "--length", "0x1p3" }, "--length: '0x1p3' is not a number of s" },
        { { "--level", "-0X6" }, "--level: '-0X6' is not a number of dBFS" },
        { { "--start", "infinity" }, "--start: 'infinity' is not a number of s" },
    };
    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.addArray ({ "--source", "sine", "--output", path ("x.wav") });
        run = runWithErrors (arguments);
        EXPECT_EQ (run.exitCode, 2) << c.message;
        EXPECT_TRUE (run.captured.contains (c.message)) << run.captured;
    }
    run = runWithErrors (
        { "--count", "3", "--source", "sine", "--speed", "0x10..0x20", "--output-folder", folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.captured.contains ("is not a range LOW..HIGH")) << run.captured;
}

TEST_F (RenderTableReading, ConflictsAreNamedAndASeedThatChangesNothingIsPointedOut)
{
    folder.getChildFile ("table.csv").replaceWithText ("output,duration\na.wav,0.1\nb.wav,0.1\n");
    auto run = runWithErrors ({ "--manifest", path ("table.csv"), "--input", path ("in.wav"), "--source", "sine",
                                "--output-folder", folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.captured.contains (
        "--input and --source exclude each other, also as the defaults of a table's rows: give one"))
        << run.captured;

    run = runWithErrors ({ "--manifest", path ("table.csv"), "--output-folder", folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.captured.contains ("row 1: nothing to render: the row has no input or source column"))
        << run.captured;

    // The seed chooses the noise: with a sine it changes nothing, said once for a whole table.
    run = runWithErrors ({ "--source", "sine", "--duration", "0.1", "--seed", "7", "--output", path ("sine.wav") });
    EXPECT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_TRUE (run.captured.contains ("warning: --seed chooses the noise source's sequence only; the sine source "
                                        "has none, so the seed changes nothing"))
        << run.captured;
    run = runWithErrors ({ "--manifest", path ("table.csv"), "--source", "sine", "--seed", "7", "--output-folder",
                           folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_EQ (run.captured.indexOf ("warning: --seed"), run.captured.lastIndexOf ("warning: --seed")) << run.captured;
    EXPECT_TRUE (run.captured.contains ("the sine source of row 1 has none")) << run.captured;
    run = runWithErrors ({ "--source", "noise", "--duration", "0.1", "--seed", "7", "--output", path ("noise.wav") });
    EXPECT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_FALSE (run.captured.contains ("warning")) << run.captured;

    // A drawn table of an input file holds a seed column the renderer wrote itself: rendering it
    // again is what the README shows, and no seed was given to warn of.
    ASSERT_TRUE (folder.getChildFile ("drawn").createDirectory());
    run = runWithErrors ({ "--count", "2", "--input", path ("noise.wav"), "--speed", "20..30", "--output-folder",
                           path ("drawn"), "--manifest-out", path ("drawn.csv") });
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    ASSERT_TRUE (folder.getChildFile ("drawn.csv").loadFileAsString().startsWith ("output,input,speed,seed"));
    run = runWithErrors ({ "--manifest", path ("drawn.csv"), "--output-folder", path ("drawn") });
    EXPECT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_FALSE (run.captured.contains ("warning")) << run.captured;
}

TEST_F (RenderTableReading, ATableIsReadFromAPipe)
{
    // `--manifest <(...)`, /dev/stdin and a FIFO cannot be read back from their start: the
    // byte-order mark is looked for without seeking, with and without one there.
    for (const char* mark : { "", "\\357\\273\\277" })
    {
        const auto run = runProgram (
            { "sh", "-c", juce::String ("printf '") + mark + "output,duration\\npiped.wav,0.1\\n' | \"$0\" \"$@\"",
              MOVANTA_RENDER_PROGRAM, "--manifest", "/dev/stdin", "--source", "sine", "--output-folder",
              folder.getFullPathName() },
            juce::ChildProcess::wantStdErr);
        EXPECT_EQ (run.exitCode, 0) << mark << ": " << run.captured;
        EXPECT_TRUE (folder.getChildFile ("piped.wav").deleteFile()) << mark << ": " << run.captured;
    }
    // A JSON Lines table through a FIFO named as one.
    writeBytes (folder.getChildFile ("source.jsonl"), "\xEF\xBB\xBF{\"output\": \"fifo.wav\", \"duration\": 0.1}\n");
    const auto run = runProgram ({ "sh", "-c",
                                   "mkfifo \"$1\" && cat \"$2\" > \"$1\" & exec \"$0\" --manifest \"$1\" "
                                   "--source sine --output-folder \"$3\"",
                                   MOVANTA_RENDER_PROGRAM, path ("table.jsonl"), path ("source.jsonl"),
                                   folder.getFullPathName() },
                                 juce::ChildProcess::wantStdErr);
    EXPECT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_TRUE (folder.getChildFile ("fifo.wav").existsAsFile()) << run.captured;
}

TEST_F (RenderTableReading, UnreadableCellsAreRefusedWithWhereAndWhyAndShownEscaped)
{
    // A NUL would cut a file name short where the system reads it (a.wav written for a<NUL>b.wav),
    // other control characters make names no one can type; JSON itself allows none raw in a
    // string. Each is refused with its line, row or character, and column, the cell shown escaped;
    // so is a quoted cell that never closes.
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        { "t.csv", "output,speed\ngood.wav,30\nbad\0.wav,30\n"s,
          "line 3 (row 2), column output: the cell 'bad\\x00.wav' holds a control character" },
        { "t.csv", "output,speed\ngood.wav,\"3\x01\"\n", "line 2 (row 1), column speed: the cell '3\\x01'" },
        { "t.csv",
          "output,sp\x1B"
          "eed\ngood.wav,30\n",
          "the column 'sp\\x1Beed' holds a control character" },
        { "t.jsonl",
          "{\"output\": \"good.wav\"}\n{\"output\": \"a\x01"
          "b.wav\"}\n",
          "line 2 is not a JSON object of settings: column output, character 14: the raw control character '\\x01'" },
        { "t.jsonl", "{\"output\": \"a\\nb.wav\"}\n", "column output, character 14: '\\n' (a control character)" },
        { "t.csv", "output,speed\n\"open.wav,30\n", "line 2 has a quoted cell that is not closed" },
    };
    for (const auto& c : cases)
    {
        writeBytes (folder.getChildFile (c.name), c.bytes);
        const auto run = runWithErrors (
            { "--manifest", path (c.name), "--source", "sine", "--output-folder", folder.getFullPathName() });
        EXPECT_EQ (run.exitCode, 2) << c.message;
        EXPECT_TRUE (run.captured.contains (c.message)) << run.captured;
        EXPECT_TRUE (audioFilesIn (folder).isEmpty()) << c.message;
    }

    // A range in a cell is not drawn (it would be read as a number and a unit): that row is
    // refused, saying where ranges are drawn.
    writeBytes (folder.getChildFile ("t.csv"), "output,speed,duration\nrange.wav,20..30,0.1\nplain.wav,20,0.1\n");
    auto run = runWithErrors (
        { "--manifest", path ("t.csv"), "--source", "sine", "--output-folder", folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (
        run.captured.contains ("row 1, column speed: '20..30' is a range or a list, which only --count N draws from"))
        << run.captured;
    EXPECT_EQ (audioFilesIn (folder).joinIntoString (","), "plain.wav");

    // The same escapes wherever a message repeats what was typed.
    run = runWithErrors ({ "--speed", "3\x01", "--source", "sine", "--output", path ("x.wav") });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.captured.contains ("--speed: unknown unit '\\x01'")) << run.captured;
}

TEST_F (RenderTableReading, ATableWrittenAgainRendersTheSameFilesOnItsOwn)
{
    // A spreadsheet's header ending in a comma (an unnamed column, empty in every row) is read; the
    // table written again holds the command line's settings too, so that it alone renders the same
    // bytes: a data set must be reproducible from its table.
    writeBytes (folder.getChildFile ("sheet.csv"), "output,speed,\na.wav,30,\nb.wav,40 mph,\n");
    ASSERT_TRUE (folder.getChildFile ("first").createDirectory() && folder.getChildFile ("again").createDirectory());
    auto run = runWithErrors ({ "--manifest", path ("sheet.csv"), "--source", "buzz", "--duration", "0.1",
                                "--sample-rate", "16000", "--output-folder", path ("first"), "--manifest-out",
                                path ("written.csv") });
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    run = runWithErrors ({ "--manifest", path ("written.csv"), "--output-folder", path ("again") });
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    for (const char* name : { "a.wav", "b.wav" })
    {
        juce::MemoryBlock first, again;
        ASSERT_TRUE (folder.getChildFile ("first").getChildFile (name).loadFileAsData (first));
        ASSERT_TRUE (folder.getChildFile ("again").getChildFile (name).loadFileAsData (again));
        EXPECT_TRUE (first == again) << name;
    }

    // A value under the unnamed column is refused: which option it was meant for cannot be told.
    writeBytes (folder.getChildFile ("sheet.csv"), "output,speed,\na.wav,30,omni\n");
    run = runWithErrors ({ "--manifest", path ("sheet.csv"), "--source", "sine", "--output-folder", path ("first") });
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.captured.contains ("line 2 has the value 'omni' under the header's unnamed last column"))
        << run.captured;
}
