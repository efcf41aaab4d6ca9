// Checks the ground's reflection: the impedance against the simplified form of Delany and Bazley's
// model that outdoor-sound texts print (a second fit of the same measurements), the spherical-wave
// coefficient Q against the published formula evaluated here directly with libcerf's Faddeeva
// function, and the physics a listener hears: a soft ground (Grass) reflects more weakly at grazing
// angles than a hard one (Asphalt) and moves the first interference notch down, while Q tends to 1
// for any ground as the frequency falls (the ground wave) and to the plane-wave coefficient far
// from the source.
#include "dsp/GroundReflection.h"

#include "support/LibcerfFaddeeva.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace movanta::dsp;
using movanta::test::libcerf;

namespace
{
constexpr double c = 330.0;
constexpr int grass = 3, asphalt = 6, hard = 7;

// Q = Rp + (1 - Rp) F(w), Rp = (Z sin psi - 1) / (Z sin psi + 1), F = 1 + i sqrt(pi) w w(w),
// w^2 = (i k r2 / 2) (sin psi + 1/Z)^2 (Attenborough, Li and Horoshenkov 2007, eqs. 2.37-2.40;
// time factor exp(-i omega t)), Z from Delany and Bazley with sigma in Pa s/m^2.
std::complex<double> publishedQ (double f, double sinPsi, double r2, double sigmaKPa)
{
    const double x = 1.2 * f / (sigmaKPa * 1000.0);
    const std::complex<double> z (1.0 + 0.0571 * std::pow (x, -0.754), 0.087 * std::pow (x, -0.732));
    const std::complex<double> rp = (z * sinPsi - 1.0) / (z * sinPsi + 1.0);
    const double k = 2.0 * M_PI * f / c;
    const std::complex<double> i (0.0, 1.0);
    auto w = std::sqrt (i * k * r2 / 2.0) * (sinPsi + 1.0 / z);
    const auto f_w = 1.0 + i * std::sqrt (M_PI) * w * libcerf (w);
    return rp + (1.0 - rp) * f_w;
}

// The direct and reflected sound at the microphone relative to the direct alone:
// |1 + Q (r1 / r2) exp(i k (r2 - r1))|, in dB.
double excessDb (double f, double hs, double hr, double range, int ground)
{
    const double r1 = std::hypot (range, hs - hr), r2 = std::hypot (range, hs + hr);
    const double k = 2.0 * M_PI * f / c;
    const auto q = sphericalWaveReflection (f, (hs + hr) / r2, r2, groundFlowResistivity (ground));
    return 20.0 * std::log10 (std::abs (1.0 + q * (r1 / r2) * std::polar (1.0, k * (r2 - r1))));
}

double firstNotchHz (double hs, double hr, double range, int ground)
{
    double previous = excessDb (20.0, hs, hr, range, ground), f = 20.0;
    for (double next = f * 1.005; next < 20000.0; f = next, next *= 1.005)
    {
        const double value = excessDb (next, hs, hr, range, ground);
        if (value > previous && previous < -3.0)
            return f;
        previous = value;
    }
    return 0.0;
}
} // namespace

TEST (GroundReflection, ChoicesCarryTheirFlowResistivities)
{
    const double expected[] = { 0.0, 12.5, 31.5, 80.0, 200.0, 2000.0, 20000.0, 200000.0 };
    for (int index = 0; index < groundChoiceCount; ++index)
        EXPECT_EQ (groundFlowResistivity (index), expected[index]) << index;
    EXPECT_EQ (groundFlowResistivity (-1), 0.0);
    EXPECT_EQ (groundFlowResistivity (groundChoiceCount), 0.0);
}

TEST (GroundReflection, ImpedanceAgreesWithTheSimplifiedModel)
{
    // Z = 1 + 9.08 (f / sigma)^-0.75 + i 11.9 (f / sigma)^-0.75, sigma in kPa s/m^2: the same
    // measurements fitted with one exponent. Within the measurements' range (rho f / sigma from 0.01
    // to 1) the two forms agree within a few per cent.
    struct Case
    {
        double sigma, f;
    };
    for (const auto& test : { Case { 12.5, 1000.0 }, Case { 31.5, 3000.0 }, Case { 80.0, 1000.0 },
                              Case { 200.0, 2000.0 }, Case { 200.0, 10000.0 } })
    {
        const double x = std::pow (test.f / test.sigma, -0.75);
        const auto z = groundImpedance (test.f, test.sigma);
        EXPECT_NEAR (z.real(), 1.0 + 9.08 * x, 0.05 * (1.0 + 9.08 * x)) << test.sigma << " " << test.f;
        EXPECT_NEAR (z.imag(), 11.9 * x, 0.1 * 11.9 * x) << test.sigma << " " << test.f;
    }
}

