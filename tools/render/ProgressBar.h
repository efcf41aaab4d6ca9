#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// A one-line progress bar on standard error, for renders long enough to wait for (one bar for a
// whole batch). It appears only when standard error is a terminal and the work has taken more than
// a second, so quick renders, scripts and logs see nothing of it.
namespace movanta::render
{
class ProgressBar
{
public:
    explicit ProgressBar (std::FILE* stream = stderr);
    ~ProgressBar();

    // fraction of the work done, 0..1; detail says how far in words ("12.0 s rendered").
    void update (double fraction, const std::string& detail);

    // Removes the bar from the terminal line.
    void finish();

private:
    std::FILE* stream;
    bool isTerminal;
    bool shown = false;
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point lastDrawn;
};
} // namespace movanta::render
