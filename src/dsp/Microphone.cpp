/*
 * Turns the microphone settings into per-channel processing. An editor index becomes an
 * arrangement, and the source position becomes an angle. For coincident arrangements the angle
 * becomes left and right gains; for the spaced pair it becomes two capsule delays read by linear
 * interpolation from a ring buffer.
 */
#include "dsp/Microphone.h"

#include "dsp/ParameterScale.h"
#include "dsp/Units.h"

#include <cmath>

namespace movanta::dsp
{
MicArrangement arrangementForIndex (int micType) noexcept
{
    // Indices 0 to 6 map directly and 12 is binaural. Indices 7 to 11 and every unknown value fall
    // to ORTF.
    if (micType >= 0 && micType <= static_cast<int> (MicArrangement::spacedPair))
        return static_cast<MicArrangement> (micType);
    if (micType == static_cast<int> (MicArrangement::binaural))
        return MicArrangement::binaural;
    return MicArrangement::ortf;
}

double sourceAngle (double emissionPosition, double closestDistance, double rotation, bool directionFlipped) noexcept
{
    // The angle is 0 at the closest approach and tends to ±pi/2 far along the line. Rotation is
    // subtracted before the flip.
    const double angle = std::atan2 (emissionPosition, closestDistance) - rotation;
    return directionFlipped ? -angle : angle;
}

double rotationRadians (float micRotationRaw) noexcept
{
    return static_cast<double> (micRotationDegrees (micRotationRaw)) * pi / 180.0;
}

ChannelWeights coincidentWeights (MicArrangement arrangement, double angle) noexcept
{
    constexpr double quarterPi = pi / 4.0;
    constexpr double ortfHalfAngle = 0.9599310885968813; // 55 degrees
    constexpr double midSideScale = 0.70710678;

    // The spaced pair, binaural and ORTF all reach the ORTF cardioids at ±55 degrees after the
    // switch.
    switch (arrangement)
    {
        case MicArrangement::omni:
            return { 1.0, 1.0 };
        case MicArrangement::cardioid:
        {
            const double w = (1.0 + std::cos (angle)) / 2.0;
            return { w, w };
        }
        case MicArrangement::figure8:
        {
            const double w = std::cos (angle);
            return { w, w };
        }
        case MicArrangement::stereoXY:
            // The cardioids are aimed at ±45 degrees. At angle 0 both gains are (1 + cos(pi/4)) /
            // 2 ≈ 0.854.
            return { (1.0 + std::cos (angle + quarterPi)) / 2.0, (1.0 + std::cos (angle - quarterPi)) / 2.0 };
        case MicArrangement::midSide:
        {
            const double mid = (1.0 + std::cos (angle)) / 2.0;
            const double side = std::sin (angle);
            // At angle pi/2, mid is 0.5 and side is 1, giving left ≈ -0.354 and right ≈ 1.06.
            return { midSideScale * (mid - side), midSideScale * (mid + side) };
        }
        case MicArrangement::spacedPair:
        case MicArrangement::binaural:
        case MicArrangement::ortf:
            break;
    }
    return { (1.0 + std::cos (angle + ortfHalfAngle)) / 2.0, (1.0 + std::cos (angle - ortfHalfAngle)) / 2.0 };
}

namespace
{
constexpr double halfSpacingMetres = 0.1524;

double capsuleOffsetSamples (double sampleRate) noexcept { return halfSpacingMetres / speedOfSound * sampleRate; }
} // namespace

double spacedPairBaseDelay (double sampleRate) noexcept { return 4.0 + std::ceil (capsuleOffsetSamples (sampleRate)); }

CapsuleDelays spacedPairDelays (double angle, double sampleRate) noexcept
{
    const double base = spacedPairBaseDelay (sampleRate);
    // A source on the right (sin > 0) delays the left capsule. Neither delay drops below 4
    // samples.
    const double offset = std::sin (angle) * capsuleOffsetSamples (sampleRate);
    return { base + offset, base - offset };
}

int spacedRingSize (double sampleRate) noexcept
{
    // With B = 27 the ring needs 62 samples, so it stays at 256.
    const double needed = 2.0 * spacedPairBaseDelay (sampleRate) + 8.0;
    int size = 256;
    while (size < needed)
        size *= 2;
    return size;
}

float readSpacedRing (const float* ring, int ringSize, int newestIndex, double delaySamples) noexcept
{
    double position = static_cast<double> (newestIndex) - delaySamples;
    // Adding the ring size wraps a read position that falls before the start of the buffer.
    while (position < 0.0)
        position += ringSize;

    const int k = static_cast<int> (position);
    const double fraction = position - k;
    // This interpolates between sample k and the newer sample k + 1.
    return static_cast<float> (ring[k % ringSize] * (1.0 - fraction) + fraction * ring[(k + 1) % ringSize]);
}
} // namespace movanta::dsp
