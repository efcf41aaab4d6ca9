#include "dsp/GroundFilterFit.h"

#include "dsp/AirAbsorption.h"
#include "dsp/GroundReflection.h"
#include "dsp/Units.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace movanta::dsp
{
namespace
{
constexpr int rows = 2 * groundFitPoints; // real and imaginary part of each point's equation
constexpr int mostUnknowns = 5;           // b0 b1 b2 a1 a2
constexpr int iterations = 3;
// No resonance narrower than this: a pole pair nearer the unit circle would ring between the grid's
// points (the ground wave far over a soft ground tempts the iteration there, up to 11 times the
// target between two points).
constexpr double narrowestBandwidthHz = 40.0;
constexpr double highestFitRate = 48000.0;

using Column = std::array<double, rows>;
using Grid = std::array<std::complex<double>, groundFitPoints>;

// Least squares by Householder reflections: the columns of z^-k at low frequencies are nearly equal,
// so the normal equations would square an already large condition number. Returns false for a
// rank-deficient system.
bool solveLeastSquares (std::array<Column, mostUnknowns>& a, Column& b, int unknowns,
                        std::array<double, mostUnknowns>& x) noexcept
{
    for (int k = 0; k < unknowns; ++k)
    {
        auto& column = a[static_cast<std::size_t> (k)];
        double norm = 0.0;
        for (int r = k; r < rows; ++r)
            norm += column[static_cast<std::size_t> (r)] * column[static_cast<std::size_t> (r)];
        norm = std::sqrt (norm);
        if (norm < 1e-300)
            return false;
        const double alpha = column[static_cast<std::size_t> (k)] > 0.0 ? -norm : norm;
        Column v {};
        for (int r = k; r < rows; ++r)
            v[static_cast<std::size_t> (r)] = column[static_cast<std::size_t> (r)];
        v[static_cast<std::size_t> (k)] -= alpha;
        double vv = 0.0;
        for (int r = k; r < rows; ++r)
            vv += v[static_cast<std::size_t> (r)] * v[static_cast<std::size_t> (r)];
        if (vv < 1e-300)
            continue;
        const auto reflect = [&] (Column& target) {
            double dot = 0.0;
            for (int r = k; r < rows; ++r)
                dot += v[static_cast<std::size_t> (r)] * target[static_cast<std::size_t> (r)];
            const double scale = 2.0 * dot / vv;
            for (int r = k; r < rows; ++r)
                target[static_cast<std::size_t> (r)] -= scale * v[static_cast<std::size_t> (r)];
        };
        for (int j = k; j < unknowns; ++j)
            reflect (a[static_cast<std::size_t> (j)]);
        reflect (b);
    }
    for (int k = unknowns - 1; k >= 0; --k)
    {
        double sum = b[static_cast<std::size_t> (k)];
        for (int j = k + 1; j < unknowns; ++j)
            sum -= a[static_cast<std::size_t> (j)][static_cast<std::size_t> (k)] * x[static_cast<std::size_t> (j)];
        const double diagonal = a[static_cast<std::size_t> (k)][static_cast<std::size_t> (k)];
        if (std::abs (diagonal) < 1e-300)
            return false;
        x[static_cast<std::size_t> (k)] = sum / diagonal;
    }
    return true;
}

// Moves any pole beyond `largest` radius inside: a pole outside the unit circle to its mirror image
// (1 / conj p), where the magnitude response keeps its shape and the numerator's refit takes up the
// phase, and any pole left beyond `largest` onto it. The poles move continuously with the
// coefficients, so neighbouring fits keep neighbouring sections.
void mirrorPolesInside (Biquad& s, double largest) noexcept
{
    const auto inside = [largest] (double pole) {
        const double magnitude = std::abs (pole);
        return magnitude <= largest ? pole : std::copysign (std::min (1.0 / magnitude, largest), pole);
    };
    const double discriminant = s.a1 * s.a1 - 4.0 * s.a2;
    if (discriminant < 0.0)
    {
        const double magnitude = std::sqrt (s.a2);
        if (magnitude <= largest)
            return;
        const double mirrored = std::min (1.0 / magnitude, largest);
        s.a1 *= mirrored / magnitude;
        s.a2 = mirrored * mirrored;
        return;
    }
    const double root = std::sqrt (discriminant);
    const double first = inside ((-s.a1 + root) / 2.0), second = inside ((-s.a1 - root) / 2.0);
    s.a1 = -(first + second);
    s.a2 = first * second;
}

// a / b without the library's guards against overflow, which the fit's finite values never need.
std::complex<double> quotient (std::complex<double> a, std::complex<double> b) noexcept
{
    return a * std::conj (b) / std::norm (b);
}

std::complex<double> responseAtDelay (const Biquad& s, std::complex<double> z1) noexcept
{
    const auto z2 = z1 * z1;
    return quotient (s.b0 + s.b1 * z1 + s.b2 * z2, 1.0 + s.a1 * z1 + s.a2 * z2);
}

double worstError (const Biquad& s, const Grid& delays, const Grid& targets) noexcept
{
    double worst = 0.0;
    for (std::size_t k = 0; k < groundFitPoints; ++k)
        worst = std::max (worst, std::abs (responseAtDelay (s, delays[k]) - targets[k]));
    return worst;
}

// With the denominator fixed, the numerator that fits best: a linear least-squares problem.
void refitNumerator (const Grid& delays, const Grid& targets, Biquad& section) noexcept
{
    std::array<Column, mostUnknowns> a {};
    Column b {};
    for (std::size_t k = 0; k < groundFitPoints; ++k)
    {
        const auto z1 = delays[k];
        std::complex<double> power = quotient (1.0, 1.0 + section.a1 * z1 + section.a2 * z1 * z1);
        for (std::size_t j = 0; j < 3; ++j)
        {
            a[j][2 * k] = power.real();
            a[j][2 * k + 1] = power.imag();
            power *= z1;
        }
        b[2 * k] = targets[k].real();
        b[2 * k + 1] = targets[k].imag();
    }
    std::array<double, mostUnknowns> x {};
    if (! solveLeastSquares (a, b, 3, x))
        return;
    section.b0 = x[0];
    section.b1 = x[1];
    section.b2 = x[2];
}

// A section designed at one rate, carried to `ratio` times that rate through the analog section
// both rates' bilinear transforms share: z^-1 of the old rate becomes (w - alpha) / (1 - alpha w) in
// the new rate's w = z^-1, alpha = (ratio - 1) / (ratio + 1), an all-pass substitution that keeps
// poles inside the unit circle.
Biquad atRate (const Biquad& s, double ratio) noexcept
{
    const double alpha = (ratio - 1.0) / (ratio + 1.0), alpha2 = alpha * alpha;
    const auto carried = [alpha, alpha2] (double c0, double c1, double c2) {
        return std::array<double, 3> { c0 - alpha * c1 + alpha2 * c2,
                                       -2.0 * alpha * c0 + (1.0 + alpha2) * c1 - 2.0 * alpha * c2,
                                       alpha2 * c0 - alpha * c1 + c2 };
    };
    const auto b = carried (s.b0, s.b1, s.b2);
    const auto a = carried (1.0, s.a1, s.a2);
    return Biquad { b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0] };
}

// The Steiglitz-McBride iteration for a second-order section from even weights, and its last
// section. Every step (least squares, the poles held inside, the numerator's refit) moves
// continuously with the target, so the section does too as a source travels: picking the best of
// several fits instead leaps between shapes that miss the target about equally (as over a soft
// ground far away, where no second-order section follows the ground wave below 100 Hz), and the
// interference it shapes leaps with them. Returns false where a step has no solution.
bool steiglitzMcBride (const Grid& delays, const Grid& targets, double largestPoleRadius, Biquad& section) noexcept
{
    constexpr int unknowns = 5;
    std::array<double, groundFitPoints> weights {};
    weights.fill (1.0);
    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // B(z) - T A(z) = 0 with A = 1 + a1 z^-1 + a2 z^-2: b_k z^-k - T a_k z^-k = T.
        std::array<Column, mostUnknowns> a {};
        Column b {};
        for (std::size_t k = 0; k < groundFitPoints; ++k)
        {
            const double weight = weights[k];
            const auto target = targets[k];
            std::complex<double> power = 1.0;
            for (std::size_t j = 0; j < 3; ++j)
            {
                a[j][2 * k] = weight * power.real();
                a[j][2 * k + 1] = weight * power.imag();
                if (j > 0)
                {
                    const auto term = -weight * target * power;
                    a[2 + j][2 * k] = term.real();
                    a[2 + j][2 * k + 1] = term.imag();
                }
                power *= delays[k];
            }
            b[2 * k] = weight * target.real();
            b[2 * k + 1] = weight * target.imag();
        }

        std::array<double, mostUnknowns> x {};
        if (! solveLeastSquares (a, b, unknowns, x))
            return false;
        section = Biquad { x[0], x[1], x[2], x[3], x[4] };
        mirrorPolesInside (section, largestPoleRadius);
        refitNumerator (delays, targets, section);
        for (std::size_t k = 0; k < groundFitPoints; ++k)
        {
            const auto z1 = delays[k];
            weights[k] = 1.0 / std::max (std::abs (1.0 + section.a1 * z1 + section.a2 * z1 * z1), 1e-3);
        }
    }
    return true;
}

