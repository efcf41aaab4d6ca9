// Checks the header display's geometry at the editor's default, minimum and maximum widths: where
// the meter and readout columns sit, the clock's centre, the seven readout rows, the meter bars and
// the motion row (track, gain graph, pitch and EQ panels). Also the window's header and panel
// rectangles. A wrong number here puts text on top of a graph or pushes a panel off the display.
// The rectangles, depths and curves expected are the window's design at those widths, copied here
// as the contract the drawing must keep, not worked out from the code.
#include "EditorTestFixture.h"
#include "ui/EditorLayout.h"
#include "ui/HeaderGeometry.h"

#include <gtest/gtest.h>

using namespace movanta::ui;

namespace
{
struct HeaderCase
{
    int editorWidth;
    int meterX, readoutX, leftWidth, clockCentreX;
    int usableWidth, trackWidth;
    int pitchX, pitchWidth, eqX, eqWidth;
};

const HeaderCase headerCases[] = {
    { 815, 695, 471, 445, 360, 413, 192, 252, 82, 352, 103 },
    { 760, 640, 416, 390, 333, 358, 190, 250, 82, 350, 50 },
    { 1220, 1100, 876, 850, 563, 818, 548, 608, 110, 736, 124 },
};
} // namespace

TEST (UiHeaderGeometry, ColumnsClockAndMotionRowAtTheThreeWidths)
{
    for (const auto& c : headerCases)
    {
        SCOPED_TRACE (c.editorWidth);
        const auto header = headerBounds (c.editorWidth, 570);
        EXPECT_EQ (header, Rect (14, 14, c.editorWidth - 28, 190));

        const auto columns = computeHeaderColumns (header);
        EXPECT_EQ (columns.displayBox, Rect (14, 16, c.editorWidth - 28, 186));
        EXPECT_EQ (columns.meterColumn, Rect (c.meterX, 26, 94, 166));
        EXPECT_EQ (columns.readoutColumn, Rect (c.readoutX, 26, 214, 166));
        EXPECT_EQ (columns.leftX, 26);
        EXPECT_EQ (columns.leftWidth, c.leftWidth);
        EXPECT_EQ (columns.clockCentreX, c.clockCentreX);

        const auto row = computeMotionRow (header, columns);
        EXPECT_EQ (row.x0, 42);
        EXPECT_EQ (row.usableWidth, c.usableWidth);
        EXPECT_EQ (row.trackWidth, c.trackWidth);
        EXPECT_EQ (row.y0, 112);
        EXPECT_EQ (row.rowHeight, 80);
        EXPECT_EQ (row.trackHeight, 44);
        EXPECT_EQ (row.trackCentreY, 134);
        EXPECT_EQ (row.gainGraph, Rect (42, 156, c.trackWidth, 36));
        EXPECT_EQ (row.pitchPanel, Rect (c.pitchX, 112, c.pitchWidth, 80));
        EXPECT_EQ (row.eqPanel, Rect (c.eqX, 112, c.eqWidth, 80));
    }
}

TEST (UiHeaderGeometry, MotionRowEndsSixteenBeforeTheReadouts)
{
    // At every width the window allows, the EQ panel's right edge stays clear of the readout text.
    for (int width = 760; width <= 1220; ++width)
    {
        const auto header = headerBounds (width, 570);
        const auto columns = computeHeaderColumns (header);
        const auto row = computeMotionRow (header, columns);
        EXPECT_LE (row.eqPanel.getRight(), columns.readoutColumn.getX() - 16) << width;
        EXPECT_GE (row.eqPanel.getWidth(), 0) << width;
        EXPECT_LE (row.pitchPanel.getRight(), row.eqPanel.getX()) << width;
        EXPECT_LE (row.gainGraph.getRight(), row.pitchPanel.getX()) << width;
    }
}

TEST (UiHeaderGeometry, SevenReadoutRowsOfEighteen)
{
    const auto columns = computeHeaderColumns (headerBounds (815, 570));
    const auto rows = readoutRows (columns.readoutColumn);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (rows[static_cast<size_t> (i)], Rect (471, 26 + 18 * i, 214, 18)) << i;

    // A column too short for all seven gives the last rows what is left, down to nothing.
    const auto squeezed = readoutRows (Rect (0, 0, 214, 40));
    EXPECT_EQ (squeezed[2], Rect (0, 36, 214, 4));
    EXPECT_EQ (squeezed[3].getHeight(), 0);
}

