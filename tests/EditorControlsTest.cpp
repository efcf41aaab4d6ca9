// Checks what the window's controls do to the processor: the knobs move their parameters and follow
// them, the three selectors write their settings and draw every name whole (a pick holds even when
// the timer ticks before its notification arrives, and opening the window writes nothing back, even
// for a setting outside the list), the mode, Reset, Now and ">" buttons, the value labels in both
// unit systems, and the timer tick that copies the readouts (the texts the window paints for them read back beside their labels,
// and each one seen to change the painted window) and keeps the selectors, the labels and the mode
// buttons in step with settings changed from outside (a state the host restores while the window is
// open); and that the window's own timer, with nothing but the message loop running, brings a
// readout the audio changed to the window and asks for it to be painted again. These are the paths
// from a user's click to the sound, and from the sound back to what the user sees.
#include "EditorTestFixture.h"
#include "MicrophoneList.h"
#include "PaintedText.h"
#include "ParameterTable.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>

using movanta::test::defaultRawValue;
using movanta::test::OpenEditor;

namespace
{
using Editor = MovantaAudioProcessorEditor;

const juce::String degree = juce::String::fromUTF8 ("\u00B0");

void setParameter (MovantaAudioProcessor& processor, const char* id, float value)
{
    processor.apvts.getParameter (id)->setValueNotifyingHost (value);
}

float parameterValue (MovantaAudioProcessor& processor, const char* id)
{
    return processor.apvts.getParameter (id)->getValue();
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

} // namespace

// The framework's own step of its message loop. The plug-in is built without modal loops, and
// stopping the dispatch loop would leave the message manager stopped for every later test in the
// process, so the queue is emptied one message at a time, as a host's loop delivers them.
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
void deliverQueuedMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {}
}

struct KnobCase
{
    const char* parameterId;
    juce::Slider Editor::*slider;
    const char* role;
};

const KnobCase knobCases[] = {
    { "sourceSpeed", &Editor::sourceSpeedSlider, "green" },   { "acceleration", &Editor::accelerationSlider, "green" },
    { "distanceAtt", &Editor::distanceAttSlider, "cyan" },    { "airEq", &Editor::airEqSlider, "cyan" },
    { "temperature", &Editor::temperatureSlider, "cyan" },    { "humidity", &Editor::humiditySlider, "cyan" },
    { "micDistance", &Editor::micDistanceSlider, "magenta" }, { "micRotation", &Editor::micRotationSlider, "magenta" },
    { "timeToPeak", &Editor::timeToPeakSlider, "red" },       { "gain", &Editor::gainSlider, "red" },
};
} // namespace

TEST (EditorControls, KnobsMoveAndFollowTheirParameters)
{
    OpenEditor editor;
    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.parameterId);
        auto& slider = (*editor).*c.slider;
        EXPECT_EQ (slider.getComponentID(), c.role);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
        const auto rotary = slider.getRotaryParameters();
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.7070792f);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.859291f);
        EXPECT_TRUE (rotary.stopAtEnd);
        EXPECT_DOUBLE_EQ (slider.getMinimum(), 0.0);
        EXPECT_DOUBLE_EQ (slider.getMaximum(), 1.0);

        setParameter (editor.processor, c.parameterId, 0.8f);
        EXPECT_NEAR (slider.getValue(), 0.8, 1e-6);
        slider.setValue (0.3, juce::sendNotificationSync); // as a mouse drag delivers it
        EXPECT_NEAR (parameterValue (editor.processor, c.parameterId), 0.3f, 1e-6f);
    }
}

