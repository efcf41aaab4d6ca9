#pragma once

#include "RenderSettings.h"

#include <string>

// A batch: every input rendered with the same settings to its own file in the output folder,
// several at once, each render with its own processor on its own thread. One progress bar covers
// the batch; each file gets a summary line on standard output as it completes, or one line on
// standard error when it fails, and the others go on. As in a single render, a file that fails
// leaves nothing behind.
namespace movanta::render
{
// Returns the exit status: 0 when every input was rendered, 1 when any failed. With a `labelsPath`,
// writes a label record for every output rendered, in the order of the inputs.
int renderBatch (const RenderSettings& settings, const BatchSettings& batch, const std::string& labelsPath);

// A settings table, or the shard of it this run renders, as a batch: rows that did not pass their
// check are reported first, with their row and column, and the others are rendered. Writes the
// table to --manifest-out before it renders.
int renderTable (const TableSettings& table, const std::string& labelsPath);
} // namespace movanta::render
