#pragma once

#include "RenderSettings.h"

#include <string>

// What a table or batch run checks and writes before anything renders, so that an output it cannot
// make fails at once, with one line, rather than after the renders: the renderer and the Python
// module's Dask recipe both run these.
namespace movanta::render
{
// Throws RenderError when `path` is given and is not an existing folder; `option` names it ("--track").
void requireFolder (const std::string& path, const char* option);

// Refuses a --track that is not an existing folder, and writes the table to --manifest-out. Throws
// RenderError.
void prepareTable (const TableSettings& table);
} // namespace movanta::render