TEST (EditorControls, SelectorsOfferTheirItemsAndStartFromTheSettings)
{
    MovantaAudioProcessor processor;
    processor.guiUnits = 1;
    processor.guiDirectionFlipped = true;
    processor.guiMicType = 5;
    auto* editor = new MovantaAudioProcessorEditor (processor);

    EXPECT_EQ (editor->unitsBox.getNumItems(), 2);
    EXPECT_EQ (editor->unitsBox.getItemText (0), "mph / ft / F");
    EXPECT_EQ (editor->unitsBox.getItemText (1), "km/h / m / C");
    EXPECT_EQ (editor->directionBox.getItemText (0), "Left -> Right");
    EXPECT_EQ (editor->directionBox.getItemText (1), "Left <- Right");
    constexpr int entries = static_cast<int> (std::size (movanta::test::microphoneListOnAStereoBus));
    ASSERT_EQ (editor->micTypeBox.getNumItems(), entries);
    for (int i = 0; i < entries; ++i)
    {
        EXPECT_EQ (editor->micTypeBox.getItemText (i), movanta::test::microphoneListOnAStereoBus[i]);
        EXPECT_EQ (editor->micTypeBox.getItemId (i), i + 1);
    }

    EXPECT_EQ (editor->unitsBox.getText(), "km/h / m / C");
    EXPECT_EQ (editor->directionBox.getText(), "Left <- Right");
    EXPECT_EQ (editor->micTypeBox.getText(), "Stereo (ORTF)");
    EXPECT_EQ (editor->unitsBox.getComponentID(), "green");
    EXPECT_EQ (editor->directionBox.getComponentID(), "green");
    EXPECT_EQ (editor->micTypeBox.getComponentID(), "magenta");

    processor.editorBeingDeleted (editor);
    delete editor;
}

TEST (EditorControls, OpeningWritesNothingBackEvenForSettingsOutsideTheLists)
{
    MovantaAudioProcessor processor;
    processor.guiUnits = 7;
    processor.guiMicType = 13;

    {
        auto editor = std::make_unique<MovantaAudioProcessorEditor> (processor);
        EXPECT_EQ (editor->unitsBox.getSelectedId(), 0);
        EXPECT_EQ (editor->unitsBox.getText(), "");
        EXPECT_EQ (editor->micTypeBox.getSelectedId(), 0);
        EXPECT_EQ (editor->micTypeBox.getText(), "");

        // With no unit system selected the labels read imperial.
        EXPECT_EQ (editor->sourceSpeedValue.getText(), "50.0 mph");
        EXPECT_EQ (editor->temperatureValue.getText(), "68.0 " + degree + "F");
        EXPECT_EQ (editor->micDistanceValue.getText(), "10.0 ft");

        editor->timerCallback();
        EXPECT_EQ (editor->sourceSpeedValue.getText(), "50.0 mph");
        processor.editorBeingDeleted (editor.get());
    }

    EXPECT_EQ (processor.guiUnits.load(), 7);
    EXPECT_EQ (processor.guiMicType.load(), 13);
    EXPECT_FALSE (processor.guiDirectionFlipped.load());

    processor.guiMicType = -1;
    processor.guiUnits = std::numeric_limits<int>::max();
    auto editor = std::make_unique<MovantaAudioProcessorEditor> (processor);
    EXPECT_EQ (editor->micTypeBox.getSelectedId(), 0);
    EXPECT_EQ (editor->unitsBox.getSelectedId(), 0);
    EXPECT_EQ (processor.guiMicType.load(), -1);
    EXPECT_EQ (processor.guiUnits.load(), std::numeric_limits<int>::max());
    processor.editorBeingDeleted (editor.get());
}

TEST (EditorControls, SelectorsWriteTheirSettings)
{
    OpenEditor editor;
    auto& p = editor.processor;

    editor->unitsBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (p.guiUnits.load(), 1);
    // The unit-dependent labels change inside the handler, before any timer tick.
    EXPECT_EQ (editor->sourceSpeedValue.getText(), "80.5 km/h");
    EXPECT_EQ (editor->temperatureValue.getText(), "20.0 " + degree + "C");
    EXPECT_EQ (editor->micDistanceValue.getText(), "3.1 m");
    editor->unitsBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (p.guiUnits.load(), 0);
    EXPECT_EQ (editor->sourceSpeedValue.getText(), "50.0 mph");

    editor->directionBox.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (p.guiDirectionFlipped.load());
    editor->directionBox.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE (p.guiDirectionFlipped.load());

    for (int item = 1; item <= 12; ++item)
    {
        editor->micTypeBox.setSelectedId (item, juce::sendNotificationSync);
        EXPECT_EQ (p.guiMicType.load(), item - 1);
    }

    EXPECT_FALSE (p.resetRequested.load()); // none of the selectors restarts the pass
}

