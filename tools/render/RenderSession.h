#pragma once

#include "LabelRecord.h"
#include "RenderSettings.h"

#include <functional>
#include <string>

// One offline render: the processor driven block by block the way a host drives it, its input
// from a file or a built-in source, its output written to a WAV or FLAC, and optionally a plot of
// the pass, a snapshot of its window, and the ground truth over time that the engine publishes. Every file is written next to its target under a temporary
// name and renamed only when the whole render has succeeded, so a failure leaves nothing behind.
// Memory stays the same however long the render: the audio streams through, and the plot keeps a
// bounded history.
namespace movanta::render
{
// Told after every block: the fraction of the render done, 0..1, and the seconds of output written.
using RenderProgress = std::function<void (double fraction, double renderedSeconds)>;

struct RenderResult
{
    std::string summary;   // one line
    RenderedOutput output; // what the output's label tells: its length and every pass
};

// Told the result while the render's files are renamed into place, under holdCommits(): what it
// records of the render (a table's label of it) is then never out of step with the files, whenever
// an interrupt comes.
using RenderFinished = std::function<void (const RenderResult&)>;

// Returns the one-line summary and the output's passes; throws RenderError with a one-line reason on failure. Several
// renders may run at once on different threads, each with its own processor, as long as none
// asks for the editor snapshot, which needs the message thread.
RenderResult renderPass (const RenderSettings& settings, const RenderProgress& progress,
                         const RenderFinished& finished = {});
} // namespace movanta::render
