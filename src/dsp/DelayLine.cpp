/*
 * Reads a ring of samples a fractional delay behind its newest slot, by Catmull-Rom through the
 * four slots around the read position; unlike the inline version in DelayLine.h, it takes no count
 * of written slots, so it reads every slot as sound.
 */
#include "dsp/DelayLine.h"

#include <algorithm>

namespace movanta::dsp
{
float readDelayed (const float* ring, int length, int newestIndex, double delaySamples) noexcept
{
    const double longest = static_cast<double> (length - 4);
    const double delay = delaySamples > 0.0 ? std::min (delaySamples, longest) : 0.0;

    // Example: length 8, newest 1, delay 2.5 gives -1.5, wrapped to 6.5: i = 6, f = 0.5,
    // neighbours 5, 6, 7 and 0.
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

    const double yMinus1 = ring[before];
    const double y0 = ring[i];
    const double y1 = ring[after];
    const double y2 = ring[afterNext];
    return static_cast<float> (catmullRom (yMinus1, y0, y1, y2, f));
}
} // namespace movanta::dsp
