#include "PluginEditor.h"

#include "dsp/RawValue.h"
#include "text/JuceText.h"
#include "text/LabelText.h"
#include "text/NumberText.h"
#include "text/ValueText.h"
#include "ui/EditorLayout.h"
#include "ui/HeaderGeometry.h"
#include "ui/KnobGeometry.h"
#include "ui/MeterScale.h"
#include "ui/Palette.h"

#include <limits>
#include <string>

using namespace movanta::ui::palette;

namespace
{
using Editor = MovantaAudioProcessorEditor;

juce::Colour roleColour (const juce::Component& component)
{
    return accentForRole (component.getComponentID());
}

using movanta::text::toJuce;

juce::String compactFeet (float feet)
{
    return toJuce (movanta::text::compactFeetText (feet));
}

// The float-height constructor is the one that exists in every framework version the plug-in
// builds against; newer versions only mark it deprecated.
juce::Font font (float height, int style = juce::Font::plain)
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return juce::Font (height, style);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

juce::Colour withAlphaByte (juce::Colour colour, int alpha)
{
    return colour.withAlpha (static_cast<juce::uint8> (alpha));
}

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

struct MotionRowInputs
{
    float motionTime, timeToPeak, gainChangeDb, pitchSemitones;
    float micDistance, micRotation, distanceAtt, airEq;
    int unitsIndex;
};

void drawMotionRow (juce::Graphics& g, const movanta::ui::MotionRow& row, const MotionRowInputs& in)
{
    using namespace movanta::ui;
    const int x0 = row.x0, y0 = row.y0, tw = row.trackWidth, cy = row.trackCentreY;
    const int m = row.rowHeight, th = row.trackHeight;
    const int graphBottom = y0 + m;

    // Track: the source's path with ticks at the quarters; the middle tick is the closest approach.
    g.setColour (withAlphaByte (juce::Colours::white, 0x29));
    if (tw > 0)
        g.drawHorizontalLine (cy, static_cast<float> (x0), static_cast<float> (x0 + tw));
    for (const int tickX : { x0, x0 + tw / 4, x0 + tw / 2, x0 + (3 * tw) / 4, x0 + tw })
        g.drawVerticalLine (tickX, static_cast<float> (cy - 7), static_cast<float> (cy + 7));

    const float dotX = static_cast<float> (x0) + motionProgress (in.motionTime, in.timeToPeak) * static_cast<float> (tw);
    g.setColour (blue);
    g.fillEllipse (dotX - 6.0f, static_cast<float> (cy) - 6.0f, 12.0f, 12.0f);

    g.setFont (font (11.0f));
    g.setColour (withAlphaByte (paper, 0x9E));
    g.drawText (MovantaAudioProcessor::formatMicDistanceText (in.micDistance, in.unitsIndex),
                juce::Rectangle<int> (x0 + tw / 2 - 45, cy + 10, 90, 16), juce::Justification::centred, true);
    g.drawText (MovantaAudioProcessor::formatMicRotationText (in.micRotation),
                juce::Rectangle<int> (x0 + tw - 60, cy + 10, 58, 16), juce::Justification::right, true);

    // Gain graph: a level bump over the pass, taller the more the level falls with distance.
    const auto& graph = row.gainGraph;
    g.setColour (displayPanel);
    g.fillRect (graph);
    g.setColour (withAlphaByte (juce::Colours::white, 0x1F));
    if (graph.getY() < graphBottom)
        for (int k = 1; k <= 4; ++k)
            g.drawVerticalLine (x0 + (k * tw) / 5, static_cast<float> (graph.getY()), static_cast<float> (graphBottom));

    const float depth = gainBumpDepth (in.distanceAtt, graph.getHeight());
    const float baseLine = static_cast<float> (graphBottom - 8);
    juce::Path bump;
    bump.startNewSubPath (static_cast<float> (x0), baseLine - depth * gainBumpShape (0.0f));
    for (int i = 1; i <= 95; ++i)
    {
        const float t = static_cast<float> (i) / 95.0f;
        bump.lineTo (static_cast<float> (x0) + t * static_cast<float> (tw), baseLine - depth * gainBumpShape (t));
    }
    bump.lineTo (static_cast<float> (x0 + tw), static_cast<float> (graphBottom));
    bump.lineTo (static_cast<float> (x0), static_cast<float> (graphBottom));
    bump.closeSubPath();
    g.setColour (withAlphaByte (blue, 0xE0));
    g.fillPath (bump);

    g.setFont (font (11.0f, juce::Font::bold));
    g.setColour (withAlphaByte (paper, 0xBD));
    g.drawText ("Gain", juce::Rectangle<int> (x0 + 6, graphBottom - 17, 44, 14), juce::Justification::left, true);
    g.drawText (toJuce (movanta::text::gainChangeText (in.gainChangeDb)),
                juce::Rectangle<int> (x0 + tw - 66, y0 + th + 6, 62, 14), juce::Justification::right, true);

    // Pitch panel: an S-curve through the closest approach, as steep as the current pitch change.
    const auto& pitch = row.pitchPanel;
    const int px = pitch.getX(), pb = pitch.getWidth();
    const int pitchCentreY = y0 + m / 2;
    g.setColour (displayPanel);
    g.fillRect (pitch);
    g.setColour (withAlphaByte (juce::Colours::white, 0x1F));
    g.drawRect (pitch.toFloat(), 1.0f);
    if (pb > 0)
        g.drawHorizontalLine (pitchCentreY, static_cast<float> (px), static_cast<float> (px + pb));

    juce::Path pitchCurve;
    pitchCurve.startNewSubPath (static_cast<float> (px),
                                static_cast<float> (pitchCentreY) - pitchCurveOffset (in.pitchSemitones, 0.0f));
    for (int i = 1; i <= 79; ++i)
    {
        const float t = static_cast<float> (i) / 79.0f;
        pitchCurve.lineTo (static_cast<float> (px) + t * static_cast<float> (pb),
                           static_cast<float> (pitchCentreY) - pitchCurveOffset (in.pitchSemitones, t));
    }
    g.setColour (withAlphaByte (blue, 0xE6));
    g.strokePath (pitchCurve, juce::PathStrokeType (2.0f));

    g.setColour (withAlphaByte (paper, 0xBD));
    g.drawText ("Pitch", juce::Rectangle<int> (px + 8, y0 + m - 18, 48, 14), juce::Justification::left, true);
    g.drawText (toJuce (movanta::text::fixed (in.pitchSemitones, 1)),
                juce::Rectangle<int> (px + pb - 44, y0 + 7, 40, 14), juce::Justification::right, true);

    // EQ panel: the high-frequency loss the air adds, full (blue) and at 45 % (green).
    const auto& eq = row.eqPanel;
    const int qx = eq.getX(), pa = eq.getWidth();
    g.setColour (displayPanel);
    g.fillRect (eq);
    g.setColour (withAlphaByte (juce::Colours::white, 0x1F));
    g.drawRect (eq.toFloat(), 1.0f);

    const float curveTop = static_cast<float> (y0 + 10);
    const float curveDrop = static_cast<float> (m - 24);
    const auto eqCurve = [&] (float factor)
    {
        juce::Path curve;
        curve.startNewSubPath (static_cast<float> (qx), curveTop);
        for (int i = 1; i <= 95; ++i)
        {
            const float t = static_cast<float> (i) / 95.0f;
            curve.lineTo (static_cast<float> (qx) + t * static_cast<float> (pa),
                          curveTop + curveDrop * eqCurveDrop (in.airEq, t, factor));
        }
        return curve;
    };
    g.setColour (withAlphaByte (green, 0xE6));
    g.strokePath (eqCurve (0.45f), juce::PathStrokeType (2.0f));
    g.setColour (withAlphaByte (blue, 0xE6));
    g.strokePath (eqCurve (1.0f), juce::PathStrokeType (2.0f));

    g.setColour (withAlphaByte (paper, 0xBD));
    g.drawText ("EQ", juce::Rectangle<int> (qx + 8, y0 + m - 18, 34, 14), juce::Justification::left, true);
}
} // namespace

