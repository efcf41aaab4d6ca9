#include "dsp/MotionLaw.h"

#include "dsp/ParameterScale.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
MotionConstants mapMotionParameters (float sourceSpeedRaw, float accelerationRaw, float timeToPeakRaw,
                                     float micDistanceRaw) noexcept
{
    const float accel = clampUnit (accelerationRaw);

    MotionConstants motion;
    motion.initialSpeed = static_cast<double> (sourceSpeedMph (sourceSpeedRaw)) * metresPerSecondPerMph;
    motion.acceleration = static_cast<double> (20.0f * accel - 10.0f) * metresPerSecondSquaredPerUnit;
    motion.timeToPeak = std::max (static_cast<double> (timeToPeakSecondsFromRaw (timeToPeakRaw)), 0.01);
    motion.closestDistance = static_cast<double> (micDistanceFeet (micDistanceRaw) / 3.28084f);
    motion.startPosition = -displacement (motion, motion.timeToPeak);
    return motion;
}

double radialVelocity (double speed, double position, double closestDistance) noexcept
{
    const double distance = std::sqrt (position * position + closestDistance * closestDistance);
    return speed * position / std::max (distance, 1e-9);
}

double pitchChangeSemitones (double radialVelocityMetresPerSecond) noexcept
{
    return 12.0 * std::log2 (speedOfSound / std::max (speedOfSound + radialVelocityMetresPerSecond, 1.0));
}
} // namespace movanta::dsp