// Every microphone entry's name is drawn whole in its box, read back from the box's paint (the
// longest, "Binaural (headphones)", was cut short with an ellipsis).
TEST (EditorControls, EveryMicrophoneNameIsDrawnWholeInItsBox)
{
    OpenEditor editor;
    auto& box = editor->micTypeBox;
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        box.setSelectedItemIndex (i, juce::sendNotificationSync);
        const auto shown = movanta::test::paintedTexts (
            box.getWidth(), box.getHeight(), [&] (juce::Graphics& g) { box.paintEntireComponent (g, false); });
        EXPECT_TRUE (movanta::test::isPainted (shown, box.getItemText (i))) << box.getItemText (i);
    }
}

TEST (EditorControls, APickSurvivesATimerTickBeforeItsNotificationArrives)
{
    // A pick from a box's menu reaches its handler through the message loop, so the window's
    // timer can tick in between: the pick must still be what the handler stores.
    OpenEditor editor;
    auto& p = editor.processor;
    const struct
    {
        juce::ComboBox Editor::*box;
        int pickedId;
    } picks[] = { { &Editor::unitsBox, 2 }, { &Editor::directionBox, 2 }, { &Editor::micTypeBox, 3 } };
    for (const auto& pick : picks)
        ((*editor).*pick.box).setSelectedId (pick.pickedId, juce::sendNotificationAsync); // as the menu picks

    editor->timerCallback();
    deliverQueuedMessages();

    EXPECT_EQ (p.guiUnits.load(), 1);
    EXPECT_TRUE (p.guiDirectionFlipped.load());
    EXPECT_EQ (p.guiMicType.load(), 2);
    for (const auto& pick : picks)
        EXPECT_EQ (((*editor).*pick.box).getSelectedId(), pick.pickedId);
    EXPECT_EQ (editor->sourceSpeedValue.getText(), "80.5 km/h");

    // The host then restores the session's earlier state, with the settings from before the
    // picks: the boxes follow it.
    MovantaAudioProcessor earlier;
    juce::MemoryBlock state;
    earlier.getStateInformation (state);
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    editor->timerCallback();
    EXPECT_EQ (editor->unitsBox.getText(), "mph / ft / F");
    EXPECT_EQ (editor->directionBox.getText(), "Left -> Right");
    EXPECT_EQ (editor->micTypeBox.getText(), "Stereo (ORTF)");
    EXPECT_EQ (editor->sourceSpeedValue.getText(), "50.0 mph");

    // The host gives the plug-in a 5.1 bus between a pick and its notification: the list is
    // renamed for the new bus on the next tick, and the pick still holds.
    editor->micTypeBox.setSelectedId (1, juce::sendNotificationAsync);
    ASSERT_TRUE (p.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::create5point1()));
    editor->timerCallback();
    deliverQueuedMessages();
    EXPECT_EQ (p.guiMicType.load(), 0);
    EXPECT_EQ (editor->micTypeBox.getSelectedId(), 1);
    EXPECT_EQ (editor->micTypeBox.getItemText (7), "5.1");
}