//==============================================================================
void MovantaLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const float w = juce::jmax (static_cast<float> (width) - 1.4f, 0.0f);
    const float h = juce::jmax (static_cast<float> (height) - 1.4f, 0.0f);

    g.setColour (withAlphaByte (juce::Colours::black, 0x17));
    g.fillRoundedRectangle (0.7f, 1.7f, w, h, 12.0f);
    g.setColour (withAlphaByte (doctorPanel, 0xFC));
    g.fillRoundedRectangle (0.7f, 0.7f, w, h, 12.0f);
    g.setColour (doctorPanelStroke);
    g.drawRoundedRectangle (1.2f, 1.2f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 12.0f, 1.0f);
}

void MovantaLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool,
                                            const juce::String& text, const juce::String&, const juce::Drawable*,
                                            const juce::Colour*)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    if (isSeparator)
    {
        g.setColour (withAlphaByte (ink, 0x1F));
        g.fillRect (x + 10, y + h / 2, w - 20, 1);
        return;
    }

    if (isActive && isHighlighted)
    {
        g.setColour (withAlphaByte (ink, 0x12));
        g.fillRoundedRectangle (static_cast<float> (x + 5), static_cast<float> (y + 2),
                                static_cast<float> (juce::jmax (w - 10, 0)), static_cast<float> (juce::jmax (h - 4, 0)),
                                8.0f);
    }

    if (isTicked)
    {
        g.setColour (withAlphaByte (blue, 0xEB));
        g.fillEllipse (static_cast<float> (x + 9), static_cast<float> (y + h / 2) - 2.8f, 5.6f, 5.6f);
    }

    g.setColour (withAlphaByte (ink, isActive ? 0xF0 : 0x5C));
    g.setFont (font (13.0f, juce::Font::bold));
    g.drawText (text,
                juce::Rectangle<float> (static_cast<float> (x + 24), static_cast<float> (y),
                                        static_cast<float> (juce::jmax (w - 48, 0)), static_cast<float> (juce::jmax (h, 0))),
                juce::Justification::centredLeft, true);
}

