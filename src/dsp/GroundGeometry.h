#pragma once

// Where the source and its mirror image in the ground pass the microphone. The source travels at
// height hs above a flat ground and the microphone stands at height hr; the closest distance D of
// the direct path is the control's, so the line lies a horizontal offset d = sqrt(D^2 - (hs - hr)^2)
// from the microphone. The reflected sound seems to come from the image source at height -hs,
// travelling along its own parallel line at the same position x: its closest distance is
// sqrt(d^2 + (hs + hr)^2), and r2 = sqrt(x^2 + that^2).
namespace movanta::dsp
{
struct GroundGeometry
{
    double horizontalOffsetMetres = 0.0; // d
    double imageClosestMetres = 0.0;     // closest distance of the image path
    double heightSumMetres = 0.0;        // hs + hr: sin psi = (hs + hr) / r2
    double heightDifferenceMetres = 0.0; // hs - hr, as held
};

// The geometry for a closest distance and the two heights (negative heights count as 0). The line
// cannot be closer to the microphone than the heights differ: the source height is held within D of
// the microphone's.
GroundGeometry groundGeometry (double closestDistanceMetres, double sourceHeightMetres,
                               double micHeightMetres) noexcept;
} // namespace movanta::dsp
