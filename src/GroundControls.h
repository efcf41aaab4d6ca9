#pragma once

#include "PluginProcessor.h"

#include <array>
#include <memory>

// The ground's three controls, which the window's Ground button shows in a call-out: the Ground
// choice and the source's and microphone's heights, bound to their host parameters, with value
// texts in the units the window shows. Members are public so that tests can click and read them.
class GroundControls : public juce::Component, private juce::Timer
{
public:
    explicit GroundControls (MovantaAudioProcessor&);
    ~GroundControls() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void updateValueLabels();

    MovantaAudioProcessor& processorRef;
    juce::ComboBox groundBox;
    juce::Slider sourceHeightSlider, micHeightSlider;
    juce::Label sourceHeightValue, micHeightValue;
    std::array<juce::Rectangle<int>, 3> captionAreas {};

private:
    // Declared after the controls so that they are destroyed first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> groundAttachment;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 2> heightAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroundControls)
};