TEST (EditorControls, ModeButtonsSelectTheModeAndRestartThePass)
{
    OpenEditor editor;
    auto& p = editor.processor;
    const struct
    {
        juce::TextButton Editor::*button;
        int mode;
    } cases[] = {
        { &Editor::loopButton, 1 },
        { &Editor::timecodeButton, 2 },
        { &Editor::signalButton, 0 },
        { &Editor::signalButton, 0 }, // the active mode again still restarts
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto& button = (*editor).*c.button;
        EXPECT_FALSE (button.getClickingTogglesState());
        p.resetRequested = false;
        button.onClick();
        EXPECT_EQ (p.guiTimeMode.load(), c.mode);
        EXPECT_TRUE (p.resetRequested.load());
        EXPECT_EQ (editor->signalButton.getToggleState(), c.mode == 0);
        EXPECT_EQ (editor->loopButton.getToggleState(), c.mode == 1);
        EXPECT_EQ (editor->timecodeButton.getToggleState(), c.mode == 2);
    }
}

TEST (EditorControls, ResetOnlyRequestsARestart)
{
    OpenEditor editor;
    auto& p = editor.processor;
    p.guiTimeMode = 1;
    EXPECT_FALSE (editor->resetButton.getClickingTogglesState());
    editor->resetButton.onClick();
    EXPECT_TRUE (p.resetRequested.load());
    EXPECT_EQ (p.guiTimeMode.load(), 1);
    EXPECT_FALSE (editor->resetButton.getToggleState());
}

TEST (EditorControls, NowPutsTheClosestApproachAtTheHostPosition)
{
    const struct
    {
        float hostSeconds;
        float timeToPeak;
    } cases[] = {
        { 12.5f, 0.3125f },       { 55.0f, 1.0f }, // beyond the 40 s range: the end of it
        { -3.0f, 0.0f },          { 0.0f, 0.0f },
        { std::nanf (""), 0.0f }, // a host position that is not a number moves nothing past the start
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostSeconds);
        OpenEditor editor;
        auto& p = editor.processor;
        p.hostTimeSeconds = c.hostSeconds;
        EXPECT_FALSE (editor->nowButton.getClickingTogglesState());
        editor->nowButton.onClick();
        EXPECT_FLOAT_EQ (parameterValue (p, "timeToPeak"), c.timeToPeak);
        EXPECT_NEAR (editor->timeToPeakSlider.getValue(), c.timeToPeak, 1e-6);
        EXPECT_EQ (p.guiTimeMode.load(), 2);
        EXPECT_TRUE (p.resetRequested.load());
        EXPECT_TRUE (editor->timecodeButton.getToggleState());
        EXPECT_FALSE (editor->signalButton.getToggleState());
    }
}

TEST (EditorControls, UnitButtonCyclesTheTimeToPeakForms)
{
    OpenEditor editor;
    auto& p = editor.processor;
    EXPECT_EQ (editor->timeToPeakValue.getText(), "00:00:05;00");

    const char* expected[] = { "5.00 s", "7 ft 08 fr", "00:00:05;00" };
    for (int click = 0; click < 3; ++click)
    {
        editor->ttpUnitButton.onClick();
        EXPECT_EQ (p.guiTtpUnit.load(), (click + 1) % 3);
        EXPECT_EQ (editor->timeToPeakValue.getText(), expected[click]); // at once, not at the next tick
    }

    // A stored form outside the three shows the timecode and cycles back into range.
    p.guiTtpUnit = 5;
    editor->timerCallback();
    EXPECT_EQ (editor->timeToPeakValue.getText(), "00:00:05;00");
    editor->ttpUnitButton.onClick();
    EXPECT_EQ (p.guiTtpUnit.load(), 0);
    p.guiTtpUnit = -2;
    editor->ttpUnitButton.onClick();
    EXPECT_EQ (p.guiTtpUnit.load(), 2);
    EXPECT_EQ (editor->timeToPeakValue.getText(), "7 ft 08 fr");
}

