#pragma once

#include "RenderSettings.h"

#include <string>

// A render's pass in words.
namespace movanta::render
{
// For the plot's title: source, speed, closest distance, time to peak, microphone, direction and mode.
std::string passDescription (const RenderSettings& settings);

// Every setting of the render, each control in the units the plug-in shows it in, for the output
// file's comment: what a sound designer needs to render the same pass again.
std::string passSettingsText (const RenderSettings& settings, double sampleRate);
} // namespace movanta::render
