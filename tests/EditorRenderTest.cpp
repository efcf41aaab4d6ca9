// Paints the whole window into an image, as a user would see it, at the opening, minimum and maximum
// sizes and in the states that matter (fresh and waiting, a pass running in Loop mode, the direction
// flipped, metric units), saves each picture for a person to look at, and probes the pixels whose
// colour is fixed: the paper, the display and panel backgrounds, the moving dot's position for a
// given motion time, and every meter segment, lit or dark, against the peak it shows.
// The expected pictures come from outside the drawing code: the dot and the track's ticks are found
// by their colours in the picture and the dot is held to the guide's rule (left end at the start,
// middle tick at the closest approach, right end at twice the time to peak); the lit segments are
// counted by colour and held to the meter's dB scale, which is the window's design, written out
// here as the contract. The layout's rectangles only say where in the picture to look.
#include "EditorTestFixture.h"
#include "ui/EditorLayout.h"
#include "ui/HeaderGeometry.h"
#include "text/MicTypeText.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

using movanta::test::colourNear;
using movanta::test::OpenEditor;
using movanta::test::saveArtefact;
using movanta::test::snapshot;
namespace palette = movanta::ui::palette;
namespace ui = movanta::ui;

namespace
{
struct HeaderParts
{
    ui::HeaderColumns columns;
    ui::MotionRow row;
    ui::MeterBars bars;
};

HeaderParts headerParts (const juce::Component& editor)
{
    const auto header = ui::headerBounds (editor.getWidth(), editor.getHeight());
    HeaderParts parts;
    parts.columns = ui::computeHeaderColumns (header);
    parts.row = ui::computeMotionRow (header, parts.columns);
    parts.bars = ui::computeMeterBars (parts.columns.meterColumn);
    return parts;
}

// The dot is the only solid blue on the line two pixels above the track; the centroid of its fully
// covered pixels is its centre, less half a pixel (a pixel's index names its left edge).
float measuredDotCentre (const juce::Image& image, const ui::MotionRow& row)
{
    const int y = row.trackCentreY - 2;
    double sum = 0.0;
    int count = 0;
    for (int x = row.x0 - 10; x <= row.x0 + row.trackWidth + 10; ++x)
    {
        if (colourNear (image.getPixelAt (x, y), palette::blue, 2))
        {
            sum += x;
            ++count;
        }
    }
    return count == 0 ? -1.0f : static_cast<float> (sum / count) + 0.5f;
}

// The track as the picture shows it: the ticks are the marks, one pixel wide, in the track's colour
// on the display's background, that run from seven pixels above the track's line to six below it;
// their ends lie outside the dot (12 pixels across, centred on the line), and nothing else on the
// display starts and stops there (text beside the track does not). The ticks' pixel indices are the
// track's left end, quarters and right end.
std::vector<int> measuredTicks (const juce::Image& image, const ui::MotionRow& row)
{
    const auto tick = palette::displayBg.overlaidWith (
        juce::Colours::white.withAlpha (static_cast<juce::uint8> (0x29)));
    const auto isTick = [&] (int x, int dy) {
        return colourNear (image.getPixelAt (x, row.trackCentreY + dy), tick, 2);
    };
    std::vector<int> ticks;
    for (int x = 0; x < image.getWidth(); ++x)
        if (isTick (x, -7) && isTick (x, 6) && ! isTick (x, -8) && ! isTick (x, 7))
            ticks.push_back (x);
    return ticks;
}

// Where the guide says the dot stands: at the track's left end at the start of the pass, at the
// middle tick at the closest approach (the time to peak) and at the right end at twice the time to
// peak, in proportion to the pass's clock in between; it never leaves the track.
float documentedDotCentre (const std::vector<int>& ticks, float motionTime, float timeToPeak)
{
    const float left = static_cast<float> (ticks.front()), right = static_cast<float> (ticks.back());
    const float share = timeToPeak > 0.0f ? motionTime / (2.0f * timeToPeak) : (motionTime > 0.0f ? 1.0f : 0.0f);
    return left + std::clamp (share, 0.0f, 1.0f) * (right - left);
}

// Finds the five ticks, evenly spaced, and the dot where the guide's rule puts it between them.
void expectDotWhereTheClockPutsIt (const juce::Image& image, const ui::MotionRow& row, float motionTime,
                                   float timeToPeak)
{
    const auto ticks = measuredTicks (image, row);
    ASSERT_EQ (ticks.size(), 5u) << "the track should show five ticks, found " << ::testing::PrintToString (ticks);
    for (size_t k = 1; k < 4; ++k)
        EXPECT_NEAR (ticks[k], ticks.front() + static_cast<double> (k) * (ticks.back() - ticks.front()) / 4.0, 1.0)
            << "tick " << k << " should stand at a quarter of the track";
    EXPECT_NEAR (measuredDotCentre (image, row), documentedDotCentre (ticks, motionTime, timeToPeak), 1.0f)
        << motionTime << " s of a pass peaking at " << timeToPeak << " s";
}

const juce::Colour meterTrough (0xFF0D1113);

// The meter's scale as the window's design draws it, written out here as the contract rather than
// taken from the drawing code: a bar 132 pixels high (at every window size) has 18 segments that
// climb in steps of 5 pixels from its lowest; the peak in dB, capped at +3.5 dB (a peak of 1.5),
// maps from -60 dB (nothing lit, as the guide says: lit from -60 dB upwards) to +6 dB at the bar's
// height less 8; a segment is lit when its lower edge is under that height. Nothing, silence, a
// negative peak or one that is not a number lights nothing.
int documentedLitSegments (float peak)
{
    constexpr int barHeight = 132, segments = 18, pitch = 5;
    if (! (peak > 0.0f))
        return 0;
    const double db = 20.0 * std::log10 (std::min (static_cast<double> (peak), 1.5));
    if (db < -60.0 + 1.0e-4) // at the floor, to within the float the peak is held in
        return 0;
    const double litHeight = (barHeight - 8) * (std::min (db, 6.0) + 60.0) / 66.0;
    int lit = 0;
    while (lit < segments && pitch * lit < litHeight)
        ++lit;
    return lit;
}

// Reads one bar's segments from the picture, from the lowest up: each must be lit or dark, the lit
// ones a run from the bottom, and as many lit as the scale gives for the peak.
int expectBarShows (const juce::Image& image, juce::Rectangle<int> bar, float level, const juce::String& name)
{
    const juce::Colour lit = meterTrough.overlaidWith (palette::blue.withAlpha (static_cast<juce::uint8> (0xDB)));
    const juce::Colour dark = meterTrough.overlaidWith (palette::blue.withAlpha (static_cast<juce::uint8> (0x26)));
    int litSegments = 0;
    bool darkSeen = false;
    for (int i = 0; i < 18; ++i)
    {
        const auto pixel = image.getPixelAt (bar.getCentreX(), bar.getBottom() - 6 - 5 * i);
        const bool isLit = colourNear (pixel, lit);
        EXPECT_TRUE (isLit || colourNear (pixel, dark)) << name << " segment " << i << " is neither lit nor dark";
        EXPECT_FALSE (isLit && darkSeen) << name << " segment " << i << " is lit above a dark one";
        darkSeen = darkSeen || ! isLit;
        litSegments += isLit ? 1 : 0;
    }
    EXPECT_EQ (litSegments, documentedLitSegments (level)) << name << " at a peak of " << level;
    return litSegments;
}

// Every segment of the three bars shows exactly the state the meter scale gives for the peak.
void expectMetersShow (const juce::Image& image, const ui::MeterBars& bars,
                       const MovantaAudioProcessorEditor::ReadoutSnapshot& s)
{
    expectBarShows (image, bars.input, s.readoutInputPeak, "input");
    expectBarShows (image, bars.outputLeft, s.readoutOutputPeakL, "left");
    expectBarShows (image, bars.outputRight, s.readoutOutputPeakR, "right");
}

void expectFixedBackgrounds (const juce::Image& image, const juce::Component& editor)
{
    EXPECT_TRUE (colourNear (image.getPixelAt (5, 5), palette::paper, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (editor.getWidth() - 5, editor.getHeight() - 30), palette::paper, 0));
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 100), palette::displayBg, 0)); // left of the logo tile
    EXPECT_TRUE (colourNear (image.getPixelAt (editor.getWidth() - 20, 190), palette::displayBg, 0));
    for (const auto& panel : ui::panelBounds (editor.getWidth(), editor.getHeight()))
        EXPECT_TRUE (colourNear (image.getPixelAt (panel.getX() + 6, panel.getY() + 8), palette::doctorPanel, 0))
            << panel.toString();
}
} // namespace

