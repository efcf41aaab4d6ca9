#include "dsp/DelayLine.h"

#include <algorithm>

namespace movanta::dsp
{
float readDelayed (const float* ring, int length, int newestIndex, double delaySamples) noexcept
{
    const double longest = static_cast<double> (length - 4);
    const double delay = delaySamples > 0.0 ? std::min (delaySamples, longest) : 0.0;

    double readPosition = static_cast<double> (newestIndex) - delay;
    while (readPosition < 0.0)
        readPosition += length;

    const int i = static_cast<int> (readPosition);
    const double f = readPosition - i;

    const double yMinus1 = ring[(length + i - 1) % length];
    const double y0 = ring[i % length];
    const double y1 = ring[(i + 1) % length];
    const double y2 = ring[(i + 2) % length];
    return static_cast<float> (catmullRom (yMinus1, y0, y1, y2, f));
}
} // namespace movanta::dsp
