/*
 * Maps the raw motion parameters onto a constant-acceleration pass placed so that the closest
 * approach falls at the time to peak. From that pass it derives the farthest distance reached, the
 * radial velocity and the Doppler pitch change.
 */
#include "dsp/MotionLaw.h"

#include "dsp/ParameterScale.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace movanta::dsp
{
MotionConstants mapMotionParameters (float sourceSpeedRaw, float accelerationRaw, float timeToPeakRaw,
                                     float micDistanceRaw) noexcept
{
    const float accel = clampUnit (accelerationRaw);

    MotionConstants motion;
    motion.initialSpeed = static_cast<double> (sourceSpeedMph (sourceSpeedRaw)) * metresPerSecondPerMph;
    // A raw value of 0..1 maps to -10..+10 units, with 0.5 giving no acceleration.
    motion.acceleration = static_cast<double> (20.0f * accel - 10.0f) * metresPerSecondSquaredPerUnit;
    // The 0.01 s floor keeps the time to peak positive.
    motion.timeToPeak = std::max (static_cast<double> (timeToPeakSecondsFromRaw (timeToPeakRaw)), 0.01);
    motion.closestDistance = closestDistanceMetres (micDistanceRaw);
    // Starting at minus the distance covered by the time to peak puts position 0 at that time.
    motion.startPosition = -displacement (motion, motion.timeToPeak);
    return motion;
}

double closestDistanceMetres (float micDistanceRaw) noexcept
{
    // At the 3.3 ft minimum this is about 1.006 m.
    return static_cast<double> (micDistanceFeet (micDistanceRaw) / 3.28084f);
}

double farthestDistance (const MotionConstants& motion, double endSeconds) noexcept
{
    // A braking source comes to rest when its speed reaches zero; one that neither moves nor
    // speeds up is at rest from the start.
    const double u = motion.initialSpeed;
    const double a = motion.acceleration;
    // For example, u = 10 and a = -2 brings the source to rest at 5 s.
    const double restTime = a < 0.0 ? u / -a : (u == 0.0 && a == 0.0 ? 0.0 : std::numeric_limits<double>::infinity());
    const double end = std::min (endSeconds, restTime);
    // The distance is infinite only when the source never rests and the end is unbounded.
    if (std::isinf (end))
        return std::numeric_limits<double>::infinity();

    const double farthestAlong = std::max (std::abs (motion.startPosition), std::abs (positionAt (motion, end)));
    return std::hypot (farthestAlong, motion.closestDistance);
}

double radialVelocity (double speed, double position, double closestDistance) noexcept
{
    const double distance = std::sqrt (position * position + closestDistance * closestDistance);
    // position / distance is the cosine of the angle to the line. The floor avoids division by
    // zero at the microphone.
    return speed * position / std::max (distance, 1e-9);
}

double pitchChangeSemitones (double radialVelocityMetresPerSecond) noexcept
{
    // For a source receding at a tenth of c, 12 log2(1 / 1.1) ≈ -1.65 semitones.
    return 12.0 * std::log2 (speedOfSound / std::max (speedOfSound + radialVelocityMetresPerSecond, 1.0));
}
} // namespace movanta::dsp
