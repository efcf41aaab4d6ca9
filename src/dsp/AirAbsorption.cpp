#include "dsp/AirAbsorption.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace movanta::dsp
{
namespace
{
constexpr int bandPoints = 61; // u = -3.0 ... +3.0 in steps of 0.1

// The band's offsets (75 Hz per unit of u) and Gaussian weights never change: computed once at
// start-up, with the very expressions a per-call evaluation would use, so the sums come out the same.
struct Band
{
    std::array<double, bandPoints> offsetHz {};
    std::array<double, bandPoints> weight {};

    Band()
    {
        for (int k = -30; k <= 30; ++k)
        {
            const double u = k / 10.0;
            offsetHz[static_cast<std::size_t> (k + 30)] = 75.0 * u;
            weight[static_cast<std::size_t> (k + 30)] = std::exp (-0.5 * u * u);
        }
    }
};

const Band band;

constexpr double pointLossCapDb = 140.0;
// Long paths drive many band points into the cap; their power is one fixed value.
const double cappedPointPower = std::pow (10.0, -pointLossCapDb / 10.0);
} // namespace

AirState airStateFor (double temperatureCelsius, double humidityPercent) noexcept
{
    const double T = std::clamp (temperatureCelsius + 273.15, 173.15, 373.15);
    const double T0 = 293.15;  // reference air temperature
    const double T01 = 273.16; // triple-point isotherm of water
    const double saturationRatio = std::pow (10.0, -6.8346 * std::pow (T01 / T, 1.261) + 4.6151);
    const double h = std::clamp (humidityPercent, 0.0, 100.0) * saturationRatio; // molar %, water vapour

    AirState air;
    air.oxygenRelaxationHz = 24.0 + 40400.0 * h * (0.02 + h) / (0.391 + h);
    air.nitrogenRelaxationHz = std::pow (T / T0, -0.5)
                               * (9.0 + 280.0 * h * std::exp (-4.17 * (std::pow (T / T0, -1.0 / 3.0) - 1.0)));
    air.classicalTerm = 1.84e-11 * std::pow (T / T0, 0.5);
    air.relaxationScale = std::pow (T / T0, -2.5);
    air.oxygenTerm = 0.01275 * std::exp (-2239.1 / T);
    air.nitrogenTerm = 0.1068 * std::exp (-3352.0 / T);
    return air;
}

double absorptionDbPerMetre (double frequencyHz, double temperatureCelsius, double humidityPercent) noexcept
{
    return absorptionDbPerMetre (frequencyHz, airStateFor (temperatureCelsius, humidityPercent));
}

double smoothedAttenuationDb (double frequencyHz, double pathMetres, const AirState& air) noexcept
{
    double weightSum = 0.0, powerSum = 0.0;
    for (std::size_t k = 0; k < bandPoints; ++k)
    {
        const double f = frequencyHz + band.offsetHz[k];
        if (f <= 1.0) // the band's low tail below 1 Hz has no meaning; it is left out, not folded back
            continue;
        const double lossDb = std::min (pathMetres * absorptionDbPerMetre (std::min (f, 100000.0), air),
                                        pointLossCapDb);
        weightSum += band.weight[k];
        powerSum += band.weight[k] * (lossDb == pointLossCapDb ? cappedPointPower : std::pow (10.0, -lossDb / 10.0));
    }
    // A band lying wholly at or below 1 Hz has nothing to average: no loss rather than 0/0.
    if (weightSum == 0.0)
        return 0.0;
    return -10.0 * std::log10 (powerSum / weightSum + 1e-30);
}

double smoothedAttenuationDb (double frequencyHz, double pathMetres, double temperatureCelsius,
                              double humidityPercent) noexcept
{
    return smoothedAttenuationDb (frequencyHz, pathMetres, airStateFor (temperatureCelsius, humidityPercent));
}
} // namespace movanta::dsp
