#pragma once

// A program started the way a shell starts it (default signal dispositions, nothing blocked), which
// the test can signal, and the events a test waits for instead of a time: the program's exit, a
// file appearing in a folder. Each wait has only a generous limit, which stops a hang and nothing
// else; a wait that reaches it reports failure, so the test says what did not happen. A signal
// that interrupts a wait resumes it, and a wait for a file ends early when the program that was
// to write it has ended.
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace movanta::test
{
// Against hangs only: no event a test waits for takes more than a fraction of this.
inline constexpr int hangLimitMilliseconds = 300 * 1000;

inline std::chrono::steady_clock::time_point hangLimitFromNow()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds (hangLimitMilliseconds);
}

// Waits until one of `descriptors` is readable (or closed), until `deadline` at the latest; a
// signal that interrupts the wait only resumes it. Returns the index of the first such descriptor,
// or -1 at the deadline or on an error.
inline int waitUntilReadable (std::vector<pollfd> descriptors, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();
        if (left < 0)
            return -1;
        const int ready = poll (descriptors.data(), descriptors.size(),
                                static_cast<int> (std::min<long long> (left, INT_MAX)));
        if (ready < 0 && errno != EINTR)
            return -1;
        for (size_t i = 0; ready > 0 && i < descriptors.size(); ++i)
            if (descriptors[i].revents != 0)
                return static_cast<int> (i);
    }
}

