#pragma once

#include <array>

// Ambisonic encoding of a source in the horizontal plane, AmbiX convention: channels in ACN order,
// SN3D normalisation, no Condon-Shortley phase, azimuth counter-clockwise (left positive). The
// weights are the real spherical harmonics at (azimuth, elevation 0) up to third order; a stream of
// order N uses the first (N + 1)^2 of them. At elevation 0 every harmonic with a sin(elevation)
// factor vanishes (ACN 2, 5, 7, 10, 12, 14), and ACN 0 is 1, so W carries the signal unchanged.
namespace movanta::dsp
{
inline constexpr int thirdOrderChannels = 16;

using AmbisonicWeights = std::array<double, thirdOrderChannels>;

AmbisonicWeights horizontalAmbisonicWeights (double azimuth) noexcept;

// The weights of a source at an elevation too (radians, up positive): the ground's reflection
// arrives from below the horizon.
AmbisonicWeights ambisonicWeights (double azimuth, double elevation) noexcept;

// The ambisonic azimuth of a source at the microphone stage's angle (0 ahead, right positive).
inline double ambisonicAzimuth (double angle) noexcept { return -angle; }
} // namespace movanta::dsp
