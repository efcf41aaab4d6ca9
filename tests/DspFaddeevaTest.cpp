// Checks the built-in Faddeeva function against libcerf, the implementation the field trusts (the
// one behind gnuplot's and many physics codes' complex error function): over the sector where a
// ground's numerical distance lies (|arg z| <= 45 degrees, from 1e-3 to 1e3), in both half-planes,
// and at a few points with known closed forms. The plug-in keeps its own small implementation so
// that its bundle needs no shared library; the ground's reflection is only as right as this
// function.
#include "dsp/Faddeeva.h"

#include "support/LibcerfFaddeeva.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using movanta::dsp::faddeeva;
using movanta::test::libcerf;

TEST (Faddeeva, MatchesLibcerfOverTheGroundsSector)
{
    double worst = 0.0;
    std::complex<double> worstAt;
    for (double logMagnitude = -3.0; logMagnitude <= 3.0; logMagnitude += 0.05)
        for (double degrees = -45.0; degrees <= 45.0; degrees += 2.5)
        {
            const auto z = std::polar (std::pow (10.0, logMagnitude), degrees * M_PI / 180.0);
            const auto expected = libcerf (z);
            const double error = std::abs (faddeeva (z) - expected) / std::abs (expected);
            if (error > worst)
            {
                worst = error;
                worstAt = z;
            }
        }
    EXPECT_LT (worst, 1e-10) << "at z = " << worstAt;
}

TEST (Faddeeva, KnownValues)
{
    // w(0) = 1; on the imaginary axis w(iy) = exp(y^2) erfc(y), real.
    EXPECT_NEAR (std::abs (faddeeva ({ 0.0, 0.0 }) - 1.0), 0.0, 1e-13);
    for (const double y : { 0.1, 1.0, 3.0 })
    {
        const auto w = faddeeva ({ 0.0, y });
        EXPECT_NEAR (w.real(), std::exp (y * y) * std::erfc (y), 1e-12) << y;
        EXPECT_NEAR (w.imag(), 0.0, 1e-12) << y;
    }
    // Far out, w(z) ~ i / (sqrt(pi) z) (1 + 1 / (2 z^2)), the next term smaller by 3 / (2 z^2).
    const std::complex<double> far (300.0, 20.0);
    const auto asymptotic = std::complex<double> (0.0, 1.0) / (std::sqrt (M_PI) * far) * (1.0 + 0.5 / (far * far));
    EXPECT_LT (std::abs (faddeeva (far) - asymptotic), 1e-9 * std::abs (asymptotic));
}