TEST (UiHeaderGeometry, MeterBarsInTheMeterColumn)
{
    const auto bars = computeMeterBars (Rect (695, 26, 94, 166));
    EXPECT_EQ (bars.inLabel, Rect (697, 30, 30, 14));
    EXPECT_EQ (bars.outLabel, Rect (741, 30, 52, 14));
    EXPECT_EQ (bars.input, Rect (697, 52, 28, 132));
    EXPECT_EQ (bars.outputLeft, Rect (735, 52, 28, 132));
    EXPECT_EQ (bars.outputRight, Rect (767, 52, 20, 132)); // the column runs out before 28
}

TEST (UiHeaderGeometry, PanelsUnderTheHeaderTakeTheRemainderLast)
{
    const auto panels = panelBounds (815, 570);
    EXPECT_EQ (panels[0], Rect (14, 206, 196, 350));
    EXPECT_EQ (panels[1], Rect (210, 206, 196, 350));
    EXPECT_EQ (panels[2], Rect (406, 206, 196, 350));
    EXPECT_EQ (panels[3], Rect (602, 206, 199, 350));

    EXPECT_EQ (headerBounds (1220, 875), Rect (14, 14, 1192, 190));
    EXPECT_EQ (panelBounds (1220, 875)[3], Rect (908, 206, 298, 655));
}

TEST (UiHeaderGeometry, DotTravelsFromStartThroughClosestApproachToEnd)
{
    const struct
    {
        float motionTime, timeToPeak, progress;
    } cases[] = {
        { 0.0f, 5.0f, 0.0f },           { 5.0f, 5.0f, 0.5f }, // closest approach: the middle tick
        { 2.5f, 5.0f, 0.25f },          { 10.0f, 5.0f, 1.0f }, { 14.0f, 5.0f, 1.0f }, // past the end it stays there
        { -1.0f, 5.0f, 0.0f },          { 0.05f, 0.0f, 0.5f }, // a zero time to peak still divides by 0.1 s
        { std::nanf (""), 5.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (motionProgress (c.motionTime, c.timeToPeak), c.progress)
            << c.motionTime << " / " << c.timeToPeak;
}

TEST (UiHeaderGeometry, GainBumpGrowsWithAttenuationUpToTheGraph)
{
    EXPECT_FLOAT_EQ (gainBumpDepth (0.0f, 36), 10.0f);
    EXPECT_FLOAT_EQ (gainBumpDepth (0.3f, 36), 10.0f + 72.0f * 0.09f);
    EXPECT_FLOAT_EQ (gainBumpDepth (0.41f, 36), 22.0f); // the cap is reached near 0.41
    EXPECT_FLOAT_EQ (gainBumpDepth (1.0f, 36), 22.0f);
    EXPECT_LT (gainBumpDepth (0.40f, 36), 22.0f);

    // The bump is a bell centred on the closest approach.
    EXPECT_FLOAT_EQ (gainBumpShape (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (gainBumpShape (0.0f), std::exp (-4.0f));
    EXPECT_FLOAT_EQ (gainBumpShape (0.25f), gainBumpShape (0.75f));
}

TEST (UiHeaderGeometry, PitchCurveFollowsThePitchChangeWithinAnOctave)
{
    EXPECT_FLOAT_EQ (pitchCurveOffset (0.0f, 0.1f), 0.0f);
    EXPECT_FLOAT_EQ (pitchCurveOffset (6.0f, 0.5f), 0.0f);
    EXPECT_GT (pitchCurveOffset (3.0f, 1.0f), 0.0f); // rising pitch: the right end is up
    EXPECT_LT (pitchCurveOffset (3.0f, 0.0f), 0.0f);
    EXPECT_NEAR (pitchCurveOffset (12.0f, 1.0f), 18.9f, 0.05f);
    EXPECT_FLOAT_EQ (pitchCurveOffset (40.0f, 1.0f), pitchCurveOffset (12.0f, 1.0f));
    EXPECT_FLOAT_EQ (pitchCurveOffset (-40.0f, 1.0f), pitchCurveOffset (-12.0f, 1.0f));
    EXPECT_FLOAT_EQ (pitchCurveOffset (std::nanf (""), 1.0f), 0.0f);
}

TEST (UiHeaderGeometry, EqCurvesDropWithTheAirEqMix)
{
    EXPECT_FLOAT_EQ (eqCurveDrop (1.0f, 1.0f, 1.0f), 1.0f); // full drop at the right end
    EXPECT_FLOAT_EQ (eqCurveDrop (1.0f, 1.0f, 0.45f), 0.45f);
    EXPECT_FLOAT_EQ (eqCurveDrop (0.0f, 1.0f, 1.0f), 0.0f); // dry: flat at the top
    EXPECT_FLOAT_EQ (eqCurveDrop (1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_LT (eqCurveDrop (1.0f, 0.5f, 1.0f), 0.25f); // steeper than a parabola at the end
}