TEST (EditorControls, ValueLabelsInBothUnitSystems)
{
    struct Case
    {
        const char* parameterId;
        float value;
        juce::Label Editor::*label;
        juce::String imperial, metric;
    };
    const juce::String F = " " + degree + "F", C = " " + degree + "C";
    const Case cases[] = {
        { "sourceSpeed", defaultRawValue ("sourceSpeed"), &Editor::sourceSpeedValue, "50.0 mph", "80.5 km/h" },
        { "sourceSpeed", 1.0f, &Editor::sourceSpeedValue, "500.0 mph", "804.7 km/h" },
        { "sourceSpeed", 0.5f, &Editor::sourceSpeedValue, "62.5 mph", "100.6 km/h" },
        { "acceleration", 0.0f, &Editor::accelerationValue, "-10.0", "-10.0" },
        { "acceleration", 0.5f, &Editor::accelerationValue, "0.0", "0.0" },
        { "acceleration", 0.499f, &Editor::accelerationValue, "-0.0", "-0.0" },
        { "distanceAtt", defaultRawValue ("distanceAtt"), &Editor::distanceAttValue, "3.0 dB", "3.0 dB" },
        { "airEq", 1.0f, &Editor::airEqValue, "100.0 % Wet", "100.0 % Wet" },
        { "temperature", defaultRawValue ("temperature"), &Editor::temperatureValue, "68.0" + F, "20.0" + C },
        { "temperature", 0.0f, &Editor::temperatureValue, "-22.0" + F, "-30.0" + C },
        { "temperature", 0.375f, &Editor::temperatureValue, "32.0" + F, "0.0" + C },
        { "temperature", 1.0f, &Editor::temperatureValue, "122.0" + F, "50.0" + C },
        { "humidity", defaultRawValue ("humidity"), &Editor::humidityValue, "65.0 %", "65.0 %" },
        { "micDistance", defaultRawValue ("micDistance"), &Editor::micDistanceValue, "10.0 ft", "3.1 m" },
        { "micDistance", 1.0f, &Editor::micDistanceValue, "400.0 ft", "121.9 m" },
        { "micRotation", 0.25f, &Editor::micRotationValue, "-90.0 " + degree, "-90.0 " + degree },
        { "timeToPeak", 0.25f, &Editor::timeToPeakValue, "00:00:10;00", "00:00:10;00" },
        { "gain", 1.0f, &Editor::gainValue, "20.0 dB", "20.0 dB" },
        { "gain", 0.1f, &Editor::gainValue, "-60.0 dB", "-60.0 dB" },
        { "gain", 0.5f, &Editor::gainValue, "-4.1 dB", "-4.1 dB" },
        { "gain", 0.0183f, &Editor::gainValue, "-inf dB", "-inf dB" },
        { "gain", 0.0f, &Editor::gainValue, "-inf dB", "-inf dB" },
    };

    OpenEditor editor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameterId) + " = " + juce::String (c.value));
        setParameter (editor.processor, c.parameterId, c.value);
        editor->unitsBox.setSelectedId (1, juce::sendNotificationSync);
        EXPECT_EQ (((*editor).*c.label).getText(), c.imperial);
        editor->unitsBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (((*editor).*c.label).getText(), c.metric);
    }
}

