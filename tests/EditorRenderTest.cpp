// Paints the whole window into an image, as a user would see it, at the opening, minimum and maximum
// sizes and in the states that matter (fresh and waiting, a pass running in Loop mode, the direction
// flipped, metric units), saves each picture for a person to look at, and probes the pixels whose
// colour is fixed: the paper, the display and panel backgrounds, the moving dot's position for a
// given motion time, and every meter segment, lit or dark, against the peak it shows.
#include "EditorTestFixture.h"
#include "ui/EditorLayout.h"
#include "ui/HeaderGeometry.h"
#include "ui/MeterScale.h"
#include "text/MicTypeText.h"
#include "ui/Palette.h"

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

float expectedDotCentre (const ui::MotionRow& row, float motionTime, float timeToPeak)
{
    return static_cast<float> (row.x0)
           + ui::motionProgress (motionTime, timeToPeak) * static_cast<float> (row.trackWidth);
}

const juce::Colour meterTrough (0xFF0D1113);

// Every segment of the three bars shows exactly the state the meter scale gives for the peak.
void expectMetersShow (const juce::Image& image, const ui::MeterBars& bars,
                       const MovantaAudioProcessorEditor::ReadoutSnapshot& s)
{
    const juce::Colour lit = meterTrough.overlaidWith (palette::blue.withAlpha (static_cast<juce::uint8> (0xDB)));
    const juce::Colour dark = meterTrough.overlaidWith (palette::blue.withAlpha (static_cast<juce::uint8> (0x26)));
    const struct
    {
        const char* name;
        juce::Rectangle<int> bar;
        float level;
    } meters[] = {
        { "input", bars.input, s.readoutInputPeak },
        { "left", bars.outputLeft, s.readoutOutputPeakL },
        { "right", bars.outputRight, s.readoutOutputPeakR },
    };
    for (const auto& meter : meters)
    {
        const float litHeight = ui::meterLitHeight (meter.level, meter.bar.getHeight());
        for (int i = 0; i < ui::meterSegmentCount; ++i)
        {
            const auto pixel = image.getPixelAt (meter.bar.getCentreX(), meter.bar.getBottom() - 6 - 5 * i);
            const bool shouldBeLit = ui::meterSegmentLit (i, litHeight);
            EXPECT_TRUE (colourNear (pixel, shouldBeLit ? lit : dark))
                << meter.name << " segment " << i << " should be " << (shouldBeLit ? "lit" : "dark") << " at "
                << meter.level;
        }
    }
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
        EXPECT_NEAR (measuredDotCentre (image, parts.row), static_cast<float> (parts.row.x0), 1.0f); // at the start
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
            const auto image = snapshot (*editor);
            EXPECT_NEAR (measuredDotCentre (image, parts.row),
                         expectedDotCentre (parts.row, c.motionTime, c.timeToPeak), 1.0f)
                << "width " << width << ", " << c.motionTime << " s of a pass peaking at " << c.timeToPeak << " s";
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
        EXPECT_NEAR (measuredDotCentre (image, parts.row),
                     expectedDotCentre (parts.row, s.readoutMotionTime, s.readoutTimeToPeak), 1.0f);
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
        EXPECT_NEAR (measuredDotCentre (image, parts.row),
                     expectedDotCentre (parts.row, s.readoutMotionTime, s.readoutTimeToPeak), 1.0f);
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

        const juce::Colour lit = meterTrough.overlaidWith (palette::blue.withAlpha (static_cast<juce::uint8> (0xDB)));
        const juce::Colour dark = meterTrough.overlaidWith (palette::blue.withAlpha (static_cast<juce::uint8> (0x26)));
        const auto bars = ui::outputChannelBars (headerParts (*editor).bars, s.readoutOutputChannels);
        int litBars = 0;
        for (int channel = 0; channel < s.readoutOutputChannels; ++channel)
        {
            const auto& bar = bars[static_cast<size_t> (channel)];
            const float level = s.readoutOutputPeaks[static_cast<size_t> (channel)];
            const float litHeight = ui::meterLitHeight (level, bar.getHeight());
            litBars += ui::meterSegmentLit (0, litHeight) ? 1 : 0;
            for (int i = 0; i < ui::meterSegmentCount; ++i)
            {
                const bool shouldBeLit = ui::meterSegmentLit (i, litHeight);
                EXPECT_TRUE (colourNear (image.getPixelAt (bar.getCentreX(), bar.getBottom() - 6 - 5 * i),
                                         shouldBeLit ? lit : dark))
                    << "channel " << channel << " segment " << i;
            }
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
