#include "dsp/GroundReflection.h"

#include "dsp/Faddeeva.h"
#include "dsp/Units.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace movanta::dsp
{
double groundFlowResistivity (int index) noexcept
{
    // Snow, forest floor, grass, pasture, gravel, asphalt, hard (water, concrete): the ground classes
    // of the Nordic outdoor prediction method (Nord2000), each a representative effective flow
    // resistivity of grounds measured in the field.
    static constexpr std::array<double, groundChoiceCount> kPaSecondsPerSquareMetre {
        0.0, 12.5, 31.5, 80.0, 200.0, 2000.0, 20000.0, 200000.0
    };
    if (index < 1 || index >= groundChoiceCount)
        return 0.0;
    return kPaSecondsPerSquareMetre[static_cast<std::size_t> (index)];
}

std::complex<double> groundImpedance (double frequencyHz, double flowResistivityKPa) noexcept
{
    // Delany and Bazley (Applied Acoustics 3, 1970) in the air's density times frequency over flow
    // resistivity (Pa s/m^2), a dimensionless ratio.
    constexpr double airDensity = 1.2;
    const double ratio = airDensity * std::max (frequencyHz, 1.0) / (1000.0 * flowResistivityKPa);
    return { 1.0 + 0.0571 * std::pow (ratio, -0.754), 0.087 * std::pow (ratio, -0.732) };
}

std::complex<double> sphericalWaveReflection (double frequencyHz, double grazingSine, double imagePathMetres,
                                              double flowResistivityKPa) noexcept
{
    const std::complex<double> i (0.0, 1.0);
    const std::complex<double> admittance = 1.0 / groundImpedance (frequencyHz, flowResistivityKPa);
    const std::complex<double> planeWave = (grazingSine - admittance) / (grazingSine + admittance);

    const double wavenumber = 2.0 * pi * frequencyHz / speedOfSound;
    // w = sqrt(i k r2 / 2) (sin psi + beta), sqrt(i / 2) = (1 + i) / 2.
    const std::complex<double> numericalDistance = 0.5 * (1.0 + i) * std::sqrt (wavenumber * imagePathMetres)
                                                   * (grazingSine + admittance);
    constexpr double sqrtPi = 1.7724538509055160273;
    const std::complex<double> groundWave = 1.0 + i * sqrtPi * numericalDistance * faddeeva (numericalDistance);
    return planeWave + (1.0 - planeWave) * groundWave;
}
} // namespace movanta::dsp
