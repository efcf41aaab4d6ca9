#pragma once

#include "dsp/MotionLaw.h"
#include "dsp/RetardedTime.h"
#include "dsp/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// While the branch a pass is heard on ends (a source that approached faster than sound: the early
// branch ends where the late one has long begun), the late branch fades in over its last moments,
// so the change of branch is a quick equal-power cross-fade instead of a jump of the read position.
struct BranchFade
{
    bool active = false;
    double progress = 0.0; // 0 at the start of the fade, 1 where the ending branch ends
    Emission incoming;     // the late branch's emission at this sample
};

// The sample heard while the late branch fades in: the ending branch's sample and the incoming
// one, equal-power.
inline float crossfadedBranches (float ending, float incoming, double progress) noexcept
{
    const double angle = 0.5 * pi * progress;
    return static_cast<float> (std::cos (angle) * ending + std::sin (angle) * incoming);
}

// Where the sound seems to come from during the fade, for its level and its direction: gliding from
// the ending branch's emission point to the incoming one's, the distance so that the distance gain
// in dB glides evenly. The two branches' samples are mixed before the filters and the gain, so a
// gain of their own would be held in the filters' states and burst out when the fade ends.
inline void glideEmissionPoint (Emission& heard, const Emission& incoming, double progress) noexcept
{
    heard.positionMetres += progress * (incoming.positionMetres - heard.positionMetres);
    heard.distanceMetres *= std::pow (incoming.distanceMetres / heard.distanceMetres, progress);
}

// The delay solve of one pass. Every pass that stays below the speed of sound towards and away from
// the microphone uses the fixed point alone. On a pass that reaches it, the fixed point answers
// while it settles; a fixed point whose twelfth step still moves the delay by a fiftieth of a
// sample has not settled (an iteration that diverges, or crawls near the speed of sound, still
// moves by most of a sample). From the first sample it has not settled on, the bracketed solve
// answers alone until the pass starts again: near the border the fixed point would settle on every
// other sample, and the delay would alternate between its slight lag and the exact root at half
// the sample rate.
class PropagationSolver
{
public:
    // `passEndSeconds`: where the pass's clock ends (infinity when it flies on for as long as
    // sound comes).
    void startPass (const MotionConstants& motion, double passEndSeconds, double samplePeriodSeconds) noexcept
    {
        constexpr double convergedStepSeconds = 1e-7;
        constexpr double branchFadeSeconds = 0.005;

        fold = findMachFold (motion);
        reachesSpeedOfSound = fold.exists || recedesFasterThanSound (motion, passEndSeconds);
        settledStepSeconds = std::max (convergedStepSeconds, samplePeriodSeconds / 50.0);
        bracketing = false;
        branchFade = {};
        if (fold.exists)
        {
            earlyBranchEndSeconds = arrivalSeconds (motion, fold.entrySeconds);
            fadeStartSeconds = std::max (earlyBranchEndSeconds - branchFadeSeconds,
                                         arrivalSeconds (motion, fold.exitSeconds));
        }
    }

    Emission solve (const MotionConstants& motion, double t, double previousDelaySeconds) noexcept
    {
        if (! reachesSpeedOfSound)
            return solveEmission (motion, t, previousDelaySeconds);
        return solveNearTheSpeedOfSound (motion, t, previousDelaySeconds);
    }

    // Whether this pass reaches the speed of sound towards or away from the microphone (else the
    // fixed point alone solves it, from any start).
    bool reachesTheSpeedOfSound() const noexcept { return reachesSpeedOfSound; }

    // The late branch fading in at the sample solved last, if it is.
    const BranchFade& fade() const noexcept { return branchFade; }

    // The time from which the late branch alone is heard, once the early one has ended (minus
    // infinity for a pass that never outruns its sound).
    double lateBranchAloneFromSeconds() const noexcept
    {
        return fold.exists ? earlyBranchEndSeconds : -std::numeric_limits<double>::infinity();
    }

    // The time from which the late branch fades in, over the early one's last moments (minus
    // infinity for a pass that never outruns its sound).
    double lateBranchFadeInFromSeconds() const noexcept
    {
        return fold.exists ? fadeStartSeconds : -std::numeric_limits<double>::infinity();
    }

private:
    Emission solveNearTheSpeedOfSound (const MotionConstants& motion, double t, double previousDelaySeconds) noexcept
    {
        const bool wasFading = branchFade.active;
        branchFade.active = false;
        if (! bracketing)
        {
            const auto fixedPoint = solveEmission (motion, t, previousDelaySeconds);
            if (fixedPoint.lastStepSeconds < settledStepSeconds)
                return fixedPoint;
            bracketing = true;
        }

        const double emissionSeconds = bracketedEmissionSeconds (motion, fold, t, previousDelaySeconds);
        const auto emission = emissionAt (motion, emissionSeconds);
        if (fold.exists && t >= fadeStartSeconds && t <= earlyBranchEndSeconds && emissionSeconds <= fold.entrySeconds)
        {
            // The late branch's own delay at the last sample guides its solve to a few steps.
            const double lateDelayGuess = wasFading ? branchFade.incoming.delaySeconds : previousDelaySeconds;
            branchFade.active = true;
            branchFade.progress = (t - fadeStartSeconds) / (earlyBranchEndSeconds - fadeStartSeconds);
            branchFade.incoming = emissionAt (motion, lateBranchEmissionSeconds (motion, fold, t, lateDelayGuess));
        }
        return emission;
    }

    static Emission emissionAt (const MotionConstants& motion, double emissionSeconds) noexcept
    {
        Emission emission;
        emission.positionMetres = positionAt (motion, emissionSeconds);
        emission.distanceMetres = std::hypot (emission.positionMetres, motion.closestDistance);
        emission.delaySeconds = emission.distanceMetres / speedOfSound;
        emission.bracketed = true;
        return emission;
    }

    MachFold fold;
    bool reachesSpeedOfSound = false;
    bool bracketing = false;
    double settledStepSeconds = 0.0;
    double earlyBranchEndSeconds = 0.0;
    double fadeStartSeconds = 0.0;
    BranchFade branchFade;
};
} // namespace movanta::dsp
