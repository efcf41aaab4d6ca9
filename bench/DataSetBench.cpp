// What a data set costs through the built movanta-render, run as a user runs it: a table of 300
// files of 12 s at 16 kHz (MOVANTA_DATASET_FILES sets another count) rendered as a plain batch of a
// folder, as a settings table with labels, and with labels and tracks, on one job and on two; and
// drawing and checking a 300-row table, rendering a single row of it. Each case runs once; the time
// reported is wall-clock time per file, so the batch and the table compare directly, and the cost of
// labels and tracks is the difference to the plain table. The files go under TMPDIR: on a slow disk
// the writes (half a gigabyte) dominate, so TMPDIR=/dev/shm times the renderer itself. The processor
// time the renderer used per file (user and system, all its threads) is reported beside: on a
// machine shared with other work it compares the cases where wall-clock time cannot.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
constexpr int rate = 16000;
constexpr double fileSeconds = 12.0;

int fileCount()
{
    const char* given = std::getenv ("MOVANTA_DATASET_FILES");
    return given != nullptr ? std::max (1, std::atoi (given)) : 300;
}

// The inputs, written once: engine-like noise, each file its own.
const fs::path& inputFolder()
{
    static const fs::path folder = [] {
        const auto path = fs::temp_directory_path() / "movanta-dataset-bench";
        fs::remove_all (path);
        fs::create_directories (path / "inputs");
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
        std::vector<float> samples (static_cast<size_t> (fileSeconds * rate));
        std::ofstream table (path / "table.csv");
        table << "input,output\n";
        for (int file = 1; file <= fileCount(); ++file)
        {
            for (auto& sample : samples)
                sample = noise (generator);
            const auto name = "file-" + std::to_string (file);
            const auto input = (path / "inputs" / (name + ".wav")).string();
            SF_INFO info {};
            info.samplerate = rate;
            info.channels = 1;
            info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
            SNDFILE* handle = sf_open (input.c_str(), SFM_WRITE, &info);
            sf_writef_float (handle, samples.data(), static_cast<sf_count_t> (samples.size()));
            sf_close (handle);
            table << input << "," << name << ".wav\n";
        }
        return path;
    }();
    return folder;
}

struct Timing
{
    double wallSeconds = -1.0; // negative: the render failed
    double processorSeconds = 0.0;
};

double childProcessorSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_CHILDREN, &usage);
    const auto seconds = [] (const timeval& time) { return static_cast<double> (time.tv_sec) + 1e-6 * time.tv_usec; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// Runs the renderer with these arguments into a fresh output folder.
Timing timedRender (const std::string& arguments)
{
    const auto output = inputFolder() / "outputs";
    fs::remove_all (output);
    fs::create_directories (output / "tracks");
    const auto command = std::string (MOVANTA_RENDER_PROGRAM) + " " + arguments + " --output-folder '" + output.string()
                         + "' > /dev/null";
    const double processorBefore = childProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system (command.c_str());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (status != 0)
        return {};
    return { elapsed.count(), childProcessorSeconds() - processorBefore };
}

void runCase (benchmark::State& state, const std::string& arguments, int files)
{
    for (auto _ : state)
    {
        const auto timing = timedRender (arguments);
        if (timing.wallSeconds < 0.0)
        {
            state.SkipWithError ("the render failed");
            return;
        }
        state.SetIterationTime (timing.wallSeconds / files);
        state.counters["cpu_ms_per_file"] = 1000.0 * timing.processorSeconds / files;
    }
    state.counters["files"] = files;
}

std::string tableArguments (int jobs, bool labels, bool tracks)
{
    const auto output = inputFolder() / "outputs";
    return "--manifest '" + (inputFolder() / "table.csv").string() + "' --jobs " + std::to_string (jobs)
           + (labels ? " --labels '" + (output / "labels.csv").string() + "'" : "")
           + (tracks ? " --track '" + (output / "tracks").string() + "'" : "");
}

void batchOfAFolder (benchmark::State& state)
{
    runCase (state, "--input '" + (inputFolder() / "inputs").string() + "' --jobs " + std::to_string (state.range (0)),
             fileCount());
}

void table (benchmark::State& state)
{
    runCase (state, tableArguments (static_cast<int> (state.range (0)), false, false), fileCount());
}
void tableWithLabels (benchmark::State& state)
{
    runCase (state, tableArguments (static_cast<int> (state.range (0)), true, false), fileCount());
}
void tableWithLabelsAndTracks (benchmark::State& state)
{
    runCase (state, tableArguments (static_cast<int> (state.range (0)), true, true), fileCount());
}

// Draws and checks every row of a table; the last shard of as many as there are rows renders one.
void drawAndCheck (benchmark::State& state)
{
    const auto rows = std::to_string (fileCount());
    runCase (state,
             "--count " + rows + " --source noise --duration 12 --sample-rate 16000 --speed 20mph..90mph"
                 + " --mic-distance 5ft..50ft --direction 'left-to-right|right-to-left' --time-to-peak 2..10"
                 + " --shard " + rows + "/" + rows,
             fileCount());
}
} // namespace

BENCHMARK (batchOfAFolder)->Arg (1)->Arg (2)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (table)->Arg (1)->Arg (2)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (tableWithLabels)->Arg (1)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (tableWithLabelsAndTracks)->Arg (1)->Arg (2)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (drawAndCheck)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
