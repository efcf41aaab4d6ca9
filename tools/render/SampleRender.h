#pragma once

#include "LabelRecord.h"
#include "RenderSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A render from samples in memory to samples in memory, for the Python module: the command-line
// renderer's own session, with arrays where the renderer has files. The output's channels are in
// the order the renderer's file holds them, so that an array and a file of the same render match
// sample for sample.
namespace movanta::render
{
// The track as columns, one value per track point; the columns of a pass-less point (the engine
// waits for signal) hold pass 0 and NaN.
struct TrackColumns
{
    std::vector<double> timeSeconds;
    std::vector<std::int64_t> sample;
    std::vector<std::int64_t> pass;
    std::vector<double> emissionSeconds;
    std::vector<double> positionMetres;
    std::vector<double> distanceMetres;
    std::vector<double> azimuthDegrees;
    std::vector<double> radialMetresPerSecond;
    std::vector<double> dopplerFactor;
    std::vector<double> distanceGainDb;
    std::vector<double> reflectedEmissionSeconds; // NaN, as the reflected columns below, without a ground
    std::vector<double> reflectedDistanceMetres;
    std::vector<double> reflectedDopplerFactor;
    std::vector<double> reflectedDistanceGainDb;
};

struct RenderedSamples
{
    double sampleRate = 0.0;
    std::vector<std::string> channelNames; // "L", "R", "C", "Lfe", ... or "ACN0", "ACN1", ...
    int channelCount = 0;
    std::vector<float> frames; // interleaved, as in the file: every channel of a sample, in the file's order
    LabelRecord label;
    TrackColumns track;
};

// The source's channels, each `inputLength` samples at the settings' sample rate, are summed by the
// processor as a file's are; with no channels, the settings' built-in source plays. Always records
// the track, at the settings' track rate, and normalizes as the renderer does. Throws RenderError.
// `afterBlock`, when given, is called after every block; what it throws ends the render, and
// nothing of it is kept.
RenderedSamples renderSamples (const RenderSettings& settings, const std::vector<const float*>& inputChannels,
                               std::int64_t inputLength, const std::function<void()>& afterBlock = {});
} // namespace movanta::render
