#include "PluginEditor.h"

#include "OutputLayout.h"
#include "dsp/RawValue.h"
#include "text/JuceText.h"
#include "text/LabelText.h"
#include "text/MicTypeText.h"
#include "text/ValueText.h"
#include "ui/EditorLayout.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <limits>

using namespace movanta::ui::palette;
using movanta::text::toJuce;
using movanta::ui::font;

namespace
{
using Editor = MovantaAudioProcessorEditor;

// Item IDs are the setting plus one; 0 selects nothing. A damaged saved state can carry any
// number, and the largest would overflow on the way.
int itemIdForSetting (int setting)
{
    return setting >= 0 && setting < std::numeric_limits<int>::max() ? setting + 1 : 0;
}

struct KnobBinding
{
    juce::Slider Editor::*slider;
    juce::Label Editor::*label;
    const char* parameterId;
    const char* role;
};

// Member order: construction, attachments and labels all walk the knobs in this order.
const KnobBinding knobBindings[] = {
    { &Editor::sourceSpeedSlider, &Editor::sourceSpeedValue, "sourceSpeed", "green" },
    { &Editor::accelerationSlider, &Editor::accelerationValue, "acceleration", "green" },
    { &Editor::distanceAttSlider, &Editor::distanceAttValue, "distanceAtt", "cyan" },
    { &Editor::airEqSlider, &Editor::airEqValue, "airEq", "cyan" },
    { &Editor::temperatureSlider, &Editor::temperatureValue, "temperature", "cyan" },
    { &Editor::humiditySlider, &Editor::humidityValue, "humidity", "cyan" },
    { &Editor::micDistanceSlider, &Editor::micDistanceValue, "micDistance", "magenta" },
    { &Editor::micRotationSlider, &Editor::micRotationValue, "micRotation", "magenta" },
    { &Editor::timeToPeakSlider, &Editor::timeToPeakValue, "timeToPeak", "red" },
    { &Editor::gainSlider, &Editor::gainValue, "gain", "red" },
};
} // namespace

