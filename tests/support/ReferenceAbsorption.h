/*
 * fitBank drives the chain. It samples smoothedAttenuationDb, a Gaussian-weighted average of
 * absorptionDbPerMetre, on a frequency grid and adds points where neighbouring targets jump. It
 * turns target differences into per-step shelf gains and corrects them over three passes by
 * measuring each trial cascade with responseDb. designShelves writes high-shelf biquad
 * coefficients into a caller's bank, and filterSample runs samples through such a bank, updating
 * each section's state in place.
 */
#pragma once

// The air-absorption model, the shelf fit and the shelf cascade written out the slow, obvious way: every term computed
// where the formula names it, nothing hoisted or cached, the 12-point grid used whatever the sample
// rate. It is the oracle for the production code in src/dsp, which must reproduce it bit for bit at
// 44.1 kHz and above, and the benchmark's baseline. Below about 40 kHz it still keeps grid points
// above 0.45 x the sample rate, the fault the production fit mends; tests use it to show that fault.
#include "dsp/Biquad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace movanta::reference
{
using movanta::dsp::Biquad;

inline double absorptionDbPerMetre (double f, double temperatureCelsius, double humidityPercent)
{
    // Temperature is clamped to 173.15 to 373.15 K; the 8.686 below is 20 / ln 10, the factor from
    // nepers to decibels.
    const double T = std::clamp (temperatureCelsius + 273.15, 173.15, 373.15);
    const double T0 = 293.15;
    const double T01 = 273.16;
    const double psat = std::pow (10.0, -6.8346 * std::pow (T01 / T, 1.261) + 4.6151);
    // Humidity percent times the saturation ratio psat gives h, the water-vapour term both frO and
    // frN depend on.
    const double h = std::clamp (humidityPercent, 0.0, 100.0) * psat;
    const double frO = 24.0 + 40400.0 * h * (0.02 + h) / (0.391 + h);
    const double frN = std::pow (T / T0, -0.5)
                       * (9.0 + 280.0 * h * std::exp (-4.17 * (std::pow (T / T0, -1.0 / 3.0) - 1.0)));
    const double f2 = f * f;
    return 8.686 * f2
           * (1.84e-11 * std::pow (T / T0, 0.5)
              + std::pow (T / T0, -2.5)
                    * (0.01275 * std::exp (-2239.1 / T) / (frO + f2 / frO)
                       + 0.1068 * std::exp (-3352.0 / T) / (frN + f2 / frN)));
}

inline double smoothedAttenuationDb (double f, double pathMetres, double temperatureCelsius, double humidityPercent)
{
    double W = 0.0, P = 0.0;
    // k from -30 to 30 samples f plus or minus 225 Hz in 7.5 Hz steps, weighted by a Gaussian of
    // 75 Hz deviation; points at or below 1 Hz are dropped, so at f = 100 the sum starts at k =
    // -13 (2.5 Hz).
    for (int k = -30; k <= 30; ++k)
    {
        const double u = k / 10.0;
        const double fk = f + 75.0 * u;
        if (fk <= 1.0)
            continue;
        const double w = std::exp (-0.5 * u * u);
        const double A = std::min (
            pathMetres * absorptionDbPerMetre (std::clamp (fk, 1.0, 100000.0), temperatureCelsius, humidityPercent),
            140.0);
        W += w;
        // Averaged as power rather than decibels, so the least absorbed neighbours weigh most; the
        // 140 dB cap and the 1e-30 keep the logarithm finite.
        P += w * std::pow (10.0, -A / 10.0);
    }
    return -10.0 * std::log10 (P / W + 1e-30);
}

inline double responseDb (const Biquad* sections, int count, double f, double sampleRate)
{
    const double pi = 3.14159265358979323846;
    double R = 0.0;
    for (int s = 0; s < count; ++s)
    {
        const Biquad& q = sections[s];
        const double w = 2.0 * pi * f / sampleRate;
        const double nRe = q.b0 + q.b1 * std::cos (w) + q.b2 * std::cos (2.0 * w);
        const double nIm = -(q.b1 * std::sin (w) + q.b2 * std::sin (2.0 * w));
        const double dRe = 1.0 + q.a1 * std::cos (w) + q.a2 * std::cos (2.0 * w);
        const double dIm = -(q.a1 * std::sin (w) + q.a2 * std::sin (2.0 * w));
        // Each section's squared magnitude at e^{jw}, numerator over denominator, is added in dB;
        // the result is the cascade's gain, negative where it cuts.
        R += 10.0 * std::log10 ((nRe * nRe + nIm * nIm) / (dRe * dRe + dIm * dIm) + 1e-30);
    }
    return R;
}

inline int designShelves (std::array<Biquad, 32>& bank, const std::vector<double>& f, const std::vector<double>& gain,
                          double sampleRate)
{
    const double pi = 3.14159265358979323846;
    int placed = 0;
    for (std::size_t i = 0; i + 1 < f.size() && placed < 32; ++i)
    {
        if (std::abs (gain[i]) < 0.5)
            continue;
        // Steps above 18 dB are split into equal sections at the same corner: -40 dB gives n = 3
        // sections of -13.33 dB. Steps under 0.5 dB are skipped and no more than 32 sections are
        // placed.
        const int n = std::abs (gain[i]) <= 18.0 ? 1 : static_cast<int> (std::ceil (std::abs (gain[i]) / 18.0));
        const double G = gain[i] / n;
        for (int j = 0; j < n && placed < 32; ++j)
        {
            double fc = std::sqrt (f[i] * f[i + 1]);
            fc = fc < 20.0 ? 20.0 : std::min (fc, 0.45 * sampleRate);
            const double w = 2.0 * pi * fc / sampleRate;
            // Cookbook high-shelf coefficients normalised by a0; sin(w) / 1.44 is sin(w) / (2Q)
            // with Q = 0.72.
            const double A = std::pow (10.0, G / 40.0);
            const double alpha = std::sin (w) / 1.44;
            const double a0 = (A + 1.0) - (A - 1.0) * std::cos (w) + 2.0 * std::sqrt (A) * alpha;
            Biquad& q = bank[static_cast<std::size_t> (placed++)];
            q.b0 = A * ((A + 1.0) + (A - 1.0) * std::cos (w) + 2.0 * std::sqrt (A) * alpha) / a0;
            q.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * std::cos (w)) / a0;
            q.b2 = A * ((A + 1.0) + (A - 1.0) * std::cos (w) - 2.0 * std::sqrt (A) * alpha) / a0;
            q.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * std::cos (w)) / a0;
            q.a2 = ((A + 1.0) - (A - 1.0) * std::cos (w) - 2.0 * std::sqrt (A) * alpha) / a0;
            q.z1 = 0.0;
            q.z2 = 0.0;
        }
    }
    return placed;
}

