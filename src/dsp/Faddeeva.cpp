#include "dsp/Faddeeva.h"

#include <array>
#include <cmath>

namespace movanta::dsp
{
namespace
{
// Weideman's L = sqrt(N / sqrt 2) for N = 32, and the polynomial's coefficients, highest power
// first: the Fourier coefficients of exp(-t^2) (L^2 + t^2) on the mapped line, computed once with a
// 128-point FFT (the recipe in the paper) and written out here.
constexpr double weidemanL = 4.7568284600108841;
constexpr std::array<double, 32> weidemanCoefficients {
    -1.3031797863050087e-12, 3.7409519926256962e-12,  8.0303541594162198e-12,  -2.1543655748246238e-11,
    -5.5442372914882299e-11, 1.1658260468117021e-10,  4.1537444317452099e-10,  -5.2310206860584074e-10,
    -3.2080151035618343e-09, 8.1248903091579727e-10,  2.3797556790612628e-08,  2.2930439061430441e-08,
    -1.4813078910620194e-07, -4.1840763705519579e-07, 4.2558331373381231e-07,  4.4015317314924939e-06,
    6.8210319440019849e-06,  -2.140961920187231e-05,  -0.00013075449254633574, -0.00024532980270021025,
    0.00039259136070058048,  0.004519541105349148,    0.019006155784845324,    0.057304403529837206,
    0.14060716226893771,     0.29544451071508732,     0.54601397206393409,     0.9019254893648001,
    1.3455441692345449,      1.8256696296324813,      2.2635372999002676,      2.5722534081245696
};

std::complex<double> faddeevaUpperHalfPlane (std::complex<double> z) noexcept
{
    const std::complex<double> i (0.0, 1.0);
    const std::complex<double> denominator = weidemanL - i * z;
    const std::complex<double> mapped = (weidemanL + i * z) / denominator;
    std::complex<double> polynomial = 0.0;
    for (const double coefficient : weidemanCoefficients)
        polynomial = polynomial * mapped + coefficient;
    constexpr double inverseSqrtPi = 0.56418958354775628695;
    return 2.0 * polynomial / (denominator * denominator) + inverseSqrtPi / denominator;
}
} // namespace

std::complex<double> faddeeva (std::complex<double> z) noexcept
{
    if (z.imag() >= 0.0)
        return faddeevaUpperHalfPlane (z);
    return 2.0 * std::exp (-z * z) - faddeevaUpperHalfPlane (-z);
}
} // namespace movanta::dsp
