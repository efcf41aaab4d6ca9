/*
 * Draws a one-line text bar that rewrites itself in place with a carriage return. update draws
 * only on a terminal, only after a second since construction, and at most once per redraw
 * interval. finish erases the line, and the destructor calls it so the bar never outlives the
 * object.
 */
#include "ProgressBar.h"

#include <algorithm>
#include <unistd.h>

namespace movanta::render
{
namespace
{
constexpr auto delayBeforeShowing = std::chrono::seconds (1);
constexpr auto redrawInterval = std::chrono::milliseconds (100);
constexpr int barWidth = 40;
} // namespace

ProgressBar::ProgressBar (std::FILE* streamToUse)
    : stream (streamToUse), isTerminal (isatty (fileno (streamToUse)) != 0), started (std::chrono::steady_clock::now()),
      lastDrawn (started)
{}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update (double fraction, const std::string& detail)
{
    if (! isTerminal)
        return;

    const auto now = std::chrono::steady_clock::now();
    // The interval check applies only once the bar is shown, so the first draw after the delay is
    // never held back.
    if (now - started < delayBeforeShowing || (shown && now - lastDrawn < redrawInterval))
        return;

    fraction = std::clamp (fraction, 0.0, 1.0);
    // For example, 0.25 gives 10 '#' marks, 30 dots and "25%".
    const int filled = static_cast<int> (fraction * barWidth);
    const std::string bar = std::string (static_cast<size_t> (filled), '#')
                            + std::string (static_cast<size_t> (barWidth - filled), '.');
    // ESC [K clears the rest of the line, so a shorter detail leaves no trailing text.
    std::fprintf (stream, "\r[%s] %3d%%  %s\033[K", bar.c_str(), static_cast<int> (fraction * 100.0), detail.c_str());
    std::fflush (stream);
    shown = true;
    lastDrawn = now;
}

void ProgressBar::finish()
{
    if (! shown)
        return;
    std::fprintf (stream, "\r\033[K");
    std::fflush (stream);
    // Cleared so that a second finish, such as the destructor's, writes nothing.
    shown = false;
}
} // namespace movanta::render
