#pragma once

#include <chrono>
#include <cstdio>

// A one-line progress bar on standard error, for renders long enough to wait for. It appears only
// when standard error is a terminal and the render has taken more than a second, so quick renders,
// scripts and logs see nothing of it.
namespace movanta::render
{
class ProgressBar
{
public:
    explicit ProgressBar (std::FILE* stream = stderr);
    ~ProgressBar();

    // fraction of the render done, 0..1; renderedSeconds of output written so far.
    void update (double fraction, double renderedSeconds);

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
