#pragma once

#include "RenderSettings.h"

#include <string>

// One offline render: the processor driven block by block the way a host drives it, its input
// from a file or a built-in source, its output written to a WAV, and optionally a plot of the pass
// and a snapshot of its window. Every file is written next to its target under a temporary name and
// renamed only when the whole render has succeeded, so a failure leaves nothing behind.
namespace movanta::render
{
// Returns the one-line summary; throws RenderError with a one-line reason on failure.
std::string renderPass (const RenderSettings& settings);
} // namespace movanta::render
