#include "dsp/Ambisonics.h"

#include <cmath>

namespace movanta::dsp
{
AmbisonicWeights horizontalAmbisonicWeights (double azimuth) noexcept
{
    // Multiple angles by the angle-sum identities: one sine and one cosine per sample.
    const double s1 = std::sin (azimuth), c1 = std::cos (azimuth);
    const double s2 = 2.0 * s1 * c1, c2 = c1 * c1 - s1 * s1;
    const double s3 = s2 * c1 + c2 * s1, c3 = c2 * c1 - s2 * s1;

    constexpr double halfRoot3 = 0.8660254037844386;         // sqrt (3) / 2
    constexpr double rootFiveEighths = 0.79056941504209488;  // sqrt (5 / 8)
    constexpr double rootThreeEighths = 0.61237243569579447; // sqrt (3 / 8)

    AmbisonicWeights w {};
    w[0] = 1.0;
    w[1] = s1; // Y
    w[3] = c1; // X
    w[4] = halfRoot3 * s2;
    w[6] = -0.5;
    w[8] = halfRoot3 * c2;
    w[9] = rootFiveEighths * s3;
    w[11] = -rootThreeEighths * s1;
    w[13] = -rootThreeEighths * c1;
    w[15] = rootFiveEighths * c3;
    return w;
}
} // namespace movanta::dsp
