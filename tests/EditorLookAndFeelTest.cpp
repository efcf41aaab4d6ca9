// Checks the custom drawing through the look-and-feel itself: a knob's accent follows its role
// (only the four exact role names, everything else blue), its scale lights the ticks up to its
// position, a knob too small for a body still draws its ring, combo boxes dim inside a disabled parent, and popup menu items
// draw their highlight, tick dot and separator where they belong. A wrong accent or a dark tick
// misleads a user about which group a control belongs to or where it stands.
#include "EditorTestFixture.h"
#include "ui/KnobGeometry.h"
#include "ui/Palette.h"

using movanta::test::colourNear;
using movanta::test::saveArtefact;
namespace palette = movanta::ui::palette;
namespace ui = movanta::ui;

namespace
{
constexpr float startAngle = 3.7070792f;
constexpr float endAngle = 8.859291f;

struct Knob
{
    MovantaLookAndFeel lookAndFeel;
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };

    Knob (const juce::String& role, int width, int height)
    {
        slider.setLookAndFeel (&lookAndFeel);
        slider.setComponentID (role);
        slider.setRange (0.0, 1.0);
        slider.setRotaryParameters (startAngle, endAngle, true);
        slider.setSize (width, height);
    }

    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Image paintAt (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        return slider.createComponentSnapshot (slider.getLocalBounds(), true, 1.0f);
    }
};
} // namespace

TEST (EditorLookAndFeel, KnobAccentFollowsItsExactRole)
{
    const struct
    {
        const char* role;
        juce::Colour accent;
    } cases[] = {
        { "green", palette::green }, { "cyan", palette::cyan },   { "magenta", palette::magenta },
        { "red", palette::red },     { "", palette::blue },       { "Green", palette::blue },
        { "RED", palette::blue },    { "purple", palette::blue },
    };
    for (const auto& c : cases)
    {
        Knob knob (c.role, 112, 112);
        const auto image = knob.paintAt (1.0);
        // The top of the accent ring, 3 outside the 50-pixel body: nothing else is drawn there.
        EXPECT_TRUE (colourNear (image.getPixelAt (56, 3), c.accent)) << "role \"" << c.role << "\"";
    }
}

TEST (EditorLookAndFeel, ScaleLightsTheTicksUpToThePosition)
{
    Knob knob ("cyan", 160, 120);
    const auto frame = ui::knobFrame (0, 0, 160, 120);
    const auto allDark = knob.paintAt (0.0);
    const auto allLit = knob.paintAt (1.0);

    for (const double position : { 0.25, 0.5, 0.8 })
    {
        const auto image = knob.paintAt (position);
        // Long ticks, sampled outside the ring: lit ones look as at full scale, the rest as at zero.
        for (int i = 2; i < ui::knobTickCount; i += 2)
        {
            const auto tick = ui::knobTick (i, frame.radius, static_cast<float> (position), startAngle, endAngle);
            const auto point = ui::pointOnKnob (frame, tick.angle, frame.radius + 6.0f);
            const int x = static_cast<int> (point.x), y = static_cast<int> (point.y);
            const auto& reference = tick.lit ? allLit : allDark;
            EXPECT_EQ (image.getPixelAt (x, y), reference.getPixelAt (x, y)) << "tick " << i << " at " << position;
            EXPECT_NE (allLit.getPixelAt (x, y), allDark.getPixelAt (x, y))
                << "tick " << i << " is not where it is sampled";
        }
    }
}

TEST (EditorLookAndFeel, KnobTooSmallForABodyKeepsItsRingAndTicks)
{
    Knob tiny ("red", 12, 12);
    const auto image = tiny.paintAt (0.5);
    // Ring of diameter 6 about the centre (6, 6): its left edge is 3 from the centre.
    EXPECT_TRUE (colourNear (image.getPixelAt (3, 6), palette::red));
    EXPECT_GT (image.getPixelAt (3, 6).getAlpha(), 0x40);
}

TEST (EditorLookAndFeel, ComboBoxDimsInsideADisabledParent)
{
    MovantaLookAndFeel lookAndFeel;
    juce::Component parent;
    juce::ComboBox box;
    parent.setLookAndFeel (&lookAndFeel);
    parent.addAndMakeVisible (box);
    parent.setSize (200, 40);
    box.setBounds (0, 0, 134, 25);
    box.setComponentID ("magenta");

    const auto fillAlpha = [&box] {
        return box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f).getPixelAt (4, 12).getAlpha();
    };
    EXPECT_NEAR (fillAlpha(), 0xEB, 1);
    parent.setEnabled (false);
    EXPECT_TRUE (box.isEnabled() == false);
    EXPECT_NEAR (fillAlpha(), 0x8A, 1);
    parent.setLookAndFeel (nullptr);
}

TEST (EditorLookAndFeel, PopupMenuItemsAndBackground)
{
    MovantaLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 0);
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSizeWithOptions (juce::PopupMenu::Options()), 0);

    juce::Image image (juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, 200, 120);
        lookAndFeel.drawPopupMenuItem (g, { 0, 6, 200, 24 }, false, true, true, true, false, "Stereo (ORTF)", "Ctrl+O",
                                       nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 30, 200, 24 }, false, true, false, false, true, "Omni", {}, nullptr,
                                       nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 54, 200, 10 }, true, true, false, false, false, {}, {}, nullptr,
                                       nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 64, 200, 24 }, false, false, true, false, false, "Figure-8", {}, nullptr,
                                       nullptr);
    }
    saveArtefact (image, "popup-menu-items");

    const auto body = palette::doctorPanel.withAlpha (static_cast<juce::uint8> (0xFC));
    const auto highlighted = body.overlaidWith (palette::ink.withAlpha (static_cast<juce::uint8> (0x12)));
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 9), highlighted)); // active + highlighted
    EXPECT_TRUE (colourNear (image.getPixelAt (11, 18), highlighted.overlaidWith (palette::blue.withAlpha (
                                                            static_cast<juce::uint8> (0xEB))))); // tick dot
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 33), body));                                  // not highlighted
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 59), body.overlaidWith (palette::ink.withAlpha (
                                                            static_cast<juce::uint8> (0x1F))))); // separator
    EXPECT_TRUE (colourNear (image.getPixelAt (5, 59), body));          // separators stop 10 from the edge
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 67), body));         // an inactive item is never highlighted
    EXPECT_TRUE (colourNear (image.getPixelAt (190, 18), highlighted)); // no shortcut text drawn at the right
}
