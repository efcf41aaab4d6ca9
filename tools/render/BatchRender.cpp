#include "BatchRender.h"

#include "LabelsFile.h"
#include "OutputFile.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "RenderSession.h"
#include "StandardOutput.h"
#include "TableOutputs.h"
#include "TemporaryFiles.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include <sys/stat.h>

namespace movanta::render
{
namespace
{
namespace fs = std::filesystem;

// What a folder's files are taken for: the extensions of the formats libsndfile reads.
bool hasAudioExtension (const fs::path& path)
{
    auto extension = path.extension().string();
    std::transform (extension.begin(), extension.end(), extension.begin(),
                    [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    for (const char* audio : { ".wav", ".wave", ".aif", ".aiff", ".aifc", ".flac", ".ogg", ".oga", ".opus", ".mp3",
                               ".w64", ".rf64", ".caf" })
        if (extension == audio)
            return true;
    return false;
}

struct Job
{
    int row = 0;      // the job's place in the batch or table, from 1
    std::string name; // how its messages name it: its input, or its row
    RenderSettings settings;
    std::string error; // why the job cannot even start, naming the job; empty when it can
};

std::string inputOf (const Job& job)
{
    return job.settings.source == SourceKind::file ? job.settings.inputPath : std::string();
}

// A folder stands for its audio files, in name order; hidden files (a render's own temporary
// files among them) are left out.
std::vector<Job> jobsFor (const RenderSettings& settings, const BatchSettings& batch)
{
    const auto format = settings.format;
    std::vector<std::string> inputs;
    for (const auto& path : batch.inputPaths)
    {
        std::error_code error;
        if (! fs::is_directory (path, error))
        {
            inputs.push_back (path);
            continue;
        }
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator (path, error))
            if (entry.is_regular_file (error) && entry.path().filename().string().front() != '.'
                && hasAudioExtension (entry.path()))
                files.push_back (entry.path().string());
        std::sort (files.begin(), files.end());
        if (files.empty())
            files.push_back (path); // reported as a folder that holds no audio
        inputs.insert (inputs.end(), files.begin(), files.end());
    }

    std::vector<Job> jobs;
    std::map<std::string, std::string> inputOfOutput;
    for (const auto& input : inputs)
    {
        Job job { static_cast<int> (jobs.size()) + 1, input, settings, {} };
        job.settings.inputPath = input;
        job.settings.outputPath = (fs::path (batch.outputFolder) / fs::path (input).stem()).string()
                                  + (format == FileFormat::flac ? ".flac" : ".wav");
        if (! batch.trackFolder.empty())
            job.settings.trackPath = (fs::path (batch.trackFolder) / fs::path (input).stem()).string() + ".csv";
        std::error_code error;
        if (fs::is_directory (input, error))
            job.error = input + ": folder '" + input + "' holds no audio files";
        else if (const auto [earlier, isNew] = inputOfOutput.emplace (job.settings.outputPath, input); ! isNew)
            job.error = input + ": its output '" + job.settings.outputPath + "' is already the output of '"
                        + earlier->second + "'";
        jobs.push_back (job);
    }
    return jobs;
}

// A batch whose output would replace one of its inputs (another job's, or its own) loses that
// recording, so the whole batch is refused before anything is written. Outputs are matched to the
// inputs by folder entry and by the file itself, so no name or link hides an input.
void refuseOutputsOverInputs (const std::vector<Job>& jobs)
{
    std::map<fs::path, std::string> inputByEntry;
    std::map<std::pair<dev_t, ino_t>, std::string> inputByFile;
    for (const auto& job : jobs)
    {
        const auto inputPath = inputOf (job);
        if (inputPath.empty())
            continue;
        inputByEntry.emplace (folderEntry (inputPath), inputPath);
        struct stat file
        {};
        if (stat (inputPath.c_str(), &file) == 0)
            inputByFile.emplace (std::pair { file.st_dev, file.st_ino }, inputPath);
    }

    for (const auto& job : jobs)
    {
        if (! job.error.empty())
            continue;
        // The same folder entry is replaced by the render; a link to an input would only be
        // replaced itself, but the batch is refused all the same, as a single render is.
        std::string input;
        bool isLink = false;
        struct stat file
        {};
        const auto& outputPath = job.settings.outputPath;
        if (const auto entry = inputByEntry.find (folderEntry (outputPath)); entry != inputByEntry.end())
            input = entry->second;
        else if (stat (outputPath.c_str(), &file) == 0)
            if (const auto same = inputByFile.find ({ file.st_dev, file.st_ino }); same != inputByFile.end())
            {
                input = same->second;
                isLink = true;
            }
        if (input.empty())
            continue;

        const bool itself = input == inputOf (job);
        const auto named = itself ? std::string ("that input file") : "the input '" + input + "'";
        throw RenderError ("the output '" + outputPath + "' of '" + job.name + "' "
                           + (isLink ? "is a link to " + named : "would replace " + named + (itself ? " itself" : ""))
                           + "; nothing was rendered (choose another --output-folder)");
    }
}

std::string failureText (const std::exception_ptr& failure)
{
    try
    {
        std::rethrow_exception (failure);
    }
    catch (const std::bad_alloc&)
    {
        return "out of memory";
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    catch (...)
    {
        return "the render failed for an unknown reason";
    }
}

struct Outcome
{
    bool succeeded;
    std::string line;
    int row;
    LabelRecord label;
};

// The threads rendering the batch. However the batch ends, even by an exception (standard output
// closed), the renders still running are stopped through their progress callbacks, which fails
// them the ordinary way and so removes their temporary files, and every thread is joined.
class Workers
{
public:
    ~Workers()
    {
        stopping = true;
        for (auto& thread : threads)
            thread.join();
    }

    template <typename Work>
    void start (int count, const Work& work)
    {
        for (int i = 0; i < count; ++i)
            threads.emplace_back (work);
    }

    bool stopped() const { return stopping.load(); }

private:
    std::atomic<bool> stopping { false };
    std::vector<std::thread> threads;
};
// Renders the jobs, `parallel` at once. Jobs that cannot start are reported first, in order; the
// others are reported as they finish. `unit` names what the jobs are ("files", "rows").
int renderJobs (const std::vector<Job>& jobs, int parallel, const std::string& labelsPath, const std::string& unit)
{
    refuseOutputsOverInputs (jobs);
    std::optional<LabelsFile> labels;
    if (! labelsPath.empty())
        labels.emplace (labelsPath);
    const auto jobCount = jobs.size();
    for (const auto& job : jobs)
        if (! job.error.empty())
            std::cerr << "movanta-render: " << job.error << std::endl;
    std::vector<std::atomic<double>> fractions (jobCount);
    for (auto& fraction : fractions)
        fraction.store (0.0);
    std::atomic<size_t> nextJob { 0 };

    std::mutex outcomesMutex;
    std::condition_variable outcomeArrived;
    std::vector<Outcome> outcomes; // in the order the files finish
    Workers workers;

    const auto work = [&] {
        for (size_t index = nextJob++; index < jobCount && ! workers.stopped(); index = nextJob++)
        {
            const auto& job = jobs[index];
            const auto arrive = [&] (Outcome outcome) {
                fractions[index].store (1.0, std::memory_order_relaxed);
                const std::lock_guard<std::mutex> lock (outcomesMutex);
                outcomes.push_back (std::move (outcome));
                outcomeArrived.notify_one();
            };
            try
            {
                // A job that cannot start was reported before the renders began. A finished one
                // arrives while its files are renamed into place, so an interrupt finds it among the
                // outcomes exactly when its files are there.
                if (! job.error.empty())
                    arrive ({ false, {}, job.row, {} });
                else
                    renderPass (
                        job.settings,
                        [&fractions, &workers, index] (double fraction, double) {
                            if (workers.stopped())
                                throw RenderError ("the batch was stopped");
                            fractions[index].store (fraction, std::memory_order_relaxed);
                        },
                        [&] (const RenderResult& result) {
                            auto output = result.output;
                            output.row = job.row;
                            arrive ({ true, result.summary, job.row, labelRecord (job.settings, output) });
                        });
            }
            catch (...)
            {
                arrive ({ false,
                          "movanta-render: " + job.name + ": " + failureText (std::current_exception()),
                          job.row,
                          {} });
            }
        }
    };

    // The labels of the rows finished so far, in row order: all of them at the end, or, when the run
    // is interrupted, a whole file of those rendered by then.
    const auto writeLabels = [&] {
        std::vector<Outcome> finished;
        {
            const std::lock_guard<std::mutex> lock (outcomesMutex);
            finished = outcomes;
        }
        std::sort (finished.begin(), finished.end(), [] (const Outcome& a, const Outcome& b) { return a.row < b.row; });
        std::vector<LabelRecord> records;
        for (const auto& outcome : finished)
            if (outcome.succeeded)
                records.push_back (outcome.label);
        labels->write (records);
        return records.size();
    };
    struct FinisherScope
    {
        ~FinisherScope() { setInterruptFinisher ({}); }
    } finisherScope;
    if (labels)
        setInterruptFinisher ([&] {
            const auto written = writeLabels();
            return "movanta-render: the labels of the " + std::to_string (written) + " " + unit + " finished are in "
                   + labelsPath;
        });

    workers.start (std::min<int> (parallel, static_cast<int> (jobCount)), work);

    ProgressBar progress;
    size_t reported = 0, failed = 0;
    while (reported < jobCount)
    {
        std::vector<Outcome> arrived;
        {
            std::unique_lock<std::mutex> lock (outcomesMutex);
            outcomeArrived.wait_for (lock, std::chrono::milliseconds (100), [&] { return outcomes.size() > reported; });
            arrived.assign (outcomes.begin() + static_cast<std::ptrdiff_t> (reported), outcomes.end());
        }
        if (! arrived.empty())
            progress.finish();
        for (const auto& outcome : arrived)
        {
            if (outcome.succeeded)
                writeLine (outcome.line);
            else if (! outcome.line.empty())
                std::cerr << outcome.line << std::endl;
            failed += outcome.succeeded ? 0 : 1;
        }
        reported += arrived.size();

        double done = 0.0;
        for (const auto& fraction : fractions)
            done += fraction.load (std::memory_order_relaxed);
        progress.update (done / static_cast<double> (jobCount),
                         std::to_string (reported) + " of " + std::to_string (jobCount) + " " + unit + " done");
    }
    progress.finish();

    if (labels)
        finishWithoutInterrupt ([&] { writeLabels(); });

    writeLine ("rendered " + std::to_string (jobCount - failed) + " of " + std::to_string (jobCount) + " " + unit
               + (failed > 0 ? "; " + std::to_string (failed) + " failed" : std::string())
               + (labels ? "; labels " + labelsPath : std::string()));
    return failed > 0 ? 1 : 0;
}
} // namespace

int renderBatch (const RenderSettings& settings, const BatchSettings& batch, const std::string& labelsPath)
{
    requireFolder (batch.outputFolder, "--output-folder");
    requireFolder (batch.trackFolder, "--track");
    return renderJobs (jobsFor (settings, batch), batch.jobs, labelsPath, "files");
}

int renderTable (const TableSettings& table, const std::string& labelsPath)
{
    prepareTable (table);
    std::vector<Job> jobs;
    for (const auto& row : table.rows)
        if ((static_cast<std::int64_t> (row.number) - 1) % table.shardCount == table.shardIndex - 1)
            jobs.push_back ({ row.number, "row " + std::to_string (row.number), row.settings, row.error });
    return renderJobs (jobs, table.jobs, labelsPath, "rows");
}
} // namespace movanta::render