// No border: the items run to the edge of the rounded menu body.
int MovantaLookAndFeel::getPopupMenuBorderSize()
{
    return 0;
}

int MovantaLookAndFeel::getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&)
{
    return 0;
}

void MovantaLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    const float w = static_cast<float> (width), h = static_cast<float> (height);

    g.setColour (withAlphaByte (juce::Colours::white, box.isEnabled() ? 0xEB : 0x8A));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 10.0f);
    g.setColour (doctorPanelStroke);
    g.drawRoundedRectangle (0.85f, 0.85f, juce::jmax (w - 1.7f, 0.0f), juce::jmax (h - 1.7f, 0.0f), 10.0f, 0.9f);

    const float cx = w - 13.0f, cy = 0.52f * h;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f);
    chevron.lineTo (cx, cy + 3.0f);
    chevron.lineTo (cx + 4.0f, cy - 2.0f);
    g.setColour (withAlphaByte (roleColour (box), 0xC7));
    g.strokePath (chevron, juce::PathStrokeType (1.7f));
}

void MovantaLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                           float startAngle, float endAngle, juce::Slider& slider)
{
    using namespace movanta::ui;
    const auto accent = roleColour (slider);
    const auto frame = knobFrame (x, y, width, height);
    const float r = frame.radius, cx = frame.centreX, cy = frame.centreY;
    const juce::Rectangle<float> knob (cx - r, cy - r, 2.0f * r, 2.0f * r);

    g.setColour (withAlphaByte (juce::Colours::black, 0x2E));
    g.fillEllipse (knob.translated (0.0f, 3.0f));

    for (int i = 0; i < knobTickCount; ++i)
    {
        const auto tick = knobTick (i, r, pos, startAngle, endAngle);
        const auto inner = pointOnKnob (frame, tick.angle, tick.innerDistance);
        const auto outer = pointOnKnob (frame, tick.angle, tick.outerDistance);
        g.setColour (withAlphaByte (accent, tick.lit ? 0xB8 : 0x2E));
        g.drawLine (inner.x, inner.y, outer.x, outer.y, tick.thickness);
    }

    // A knob too small for a body (radius 0) keeps only its ticks and ring.
    if (r > 0.0f)
    {
        juce::ColourGradient body (juce::Colour (0xFFF8F9F7), cx - r, cy - r, juce::Colour (0xFFC5CDCC), cx + r, cy + r, false);
        body.addColour (0.52, juce::Colour (0xFFE5EBE9));
        g.setGradientFill (body);
        g.fillEllipse (knob);

        g.setColour (juce::Colour (0xFFAEB7B7));
        g.drawEllipse (knob, 1.4f);
    }

    g.setColour (withAlphaByte (accent, 0xB2));
    g.drawEllipse (knob.expanded (3.0f), knobRingThickness (width));

    const float pointerAngle = startAngle + pos * (endAngle - startAngle);
    juce::Path pointer;
    pointer.addRoundedRectangle (-2.0f, -0.63f * r, 4.0f, 0.63f * r * 0.72f, 2.0f, 2.0f, true, true, true, true);
    pointer.applyTransform (juce::AffineTransform::rotation (pointerAngle).translated (cx, cy));
    g.setColour (withAlphaByte (ink, 0x94));
    g.fillPath (pointer);
}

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
    int micItemId = 1;
    for (const char* micType : { "Omni", "Cardioid", "Figure-8", "Stereo (XY)", "Mid-Side", "Stereo (ORTF)",
                                 "Stereo (AB 1 ft)", "5.1 (ORTF fallback)", "7.1 (ORTF fallback)",
                                 "FOA (ORTF fallback)", "SOA (ORTF fallback)", "TOA (ORTF fallback)" })
        micTypeBox.addItem (micType, micItemId++);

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

    resetButton.onClick = [this] { processorRef.resetRequested.store (true); };
    nowButton.onClick = [this]
    {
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
    ttpUnitButton.onClick = [this]
    {
        // A true modulo, so that even a damaged negative setting steps back into the three forms.
        processorRef.guiTtpUnit.store (((processorRef.guiTtpUnit.load() + 1) % 3 + 3) % 3);
        updateValueLabels();
    };

    for (size_t i = 0; i < sliderAttachments.size(); ++i)
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processorRef.apvts, knobBindings[i].parameterId, this->*knobBindings[i].slider);

    updateSelectors();

    unitsBox.onChange = [this]
    {
        processorRef.guiUnits.store (unitsBox.getSelectedItemIndex());
        updateValueLabels();
    };
    directionBox.onChange = [this] { processorRef.guiDirectionFlipped.store (directionBox.getSelectedItemIndex() == 1); };
    micTypeBox.onChange = [this] { processorRef.guiMicType.store (micTypeBox.getSelectedItemIndex()); };

    // Clicking the active mode again still restarts the pass: the reset is requested every time.
    const auto selectMode = [this] (int mode)
    {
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

    updateModeButtons();
    updateSelectors();
    updateValueLabels();
    repaint();
}