//==============================================================================
MovantaAudioProcessorEditor::MovantaAudioProcessorEditor (MovantaAudioProcessor& p)
    : AudioProcessorEditor (&p), processorRef (p)
{
    setLookAndFeel (&lookAndFeel);

    setSize (815, 570);
    setResizable (true, true);
    setResizeLimits (760, 530, 1220, 875);

    const float startAngle = juce::MathConstants<float>::pi * 1.18f;
    const float endAngle = juce::MathConstants<float>::pi * 2.82f;
    for (const auto& binding : knobBindings)
    {
        auto& slider = this->*binding.slider;
        slider.setComponentID (binding.role);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRotaryParameters (startAngle, endAngle, true);
    }
    for (const auto& binding : knobBindings)
        addAndMakeVisible (this->*binding.slider);

    unitsBox.addItem ("mph / ft / F", 1);
    unitsBox.addItem ("km/h / m / C", 2);
    directionBox.addItem ("Left -> Right", 1);
    directionBox.addItem ("Left <- Right", 2);
    for (int micType = 0; micType < movanta::text::micTypeCount; ++micType)
        micTypeBox.addItem (toJuce (movanta::text::micTypeText (micType, micTypeTextsFormat)),
                            itemIdForSetting (micType));
    updateMicTypeTexts();

    for (auto* box : { &unitsBox, &directionBox, &micTypeBox })
    {
        box->setJustificationType (juce::Justification::centred);
        box->setColour (juce::ComboBox::textColourId, softInk);
        addAndMakeVisible (*box);
    }
    unitsBox.setComponentID ("green");
    directionBox.setComponentID ("green");
    micTypeBox.setComponentID ("magenta");

    for (auto* button : { &signalButton, &loopButton, &timecodeButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFEDF1EF));
        button->setColour (juce::TextButton::textColourOffId, softInk);
        button->setColour (juce::TextButton::textColourOnId, ink);
        addAndMakeVisible (*button);
    }

    for (const auto& binding : knobBindings)
    {
        configureValueLabel (this->*binding.label, 13.0f);
        addAndMakeVisible (this->*binding.label);
    }

    for (auto* button : { &resetButton, &nowButton, &ttpUnitButton })
        button->setComponentID ("red");
    for (auto* button : { &resetButton, &nowButton, &ttpUnitButton })
    {
        button->setColour (juce::TextButton::buttonColourId, paper);
        button->setColour (juce::TextButton::textColourOffId, softInk);
        addAndMakeVisible (*button);
    }

    // The ground's controls live in a call-out, so the panels keep their layout.
    groundButton.setComponentID ("magenta");
    groundButton.setColour (juce::TextButton::buttonColourId, paper);
    groundButton.setColour (juce::TextButton::textColourOffId, softInk);
    addAndMakeVisible (groundButton);
    groundButton.onClick = [this] { openGroundControls(); };

    resetButton.onClick = [this] { processorRef.resetRequested.store (true); };
    nowButton.onClick = [this] {
        processorRef.guiTimeMode.store (2);
        updateModeButtons();

        // The parameter spans 0 to 40 s linearly, so this puts the closest approach at the host's
        // current position.
        const float hostSeconds = processorRef.hostTimeSeconds.load();
        if (auto* timeToPeak = processorRef.apvts.getParameter ("timeToPeak"))
        {
            timeToPeak->beginChangeGesture();
            timeToPeak->setValueNotifyingHost (movanta::clampUnit (hostSeconds / 40.0f));
            timeToPeak->endChangeGesture();
        }
        processorRef.resetRequested.store (true);
    };
    ttpUnitButton.onClick = [this] {
        // A true modulo, so that even a damaged negative setting steps back into the three forms.
        processorRef.guiTtpUnit.store (((processorRef.guiTtpUnit.load() + 1) % 3 + 3) % 3);
        updateValueLabels();
    };

    for (size_t i = 0; i < sliderAttachments.size(); ++i)
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processorRef.apvts, knobBindings[i].parameterId, this->*knobBindings[i].slider);

    updateSelectors();

    // Each handler notes what it stored as followed, so that the next tick leaves the box as it is
    // and still follows a restore that comes after the pick.
    unitsBox.onChange = [this] {
        followedSettings.units = unitsBox.getSelectedItemIndex();
        processorRef.guiUnits.store (*followedSettings.units);
        updateValueLabels();
    };
    directionBox.onChange = [this] {
        followedSettings.direction = directionBox.getSelectedItemIndex() == 1 ? 1 : 0;
        processorRef.guiDirectionFlipped.store (*followedSettings.direction == 1);
    };
    micTypeBox.onChange = [this] {
        followedSettings.micType = micTypeBox.getSelectedItemIndex();
        processorRef.guiMicType.store (*followedSettings.micType);
    };

    // Clicking the active mode again still restarts the pass: the reset is requested every time.
    const auto selectMode = [this] (int mode) {
        processorRef.guiTimeMode.store (mode);
        processorRef.resetRequested.store (true);
        updateModeButtons();
    };
    signalButton.onClick = [selectMode] { selectMode (0); };
    loopButton.onClick = [selectMode] { selectMode (1); };
    timecodeButton.onClick = [selectMode] { selectMode (2); };

    updateModeButtons();
    updateValueLabels();
    startTimer (33);
}