TEST (EditorRender, FreshWindowWaitsForSignalAtTheThreeSizes)
{
    const struct
    {
        int width, height;
    } sizes[] = { { 815, 570 }, { 760, 530 }, { 1220, 875 } };

    for (const auto& size : sizes)
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        OpenEditor editor;
        editor->setSize (size.width, size.height);
        const auto image = snapshot (*editor);
        saveArtefact (image, "editor-fresh-" + juce::String (size.width) + "x" + juce::String (size.height));

        expectFixedBackgrounds (image, *editor);
        const auto parts = headerParts (*editor);
        expectDotWhereTheClockPutsIt (image, parts.row, 0.0f, 5.0f); // at the start
        expectMetersShow (image, parts.bars, editor->readoutSnapshot);
    }
}

TEST (EditorRender, DotStandsWhereTheMotionTimePutsIt)
{
    const struct
    {
        float motionTime, timeToPeak;
    } cases[] = { { 0.0f, 5.0f }, { 2.5f, 5.0f }, { 5.0f, 5.0f }, { 7.5f, 5.0f }, { 12.0f, 5.0f }, { 1.0f, 0.0f } };

    for (const int width : { 815, 1220 })
    {
        OpenEditor editor;
        editor->setSize (width, 600);
        const auto parts = headerParts (*editor);
        for (const auto& c : cases)
        {
            editor.processor.readoutMotionTime = c.motionTime;
            editor.processor.readoutTimeToPeak = c.timeToPeak;
            editor->timerCallback();
            SCOPED_TRACE ("width " + juce::String (width));
            expectDotWhereTheClockPutsIt (snapshot (*editor), parts.row, c.motionTime, c.timeToPeak);
        }
    }
}

