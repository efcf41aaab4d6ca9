/*
 * Builds a minimum-phase impulse response from a half-spectrum of log magnitudes. The
 * half-spectrum is mirrored into a full even spectrum and inverted to the real cepstrum. That
 * cepstrum is folded onto positive quefrencies, transformed back and exponentiated, and the
 * inverse of the result is the response.
 */
#include "dsp/MinimumPhase.h"

#include "dsp/Fft.h"

#include <complex>

namespace movanta::dsp
{
std::vector<double> minimumPhaseResponse (const std::vector<double>& logMagnitude, int taps)
{
    // For example, 513 bins give half = 512 and a 1024-point transform.
    const int half = static_cast<int> (logMagnitude.size()) - 1;
    const int size = 2 * half;
    std::vector<std::complex<double>> spectrum (static_cast<size_t> (size));
    for (int k = 0; k <= half; ++k)
        spectrum[static_cast<size_t> (k)] = logMagnitude[static_cast<size_t> (k)];
    for (int k = 1; k < half; ++k)
        spectrum[static_cast<size_t> (size - k)] = logMagnitude[static_cast<size_t> (k)];
    fft (spectrum, true);

    // The real cepstrum folded onto positive quefrencies is the cepstrum of the minimum-phase
    // response with the same magnitude.
    for (int n = 1; n < half; ++n)
    {
        spectrum[static_cast<size_t> (n)] = 2.0 * spectrum[static_cast<size_t> (n)].real();
        spectrum[static_cast<size_t> (size - n)] = 0.0;
    }
    // Quefrencies 0 and N/2 have no mirror, so they are kept once rather than doubled.
    spectrum[0] = spectrum[0].real();
    spectrum[static_cast<size_t> (half)] = spectrum[static_cast<size_t> (half)].real();

    fft (spectrum, false);
    for (auto& value : spectrum)
        value = std::exp (value);
    fft (spectrum, true);

    std::vector<double> response (static_cast<size_t> (taps), 0.0);
    for (int n = 0; n < taps && n < size; ++n)
        response[static_cast<size_t> (n)] = spectrum[static_cast<size_t> (n)].real();
    return response;
}
} // namespace movanta::dsp