MovantaAudioProcessorEditor::~MovantaAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void MovantaAudioProcessorEditor::resized()
{
    const auto layout = movanta::ui::computeEditorLayout (getWidth(), getHeight());

    sourceSpeedSlider.setBounds (layout.sourceSpeedSlider);
    sourceSpeedValue.setBounds (layout.sourceSpeedValue);
    accelerationSlider.setBounds (layout.accelerationSlider);
    accelerationValue.setBounds (layout.accelerationValue);
    unitsBox.setBounds (layout.unitsBox);
    directionBox.setBounds (layout.directionBox);

    distanceAttSlider.setBounds (layout.distanceAttSlider);
    distanceAttValue.setBounds (layout.distanceAttValue);
    airEqSlider.setBounds (layout.airEqSlider);
    airEqValue.setBounds (layout.airEqValue);
    temperatureSlider.setBounds (layout.temperatureSlider);
    temperatureValue.setBounds (layout.temperatureValue);
    humiditySlider.setBounds (layout.humiditySlider);
    humidityValue.setBounds (layout.humidityValue);

    micDistanceSlider.setBounds (layout.micDistanceSlider);
    micDistanceValue.setBounds (layout.micDistanceValue);
    micRotationSlider.setBounds (layout.micRotationSlider);
    micRotationValue.setBounds (layout.micRotationValue);
    micTypeBox.setBounds (layout.micTypeBox);
    groundButton.setBounds (layout.groundButton);

    timeToPeakSlider.setBounds (layout.timeToPeakSlider);
    timeToPeakValue.setBounds (layout.timeToPeakValue);
    ttpUnitButton.setBounds (layout.ttpUnitButton);
    signalButton.setBounds (layout.signalButton);
    loopButton.setBounds (layout.loopButton);
    timecodeButton.setBounds (layout.timecodeButton);
    resetButton.setBounds (layout.resetButton);
    nowButton.setBounds (layout.nowButton);
    gainSlider.setBounds (layout.gainSlider);
    gainValue.setBounds (layout.gainValue);

    knobTitleAreas = layout.knobTitleAreas;
    captionAreas = layout.captionAreas;
}

void MovantaAudioProcessorEditor::openGroundControls()
{
    // The window owns the call-out and its controls, so closing the window (which a host may do at
    // any moment) takes them with it before the processor their attachments hold can go. Modal, so
    // that a click elsewhere or Escape closes it as a call-out does; it takes the keyboard focus
    // only where the window is on screen, since nothing off screen can hold it.
    groundCallout.reset();
    groundControls = std::make_unique<GroundControls> (processorRef);
    groundCallout = std::make_unique<juce::CallOutBox> (
        *groundControls, getLocalArea (&groundButton, groundButton.getLocalBounds()), this);
    groundCallout->enterModalState (isShowing(), nullptr, false);
}

//==============================================================================
void MovantaAudioProcessorEditor::timerCallback()
{
    auto& p = processorRef;
    auto& s = readoutSnapshot;
    s.readoutMotionTime = p.readoutMotionTime.load (std::memory_order_acquire);
    s.readoutTimeToPeak = p.readoutTimeToPeak.load (std::memory_order_acquire);
    s.readoutStartDelay = p.readoutStartDelay.load (std::memory_order_acquire);
    s.readoutSpeedMph = p.readoutSpeedMph.load (std::memory_order_acquire);
    s.readoutGainChangeDb = p.readoutGainChangeDb.load (std::memory_order_acquire);
    s.readoutPitchSemitones = p.readoutPitchSemitones.load (std::memory_order_acquire);
    s.readoutStartDistanceFt = p.readoutStartDistanceFt.load (std::memory_order_acquire);
    s.readoutPositionFt = p.readoutPositionFt.load (std::memory_order_acquire);
    s.readoutInputPeak = p.readoutInputPeak.load (std::memory_order_acquire);
    s.readoutOutputPeakL = p.readoutOutputPeakL.load (std::memory_order_acquire);
    s.readoutOutputPeakR = p.readoutOutputPeakR.load (std::memory_order_acquire);
    s.readoutMotionState = p.readoutMotionState.load (std::memory_order_acquire);
    s.readoutDirectionFlipped = p.readoutDirectionFlipped.load (std::memory_order_acquire);
    s.readoutOutputChannels = juce::jlimit (2, movanta::dsp::largestChannelCount,
                                            p.readoutOutputChannels.load (std::memory_order_acquire));
    for (size_t channel = 0; channel < s.readoutOutputPeaks.size(); ++channel)
        s.readoutOutputPeaks[channel] = p.readoutOutputPeaks[channel].load (std::memory_order_acquire);

    updateModeButtons();
    updateMicTypeTexts();
    updateSelectors();
    updateValueLabels();
    repaint();
}