TEST (EditorRender, PassRunningInLoopModeThenFlippedThenMetric)
{
    OpenEditor editor;
    auto& processor = editor.processor;
    processor.prepareToPlay (48000.0, 512);
    editor->loopButton.onClick();
    movanta::test::processTone (processor, 160, 0.4f); // about 1.7 s of a pass peaking at 5 s

    editor->timerCallback();
    const auto& s = editor->readoutSnapshot;
    ASSERT_EQ (s.readoutMotionState, 1) << "the engine should be running a pass";
    EXPECT_GT (s.readoutMotionTime, 1.0f);
    EXPECT_GT (s.readoutSpeedMph, 0.0f);
    EXPECT_GT (s.readoutOutputPeakL, 0.0f);

    const auto parts = headerParts (*editor);
    {
        const auto image = snapshot (*editor);
        saveArtefact (image, "editor-loop-pass");
        expectFixedBackgrounds (image, *editor);
        expectDotWhereTheClockPutsIt (image, parts.row, s.readoutMotionTime, s.readoutTimeToPeak);
        expectMetersShow (image, parts.bars, s);
        EXPECT_TRUE (editor->loopButton.getToggleState());
    }

    editor->directionBox.setSelectedId (2, juce::sendNotificationSync);
    movanta::test::processTone (processor, 120, 0.4f);
    editor->timerCallback();
    ASSERT_EQ (s.readoutDirectionFlipped, 1);
    {
        const auto image = snapshot (*editor);
        saveArtefact (image, "editor-loop-pass-flipped");
        expectDotWhereTheClockPutsIt (image, parts.row, s.readoutMotionTime, s.readoutTimeToPeak);
        expectMetersShow (image, parts.bars, s);
    }

    editor->unitsBox.setSelectedId (2, juce::sendNotificationSync);
    movanta::test::processTone (processor, 60, 0.4f);
    editor->timerCallback();
    {
        const auto image = snapshot (*editor);
        saveArtefact (image, "editor-loop-pass-metric");
        expectFixedBackgrounds (image, *editor);
        expectMetersShow (image, parts.bars, s);
    }
}

