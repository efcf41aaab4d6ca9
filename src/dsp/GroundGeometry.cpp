/*
 * Turns a closest distance and two heights into the horizontal offset and the image source's
 * closest distance, clamping the inputs first so that the square root below always gets an
 * argument it can take.
 */
#include "dsp/GroundGeometry.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
GroundGeometry groundGeometry (double closestDistanceMetres, double sourceHeightMetres, double micHeightMetres) noexcept
{
    const double closest = std::max (closestDistanceMetres, 0.0);
    const double mic = std::max (micHeightMetres, 0.0);
    // Clamping keeps |difference| <= D, and the bounds stay ordered because closest >= 0. For
    // example, D = 2, mic 1.5 and source 5 give source 3.5, difference 2 and offset 0.
    const double source = std::clamp (std::max (sourceHeightMetres, 0.0), mic - closest, mic + closest);
    const double difference = source - mic;

    GroundGeometry geometry;
    // The max absorbs a rounding negative when |difference| equals D.
    geometry.horizontalOffsetMetres = std::sqrt (std::max (closest * closest - difference * difference, 0.0));
    geometry.heightSumMetres = source + mic;
    geometry.heightDifferenceMetres = difference;
    geometry.imageClosestMetres = std::hypot (geometry.horizontalOffsetMetres, geometry.heightSumMetres);
    return geometry;
}
} // namespace movanta::dsp