void MovantaAudioProcessorEditor::updateModeButtons()
{
    // Re-applied on every tick, so the buttons follow a mode changed from outside (a restored state).
    const int mode = processorRef.guiTimeMode.load();
    const struct
    {
        juce::TextButton& button;
        int mode;
        juce::Colour accent;
    } modeButtons[] = {
        { signalButton, 0, green },
        { loopButton, 1, red },
        { timecodeButton, 2, red },
    };
    for (const auto& entry : modeButtons)
    {
        entry.button.setToggleState (mode == entry.mode, juce::dontSendNotification);
        entry.button.setColour (juce::TextButton::buttonOnColourId, withAlphaByte (entry.accent, 0x4C));
    }
}

void MovantaAudioProcessorEditor::updateMicTypeTexts()
{
    // The list names what is heard on the bus the host gave the plug-in, which can change while
    // the window is open.
    const auto busFormat = movanta::outputFormatOf (processorRef.getChannelLayoutOfBus (false, 0))
                               .value_or (movanta::dsp::OutputFormat::stereo);
    if (busFormat == micTypeTextsFormat)
        return;
    micTypeTextsFormat = busFormat;
    // The box keeps what it shows, which may be a pick whose notification has not arrived yet; read
    // before the texts change, because the box finds its selection by its text.
    const int shownId = micTypeBox.getSelectedId();
    for (int micType = 0; micType < movanta::text::micTypeCount; ++micType)
        micTypeBox.changeItemText (itemIdForSetting (micType),
                                   toJuce (movanta::text::micTypeText (micType, micTypeTextsFormat)));
    // The selected item's text is shown from a copy: selecting it again refreshes that copy.
    micTypeBox.setSelectedId (shownId, juce::dontSendNotification);
}

void MovantaAudioProcessorEditor::updateSelectors()
{
    // A box follows its setting whenever the setting has changed since the box last showed it, so
    // the boxes follow settings restored from outside (a state the host loads while the window is
    // open). It is left alone otherwise: a pick from a box's menu reaches its handler only through
    // the message loop, and putting the box back to the old setting in between would make the
    // handler store the old setting instead of the pick. Selected without notification, so
    // following never writes a setting back (and never turns one outside the list into a valid one).
    const auto follow = [] (juce::ComboBox& box, int setting, std::optional<int>& followed) {
        if (followed == setting)
            return;
        box.setSelectedId (itemIdForSetting (setting), juce::dontSendNotification);
        followed = setting;
    };
    follow (unitsBox, processorRef.guiUnits.load(), followedSettings.units);
    follow (directionBox, processorRef.guiDirectionFlipped.load() ? 1 : 0, followedSettings.direction);
    follow (micTypeBox, processorRef.guiMicType.load(), followedSettings.micType);
}

void MovantaAudioProcessorEditor::updateValueLabels()
{
    using namespace movanta::text;

    // The combo box decides, not the stored setting: with no item selected the labels stay imperial.
    const int unitsIndex = unitsBox.getSelectedItemIndex();
    const bool metric = unitsIndex == 1;
    const auto value = [] (const juce::Slider& slider) { return static_cast<float> (slider.getValue()); };
    const auto show = [] (juce::Label& label, const juce::String& text) {
        label.setText (text, juce::dontSendNotification);
    };

    show (sourceSpeedValue, toJuce (speedLabelText (value (sourceSpeedSlider), metric)));
    show (accelerationValue, toJuce (accelerationText (value (accelerationSlider))));
    show (distanceAttValue, toJuce (distanceAttText (value (distanceAttSlider))));
    show (airEqValue, toJuce (airEqLabelText (value (airEqSlider))));
    show (temperatureValue, toJuce (temperatureLabelText (value (temperatureSlider), metric)));
    show (humidityValue, toJuce (percentText (value (humiditySlider))));
    show (micDistanceValue, MovantaAudioProcessor::formatMicDistanceText (value (micDistanceSlider), unitsIndex));
    show (micRotationValue, MovantaAudioProcessor::formatMicRotationText (value (micRotationSlider)));
    show (timeToPeakValue, toJuce (timeToPeakLabelText (value (timeToPeakSlider), processorRef.guiTtpUnit.load())));
    show (gainValue, toJuce (gainText (value (gainSlider))));
}

