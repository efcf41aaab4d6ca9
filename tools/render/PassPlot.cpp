/*
 * Draws a stack of panels that share one time axis. Each panel is an axis title, one or more
 * series and a minimum span, and each series reads one number from a readout record. For every
 * panel, drawPanel sets the y range from both records of every history range, draws the grid, the
 * closest-approach markers and one clipped path per series. A multichannel render changes the
 * level panel's series and puts an azimuth panel before it, so the level panel stays last. Only
 * the bottom panel gets time labels, and only the top panel labels its markers.
 */
#include "PassPlot.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace movanta::render
{
namespace
{
const juce::Colour paper { 0xFFFFFFFF };
const juce::Colour ink { 0xFF1F2623 };
const juce::Colour softInk { 0xFF5F6B66 };
const juce::Colour grid { 0xFFE3E8E5 };
const juce::Colour frame { 0xFFB9C2BD };
const juce::Colour marker { 0xFFC0392B };

// Floor for decibels() and the lower bound of a zero-topped panel, so zero or very small peaks
// plot at -96 instead of minus infinity.
constexpr float silenceFloorDb = -96.0f;

struct Series
{
    juce::String name;
    juce::Colour colour;
    std::function<float (const BlockReadouts&)> value;
};

struct Panel
{
    juce::String axisTitle;
    std::vector<Series> series;
    float minimumSpan; // the y range never gets narrower than this, so a constant reads as one
    // When set, the range always covers silenceFloorDb to 0 and gets no padding.
    bool fixedTopAtZero = false;
};

float decibels (float linear)
{
    // For example, 0.5 gives about -6.02 dB, 1e-6 gives -120 and is raised to -96, and zero or
    // negative gives -96.
    return linear > 0.0f ? std::max (silenceFloorDb, 20.0f * std::log10 (linear)) : silenceFloorDb;
}

// 1, 2 or 5 times a power of ten, giving about `targetTicks` ticks over the span.
double niceStep (double span, int targetTicks)
{
    const double rough = span / targetTicks;
    const double magnitude = std::pow (10.0, std::floor (std::log10 (rough)));
    // The span must be positive, and callers keep it so. For example, span 2.24 with 5 ticks:
    // rough is 0.448 and magnitude 0.1, so 0.1 and 0.2 fall short and 0.5 is returned.
    for (double multiple : { 1.0, 2.0, 5.0 })
        if (multiple * magnitude >= rough)
            return multiple * magnitude;
    return 10.0 * magnitude;
}

juce::String tickText (double value, double step)
{
    // For example, step 0.5 gives 1 decimal and step 0.05 gives 2; the 1e-9 keeps a step of
    // exactly 0.1 at 1 decimal if log10 rounds slightly high.
    const int decimals = step >= 1.0 ? 0 : static_cast<int> (std::ceil (-std::log10 (step) - 1e-9));
    // Repeated tick += step can leave a zero tick as a tiny nonzero value; snapping it makes the
    // label a plain 0.
    if (std::abs (value) < step * 1e-6)
        value = 0.0;
    return juce::String (value, decimals);
}

juce::Range<double> valueRange (const std::vector<ReadoutRange>& history, const Panel& panel)
{
    // A zero-topped panel starts from -96..0; other panels start inverted, so the first finite
    // value sets both ends.
    double low = panel.fixedTopAtZero ? silenceFloorDb : std::numeric_limits<double>::max();
    double high = panel.fixedTopAtZero ? 0.0 : std::numeric_limits<double>::lowest();
    for (const auto& range : history)
        for (const auto& series : panel.series)
            for (const double value : { series.value (range.low), series.value (range.high) })
                if (std::isfinite (value))
                {
                    low = std::min (low, value);
                    high = std::max (high, value);
                }

    // No finite values, for example an empty history, leave low above high; collapsing to 0 lets
    // the minimum span give a range around zero.
    if (low > high)
        low = high = 0.0;

    // For example, a constant speed of 30 with minimum span 2 becomes 29..31, and padding of 0.12
    // gives 28.88..31.12.
    if (high - low < panel.minimumSpan)
    {
        const double centre = (high + low) / 2.0;
        low = centre - panel.minimumSpan / 2.0;
        high = centre + panel.minimumSpan / 2.0;
    }
    // A zero-topped panel gets no padding, so its top edge is 0 dBFS unless a peak exceeds full
    // scale.
    const double padding = panel.fixedTopAtZero ? 0.0 : (high - low) * 0.06;
    return { low - padding, high + padding };
}

void drawRotatedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area)
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (
        juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, area.getCentreX(), area.getCentreY()));
    // The width and height are swapped about the same centre, so after the -90 degree turn the
    // text fits the tall, narrow area and reads bottom to top.
    const auto rotated = juce::Rectangle<float> (area.getHeight(), area.getWidth()).withCentre (area.getCentre());
    g.drawFittedText (text, rotated.toNearestInt(), juce::Justification::centred, 2);
}

