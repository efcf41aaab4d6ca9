/*
 * Computes the knob geometry that drawRotarySlider asks for on each paint. knobFrame gives the
 * centre and radius, knobTick gives each scale tick's angle, span and lit state, and pointOnKnob
 * turns an angle and distance into a point. No state is kept between calls.
 */
#include "ui/KnobGeometry.h"

#include <algorithm>
#include <cmath>

namespace movanta::ui
{
KnobFrame knobFrame (int x, int y, int width, int height) noexcept
{
    const float boundsWidth = std::max (static_cast<float> (width) - 12.0f, 0.0f);
    const float boundsHeight = std::max (static_cast<float> (height) - 12.0f, 0.0f);
    KnobFrame frame;
    frame.radius = std::min (boundsWidth, boundsHeight) / 2.0f;
    frame.centreX = static_cast<float> (x) + 6.0f + boundsWidth / 2.0f;
    frame.centreY = static_cast<float> (y) + 6.0f + boundsHeight / 2.0f;
    return frame;
}

KnobTick knobTick (int index, float radius, float sliderPos, float startAngle, float endAngle) noexcept
{
    // Ticks step in 1/22 of the sweep; even indices are long, so both end ticks are long.
    const float t = static_cast<float> (index) / static_cast<float> (knobTickCount - 1);
    const bool major = index % 2 == 0;
    const float length = major ? 7.0f : 4.0f;

    KnobTick tick;
    tick.angle = startAngle + t * (endAngle - startAngle);
    tick.outerDistance = radius + 8.0f;
    tick.innerDistance = tick.outerDistance - length;
    tick.thickness = major ? 1.6f : 1.0f;
    // At position 0.5 the ticks with k/22 ≤ 0.501 are lit, which is indices 0 to 11, or 12 ticks.
    tick.lit = t <= sliderPos + 0.001f;
    return tick;
}

int litKnobTicks (float sliderPos) noexcept
{
    int lit = 0;
    for (int i = 0; i < knobTickCount; ++i)
        lit += knobTick (i, 0.0f, sliderPos, 0.0f, 1.0f).lit ? 1 : 0;
    return lit;
}

float knobRingThickness (int sliderWidth) noexcept { return sliderWidth > 100 ? 2.2f : 1.6f; }

KnobPoint pointOnKnob (const KnobFrame& frame, float angle, float distance) noexcept
{
    // Screen y grows downward, so angle 0 points straight up and π/2 points right.
    return { frame.centreX + distance * std::sin (angle), frame.centreY - distance * std::cos (angle) };
}
} // namespace movanta::ui
