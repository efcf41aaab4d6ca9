/*
 * Converts the engine's track points into rows in output units. A counter of passes started so far
 * is kept across calls, so each point finds its pass without rescanning. Points must arrive in
 * non-decreasing sample order.
 */
#include "TrackRow.h"

#include "dsp/SurroundPanner.h"
#include "dsp/Units.h"

namespace movanta::render
{
TrackRows::TrackRows (double rate) : sampleRate (rate) {}

TrackRow TrackRows::next (const dsp::TrackPoint& point, const std::vector<dsp::PassStart>& passStarts)
{
    // The counter never goes back, which relies on the pass starts being in ascending sample
    // order. For example, with starts at samples 0 and 48000, a point at 48000 gives passesBefore
    // 2, so pass 2.
    while (passesBefore < passStarts.size() && passStarts[passesBefore].sample <= point.sample)
        ++passesBefore;
    TrackRow row;
    // Time is sample over rate, so sample 96000 at 48000 Hz gives 2.0 s.
    row.timeSeconds = static_cast<double> (point.sample) / sampleRate;
    row.sample = point.sample;
    // The row then keeps pass 0 and the field defaults.
    if (! point.passRunning || passesBefore == 0)
        return row;
    const auto& pass = passStarts[passesBefore - 1];
    row.pass = static_cast<int> (passesBefore);
    row.emissionSeconds = dsp::outputSecondsAt (pass, point.emissionSeconds, sampleRate);
    row.positionMetres = point.positionMetres;
    row.distanceMetres = point.distanceMetres;
    row.azimuthDegrees = dsp::wrappedAngle (point.azimuthRadians) * 180.0 / dsp::pi;
    row.radialMetresPerSecond = point.radialMetresPerSecond;
    row.dopplerFactor = point.dopplerFactor;
    row.distanceGainDb = point.distanceGainDb;
    row.reflected = point.reflected;
    // Otherwise the reflected fields keep their defaults, which mean nothing.
    if (point.reflected)
    {
        row.reflectedEmissionSeconds = dsp::outputSecondsAt (pass, point.reflectedEmissionSeconds, sampleRate);
        row.reflectedDistanceMetres = point.reflectedDistanceMetres;
        row.reflectedDopplerFactor = point.reflectedDopplerFactor;
        row.reflectedDistanceGainDb = point.reflectedDistanceGainDb;
    }
    return row;
}
} // namespace movanta::render
