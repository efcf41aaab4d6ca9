/*
 * Computes the editor's component rectangles from the window size alone. The layout is a header
 * band across the top, then four columns of equal width, each split by splitColumn into a title
 * strip and three rows. The helper groups carve a knob and its texts out of one row by removing
 * slices from a copied Rect, so the order of the remove calls decides which slice each part gets.
 * computeEditorLayout fills the EditorLayout in a single pass and keeps no state. headerBounds and
 * panelBounds give the matching background areas from the same margin and band height.
 */
#include "ui/EditorLayout.h"

namespace movanta::ui
{
namespace
{
constexpr int margin = 14;
// The band reserves 192 px, while headerBounds caps the drawn header at 190.
constexpr int headerBandHeight = 192;
constexpr int titleStripWidth = 48; // left strip of each panel, for its vertical title
constexpr int panelRightMargin = 10;

struct PanelRows
{
    Rect title, top, middle, bottom;
};

PanelRows splitColumn (Rect column)
{
    auto inner = column.withTrimmedLeft (titleStripWidth).withTrimmedRight (panelRightMargin);
    PanelRows rows;
    rows.title = inner.removeFromTop (34);
    // The title row is 34 px. The top row gets 46% of what remains, truncated; the middle row gets
    // half of the rest, and the bottom row takes what is left, so it absorbs the rounding.
    // Example: an inner height of 400 leaves 366, then top 168, middle 99 and bottom 99.
    rows.top = inner.removeFromTop (static_cast<int> (static_cast<float> (inner.getHeight()) * 0.46f));
    rows.middle = inner.removeFromTop (inner.getHeight() / 2);
    rows.bottom = inner;
    return rows;
}

struct KnobAndLabel
{
    Rect knob, label;
};

KnobAndLabel largeKnobGroup (Rect row)
{
    // The knob side is the smaller of the row's width less 24 and its height less 26, which leaves
    // room for the 4 px gap and the 22 px label, kept within 80..150. Example: a 170 x 200 row
    // gives min (146, 174) = 146.
    const int k = juce::jlimit (80, 150, juce::jmin (row.getWidth() - 24, row.getHeight() - 26));
    KnobAndLabel group;
    group.knob = row.removeFromTop (k).withSizeKeepingCentre (k, k);
    row.removeFromTop (4);
    const auto valueArea = row.removeFromTop (22);
    // The label is no wider than the knob, less 8 px.
    group.label = valueArea.withSizeKeepingCentre (juce::jmin (k, valueArea.getWidth()) - 8, 22);
    return group;
}

struct SmallKnobGroup
{
    Rect knob, caption, label;
};

// The small knob sits left, its caption and value label stacked to its right.
SmallKnobGroup smallKnobGroup (Rect row)
{
    auto r = row.reduced (4, 2);
    // The knob takes at most 9/20 of the reduced row's width, within 46..76. Example: a 200 x 60
    // row reduces to 192 x 56 and gives min (86, 56) = 56.
    const int k = juce::jlimit (46, 76, juce::jmin (r.getWidth() * 9 / 20, r.getHeight()));
    SmallKnobGroup group;
    // The 8 extra pixels of width leave a margin around the centred knob before the text column.
    group.knob = r.removeFromLeft (k + 8).withSizeKeepingCentre (k, k);
    r.removeFromLeft (4);
    // The caption and label are centred vertically as a block at most 42 px high (18 + 22 px).
    auto text = r.withSizeKeepingCentre (r.getWidth(), juce::jmin (r.getHeight(), 42));
    group.caption = text.removeFromTop (18);
    group.label = text.removeFromTop (22).reduced (2, 0);
    return group;
}

// Temperature and humidity share a row: caption on top, value at the bottom, knob between.
SmallKnobGroup stackedKnobGroup (Rect half)
{
    auto s = half.reduced (2, 0);
    SmallKnobGroup group;
    group.caption = s.removeFromTop (15);
    const auto valueArea = s.removeFromBottom (20);
    // The knob fills the space between the 15 px caption and the 20 px value, within 32..62.
    const int k = juce::jlimit (32, 62, juce::jmin (s.getWidth() - 6, s.getHeight() - 2));
    group.knob = s.withSizeKeepingCentre (k, k);
    // The value label is at most 86 px wide, less 2.
    group.label = valueArea.withSizeKeepingCentre (juce::jmin (s.getWidth(), 86) - 2, 20);
    return group;
}
} // namespace

Rect headerBounds (int width, int height)
{
    // Both sizes are floored at 0 and the height is capped at 190, so a window smaller than the
    // margins gives an empty rectangle rather than a negative size.
    return { margin, margin, juce::jmax (width - 2 * margin, 0),
             juce::jmin (juce::jmax (height - 2 * margin, 0), 190) };
}

std::array<Rect, 4> panelBounds (int width, int height)
{
    const int w = juce::jmax (width - 2 * margin, 0);
    const int h = juce::jmax (height - 2 * margin, 0);
    // When the window is shorter than the header band, top equals h and the panels get zero
    // height.
    const int top = juce::jmin (h, headerBandHeight);
    // Integer division leaves the remainder to the fourth column; for example, w = 802 gives three
    // columns of 200 and a last one of 202.
    const int columnWidth = w / 4;
    const int y = margin + top;
    const int bandHeight = h - top;
    return { { { margin, y, columnWidth, bandHeight },
               { margin + columnWidth, y, columnWidth, bandHeight },
               { margin + 2 * columnWidth, y, columnWidth, bandHeight },
               { margin + 3 * columnWidth, y, w - 3 * columnWidth, bandHeight } } };
}

EditorLayout computeEditorLayout (int width, int height)
{
    EditorLayout layout;

    auto area = Rect (0, 0, width, height).reduced (margin, margin);
    area.removeFromTop (headerBandHeight);
    // Unlike panelBounds, the content here is also trimmed 8 px above and below, inside the panel
    // backgrounds.
    auto content = area.reduced (0, 8);

    const int columnWidth = content.getWidth() / 4;
    const auto column1 = splitColumn (content.removeFromLeft (columnWidth));
    const auto column2 = splitColumn (content.removeFromLeft (columnWidth));
    const auto column3 = splitColumn (content.removeFromLeft (columnWidth));
    // The fourth column takes everything left over, including the division remainder, just as in
    // panelBounds.
    const auto column4 = splitColumn (content);

    layout.knobTitleAreas = { column1.title, column2.title, column3.title, column4.title };

    // Column 1: source speed, acceleration, the units and direction boxes.
    const auto speed = largeKnobGroup (column1.top);
    layout.sourceSpeedSlider = speed.knob;
    layout.sourceSpeedValue = speed.label;
    const auto acceleration = smallKnobGroup (column1.middle);
    layout.accelerationSlider = acceleration.knob;
    layout.captionAreas[0] = acceleration.caption;
    layout.accelerationValue = acceleration.label;
    {
        // The block is at most 190 px wide and 56 px high. The units box takes its top 25 px. The
        // gap removal then pushes the direction box to the block's last 25 px, with a gap of at
        // least 2 px, so in a shorter block the direction box shrinks.
        auto block = column1.bottom.withSizeKeepingCentre (juce::jmin (column1.bottom.getWidth(), 194) - 4,
                                                           juce::jmin (column1.bottom.getHeight(), 56));
        layout.unitsBox = block.removeFromTop (25);
        block.removeFromTop (juce::jmax (2, block.getHeight() - 25));
        layout.directionBox = block.removeFromTop (25);
    }

    // Column 2: distance attenuation, air EQ, then temperature and humidity side by side.
    const auto attenuation = largeKnobGroup (column2.top);
    layout.distanceAttSlider = attenuation.knob;
    layout.distanceAttValue = attenuation.label;
    const auto airEq = smallKnobGroup (column2.middle);
    layout.airEqSlider = airEq.knob;
    layout.captionAreas[1] = airEq.caption;
    layout.airEqValue = airEq.label;
    {
        auto row = column2.bottom;
        // The left half is rounded down, so the right half gets any odd pixel.
        const auto temperature = stackedKnobGroup (row.removeFromLeft (row.getWidth() / 2));
        const auto humidity = stackedKnobGroup (row);
        layout.captionAreas[2] = temperature.caption;
        layout.temperatureSlider = temperature.knob;
        layout.temperatureValue = temperature.label;
        layout.captionAreas[3] = humidity.caption;
        layout.humiditySlider = humidity.knob;
        layout.humidityValue = humidity.label;
    }

    // Column 3: microphone distance, rotation and type.
    const auto micDistance = largeKnobGroup (column3.top);
    layout.micDistanceSlider = micDistance.knob;
    layout.micDistanceValue = micDistance.label;
    const auto micRotation = smallKnobGroup (column3.middle);
    layout.micRotationSlider = micRotation.knob;
    layout.captionAreas[4] = micRotation.caption;
    layout.micRotationValue = micRotation.label;
    layout.micTypeBox = column3.bottom.withSizeKeepingCentre (juce::jmin (column3.bottom.getWidth(), 194) - 4, 26);
    {
        // The ground button goes in the space below the mic type box: at most 96 px wide, and 22
        // px high or 4 px less than that space when the space is small.
        const auto below = column3.bottom.withTop (layout.micTypeBox.getBottom());
        layout.groundButton = below.withSizeKeepingCentre (juce::jmin (below.getWidth(), 96),
                                                           juce::jmin (22, below.getHeight() - 4));
    }

    // Column 4: time to peak with its unit button, the mode buttons, reset and now, gain.
    const auto timeToPeak = largeKnobGroup (column4.top);
    layout.timeToPeakSlider = timeToPeak.knob;
    {
        auto label = timeToPeak.label;
        // The unit button takes 22 px from the right of the time-to-peak label area, and the value
        // keeps the rest.
        layout.ttpUnitButton = label.removeFromRight (22).reduced (2, 1);
        layout.timeToPeakValue = label;
    }
    {
        auto r = column4.middle.reduced (4, 2);
        // The right part is half of the row, at most 58 px, and holds reset and now. The three
        // mode buttons split the left part into thirds of its height, each at least 17 px.
        auto rightPart = r.removeFromRight (juce::jmin (r.getWidth() / 2, 58));
        r.removeFromRight (4);
        const int slot = juce::jmax (17, r.getHeight() / 3);
        layout.signalButton = r.removeFromTop (slot).reduced (1, 1);
        layout.loopButton = r.removeFromTop (slot).reduced (1, 1);
        layout.timecodeButton = r.removeFromTop (slot).reduced (1, 1);
        layout.resetButton = rightPart.removeFromTop (25).reduced (1, 0);
        rightPart.removeFromTop (4);
        layout.nowButton = rightPart.removeFromTop (25).reduced (1, 0);
    }
    // Gain uses the same side-by-side small knob group as acceleration, air EQ and rotation.
    const auto gain = smallKnobGroup (column4.bottom);
    layout.gainSlider = gain.knob;
    layout.captionAreas[5] = gain.caption;
    layout.gainValue = gain.label;

    return layout;
}
} // namespace movanta::ui
