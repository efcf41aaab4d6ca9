#pragma once

// The geometry of a pass worked out independently of the engine, for tests to compare its output
// with: where the source was when it emitted the sound heard at a time.
#include <algorithm>
#include <cmath>

namespace movanta::test
{
// Where a source moving at constant speed u from x0 (at t = 0) was when it emitted the sound heard
// at time t, solved by bisection on the travel time, independently of the engine's own solver.
struct EmissionGeometry
{
    double travelSeconds;
    double position;
    double distance;
    double radialVelocity; // positive while receding
};

inline EmissionGeometry constantSpeedEmission (double t, double x0, double u, double closest, double c = 330.0)
{
    double lo = 0.0, hi = 60.0;
    for (int i = 0; i < 200; ++i)
    {
        const double tau = 0.5 * (lo + hi);
        const double x = x0 + u * std::max (t - tau, 0.0);
        (std::hypot (x, closest) / c > tau ? lo : hi) = tau;
    }
    const double tau = 0.5 * (lo + hi);
    const double x = x0 + u * std::max (t - tau, 0.0);
    const double distance = std::hypot (x, closest);
    return { tau, x, distance, u * x / distance };
}
} // namespace movanta::test
