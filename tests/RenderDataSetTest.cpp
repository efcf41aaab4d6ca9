// Checks movanta-render as a tool for building labelled data sets, through the built program: a
// settings table's bad rows are named by row and column while its good rows render; a drawn table
// renders the same files again from the table it writes; the labels agree with the physics of the
// pass heard in the audio (the instantaneous frequency of a sine crosses the source frequency at the
// labelled arrival of the closest approach, and the approaching and receding pitches give the
// labelled speed), and the track agrees with the labels; a Signal-mode file with a gap has two
// passes, and every Loop pass is labelled one period after the one before, the file holding as
// many passes as asked for and cut only when it ends before a closest approach arrives; a pass
// emitted after the source has ended is not heard, as the audio shows, and one whose closest approach
// arrives during the engine's branch cross-fade is not hidden; two rows through a linked folder are
// one file and refused; a quantity that does not apply is an empty CSV cell; --length is exact; a
// seed chooses the noise; and the shards of a table, run with GNU parallel as the README shows, add
// up to the single run bit for bit. A wrong label in a training set is silent: nothing but a check
// against the sound finds it.
#include "CsvRecords.h"
#include "RenderProgram.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace render_test;

namespace
{
using RenderDataSet = RenderFolder;

juce::StringArray dataLinesOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trimEnd());
    lines.remove (0);
    return lines;
}

bool sameBytes (const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock first, second;
    return a.loadFileAsData (first) && b.loadFileAsData (second) && first == second;
}

// Least-squares coefficients c0..c3 of y = c0 + c1 x + c2 x^2 + c3 x^3, by Gaussian elimination on
// the normal equations.
std::array<double, 4> fittedCubic (const std::vector<double>& x, const std::vector<double>& y)
{
    double m[4][5] {};
    for (size_t k = 0; k < x.size(); ++k)
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                m[row][column] += std::pow (x[k], row + column);
            m[row][4] += y[k] * std::pow (x[k], row);
        }
    for (int pivot = 0; pivot < 4; ++pivot)
        for (int row = pivot + 1; row < 4; ++row)
        {
            const double factor = m[row][pivot] / m[pivot][pivot];
            for (int column = pivot; column < 5; ++column)
                m[row][column] -= factor * m[pivot][column];
        }
    std::array<double, 4> c {};
    for (int row = 3; row >= 0; --row)
    {
        double sum = m[row][4];
        for (int column = row + 1; column < 4; ++column)
            sum -= m[row][column] * c[static_cast<size_t> (column)];
        c[static_cast<size_t> (row)] = sum / m[row][row];
    }
    return c;
}

// Upward zero crossings of a channel, in seconds, interpolated between samples.
std::vector<double> upwardCrossings (const Audio& audio, int channel)
{
    const auto* x = audio.samples.getReadPointer (channel);
    std::vector<double> crossings;
    for (int i = 0; i + 1 < audio.samples.getNumSamples(); ++i)
        if (x[i] < 0.0f && x[i + 1] >= 0.0f)
            crossings.push_back ((i + static_cast<double> (-x[i]) / static_cast<double> (x[i + 1] - x[i]))
                                 / audio.sampleRate);
    return crossings;
}
} // namespace

TEST_F (RenderDataSet, TableRendersItsGoodRowsAndNamesTheBadOnesByRowAndColumn)
{
    // The same table as CSV and as JSON Lines: rows 2 and 3 cannot be rendered.
    const std::pair<const char*, const char*> tables[] = {
        { "table.csv", "source,speed,output,mic\n"
                       "sine,30mph,a.wav,omni\n"
                       "sine,900mph,b.wav,omni\n"
                       "noise,40,c.wav,omnni\n"
                       "buzz,50 km/h,d.wav,\n" },
        { "table.jsonl", "{\"source\": \"sine\", \"speed\": \"30mph\", \"output\": \"a.wav\", \"mic\": \"omni\"}\n"
                         "{\"source\": \"sine\", \"speed\": \"900mph\", \"output\": \"b.wav\", \"mic\": \"omni\"}\n"
                         "{\"source\": \"noise\", \"speed\": 40, \"output\": \"c.wav\", \"mic\": \"omnni\"}\n"
                         "{\"source\": \"buzz\", \"speed\": \"50 km/h\", \"output\": \"d.wav\", \"mic\": null}\n" },
    };
    for (const auto& [name, text] : tables)
    {
        SCOPED_TRACE (name);
        const auto out = folder.getChildFile (juce::String ("out-") + name);
        ASSERT_TRUE (out.createDirectory());
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));

        const auto run = runRender ({ "--manifest", path (name), "--output-folder", out.getFullPathName(),
                                      "--sample-rate", "16000", "--time-to-peak", "0.3", "--length", "0.5", "--labels",
                                      out.getChildFile ("labels.csv").getFullPathName() },
                                    true);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.captured.contains ("row 2, column speed: 900 mph is outside")) << run.captured;
        EXPECT_TRUE (run.captured.contains ("row 3, column mic: unknown choice 'omnni'")) << run.captured;

        juce::StringArray written;
        for (const auto& entry : juce::RangedDirectoryIterator (out, false, "*", juce::File::findFiles))
            written.add (entry.getFile().getFileName());
        written.sort (false);
        EXPECT_EQ (written, juce::StringArray ({ "a.wav", "d.wav", "labels.csv" }));

        const auto labels = readCsvRecords (out.getChildFile ("labels.csv"));
        ASSERT_EQ (labels.size(), 2u);
        EXPECT_EQ (labels[0].at ("row"), "1");
        EXPECT_EQ (labels[1].at ("row"), "4");
        EXPECT_NEAR (labels[0].at ("initial_speed_mps").getDoubleValue(), 30.0 * 0.44704, 0.01);
        EXPECT_NEAR (labels[1].at ("initial_speed_mps").getDoubleValue(), 50.0 / 3.6, 0.01);
        // What does not apply is an empty cell, as the README says: no normalizing, and a pass that
        // never outruns its sound.
        EXPECT_EQ (labels[0].at ("normalize_gain"), "");
        EXPECT_EQ (labels[0].at ("late_branch_alone_from_s"), "");
    }
}

