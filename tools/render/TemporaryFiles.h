#pragma once

#include <functional>
#include <mutex>
#include <string>

// Every output is written under a temporary name and renamed into place once complete. This
// registry knows the temporary files that exist, so that every way out removes them: a failed
// render (OutputFile's destructor), and Ctrl-C, SIGTERM or a closed terminal, which would otherwise
// leave a file of any size behind.
namespace movanta::render
{
// Call first thing in main, before any thread starts: the three signals are then taken by one
// thread of their own, which removes the temporary files and ends the program with 128 + signal.
// A closed pipe (SIGPIPE) and a file-size limit (SIGXFSZ) would kill the program as abruptly: they
// are ignored, so that the write fails (EPIPE, EFBIG) and the run ends through the ordinary
// clean-up and message.
void removeTemporaryFilesOnInterrupt();

// What an interrupt finishes before it removes the temporary files (a table's labels of the rows
// already rendered): run at most once, returning a line for standard error (empty: none). A run
// sets it while it renders and clears it (an empty function) before it goes.
void setInterruptFinisher (std::function<std::string()> finish);

// The run's own last writes, which an interrupt waits for instead of racing them; the finisher is
// cleared first, since the work makes it unnecessary.
void finishWithoutInterrupt (const std::function<void()>& work);

void addTemporaryFile (const std::string& path);

// Deletes the file and forgets it.
void removeTemporaryFile (const std::string& path);

// Held while a render renames its files into place and its run records that they are finished: an
// interrupt takes the same hold before its finisher looks at what is finished, so the two never
// disagree. The holder may commit, add and remove files meanwhile.
std::unique_lock<std::recursive_mutex> holdCommits();

// Renames the file to its target and forgets it; an interrupt never comes between the two.
// Returns false when the rename fails (the file is then still registered).
bool commitTemporaryFile (const std::string& path, const std::string& target);
} // namespace movanta::render
