#pragma once

#include "RenderSettings.h"

#include <string>
#include <vector>

// The command line of movanta-render: every control in physical units with the plug-in's ranges
// and defaults, turned into raw parameter values by the inverse of the plug-in's mappings.
namespace movanta::render
{
struct CommandLine
{
    RenderSettings settings;
    bool helpRequested = false;
    std::string error; // one line, empty when the command line is usable
};

// Arguments without the program name.
CommandLine parseCommandLine (const std::vector<std::string>& arguments);

// Every option with its unit, range and default.
std::string helpText();

// The pass in words, for the plot's title: source, speed, closest distance, time to peak,
// microphone, direction and mode.
std::string passDescription (const RenderSettings& settings);
} // namespace movanta::render