TEST (EditorControls, TimerTickCopiesTheReadoutsAndFollowsAModeChangedFromOutside)
{
    OpenEditor editor;
    auto& p = editor.processor;

    // Before the first tick the window shows a resting pass.
    EXPECT_FLOAT_EQ (editor->readoutSnapshot.readoutTimeToPeak, 4.0f);
    EXPECT_FLOAT_EQ (editor->readoutSnapshot.readoutSpeedMph, 50.0f);
    EXPECT_EQ (editor->readoutSnapshot.readoutMotionState, 0);
    EXPECT_TRUE (editor->signalButton.getToggleState());

    // Each readout the tick copies is seen in the window: with a pass running, each one moved back
    // alone to its resting value changes the painted picture, and moved again the picture is again
    // exactly the running one. (Some show only while a pass runs, such as the time to peak's
    // mark on the motion row.)
    struct Readout
    {
        const char* name;
        std::function<void (bool moved)> set;
    };
    const auto floatReadout = [&p] (std::atomic<float> MovantaAudioProcessor::*readout, float moved) {
        const float resting = (p.*readout).load();
        return [&p, readout, moved, resting] (bool isMoved) { (p.*readout) = isMoved ? moved : resting; };
    };
    const auto intReadout = [&p] (std::atomic<int> MovantaAudioProcessor::*readout, int moved) {
        const int resting = (p.*readout).load();
        return [&p, readout, moved, resting] (bool isMoved) { (p.*readout) = isMoved ? moved : resting; };
    };
    const Readout readouts[] = {
        { "motion time", floatReadout (&MovantaAudioProcessor::readoutMotionTime, 1.5f) },
        { "time to peak", floatReadout (&MovantaAudioProcessor::readoutTimeToPeak, 6.0f) },
        { "start delay", floatReadout (&MovantaAudioProcessor::readoutStartDelay, 0.25f) },
        { "speed", floatReadout (&MovantaAudioProcessor::readoutSpeedMph, 80.0f) },
        { "gain change", floatReadout (&MovantaAudioProcessor::readoutGainChangeDb, -7.5f) },
        { "pitch change", floatReadout (&MovantaAudioProcessor::readoutPitchSemitones, 2.5f) },
        { "start distance", floatReadout (&MovantaAudioProcessor::readoutStartDistanceFt, 1200.0f) },
        { "position", floatReadout (&MovantaAudioProcessor::readoutPositionFt, -300.0f) },
        { "input peak", floatReadout (&MovantaAudioProcessor::readoutInputPeak, 0.5f) },
        { "left output peak", floatReadout (&MovantaAudioProcessor::readoutOutputPeakL, 0.25f) },
        { "right output peak", floatReadout (&MovantaAudioProcessor::readoutOutputPeakR, 0.125f) },
        { "motion state", intReadout (&MovantaAudioProcessor::readoutMotionState, 1) },
        { "direction", intReadout (&MovantaAudioProcessor::readoutDirectionFlipped, 1) },
    };
    for (const auto& readout : readouts)
        readout.set (true);
    editor->timerCallback();
    const auto running = movanta::test::snapshot (*editor);

    // The texts the window shows for those values, read back from its paint as a user reads them
    // beside their labels: the forms the guide describes for the header (the clock in
    // hours:minutes:seconds;frames at 24 frames per second, the readout column in seconds, mph, dB,
    // semitones and feet, kft from 1000 ft on, the status and the direction in words).
    const auto shown = movanta::test::paintedTexts (editor->getWidth(), editor->getHeight(),
                                                    [&] (juce::Graphics& g) { editor->paint (g); });
    const struct
    {
        const char *label, *value;
    } rows[] = {
        { "Pre Delay:", "0.25 s" },    { "Speed:", "80.0 mph" },        { "Motion:", "Left <- Right" },
        { "Gain Change:", "-7.5 dB" }, { "Pitch Change:", "2.5 semi" }, { "Start:", "1.2 kft" },
        { "Position:", "-300.0 ft" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (movanta::test::textAfter (shown, row.label), juce::String (row.value)) << row.label;
    EXPECT_TRUE (movanta::test::isPainted (shown, "00:00:01;12"));  // the clock, 1.5 s into the pass
    EXPECT_TRUE (movanta::test::isPainted (shown, "<< Moving <<")); // running, from right to left
    // The motion row repeats the gain and pitch change beside their graphs.
    EXPECT_TRUE (movanta::test::isPainted (shown, "2.5"));
    EXPECT_EQ (std::count_if (shown.begin(), shown.end(), [] (const auto& t) { return t.text == "-7.5 dB"; }), 2);
    for (const auto& readout : readouts)
    {
        readout.set (false);
        editor->timerCallback();
        EXPECT_GT (differingPixels (movanta::test::snapshot (*editor), running), 0) << readout.name;
        readout.set (true);
        editor->timerCallback();
        EXPECT_EQ (differingPixels (movanta::test::snapshot (*editor), running), 0) << readout.name;
    }

    p.guiTimeMode = 1; // as a restored state would set it
    editor->timerCallback();

    EXPECT_FALSE (editor->signalButton.getToggleState());
    EXPECT_TRUE (editor->loopButton.getToggleState());
    EXPECT_FALSE (editor->timecodeButton.getToggleState());
    EXPECT_FALSE (p.resetRequested.load()); // following the mode is not a click

    // Highlight colours: Signal in green, Loop and Timecode in red, each at alpha 0x4C.
    EXPECT_EQ (editor->signalButton.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x4C8CCF1F));
    EXPECT_EQ (editor->loopButton.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x4CEF3C32));
    EXPECT_EQ (editor->timecodeButton.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x4CEF3C32));

    p.guiTimeMode = 3; // outside the three modes: nothing is highlighted
    editor->timerCallback();
    EXPECT_FALSE (editor->signalButton.getToggleState());
    EXPECT_FALSE (editor->loopButton.getToggleState());
    EXPECT_FALSE (editor->timecodeButton.getToggleState());
}