void drawPanel (juce::Graphics& g, const Panel& panel, juce::Rectangle<float> area, juce::Range<double> timeRange,
                const std::vector<ReadoutRange>& history, const PassTiming& timing, bool drawTimeLabels,
                bool labelMarkers)
{
    // Each panel gets its own value range; the time range is shared.
    const auto values = valueRange (history, panel);
    // Linear mapping: with times 0..10 s and a width of 1076, 2.5 s lands 269 px right of the
    // panel's left edge.
    const auto xFor = [&] (double seconds) {
        return area.getX()
               + static_cast<float> ((seconds - timeRange.getStart()) / timeRange.getLength()) * area.getWidth();
    };
    // Subtracted from the bottom because screen y grows downward.
    const auto yFor = [&] (double value) {
        return area.getBottom()
               - static_cast<float> ((value - values.getStart()) / values.getLength()) * area.getHeight();
    };

    g.setColour (paper);
    g.fillRect (area);

    // Value grid and tick labels.
    g.setFont (12.0f);
    const double valueStep = niceStep (values.getLength(), 5);
    // Ticks start at the first multiple of the step at or above the range start; the 1e-9
    // tolerance keeps the last tick when accumulated error pushes it just past the end. For
    // example, -1.12..1.12 with step 0.5 gives -1, -0.5, 0, 0.5 and 1.
    for (double tick = std::ceil (values.getStart() / valueStep) * valueStep;
         tick <= values.getEnd() + valueStep * 1e-9; tick += valueStep)
    {
        const float y = yFor (tick);
        g.setColour (grid);
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
        g.setColour (softInk);
        // Value labels sit in the 100 px left margin, ending 6 px before the panel.
        g.drawText (tickText (tick, valueStep), juce::Rectangle<float> (area.getX() - 58.0f, y - 8.0f, 52.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    // Time grid; the labels go under the bottom panel only.
    const double timeStep = niceStep (timeRange.getLength(), 10);
    for (double tick = std::ceil (timeRange.getStart() / timeStep) * timeStep;
         tick <= timeRange.getEnd() + timeStep * 1e-9; tick += timeStep)
    {
        const float x = xFor (tick);
        g.setColour (grid);
        g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());
        if (drawTimeLabels)
        {
            g.setColour (softInk);
            g.drawText (tickText (tick, timeStep),
                        juce::Rectangle<float> (x - 30.0f, area.getBottom() + 4.0f, 60.0f, 16.0f),
                        juce::Justification::centred);
        }
    }

    g.setColour (ink);
    // The rotated title sits 88 px left of the panel, outside the tick labels.
    drawRotatedText (g, panel.axisTitle,
                     juce::Rectangle<float> (area.getX() - 88.0f, area.getY(), 24.0f, area.getHeight()));

    // Closest approaches.
    for (double seconds : timing.closestApproachSeconds)
    {
        const float x = xFor (seconds);
        const float dashes[] = { 6.0f, 4.0f };
        g.setColour (marker);
        g.drawDashedLine (juce::Line<float> (x, area.getY(), x, area.getBottom()), dashes, 2, 1.5f);
        if (labelMarkers)
        {
            g.setFont (12.0f);
            g.drawText ("closest approach " + juce::String (seconds, 2) + " s",
                        juce::Rectangle<float> (x + 4.0f, area.getY() + 2.0f, 200.0f, 14.0f),
                        juce::Justification::centredLeft);
        }
    }

    // The readouts: one point per block, or a stroke from the lowest to the highest value of a
    // range of blocks, so the path never holds more points than twice the history's capacity.
    juce::Graphics::ScopedSaveState clip (g);
    // The clip lasts until drawPanel returns, so the traces, legend and frame all stay inside the
    // panel.
    g.reduceClipRegion (area.toNearestInt());
    for (const auto& series : panel.series)
    {
        juce::Path line;
        bool started = false;
        // The first point opens the sub-path and every later point extends it, so each series is
        // one continuous line.
        const auto addPoint = [&line, &started] (juce::Point<float> point) {
            if (started)
                line.lineTo (point);
            else
                line.startNewSubPath (point);
            started = true;
        };
        for (const auto& range : history)
        {
            // Both points of a range share the x of its last block's end, so a multi-block range
            // becomes a vertical stroke.
            const float x = xFor (range.high.lastSampleSeconds);
            addPoint ({ x, yFor (series.value (range.low)) });
            if (! range.isSingleBlock())
                addPoint ({ x, yFor (series.value (range.high)) });
        }
        g.setColour (series.colour);
        g.strokePath (line, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved));
    }

    // Legend, top right.
    if (panel.series.size() > 1)
    {
        g.setFont (12.0f);
        float x = area.getRight() - 8.0f;
        // Walking backwards and stepping left 82 px per entry right-aligns the legend while it
        // still reads in declaration order.
        for (auto it = panel.series.rbegin(); it != panel.series.rend(); ++it)
        {
            const float width = 82.0f;
            x -= width;
            g.setColour (it->colour);
            g.fillRect (juce::Rectangle<float> (x, area.getY() + 9.0f, 14.0f, 3.0f));
            g.setColour (ink);
            g.drawText (it->name, juce::Rectangle<float> (x + 18.0f, area.getY() + 3.0f, width - 20.0f, 14.0f),
                        juce::Justification::centredLeft);
        }
    }

    g.setColour (frame);
    // Drawn last so the frame sits above the grid and the traces.
    g.drawRect (area, 1.0f);
}
} // namespace