void MovantaAudioProcessorEditor::updateModeButtons()
{
    // Re-applied on every tick, so the buttons follow a mode changed from outside (a restored state).
    const int mode = processorRef.guiTimeMode.load();
    const struct { juce::TextButton& button; int mode; juce::Colour accent; } modeButtons[] = {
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

void MovantaAudioProcessorEditor::updateSelectors()
{
    // Re-applied on every tick, so the boxes follow settings restored from outside (a state the host
    // loads while the window is open), and choosing the item a box shows always means that item.
    // Selected without notification, so following never writes a setting back (and never turns one
    // outside the list into a valid one).
    unitsBox.setSelectedId (itemIdForSetting (processorRef.guiUnits.load()), juce::dontSendNotification);
    directionBox.setSelectedId (processorRef.guiDirectionFlipped.load() ? 2 : 1, juce::dontSendNotification);
    micTypeBox.setSelectedId (itemIdForSetting (processorRef.guiMicType.load()), juce::dontSendNotification);
}

void MovantaAudioProcessorEditor::updateValueLabels()
{
    using namespace movanta::text;

    // The combo box decides, not the stored setting: with no item selected the labels stay imperial.
    const int unitsIndex = unitsBox.getSelectedItemIndex();
    const bool metric = unitsIndex == 1;
    const auto value = [] (const juce::Slider& slider) { return static_cast<float> (slider.getValue()); };
    const auto show = [] (juce::Label& label, const juce::String& text) { label.setText (text, juce::dontSendNotification); };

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
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, paper);
    label.setColour (juce::Label::backgroundColourId, withAlphaByte (softInk, 0xB8));
    label.setColour (juce::Label::outlineColourId, juce::Colour (0x61FFFFFF));
    label.setFont (font (fontHeight, juce::Font::bold));

    // The small labels are narrow (49 pixels at the smallest window): the longest texts, such as
    // "100.0 % Wet", squeeze to fit rather than lose their unit to an ellipsis, even in the wider
    // sans-serif fonts some Linux desktops fall back to.
    label.setMinimumHorizontalScale (0.45f);
}

//==============================================================================
void MovantaAudioProcessorEditor::paint (juce::Graphics& g)
{
    const int width = getWidth(), height = getHeight();

    g.fillAll (paper);
    drawHeader (g, movanta::ui::headerBounds (width, height));

    const auto panels = movanta::ui::panelBounds (width, height);
    const char* const titles[] = { "SOUND SOURCE", "ENVIRONMENT", "MICROPHONE", "TIME & GAIN" };
    const char* const largeCaptions[] = { "Source\nSpeed", "Distance\nAttenuation", "Microphone\nDistance", "Time to\nPeak" };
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
    const struct { size_t area; const char* text; juce::Justification justification; } smallCaptions[] = {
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

void MovantaAudioProcessorEditor::drawVerticalTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    const juce::Graphics::ScopedSaveState saved (g);
    const int cx = area.getX() + 18;
    const int cy = area.getY() + area.getHeight() / 2;

    // A quarter turn anticlockwise: the title reads from bottom to top along the panel's left edge.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi,
                                                     static_cast<float> (cx), static_cast<float> (cy)));
    g.setColour (softInk);
    g.setFont (font (15.0f, juce::Font::bold));
    g.drawText (text,
                juce::Rectangle<float> (static_cast<float> (area.getX() - area.getHeight() / 2 + 22),
                                        static_cast<float> (cy - 10), static_cast<float> (area.getHeight()), 20.0f),
                juce::Justification::centred, true);
}

