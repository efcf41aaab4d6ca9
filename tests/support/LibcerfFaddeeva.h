#pragma once

// libcerf's Faddeeva function w(z) as one complex value: the independent side the tests hold the
// built-in one and the ground's reflection against.
#include <cerf.h>

#include <complex>

namespace movanta::test
{
inline std::complex<double> libcerf (std::complex<double> z)
{
    return { re_w_of_z (z.real(), z.imag()), im_w_of_z (z.real(), z.imag()) };
}
} // namespace movanta::test