// A row whose output or track would replace another row's under another spelling of the same name
// or through a link to its folder, or a table file that would replace the settings table itself, is refused before anything is
// written; the tracks of the rows that render come at the rate asked for.
TEST_F (RenderDataSet, FilesThatWouldReplaceOneAnotherAreRefused)
{
    const auto out = folder.getChildFile ("out");
    const auto tracks = folder.getChildFile ("tracks");
    ASSERT_TRUE (out.getChildFile ("sub").createDirectory() && tracks.createDirectory());
    const auto table = folder.getChildFile ("table.csv");
    const juce::String tableText = "source,output\n"
                                   "sine,x.wav\n"
                                   "sine,"
                                   + out.getChildFile ("x.wav").getFullPathName()
                                   + "\n"
                                     "sine,e.wav\n"
                                     "sine,sub/e.wav\n"
                                     "sine,sub/f.wav\n"
                                     "sine,link/f.wav\n";
    ASSERT_TRUE (out.getChildFile ("sub").createSymbolicLink (out.getChildFile ("link"), false));
    ASSERT_TRUE (table.replaceWithText (tableText));
    const auto tableAsWritten = table.loadFileAsString();

    const auto run = runRender ({ "--manifest", table.getFullPathName(), "--output-folder", out.getFullPathName(),
                                  "--track", tracks.getFullPathName(), "--track-rate", "50", "--sample-rate", "16000",
                                  "--length", "0.5" },
                                true);
    EXPECT_EQ (run.exitCode, 1) << run.captured;
    EXPECT_TRUE (run.captured.contains ("row 2, column output:")) << run.captured;
    EXPECT_TRUE (run.captured.contains ("is already written by row 1")) << run.captured;
    EXPECT_TRUE (run.captured.contains ("row 4, column track:")) << run.captured;
    EXPECT_TRUE (run.captured.contains ("is already written by row 3")) << run.captured;
    EXPECT_TRUE (run.captured.contains ("row 6, column output: '" + out.getChildFile ("link/f.wav").getFullPathName()
                                        + "' is already written by row 5"))
        << run.captured;
    EXPECT_FALSE (out.getChildFile ("sub/e.wav").exists());

    const auto track = readCsvRecords (tracks.getChildFile ("x.csv"));
    ASSERT_GT (track.size(), 10u);
    EXPECT_NEAR (track[1].at ("time_s").getDoubleValue() - track[0].at ("time_s").getDoubleValue(), 0.02, 1e-9);

    const auto labelsOverTable = runRender ({ "--manifest", table.getFullPathName(), "--output-folder",
                                              out.getFullPathName(), "--labels", table.getFullPathName() },
                                            true);
    EXPECT_EQ (labelsOverTable.exitCode, 2) << labelsOverTable.captured; // refused as given
    EXPECT_TRUE (labelsOverTable.captured.contains ("is already the file of --manifest")) << labelsOverTable.captured;
    EXPECT_EQ (table.loadFileAsString(), tableAsWritten);
}

