/*
 * An iterative radix-2 transform works in place: it first puts the data in bit-reversed order,
 * then butterflies of doubling span combine halves, and the inverse scales by 1/n at the end.
 */
#include "dsp/Fft.h"

#include "dsp/Units.h"

#include <cmath>
#include <utility>

namespace movanta::dsp
{
int nextPowerOfTwo (int n) noexcept
{
    // An n of zero or less returns 1.
    int size = 1;
    while (size < n)
        size *= 2;
    return size;
}

void fft (std::vector<std::complex<double>>& data, bool inverse)
{
    const size_t n = data.size();
    // j is i with its bits reversed, kept by a carry that runs from the top bit down; swapping
    // only when i < j exchanges each pair once. For n = 8, i = 1 meets j = 4.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t span = 2; span <= n; span *= 2)
    {
        const double angle = (inverse ? 2.0 : -2.0) * pi / static_cast<double> (span);
        const std::complex<double> step (std::cos (angle), std::sin (angle));
        for (size_t start = 0; start < n; start += span)
        {
            std::complex<double> twiddle (1.0, 0.0);
            for (size_t k = 0; k < span / 2; ++k)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + span / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + span / 2] = even - odd;
                twiddle *= step;
            }
        }
    }

    if (inverse)
        for (auto& value : data)
            value /= static_cast<double> (n);
}
} // namespace movanta::dsp
