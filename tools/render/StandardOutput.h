#pragma once

#include <string>

// The renderer's results on standard output. Its reader may go away (`movanta-render ... | head`):
// SIGPIPE is ignored, so the write fails instead of killing the program, and the failure ends the
// run through the ordinary clean-up, with a message on standard error.
namespace movanta::render
{
// Writes the line and flushes it; throws RenderError with the system's reason when it cannot.
void writeLine (const std::string& line);
} // namespace movanta::render