// A table whose meaning is unclear is refused whole, before anything renders: an option given twice
// in one row (which of the two was meant?), or a drawn list with an empty choice (which the drawn
// table would write as an empty cell, and so render as the default).
TEST_F (RenderDataSet, AmbiguousTablesAreRefusedWhole)
{
    struct Case
    {
        const char* name;
        const char* table;
        const char* drawnMic;
        const char* message;
    };
    const Case cases[] = {
        { "a CSV column named twice", "output,speed,speed\nx.wav,30mph,90mph\n", nullptr,
          "the column 'speed' is named twice" },
        { "a JSON key given twice", "{\"output\": \"x.wav\", \"speed\": \"30mph\", \"speed\": \"90mph\"}\n", nullptr,
          "the key 'speed' is given twice" },
        { "a list with an empty choice", nullptr, "omni||xy", "--mic: the list 'omni||xy' has an empty choice" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringArray arguments {
            "--source", "sine", "--length", "0.1", "--output-folder", folder.getFullPathName()
        };
        if (c.table != nullptr)
        {
            const auto table = folder.getChildFile (juce::String (c.table).startsWith ("{") ? "t.jsonl" : "t.csv");
            ASSERT_TRUE (table.replaceWithText (c.table));
            arguments.addArray ({ "--manifest", table.getFullPathName() });
        }
        else
        {
            arguments.addArray ({ "--count", "3", "--mic", c.drawnMic });
        }
        const auto run = runRender (arguments, true);
        EXPECT_EQ (run.exitCode, 2) << run.captured;
        EXPECT_TRUE (run.captured.contains (c.message)) << run.captured;
        EXPECT_FALSE (folder.getChildFile ("x.wav").exists() || folder.getChildFile ("pass-00001.wav").exists());
    }
}

// A data set is reproduced byte for byte: two renders of the same settings are the same file, also a
// multichannel float WAV, whose header once held the time it was written.
TEST_F (RenderDataSet, TwoRendersOfTheSameSettingsAreTheSameBytes)
{
    for (const char* mic : { "ortf", "foa", "5.1" })
    {
        SCOPED_TRACE (mic);
        for (const char* name : { "first.wav", "second.wav" })
            ASSERT_EQ (runRender ({ "--source", "sine", "--mic", mic, "--bits", "32", "--length", "0.1", "--output",
                                    path (name) },
                                  false)
                           .exitCode,
                       0);
        EXPECT_TRUE (sameBytes (folder.getChildFile ("first.wav"), folder.getChildFile ("second.wav")));
        // libsndfile's PEAK chunk carries the second it was written: a render a second later must not
        // differ because of it.
        EXPECT_FALSE (folder.getChildFile ("first.wav").loadFileAsString().contains ("PEAK"));
    }
}

TEST_F (RenderDataSet, DrawnTableRendersTheSameFilesAgainFromTheTableItWrites)
{
    const auto drawn = folder.getChildFile ("drawn"), again = folder.getChildFile ("again");
    ASSERT_TRUE (drawn.createDirectory() && again.createDirectory());
    const auto table = drawn.getChildFile ("table.csv");

    const auto draw = runRender ({ "--count",         "4",
                                   "--seed",          "11",
                                   "--source",        "noise",
                                   "--speed",         "20mph..90mph",
                                   "--mic-distance",  "5ft..50ft",
                                   "--direction",     "left-to-right|right-to-left",
                                   "--time-to-peak",  "0.2..0.4",
                                   "--sample-rate",   "16000",
                                   "--length",        "0.6",
                                   "--output-folder", drawn.getFullPathName(),
                                   "--manifest-out",  table.getFullPathName(),
                                   "--labels",        drawn.getChildFile ("labels.csv").getFullPathName() },
                                 false);
    ASSERT_EQ (draw.exitCode, 0) << draw.captured;

    // Every draw lies in its range, and every row has a noise seed of its own.
    const auto rows = readCsvRecords (table);
    ASSERT_EQ (rows.size(), 4u);
    juce::StringArray seeds;
    for (const auto& row : rows)
    {
        const auto speedMph = row.at ("speed").upToFirstOccurrenceOf (" mph", false, false).getDoubleValue();
        EXPECT_TRUE (speedMph >= 20.0 && speedMph <= 90.0) << row.at ("speed");
        EXPECT_TRUE (row.at ("direction") == "left-to-right" || row.at ("direction") == "right-to-left");
        seeds.addIfNotAlreadyThere (row.at ("seed"));
    }
    EXPECT_EQ (seeds.size(), 4);

    const auto replay = runRender ({ "--manifest", table.getFullPathName(), "--output-folder", again.getFullPathName(),
                                     "--labels", again.getChildFile ("labels.csv").getFullPathName() },
                                   false);
    ASSERT_EQ (replay.exitCode, 0) << replay.captured;
    for (const auto& row : rows)
        EXPECT_TRUE (sameBytes (drawn.getChildFile (row.at ("output")), again.getChildFile (row.at ("output"))))
            << row.at ("output");
    EXPECT_EQ (drawn.getChildFile ("labels.csv").loadFileAsString().replace (drawn.getFullPathName(), "FOLDER"),
               again.getChildFile ("labels.csv").loadFileAsString().replace (again.getFullPathName(), "FOLDER"));

    // Another seed draws another table.
    const auto other = runRender ({ "--count", "4", "--seed", "12", "--source", "noise", "--speed", "20mph..90mph",
                                    "--output-folder", again.getFullPathName(), "--manifest-out", path ("other.csv"),
                                    "--length", "0.01", "--sample-rate", "16000" },
                                  false);
    ASSERT_EQ (other.exitCode, 0) << other.captured;
    EXPECT_NE (readCsvRecords (folder.getChildFile ("other.csv"))[0].at ("speed"), rows[0].at ("speed"));
}

TEST_F (RenderDataSet, LabelledArrivalAndSpeedAreWhatThePitchOfASineShows)
{
    constexpr double sourceHz = 1000.0, speedOfSound = 330.0;
    const auto output = folder.getChildFile ("pass.wav"), labelsFile = folder.getChildFile ("labels.csv"),
               trackFile = folder.getChildFile ("track.csv");
    const auto run = runRender ({ "--source",       "sine",
                                  "--frequency",    "1000",
                                  "--sample-rate",  "16000",
                                  "--speed",        "60mph",
                                  "--mic-distance", "3.3ft",
                                  "--time-to-peak", "1",
                                  "--mic",          "omni",
                                  "--air-eq",       "0",
                                  "--output",       output.getFullPathName(),
                                  "--labels",       labelsFile.getFullPathName(),
                                  "--track",        trackFile.getFullPathName(),
                                  "--track-rate",   "1000" },
                                false);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto labels = readCsvRecords (labelsFile);
    ASSERT_EQ (labels.size(), 1u);
    const auto& label = labels[0];
    ASSERT_EQ (label.at ("pass_count"), "1");
    const double arrival = label.at ("arrival_s").getDoubleValue();
    const double speed = label.at ("closest_speed_mps").getDoubleValue();

    // The heard phase is the emitted phase delayed: crossing k of the output is crossing k of the
    // sine, emitted at k / f, so t_k - k / f is the delay up to a constant. The instantaneous
    // frequency equals the source's where the delay stops shrinking: the stationary point of a cubic
    // fitted to the delays around their smallest (a parabola would be pulled off by the delay's
    // asymmetry, which is half a millisecond over this window).
    const auto audio = readAudio (output);
    const auto crossings = upwardCrossings (audio, 0);
    ASSERT_GT (crossings.size(), 100u);
    size_t smallest = 0;
    std::vector<double> delays;
    for (size_t k = 0; k < crossings.size(); ++k)
    {
        delays.push_back (crossings[k] - static_cast<double> (k) / sourceHz);
        if (delays[k] < delays[smallest])
            smallest = k;
    }
    std::vector<double> x, y;
    for (size_t k = smallest - 30; k <= smallest + 30; ++k)
    {
        x.push_back (crossings[k] - crossings[smallest]);
        y.push_back (delays[k] - delays[smallest]);
    }
    const auto cubic = fittedCubic (x, y);
    double stationary = -cubic[1] / (2.0 * cubic[2]);
    for (int step = 0; step < 20; ++step) // Newton on the derivative, from the parabola's vertex
        stationary -= (cubic[1] + 2.0 * cubic[2] * stationary + 3.0 * cubic[3] * stationary * stationary)
                      / (2.0 * cubic[2] + 6.0 * cubic[3] * stationary);
    const double measuredArrival = crossings[smallest] + stationary;
    EXPECT_NEAR (measuredArrival, arrival, 0.5 / 16000.0); // it agrees to a twentieth of a sample

    // Far from the closest point the pitch is f / (1 -+ v / c): the two give v.
    const double approaching = measuredFrequency (audio, 0, arrival - 0.85, arrival - 0.6);
    const double receding = measuredFrequency (audio, 0, arrival + 0.6, arrival + 0.85);
    EXPECT_NEAR (speedOfSound * (approaching - receding) / (approaching + receding), speed, 0.005 * speed);

    // The track holds the same pass: nearest at the labelled closest distance, when the closest
    // approach is heard, and neither rising nor falling in pitch then.
    const auto track = readCsvRecords (trackFile);
    EXPECT_EQ (static_cast<juce::int64> (track.size()),
               (label.at ("length_samples").getLargeIntValue() + 15) / 16); // one row every 16 samples
    const auto nearest = std::min_element (
        track.begin(), track.end(), [] (const CsvRecord& first, const CsvRecord& second) {
            const auto distance = [] (const CsvRecord& row) {
                return row.at ("pass").isEmpty() ? 1e9 : row.at ("distance_m").getDoubleValue();
            };
            return distance (first) < distance (second);
        });
    EXPECT_NEAR (nearest->at ("time_s").getDoubleValue(), arrival, 0.001);
    EXPECT_NEAR (nearest->at ("distance_m").getDoubleValue(), label.at ("closest_distance_m").getDoubleValue(), 0.01);
    EXPECT_NEAR (nearest->at ("doppler_factor").getDoubleValue(), 1.0, 0.002);
    EXPECT_TRUE (track.front().at ("pass").isEmpty()); // the first sample is silent: the pass starts at the next
}

TEST_F (RenderDataSet, SignalFileWithAGapHasTwoPassesInItsLabelsAndSummary)
{
    // A tone, 2.2 s of silence (the engine re-arms after one), and the tone again at 3 s.
    constexpr int rate = 16000;
    std::vector<float> samples (static_cast<size_t> (3.8 * rate), 0.0f);
    for (size_t i = 0; i < samples.size(); ++i)
        if (i < 0.8 * rate || i >= 3.0 * rate)
            samples[i] = 0.25f * static_cast<float> (std::sin (twoPi * 500.0 * static_cast<double> (i) / rate));
    ASSERT_TRUE (writeMonoFloatWav (folder.getChildFile ("gap.wav"), samples, rate));

    const auto run = runRender ({ "--input", path ("gap.wav"), "--output", path ("out.wav"), "--time-to-peak", "0.3",
                                  "--labels", path ("labels.csv") },
                                false);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    EXPECT_TRUE (run.captured.contains ("2 passes, starting at 0.00 s")) << run.captured;
    EXPECT_TRUE (run.captured.contains (", 3.00 s (closest approach at 3.30 s)")) << run.captured;

    const auto labels = readCsvRecords (folder.getChildFile ("labels.csv"));
    ASSERT_EQ (labels.size(), 1u);
    EXPECT_EQ (labels[0].at ("pass_count"), "2");
    const auto starts = juce::StringArray::fromTokens (labels[0].at ("start_sample"), ";", "");
    ASSERT_EQ (starts.size(), 2);
    EXPECT_EQ (starts[0], "1"); // sample 0 of the tone is zero: the pass starts on the first sound
    EXPECT_EQ (starts[1], juce::String (3 * rate + 1));
    EXPECT_EQ (labels[0].at ("heard"), "true;true");
}

TEST_F (RenderDataSet, LengthIsExactAndCutRendersSaySo)
{
    struct Case
    {
        const char* description;
        juce::StringArray arguments;
        const char* lengthSeconds;
        const char* cut;
    };
    const Case cases[] = {
        { "a tone cut short", { "--source", "sine", "--time-to-peak", "1" }, "1.2345", "true" },
        { "silence after the sound",
          { "--source", "sine", "--time-to-peak", "0.2", "--duration", "0.4" },
          "3",
          "false" },
        { "two loops cut within the second",
          { "--source", "noise", "--mode", "loop", "--passes", "2", "--time-to-peak", "0.5" },
          "1.5",
          "true" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        auto arguments = c.arguments;
        arguments.addArray ({ "--sample-rate", "16000", "--length", c.lengthSeconds, "--output", path ("length.wav"),
                              "--labels", path ("length.csv") });
        const auto run = runRender (arguments, false);
        ASSERT_EQ (run.exitCode, 0) << run.captured;
        const auto expected = std::llround (juce::String (c.lengthSeconds).getDoubleValue() * 16000.0);
        EXPECT_EQ (readAudio (folder.getChildFile ("length.wav")).samples.getNumSamples(), expected);
        const auto label = readCsvRecords (folder.getChildFile ("length.csv")).at (0);
        EXPECT_EQ (label.at ("length_samples"), juce::String (expected));
        EXPECT_EQ (label.at ("cut"), c.cut);
    }
}

TEST_F (RenderDataSet, SeedChoosesTheNoise)
{
    const auto render = [this] (const char* name, const char* seed) {
        juce::StringArray arguments { "--source", "noise",          "--length", "0.3",      "--sample-rate",
                                      "16000",    "--time-to-peak", "0.1",      "--output", path (name) };
        if (seed != nullptr)
            arguments.addArray ({ "--seed", seed });
        EXPECT_EQ (runRender (arguments, false).exitCode, 0);
        return folder.getChildFile (name);
    };
    const auto first = render ("one.wav", "1"), again = render ("again.wav", "1"), other = render ("two.wav", "2"),
               unseeded = render ("none.wav", nullptr), zero = render ("zero.wav", "0");
    EXPECT_TRUE (sameBytes (first, again));
    EXPECT_FALSE (sameBytes (first, other));
    EXPECT_TRUE (sameBytes (unseeded, zero)); // the sequence renders have always used
}

TEST_F (RenderDataSet, ShardsRunWithGnuParallelAddUpToTheSingleRun)
{
    const auto single = folder.getChildFile ("single"), sharded = folder.getChildFile ("sharded");
    ASSERT_TRUE (single.createDirectory() && sharded.createDirectory());
    const juce::StringArray drawing { "--count",        "5",        "--source",
                                      "buzz",           "--speed",  "20mph..90mph",
                                      "--time-to-peak", "0.2..0.4", "--sample-rate",
                                      "16000",          "--length", "0.5" };

    auto whole = drawing;
    whole.addArray ({ "--output-folder", single.getFullPathName(), "--labels",
                      single.getChildFile ("labels.csv").getFullPathName() });
    ASSERT_EQ (runRender (whole, false).exitCode, 0);

    // The README's recipe: one job per shard, {} standing for the shard's number (--quote keeps this
    // test folder's parentheses from the shell).
    juce::StringArray command { MOVANTA_PARALLEL_PROGRAM, "--quote", MOVANTA_RENDER_PROGRAM };
    command.addArray (drawing);
    command.addArray ({ "--output-folder", sharded.getFullPathName(), "--labels",
                        sharded.getFullPathName() + "/labels-{}.csv", "--shard", "{}/2", ":::", "1", "2" });
    const auto run = runProgram (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    ASSERT_EQ (run.exitCode, 0) << run.captured;

    for (int row = 1; row <= 5; ++row)
    {
        const auto name = juce::String::formatted ("pass-%05d.wav", row);
        EXPECT_TRUE (sameBytes (single.getChildFile (name), sharded.getChildFile (name))) << name;
    }
    auto shardLines = dataLinesOf (sharded.getChildFile ("labels-1.csv"));
    shardLines.addArray (dataLinesOf (sharded.getChildFile ("labels-2.csv")));
    shardLines.sort (false);
    auto singleLines = dataLinesOf (single.getChildFile ("labels.csv"));
    singleLines.sort (false);
    EXPECT_EQ (shardLines.joinIntoString ("\n").replace (sharded.getFullPathName(), "FOLDER"),
               singleLines.joinIntoString ("\n").replace (single.getFullPathName(), "FOLDER"));
}

TEST_F (RenderDataSet, EveryLoopPassIsLabelledOnePeriodAfterTheOneBefore)
{
    const auto run = runRender ({ "--source", "noise", "--mode", "loop", "--passes", "3", "--time-to-peak", "0.2",
                                  "--sample-rate", "16000", "--output", path ("loop.wav"), "--labels",
                                  path ("loop.csv") },
                                false);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto label = readCsvRecords (folder.getChildFile ("loop.csv")).at (0);
    // The pass clock reads one sample period at the first sample, so the last sample of three
    // periods is already the first of a fourth pass, which holds none of its sound: the file holds
    // the three passes asked for, as the README counts them.
    EXPECT_EQ (label.at ("pass_count"), "3");
    const auto emissions = juce::StringArray::fromTokens (label.at ("emission_s"), ";", "");
    const auto arrivals = juce::StringArray::fromTokens (label.at ("arrival_s"), ";", "");
    ASSERT_EQ (emissions.size(), 3);
    ASSERT_EQ (arrivals.size(), 3);
    // Two times to peak, as the engine maps the control (0.2 s in single precision).
    const double period = 2.0 * label.at ("time_to_peak_s").getDoubleValue();
    EXPECT_NEAR (period, 0.4, 1e-6);
    for (int pass = 1; pass < 3; ++pass)
    {
        EXPECT_NEAR (emissions[pass].getDoubleValue() - emissions[pass - 1].getDoubleValue(), period, 1e-9);
        EXPECT_NEAR (arrivals[pass].getDoubleValue() - arrivals[pass - 1].getDoubleValue(), period, 1e-9);
    }
    EXPECT_EQ (label.at ("heard"), "true;true;true");
}

TEST_F (RenderDataSet, ALoopIsCutOnlyWhenItEndsBeforeAClosestApproachArrives)
{
    // Passes of 1 s at 8 kHz: starts near 0, 1 and 2 s, each closest approach heard half a period
    // (plus the flight of its sound) after its start. --length 2 holds two whole passes, as
    // --passes 2 does; 2.6 s holds the third pass's closest approach too; 2.4 s ends before it.
    struct Case
    {
        const char* length;
        int passCount;
        bool cut;
    };
    for (const auto& c :
         { Case { nullptr, 2, false }, Case { "2.0", 2, false }, Case { "2.6", 3, false }, Case { "2.4", 3, true } })
    {
        juce::StringArray arguments { "--source", "sine",          "--sample-rate", "8000",           "--time-to-peak",
                                      "0.5",      "--mode",        "loop",          "--passes",       "2",
                                      "--output", path ("lp.wav"), "--labels",      path ("lp.jsonl") };
        if (c.length != nullptr)
            arguments.addArray ({ "--length", c.length });
        const auto run = runRender (arguments, true);
        ASSERT_EQ (run.exitCode, 0) << run.captured;
        const auto label = juce::JSON::parse (folder.getChildFile ("lp.jsonl").loadFileAsString());
        const auto what = juce::String ("--length ") + (c.length != nullptr ? c.length : "none");
        EXPECT_EQ (static_cast<int> (label["pass_count"]), c.passCount) << what;
        EXPECT_EQ (static_cast<bool> (label["cut"]), c.cut) << what;
        const auto* passes = label["passes"].getArray();
        ASSERT_NE (passes, nullptr);
        const auto& last = passes->getLast();
        // Heard exactly when the file holds the last pass's closest approach, which cut says.
        EXPECT_EQ (static_cast<bool> (last["heard"]), ! c.cut) << what;
    }
}

TEST_F (RenderDataSet, ALoopPassEmittedAfterTheSourceHasEndedIsNotHeard)
{
    // A source of 1 s under three Loop passes of 1 s: only the first closest approach is emitted
    // while the source sounds; the others carry silence, so the file holds no sound around their
    // arrival. Heard must say what the file holds, measured here in the audio itself.
    const auto run = runRender ({ "--source", "sine", "--duration", "1", "--sample-rate", "8000", "--time-to-peak",
                                  "0.5", "--mode", "loop", "--passes", "3", "--mic", "omni", "--output",
                                  path ("short.wav"), "--labels", path ("short.jsonl") },
                                true);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto audio = readAudio (folder.getChildFile ("short.wav"));
    const auto label = juce::JSON::parse (folder.getChildFile ("short.jsonl").loadFileAsString());
    const auto* passes = label["passes"].getArray();
    ASSERT_NE (passes, nullptr);
    ASSERT_EQ (passes->size(), 3);
    for (const auto& pass : *passes)
    {
        const auto arrival = static_cast<int> (static_cast<juce::int64> (pass["arrival_sample"]));
        const bool sounds = audio.samples.getMagnitude (0, arrival - 80, 160) > 0.01f;
        EXPECT_EQ (static_cast<bool> (pass["heard"]), sounds) << "pass " << pass["pass"].toString();
        EXPECT_EQ (sounds, static_cast<int> (pass["pass"]) == 1) << "pass " << pass["pass"].toString();
    }
}

namespace
{
// The records of a JSON Lines labels file.
std::vector<juce::var> readJsonRecords (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trimEnd());
    std::vector<juce::var> records;
    for (const auto& line : lines)
        records.push_back (juce::JSON::parse (line));
    return records;
}

// The largest sample magnitude in the file.
double peakOf (const Audio& audio)
{
    float peak = 0.0f;
    for (int channel = 0; channel < audio.samples.getNumChannels(); ++channel)
        peak = std::max (peak, audio.samples.getMagnitude (channel, 0, audio.samples.getNumSamples()));
    return static_cast<double> (peak);
}
} // namespace

TEST_F (RenderDataSet, ALoopLongerThanItsPassesIsLabelledAsTheFileHoldsIt)
{
    // Two passes of 1 s asked for, and 3.3 s written: the loop goes on passing, so the file holds
    // passes starting near 0, 1, 2 and 3 s, the last cut by the end. Each labelled pass must be one
    // the microphone hears (sound around its closest approach), none may start beyond the end, and
    // the label must say the file was cut.
    constexpr double rate = 16000.0;
    const auto run = runRender ({ "--source", "sine", "--mode", "loop", "--passes", "2", "--time-to-peak", "0.5",
                                  "--sample-rate", "16000", "--length", "3.3", "--output", path ("loop.wav"),
                                  "--labels", path ("loop.jsonl") },
                                false);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto audio = readAudio (folder.getChildFile ("loop.wav"));
    const auto label = readJsonRecords (folder.getChildFile ("loop.jsonl")).at (0);
    const auto length = static_cast<juce::int64> (label["length_samples"]);
    EXPECT_EQ (length, std::llround (3.3 * rate));
    EXPECT_TRUE (static_cast<bool> (label["cut"]));
    const auto* passes = label["passes"].getArray();
    ASSERT_NE (passes, nullptr);
    ASSERT_EQ (passes->size(), 4);
    for (const auto& pass : *passes)
    {
        const auto start = static_cast<juce::int64> (pass["start_sample"]);
        EXPECT_LT (start, length);
        EXPECT_NEAR (static_cast<double> (start) / rate, static_cast<int> (pass["pass"]) - 1.0, 1.5 / rate);
        if (! static_cast<bool> (pass["heard"]))
            continue;
        // 20 ms around the heard closest approach: the sine at its level, not the silence after
        // the built-in source has ended.
        const auto arrival = static_cast<int> (static_cast<juce::int64> (pass["arrival_sample"]));
        EXPECT_GT (audio.samples.getMagnitude (0, arrival - 160, 320), 0.05f) << "pass " << pass["pass"].toString();
    }
}

TEST_F (RenderDataSet, ASupersonicPassWhoseClosestApproachArrivesUnheardSaysSo)
{
    // 500 mph gaining 2 g for 10 s passes 3.3 ft from the microphone at 420 m/s, faster than
    // sound: its sound of the closest approach arrives while the microphone still hears what the
    // source emitted earlier and outran. Independently of the engine: the arrival time
    // te + r(te) / c (c = 330 m/s, the product's fixed speed of sound) falls with the emission time
    // te where the source approaches faster than sound, so the earlier emissions are heard until
    // the arrival of the first such emission, the local maximum of the arrival time; after it the
    // later emissions are heard alone, and the closest approach's arrival lies before it.
    const auto run = runRender ({ "--source",       "sine",
                                  "--frequency",    "100",
                                  "--speed",        "500mph",
                                  "--acceleration", "10",
                                  "--time-to-peak", "10",
                                  "--mic-distance", "3.3ft",
                                  "--mic",          "omni",
                                  "--sample-rate",  "16000",
                                  "--output",       path ("fast.wav"),
                                  "--labels",       path ("fast.jsonl") },
                                false);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto label = readJsonRecords (folder.getChildFile ("fast.jsonl")).at (0);
    const auto& pass = label["passes"][0];
    const double v0 = label["initial_speed_mps"], a = label["acceleration_mps2"];
    const double timeToPeak = label["time_to_peak_s"], d = label["mic_distance_m"];
    const auto travelled = [&] (double t) { return v0 * t + 0.5 * a * t * t; };
    const auto arrival = [&] (double te) {
        return te + std::hypot (travelled (te) - travelled (timeToPeak), d) / 330.0;
    };
    double foldEntry = -1.0;
    for (double te = 0.0; te < timeToPeak && foldEntry < 0.0; te += 1e-5)
        if (arrival (te + 1e-5) < arrival (te))
            foldEntry = te;
    ASSERT_GT (foldEntry, 0.0) << "the pass never outruns its sound";
    const double emission = pass["emission_s"];
    EXPECT_NEAR (static_cast<double> (pass["late_branch_alone_from_s"]) - emission, arrival (foldEntry) - timeToPeak,
                 1e-4);
    EXPECT_LT (arrival (timeToPeak), arrival (foldEntry));
    EXPECT_TRUE (static_cast<bool> (pass["closest_hidden"]));
    EXPECT_FALSE (static_cast<bool> (pass["heard"]));

    // Barely faster than sound (337 m/s at the closest point): the closest approach
    // arrives 4 ms before the earlier emissions end, while the engine's 5 ms cross-fade already
    // brings in the later ones. Partly heard, so not hidden, as the README defines it.
    ASSERT_EQ (runRender ({ "--source",       "sine",
                            "--frequency",    "100",
                            "--speed",        "500mph",
                            "--acceleration", "5.8",
                            "--time-to-peak", "10",
                            "--mic-distance", "3.3ft",
                            "--mic",          "omni",
                            "--sample-rate",  "16000",
                            "--output",       path ("fading.wav"),
                            "--labels",       path ("fading.jsonl") },
                          false)
                   .exitCode,
               0);
    const auto fading = readJsonRecords (folder.getChildFile ("fading.jsonl")).at (0)["passes"][0];
    const double beforeTheEnd = static_cast<double> (fading["late_branch_alone_from_s"])
                                - static_cast<double> (fading["arrival_s"]);
    ASSERT_GT (beforeTheEnd, 0.0);
    ASSERT_LT (beforeTheEnd, 0.005);
    EXPECT_FALSE (static_cast<bool> (fading["closest_hidden"]));
    EXPECT_TRUE (static_cast<bool> (fading["heard"]));

    // A pass below the speed of sound has no such moment: its closest approach is heard.
    ASSERT_EQ (runRender ({ "--source", "sine", "--time-to-peak", "1", "--sample-rate", "16000", "--output",
                            path ("slow.wav"), "--labels", path ("slow.jsonl") },
                          false)
                   .exitCode,
               0);
    const auto slow = readJsonRecords (folder.getChildFile ("slow.jsonl")).at (0)["passes"][0];
    EXPECT_FALSE (static_cast<bool> (slow["closest_hidden"]));
    ASSERT_NE (slow.getDynamicObject(), nullptr);
    EXPECT_TRUE (slow.getDynamicObject()->hasProperty ("late_branch_alone_from_s"));
    EXPECT_TRUE (slow["late_branch_alone_from_s"].isVoid()); // null: no such moment
    EXPECT_TRUE (static_cast<bool> (slow["heard"]));
}

TEST_F (RenderDataSet, NormalizedLabelsGiveTheGainTheFileWasScaledBy)
{
    // The gain is what the file shows: its peak over the peak of the same render unnormalized.
    const juce::StringArray pass {
        "--source", "sine", "--time-to-peak", "0.5", "--sample-rate", "16000", "--bits", "32"
    };
    auto plain = pass;
    plain.addArray ({ "--output", path ("plain.wav"), "--labels", path ("plain.jsonl") });
    auto scaled = pass;
    scaled.addArray ({ "--normalize", "-3", "--output", path ("scaled.wav"), "--labels", path ("scaled.jsonl") });
    ASSERT_EQ (runRender (plain, false).exitCode, 0);
    ASSERT_EQ (runRender (scaled, false).exitCode, 0);
    const double gain = peakOf (readAudio (folder.getChildFile ("scaled.wav")))
                        / peakOf (readAudio (folder.getChildFile ("plain.wav")));
    const auto label = readJsonRecords (folder.getChildFile ("scaled.jsonl")).at (0);
    EXPECT_NEAR (static_cast<double> (label["normalize_gain"]), gain, 1e-6 * gain);
    EXPECT_NEAR (static_cast<double> (label["normalize_gain_db"]), 20.0 * std::log10 (gain), 1e-5);
    const auto plainLabel = readJsonRecords (folder.getChildFile ("plain.jsonl")).at (0);
    ASSERT_NE (plainLabel.getDynamicObject(), nullptr);
    EXPECT_TRUE (plainLabel.getDynamicObject()->hasProperty ("normalize_gain"));
    EXPECT_TRUE (plainLabel["normalize_gain"].isVoid()); // null: not normalized

    // A level a hair above full scale is named as it was typed; one a hair below reads 0.0, not -0.0.
    const auto refused = runRender ({ "--source", "sine", "--normalize", "1e-9", "--output", path ("above.wav") },
                                    true);
    EXPECT_EQ (refused.exitCode, 2);
    EXPECT_TRUE (refused.captured.contains ("--normalize: 1e-09 dBFS is above full scale")) << refused.captured;
    auto below = pass;
    below.addArray ({ "--normalize", "-1e-9", "--output", path ("below.wav") });
    const auto summary = runRender (below, false);
    ASSERT_EQ (summary.exitCode, 0);
    EXPECT_FALSE (summary.captured.contains ("-0.0")) << summary.captured;
    const juce::String comment (commentOf (folder.getChildFile ("below.wav")));
    EXPECT_TRUE (comment.contains ("normalized to a peak of 0.0 dBFS")) << comment;
}

TEST_F (RenderDataSet, TheEmissionSampleCountsTheSourceFilesOwnSamples)
{
    // A 24 kHz recording rendered at 48 kHz: the sample emitted at the closest approach is one of
    // the recording's, at its own rate.
    std::vector<float> tone (24000 * 2);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * static_cast<float> (std::sin (twoPi * 300.0 * static_cast<double> (i) / 24000.0));
    ASSERT_TRUE (writeMonoFloatWav (folder.getChildFile ("in24k.wav"), tone, 24000));
    const auto run = runRender ({ "--input", path ("in24k.wav"), "--sample-rate", "48000", "--time-to-peak", "0.7",
                                  "--output", path ("out.wav"), "--labels", path ("out.jsonl") },
                                false);
    ASSERT_EQ (run.exitCode, 0) << run.captured;
    const auto label = readJsonRecords (folder.getChildFile ("out.jsonl")).at (0);
    EXPECT_EQ (static_cast<double> (label["source_sample_rate_hz"]), 24000.0);
    const auto& pass = label["passes"][0];
    EXPECT_EQ (static_cast<juce::int64> (pass["emission_sample"]),
               std::llround (static_cast<double> (pass["emission_s"]) * 24000.0));
    EXPECT_EQ (static_cast<juce::int64> (pass["arrival_sample"]),
               std::llround (static_cast<double> (pass["arrival_s"]) * 48000.0));
}

TEST_F (RenderDataSet, ATimecodePassStartsWithTheBlockThatReachesItsTime)
{
    // With 1.3 s of pre-roll the host reaches the pass's time 0 at output sample 20800; the engine
    // reads the host's position once per block, as a host gives it, and starts the pass with the
    // first block that begins at or after it, sound included: the label's start_sample is that
    // block's first sample, and nothing is heard before it.
    for (const int blockSize : { 1, 512, 4096 })
    {
        const auto run = runRender ({ "--source", "noise", "--mode", "timecode", "--start", "-1.3", "--time-to-peak",
                                      "0.5", "--sample-rate", "16000", "--block-size", juce::String (blockSize),
                                      "--output", path ("tc.wav"), "--labels", path ("tc.jsonl") },
                                    false);
        ASSERT_EQ (run.exitCode, 0) << run.captured;
        const auto start = static_cast<juce::int64> (
            readJsonRecords (folder.getChildFile ("tc.jsonl")).at (0)["passes"][0]["start_sample"]);
        EXPECT_EQ (start, (20800 + blockSize - 1) / blockSize * blockSize) << blockSize;
        const auto audio = readAudio (folder.getChildFile ("tc.wav"));
        EXPECT_EQ (audio.samples.getMagnitude (0, 0, static_cast<int> (start)), 0.0f) << blockSize;
        EXPECT_GT (audio.samples.getMagnitude (0, static_cast<int> (start), 16000), 0.0f) << blockSize;
    }
}
