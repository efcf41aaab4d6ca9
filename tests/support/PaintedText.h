#pragma once

// The texts a component's own paint puts in the window, read back from what it hands the renderer:
// the glyphs of each text, in the order and at the places they are drawn. A test then reads a
// value the way a user does, as the text beside its label, instead of trusting the variable the
// painter was given. A text ends where the paint switches colour or font, as it does between a
// label and its value; a gap of at least half a space between glyphs is read as a space.
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace movanta::test
{
struct PaintedText
{
    juce::String text;
    float x = 0.0f, baseline = 0.0f;
};

class TextRecordingRenderer final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit TextRecordingRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFill (const juce::FillType& fill) override
    {
        endText();
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }

    void setFont (const juce::Font& font) override
    {
        endText();
        juce::LowLevelGraphicsSoftwareRenderer::setFont (font);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto& font = getFont();
        const auto character = characterOf (font, glyphNumber);
        const float x = transform.getTranslationX(), baseline = transform.getTranslationY();
        const float space = font.getStringWidthFloat (" ");
        if (open && std::abs (baseline - texts.back().baseline) < 0.5f && x >= lastGlyphEnd - 0.5f)
        {
            if (x - lastGlyphEnd >= 0.5f * space)
                texts.back().text << ' ';
        }
        else
        {
            endText();
            texts.push_back ({ {}, x, baseline });
            open = true;
        }
        texts.back().text << juce::String::charToString (character);
        lastGlyphEnd = x + font.getStringWidthFloat (juce::String::charToString (character));
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    std::vector<PaintedText> texts;

private:
    void endText() { open = false; }

    // Which character a glyph of this font is: the typeface is asked for the glyph of every
    // character a window of ours can show.
    juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber)
    {
        auto& characters = glyphCharacters[font.getTypefacePtr().get()];
        if (characters.empty())
        {
            juce::String candidates;
            for (juce::juce_wchar c = 33; c < 127; ++c)
                candidates << juce::String::charToString (c);
            for (const juce::juce_wchar c : { 0x00B0, 0x00B5, 0x2212, 0x2190, 0x2192, 0x00D7 })
                candidates << juce::String::charToString (c);
            for (auto c : candidates)
            {
                juce::Array<int> glyphs;
                juce::Array<float> offsets;
                font.getTypefacePtr()->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
                if (glyphs.size() == 1 && characters.count (glyphs[0]) == 0)
                    characters[glyphs[0]] = c;
            }
        }
        const auto found = characters.find (glyphNumber);
        return found == characters.end() ? juce::juce_wchar ('?') : found->second;
    }

    std::map<const juce::Typeface*, std::map<int, juce::juce_wchar>> glyphCharacters;
    bool open = false;
    float lastGlyphEnd = 0.0f;
};

// Every text `paint` draws on a canvas of the given size, in the order it draws them.
template <typename Paint>
std::vector<PaintedText> paintedTexts (int width, int height, Paint&& paint)
{
    const juce::Image canvas (juce::Image::ARGB, width, height, true);
    TextRecordingRenderer renderer (canvas);
    juce::Graphics g (renderer);
    paint (g);
    return renderer.texts;
}

// The text drawn next after `label` on the same line: the value a label names. Empty if there is none.
inline juce::String textAfter (const std::vector<PaintedText>& texts, const juce::String& label)
{
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        if (texts[i].text == label && std::abs (texts[i + 1].baseline - texts[i].baseline) < 0.5f)
            return texts[i + 1].text;
    return {};
}

inline bool isPainted (const std::vector<PaintedText>& texts, const juce::String& text)
{
    for (const auto& painted : texts)
        if (painted.text == text)
            return true;
    return false;
}
} // namespace movanta::test
