#include "BatchRender.h"

#include "OutputFile.h"
#include "ProgressBar.h"
#include "RenderError.h"
#include "RenderSession.h"
#include "StandardOutput.h"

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
    std::string inputPath;
    std::string outputPath;
    std::string error; // set when the job cannot even start
};

// A folder stands for its audio files, in name order; hidden files (a render's own temporary
// files among them) are left out.
std::vector<Job> jobsFor (const BatchSettings& batch, FileFormat format)
{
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
        Job job { input,
                  (fs::path (batch.outputFolder) / fs::path (input).stem()).string()
                      + (format == FileFormat::flac ? ".flac" : ".wav"),
                  {} };
        std::error_code error;
        if (fs::is_directory (input, error))
            job.error = "folder '" + input + "' holds no audio files";
        else if (const auto [earlier, isNew] = inputOfOutput.emplace (job.outputPath, input); ! isNew)
            job.error = "its output '" + job.outputPath + "' is already the output of '" + earlier->second + "'";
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
        inputByEntry.emplace (folderEntry (job.inputPath), job.inputPath);
        struct stat file
        {};
        if (stat (job.inputPath.c_str(), &file) == 0)
            inputByFile.emplace (std::pair { file.st_dev, file.st_ino }, job.inputPath);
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
        if (const auto entry = inputByEntry.find (folderEntry (job.outputPath)); entry != inputByEntry.end())
            input = entry->second;
        else if (stat (job.outputPath.c_str(), &file) == 0)
            if (const auto same = inputByFile.find ({ file.st_dev, file.st_ino }); same != inputByFile.end())
            {
                input = same->second;
                isLink = true;
            }
        if (input.empty())
            continue;

        const auto named = input == job.inputPath ? std::string ("that input file") : "the input '" + input + "'";
        throw RenderError (
            "the output '" + job.outputPath + "' of '" + job.inputPath + "' "
            + (isLink ? "is a link to " + named : "would replace " + named + (input == job.inputPath ? " itself" : ""))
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
} // namespace

int renderBatch (const RenderSettings& settings, const BatchSettings& batch)
{
    std::error_code error;
    if (! fs::is_directory (batch.outputFolder, error))
        throw RenderError ("--output-folder '" + batch.outputFolder + "' is not an existing folder");

    const auto jobs = jobsFor (batch, settings.format);
    refuseOutputsOverInputs (jobs);
    const auto jobCount = jobs.size();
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
            Outcome outcome { false, {} };
            try
            {
                if (! job.error.empty())
                    throw RenderError (job.error);
                auto jobSettings = settings;
                jobSettings.inputPath = job.inputPath;
                jobSettings.outputPath = job.outputPath;
                outcome.line = renderPass (jobSettings, [&fractions, &workers, index] (double fraction, double) {
                    if (workers.stopped())
                        throw RenderError ("the batch was stopped");
                    fractions[index].store (fraction, std::memory_order_relaxed);
                });
                outcome.succeeded = true;
            }
            catch (...)
            {
                outcome.line = "movanta-render: " + job.inputPath + ": " + failureText (std::current_exception());
            }
            fractions[index].store (1.0, std::memory_order_relaxed);

            const std::lock_guard<std::mutex> lock (outcomesMutex);
            outcomes.push_back (std::move (outcome));
            outcomeArrived.notify_one();
        }
    };

    workers.start (std::min<int> (batch.jobs, static_cast<int> (jobCount)), work);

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
            else
                std::cerr << outcome.line << std::endl;
            failed += outcome.succeeded ? 0 : 1;
        }
        reported += arrived.size();

        double done = 0.0;
        for (const auto& fraction : fractions)
            done += fraction.load (std::memory_order_relaxed);
        progress.update (done / static_cast<double> (jobCount),
                         std::to_string (reported) + " of " + std::to_string (jobCount) + " files done");
    }
    progress.finish();

    writeLine ("rendered " + std::to_string (jobCount - failed) + " of " + std::to_string (jobCount) + " files"
               + (failed > 0 ? "; " + std::to_string (failed) + " failed" : std::string()));
    return failed > 0 ? 1 : 0;
}
} // namespace movanta::render
