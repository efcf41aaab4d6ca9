#include "TemporaryFiles.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace movanta::render
{
namespace
{
// Recursive: a run renames its files and records them under one hold (holdCommits), and an
// interrupt's finisher writes the labels file while the removal below holds it.
std::recursive_mutex registryMutex;
std::set<std::string> registry;
std::mutex finisherMutex;
std::function<std::string()> finisher;
} // namespace

void removeTemporaryFilesOnInterrupt()
{
    sigset_t signals;
    sigemptyset (&signals);
    for (int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&signals, signal);
    // Blocked here, the signals stay blocked in every thread started later, so only sigwait sees
    // them, and the removal runs as ordinary code rather than inside a signal handler.
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);
    std::signal (SIGPIPE, SIG_IGN);
    std::signal (SIGXFSZ, SIG_IGN);

    std::thread ([signals] {
        int signal = 0;
        if (sigwait (&signals, &signal) != 0)
            return;
        // Held until the end, as the registry below: the run's own last writes wait for the finisher,
        // and then find none.
        finisherMutex.lock();
        // Taken before the finisher runs and held until the end: no render can rename a file into
        // place once the finisher has looked at what is finished, so every finished file is in what
        // it writes, and nothing it writes lacks its file.
        registryMutex.lock();
        std::string finished;
        if (finisher)
        {
            try
            {
                finished = finisher();
            }
            catch (const std::exception& error)
            {
                finished = std::string ("movanta-render: ") + error.what();
            }
        }
        for (const auto& path : registry)
            std::remove (path.c_str());
        std::fprintf (stderr, "%smovanta-render: interrupted; no unfinished file left behind\n%s%s",
                      isatty (STDERR_FILENO) != 0 ? "\r\033[K" : "", finished.c_str(), finished.empty() ? "" : "\n");
        std::_Exit (128 + signal);
    }).detach();
}

void setInterruptFinisher (std::function<std::string()> finish)
{
    const std::lock_guard<std::mutex> lock (finisherMutex);
    finisher = std::move (finish);
}

void finishWithoutInterrupt (const std::function<void()>& work)
{
    const std::lock_guard<std::mutex> lock (finisherMutex);
    finisher = {};
    work();
}

void addTemporaryFile (const std::string& path)
{
    const std::lock_guard<std::recursive_mutex> lock (registryMutex);
    registry.insert (path);
}

void removeTemporaryFile (const std::string& path)
{
    const std::lock_guard<std::recursive_mutex> lock (registryMutex);
    std::remove (path.c_str());
    registry.erase (path);
}

std::unique_lock<std::recursive_mutex> holdCommits() { return std::unique_lock<std::recursive_mutex> (registryMutex); }

bool commitTemporaryFile (const std::string& path, const std::string& target)
{
    const std::lock_guard<std::recursive_mutex> lock (registryMutex);
    if (std::rename (path.c_str(), target.c_str()) != 0)
        return false;
    registry.erase (path);
    return true;
}
} // namespace movanta::render
