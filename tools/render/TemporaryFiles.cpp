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
std::mutex registryMutex;
std::set<std::string> registry;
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
        // Held until the end: no render can commit or add a file once the removal has begun.
        registryMutex.lock();
        for (const auto& path : registry)
            std::remove (path.c_str());
        std::fprintf (stderr, "%smovanta-render: interrupted; no unfinished file left behind\n",
                      isatty (STDERR_FILENO) != 0 ? "\r\033[K" : "");
        std::_Exit (128 + signal);
    }).detach();
}

void addTemporaryFile (const std::string& path)
{
    const std::lock_guard<std::mutex> lock (registryMutex);
    registry.insert (path);
}

void removeTemporaryFile (const std::string& path)
{
    const std::lock_guard<std::mutex> lock (registryMutex);
    std::remove (path.c_str());
    registry.erase (path);
}

bool commitTemporaryFile (const std::string& path, const std::string& target)
{
    const std::lock_guard<std::mutex> lock (registryMutex);
    if (std::rename (path.c_str(), target.c_str()) != 0)
        return false;
    registry.erase (path);
    return true;
}
} // namespace movanta::render
