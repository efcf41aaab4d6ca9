#pragma once

#include "RenderSettings.h"

#include <functional>
#include <string>

// One offline render: the processor driven block by block the way a host drives it, its input
// from a file or a built-in source, its output written to a WAV or FLAC, and optionally a plot of
// the pass and a snapshot of its window. Every file is written next to its target under a temporary
// name and renamed only when the whole render has succeeded, so a failure leaves nothing behind.
// Memory stays the same however long the render: the audio streams through, and the plot keeps a
// bounded history.
namespace movanta::render
{
// Told after every block: the fraction of the render done, 0..1, and the seconds of output written.
using RenderProgress = std::function<void (double fraction, double renderedSeconds)>;

// Returns the one-line summary; throws RenderError with a one-line reason on failure. Several
// renders may run at once on different threads, each with its own processor, as long as none
// asks for the editor snapshot, which needs the message thread.
std::string renderPass (const RenderSettings& settings, const RenderProgress& progress);
} // namespace movanta::render