// One sample through the first `count` sections: each works in double, its output kept as float.
inline float filterSample (Biquad* sections, int count, float input)
{
    float y = input;
    for (int s = 0; s < count; ++s)
    {
        Biquad& q = sections[s];
        const double x = y;
        const double out = q.b0 * x + q.z1;
        // Transposed direct form II: z1 and z2 hold the delayed terms between calls.
        q.z1 = q.b1 * x - q.a1 * out + q.z2;
        q.z2 = q.b2 * x - q.a2 * out;
        y = static_cast<float> (out);
    }
    return y;
}

// The whole rebuild; returns the section count and leaves the grid, targets and gains behind.
struct Fit
{
    std::array<Biquad, 32> bank {};
    int sections = 0;
    std::vector<double> f, target, gain;
    std::vector<std::uint8_t> capped;
};

inline Fit fitBank (double pathMetres, double temperatureCelsius, double humidityPercent, double airEqMix,
                    double sampleRate)
{
    Fit r;
    const double e = std::clamp (airEqMix, 0.0, 1.0);
    auto pointFor = [&] (double f, double& target, std::uint8_t& capped) {
        const double A = smoothedAttenuationDb (f, pathMetres, temperatureCelsius, humidityPercent);
        const double g = std::pow (10.0, -std::min (A, 72.0) / 20.0);
        // Target attenuation of the wet/dry mix of the absorbed gain g and unity: with A = 20 dB
        // and e = 0.5, g = 0.1 and the target is -20 log10 0.55, about 5.19 dB. A is capped at 72
        // dB and such points are flagged.
        target = -20.0 * std::log10 (e * g + (1.0 - e) + 1e-30);
        capped = A >= 72.0 ? 1 : 0;
    };

    for (double f : { 100.0, 200.0, 400.0, 800.0, 1500.0, 3000.0, 6000.0, 10000.0, 12000.0, 14000.0, 16000.0, 18000.0 })
    {
        double t;
        std::uint8_t c;
        pointFor (f, t, c);
        r.f.push_back (f);
        r.target.push_back (t);
        r.capped.push_back (c);
    }

    while (r.f.size() < 28)
    {
        bool inserted = false;
        for (std::size_t i = 1; i < r.f.size(); ++i)
        {
            // Each round inserts the geometric mean before the first pair more than 10 dB apart,
            // then rescans from the start, until no pair qualifies or the grid holds 28 points;
            // 10000 and 12000 Hz would get 10954 Hz.
            if (std::abs (r.target[i] - r.target[i - 1]) > 10.0)
            {
                const double f = std::sqrt (r.f[i - 1] * r.f[i]);
                double t;
                std::uint8_t c;
                pointFor (f, t, c);
                r.f.insert (r.f.begin() + static_cast<long> (i), f);
                r.target.insert (r.target.begin() + static_cast<long> (i), t);
                r.capped.insert (r.capped.begin() + static_cast<long> (i), c);
                inserted = true;
                break;
            }
        }
        if (! inserted)
            break;
    }

    const std::size_t n = r.f.size();
    r.gain.assign (n, 0.0);
    // A step's gain is the drop in target to the next point, so the gains through step i sum to
    // target[0] - target[i + 1]; the last entry has no next point and designShelves never uses it.
    for (std::size_t i = 0; i + 1 < n; ++i)
        r.gain[i] = r.target[i] - r.target[i + 1];

    for (int pass = 0; pass < 3; ++pass)
    {
        std::array<Biquad, 32> trial {};
        const int count = designShelves (trial, r.f, r.gain, sampleRate);
        std::vector<double> err (n, 0.0);
        for (std::size_t m = 0; m < n; ++m)
        {
            // A capped point repeats the previous error, so the step into it gets no correction of
            // its own.
            if (r.capped[m])
                err[m] = m == 0 ? 0.0 : err[m - 1];
            else
                err[m] = std::clamp (-responseDb (trial.data(), count, r.f[m], sampleRate) - r.target[m], -12.0, 12.0);
        }
        r.gain[0] += err[0];
        // Adding err[i] - err[i - 1] moves the running sum of gains through step i by err[i];
        // errors are clamped to 12 dB either way per pass.
        for (std::size_t i = 1; i < n; ++i)
            r.gain[i] += err[i] - err[i - 1];
    }

    r.sections = designShelves (r.bank, r.f, r.gain, sampleRate);
    for (std::size_t s = static_cast<std::size_t> (r.sections); s < 32; ++s)
        r.bank[s] = Biquad {};
    return r;
}
} // namespace movanta::reference
