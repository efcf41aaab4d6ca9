#pragma once

#include "dsp/MotionLaw.h"

// Sound emitted at time te reaches the microphone at t = te + r(te)/c. Below the speed of sound that
// arrival time grows with the emission time, so every listening time has exactly one emission time.
// A source that approaches faster than sound outruns its own sound: while its speed towards the
// microphone exceeds c, later emissions arrive earlier, and a listener hears up to three emissions
// at once. This unit finds where that happens and solves the equation on the branches that stay in
// order, with brackets, so the answer never depends on an iteration that diverges.
namespace movanta::dsp
{
// The emission times between which the source approaches the microphone faster than sound. Arrival
// time rises with emission time before `entrySeconds` (the early branch) and after `exitSeconds`
// (the late branch) and falls between them (the time-reversed image, which is not rendered).
struct MachFold
{
    bool exists = false;
    double entrySeconds = 0.0;
    double exitSeconds = 0.0;
};

// The fold of a pass, if it has one. The speed towards the microphone is concave over the approach
// for a source that never slows down, so it crosses the speed of sound at most twice; a braking
// source starts below the top speed of 500 mph and never reaches it.
MachFold findMachFold (const MotionConstants& motion) noexcept;

// Arrival time of sound emitted at `emissionSeconds` (the source waits at its start point before
// the pass begins).
double arrivalSeconds (const MotionConstants& motion, double emissionSeconds) noexcept;

// Speed at which the source approaches (negative) or recedes from (positive) the microphone at an
// emission time: the pitch heard is f / (1 + radial / c).
double radialSpeedAt (const MotionConstants& motion, double emissionSeconds) noexcept;

// Whether the source recedes from the microphone faster than sound at some emission time before
// `endSeconds` (infinity: ever). Once past the closest point an accelerating source recedes ever
// faster, so the end of the span decides.
bool recedesFasterThanSound (const MotionConstants& motion, double endSeconds) noexcept;

// The emission time heard at `t` on the late branch (the emissions after the fold), which is heard
// from the arrival of the fold's exit on; `previousDelaySeconds` guides the solve.
double lateBranchEmissionSeconds (const MotionConstants& motion, const MachFold& fold, double t,
                                  double previousDelaySeconds) noexcept;

// The emission time heard at `t`, solved with brackets to a few picoseconds: the root on an in-order
// branch nearest the previous sample's delay, so a pass follows the branch it is on until that
// branch ends at the fold, and then the latest emission time, which is the late branch.
double bracketedEmissionSeconds (const MotionConstants& motion, const MachFold& fold, double t,
                                 double previousDelaySeconds) noexcept;
} // namespace movanta::dsp
