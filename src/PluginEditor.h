#pragma once

#include "GroundControls.h"
#include "PluginProcessor.h"
#include "ui/MovantaLookAndFeel.h"

#include <array>
#include <memory>
#include <optional>

// The plug-in's window: four panels of controls under a header display that pictures the pass.
// Everything it edits lives in the processor, so closing and reopening it loses nothing. Members
// are public so that tests can click, read and paint it exactly as a user would.
class MovantaAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit MovantaAudioProcessorEditor (MovantaAudioProcessor&);
    ~MovantaAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void configureValueLabel (juce::Label& label, float fontHeight);
    void updateModeButtons();
    void updateSelectors();
    void updateValueLabels();
    void updateMicTypeTexts();
    // Shows the ground's three controls in a call-out over the Ground button.
    void openGroundControls();

    void drawVerticalTitle (juce::Graphics&, juce::Rectangle<int> area, const juce::String& text);

    // The dark header display over the panels; these two live in HeaderDisplay.cpp.
    void drawHeader (juce::Graphics&, juce::Rectangle<int> area);
    void drawVuMeters (juce::Graphics&, juce::Rectangle<int> area);

    // The editor's copy of the processor's readouts, taken once per timer tick so that one paint
    // shows one consistent set. Until the first tick it shows a resting pass.
    struct ReadoutSnapshot
    {
        float readoutMotionTime = 0.0f;
        float readoutTimeToPeak = 4.0f;
        float readoutStartDelay = 0.0f;
        float readoutSpeedMph = 50.0f;
        float readoutGainChangeDb = 0.0f;
        float readoutPitchSemitones = 0.0f;
        float readoutStartDistanceFt = 0.0f;
        float readoutPositionFt = 0.0f;
        float readoutInputPeak = 0.0f;
        float readoutOutputPeakL = 0.0f;
        float readoutOutputPeakR = 0.0f;
        int readoutMotionState = 0;
        int readoutDirectionFlipped = 0;
        std::array<float, movanta::dsp::largestChannelCount> readoutOutputPeaks {};
        int readoutOutputChannels = 2;
    };

    MovantaAudioProcessor& processorRef;
    MovantaLookAndFeel lookAndFeel;

    juce::Slider sourceSpeedSlider, accelerationSlider, distanceAttSlider, airEqSlider, temperatureSlider,
        humiditySlider, micDistanceSlider, micRotationSlider, timeToPeakSlider, gainSlider;

    juce::ComboBox unitsBox, directionBox, micTypeBox;

    juce::TextButton signalButton { "Signal" }, loopButton { "Loop" }, timecodeButton { "Timecode" },
        resetButton { "Reset" }, nowButton { "Now" }, ttpUnitButton { ">" }, groundButton { "Ground..." };

    juce::Label sourceSpeedValue, accelerationValue, distanceAttValue, airEqValue, temperatureValue, humidityValue,
        micDistanceValue, micRotationValue, timeToPeakValue, gainValue;

    // Declared after the sliders so that they are destroyed first and never outlive their slider.
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 10> sliderAttachments;

    ReadoutSnapshot readoutSnapshot;

    // The call-out of the ground's controls, once the Ground button opened one; declared after the
    // controls it shows, so it goes first.
    std::unique_ptr<GroundControls> groundControls;
    std::unique_ptr<juce::CallOutBox> groundCallout;

    // The processor's settings as the three boxes last showed them (none before the first sync).
    struct FollowedSettings
    {
        std::optional<int> units, direction, micType;
    };
    FollowedSettings followedSettings;

    std::array<juce::Rectangle<int>, 4> knobTitleAreas {};
    std::array<juce::Rectangle<int>, 6> captionAreas {};

    // The output bus the microphone list's texts were written for.
    movanta::dsp::OutputFormat micTypeTextsFormat = movanta::dsp::OutputFormat::stereo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MovantaAudioProcessorEditor)
};
