/*
 * Turns the header's rectangle into the display's columns, meter bars and motion row, and supplies
 * the curve shapes painted along that row. computeHeaderColumns comes first: readoutRows and
 * computeMeterBars take its readoutColumn and meterColumn, computeMotionRow reads its leftWidth,
 * and outputChannelBars takes the bars that computeMeterBars returns. Each function works from its
 * arguments alone and keeps no state between calls.
 */
#include "ui/HeaderGeometry.h"

#include "dsp/RawValue.h"

#include <cmath>

namespace movanta::ui
{
HeaderColumns computeHeaderColumns (Rect header)
{
    const int x = header.getX(), y = header.getY(), w = header.getWidth(), h = header.getHeight();
    const int displayHeight = juce::jmax (h - 4, 0);

    HeaderColumns columns;
    columns.displayBox = { x, y + 2, juce::jmax (w, 0), displayHeight };

    // The inner area sits 10 pixels inside the display box at top and bottom and 12 inside the
    // header's sides. removeFromRight clamps at the width left, so on a narrow header the meters
    // take the space before the readouts do.
    Rect inner { x + 12, y + 12, juce::jmax (w - 24, 0), juce::jmax (displayHeight - 20, 0) };
    columns.meterColumn = inner.removeFromRight (94);
    inner.removeFromRight (10);
    columns.readoutColumn = inner.removeFromRight (214);

    columns.leftX = x + 12;
    // For a 1000-wide header at x 0: inner runs 12..988, meters 894..988, gap to 884, readouts
    // 670..884, so leftWidth is 670 - 12 = 658.
    columns.leftWidth = columns.readoutColumn.getX() - columns.leftX;

    // The first 224 pixels of the left area hold the brand block; the clock is centred in the rest.
    const int brandWidth = juce::jmin (columns.leftWidth, 224);
    // Continuing the example: 12 + 224 + (658 - 224) / 2 puts the clock's centre at 453.
    columns.clockCentreX = columns.leftX + brandWidth + (columns.leftWidth - brandWidth) / 2;
    return columns;
}

std::array<Rect, 7> readoutRows (Rect readoutColumn)
{
    std::array<Rect, 7> rows;
    // removeFromTop clamps, so once the column runs out the remaining rows are zero high.
    for (auto& row : rows)
        row = readoutColumn.removeFromTop (18);
    return rows;
}

MeterBars computeMeterBars (Rect meterColumn)
{
    // The labels keep their fixed sizes whatever the column's width.
    auto r = meterColumn.reduced (2, 4);
    MeterBars bars;
    bars.inLabel = { r.getX(), r.getY(), 30, 14 };
    bars.outLabel = { r.getX() + 44, r.getY(), 52, 14 };

    r.removeFromTop (18);
    // On a 94-wide column the band is 90 wide, so after 28 + 10 + 28 + 4 pixels the third bar gets
    // the remaining 20.
    auto band = r.reduced (0, 4);
    bars.input = band.removeFromLeft (28);
    band.removeFromLeft (10);
    bars.outputLeft = band.removeFromLeft (28);
    band.removeFromLeft (4);
    bars.outputRight = band.removeFromLeft (28);
    return bars;
}

std::array<Rect, 16> outputChannelBars (const MeterBars& bars, int channelCount)
{
    // Entries from channelCount onward stay empty rectangles; a count of 0 or less still gives one
    // bar across the whole span.
    std::array<Rect, 16> result {};
    const int count = juce::jlimit (1, 16, channelCount);
    const auto span = bars.outputLeft.getUnion (bars.outputRight);
    // Up to 8 channels get 2-pixel gaps and more get 1, so 16 bars in a 52-pixel span are each
    // still 2 or 3 pixels wide.
    const int gap = count <= 8 ? 2 : 1;

    // Each bar starts where its share of the span (with its gap) begins, so spare pixels spread
    // evenly instead of gathering at one end.
    const auto startOf = [&] (int k) { return span.getX() + (k * (span.getWidth() + gap)) / count; };
    // Adding the gap to the width makes the last bar end exactly at the span's right edge. For 5
    // bars in 52 pixels, starts fall at 0, 10, 21, 32 and 43 (multiples of 54/5), giving widths 8,
    // 9, 9, 9 and 9.
    for (int k = 0; k < count; ++k)
        result[static_cast<size_t> (k)] = { startOf (k), span.getY(), startOf (k + 1) - startOf (k) - gap,
                                            span.getHeight() };
    return result;
}

// The 20-pixel threshold still gives the 20-wide third stereo bar the full 5-pixel inset.
int meterSegmentInset (int barWidth) noexcept { return barWidth >= 20 ? 5 : barWidth >= 6 ? 1 : 0; }

MotionRow computeMotionRow (Rect header, const HeaderColumns& columns)
{
    MotionRow row;
    row.x0 = header.getX() + 28;
    row.y0 = header.getY() + 98;
    row.usableWidth = columns.leftWidth - 32;
    // With the 190-high header this is 186 - 106 = 80 pixels.
    row.rowHeight = juce::jmax (header.getHeight() - 4, 0) - 106;

    const int usable = row.usableWidth;
    const int eqTarget = usable >= 384 ? juce::jmin (usable / 4, 124) : 96;
    const int pitchTarget = usable >= 410 ? juce::jmin (usable / 5, 110) : 82;
    // With leftWidth 658: usable 626, EQ target 124, pitch target 110, so the track is max(392,
    // 226) - 36 = 356 and the rest fits exactly. With usable 300: targets 96 and 82, and the track
    // is 226 - 36 = 190.
    row.trackWidth = juce::jmin (usable, juce::jmax (usable - eqTarget - pitchTarget, 226) - 36);

    // The panels take what the track leaves, in order, so a narrow header shrinks the EQ panel first.
    int left = usable - row.trackWidth;
    const auto take = [&left] (int wanted) {
        const int taken = juce::jmin (left, wanted);
        left -= taken;
        return taken;
    };
    const int gap1 = take (18);
    const int pitchWidth = take (pitchTarget);
    const int gap2 = take (18);
    // In the 300 case 110 pixels remain: gap 18, pitch 82, then only 10 for the second gap and
    // nothing for the EQ panel.
    const int eqWidth = juce::jmax (take (eqTarget), 0);

    row.trackHeight = juce::jmin (row.rowHeight, 44);
    row.trackCentreY = row.y0 + row.trackHeight / 2;
    // The gain graph fills the part of the row under the track: an 80-high row gives a 44-high
    // track and a 36-high graph.
    row.gainGraph = { row.x0, row.y0 + row.trackHeight, row.trackWidth, row.rowHeight - row.trackHeight };

    const int pitchX = row.x0 + row.trackWidth + gap1;
    row.pitchPanel = { pitchX, row.y0, pitchWidth, row.rowHeight };
    row.eqPanel = { pitchX + pitchWidth + gap2, row.y0, eqWidth, row.rowHeight };
    return row;
}

float motionProgress (float motionTimeSeconds, float timeToPeakSeconds) noexcept
{
    // Doubling the time to peak puts the closest approach at 0.5. For example, 4.5 s into a pass
    // with a 3 s time to peak gives 0.75. The 0.1 s floor also covers a negative time to peak.
    const float progress = motionTimeSeconds / juce::jmax (2.0f * timeToPeakSeconds, 0.1f);
    if (! (progress > 0.0f)) // also a readout that is not a number: the dot rests at the start
        return 0.0f;
    return juce::jmin (progress, 1.0f);
}

float gainBumpDepth (float distanceAttRaw, int gainGraphHeight) noexcept
{
    const float v = movanta::clampUnit (distanceAttRaw);
    // 72·v² is four times the attenuation per doubling of distance that the knob stands for.
    const float depth = 10.0f + 72.0f * v * v;
    // The cap keeps 14 pixels of the graph free, so a 36-high graph tops out at 22.
    return juce::jmin (depth, static_cast<float> (gainGraphHeight - 14));
}

float gainBumpShape (float t) noexcept
{
    const float u = 4.0f * (t - 0.5f);
    // At t = 0.5 the shape is 1. At either end u is ±2, giving e⁻⁴ ≈ 0.018, so the bump is nearly
    // flat at the track's ends.
    return std::exp (-u * u);
}

float pitchCurveOffset (float semitones, float t) noexcept
{
    // The NaN check runs before jlimit, so a pitch that is not a number draws a flat curve.
    if (std::isnan (semitones))
        return 0.0f;
    const float s = juce::jlimit (-12.0f, 12.0f, semitones);
    // tanh(±2.5) ≈ ±0.987, so at 12 semitones the ends lie about 19 above and below the middle,
    // which is 0.
    return 1.6f * s * std::tanh (5.0f * (t - 0.5f));
}

float eqCurveDrop (float airEqValue, float t, float factor) noexcept
{
    // The t^2.1 term keeps the drop near zero early and reaches the full airEqValue × factor at t
    // = 1. At t = 0.5 it is about 0.233 of that.
    return std::pow (t, 2.1f) * airEqValue * factor;
}
} // namespace movanta::ui
