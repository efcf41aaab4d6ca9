#pragma once

#include "dsp/MotionLaw.h"
#include "dsp/RetardedTime.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
// Where the sound now reaching the microphone was emitted, and how long it has travelled.
struct Emission
{
    double delaySeconds = 0.0;    // solved travel time (the next solve starts from it)
    double positionMetres = 0.0;  // emission position along the line
    double distanceMetres = 0.0;  // emission distance to the microphone
    double lastStepSeconds = 0.0; // how far the last evaluation moved the delay
    bool bracketed = false;       // solved with brackets where the fixed point did not settle
};

// Solves the retarded time tau = |x(t - tau)| / c by fixed-point iteration from the previous
// sample's delay. A source slower than sound settles within a few steps; a faster one need not,
// so the iteration stops after 12 evaluations and reports how far its last step moved the delay.
// The position and distance returned belong to the tau that went into the last evaluation.
// Inline: it runs for every sample.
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
        emission.lastStepSeconds = std::abs (emission.delaySeconds - tau);

        if (emission.lastStepSeconds < toleranceSeconds)
            break;
        tau = emission.delaySeconds;
    }
    return emission;
}

// The delay solve of one pass. The fixed point answers wherever it settles, so every pass below the
// speed of sound sounds as it always has. A fixed point whose twelfth step still moves the delay by
// a fiftieth of a sample has not settled: below the speed of sound that step stays under a
// hundredth of a sample (500 mph head-on, the fastest pass without acceleration), while an
// iteration that diverges, or crawls near the speed of sound, still moves by most of a sample.
// From the first sample it has not settled on, the bracketed solve answers alone until the pass
// starts again: near the border the fixed point would settle on every other sample, and the delay
// would alternate between its slight lag and the exact root at half the sample rate.
class PropagationSolver
{
public:
    void startPass (const MotionConstants& motion) noexcept
    {
        fold = findMachFold (motion);
        bracketing = false;
    }

    Emission solve (const MotionConstants& motion, double t, double previousDelaySeconds,
                    double samplePeriodSeconds) noexcept
    {
        if (! bracketing)
        {
            constexpr double convergedStepSeconds = 1e-7;
            const auto fixedPoint = solveEmission (motion, t, previousDelaySeconds);
            if (fixedPoint.lastStepSeconds < std::max (convergedStepSeconds, samplePeriodSeconds / 50.0))
                return fixedPoint;
            bracketing = true;
        }

        const double emissionSeconds = bracketedEmissionSeconds (motion, fold, t, previousDelaySeconds);
        Emission emission;
        emission.positionMetres = positionAt (motion, emissionSeconds);
        emission.distanceMetres = std::hypot (emission.positionMetres, motion.closestDistance);
        emission.delaySeconds = emission.distanceMetres / speedOfSound;
        emission.bracketed = true;
        return emission;
    }

private:
    MachFold fold;
    bool bracketing = false;
};
} // namespace movanta::dsp
