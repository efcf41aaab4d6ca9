#include "dsp/RetardedTime.h"

#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
namespace
{
constexpr int maximumSteps = 100;
constexpr double emissionToleranceSeconds = 1e-11;

// The emission time at which a source that never slows down passes the closest-approach point
// (infinity when it never gets there).
double closestApproachSeconds (const MotionConstants& motion) noexcept
{
    const double start = motion.startPosition;
    const double u = motion.initialSpeed;
    const double a = motion.acceleration;
    if (start >= 0.0)
        return 0.0;
    if (a > 0.0)
        return (-u + std::sqrt (u * u - 2.0 * a * start)) / a;
    return u > 0.0 ? -start / u : HUGE_VAL;
}

// Bisection for the point where a function that is positive at `low` and negative at `high`
// changes sign; exact to the last bits of the interval.
template <typename Function>
double signChange (Function&& function, double low, double high) noexcept
{
    for (int step = 0; step < maximumSteps; ++step)
    {
        const double middle = 0.5 * (low + high);
        if (middle <= low || middle >= high)
            break;
        (function (middle) > 0.0 ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

// Solves arrival (te) = t on [low, high], where the arrival time rises with the emission time and
// arrival (low) <= t <= arrival (high): Newton steps from the guess, and a bisection instead
// whenever a step would leave the bracket or shrink the error less than halving would, so it
// converges in a bounded number of steps whatever the slope does at the ends of the branch.
double solveOnBranch (const MotionConstants& motion, double t, double low, double high, double guess) noexcept
{
    double emission = std::clamp (guess, low, high);
    double stepBeforeLast = high - low, lastStep = stepBeforeLast;
    for (int step = 0; step < maximumSteps; ++step)
    {
        const double error = arrivalSeconds (motion, emission) - t;
        if (error == 0.0)
            return emission;
        (error < 0.0 ? low : high) = emission;

        const double slope = 1.0 + radialSpeedAt (motion, emission) / speedOfSound;
        double next = emission - error / slope;
        if (! (next > low && next < high) || std::abs (next - emission) > 0.5 * std::abs (stepBeforeLast))
            next = 0.5 * (low + high);

        stepBeforeLast = lastStep;
        lastStep = next - emission;
        emission = next;
        if (std::abs (lastStep) < emissionToleranceSeconds || high - low < emissionToleranceSeconds)
            break;
    }
    return emission;
}
} // namespace

double arrivalSeconds (const MotionConstants& motion, double emissionSeconds) noexcept
{
    return emissionSeconds + std::hypot (positionAt (motion, emissionSeconds), motion.closestDistance) / speedOfSound;
}

double radialSpeedAt (const MotionConstants& motion, double emissionSeconds) noexcept
{
    // Before the pass begins the source waits at its start point.
    const double speed = emissionSeconds > 0.0 ? speedAt (motion, emissionSeconds) : 0.0;
    return radialVelocity (speed, positionAt (motion, emissionSeconds), motion.closestDistance);
}

MachFold findMachFold (const MotionConstants& motion) noexcept
{
    if (motion.acceleration < 0.0)
        return {};

    // Over the approach the speed towards the microphone, v cos(angle), has the derivative
    // a cos(angle) - v^2 D^2 / r^3, which only falls: the speed towards the microphone rises to one
    // peak and falls to zero at the closest point, so the fold, if any, is one interval around it.
    const double closestTime = closestApproachSeconds (motion);
    if (! (closestTime > 0.0) || std::isinf (closestTime))
        return {};
    if (speedAt (motion, closestTime) <= speedOfSound)
        return {};

    const auto approachSpeed = [&motion] (double te) { return -radialSpeedAt (motion, te); };
    const auto approachSpeedSlope = [&motion] (double te) {
        const double x = positionAt (motion, te);
        const double r = std::hypot (x, motion.closestDistance);
        const double v = speedAt (motion, te);
        const double d = motion.closestDistance;
        return motion.acceleration * (-x / r) - v * v * d * d / (r * r * r);
    };

    const double peakTime = approachSpeedSlope (0.0) <= 0.0 ? 0.0 : signChange (approachSpeedSlope, 0.0, closestTime);
    if (approachSpeed (peakTime) <= speedOfSound)
        return {};

    const auto fasterThanSound = [&approachSpeed] (double te) { return approachSpeed (te) - speedOfSound; };
    const auto slowerThanSound = [&approachSpeed] (double te) { return speedOfSound - approachSpeed (te); };

    MachFold fold;
    fold.exists = true;
    fold.entrySeconds = slowerThanSound (0.0) <= 0.0 ? 0.0 : signChange (slowerThanSound, 0.0, peakTime);
    fold.exitSeconds = signChange (fasterThanSound, peakTime, closestTime);
    return fold;
}

bool recedesFasterThanSound (const MotionConstants& motion, double endSeconds) noexcept
{
    // A braking source is never faster than it started, and a steady one never gains speed.
    if (motion.acceleration <= 0.0 || std::isinf (endSeconds))
        return motion.acceleration > 0.0 || motion.initialSpeed > speedOfSound;
    return radialSpeedAt (motion, endSeconds) >= speedOfSound;
}

double lateBranchEmissionSeconds (const MotionConstants& motion, const MachFold& fold, double t,
                                  double previousDelaySeconds) noexcept
{
    return solveOnBranch (motion, t, fold.exitSeconds, t, t - previousDelaySeconds);
}

double bracketedEmissionSeconds (const MotionConstants& motion, const MachFold& fold, double t,
                                 double previousDelaySeconds) noexcept
{
    const double guess = t - previousDelaySeconds;
    const double startArrival = arrivalSeconds (motion, 0.0);

    // The early branch: every emission up to the fold (or for ever, without one). Before the pass
    // begins the source waits at its start point, where the arrival time is the start's flight
    // time after the emission.
    bool hasEarly = false;
    double early = 0.0;
    const double earlyEnd = fold.exists ? fold.entrySeconds : t;
    if (t <= startArrival)
    {
        hasEarly = true;
        early = t - startArrival;
    }
    else if (t <= arrivalSeconds (motion, earlyEnd))
    {
        hasEarly = true;
        early = solveOnBranch (motion, t, 0.0, earlyEnd, guess);
    }

    // The late branch: every emission after the fold, heard from when the Mach cone arrives.
    bool hasLate = false;
    double late = 0.0;
    if (fold.exists && t >= arrivalSeconds (motion, fold.exitSeconds))
    {
        hasLate = true;
        late = lateBranchEmissionSeconds (motion, fold, t, previousDelaySeconds);
    }

    if (hasEarly && hasLate)
        return std::abs (t - early - previousDelaySeconds) <= std::abs (t - late - previousDelaySeconds) ? early : late;
    return hasLate ? late : early;
}
} // namespace movanta::dsp
