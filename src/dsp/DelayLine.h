#pragma once

namespace movanta::dsp
{
// Four-point Catmull-Rom interpolation between y0 and y1 at fraction f in [0, 1).
inline double catmullRom (double yMinus1, double y0, double y1, double y2, double f) noexcept
{
    const double c0 = y0;
    const double c1 = 0.5 * (y1 - yMinus1);
    const double c2 = yMinus1 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double c3 = 0.5 * (y2 - yMinus1) + 1.5 * (y0 - y1);
    return ((c3 * f + c2) * f + c1) * f + c0;
}

// Reads a ring of `length` samples `delaySamples` behind the slot `newestIndex` (the slot just
// written, so a delay of 0 reads the current input). The delay is limited to [0, length - 4] so
// that the four neighbours never reach samples about to be overwritten.
float readDelayed (const float* ring, int length, int newestIndex, double delaySamples) noexcept;
} // namespace movanta::dsp
