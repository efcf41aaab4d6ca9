#pragma once

// The real spherical harmonics in the AmbiX convention (SN3D normalisation, no Condon-Shortley
// phase, ACN channel l^2 + l + m), computed from the associated Legendre functions, independently
// of the encoder the plug-in runs, for tests to compare its Ambisonic output with.
#include <cmath>
#include <cstdlib>

namespace movanta::test
{
inline double factorial (int n) { return n <= 1 ? 1.0 : n * factorial (n - 1); }

// Associated Legendre function P_l^m(x), m >= 0, without the Condon-Shortley phase, by the
// standard recurrences.
inline double legendre (int l, int m, double x)
{
    double pmm = 1.0;
    const double root = std::sqrt ((1.0 - x) * (1.0 + x));
    for (int i = 1; i <= m; ++i)
        pmm *= (2.0 * i - 1.0) * root;
    if (l == m)
        return pmm;
    double pmmp1 = x * (2.0 * m + 1.0) * pmm;
    for (int ll = m + 2; ll <= l; ++ll)
    {
        const double next = (x * (2.0 * ll - 1.0) * pmmp1 - (ll + m - 1.0) * pmm) / (ll - m);
        pmm = pmmp1;
        pmmp1 = next;
    }
    return pmmp1;
}

// The SN3D real spherical harmonic of ACN channel l^2 + l + m.
inline double sn3dHarmonic (int l, int m, double azimuth, double elevation)
{
    const int am = std::abs (m);
    const double norm = std::sqrt ((m == 0 ? 1.0 : 2.0) * factorial (l - am) / factorial (l + am));
    const double angular = m >= 0 ? std::cos (am * azimuth) : std::sin (am * azimuth);
    return norm * legendre (l, am, std::sin (elevation)) * angular;
}
} // namespace movanta::test
