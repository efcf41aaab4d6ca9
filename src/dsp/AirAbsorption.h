#pragma once

namespace movanta::dsp
{
// Atmospheric absorption after ISO 9613-1 at the reference pressure (every pressure ratio is 1).
// Everything that depends only on the air, not on frequency, is gathered here once per
// temperature and humidity: a filter-bank rebuild evaluates the coefficient at some 1700
// frequencies for one state of the air.
struct AirState
{
    double oxygenRelaxationHz = 0.0;
    double nitrogenRelaxationHz = 0.0;
    double classicalTerm = 0.0;   // 1.84e-11 (T/T0)^(1/2): viscosity and heat conduction
    double relaxationScale = 0.0; // (T/T0)^(-5/2)
    double oxygenTerm = 0.0;      // 0.01275 exp(-2239.1 / T)
    double nitrogenTerm = 0.0;    // 0.1068 exp(-3352 / T)
};

// Temperature is held within -100..100 °C and relative humidity within 0..100 %, so that any
// input gives a finite coefficient.
AirState airStateFor (double temperatureCelsius, double humidityPercent) noexcept;

// Absorption coefficient alpha(f) in dB per metre.
inline double absorptionDbPerMetre (double frequencyHz, const AirState& air) noexcept
{
    const double f2 = frequencyHz * frequencyHz;
    return 8.686 * f2
           * (air.classicalTerm
              + air.relaxationScale
                    * (air.oxygenTerm / (air.oxygenRelaxationHz + f2 / air.oxygenRelaxationHz)
                       + air.nitrogenTerm / (air.nitrogenRelaxationHz + f2 / air.nitrogenRelaxationHz)));
}

double absorptionDbPerMetre (double frequencyHz, double temperatureCelsius, double humidityPercent) noexcept;

// Loss in dB (positive) over a path at about a frequency: the pure-tone loss averaged on power over
// a Gaussian-weighted band of +-225 Hz, so that the fitted curve is not dictated by a single
// frequency. Each band point's loss is limited to 140 dB.
double smoothedAttenuationDb (double frequencyHz, double pathMetres, const AirState& air) noexcept;
double smoothedAttenuationDb (double frequencyHz, double pathMetres, double temperatureCelsius,
                              double humidityPercent) noexcept;
} // namespace movanta::dsp