void MovantaAudioProcessorEditor::configureValueLabel (juce::Label& label, float fontHeight)
{
    movanta::ui::styleValueLabel (label, fontHeight);
}

//==============================================================================
void MovantaAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();

    g.fillAll (paper);
    drawHeader (g, movanta::ui::headerBounds (width, height));

    const auto panels = movanta::ui::panelBounds (width, height);
    const char* const titles[] = { "SOUND SOURCE", "ENVIRONMENT", "MICROPHONE", "TIME & GAIN" };
    const char* const largeCaptions[] = { "Source\nSpeed", "Distance\nAttenuation", "Microphone\nDistance",
                                          "Time to\nPeak" };
    for (size_t i = 0; i < panels.size(); ++i)
    {
        g.setColour (doctorPanel);
        g.fillRect (panels[i]);
        g.setColour (doctorPanelStroke);
        g.drawRect (panels[i].toFloat(), 1.0f);
        drawVerticalTitle (g, panels[i], titles[i]);

        g.setColour (softInk);
        g.setFont (font (14.0f));
        g.drawFittedText (largeCaptions[i], knobTitleAreas[i], juce::Justification::centred, 2);
    }

    g.setColour (softInk);
    g.setFont (font (12.0f));
    const struct
    {
        size_t area;
        const char* text;
        juce::Justification justification;
    } smallCaptions[] = {
        { 0, "Acceleration", juce::Justification::centredLeft },
        { 1, "Air EQ", juce::Justification::centredLeft },
        { 4, "Mic Rotation", juce::Justification::centredLeft },
        { 5, "Gain", juce::Justification::centredLeft },
        { 2, "Temp", juce::Justification::centred },
        { 3, "Humidity", juce::Justification::centred },
    };
    for (const auto& caption : smallCaptions)
    {
        const auto& area = captionAreas[caption.area];
        if (area.getWidth() > 0 && area.getHeight() > 0)
            g.drawFittedText (caption.text, area, caption.justification, 1, 0.7f);
    }

    // A faint plate under the large knobs' value labels lifts them off the panel.
    g.setColour (withAlphaByte (juce::Colours::black, 0x1C));
    for (const auto* label : { &sourceSpeedValue, &distanceAttValue, &micDistanceValue, &timeToPeakValue })
    {
        const auto b = label->getBounds();
        g.fillRoundedRectangle (static_cast<float> (b.getX() - 2), static_cast<float> (b.getY() - 2),
                                static_cast<float> (juce::jmax (b.getWidth() + 4, 0)),
                                static_cast<float> (juce::jmax (b.getHeight() + 4, 0)), 2.0f);
    }
}

void MovantaAudioProcessorEditor::drawVerticalTitle (juce::Graphics& g, juce::Rectangle<int> area,
                                                     const juce::String& text)
{
    const juce::Graphics::ScopedSaveState saved (g);
    const int cx = area.getX() + 18;
    const int cy = area.getY() + area.getHeight() / 2;

    // A quarter turn anticlockwise: the title reads from bottom to top along the panel's left edge.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, static_cast<float> (cx),
                                                     static_cast<float> (cy)));
    g.setColour (softInk);
    g.setFont (font (15.0f, juce::Font::bold));
    g.drawText (text,
                juce::Rectangle<float> (static_cast<float> (area.getX() - area.getHeight() / 2 + 22),
                                        static_cast<float> (cy - 10), static_cast<float> (area.getHeight()), 20.0f),
                juce::Justification::centred, true);
}
