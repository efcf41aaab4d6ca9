#include "dsp/PassRecorder.h"

#include "dsp/RetardedTime.h"
#include "dsp/Units.h"

#include <cmath>

namespace movanta::dsp
{
ClosestApproach closestApproachOf (const MotionConstants& motion) noexcept
{
    // The pass is placed so that the source is at the closest point when the clock reads the time
    // to peak (a braking source that stops short of it stands there from then on).
    ClosestApproach closest;
    closest.emissionClockSeconds = motion.timeToPeak;
    closest.arrivalClockSeconds = arrivalSeconds (motion, motion.timeToPeak);
    closest.speedMetresPerSecond = speedAt (motion, motion.timeToPeak);
    closest.distanceMetres = motion.closestDistance;
    return closest;
}

double outputSecondsAt (const PassStart& pass, double clockSeconds, double sampleRate) noexcept
{
    return static_cast<double> (pass.sample) / sampleRate + (clockSeconds - pass.clockSeconds);
}

PassRecorder::PassRecorder (int largestBlock, double sampleRate, double trackRateHz)
{
    // A pass can start at any sample, and a track point falls on at most every sample.
    starts.reserve (static_cast<size_t> (largestBlock));
    if (trackRateHz > 0.0)
    {
        samplesPerTrackPoint = sampleRate / trackRateHz;
        nextTrackSample = 0;
        points.reserve (static_cast<size_t> (largestBlock));
    }
}

void PassRecorder::passStarted (int sampleInBlock, double clockSeconds, const MotionConstants& motion,
                                bool directionFlipped, double lateBranchAloneFromClockSeconds,
                                double lateBranchFadeInFromClockSeconds) noexcept
{
    if (starts.size() < starts.capacity())
        starts.push_back ({ blockStart + sampleInBlock, clockSeconds, motion, directionFlipped,
                            lateBranchAloneFromClockSeconds, lateBranchFadeInFromClockSeconds });
}

void PassRecorder::addTrackPoint (int sampleInBlock, const MotionConstants& motion, double clockSeconds,
                                  const Emission& emission, double azimuthRadians, double distanceGainDb,
                                  const ReflectedPath* reflection) noexcept
{
    const auto sample = blockStart + sampleInBlock;
    addIdlePointsBefore (sample);
    if (sample != nextTrackSample)
        return;

    TrackPoint point;
    point.sample = sample;
    point.passRunning = true;
    point.clockSeconds = clockSeconds;
    point.emissionSeconds = clockSeconds - emission.delaySeconds;
    point.positionMetres = emission.positionMetres;
    point.distanceMetres = emission.distanceMetres;
    point.azimuthRadians = azimuthRadians;
    point.radialMetresPerSecond = radialSpeedAt (motion, point.emissionSeconds);
    // The emission time advances by 1 / (1 + radial / c) per second heard.
    point.dopplerFactor = 1.0 / (1.0 + point.radialMetresPerSecond / speedOfSound);
    point.distanceGainDb = distanceGainDb;
    if (reflection != nullptr)
    {
        point.reflected = true;
        point.reflectedEmissionSeconds = clockSeconds - reflection->emission.delaySeconds;
        point.reflectedDistanceMetres = reflection->emission.distanceMetres;
        point.reflectedDopplerFactor =
            1.0 / (1.0 + radialSpeedAt (reflection->imageMotion, point.reflectedEmissionSeconds) / speedOfSound);
        point.reflectedDistanceGainDb = reflection->distanceGainDb;
    }
    if (points.size() < points.capacity())
        points.push_back (point);
    advanceTrack();
}

void PassRecorder::finishBlock (int numSamples)
{
    finishedLength = numSamples;
    addIdlePointsBefore (blockStart + numSamples);
}

void PassRecorder::addIdlePointsBefore (std::int64_t sample) noexcept
{
    while (nextTrackSample >= 0 && nextTrackSample < sample)
    {
        TrackPoint idle;
        idle.sample = nextTrackSample;
        if (points.size() < points.capacity())
            points.push_back (idle);
        advanceTrack();
    }
}

void PassRecorder::nextBlock() noexcept
{
    blockStart += finishedLength;
    finishedLength = 0;
    starts.clear();
    points.clear();
}

void PassRecorder::advanceTrack() noexcept
{
    // From the index, not by adding the step, so that a rate that does not divide the sample rate
    // does not drift.
    nextTrackSample = std::llround (static_cast<double> (++trackIndex) * samplesPerTrackPoint);
}
} // namespace movanta::dsp
