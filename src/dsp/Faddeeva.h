#pragma once

#include <complex>

namespace movanta::dsp
{
// The Faddeeva function w(z) = exp(-z^2) erfc(-iz), which gives the ground wave of a sound
// reflected by an absorbing ground. Weideman's rational approximation with 32 terms (SIAM J. Numer.
// Anal. 31, 1994) in the upper half-plane, and w(z) = 2 exp(-z^2) - w(-z) below it. Where a
// ground's numerical distance lies, the sector |arg z| <= 45 degrees with 1e-3 <= |z| <= 1e3, it
// agrees with libcerf within 3e-11 relative (the tests hold it to 1e-10); it is not relied on, nor
// checked, elsewhere. Framework-free and allocation-free: the audio thread refits the ground's
// filter with it.
std::complex<double> faddeeva (std::complex<double> z) noexcept;
} // namespace movanta::dsp
