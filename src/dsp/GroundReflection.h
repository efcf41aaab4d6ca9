#pragma once

#include <complex>

// The ground under a pass reflects the sound a second time into the microphone. A locally reacting
// porous ground is described by its flow resistivity alone (Delany and Bazley's impedance model);
// a point source over it is reflected with the spherical-wave coefficient
// Q = Rp + (1 - Rp) F(w), the plane-wave coefficient Rp at the grazing angle corrected by the
// ground wave F of the numerical distance w (Attenborough, Li and Horoshenkov, "Predicting Outdoor
// Sound", 2007, ch. 2). Physics texts write these for a time factor exp(-i omega t); the engine's
// filters use exp(+i omega t), so `reflectionResponse` returns the complex conjugate.
namespace movanta::dsp
{
// The ground choices in their order on the control: Off, then from the softest to the hardest.
inline constexpr int groundChoiceCount = 8;

// Flow resistivity in kPa s/m^2 of ground choice `index` (1 Snow .. 7 Hard); 0 for Off or any other
// index.
double groundFlowResistivity (int index) noexcept;

// The ground's characteristic impedance normalised by the air's (rho c), exp(-i omega t).
std::complex<double> groundImpedance (double frequencyHz, double flowResistivityKPa) noexcept;

// Q for sound reflected at grazing angle psi (`grazingSine` = sin psi = (hs + hr) / r2) after an
// image path of `imagePathMetres` (r2), exp(-i omega t).
std::complex<double> sphericalWaveReflection (double frequencyHz, double grazingSine, double imagePathMetres,
                                              double flowResistivityKPa) noexcept;

// The same Q as the filter that realises it sees it: exp(+i omega t).
inline std::complex<double> reflectionResponse (double frequencyHz, double grazingSine, double imagePathMetres,
                                                double flowResistivityKPa) noexcept
{
    return std::conj (sphericalWaveReflection (frequencyHz, grazingSine, imagePathMetres, flowResistivityKPa));
}
} // namespace movanta::dsp
