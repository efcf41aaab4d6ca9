// Checks the waits the program tests rely on (support/SpawnedProgram.h) where they could report a
// hang or a failure that did not happen, or never return: a program that writes without end on
// standard error keeps the first megabyte and the count of the rest, a child it leaves behind
// holding standard error open does not hold the wait for its end, a signal that interrupts the
// wait resumes it instead of ending it as a hang, an exit status above 128 is told from an end by a
// signal, and a second wait returns what the first did, a wait that reached its limit included. A test built on a wait that is wrong in these
// cases fails for the wrong reason, or passes when its program never ran.
#include "SpawnedProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

using movanta::test::SpawnedProgram;

namespace
{
// What a thread of this process is doing: the number of the system call it is in, or -1 if it is
// running; /proc/self/task/<thread>/syscall starts with that number.
long systemCallOf (pid_t thread)
{
    std::ifstream file ("/proc/self/task/" + std::to_string (thread) + "/syscall");
    std::string first;
    file >> first;
    return first == "running" ? -1 : std::strtol (first.c_str(), nullptr, 10);
}

// poll(), which the C library may make with either call.
bool inPoll (pid_t thread)
{
    const auto call = systemCallOf (thread);
    return call == SYS_poll || call == SYS_ppoll;
}

std::atomic<int> signalsHandled { 0 };

// Not yet ended (neither a zombie nor reaped).
bool alive (pid_t pid)
{
    siginfo_t info {};
    return waitid (P_PID, static_cast<id_t> (pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}
} // namespace

TEST (SpawnedProgram, KeepsTheFirstMegabyteOfStandardErrorAndCountsTheRest)
{
    // 3 000 000 bytes on standard error, all "x".
    SpawnedProgram program ({ "sh", "-c", "head -c 3000000 /dev/zero | tr '\\0' x >&2" });
    ASSERT_TRUE (program.started());
    ASSERT_EQ (program.waitForExit(), 0);
    const auto errors = program.errors();
    const auto note = juce::String ("\n[") + juce::String (3000000 - (1 << 20))
                      + " more bytes of standard error not kept]";
    ASSERT_TRUE (errors.endsWith (note)) << errors.getLastCharacters (100);
    const auto kept = errors.dropLastCharacters (note.length());
    EXPECT_EQ (kept.length(), 1 << 20);
    EXPECT_TRUE (kept.containsOnly ("x"));
}

TEST (SpawnedProgram, AChildLeftHoldingStandardErrorDoesNotHoldTheEnd)
{
    // The shell leaves a child behind that inherits its standard error and lives on, names it, and
    // ends. The wait returns with all the shell wrote; the child is then ended by its number.
    // However the test ends, the child it named is not left running.
    struct EndedOnLeaving
    {
        pid_t child = 0;
        ~EndedOnLeaving()
        {
            if (child > 0)
                ::kill (child, SIGKILL);
        }
    } leftBehind;
    SpawnedProgram program ({ "sh", "-c", "sleep 600 & echo $! >&2; echo ended >&2" });
    ASSERT_TRUE (program.started());
    const int status = program.waitForExit();
    const auto lines = juce::StringArray::fromLines (program.errors().trimEnd());
    leftBehind.child = static_cast<pid_t> (lines[0].getIntValue());
    EXPECT_EQ (status, 0);
    ASSERT_EQ (lines.size(), 2) << program.errors();
    EXPECT_EQ (lines[1], "ended");
    EXPECT_GT (leftBehind.child, 0);
}

TEST (SpawnedProgram, TheStatusTellsAnExitFromASignalAndStaysTheSame)
{
    // A shell's status is 128 + the signal for a program a signal ended, and a program may exit
    // with such a number itself; the wait status tells them apart. Every wait after the first
    // returns what the first did, a wait that reached its limit (here a short one) included.
    const struct
    {
        const char* script;
        int status, signal;
        std::chrono::milliseconds limit;
    } cases[] = {
        { "exit 3", 3, 0, std::chrono::milliseconds (movanta::test::hangLimitMilliseconds) },
        { "exit 130", 130, 0, std::chrono::milliseconds (movanta::test::hangLimitMilliseconds) },
        { "kill -TERM $$", 128 + SIGTERM, SIGTERM, std::chrono::milliseconds (movanta::test::hangLimitMilliseconds) },
        { "exec sleep 600", -1, SIGKILL, std::chrono::milliseconds (100) }, // killed at the limit
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.script);
        SpawnedProgram program ({ "sh", "-c", c.script });
        ASSERT_TRUE (program.started());
        EXPECT_EQ (program.waitForExit (c.limit), c.status);
        EXPECT_EQ (program.endingSignal(), c.signal);
        EXPECT_EQ (program.waitForExit(), c.status);
        EXPECT_EQ (program.endingSignal(), c.signal);
    }
}

TEST (SpawnedProgram, ASignalThatInterruptsTheWaitOnlyResumesIt)
{
    // The program waits for a line on a named pipe. A signal with a handler that does not restart
    // system calls reaches the test's thread while it waits for the program's end, which then
    // waits on; once it waits again the line is written, and the program's own status comes back.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("movanta-spawned-program-test", "");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("line").getFullPathName();
    ASSERT_EQ (mkfifo (fifo.toRawUTF8(), 0600), 0);

    struct sigaction interrupting
    {
    }, previous {};
    interrupting.sa_handler = [] (int) { ++signalsHandled; };
    sigemptyset (&interrupting.sa_mask);
    interrupting.sa_flags = 0; // no SA_RESTART: the wait's poll returns EINTR
    ASSERT_EQ (sigaction (SIGUSR1, &interrupting, &previous), 0);
    signalsHandled = 0;

    SpawnedProgram program ({ "sh", "-c", "read line < '" + fifo + "'; exit 7" });
    ASSERT_TRUE (program.started());
    const auto waiter = static_cast<pid_t> (syscall (SYS_gettid));
    const auto waiterThread = pthread_self();
    std::thread interrupter ([&] {
        // Each step waits for the waiting thread to be in its poll, or for the program to have
        // ended (a wait that gave up, killing it).
        const auto waitsInPoll = [&] {
            while (! inPoll (waiter) && alive (program.processId()))
                std::this_thread::yield();
        };
        waitsInPoll();
        pthread_kill (waiterThread, SIGUSR1); // it can only be in that poll: the program cannot end yet
        while (signalsHandled == 0)
            std::this_thread::yield();
        waitsInPoll();
        // Opened once the program has opened it to read (never, if it has been killed).
        int line = -1;
        while ((line = ::open (fifo.toRawUTF8(), O_WRONLY | O_NONBLOCK)) < 0 && alive (program.processId()))
            std::this_thread::yield();
        if (line >= 0)
        {
            EXPECT_EQ (write (line, "go\n", 3), 3);
            close (line);
        }
    });
    const int status = program.waitForExit();
    interrupter.join();
    sigaction (SIGUSR1, &previous, nullptr);
    folder.deleteRecursively();

    EXPECT_EQ (signalsHandled, 1);
    EXPECT_EQ (status, 7) << program.errors();
}