TEST (EditorRender, LoudAndImpossiblePeaksOnTheMeters)
{
    OpenEditor editor;
    const struct
    {
        float input, left, right;
    } cases[] = {
        { 1.5f, 0.1f, 0.001f },           // +3.5 dB, -20 dB, -60 dB
        { 0.18197f, 1.0e-6f, 0.0f },      // about -14.8 dB, below the floor, silence
        { std::nanf (""), 40.0f, -1.0f }, // not a number, far over, negative
    };
    int index = 0;
    for (const auto& c : cases)
    {
        editor.processor.readoutInputPeak = c.input;
        editor.processor.readoutOutputPeakL = c.left;
        editor.processor.readoutOutputPeakR = c.right;
        editor->timerCallback();
        const auto image = snapshot (*editor);
        if (index++ == 0)
            saveArtefact (image, "editor-meters");
        expectMetersShow (image, headerParts (*editor).bars, editor->readoutSnapshot);
    }
}

TEST (EditorRender, MultichannelBusesMeterEveryChannelAndNameWhatIsHeard)
{
    const struct
    {
        const char* artefact;
        juce::AudioChannelSet output;
        int micType;
        const char* shown;
        const char* otherFormat; // how the 7.1 entry reads on this bus
    } cases[] = {
        { "editor-surround-5.1", juce::AudioChannelSet::create5point1(), 7, "5.1", "7.1 (as 5.1)" },
        { "editor-ambisonic-toa", juce::AudioChannelSet::ambisonic (3), 11, "TOA", "7.1 (as TOA)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.artefact);
        OpenEditor editor;
        auto& processor = editor.processor;
        editor->timerCallback();
        EXPECT_EQ (editor->micTypeBox.getItemText (7), "5.1 (ORTF fallback)");

        // The host changes the bus while the window is open.
        ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, c.output));
        processor.prepareToPlay (48000.0, 512);
        processor.guiMicType = c.micType;
        editor->loopButton.onClick();

        juce::AudioBuffer<float> buffer (c.output.size(), 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 420; ++block) // 4.5 s: the source is ahead, a little to the left
        {
            buffer.clear();
            for (int i = 0; i < 512; ++i)
                buffer.setSample (0, i, 0.4f * std::sin (0.0576f * static_cast<float> (block * 512 + i)));
            processor.processBlock (buffer, midi);
        }
        editor->timerCallback();

        EXPECT_EQ (editor->micTypeBox.getText(), c.shown);
        EXPECT_EQ (editor->micTypeBox.getItemText (8), c.otherFormat);
        EXPECT_EQ (editor->micTypeBox.getItemText (5), "Stereo (ORTF)");

        const auto& s = editor->readoutSnapshot;
        ASSERT_EQ (s.readoutOutputChannels, c.output.size());
        const auto image = snapshot (*editor);
        saveArtefact (image, c.artefact);
        expectFixedBackgrounds (image, *editor);

        const auto bars = ui::outputChannelBars (headerParts (*editor).bars, s.readoutOutputChannels);
        int litBars = 0;
        for (int channel = 0; channel < s.readoutOutputChannels; ++channel)
        {
            const float level = s.readoutOutputPeaks[static_cast<size_t> (channel)];
            litBars += expectBarShows (image, bars[static_cast<size_t> (channel)], level,
                                       "channel " + juce::String (channel))
                               > 0
                           ? 1
                           : 0;
        }
        // A source between the front loudspeakers plays two of them; an Ambisonic one lights most
        // channels (those that vanish in the horizontal plane stay dark).
        EXPECT_GE (litBars, 2);

        // Back on a stereo bus the list and the meter are as they always were.
        processor.releaseResources();
        ASSERT_TRUE (processor.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::stereo()));
        processor.prepareToPlay (48000.0, 512);
        movanta::test::processTone (processor, 10, 0.4f);
        editor->timerCallback();
        EXPECT_EQ (editor->micTypeBox.getText(),
                   juce::String (movanta::text::micTypeText (c.micType, movanta::dsp::OutputFormat::stereo)));
        EXPECT_EQ (s.readoutOutputChannels, 2);
        expectMetersShow (snapshot (*editor), headerParts (*editor).bars, s);
    }
}