namespace
{
// Where the window hears that it must be painted again: a component with a cached image is told of
// every area its repaints cover, on a display or not, so a tick that never comes or a repaint
// that is never asked for leaves the watch empty. It paints nothing itself; the test paints the
// editor as the window would when the request arrives.
class RepaintWatch final : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        everything = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    bool covers (juce::Point<int> point) const { return everything || areas.containsPoint (point); }
    void forget()
    {
        everything = false;
        areas.clear();
    }

private:
    bool everything = false;
    juce::RectangleList<int> areas;
};
} // namespace

TEST (EditorControls, AReadoutTheAudioChangesReachesTheWindowByItself)
{
    // Nothing here calls the editor's tick: the audio moves the pass on, and only the window's own
    // timer, through the message loop as a host runs it, can copy the new clock and ask for the
    // header to be painted again. The clock is expected to show the audio's own length in
    // hours:minutes:seconds;frames at 24 frames per second (1.52 s of audio, frame 36 of the
    // pass, half a frame clear of either edge).
    OpenEditor editor;
    editor.processor.prepareToPlay (48000.0, 500);
    editor->loopButton.onClick(); // the pass runs from the first sample, whatever the input's level
    editor->setVisible (true);    // as a host shows it; a hidden window asks for no painting
    auto* watch = new RepaintWatch;
    editor->setCachedComponentImage (watch); // the editor owns it from here

    const auto paintedClock = [&] {
        const auto shown = movanta::test::paintedTexts (editor->getWidth(), editor->getHeight(),
                                                        [&] (juce::Graphics& g) { editor->paint (g); });
        for (const auto& text : shown)
            if (text.text.matchesWildcard ("??:??:??;??", false))
                return text;
        return movanta::test::PaintedText {};
    };
    const auto resting = paintedClock();
    ASSERT_EQ (resting.text.toStdString(), "00:00:00;00");
    const juce::Point<int> clockPlace (juce::roundToInt (resting.x) + 2, juce::roundToInt (resting.baseline) - 2);

    deliverQueuedMessages();
    watch->forget();
    movanta::test::processTone (editor.processor, 146, 0.5f, 500); // 73000 samples, 1.52 s at 48 kHz

    // The message loop runs until the window has asked for the clock's place to be painted again
    // and the paint then shows the new time; a minute without that stops a hang.
    const auto hangLimit = juce::Time::getMillisecondCounter() + 60000;
    juce::String shown = resting.text;
    while (juce::Time::getMillisecondCounter() < hangLimit)
    {
        juce::dispatchNextMessageOnSystemQueue (false); // waits for the next message, as a host's loop does
        if (watch->covers (clockPlace) && (shown = paintedClock().text) != resting.text)
            break;
    }
    EXPECT_TRUE (watch->covers (clockPlace));
    EXPECT_EQ (shown.toStdString(), "00:00:01;12");
    editor->setCachedComponentImage (nullptr);
}