class SpawnedProgram
{
public:
    // Standard output goes to `standardOutput` (a descriptor the caller owns; -1 for /dev/null);
    // standard error is kept (its first megabyte) and returned by `errors()` once the program has
    // ended.
    SpawnedProgram (const juce::StringArray& command, int standardOutput = -1)
    {
        std::vector<std::string> arguments;
        for (const auto& argument : command)
            arguments.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back (argument.data());
        argv.push_back (nullptr);

        int errorPipe[2];
        if (pipe2 (errorPipe, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        if (standardOutput >= 0)
            posix_spawn_file_actions_adddup2 (&actions, standardOutput, STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, errorPipe[1], STDERR_FILENO);

        // A shell's child starts with every signal at its default and none blocked, whatever this
        // test program (or the framework in it) has ignored or blocked.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t all, none;
        sigfillset (&all);
        sigemptyset (&none);
        posix_spawnattr_setsigdefault (&attributes, &all);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        if (posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid = -1;
        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        close (errorPipe[1]);

        if (pid > 0 && ! watchForTheEnd())
        {
            ::kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
        if (pid <= 0)
        {
            close (errorPipe[0]);
            return;
        }
        fcntl (errorPipe[0], F_SETFL, O_NONBLOCK);
        errorReader = std::thread ([this, descriptor = errorPipe[0]] { readErrors (descriptor); });
    }

    ~SpawnedProgram()
    {
        if (pid > 0 && exitStatus < 0)
        {
            ::kill (pid, SIGKILL);
            waitForExit();
        }
        if (endDescriptor >= 0)
            close (endDescriptor);
    }

    // Started, and watched for its end (a program that cannot be watched is not left running).
    bool started() const { return pid > 0; }

    // Still running: started and not yet ended (an ended program is left for waitForExit to reap).
    bool running() const
    {
        if (pid <= 0 || exitStatus >= 0)
            return false;
        siginfo_t info {};
        return waitid (P_PID, static_cast<id_t> (pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    pid_t processId() const { return pid; }
    void signal (int number) const { ::kill (pid, number); }

    // A descriptor that turns readable when the program ends, for a test that waits for something
    // else and must stop waiting then.
    int endedDescriptor() const { return endDescriptor; }

    // The exit status as a shell reports it (128 + the signal for a program a signal ended), or -1
    // if the program did not end within the limit (the hang limit unless a test of these waits
    // gives a shorter one; the program is then killed), and -1 again from every later call.
    int waitForExit (std::chrono::milliseconds limit = std::chrono::milliseconds (hangLimitMilliseconds))
    {
        if (pid <= 0)
            return -1;
        if (exitStatus < 0)
        {
            endedInTime = waitUntilReadable ({ { endDescriptor, POLLIN, 0 } }, std::chrono::steady_clock::now() + limit)
                          == 0;
            if (! endedInTime)
                ::kill (pid, SIGKILL);
            rusage usage {};
            while (wait4 (pid, &waitStatus, 0, &usage) < 0 && errno == EINTR)
            {}
            peakMemory = usage.ru_maxrss;
            if (endWatcher.joinable())
                endWatcher.join();
            if (errorReader.joinable())
                errorReader.join();
            exitStatus = WIFSIGNALED (waitStatus) ? 128 + WTERMSIG (waitStatus) : WEXITSTATUS (waitStatus);
        }
        return endedInTime ? exitStatus : -1;
    }

    // The signal that ended the program, from its wait status (an exit status above 128 may also be
    // the program's own, as in exit(130)); 0 if it exited by itself or has not been waited for.
    int endingSignal() const { return exitStatus >= 0 && WIFSIGNALED (waitStatus) ? WTERMSIG (waitStatus) : 0; }

    // The most memory the program held at once (its peak resident set), in kilobytes; known once
    // it has ended.
    long peakMemoryKilobytes() const { return peakMemory; }

    // What the program wrote on standard error; complete once it has ended.
    juce::String errors() const
    {
        auto text = juce::String::fromUTF8 (errorText.data(), static_cast<int> (errorText.size()));
        if (errorBytesDropped > 0)
            text << "\n[" << static_cast<juce::int64> (errorBytesDropped) << " more bytes of standard error not kept]";
        return text;
    }

    SpawnedProgram (const SpawnedProgram&) = delete;
    SpawnedProgram& operator= (const SpawnedProgram&) = delete;

private:
    static constexpr size_t errorLimitBytes = 1 << 20;

    // The end is seen through the process's descriptor (Linux 5.3 on). Without one a thread waits
    // for the end, leaving the program for waitForExit to reap, and then closes a pipe whose other
    // end turns readable. False, with the reason on the test's standard error, if neither works.
    bool watchForTheEnd()
    {
        endDescriptor = static_cast<int> (syscall (SYS_pidfd_open, pid, 0));
        if (endDescriptor >= 0)
            return true;
        const auto noProcessDescriptor = errno;
        int ends[2];
        if (pipe2 (ends, O_CLOEXEC) != 0)
        {
            std::cerr << "cannot watch the program for its end: no process descriptor ("
                      << std::strerror (noProcessDescriptor) << ") and no pipe (" << std::strerror (errno) << ")\n";
            return false;
        }
        endDescriptor = ends[0];
        endWatcher = std::thread ([this, writeEnd = ends[1]] {
            siginfo_t info {};
            while (waitid (P_PID, static_cast<id_t> (pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR)
            {}
            close (writeEnd);
        });
        return true;
    }

    // Reads standard error until the program has ended and what it wrote is read: once it has
    // ended only what is in the pipe is read, as a child it left behind may hold the pipe open
    // for ever. What passes the limit is counted, not kept, so a program writing without end does
    // not fill the test's memory.
    void readErrors (int descriptor)
    {
        char chunk[4096];
        for (bool open = true, ended = false; open && ! ended;)
        {
            const int ready = waitUntilReadable ({ { descriptor, POLLIN, 0 }, { endDescriptor, POLLIN, 0 } },
                                                 std::chrono::steady_clock::time_point::max());
            ended = ready != 0;
            for (;;)
            {
                const auto got = read (descriptor, chunk, sizeof (chunk));
                if (got > 0)
                {
                    const auto kept = std::min (static_cast<size_t> (got),
                                                errorLimitBytes - std::min (errorLimitBytes, errorText.size()));
                    errorText.append (chunk, kept);
                    errorBytesDropped += static_cast<size_t> (got) - kept;
                }
                else if (got < 0 && errno == EINTR)
                    continue;
                else
                {
                    open = got != 0; // at the end of the pipe, every writer has closed it
                    break;
                }
            }
        }
        close (descriptor);
    }

    pid_t pid = -1;
    int exitStatus = -1;
    int waitStatus = 0;
    bool endedInTime = false;
    long peakMemory = 0;
    int endDescriptor = -1;
    std::thread endWatcher;
    std::string errorText;
    size_t errorBytesDropped = 0;
    std::thread errorReader;
};

// Waits until a file in `folder` that `wanted` accepts by its name is there (created, moved in or,
// for a test on what it holds, written to); returns its name, or an empty string if none was within
// the hang limit, or by the time `writer` (the program that was to make it, if given) had ended, or
// if the folder cannot be watched (the reason goes to the test's standard error).
inline juce::String waitForFileIn (const juce::File& folder, const std::function<bool (const juce::String&)>& wanted,
                                   const SpawnedProgram* writer = nullptr)
{
    const int watcher = inotify_init1 (IN_CLOEXEC);
    if (watcher < 0
        || inotify_add_watch (watcher, folder.getFullPathName().toRawUTF8(), IN_CREATE | IN_MOVED_TO | IN_MODIFY) < 0)
    {
        std::cerr << "cannot watch " << folder.getFullPathName() << " for files: " << std::strerror (errno) << "\n";
        if (watcher >= 0)
            close (watcher);
        return {};
    }

    // Watched first and looked for second, so that a file made in between is not missed.
    const auto lookIn = [&] {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            if (wanted (entry.getFile().getFileName()))
                return entry.getFile().getFileName();
        return juce::String();
    };
    auto found = lookIn();

    std::vector<pollfd> descriptors { { watcher, POLLIN, 0 } };
    if (writer != nullptr)
        descriptors.push_back ({ writer->endedDescriptor(), POLLIN, 0 });
    const auto deadline = hangLimitFromNow();
    alignas (inotify_event) char events[8192];
    while (found.isEmpty())
    {
        const int ready = waitUntilReadable (descriptors, deadline);
        if (ready == 1) // the writer has ended: what it made is there now or never
        {
            found = lookIn();
            break;
        }
        if (ready != 0)
            break;
        const auto length = read (watcher, events, sizeof (events));
        for (ssize_t at = 0; at < length;)
        {
            const auto* event = reinterpret_cast<const inotify_event*> (events + at);
            if (event->len > 0 && wanted (juce::String::fromUTF8 (event->name)))
                found = juce::String::fromUTF8 (event->name);
            at += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
        }
    }
    close (watcher);
    return found;
}
} // namespace movanta::test
