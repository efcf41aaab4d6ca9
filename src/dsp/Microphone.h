#pragma once

namespace movanta::dsp
{
// Microphone arrangements by the index of the editor's list. Indices 7 to 11 are the multichannel
// entries, which render as ORTF on the stereo output, as does any unknown value. The binaural entry
// renders the ears of a measured head (see BinauralRenderer), not capsule weights.
enum class MicArrangement
{
    omni = 0,
    cardioid = 1,
    figure8 = 2,
    stereoXY = 3,
    midSide = 4,
    ortf = 5,
    spacedPair = 6,
    binaural = 12,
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

// Polar weights of the coincident arrangements (every arrangement but the spaced pair and the
// binaural head).
ChannelWeights coincidentWeights (MicArrangement arrangement, double angle) noexcept;

// The spaced pair: two omnis 0.3048 m apart. Each capsule's offset from the pair's centre is its
// half of the path difference over the speed of sound. Both sit a base delay B behind the ring's
// newest sample, B = 4 + ceil (0.1524 m / 330 m/s * rate) samples, so that the nearer capsule can
// lead by the whole offset at any angle: the time difference between the channels is then the
// pair's geometry, and the arrangement is heard B samples later than the coincident ones.
// Delays are in samples.
struct CapsuleDelays
{
    double left = 4.0;
    double right = 4.0;
};

double spacedPairBaseDelay (double sampleRate) noexcept;
CapsuleDelays spacedPairDelays (double angle, double sampleRate) noexcept;

// Samples in the capsule ring at a rate: a power of two of at least 2 B + 8, and never below 256.
int spacedRingSize (double sampleRate) noexcept;

// Linear read of the spaced pair's ring of `ringSize` samples, `delaySamples` behind `newestIndex`.
float readSpacedRing (const float* ring, int ringSize, int newestIndex, double delaySamples) noexcept;
} // namespace movanta::dsp
