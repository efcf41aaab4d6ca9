#pragma once

#include <vector>

namespace movanta::dsp
{
// How much later the left ear's response arrives than the right ear's, in seconds (positive for a
// source on the right), from the peak of their cross-correlation below `cutoffHz`: the band in
// which the ear follows a time difference. Found to a sixteenth of a sample, within +-2 ms.
double interauralDelaySeconds (const std::vector<double>& left, const std::vector<double>& right, double sampleRate,
                               double cutoffHz = 1500.0);

// The interaural delay over the whole circle as a Fourier series of the angle (0 ahead, positive
// to the right): smooth at every angle, so a moving source's time difference glides without steps.
struct InterauralDelayCurve
{
    std::vector<double> cosine; // a0 ... aK
    std::vector<double> sine;   // b0 (unused) ... bK

    double secondsAt (double angleRadians) const noexcept;
};

// The least-squares series of the given order through measured delays at the given angles.
InterauralDelayCurve fitInterauralDelay (const std::vector<double>& anglesRadians, const std::vector<double>& seconds,
                                         int order);
} // namespace movanta::dsp
