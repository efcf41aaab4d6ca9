#pragma once

#include "dsp/Biquad.h"

#include <array>
#include <complex>

// The ground's reflection coefficient, and the air's extra loss over the longer reflected path, as
// one second-order section for the reflected sound. The target response is sampled at 24 frequencies
// spaced evenly in octaves from 20 Hz to 20 kHz (or 0.45 x the sample rate, if lower), and a
// section is matched to it in the complex plane, magnitude and phase together, by the
// Steiglitz-McBride iteration: a linear least-squares fit of the numerator and denominator,
// repeated with the previous denominator as weight, its poles held inside the unit circle and no
// resonance narrower than 40 Hz. The section moves continuously with the target, so refits along a
// pass never leap between shapes. Bounded work, no allocation: the audio thread refits while the
// source moves.
namespace movanta::dsp
{
inline constexpr int groundFitPoints = 24;

struct GroundFitInput
{
    double flowResistivityKPa = 200000.0;
    double grazingSine = 0.0;     // (hs + hr) / r2
    double imagePathMetres = 1.0; // r2
    double extraPathMetres = 0.0; // r2 - r1: the air's loss over it is the reflection's alone
    double temperatureCelsius = 20.0;
    double humidityPercent = 65.0;
    double airEqMix = 1.0; // the share of the air's loss applied, as for the direct path
    double sampleRate = 48000.0;
};

struct GroundFit
{
    Biquad section;              // zero state
    double worstGridError = 0.0; // largest |fit - target| over the grid (the target is about 1)
};

// The frequency of grid point `index` (0 .. groundFitPoints - 1) at a sample rate.
double groundFitFrequency (int index, double sampleRate) noexcept;

// The grid at one sample rate, worked out once (outside the audio thread) for every fit at that
// rate. Above 48 kHz the section is fitted as a 48 kHz one and carried to the session's rate by the
// bilinear transform's change of rate: at high rates the audible band is a short arc near z = 1,
// where the iteration fits far worse (a 90th-percentile error of 0.44 at 192 kHz against 0.26). The
// unit delays exp(-i omega) are the fit's, at `fitRate`; the frequencies are where the carried
// section answers as the fitted one does at those delays.
struct GroundFitGrid
{
    double sampleRate = 0.0;
    double fitRate = 0.0;
    std::array<double, groundFitPoints> frequenciesHz {};
    std::array<std::complex<double>, groundFitPoints> unitDelays {};
};

GroundFitGrid groundFitGrid (double sampleRate) noexcept;

// The response the section should have at a frequency (exp(+i omega t)).
std::complex<double> groundFitTarget (const GroundFitInput& input, double frequencyHz) noexcept;

GroundFit fitGroundFilter (const GroundFitInput& input, const GroundFitGrid& grid) noexcept;
GroundFit fitGroundFilter (const GroundFitInput& input) noexcept; // the grid at the input's rate

// A section's complex response at a frequency.
std::complex<double> sectionResponse (const Biquad& section, double frequencyHz, double sampleRate) noexcept;
} // namespace movanta::dsp
