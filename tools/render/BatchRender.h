#pragma once

#include "RenderSettings.h"

// A batch: every input rendered with the same settings to its own file in the output folder,
// several at once, each render with its own processor on its own thread. One progress bar covers
// the batch; each file gets a summary line on standard output as it completes, or one line on
// standard error when it fails, and the others go on. As in a single render, a file that fails
// leaves nothing behind.
namespace movanta::render
{
// Returns the exit status: 0 when every input was rendered, 1 when any failed.
int renderBatch (const RenderSettings& settings, const BatchSettings& batch);
} // namespace movanta::render
