#pragma once

#include <algorithm>

// The source's straight-line pass: parameter mapping, start placement and the constant-acceleration
// displacement law. The microphone is at the origin; the source moves along a line at perpendicular
// distance `closestDistance`, its coordinate 0 at the closest approach, negative before it.
namespace movanta::dsp
{
struct MotionConstants
{
    double initialSpeed = 0.0;    // u, m/s
    double acceleration = 0.0;    // a, m/s^2 (negative decelerates; the source never reverses)
    double timeToPeak = 5.0;      // T, s: when the source reaches the closest-approach point
    double closestDistance = 3.0; // D, m
    double startPosition = 0.0;   // x0 = -s(T), m
};

// Maps the four raw motion parameters (each limited to 0..1) to a pass whose closest approach
// falls at the time to peak. The products in the raw values are single precision, as the
// parameter texts compute them, so what the host shows is what the engine does.
MotionConstants mapMotionParameters (float sourceSpeedRaw, float accelerationRaw, float timeToPeakRaw,
                                     float micDistanceRaw) noexcept;

// The closest distance in metres from the raw `micDistance` value (feet in single precision).
double closestDistanceMetres (float micDistanceRaw) noexcept;

// Distance covered since the start of the pass, s(t); 0 for t <= 0. A decelerating source comes to
// rest and stays there. Inline: the delay solve evaluates it several times per sample.
inline double displacement (const MotionConstants& motion, double t) noexcept
{
    if (t <= 0.0)
        return 0.0;

    const double u = motion.initialSpeed;
    const double a = motion.acceleration;
    if (a < 0.0)
    {
        const double stopTime = u / -a;
        if (stopTime <= t)
            return 0.5 * u * stopTime;
    }
    return u * t + 0.5 * a * t * t;
}

// Speed at time t, never negative.
inline double speedAt (const MotionConstants& motion, double t) noexcept
{
    return std::max (motion.initialSpeed + motion.acceleration * t, 0.0);
}

inline double positionAt (const MotionConstants& motion, double t) noexcept
{
    return motion.startPosition + displacement (motion, t);
}

// The largest distance between source and microphone over the path covered from the start until
// `endSeconds` (infinity: for ever). The source never reverses, so the farthest point is one end of
// that path; a source that keeps moving for ever has no farthest point (infinity).
double farthestDistance (const MotionConstants& motion, double endSeconds) noexcept;

// Radial velocity seen from the microphone: positive while the source recedes.
double radialVelocity (double speed, double position, double closestDistance) noexcept;

// Pitch change heard from a source at radial velocity vr, in semitones (approach is positive).
// The denominator is floored at 1 m/s so that a source at or beyond the speed of sound reads a
// finite value instead of infinity.
double pitchChangeSemitones (double radialVelocityMetresPerSecond) noexcept;
} // namespace movanta::dsp