std::complex<double> targetWithAir (const GroundFitInput& input, const AirState& air, double frequencyHz) noexcept
{
    const double mix = std::clamp (input.airEqMix, 0.0, 1.0);
    const double extraLossDb = mix * absorptionDbPerMetre (frequencyHz, air) * std::max (input.extraPathMetres, 0.0);
    return reflectionResponse (frequencyHz, input.grazingSine, input.imagePathMetres, input.flowResistivityKPa)
           * std::pow (10.0, -extraLossDb / 20.0);
}
} // namespace

double groundFitFrequency (int index, double sampleRate) noexcept
{
    constexpr double lowestHz = 20.0;
    const double highestHz = std::min (20000.0, 0.45 * sampleRate);
    return lowestHz * std::pow (highestHz / lowestHz, static_cast<double> (index) / (groundFitPoints - 1));
}

std::complex<double> groundFitTarget (const GroundFitInput& input, double frequencyHz) noexcept
{
    return targetWithAir (input, airStateFor (input.temperatureCelsius, input.humidityPercent), frequencyHz);
}

GroundFitGrid groundFitGrid (double sampleRate) noexcept
{
    GroundFitGrid grid;
    grid.sampleRate = sampleRate;
    grid.fitRate = std::min (sampleRate, highestFitRate);
    for (std::size_t k = 0; k < groundFitPoints; ++k)
    {
        const double fitHz = groundFitFrequency (static_cast<int> (k), grid.fitRate);
        grid.unitDelays[k] = std::polar (1.0, -2.0 * pi * fitHz / grid.fitRate);
        // The bilinear transform's frequency at the fit's rate, 2 fs tan(pi f / fs), met again at
        // the session's rate.
        grid.frequenciesHz[k] = grid.fitRate == sampleRate ? fitHz
                                                           : sampleRate / pi
                                                                 * std::atan (grid.fitRate / sampleRate
                                                                              * std::tan (pi * fitHz / grid.fitRate));
    }
    return grid;
}

