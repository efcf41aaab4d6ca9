#pragma once

#include "PluginProcessor.h"

class MovantaAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit MovantaAudioProcessorEditor (MovantaAudioProcessor&);
    ~MovantaAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    MovantaAudioProcessor& processorRef;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MovantaAudioProcessorEditor)
};
