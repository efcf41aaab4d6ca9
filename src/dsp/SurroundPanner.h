#pragma once

#include "dsp/OutputFormat.h"

#include <array>

// Pairwise constant-power amplitude panning in the horizontal plane (two-dimensional vector base
// amplitude panning) for the two loudspeaker layouts:
//   5.1: L, R, C, LFE, Ls, Rs   at -30, +30, 0, (none), -110, +110 degrees (ITU-R BS.775)
//   7.1: L, R, C, LFE, Lss, Rss, Lrs, Rrs   at -30, +30, 0, (none), -90, +90, -135, +135 (BS.2051 0+7+0)
// Angles as the microphone stage measures them: 0 ahead, positive to the right, +-pi behind. The
// source sits between the two loudspeakers adjacent to its direction; their gains g1, g2 solve
// g1 u1 + g2 u2 = k u(angle) for the loudspeakers' unit vectors and are scaled to g1^2 + g2^2 = 1.
// Every other loudspeaker and the LFE get 0, so the squared gains always sum to 1 and the velocity
// vector sum g_i u_i points exactly at the source.
namespace movanta::dsp
{
inline constexpr int largestSpeakerCount = 8;

// Gains in the layout's channel order above; the entries past the layout's count are 0.
using SpeakerGains = std::array<double, largestSpeakerCount>;

// The loudspeakers' azimuths in radians in the layout's channel order, and which channel is the
// LFE (it has no direction). Only surround51 and surround71 are loudspeaker layouts.
struct SpeakerLayout
{
    int count = 0;
    int lfeChannel = 3;
    std::array<double, largestSpeakerCount> azimuth {};
};

const SpeakerLayout& speakerLayout (OutputFormat format) noexcept;

SpeakerGains pairwisePanGains (OutputFormat format, double angle) noexcept;

// An angle in (-pi, pi].
double wrappedAngle (double angle) noexcept;
} // namespace movanta::dsp
