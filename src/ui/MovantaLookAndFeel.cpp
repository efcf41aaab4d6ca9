/*
 * Overrides the drawing callbacks that the framework calls while painting popup menus, combo
 * boxes, rotary sliders and call-out boxes. Each draws from its arguments, the palette's constants
 * and the component's ID, which picks the accent through roleColour. The knob's geometry comes
 * from the KnobGeometry functions. styleValueLabel sets a label's colours and font directly, and
 * positionComboBoxText lets LookAndFeel_V4 place the label before it relaxes the label's squeeze
 * limit.
 */
#include "ui/MovantaLookAndFeel.h"

#include "ui/Fonts.h"
#include "ui/KnobGeometry.h"
#include "ui/Palette.h"

using namespace movanta::ui::palette;
using movanta::ui::font;

namespace
{
// The component ID is the only per-control input to the accent, so setting an ID such as "red"
// recolours that control's knob or chevron.
juce::Colour roleColour (const juce::Component& component) { return accentForRole (component.getComponentID()); }
} // namespace

void MovantaLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Shrinking by 1.4 keeps the body, drawn at 0.7, inside the menu's bounds.
    const float w = juce::jmax (static_cast<float> (width) - 1.4f, 0.0f);
    const float h = juce::jmax (static_cast<float> (height) - 1.4f, 0.0f);

    // The shadow goes first, one pixel lower, so the body covers it except for a sliver along the
    // bottom.
    g.setColour (withAlphaByte (juce::Colours::black, 0x17));
    g.fillRoundedRectangle (0.7f, 1.7f, w, h, 12.0f);
    g.setColour (withAlphaByte (doctorPanel, 0xFC));
    g.fillRoundedRectangle (0.7f, 0.7f, w, h, 12.0f);
    g.setColour (doctorPanelStroke);
    // The outline sits 0.5 further in than the body, so its 1-pixel stroke stays on the body's
    // edge.
    g.drawRoundedRectangle (1.2f, 1.2f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 12.0f, 1.0f);
}

void MovantaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool,
                                            const juce::String& text, const juce::String&, const juce::Drawable*,
                                            const juce::Colour*)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // A separator is a 1-pixel hairline at mid-height with 10-pixel margins, and it has no text.
    if (isSeparator)
    {
        g.setColour (withAlphaByte (ink, 0x1F));
        g.fillRect (x + 10, y + h / 2, w - 20, 1);
        return;
    }

    // Only active items light up under the mouse; disabled ones stay plain.
    if (isActive && isHighlighted)
    {
        g.setColour (withAlphaByte (ink, 0x12));
        g.fillRoundedRectangle (static_cast<float> (x + 5), static_cast<float> (y + 2),
                                static_cast<float> (juce::jmax (w - 10, 0)), static_cast<float> (juce::jmax (h - 4, 0)),
                                8.0f);
    }

    if (isTicked)
    {
        g.setColour (withAlphaByte (blue, 0xEB));
        // The 5.6-pixel dot spans x + 9 to x + 14.6, inside the 24-pixel indent that the text
        // starts after.
        g.fillEllipse (static_cast<float> (x + 9), static_cast<float> (y + h / 2) - 2.8f, 5.6f, 5.6f);
    }

    // Disabled text is drawn at opacity 0x5C and active text at 0xF0. The passed text colour,
    // shortcut, icon and submenu flag are not drawn.
    g.setColour (withAlphaByte (ink, isActive ? 0xF0 : 0x5C));
    g.setFont (font (13.0f, juce::Font::bold));
    // The width leaves 24 pixels on each side; the final true lets overlong text end in an
    // ellipsis.
    g.drawText (text,
                juce::Rectangle<float> (static_cast<float> (x + 24), static_cast<float> (y),
                                        static_cast<float> (juce::jmax (w - 48, 0)),
                                        static_cast<float> (juce::jmax (h, 0))),
                juce::Justification::centredLeft, true);
}

// No border: the items run to the edge of the rounded menu body.
int MovantaLookAndFeel::getPopupMenuBorderSize() { return 0; }

int MovantaLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) { return 0; }

void MovantaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    const float w = static_cast<float> (width), h = static_cast<float> (height);

    // A disabled box's fill drops to opacity 0x8A. The button arguments are ignored, and the
    // chevron is drawn 13 pixels in from the right edge.
    g.setColour (withAlphaByte (juce::Colours::white, box.isEnabled() ? 0xEB : 0x8A));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 10.0f);
    g.setColour (doctorPanelStroke);
    g.drawRoundedRectangle (0.85f, 0.85f, juce::jmax (w - 1.7f, 0.0f), juce::jmax (h - 1.7f, 0.0f), 10.0f, 0.9f);

    const float cx = w - 13.0f, cy = 0.52f * h;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
    chevron.lineTo (cx, cy + 3.0f);
    chevron.lineTo (cx + 4.0f, cy - 2.0f);
    g.setColour (withAlphaByte (roleColour (box), 0xC7));
    g.strokePath (chevron, juce::PathStrokeType (1.7f));
}

void MovantaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    using namespace movanta::ui;
    const auto accent = roleColour (slider);
    const auto frame = knobFrame (x, y, width, height);
    const float r = frame.radius, cx = frame.centreX, cy = frame.centreY;
    const juce::Rectangle<float> knob (cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Paint order is the shadow, the ticks, the body, the accent ring, then the pointer. The body
    // covers the shadow except for a 3-pixel crescent below.
    g.setColour (withAlphaByte (juce::Colours::black, 0x2E));
    g.fillEllipse (knob.translated (0.0f, 3.0f));

    for (int i = 0; i < knobTickCount; ++i)
    {
        const auto tick = knobTick (i, r, pos, startAngle, endAngle);
        const auto inner = pointOnKnob (frame, tick.angle, tick.innerDistance);
        const auto outer = pointOnKnob (frame, tick.angle, tick.outerDistance);
        g.setColour (withAlphaByte (accent, tick.lit ? 0xB8 : 0x2E));
        g.drawLine (inner.x, inner.y, outer.x, outer.y, tick.thickness);
    }

    // A knob too small for a body (radius 0) keeps only its ticks and ring.
    if (r > 0.0f)
    {
        juce::ColourGradient body (juce::Colour (0xFFF8F9F7), cx - r, cy - r, juce::Colour (0xFFC5CDCC), cx + r, cy + r,
                                   false);
        body.addColour (0.52, juce::Colour (0xFFE5EBE9));
        g.setGradientFill (body);
        g.fillEllipse (knob);

        g.setColour (juce::Colour (0xFFAEB7B7));
        g.drawEllipse (knob, 1.4f);
    }

    g.setColour (withAlphaByte (accent, 0xB2));
    g.drawEllipse (knob.expanded (3.0f), knobRingThickness (width));

    // Same formula as the tick angles, so the pointer lines up with the last lit tick.
    const float pointerAngle = startAngle + pos * (endAngle - startAngle);
    juce::Path pointer;
    // The bar is built pointing up from the origin, 4 wide, from 0.63r to about 0.18r from the
    // centre, then rotated and moved to the centre. With r = 40 it runs from 25.2 to about 7.1
    // pixels out.
    pointer.addRoundedRectangle (-2.0f, -0.63f * r, 4.0f, 0.63f * r * 0.72f, 2.0f, 2.0f, true, true, true, true);
    pointer.applyTransform (juce::AffineTransform::rotation (pointerAngle).translated (cx, cy));
    g.setColour (withAlphaByte (ink, 0x94));
    g.fillPath (pointer);
}

void MovantaLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                   juce::Image&)
{
    g.setColour (withAlphaByte (juce::Colours::black, 0x26));
    // The call-out's shadow is its own path shifted 2 pixels down, painted before the fill and the
    // outline.
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 2.0f));
    g.setColour (doctorPanel);
    g.fillPath (path);
    g.setColour (doctorPanelStroke);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void movanta::ui::styleValueLabel (juce::Label& label, float fontHeight)
{
    // Each call overwrites the label's colours, so a value plate looks the same wherever it is
    // styled.
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, paper);
    label.setColour (juce::Label::backgroundColourId, withAlphaByte (softInk, 0xB8));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x61FFFFFF));
    label.setFont (font (fontHeight, juce::Font::bold));

    // The small labels are narrow (49 pixels at the smallest window): the longest texts, such as
    // "100.0 % Wet", squeeze to fit rather than lose their unit to an ellipsis, even in the wider
    // sans-serif fonts some Linux desktops fall back to.
    label.setMinimumHorizontalScale (0.45f);
}

// A name a little too long for its box (the binaural entry's) is narrowed to fit rather than cut
// short; names that fit are drawn as before.
void MovantaLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Bounds and font come from LookAndFeel_V4 unchanged; only the minimum horizontal scale is set
    // afterwards.
    LookAndFeel_V4::positionComboBoxText (box, label);
    label.setMinimumHorizontalScale (0.5f);
}
