/*
 * Finds the delay of sound reaching the microphone at time t by fixed-point iteration, starting
 * from the previous sample's delay and stopping once a step moves it by less than 1e-7 s, or after
 * 12 evaluations.
 */
#include "dsp/PropagationDelay.h"

#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
Emission solveEmission (const MotionConstants& motion, double t, double previousDelaySeconds) noexcept
{
    constexpr int maximumEvaluations = 12;
    constexpr double toleranceSeconds = 1e-7;

    const double closest = motion.closestDistance;
    double tau = previousDelaySeconds;
    Emission emission;

    for (int evaluation = 1; evaluation <= maximumEvaluations; ++evaluation)
    {
        // Clamped at zero: before the pass begins, the source waits at its start point.
        const double emissionTime = std::max (t - tau, 0.0);
        emission.positionMetres = positionAt (motion, emissionTime);
        emission.distanceMetres = std::sqrt (emission.positionMetres * emission.positionMetres + closest * closest);
        emission.delaySeconds = emission.distanceMetres / speedOfSound;

        if (std::abs (emission.delaySeconds - tau) < toleranceSeconds)
            break;
        tau = emission.delaySeconds;
    }
    return emission;
}
} // namespace movanta::dsp