TEST (EditorControls, ReopeningTheWindowKeepsEverySetting)
{
    OpenEditor editor;
    auto& p = editor.processor;
    editor->unitsBox.setSelectedId (2, juce::sendNotificationSync);
    editor->directionBox.setSelectedId (2, juce::sendNotificationSync);
    editor->micTypeBox.setSelectedId (3, juce::sendNotificationSync);
    editor->loopButton.onClick();
    editor->ttpUnitButton.onClick();
    editor->gainSlider.setValue (0.25, juce::sendNotificationSync);

    editor.reopen();

    EXPECT_EQ (p.guiUnits.load(), 1);
    EXPECT_TRUE (p.guiDirectionFlipped.load());
    EXPECT_EQ (p.guiMicType.load(), 2);
    EXPECT_EQ (p.guiTimeMode.load(), 1);
    EXPECT_EQ (p.guiTtpUnit.load(), 1);
    EXPECT_EQ (editor->unitsBox.getSelectedId(), 2);
    EXPECT_EQ (editor->directionBox.getSelectedId(), 2);
    EXPECT_EQ (editor->micTypeBox.getText(), "Figure-8");
    EXPECT_TRUE (editor->loopButton.getToggleState());
    EXPECT_EQ (editor->timeToPeakValue.getText(), "5.00 s");
    EXPECT_NEAR (editor->gainSlider.getValue(), 0.25, 1e-6);
}

TEST (EditorControls, TimerTickFollowsSettingsRestoredWhileTheWindowIsOpen)
{
    OpenEditor editor;
    auto& p = editor.processor;

    // A saved state with another microphone, metric units, the direction flipped, Loop mode and
    // the time to peak in seconds, restored by the host while the window is open.
    MovantaAudioProcessor saved;
    saved.guiMicType = 1;
    saved.guiUnits = 1;
    saved.guiDirectionFlipped = true;
    saved.guiTimeMode = 1;
    saved.guiTtpUnit = 1;
    juce::MemoryBlock state;
    saved.getStateInformation (state);
    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    editor->timerCallback();
    EXPECT_EQ (editor->micTypeBox.getText(), "Cardioid");
    EXPECT_EQ (editor->unitsBox.getText(), "km/h / m / C");
    EXPECT_EQ (editor->directionBox.getText(), "Left <- Right");
    EXPECT_TRUE (editor->loopButton.getToggleState());
    EXPECT_EQ (editor->micDistanceValue.getText(), "3.1 m");
    EXPECT_EQ (editor->sourceSpeedValue.getText(), "80.5 km/h");
    EXPECT_EQ (editor->timeToPeakValue.getText(), "5.00 s");

    // Following is not choosing: nothing went back to the processor.
    EXPECT_EQ (p.guiMicType.load(), 1);
    EXPECT_EQ (p.guiUnits.load(), 1);
    EXPECT_TRUE (p.guiDirectionFlipped.load());
    EXPECT_FALSE (p.resetRequested.load());

    // And the user can choose the items the window showed before the restore.
    editor->unitsBox.setSelectedId (1, juce::sendNotificationSync);
    editor->directionBox.setSelectedId (1, juce::sendNotificationSync);
    editor->micTypeBox.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (p.guiUnits.load(), 0);
    EXPECT_FALSE (p.guiDirectionFlipped.load());
    EXPECT_EQ (p.guiMicType.load(), 5);
    EXPECT_EQ (editor->micDistanceValue.getText(), "10.0 ft");

    // The last entry of the list, restored, is shown.
    p.guiMicType = 12;
    editor->timerCallback();
    EXPECT_EQ (editor->micTypeBox.getText(), "Binaural (headphones)");

    // A restored setting outside the lists selects nothing and stays as it was.
    p.guiMicType = 13;
    p.guiUnits = -3;
    editor->timerCallback();
    EXPECT_EQ (editor->micTypeBox.getText(), "");
    EXPECT_EQ (editor->unitsBox.getText(), "");
    EXPECT_EQ (p.guiMicType.load(), 13);
    EXPECT_EQ (p.guiUnits.load(), -3);
}
