#pragma once

// Drawing coordinates of a rotary knob: its body inside the slider's bounds, the 23-tick scale
// around it (every second tick long), the accent ring and the pointer. Angles are radians
// clockwise from twelve o'clock, as the framework passes them.
namespace movanta::ui
{
constexpr int knobTickCount = 23;

struct KnobFrame
{
    float centreX = 0.0f, centreY = 0.0f;
    float radius = 0.0f; // 0 when the slider is 12 pixels or less across
};

KnobFrame knobFrame (int x, int y, int width, int height) noexcept;

struct KnobTick
{
    float angle = 0.0f;
    float innerDistance = 0.0f, outerDistance = 0.0f; // from the knob's centre
    float thickness = 0.0f;
    bool lit = false;
};

// A tick is lit up to the knob's position; the small tolerance keeps the tick under the pointer
// lit when the position lands a rounding error short of it.
KnobTick knobTick (int index, float radius, float sliderPos, float startAngle, float endAngle) noexcept;

int litKnobTicks (float sliderPos) noexcept;

// A wide knob gets a heavier ring so it reads at the same weight as the small ones.
float knobRingThickness (int sliderWidth) noexcept;

struct KnobPoint
{
    float x = 0.0f, y = 0.0f;
};

KnobPoint pointOnKnob (const KnobFrame& frame, float angle, float distance) noexcept;
} // namespace movanta::ui
