#pragma once

// The texts a component's own paint puts in the window, read back from what it hands the renderer:
// the glyphs of each text, in the order and at the places they are drawn. A test then reads a
// value the way a user does, as the text beside its label, instead of trusting the variable the
// painter was given. A text ends where the paint switches colour or font, as it does between a
// label and its value. Glyphs on one baseline belong to one word while the gap between them is
// less than a fifth of the font's height either way (a kerning pair such as "AV" draws its second
// glyph inside the first one's advance); a gap of at least half a space is read as a space.
// The framework hands the renderer one glyph at a time up to version 7 and runs of glyphs from
// version 8; both are read the same way.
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

#if JUCE_MAJOR_VERSION >= 8
    void drawGlyphs (juce::Span<const juce::uint16> glyphs, juce::Span<const juce::Point<float>> positions,
                     const juce::AffineTransform& transform) override
    {
        for (size_t i = 0; i < glyphs.size(); ++i)
            record (glyphs[i], positions[i].transformedBy (transform));
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyphs (glyphs, positions, transform);
    }
#else
    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        record (glyphNumber, { transform.getTranslationX(), transform.getTranslationY() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }
#endif

    std::vector<PaintedText> texts;

private:
    void record (int glyphNumber, juce::Point<float> place)
    {
        const auto& font = getFont();
        const auto character = characterOf (font, glyphNumber);
        const float x = place.x, baseline = place.y;
        const float space = widthOf (font, " ");
        const float gap = x - lastGlyphEnd;
        if (open && std::abs (baseline - texts.back().baseline) < 0.5f && gap > -0.2f * font.getHeight())
        {
            if (gap >= 0.5f * space)
                texts.back().text << ' ';
        }
        else
        {
            endText();
            texts.push_back ({ {}, x, baseline });
            open = true;
        }
        texts.back().text << juce::String::charToString (character);
        lastGlyphEnd = x + widthOf (font, juce::String::charToString (character));
    }

    static float widthOf (const juce::Font& font, const juce::String& text)
    {
#if JUCE_MAJOR_VERSION >= 8
        return juce::GlyphArrangement::getStringWidth (font, text);
#else
        return font.getStringWidthFloat (text);
#endif
    }

    void endText() { open = false; }

    // Which character a glyph of this font is: the typeface is asked for the glyph of every
    // character a window of ours can show.
    juce::juce_wchar characterOf (const juce::Font& font, int glyphNumber)
    {
        auto& characters = glyphCharacters[font.getTypefacePtr().get()];
        if (characters.empty())
        {
            juce::String candidates;
            for (juce::juce_wchar ch = 33; ch < 127; ++ch)
                candidates << juce::String::charToString (ch);
            for (const juce::juce_wchar ch : { 0x00B0, 0x00B5, 0x2212, 0x2190, 0x2192, 0x00D7 })
                candidates << juce::String::charToString (ch);
            for (auto ch : candidates)
            {
                const auto glyphs = glyphsOf (font, juce::String::charToString (ch));
                if (glyphs.size() == 1 && characters.count (glyphs[0]) == 0)
                    characters[glyphs[0]] = ch;
            }
        }
        const auto found = characters.find (glyphNumber);
        return found == characters.end() ? juce::juce_wchar ('?') : found->second;
    }

    static juce::Array<int> glyphsOf (const juce::Font& font, const juce::String& text)
    {
        juce::Array<int> glyphs;
#if JUCE_MAJOR_VERSION >= 8
        juce::GlyphArrangement arrangement;
        arrangement.addLineOfText (font, text, 0.0f, 0.0f);
        for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
            glyphs.add (arrangement.getGlyph (i).getGlyphNumber());
#else
        juce::Array<float> offsets;
        font.getTypefacePtr()->getGlyphPositions (text, glyphs, offsets);
#endif
        return glyphs;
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
