// The editor's header display: the brand block, the clock and status, the seven readouts, the level
// meters and the motion row under the clock. Kept apart from the window's controls, layout and timer
// (PluginEditor.cpp): this file only paints, from the readouts the last timer tick copied and the
// knobs' current values.
#include "PluginEditor.h"

#include "text/JuceText.h"
#include "text/LabelText.h"
#include "text/NumberText.h"
#include "ui/Fonts.h"
#include "ui/HeaderGeometry.h"
#include "ui/MeterScale.h"
#include "ui/Palette.h"

using namespace movanta::ui::palette;
using movanta::text::toJuce;
using movanta::ui::font;

namespace
{
// Wraps the shared feet formatter as a juce::String for the readout table.
juce::String compactFeet (float feet) { return toJuce (movanta::text::compactFeetText (feet)); }

// Bundles the snapshot's motion readouts with the knobs' current values, so drawMotionRow reads
// nothing from the editor.
struct MotionRowInputs
{
    float motionTime, timeToPeak, gainChangeDb, pitchSemitones;
    float micDistance, micRotation, distanceAtt, airEq;
    int unitsIndex;
};

// Paints four parts in turn inside the rectangles computeMotionRow supplies: the track with its
// moving dot and texts, the gain graph, the pitch panel and the EQ panel.
void drawMotionRow (juce::Graphics& g, const movanta::ui::MotionRow& row, const MotionRowInputs& in)
{
    using namespace movanta::ui;
    const int x0 = row.x0, y0 = row.y0, tw = row.trackWidth, cy = row.trackCentreY;
    const int m = row.rowHeight, th = row.trackHeight;
    const int graphBottom = y0 + m;

    // Track: the source's path with ticks at the quarters; the middle tick is the closest approach.
    g.setColour (withAlphaByte (juce::Colours::white, 0x29));
    // The line is skipped on a zero-width row, but the ticks are still drawn. For tw = 200 they
    // fall at x0, +50, +100, +150 and +200.
    if (tw > 0)
        g.drawHorizontalLine (cy, static_cast<float> (x0), static_cast<float> (x0 + tw));
    for (const int tickX : { x0, x0 + tw / 4, x0 + tw / 2, x0 + (3 * tw) / 4, x0 + tw })
        g.drawVerticalLine (tickX, static_cast<float> (cy - 7), static_cast<float> (cy + 7));

    // The dot's centre moves along the track by the fraction motionProgress returns. The 12-pixel
    // ellipse is offset by 6 so it is centred there.
    const float dotX = static_cast<float> (x0)
                       + motionProgress (in.motionTime, in.timeToPeak) * static_cast<float> (tw);
    g.setColour (blue);
    g.fillEllipse (dotX - 6.0f, static_cast<float> (cy) - 6.0f, 12.0f, 12.0f);

    g.setFont (font (11.0f));
    g.setColour (withAlphaByte (paper, 0x9E));
    // The microphone distance is centred under the middle tick, and the rotation is right-aligned
    // at the track's end, both 10 pixels below the line.
    g.drawText (MovantaAudioProcessor::formatMicDistanceText (in.micDistance, in.unitsIndex),
                juce::Rectangle<int> (x0 + tw / 2 - 45, cy + 10, 90, 16), juce::Justification::centred, true);
    g.drawText (MovantaAudioProcessor::formatMicRotationText (in.micRotation),
                juce::Rectangle<int> (x0 + tw - 60, cy + 10, 58, 16), juce::Justification::right, true);

    // Gain graph: a level bump over the pass, taller the more the level falls with distance.
    const auto& graph = row.gainGraph;
    g.setColour (displayPanel);
    g.fillRect (graph);
    g.setColour (withAlphaByte (juce::Colours::white, 0x1F));
    // Grid lines at fifths of the track width (k·tw/5 for k = 1 to 4), drawn only when the graph
    // has height above the row's bottom.
    if (graph.getY() < graphBottom)
        for (int k = 1; k <= 4; ++k)
            g.drawVerticalLine (x0 + (k * tw) / 5, static_cast<float> (graph.getY()), static_cast<float> (graphBottom));

    const float depth = gainBumpDepth (in.distanceAtt, graph.getHeight());
    const float baseLine = static_cast<float> (graphBottom - 8);
    juce::Path bump;
    // The curve is sampled at 96 points, t = i/95 for i = 0 to 95, and rises above a baseline 8
    // pixels over the bottom by depth × shape. It is then closed down to the bottom edge so it can
    // be filled.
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
    // The gain-change value sits right-aligned just below the track band, 6 pixels under its
    // height th.
    g.drawText (toJuce (movanta::text::gainChangeText (in.gainChangeDb)),
                juce::Rectangle<int> (x0 + tw - 66, y0 + th + 6, 62, 14), juce::Justification::right, true);

    // Pitch panel: an S-curve through the closest approach, as steep as the current pitch change.
    const auto& pitch = row.pitchPanel;
    const int px = pitch.getX(), pb = pitch.getWidth();
    // The pitch curve is centred on the row's mid-height. Offsets are subtracted because screen y
    // grows downward, so a positive offset draws upward. The curve uses 80 samples, t = i/79.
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
    // The panel's corner shows the pitch change in semitones to one decimal.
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
    // Each curve starts 10 pixels below the row's top. A drop value of 1 would reach y0 + m − 14,
    // 14 pixels above the row's bottom.
    const float curveDrop = static_cast<float> (m - 24);
    const auto eqCurve = [&] (float factor) {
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
    // The 45 % curve is stroked first, so the full blue curve lies on top where the two meet.
    g.setColour (withAlphaByte (green, 0xE6));
    g.strokePath (eqCurve (0.45f), juce::PathStrokeType (2.0f));
    g.setColour (withAlphaByte (blue, 0xE6));
    g.strokePath (eqCurve (1.0f), juce::PathStrokeType (2.0f));

    g.setColour (withAlphaByte (paper, 0xBD));
    g.drawText ("EQ", juce::Rectangle<int> (qx + 8, y0 + m - 18, 34, 14), juce::Justification::left, true);
}
} // namespace

//==============================================================================
void MovantaAudioProcessorEditor::drawVuMeters (juce::Graphics& g, juce::Rectangle<int> area)
{
    using namespace movanta::ui;
    // computeMeterBars gives the label and bar rectangles for the input and outputs.
    const auto bars = computeMeterBars (area);

    g.setColour (withAlphaByte (paper, 0x73));
    g.setFont (font (11.0f, juce::Font::bold));
    g.drawText ("In", bars.inLabel, juce::Justification::centred, true);
    g.drawText ("Out", bars.outLabel, juce::Justification::centred, true);

    const auto drawBar = [&g] (juce::Rectangle<int> bar, float level, juce::Colour colour) {
        g.setColour (juce::Colour (0xFF0D1113));
        // The corner radius is capped at half the bar's width, so a narrow bar still gets a valid
        // rounded shape.
        g.fillRoundedRectangle (bar.toFloat(), juce::jmin (2.0f, static_cast<float> (bar.getWidth()) / 2.0f));

        // Segments keep their 5-pixel pitch whatever the bar's height, counted from its bottom.
        const float litHeight = meterLitHeight (level, bar.getHeight());
        const int inset = meterSegmentInset (bar.getWidth());
        for (int i = 0; i < meterSegmentCount; ++i)
        {
            // Segment 0 is the lowest, 7 pixels above the bar's bottom, and each next one is
            // meterSegmentPitch higher. Lit segments use alpha 0xDB and unlit ones 0x26.
            g.setColour (withAlphaByte (colour, meterSegmentLit (i, litHeight) ? 0xDB : 0x26));
            g.fillRect (bar.getX() + inset, bar.getY() + bar.getHeight() - 7 - meterSegmentPitch * i,
                        bar.getWidth() - 2 * inset, meterSegmentHeight);
        }
    };

    drawBar (bars.input, readoutSnapshot.readoutInputPeak, blue);
    const int outputs = readoutSnapshot.readoutOutputChannels;
    // Up to two output channels use the fixed left and right bars, so a mono output still shows
    // both. More channels are spread over the bars outputChannelBars lays out, one peak per
    // channel.
    if (outputs <= 2)
    {
        drawBar (bars.outputLeft, readoutSnapshot.readoutOutputPeakL, blue);
        drawBar (bars.outputRight, readoutSnapshot.readoutOutputPeakR, blue);
        return;
    }

    const auto channelBars = outputChannelBars (bars, outputs);
    for (int channel = 0; channel < outputs; ++channel)
        drawBar (channelBars[static_cast<size_t> (channel)],
                 readoutSnapshot.readoutOutputPeaks[static_cast<size_t> (channel)], blue);
}

void MovantaAudioProcessorEditor::drawHeader (juce::Graphics& g, juce::Rectangle<int> area)
{
    using namespace movanta::ui;
    namespace text = movanta::text;
    // computeHeaderColumns splits the header into the display box, meter column, readout column
    // and clock centre that everything below is placed from.
    const auto columns = computeHeaderColumns (area);
    const auto& s = readoutSnapshot;
    const int x = area.getX(), y = area.getY();

    g.setColour (displayBg);
    g.fillRoundedRectangle (columns.displayBox.toFloat(), 3.0f);
    g.setColour (withAlphaByte (ink, 0xD9));
    g.drawRoundedRectangle (columns.displayBox.toFloat(), 3.0f, 1.4f);

    // The meters are drawn after the box fill, so they sit on top of it.
    drawVuMeters (g, columns.meterColumn);

    // Readouts: always mph and feet, whatever the knobs' unit system.
    const struct
    {
        const char* label;
        juce::String value;
        juce::Colour colour;
    } readouts[] = {
        { "Pre Delay:", toJuce (text::preDelayText (s.readoutStartDelay)), cyan },
        { "Speed:", toJuce (text::speedMphText (s.readoutSpeedMph)), green },
        { "Motion:", s.readoutDirectionFlipped == 0 ? "Left -> Right" : "Left <- Right", paper },
        { "Gain Change:", toJuce (text::gainChangeText (s.readoutGainChangeDb)), blue },
        { "Pitch Change:", toJuce (text::pitchChangeText (s.readoutPitchSemitones)), magenta },
        { "Start:", compactFeet (s.readoutStartDistanceFt), paper },
        { "Position:", compactFeet (s.readoutPositionFt), red },
    };
    // The loop indexes readouts by row, so readoutRows must return no more rows than the seven
    // entries above.
    const auto rows = readoutRows (columns.readoutColumn);
    const int readoutX = columns.readoutColumn.getX();
    // Labels start 4 pixels into the column and are 82 wide. Values start 88 pixels in, and their
    // width is the column width less 92.
    const float valueWidth = static_cast<float> (juce::jmax (columns.readoutColumn.getWidth(), 8) - 92);
    g.setFont (font (12.0f, juce::Font::bold));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const float rowY = static_cast<float> (rows[i].getY());
        const float rowHeight = static_cast<float> (rows[i].getHeight());
        g.setColour (withAlphaByte (paper, 0x8F));
        g.drawText (readouts[i].label,
                    juce::Rectangle<float> (static_cast<float> (readoutX + 4), rowY, 82.0f, rowHeight),
                    juce::Justification::left, true);
        g.setColour (withAlphaByte (readouts[i].colour, 0xEB));
        g.drawText (readouts[i].value,
                    juce::Rectangle<float> (static_cast<float> (readoutX + 88), rowY, valueWidth, rowHeight),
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
    g.drawText ("Time-of-flight motion", juce::Rectangle<int> (x + 102, y + 100, 132, 18), juce::Justification::left,
                true);

    // Clock and status.
    const int cx = columns.clockCentreX;
    g.setFont (font (30.0f));
    g.setColour (paper);
    g.drawText (MovantaAudioProcessor::formatTimecode (s.readoutMotionTime),
                juce::Rectangle<int> (cx - 95, y + 30, 190, 36), juce::Justification::centred, true);

    // State 0 means no signal has started the motion yet. Otherwise the arrows follow the same
    // flipped flag as the Motion readout.
    const char* status = s.readoutMotionState == 0        ? "Waiting for signal"
                         : s.readoutDirectionFlipped == 0 ? ">> Moving >>"
                                                          : "<< Moving <<";
    g.setFont (font (12.0f, juce::Font::bold));
    g.setColour (withAlphaByte (paper, 0xC7));
    g.drawText (status, juce::Rectangle<int> (cx - 92, y + 62, 184, 18), juce::Justification::centred, true);

    // The initializer follows MotionRowInputs' field order. The knob values are read live from the
    // sliders, while the four timing and level values come from the snapshot.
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
