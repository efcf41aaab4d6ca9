#pragma once

// An open editor on a fresh processor, as a host holds it, plus what the editor tests need around
// it: driving the engine with audio, painting the window into an image, saving the image for a
// person to look at, and reading a pixel's colour.
#include "PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Failures show rectangles as "x y w h" rather than as raw bytes.
namespace juce
{
inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
} // namespace juce

namespace movanta::test
{
struct OpenEditor
{
    MovantaAudioProcessor processor;
    std::unique_ptr<MovantaAudioProcessorEditor> editor;

    OpenEditor() { open(); }
    ~OpenEditor() { close(); }

    void open() { editor = std::make_unique<MovantaAudioProcessorEditor> (processor); }

    // A host tells the processor before it deletes the editor; the framework asserts otherwise.
    void close()
    {
        if (editor == nullptr)
            return;
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    void reopen()
    {
        close();
        open();
    }

    MovantaAudioProcessorEditor& operator*() { return *editor; }
    MovantaAudioProcessorEditor* operator->() { return editor.get(); }
};

// Runs whole blocks of a steady stereo tone through the engine, as a host does during playback.
inline void processTone (MovantaAudioProcessor& processor, int blocks, float amplitude = 0.5f, int blockSize = 512,
                         double sampleRate = 48000.0)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int block = 0; block < blocks; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = static_cast<float> (amplitude * std::sin (phase));
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate;
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
    }
}

inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    const juce::File directory (MOVANTA_TEST_ARTEFACT_DIR);
    ASSERT_TRUE (directory.createDirectory());
    const auto file = directory.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, stream));
}

// Anti-aliased drawing may round a channel differently from juce::Colour's own blending.
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const int differences[] = { actual.getRed() - expected.getRed(), actual.getGreen() - expected.getGreen(),
                                actual.getBlue() - expected.getBlue() };
    for (const int difference : differences)
        if (std::abs (difference) > tolerance)
            return ::testing::AssertionFailure()
                   << "got " << actual.toDisplayString (true) << ", expected " << expected.toDisplayString (true);
    return ::testing::AssertionSuccess();
}
} // namespace movanta::test
