// Checks the Ambisonic encoder against the AmbiX convention: every weight up to third order equals
// the SN3D real spherical harmonic (ACN order, no Condon-Shortley phase) of the source's direction
// in the horizontal plane and above and below it, computed independently from the associated Legendre functions;
// the textbook values of a few channels; and the convention's orientation: W is the signal, Y is
// positive for a source on the left, the source's azimuth is the microphone angle mirrored.
#include "dsp/Ambisonics.h"
#include "dsp/Units.h"
#include "support/Angles.h"
#include "support/SphericalHarmonics.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace movanta::dsp;
using movanta::test::degrees;
using movanta::test::sn3dHarmonic;

TEST (Ambisonics, EveryWeightIsItsSn3dHarmonicInTheHorizontalPlane)
{
    for (int step = -360; step <= 360; ++step)
    {
        const double azimuth = step * 0.5 * degrees;
        const auto weights = horizontalAmbisonicWeights (azimuth);
        for (int l = 0; l <= 3; ++l)
            for (int m = -l; m <= l; ++m)
                ASSERT_NEAR (weights[static_cast<size_t> (l * l + l + m)], sn3dHarmonic (l, m, azimuth, 0.0), 1e-12)
                    << "ACN " << l * l + l + m << " at " << step * 0.5;
    }
}

TEST (Ambisonics, EveryWeightIsItsSn3dHarmonicAboveAndBelowThePlane)
{
    // The ground's reflection comes from below the horizon, the direct sound of a high source from above.
    for (int azimuthStep = -12; azimuthStep <= 12; ++azimuthStep)
        for (int elevationStep = -9; elevationStep <= 9; ++elevationStep)
        {
            const double azimuth = azimuthStep * 15.0 * degrees, elevation = elevationStep * 10.0 * degrees;
            const auto weights = ambisonicWeights (azimuth, elevation);
            for (int l = 0; l <= 3; ++l)
                for (int m = -l; m <= l; ++m)
                    ASSERT_NEAR (weights[static_cast<size_t> (l * l + l + m)], sn3dHarmonic (l, m, azimuth, elevation),
                                 1e-12)
                        << "ACN " << l * l + l + m << " at " << azimuthStep * 15 << ", " << elevationStep * 10;
        }
}

TEST (Ambisonics, TextbookValuesAndOrientation)
{
    const double az = 25.0 * degrees;
    const auto w = horizontalAmbisonicWeights (az);
    EXPECT_EQ (w[0], 1.0);
    EXPECT_NEAR (w[1], std::sin (az), 1e-15);
    EXPECT_EQ (w[2], 0.0);
    EXPECT_NEAR (w[3], std::cos (az), 1e-15);
    EXPECT_NEAR (w[4], std::sqrt (3.0) / 2.0 * std::sin (2.0 * az), 1e-15);
    EXPECT_NEAR (w[6], -0.5, 1e-15);
    EXPECT_NEAR (w[8], std::sqrt (3.0) / 2.0 * std::cos (2.0 * az), 1e-15);
    EXPECT_NEAR (w[9], std::sqrt (5.0 / 8.0) * std::sin (3.0 * az), 1e-15);
    EXPECT_NEAR (w[11], -std::sqrt (3.0 / 8.0) * std::sin (az), 1e-15);
    for (const int vanishing : { 2, 5, 7, 10, 12, 14 })
        EXPECT_EQ (w[static_cast<size_t> (vanishing)], 0.0) << vanishing;

    // A source on the microphone's right (positive angle) is at a negative ambisonic azimuth, so Y
    // (left positive) is negative there and positive on the left.
    EXPECT_LT (horizontalAmbisonicWeights (ambisonicAzimuth (60.0 * degrees))[1], 0.0);
    EXPECT_GT (horizontalAmbisonicWeights (ambisonicAzimuth (-60.0 * degrees))[1], 0.0);
    EXPECT_NEAR (horizontalAmbisonicWeights (ambisonicAzimuth (180.0 * degrees))[3], -1.0, 1e-15);
}
