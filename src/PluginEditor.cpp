#include "PluginEditor.h"

MovantaAudioProcessorEditor::MovantaAudioProcessorEditor (MovantaAudioProcessor& p)
    : AudioProcessorEditor (&p), processorRef (p)
{
    setSize (815, 570);
    setResizable (true, true);
    setResizeLimits (760, 530, 1220, 875);
}

MovantaAudioProcessorEditor::~MovantaAudioProcessorEditor() = default;

void MovantaAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFFE7EBE9));
}

void MovantaAudioProcessorEditor::resized() {}