void MovantaAudioProcessorEditor::drawVuMeters (juce::Graphics& g, juce::Rectangle<int> area)
{
    using namespace movanta::ui;
    const auto bars = computeMeterBars (area);

    g.setColour (withAlphaByte (paper, 0x73));
    g.setFont (font (11.0f, juce::Font::bold));
    g.drawText ("In", bars.inLabel, juce::Justification::centred, true);
    g.drawText ("Out", bars.outLabel, juce::Justification::centred, true);

    const auto drawBar = [&g] (juce::Rectangle<int> bar, float level, juce::Colour colour)
    {
        g.setColour (juce::Colour (0xFF0D1113));
        g.fillRoundedRectangle (bar.toFloat(), 2.0f);

        // Segments keep their 5-pixel pitch whatever the bar's height, counted from its bottom.
        const float litHeight = meterLitHeight (level, bar.getHeight());
        for (int i = 0; i < meterSegmentCount; ++i)
        {
            g.setColour (withAlphaByte (colour, meterSegmentLit (i, litHeight) ? 0xDB : 0x26));
            g.fillRect (bar.getX() + 5, bar.getY() + bar.getHeight() - 7 - meterSegmentPitch * i, bar.getWidth() - 10,
                        meterSegmentHeight);
        }
    };

    drawBar (bars.input, readoutSnapshot.readoutInputPeak, blue);
    drawBar (bars.outputLeft, readoutSnapshot.readoutOutputPeakL, blue);
    drawBar (bars.outputRight, readoutSnapshot.readoutOutputPeakR, blue);
}

