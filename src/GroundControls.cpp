/*
 * Builds the Ground call-out panel and keeps its value texts current. The constructor fills the
 * choice box and two rotary knobs and binds them to the "ground", "sourceHeight" and "micHeight"
 * parameters. After that, each knob move and a 100 ms timer refresh the labels. paint draws
 * captions into the rectangles that resized stores, matched by index.
 */
#include "GroundControls.h"

#include "dsp/GroundReflection.h"
#include "text/JuceText.h"
#include "text/ValueText.h"
#include "ui/Fonts.h"
#include "ui/MovantaLookAndFeel.h"
#include "ui/Palette.h"

using namespace movanta::ui::palette;
using movanta::text::toJuce;
using movanta::ui::font;

GroundControls::GroundControls (MovantaAudioProcessor& p) : processorRef (p)
{
    // Item IDs are the choice's index plus one, as the attachment expects.
    for (int index = 0; index < movanta::dsp::groundChoiceCount; ++index)
        groundBox.addItem (toJuce (movanta::text::groundText (index)), index + 1);
    groundBox.setJustificationType (juce::Justification::centred);
    groundBox.setColour (juce::ComboBox::textColourId, softInk);
    groundBox.setComponentID ("magenta");
    addAndMakeVisible (groundBox);

    for (auto* slider : { &sourceHeightSlider, &micHeightSlider })
    {
        slider->setComponentID ("magenta");
        slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // The sweep runs from 1.18π to 2.82π. That is 1.64π (about 295°) centred on 2π, so the arc
        // is symmetric about the top. true stops a drag at either end instead of wrapping.
        slider->setRotaryParameters (juce::MathConstants<float>::pi * 1.18f, juce::MathConstants<float>::pi * 2.82f,
                                     true);
        addAndMakeVisible (*slider);
    }
    for (auto* label : { &sourceHeightValue, &micHeightValue })
    {
        movanta::ui::styleValueLabel (*label, 13.0f);
        addAndMakeVisible (*label);
    }

    // The items are already in the box, so the attachment can select the one whose ID matches the
    // parameter's current choice.
    groundAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processorRef.apvts,
                                                                                                 "ground", groundBox);
    heightAttachments[0] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.apvts, "sourceHeight", sourceHeightSlider);
    heightAttachments[1] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.apvts, "micHeight", micHeightSlider);
    // These callbacks are set after the attachments have pushed their initial values, so the
    // explicit update below covers that first state.
    sourceHeightSlider.onValueChange = [this] { updateValueLabels(); };
    micHeightSlider.onValueChange = [this] { updateValueLabels(); };

    setSize (300, 154);
    updateValueLabels();
    // A change of the window's units fires no callback here, so the timer polls for it.
    startTimer (100);
}

GroundControls::~GroundControls() { stopTimer(); }

void GroundControls::resized()
{
    // At the constructor's 300 × 154, the area is 284 × 142. After a 16-pixel caption, a centred
    // 180 × 26 box and a 6-pixel gap, 284 × 94 remains, split into two 142-wide columns.
    auto area = getLocalBounds().reduced (8, 6);
    captionAreas[0] = area.removeFromTop (16);
    groundBox.setBounds (area.removeFromTop (26).withSizeKeepingCentre (juce::jmin (area.getWidth(), 180), 26));
    area.removeFromTop (6);

    auto left = area.removeFromLeft (area.getWidth() / 2);
    const auto place = [] (juce::Rectangle<int> column, juce::Rectangle<int>& caption, juce::Slider& knob,
                           juce::Label& value) {
        caption = column.removeFromTop (15);
        value.setBounds (
            column.removeFromBottom (20).withSizeKeepingCentre (juce::jmin (column.getWidth(), 86) - 2, 20));
        // In a 142 × 79 column, after the caption: an 84 × 20 value label, then a square knob of
        // min(136, 57) = 57.
        const int k = juce::jmin (column.getWidth() - 6, column.getHeight() - 2);
        knob.setBounds (column.withSizeKeepingCentre (k, k));
    };
    place (left, captionAreas[1], sourceHeightSlider, sourceHeightValue);
    place (area, captionAreas[2], micHeightSlider, micHeightValue);
}

void GroundControls::paint (juce::Graphics& g)
{
    g.setColour (softInk);
    g.setFont (font (12.0f));
    const char* const captions[] = { "Ground", "Source Height", "Mic Height" };
    for (size_t i = 0; i < captionAreas.size(); ++i)
        g.drawFittedText (captions[i], captionAreas[i], juce::Justification::centred, 1, 0.7f);
}

void GroundControls::timerCallback() { updateValueLabels(); }

void GroundControls::updateValueLabels()
{
    // The window's units, which can change while the call-out is open.
    const int units = processorRef.guiUnits.load();
    // Reads each parameter's stored value directly, and sets the text without notification so the
    // refresh triggers no label listener.
    const auto raw = [this] (const char* id) { return processorRef.apvts.getRawParameterValue (id)->load(); };
    sourceHeightValue.setText (toJuce (movanta::text::sourceHeightText (raw ("sourceHeight"), units)),
                               juce::dontSendNotification);
    micHeightValue.setText (toJuce (movanta::text::micHeightText (raw ("micHeight"), units)),
                            juce::dontSendNotification);
}
