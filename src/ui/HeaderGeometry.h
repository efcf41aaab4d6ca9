#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Geometry of the dark header display, from the header's rectangle alone: the columns (brand and
// clock on the left, the readout column, the level meters on the right), the meter bars, and the
// motion row under the clock with its track, gain graph, pitch panel and EQ panel.
namespace movanta::ui
{
using Rect = juce::Rectangle<int>;

struct HeaderColumns
{
    Rect displayBox;    // the rounded dark box
    Rect meterColumn;   // three level meters, right
    Rect readoutColumn; // seven labelled readouts, left of the meters
    int leftX = 0;      // start of the brand/clock area
    int leftWidth = 0;  // from leftX to the readout column
    int clockCentreX = 0;
};

HeaderColumns computeHeaderColumns (Rect header);

// The seven readout rows from the top of the readout column, 18 high while the column has room.
std::array<Rect, 7> readoutRows (Rect readoutColumn);

struct MeterBars
{
    Rect inLabel, outLabel;
    Rect input, outputLeft, outputRight;
};

MeterBars computeMeterBars (Rect meterColumn);

// The output meter of a bus with more than two channels: one thin bar per channel, side by side
// across the rectangle that the stereo pair's two bars span, in the bus's channel order. The first
// `channelCount` entries are used (at most 16).
std::array<Rect, 16> outputChannelBars (const MeterBars& bars, int channelCount);

// How far a bar's segments stand in from its sides: 5 pixels on the stereo pair's wide bars, 1 on
// thin bars that have room for it, none on the thinnest.
int meterSegmentInset (int barWidth) noexcept;

struct MotionRow
{
    int x0 = 0, y0 = 0;
    int usableWidth = 0; // T
    int rowHeight = 0;   // M
    int trackWidth = 0;  // TW
    int trackHeight = 0; // TH
    int trackCentreY = 0;
    Rect gainGraph, pitchPanel, eqPanel;
};

MotionRow computeMotionRow (Rect header, const HeaderColumns& columns);

// Where the moving dot stands along the track, 0 at the start of the pass, 0.5 at the closest
// approach and 1 at twice the time to peak. A zero time to peak still divides by 0.1 s.
float motionProgress (float motionTimeSeconds, float timeToPeakSeconds) noexcept;

// Height of the gain bump above its base line: it grows with the attenuation per doubling of
// distance but never leaves the graph.
float gainBumpDepth (float distanceAttRaw, int gainGraphHeight) noexcept;

// The bump's shape at t in [0, 1] along the track: a Gaussian whose peak sits over the middle tick.
float gainBumpShape (float t) noexcept;

// Upward offset of the pitch curve at t in [0, 1], an S-curve scaled by the pitch change, which is
// clamped to one octave either way.
float pitchCurveOffset (float semitones, float t) noexcept;

// Downward offset of an EQ curve at t in [0, 1], as a fraction of the panel's drop height.
float eqCurveDrop (float airEqValue, float t, float factor) noexcept;
} // namespace movanta::ui
