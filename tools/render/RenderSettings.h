#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything one render needs, in the plug-in's own terms: raw parameter values, the persisted
// settings, and what the offline host around the processor reads, writes and plays.
namespace movanta::render
{
enum class SourceKind
{
    file,
    sine,
    buzz,
    noise
};

// Built-in sources are rendered at this rate unless another one is asked for.
inline constexpr double builtInSourceRate = 48000.0;

// The values of `guiTimeMode`.
enum class TimeMode
{
    signal = 0,
    loop = 1,
    timecode = 2
};

enum class FileFormat
{
    wav,
    flac
};

struct ParameterValue
{
    const char* parameterId;
    float raw;
};

struct RenderSettings
{
    // What the source emits: a file, or a built-in signal of the given length and peak level.
    SourceKind source = SourceKind::file;
    std::string inputPath;
    double frequencyHz = 0.0;     // sine tone, or the buzz's fundamental
    double durationSeconds = 0.0; // 0: long enough for the pass
    double levelDb = -12.0;       // peak level of a built-in source, dBFS
    std::uint64_t noiseSeed = 0;  // the noise source's sequence; 0 is the one renders have always used

    // The twelve continuous parameters, all of them, in the plug-in's order.
    std::array<ParameterValue, 12> parameters {};
    int ground = 0; // the Ground choice: 0 Off .. 7 Hard
    int micType = 5;
    bool directionFlipped = false;
    TimeMode timeMode = TimeMode::signal;
    int passes = 1;            // Loop mode: how many times the pass runs
    double startSeconds = 0.0; // host timeline position of the first sample
    bool metric = false;       // `guiUnits`: what the editor snapshot shows
    std::string hrtfPath;      // the binaural entry's head, a SOFA file; empty: the built-in one

    std::string outputPath;
    double sampleRate = 0.0; // 0: the input file's rate, 48000 for built-in sources
    int blockSize = 512;
    FileFormat format = FileFormat::wav;
    int bitsPerSample = 24; // 24-bit integer, or 32-bit float (WAV only)
    // When set, the whole output is scaled after the render so that its peak (the largest sample
    // magnitude over all channels) is this level, in dBFS.
    std::optional<double> normalizeDbfs;
    std::string plotPath;
    std::string snapshotPath;
    double snapshotAtSeconds = -1.0; // negative: when the source passes the closest point
    double lengthSeconds = 0.0;      // exact output length; 0: until the last sound has arrived
    std::string trackPath;           // ground truth over time, CSV; empty: none
    double trackRateHz = 100.0;

    float raw (const std::string& parameterId) const;
};

// Several inputs rendered with the same settings, each to its own file in one folder.
struct BatchSettings
{
    std::vector<std::string> inputPaths; // files, or folders of them
    std::string outputFolder;
    int jobs = 1;            // renders running at once
    std::string trackFolder; // each output's track, named after it; empty: none
};

// One row of a settings table, checked: its settings, or why it cannot be rendered.
struct TableRow
{
    int number = 0; // 1 for the table's first row
    RenderSettings settings;
    std::string error; // "row 3, column speed: ..."; empty when the row is usable
};

// A table of renders, read from a file or drawn, of which this run renders one shard.
struct TableSettings
{
    std::vector<TableRow> rows;  // every row of the table, checked
    std::string tableCsv;        // the table as rendered, for --manifest-out
    std::string tableOutPath;    // empty: not written
    std::string trackFolder;     // where each row's track goes, named after its output; empty: none
    std::int64_t shardIndex = 1; // renders rows shardIndex, shardIndex + shardCount, ...
    std::int64_t shardCount = 1;
    int jobs = 1;
};
} // namespace movanta::render
