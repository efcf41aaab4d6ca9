#pragma once

// A program started the way a shell starts it (default signal dispositions, nothing blocked), which
// the test can signal, and the events a test waits for instead of a time: the program's exit, a
// file appearing in a folder. Each wait has only a generous limit, which stops a hang and nothing
// else; a wait that reaches it reports failure, so the test says what did not happen.
#include <juce_core/juce_core.h>

#include <functional>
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

class SpawnedProgram
{
public:
    // Standard output goes to `standardOutput` (a descriptor the caller owns; -1 for /dev/null);
    // standard error is kept and returned by `errors()` once the program has ended.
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

        errorReader = std::thread ([this, descriptor = errorPipe[0]] {
            char chunk[4096];
            for (ssize_t got; (got = read (descriptor, chunk, sizeof (chunk))) != 0;)
                if (got > 0)
                    errorText.append (chunk, static_cast<size_t> (got));
                else if (errno != EINTR)
                    break;
            close (descriptor);
        });
    }

    ~SpawnedProgram()
    {
        if (pid > 0 && exitStatus < 0)
        {
            ::kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        if (errorReader.joinable())
            errorReader.join();
    }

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

    // The exit status as a shell reports it (128 + the signal for a program a signal ended), or -1
    // if the program did not end within the hang limit (it is then killed).
    int waitForExit()
    {
        if (pid <= 0)
            return -1;
        if (exitStatus >= 0)
            return exitStatus;
        const int processDescriptor = static_cast<int> (syscall (SYS_pidfd_open, pid, 0));
        pollfd ended { processDescriptor, POLLIN, 0 };
        const bool endedInTime = processDescriptor >= 0 && poll (&ended, 1, hangLimitMilliseconds) == 1;
        if (processDescriptor >= 0)
            close (processDescriptor);
        if (! endedInTime)
            ::kill (pid, SIGKILL);
        int status = 0;
        rusage usage {};
        wait4 (pid, &status, 0, &usage);
        peakMemory = usage.ru_maxrss;
        if (errorReader.joinable())
            errorReader.join();
        exitStatus = WIFSIGNALED (status) ? 128 + WTERMSIG (status) : WEXITSTATUS (status);
        return endedInTime ? exitStatus : -1;
    }

    // The most memory the program held at once (its peak resident set), in kilobytes; known once
    // it has ended.
    long peakMemoryKilobytes() const { return peakMemory; }

    // What the program wrote on standard error; complete once it has ended.
    juce::String errors() const
    {
        return juce::String::fromUTF8 (errorText.data(), static_cast<int> (errorText.size()));
    }

    SpawnedProgram (const SpawnedProgram&) = delete;
    SpawnedProgram& operator= (const SpawnedProgram&) = delete;

private:
    pid_t pid = -1;
    int exitStatus = -1;
    long peakMemory = 0;
    std::string errorText;
    std::thread errorReader;
};

// Waits until a file in `folder` that `wanted` accepts by its name is there (created, moved in or,
// for a test on what it holds, written to); returns its name, or an empty string if none was within
// the hang limit.
inline juce::String waitForFileIn (const juce::File& folder, const std::function<bool (const juce::String&)>& wanted)
{
    const int watcher = inotify_init1 (IN_CLOEXEC);
    if (watcher < 0)
        return {};
    inotify_add_watch (watcher, folder.getFullPathName().toRawUTF8(), IN_CREATE | IN_MOVED_TO | IN_MODIFY);

    // Watched first and looked for second, so that a file made in between is not missed.
    juce::String found;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (wanted (entry.getFile().getFileName()))
            found = entry.getFile().getFileName();

    alignas (inotify_event) char events[8192];
    pollfd readable { watcher, POLLIN, 0 };
    while (found.isEmpty() && poll (&readable, 1, hangLimitMilliseconds) == 1)
    {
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
