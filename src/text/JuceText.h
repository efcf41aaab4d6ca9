#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace movanta::text
{
// The texts are built as UTF-8 std::strings by the framework-free units; this hands one to the
// framework without reinterpreting its bytes (the degree sign is two of them).
inline juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}
} // namespace movanta::text
