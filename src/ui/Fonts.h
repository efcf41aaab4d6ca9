#pragma once

#include <juce_graphics/juce_graphics.h>

namespace movanta::ui
{
// The float-height constructor is the one that exists in every framework version the plug-in
// builds against; newer versions only mark it deprecated.
inline juce::Font font (float height, int style = juce::Font::plain)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return juce::Font (height, style);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}
} // namespace movanta::ui
