#pragma once

#include "dsp/MotionLaw.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
// Where the sound now reaching the microphone was emitted, and how long it has travelled.
struct Emission
{
    double delaySeconds = 0.0;   // solved travel time (the next solve starts from it)
    double positionMetres = 0.0; // emission position along the line
    double distanceMetres = 0.0; // emission distance to the microphone
};

// Solves the retarded time tau = |x(t - tau)| / c by fixed-point iteration from the previous
// sample's delay. A source slower than sound settles within a few steps; a faster one need not,
// so the iteration stops after 12 evaluations and uses the last. The position and distance
// returned belong to the tau that went into the last evaluation. Inline: it runs for every sample.
inline Emission solveEmission (const MotionConstants& motion, double t, double previousDelaySeconds) noexcept
{
    constexpr int maximumEvaluations = 12;
    constexpr double toleranceSeconds = 1e-7;

    const double closest = motion.closestDistance;
    double tau = previousDelaySeconds;
    Emission emission;

    for (int evaluation = 1; evaluation <= maximumEvaluations; ++evaluation)
    {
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