juce::Image drawPassPlot (const std::vector<ReadoutRange>& history, const PassTiming& timing,
                          const PlotDescription& description)
{
    // Speed is multiplied and position divided: 60 mph reads 96.56 km/h and 100 ft reads 30.48 m.
    constexpr double kmhPerMph = 1.609344;
    constexpr double feetPerMetre = 3.28084;
    const bool metric = description.metric;

    std::vector<Panel> panels {
        { metric ? "speed (km/h)" : "speed (mph)",
          { { "speed", juce::Colour (0xFF2E8B57),
              [metric] (const BlockReadouts& b) {
                  return metric ? static_cast<float> (b.speedMph * kmhPerMph) : b.speedMph;
              } } },
          2.0f },
        { "pitch change (semitones)",
          { { "pitch", juce::Colour (0xFF8E44AD), [] (const BlockReadouts& b) { return b.pitchSemitones; } } },
          1.0f },
        { "gain change (dB)",
          { { "gain", juce::Colour (0xFF1F77B4), [] (const BlockReadouts& b) { return b.gainChangeDb; } } },
          1.0f },
        { metric ? "position (m)" : "position (ft)",
          { { "position", juce::Colour (0xFFD35400),
              [metric] (const BlockReadouts& b) {
                  return metric ? static_cast<float> (b.positionFt / feetPerMetre) : b.positionFt;
              } } },
          10.0f },
        { "level (dBFS)",
          { { "input", juce::Colour (0xFF95A5A6), [] (const BlockReadouts& b) { return decibels (b.inputPeak); } },
            { "output L", juce::Colour (0xFF2471A3), [] (const BlockReadouts& b) { return decibels (b.outputPeakL); } },
            { "output R", juce::Colour (0xFFC0392B),
              [] (const BlockReadouts& b) { return decibels (b.outputPeakR); } } },
          12.0f,
          true },
    };

    if (description.multichannel)
    {
        // The last panel is the level panel; its left and right series give way to input and the
        // loudest output channel.
        panels.back().series = {
            { "input", juce::Colour (0xFF95A5A6), [] (const BlockReadouts& b) { return decibels (b.inputPeak); } },
            { "out max", juce::Colour (0xFF2471A3),
              [] (const BlockReadouts& b) { return decibels (b.outputPeakLoudest); } },
        };
        // Inserted before the last panel, so the level panel stays at the bottom and keeps the
        // time labels.
        panels.insert (panels.end() - 1, { juce::String::fromUTF8 ("azimuth (\u00B0, right +)"),
                                           { { "azimuth", juce::Colour (0xFF16A085),
                                               [] (const BlockReadouts& b) { return b.sourceAngleDegrees; } } },
                                           90.0f });
    }

    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xFFF4F6F5));

    const float left = 100.0f, right = 24.0f, top = 52.0f, bottom = 52.0f, gap = 12.0f;
    // For five panels: (900 - 52 - 52 - 4 × 12) / 5 = 149.6 px each, and 122.7 px for six panels;
    // the width is 1200 - 124 = 1076.
    const float panelHeight = (plotHeight - top - bottom - gap * static_cast<float> (panels.size() - 1))
                              / static_cast<float> (panels.size());
    const float panelWidth = plotWidth - left - right;

    g.setColour (ink);
    g.setFont (g.getCurrentFont().withHeight (18.0f).boldened());
    g.drawText (description.title, juce::Rectangle<float> (left, 10.0f, panelWidth, 24.0f),
                juce::Justification::centredLeft);
    g.setFont (12.0f);
    g.setColour (softInk);
    g.drawText (
        "readouts of the plug-in, one point per processed block (a long render: the range of the blocks under each point)",
        juce::Rectangle<float> (left, 32.0f, panelWidth, 16.0f), juce::Justification::centredLeft);

    // An empty history gives a 1 s axis; the 1e-3 floor keeps the length positive for niceStep and
    // for the division in xFor.
    const double endSeconds = history.empty() ? 1.0 : history.back().high.lastSampleSeconds;
    const juce::Range<double> timeRange (0.0, std::max (endSeconds, 1e-3));

    for (size_t i = 0; i < panels.size(); ++i)
    {
        const juce::Rectangle<float> area (left, top + static_cast<float> (i) * (panelHeight + gap), panelWidth,
                                           panelHeight);
        // The last panel gets the time labels, and the first labels the closest-approach markers.
        drawPanel (g, panels[i], area, timeRange, history, timing, i + 1 == panels.size(), i == 0);
    }

    g.setColour (ink);
    g.setFont (13.0f);
    // One time title in the bottom margin serves all panels.
    g.drawText ("time (s)", juce::Rectangle<float> (left, plotHeight - 26.0f, panelWidth, 18.0f),
                juce::Justification::centred);
    return image;
}
} // namespace movanta::render
