#pragma once

#include <complex>
#include <vector>

namespace movanta::dsp
{
// In-place radix-2 complex FFT of a power-of-two length, for preparing filters outside the audio
// thread. The forward transform is X[k] = sum x[n] e^(-2 pi i k n / N); the inverse divides by N.
void fft (std::vector<std::complex<double>>& data, bool inverse);

// The smallest power of two at least `n`.
int nextPowerOfTwo (int n) noexcept;
} // namespace movanta::dsp
