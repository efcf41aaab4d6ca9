/*
 * Estimates how much later the left ear's response arrives than the right's, and fits and
 * evaluates a Fourier series of that delay over the source angle. The estimate transforms both
 * responses, keeps their cross-spectrum up to the cutoff, pads it sixteenfold so that its inverse
 * is a finely sampled correlation, searches lags within 2 ms and refines the peak with a parabola.
 * The fit accumulates least-squares normal equations over the measured angles, solves them by
 * Gauss-Jordan elimination and stores the coefficients in the cosine and sine arrays that
 * secondsAt sums.
 */
#include "dsp/InterauralDelay.h"

#include "dsp/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace movanta::dsp
{
double interauralDelaySeconds (const std::vector<double>& left, const std::vector<double>& right, double sampleRate,
                               double cutoffHz)
{
    constexpr int oversampling = 16;
    constexpr double searchSeconds = 0.002;
    const int length = static_cast<int> (std::max (left.size(), right.size()));
    // Padding to twice the longer response leaves room for every lag of either sign, so the
    // circular correlation does not wrap onto itself.
    const int size = nextPowerOfTwo (2 * length);

    std::vector<std::complex<double>> leftSpectrum (static_cast<size_t> (size)), rightSpectrum (leftSpectrum);
    std::copy (left.begin(), left.end(), leftSpectrum.begin());
    std::copy (right.begin(), right.end(), rightSpectrum.begin());
    fft (leftSpectrum, false);
    fft (rightSpectrum, false);

    // The cross-spectrum, kept below the cutoff and zero-padded, is the band-limited
    // cross-correlation sampled `oversampling` times as finely.
    const int fine = size * oversampling;
    std::vector<std::complex<double>> cross (static_cast<size_t> (fine));
    // Bins above the cutoff stay zero. For example, at 48 kHz with size 4096 and a 1500 Hz cutoff
    // this gives bin 128. The cap keeps the result below the Nyquist bin.
    const int highestBin = std::min (size / 2 - 1, static_cast<int> (cutoffHz * size / sampleRate));
    for (int k = 0; k <= highestBin; ++k)
    {
        const auto product = leftSpectrum[static_cast<size_t> (k)] * std::conj (rightSpectrum[static_cast<size_t> (k)]);
        cross[static_cast<size_t> (k)] = product;
        // Each bin's conjugate is mirrored so that the inverse transform is real. Bin 0 has no
        // mirror.
        if (k > 0)
            cross[static_cast<size_t> (fine - k)] = std::conj (product);
    }
    fft (cross, true);

    // Negative lags wrap to the top of the buffer. A positive lag means the left response is
    // later.
    const auto at = [&] (int lag) { return cross[static_cast<size_t> ((lag + fine) % fine)].real(); };
    // At 48 kHz, 0.002 * 48000 * 16 = 1536 fine samples. The cap below fine / 2 keeps positive and
    // negative lags apart.
    const int reach = std::min (fine / 2 - 1, static_cast<int> (searchSeconds * sampleRate * oversampling));
    int best = 0;
    for (int lag = -reach; lag <= reach; ++lag)
        if (at (lag) > at (best))
            best = lag;

    // A parabola through the peak and its neighbours places it between the fine samples.
    const double before = at (best - 1), peak = at (best), after = at (best + 1);
    // The curvature is negative only at a true maximum; otherwise the peak is not moved. With
    // before 1, peak 3 and after 2, the offset is 0.5 * -1 / -3 = 1/6, toward the larger
    // neighbour.
    const double curvature = before - 2.0 * peak + after;
    const double offset = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
    // Fine samples are converted to seconds. For example, lag 160 at 48 kHz gives 160 / 768000 ≈
    // 0.21 ms.
    return (best + offset) / (sampleRate * oversampling);
}

double InterauralDelayCurve::secondsAt (double angleRadians) const noexcept
{
    // cos (k a) and sin (k a) by the angle-sum recurrence: one sine and one cosine per call.
    const double c1 = std::cos (angleRadians), s1 = std::sin (angleRadians);
    double ck = 1.0, sk = 0.0;
    // An empty series is 0. The cosine size sets the order, so sine needs at least as many
    // entries.
    double sum = cosine.empty() ? 0.0 : cosine[0];
    for (size_t k = 1; k < cosine.size(); ++k)
    {
        // The new cosine is held aside because the sine update needs the old one.
        const double next = ck * c1 - sk * s1;
        sk = sk * c1 + ck * s1;
        ck = next;
        sum += cosine[k] * ck + sine[k] * sk;
    }
    return sum;
}

InterauralDelayCurve fitInterauralDelay (const std::vector<double>& anglesRadians, const std::vector<double>& seconds,
                                         int order)
{
    // Normal equations of the least-squares fit, solved by Gaussian elimination with pivoting;
    // unknowns a0, a1, b1, ..., aK, bK.
    const int unknowns = 2 * order + 1;
    // Index 0 is the constant term, odd index 2k-1 is cos(k a) and even index 2k is sin(k a). For
    // example, index 3 gives cos(2a) and index 4 gives sin(2a).
    const auto basis = [] (int index, double angle) {
        if (index == 0)
            return 1.0;
        const int k = (index + 1) / 2;
        return index % 2 == 1 ? std::cos (k * angle) : std::sin (k * angle);
    };

    std::vector<std::vector<double>> system (static_cast<size_t> (unknowns),
                                             std::vector<double> (static_cast<size_t> (unknowns + 1), 0.0));
    // This sums the Gram matrix of the basis and its products with the delays into one augmented
    // row per unknown. `seconds` needs an entry for every angle.
    for (size_t m = 0; m < anglesRadians.size(); ++m)
        for (int row = 0; row < unknowns; ++row)
        {
            const double weight = basis (row, anglesRadians[m]);
            auto& equation = system[static_cast<size_t> (row)];
            for (int column = 0; column < unknowns; ++column)
                equation[static_cast<size_t> (column)] += weight * basis (column, anglesRadians[m]);
            equation[static_cast<size_t> (unknowns)] += weight * seconds[m];
        }

    for (int column = 0; column < unknowns; ++column)
    {
        // Partial pivoting moves the row with the largest entry in this column to the diagonal.
        int pivot = column;
        for (int row = column + 1; row < unknowns; ++row)
            if (std::abs (system[static_cast<size_t> (row)][static_cast<size_t> (column)])
                > std::abs (system[static_cast<size_t> (pivot)][static_cast<size_t> (column)]))
                pivot = row;
        std::swap (system[static_cast<size_t> (column)], system[static_cast<size_t> (pivot)]);
        const auto& top = system[static_cast<size_t> (column)];
        for (int row = 0; row < unknowns; ++row)
        {
            if (row == column)
                continue;
            auto& equation = system[static_cast<size_t> (row)];
            const double factor = equation[static_cast<size_t> (column)] / top[static_cast<size_t> (column)];
            // Columns left of `column` are already zero in the pivot row, so elimination starts
            // here. Clearing every other row leaves a diagonal system.
            for (int k = column; k <= unknowns; ++k)
                equation[static_cast<size_t> (k)] -= factor * top[static_cast<size_t> (k)];
        }
    }

    InterauralDelayCurve curve;
    curve.cosine.assign (static_cast<size_t> (order + 1), 0.0);
    curve.sine.assign (static_cast<size_t> (order + 1), 0.0);
    for (int index = 0; index < unknowns; ++index)
    {
        const auto& equation = system[static_cast<size_t> (index)];
        // Each unknown is its right-hand side over its diagonal entry. The index maps back to k as
        // in the basis, and sine[0] stays 0.
        const double value = equation[static_cast<size_t> (unknowns)] / equation[static_cast<size_t> (index)];
        const int k = (index + 1) / 2;
        (index == 0 || index % 2 == 1 ? curve.cosine : curve.sine)[static_cast<size_t> (k)] = value;
    }
    return curve;
}
} // namespace movanta::dsp
