#pragma once

#include "dsp/PassRecorder.h"

#include <cstdint>
#include <vector>

// One point of an output's ground truth over time, in the quantities and units a track names:
// when the sound arrives, which pass it belongs to, when and where on the line it was emitted, the
// direction the microphone hears it from, the radial velocity, the Doppler factor and the distance
// gain, and over a ground the same for the reflected path. The track file and the Python module's
// track both take their rows from here.
namespace movanta::render
{
struct TrackRow
{
    double timeSeconds = 0.0; // output time of the point
    std::int64_t sample = 0;
    int pass = 0;                 // from 1; 0 where no pass runs (the engine waits for signal)
    double emissionSeconds = 0.0; // output time at which the sound now heard left the source
    double positionMetres = 0.0;
    double distanceMetres = 0.0;
    double azimuthDegrees = 0.0;
    double radialMetresPerSecond = 0.0;
    double dopplerFactor = 1.0;
    double distanceGainDb = 0.0;
    bool reflected = false;                // false: no ground chosen, the reflected fields below mean nothing
    double reflectedEmissionSeconds = 0.0; // output time at which the reflected sound now heard left
    double reflectedDistanceMetres = 0.0;
    double reflectedDopplerFactor = 1.0;
    double reflectedDistanceGainDb = 0.0;
};

// Turns the engine's track points into rows, in output order.
class TrackRows
{
public:
    explicit TrackRows (double sampleRate);

    // `passStarts` holds every pass started so far, so the point is given the number of its pass.
    TrackRow next (const dsp::TrackPoint& point, const std::vector<dsp::PassStart>& passStarts);

private:
    double sampleRate;
    size_t passesBefore = 0; // passes that started at or before the last point
};
} // namespace movanta::render
