#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws popup menus, combo boxes and rotary knobs in the editor's palette; everything else keeps
// the framework's own look. Colours are fixed here rather than read from colour IDs, so a control
// looks the same whatever colours a host or a parent sets on it (only the combo text follows its ID).
class MovantaLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    int getPopupMenuBorderSize() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    // A call-out in the panels' colours, with the panels' outline.
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path& path, juce::Image&) override;
};

namespace movanta::ui
{
// The dark value plate under a knob, in the given font height.
void styleValueLabel (juce::Label& label, float fontHeight);
} // namespace movanta::ui
