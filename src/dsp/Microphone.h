#pragma once

namespace movanta::dsp
{
// Microphone arrangements by the index of the editor's list. Indices 7 to 11 are the multichannel
// entries, which render as ORTF on the stereo output, as does any unknown value.
enum class MicArrangement
{
    omni = 0,
    cardioid = 1,
    figure8 = 2,
    stereoXY = 3,
    midSide = 4,
    ortf = 5,
    spacedPair = 6,
};

MicArrangement arrangementForIndex (int micType) noexcept;

// Angle of the source seen from the microphone, in radians: 0 at the closest approach, positive
// to the right of the microphone's axis after rotation and travel direction are applied.
double sourceAngle (double emissionPosition, double closestDistance, double rotationRadians,
                    bool directionFlipped) noexcept;

// Rotation in radians from the raw `micRotation` value (degrees in single precision).
double rotationRadians (float micRotationRaw) noexcept;

struct ChannelWeights
{
    double left = 1.0;
    double right = 1.0;
};

// Polar weights of the coincident arrangements (every arrangement but the spaced pair).
ChannelWeights coincidentWeights (MicArrangement arrangement, double angle) noexcept;

// The spaced pair: two omnis 0.3048 m apart. Both capsules sit 4 samples behind the ring's newest
// sample so that the nearer one can lead; the offset is the path difference over the speed of
// sound. Delays are in samples, limited to the 256-sample ring.
struct CapsuleDelays
{
    double left = 4.0;
    double right = 4.0;
};

CapsuleDelays spacedPairDelays (double angle, double sampleRate) noexcept;

inline constexpr int spacedRingSize = 256;

// Linear read of the spaced pair's ring `delaySamples` behind `newestIndex`.
float readSpacedRing (const float* ring, int newestIndex, double delaySamples) noexcept;
} // namespace movanta::dsp