GroundFit fitGroundFilter (const GroundFitInput& input, const GroundFitGrid& grid) noexcept
{
    const auto air = airStateFor (input.temperatureCelsius, input.humidityPercent);
    Grid targets {};
    double meanReal = 0.0;
    for (std::size_t k = 0; k < groundFitPoints; ++k)
    {
        targets[k] = targetWithAir (input, air, grid.frequenciesHz[k]);
        meanReal += targets[k].real() / groundFitPoints;
    }

    // A target no section solves for (all but impossible) keeps its mean, a flat reflection.
    GroundFit fit;
    const double largestPoleRadius = std::exp (-pi * narrowestBandwidthHz / grid.fitRate);
    if (! steiglitzMcBride (grid.unitDelays, targets, largestPoleRadius, fit.section))
        fit.section = Biquad { meanReal };
    fit.worstGridError = worstError (fit.section, grid.unitDelays, targets);
    if (grid.fitRate != grid.sampleRate)
        fit.section = atRate (fit.section, grid.sampleRate / grid.fitRate);
    return fit;
}

GroundFit fitGroundFilter (const GroundFitInput& input) noexcept
{
    return fitGroundFilter (input, groundFitGrid (input.sampleRate));
}

std::complex<double> sectionResponse (const Biquad& s, double frequencyHz, double sampleRate) noexcept
{
    return responseAtDelay (s, std::polar (1.0, -2.0 * pi * frequencyHz / sampleRate));
}
} // namespace movanta::dsp
