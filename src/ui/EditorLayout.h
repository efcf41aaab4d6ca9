#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where everything in the window goes, computed from the window's size alone: the header band,
// the four control panels, the 30 child controls and the caption strips painted beside them.
// The rectangle arithmetic is juce::Rectangle's own (its clamping and truncation are part of the
// result), which is why this unit speaks in framework rectangles.
namespace movanta::ui
{
using Rect = juce::Rectangle<int>;

struct EditorLayout
{
    Rect sourceSpeedSlider, accelerationSlider, distanceAttSlider, airEqSlider, temperatureSlider, humiditySlider,
        micDistanceSlider, micRotationSlider, timeToPeakSlider, gainSlider;
    Rect unitsBox, directionBox, micTypeBox;
    Rect signalButton, loopButton, timecodeButton, resetButton, nowButton, ttpUnitButton;
    // Under the microphone list, in the panel's free space: opens the ground's controls.
    Rect groundButton;
    Rect sourceSpeedValue, accelerationValue, distanceAttValue, airEqValue, temperatureValue, humidityValue,
        micDistanceValue, micRotationValue, timeToPeakValue, gainValue;

    // Title strip of each panel's large knob, left to right.
    std::array<Rect, 4> knobTitleAreas {};
    // Caption strips of the small knobs: acceleration, airEq, temperature, humidity, micRotation, gain.
    std::array<Rect, 6> captionAreas {};
};

EditorLayout computeEditorLayout (int width, int height);

// The header display's rectangle; it stays 190 high at every size the window allows.
Rect headerBounds (int width, int height);

// The four control panels under the header, left to right; the last takes the division's remainder.
std::array<Rect, 4> panelBounds (int width, int height);
} // namespace movanta::ui