TEST (GroundReflection, SphericalWaveCoefficientMatchesThePublishedFormula)
{
    struct Case
    {
        double f, sinPsi, r2, sigma;
    };
    const Case cases[] = { { 100.0, 0.05, 20.0, 200.0 },    { 500.0, 0.1, 20.0, 200.0 },
                           { 1000.0, 0.01, 100.0, 80.0 },   { 4000.0, 0.3, 5.0, 12.5 },
                           { 2000.0, 0.02, 300.0, 2000.0 }, { 8000.0, 0.5, 3.0, 20000.0 },
                           { 300.0, 0.001, 1000.0, 31.5 },  { 50.0, 0.8, 2.0, 200000.0 } };
    for (const auto& test : cases)
    {
        const auto expected = publishedQ (test.f, test.sinPsi, test.r2, test.sigma);
        const auto q = sphericalWaveReflection (test.f, test.sinPsi, test.r2, test.sigma);
        EXPECT_LT (std::abs (q - expected), 1e-9)
            << test.f << " Hz, sin psi " << test.sinPsi << ", sigma " << test.sigma;
        EXPECT_LT (std::abs (reflectionResponse (test.f, test.sinPsi, test.r2, test.sigma) - std::conj (expected)),
                   1e-9);
    }
}

TEST (GroundReflection, LimitsOfTheGroundWave)
{
    // Low frequencies: the numerical distance vanishes and every ground reflects fully.
    for (int ground = 1; ground < groundChoiceCount; ++ground)
        EXPECT_LT (std::abs (sphericalWaveReflection (1.0, 0.05, 10.0, groundFlowResistivity (ground)) - 1.0), 0.05)
            << ground;
    // Far away at a steep angle the plane-wave coefficient remains.
    const double sigma = groundFlowResistivity (grass), sinPsi = 0.7;
    const auto z = groundImpedance (5000.0, sigma);
    EXPECT_LT (
        std::abs (sphericalWaveReflection (5000.0, sinPsi, 2000.0, sigma) - (z * sinPsi - 1.0) / (z * sinPsi + 1.0)),
        1e-3);
    // A hard ground at a moderate angle reflects almost fully at all frequencies.
    for (const double f : { 100.0, 1000.0, 10000.0 })
        EXPECT_GT (std::abs (sphericalWaveReflection (f, 0.3, 10.0, groundFlowResistivity (hard))), 0.95) << f;
}

TEST (GroundReflection, GrassReflectsWeakerAndNotchesLowerThanAsphaltAtGrazingAngles)
{
    struct Geometry
    {
        double hs, hr, range;
    };
    // Near the closest approach of a pass, in the band of the first notches. (Much further away a
    // grazing wave is reflected almost fully by any ground, with its phase turned: Rp tends to -1.)
    for (const auto& g : { Geometry { 0.5, 1.5, 5.0 }, Geometry { 0.5, 1.5, 10.0 }, Geometry { 1.0, 1.5, 20.0 } })
    {
        const double r2 = std::hypot (g.range, g.hs + g.hr), sinPsi = (g.hs + g.hr) / r2;
        for (const double f : { 250.0, 500.0, 1000.0 })
            EXPECT_LT (std::abs (sphericalWaveReflection (f, sinPsi, r2, groundFlowResistivity (grass))),
                       std::abs (sphericalWaveReflection (f, sinPsi, r2, groundFlowResistivity (asphalt))))
                << f << " Hz at " << g.range << " m";
        const double grassNotch = firstNotchHz (g.hs, g.hr, g.range, grass);
        const double asphaltNotch = firstNotchHz (g.hs, g.hr, g.range, asphalt);
        EXPECT_GT (grassNotch, 0.0);
        EXPECT_LT (grassNotch, 0.85 * asphaltNotch) << g.range << " m";
        // Over a hard ground the notch sits at the two-ray model's c / (2 delta).
        const double delta = std::hypot (g.range, g.hs + g.hr) - std::hypot (g.range, g.hs - g.hr);
        EXPECT_NEAR (firstNotchHz (g.hs, g.hr, g.range, hard), c / (2.0 * delta), 0.03 * c / (2.0 * delta))
            << g.range << " m";
    }
}
