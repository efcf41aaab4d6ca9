#pragma once

#include <algorithm>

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
//
// Only the `writtenCount` newest slots hold sound of the current pass; older slots read as silence.
// A restart therefore only sets the count to zero instead of clearing the ring, which at 192 kHz
// holds 23 MB: far more than one block's time to clear. Once a whole ring has been written the
// count stays at `length` and the check costs one comparison. Inline: it runs for every sample.
inline float readDelayed (const float* ring, int length, int newestIndex, int writtenCount,
                          double delaySamples) noexcept
{
    const double longest = static_cast<double> (length - 4);
    const double delay = delaySamples > 0.0 ? std::min (delaySamples, longest) : 0.0;

    double readPosition = static_cast<double> (newestIndex) - delay;
    while (readPosition < 0.0)
        readPosition += length;

    // Neighbour indices wrap with a compare instead of a modulo: this read runs for every sample.
    int i = static_cast<int> (readPosition);
    const double f = readPosition - i;
    if (i >= length)
        i -= length;
    const int before = i == 0 ? length - 1 : i - 1;
    const int after = i + 1 >= length ? i + 1 - length : i + 1;
    const int afterNext = i + 2 >= length ? i + 2 - length : i + 2;

    double yMinus1 = ring[before];
    double y0 = ring[i];
    double y1 = ring[after];
    double y2 = ring[afterNext];

    if (writtenCount < length)
    {
        // A slot's age is how many writes ago it was written; the newest slot has age 0.
        const auto silenceIfUnwritten = [newestIndex, length, writtenCount] (int index, double& y) {
            const int age = newestIndex >= index ? newestIndex - index : newestIndex - index + length;
            if (age >= writtenCount)
                y = 0.0;
        };
        silenceIfUnwritten (before, yMinus1);
        silenceIfUnwritten (i, y0);
        silenceIfUnwritten (after, y1);
        silenceIfUnwritten (afterNext, y2);
    }
    return static_cast<float> (catmullRom (yMinus1, y0, y1, y2, f));
}
} // namespace movanta::dsp
