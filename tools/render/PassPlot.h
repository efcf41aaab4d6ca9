#pragma once

#include "PassHistory.h"

#include <juce_graphics/juce_graphics.h>

// The picture of a pass over time, drawn from the readouts the plug-in published block by block
// (or, for a long render, the range they spanned over neighbouring blocks):
// speed, pitch change, gain change, position, the source's direction for a multichannel render,
// and the input and output levels, one panel each on a shared time axis, with every closest
// approach marked.
namespace movanta::render
{
inline constexpr int plotWidth = 1200;
inline constexpr int plotHeight = 900;

struct PlotDescription
{
    juce::String title;  // what was rendered, for the top line
    bool metric = false; // km/h and metres instead of mph and feet
    // A surround or Ambisonic render: a panel shows the source's direction over the pass, and the
    // levels show the loudest output channel instead of left and right.
    bool multichannel = false;
};

juce::Image drawPassPlot (const std::vector<ReadoutRange>& history, const PassTiming& timing,
                          const PlotDescription& description);
} // namespace movanta::render
