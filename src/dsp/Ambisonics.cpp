/*
 * Computes the sixteen third-order weights of a direction in two ways. For the horizontal plane
 * they come from the sines and cosines of one, two and three times the azimuth; for any elevation
 * they come from polynomials in the unit direction vector, and at elevation 0 the two agree.
 */
#include "dsp/Ambisonics.h"

#include <cmath>

namespace movanta::dsp
{
AmbisonicWeights horizontalAmbisonicWeights (double azimuth) noexcept
{
    // Multiple angles by the angle-sum identities: one sine and one cosine per sample.
    const double s1 = std::sin (azimuth), c1 = std::cos (azimuth);
    // At azimuth 90°, s1 = 1 and c1 = 0 give s2 = 0, c2 = -1, s3 = -1 and c3 = 0, which are the
    // sine and cosine of 180° and 270°.
    const double s2 = 2.0 * s1 * c1, c2 = c1 * c1 - s1 * s1;
    const double s3 = s2 * c1 + c2 * s1, c3 = c2 * c1 - s2 * s1;

    constexpr double halfRoot3 = 0.8660254037844386;         // sqrt (3) / 2
    constexpr double rootFiveEighths = 0.79056941504209488;  // sqrt (5 / 8)
    constexpr double rootThreeEighths = 0.61237243569579447; // sqrt (3 / 8)

    AmbisonicWeights w {};
    w[0] = 1.0;
    w[1] = s1; // Y
    w[3] = c1; // X
    // With z = 0, root3 x y becomes sqrt (3) sin a cos a, which equals halfRoot3 sin 2a.
    w[4] = halfRoot3 * s2;
    // With z = 0, ACN 6's 0.5 (3 z² - 1) is -0.5, and the factor (5 z² - 1) of ACN 11 and 13 is
    // -1.
    w[6] = -0.5;
    w[8] = halfRoot3 * c2;
    w[9] = rootFiveEighths * s3;
    w[11] = -rootThreeEighths * s1;
    w[13] = -rootThreeEighths * c1;
    w[15] = rootFiveEighths * c3;
    return w;
}

AmbisonicWeights ambisonicWeights (double azimuth, double elevation) noexcept
{
    // The harmonics as polynomials in the direction's unit vector (x ahead, y left, z up).
    const double x = std::cos (elevation) * std::cos (azimuth), y = std::cos (elevation) * std::sin (azimuth),
                 z = std::sin (elevation);
    constexpr double root3 = 1.7320508075688772, root15 = 3.872983346207417;
    constexpr double rootFiveEighths = 0.79056941504209488, rootThreeEighths = 0.61237243569579447;

    AmbisonicWeights w {};
    w[0] = 1.0;
    w[1] = y;
    w[2] = z;
    w[3] = x;
    w[4] = root3 * x * y;
    w[5] = root3 * y * z;
    w[6] = 0.5 * (3.0 * z * z - 1.0);
    w[7] = root3 * x * z;
    w[8] = 0.5 * root3 * (x * x - y * y);
    w[9] = rootFiveEighths * y * (3.0 * x * x - y * y);
    w[10] = root15 * x * y * z;
    w[11] = rootThreeEighths * y * (5.0 * z * z - 1.0);
    w[12] = 0.5 * z * (5.0 * z * z - 3.0);
    w[13] = rootThreeEighths * x * (5.0 * z * z - 1.0);
    w[14] = 0.5 * root15 * z * (x * x - y * y);
    w[15] = rootFiveEighths * x * (x * x - 3.0 * y * y);
    return w;
}
} // namespace movanta::dsp
