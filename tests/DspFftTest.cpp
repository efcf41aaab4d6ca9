// Checks the transform that prepares the binaural filters against the definition it implements:
// the forward transform equals the directly summed DFT of a random signal at several lengths, and
// the inverse brings the signal back. A wrong twiddle or bit reversal would shift every filter.
#include "dsp/Fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

using namespace movanta::dsp;

TEST (Fft, ForwardEqualsTheSummedDftAndInverseRestoresTheSignal)
{
    std::mt19937 generator (7);
    std::normal_distribution<double> normal;
    for (const int size : { 1, 2, 8, 64, 512 })
    {
        std::vector<std::complex<double>> signal (static_cast<size_t> (size));
        for (auto& value : signal)
            value = { normal (generator), normal (generator) };

        auto spectrum = signal;
        fft (spectrum, false);
        for (int k = 0; k < size; ++k)
        {
            std::complex<double> sum;
            for (int n = 0; n < size; ++n)
                sum += signal[static_cast<size_t> (n)] * std::polar (1.0, -2.0 * M_PI * k * n / size);
            EXPECT_NEAR (std::abs (spectrum[static_cast<size_t> (k)] - sum), 0.0, 1e-9) << size << " bin " << k;
        }

        fft (spectrum, true);
        for (int n = 0; n < size; ++n)
            EXPECT_NEAR (std::abs (spectrum[static_cast<size_t> (n)] - signal[static_cast<size_t> (n)]), 0.0, 1e-12);
    }
    EXPECT_EQ (nextPowerOfTwo (1), 1);
    EXPECT_EQ (nextPowerOfTwo (513), 1024);
}
