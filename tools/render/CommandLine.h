#pragma once

#include "RenderSettings.h"

#include <optional>
#include <string>
#include <vector>

// The command line of movanta-render read into settings: every control in physical units with the
// plug-in's ranges and defaults, turned into raw parameter values by the inverse of the plug-in's
// mappings. A settings table's rows are read as the command line is, each with the command line's
// options as its defaults.
namespace movanta::render
{
struct CommandLine
{
    RenderSettings settings;            // a batch renders each input with these, its input and output filled in
    std::optional<BatchSettings> batch; // present when the outputs go to a folder
    std::optional<TableSettings> table; // present for --manifest or --count
    std::string labelsPath;             // empty: no labels
    bool helpRequested = false;
    std::vector<std::string> warnings; // lines for standard error: the command line works, but not as it reads
    std::string error;                 // one line, empty when the command line is usable
};

// Arguments without the program name.
CommandLine parseCommandLine (const std::vector<std::string>& arguments);
} // namespace movanta::render