void MovantaAudioProcessorEditor::drawHeader (juce::Graphics& g, juce::Rectangle<int> area)
{
    using namespace movanta::ui;
    namespace text = movanta::text;
    const auto columns = computeHeaderColumns (area);
    const auto& s = readoutSnapshot;
    const int x = area.getX(), y = area.getY();

    g.setColour (displayBg);
    g.fillRoundedRectangle (columns.displayBox.toFloat(), 3.0f);
    g.setColour (withAlphaByte (ink, 0xD9));
    g.drawRoundedRectangle (columns.displayBox.toFloat(), 3.0f, 1.4f);

    drawVuMeters (g, columns.meterColumn);

    // Readouts: always mph and feet, whatever the knobs' unit system.
    const struct { const char* label; juce::String value; juce::Colour colour; } readouts[] = {
        { "Pre Delay:", toJuce (text::preDelayText (s.readoutStartDelay)), cyan },
        { "Speed:", toJuce (text::speedMphText (s.readoutSpeedMph)), green },
        { "Motion:", s.readoutDirectionFlipped == 0 ? "Left -> Right" : "Left <- Right", paper },
        { "Gain Change:", toJuce (text::gainChangeText (s.readoutGainChangeDb)), blue },
        { "Pitch Change:", toJuce (text::pitchChangeText (s.readoutPitchSemitones)), magenta },
        { "Start:", compactFeet (s.readoutStartDistanceFt), paper },
        { "Position:", compactFeet (s.readoutPositionFt), red },
    };
    const auto rows = readoutRows (columns.readoutColumn);
    const int readoutX = columns.readoutColumn.getX();
    const float valueWidth = static_cast<float> (juce::jmax (columns.readoutColumn.getWidth(), 8) - 92);
    g.setFont (font (12.0f, juce::Font::bold));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const float rowY = static_cast<float> (rows[i].getY());
        const float rowHeight = static_cast<float> (rows[i].getHeight());
        g.setColour (withAlphaByte (paper, 0x8F));
        g.drawText (readouts[i].label, juce::Rectangle<float> (static_cast<float> (readoutX + 4), rowY, 82.0f, rowHeight),
                    juce::Justification::left, true);
        g.setColour (withAlphaByte (readouts[i].colour, 0xEB));
        g.drawText (readouts[i].value, juce::Rectangle<float> (static_cast<float> (readoutX + 88), rowY, valueWidth, rowHeight),
                    juce::Justification::left, true);
    }

    // Brand block.
    const auto tile = juce::Rectangle<int> (x + 24, y + 30, 62, 62).toFloat();
    g.setColour (juce::Colour (0xFF23282B));
    g.fillRoundedRectangle (tile, 4.0f);
    g.setColour (withAlphaByte (blue, 0xBF));
    g.drawLine (static_cast<float> (x + 31), static_cast<float> (y + 83), static_cast<float> (x + 78),
                static_cast<float> (y + 39), 2.0f);
    g.setColour (withAlphaByte (paper, 0xD1));
    g.drawRoundedRectangle (tile, 4.0f, 1.0f);

    g.setFont (font (16.0f, juce::Font::bold));
    g.setColour (withAlphaByte (paper, 0xAD));
    g.drawText ("MOTION", juce::Rectangle<int> (x + 100, y + 34, 140, 22), juce::Justification::left, true);
    g.setFont (font (20.0f, juce::Font::bold));
    g.setColour (paper);
    g.drawSingleLineText ("MOVANTA", x + 98, y + 80, juce::Justification::left);
    g.setFont (font (12.0f));
    g.setColour (withAlphaByte (paper, 0x94));
    g.drawText ("Time-of-flight motion", juce::Rectangle<int> (x + 102, y + 100, 132, 18), juce::Justification::left, true);

    // Clock and status.
    const int cx = columns.clockCentreX;
    g.setFont (font (30.0f));
    g.setColour (paper);
    g.drawText (MovantaAudioProcessor::formatTimecode (s.readoutMotionTime), juce::Rectangle<int> (cx - 95, y + 30, 190, 36),
                juce::Justification::centred, true);

    const char* status = s.readoutMotionState == 0 ? "Waiting for signal"
                       : s.readoutDirectionFlipped == 0 ? ">> Moving >>" : "<< Moving <<";
    g.setFont (font (12.0f, juce::Font::bold));
    g.setColour (withAlphaByte (paper, 0xC7));
    g.drawText (status, juce::Rectangle<int> (cx - 92, y + 62, 184, 18), juce::Justification::centred, true);

    const MotionRowInputs inputs { s.readoutMotionTime,
                                   s.readoutTimeToPeak,
                                   s.readoutGainChangeDb,
                                   s.readoutPitchSemitones,
                                   static_cast<float> (micDistanceSlider.getValue()),
                                   static_cast<float> (micRotationSlider.getValue()),
                                   static_cast<float> (distanceAttSlider.getValue()),
                                   static_cast<float> (airEqSlider.getValue()),
                                   unitsBox.getSelectedItemIndex() };
    drawMotionRow (g, computeMotionRow (area, columns), inputs);
}
