#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's named colours: a light "paper" window with dark ink, a dark header display and one
// accent per control group. Each including file gets its own constant copies (namespace-scope
// const objects have internal linkage), so nothing can change them after start-up.
namespace movanta::ui::palette
{
const juce::Colour paper { 0xFFE7EBE9 };
const juce::Colour doctorPanel { 0xFFF7F8F4 };
const juce::Colour doctorPanelStroke { 0x2C1E2530 };
const juce::Colour ink { 0xFF172024 };
const juce::Colour softInk { 0xFF596366 };
const juce::Colour displayBg { 0xFF151719 };
const juce::Colour displayPanel { 0xFF101315 };
const juce::Colour blue { 0xFF1D6BFF };
const juce::Colour green { 0xFF8CCF1F };
const juce::Colour cyan { 0xFF16D3E4 };
const juce::Colour magenta { 0xFFBD44D9 };
const juce::Colour red { 0xFFEF3C32 };

// The accent a control draws with, chosen by its component ID. Only the exact, case-sensitive
// role names count; every other ID, the empty one included, gets the default blue.
inline juce::Colour accentForRole (const juce::String& componentId)
{
    if (componentId == "green")
        return green;
    if (componentId == "cyan")
        return cyan;
    if (componentId == "magenta")
        return magenta;
    if (componentId == "red")
        return red;
    return blue;
}

// Shades are written with byte opacities (0x00 to 0xFF), so that a test can rebuild the exact colour
// a pixel should have.
inline juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}
} // namespace movanta::ui::palette
