// Checks the one section that realises the ground's reflection: over every ground choice, heights
// from the ground up to aircraft and distances from 1 m to 3 km, at 44.1 to 192 kHz, its poles stay
// inside the unit circle and its complex response (magnitude and phase: the phase places the
// interference notches) stays near the reflection coefficient and the air's extra loss it is fitted
// to, evaluated densely between the fit's grid points; a sine run through the section gives the
// fitted response, so the coefficients mean what the fit assumes; and a hard ground's extra air loss
// over a long extra path shows as the loss of ISO 9613-1.
#include "dsp/GroundFilterFit.h"

#include "dsp/AirAbsorption.h"
#include "dsp/BiquadCascade.h"
#include "dsp/GroundReflection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

using namespace movanta::dsp;

namespace
{
struct Worst
{
    double error = 0.0;
    GroundFitInput at;
};

GroundFitInput passInput (int ground, double hs, double hr, double range, double sampleRate)
{
    GroundFitInput input;
    input.flowResistivityKPa = groundFlowResistivity (ground);
    const double r1 = std::hypot (range, hs - hr);
    input.imagePathMetres = std::hypot (range, hs + hr);
    input.grazingSine = (hs + hr) / input.imagePathMetres;
    input.extraPathMetres = input.imagePathMetres - r1;
    input.sampleRate = sampleRate;
    return input;
}

// Largest |section - target| from 20 Hz to 20 kHz (or 0.45 x the rate), 400 points.
double denseError (const GroundFit& fit, const GroundFitInput& input)
{
    const double top = std::min (20000.0, 0.45 * input.sampleRate);
    double worst = 0.0;
    for (int k = 0; k < 400; ++k)
    {
        const double f = 20.0 * std::pow (top / 20.0, k / 399.0);
        worst = std::max (worst,
                          std::abs (sectionResponse (fit.section, f, input.sampleRate) - groundFitTarget (input, f)));
    }
    return worst;
}

bool polesInside (const Biquad& s)
{
    const std::complex<double> root = std::sqrt (std::complex<double> (s.a1 * s.a1 - 4.0 * s.a2));
    return std::abs ((-s.a1 + root) / 2.0) < 1.0 && std::abs ((-s.a1 - root) / 2.0) < 1.0;
}
} // namespace

TEST (GroundFilterFit, FollowsTheReflectionOverGroundsAndGeometries)
{
    // The largest complex error between grid points, in units of a full reflection, over the sweep:
    // at each rate its median and 90th percentile, and the worst case of each ground. A second-order
    // section cannot follow every turn of the ground wave (a soft ground at grazing angles far away,
    // with the ground and microphone on the ground, turns the phase within an octave or two); the
    // bounds below hold what the fit does now (median 0.08 to 0.11, 90 % 0.26, worst 0.67 at every
    // rate), so a worse fit fails, at any one rate too: fitted at 192 kHz itself instead of carried
    // there from 48 kHz, the section's 90th percentile was 0.44.
    std::array<Worst, groundChoiceCount> worst {};
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        std::vector<double> errors;
        for (int ground = 1; ground < groundChoiceCount; ++ground)
            for (const double hs : { 0.0, 0.5, 2.0, 10.0, 120.0 })
                for (const double hr : { 0.0, 1.5, 5.0, 30.0 })
                    for (const double range : { 1.0, 3.0, 10.0, 30.0, 100.0, 300.0, 1000.0, 3000.0 })
                    {
                        const auto input = passInput (ground, hs, hr, range, rate);
                        const auto fit = fitGroundFilter (input);
                        ASSERT_TRUE (polesInside (fit.section));
                        const double error = denseError (fit, input);
                        errors.push_back (error);
                        if (error > worst[static_cast<std::size_t> (ground)].error)
                            worst[static_cast<std::size_t> (ground)] = { error, input };
                    }
        std::sort (errors.begin(), errors.end());
        const double median = errors[errors.size() / 2], ninetieth = errors[errors.size() * 9 / 10];
        std::printf ("%.0f Hz: complex error median %.3f, 90%% %.3f\n", rate, median, ninetieth);
        EXPECT_LT (median, 0.12) << rate;
        EXPECT_LT (ninetieth, 0.28) << rate;
    }
    std::printf ("worst per ground:");
    for (int ground = 1; ground < groundChoiceCount; ++ground)
        std::printf (" %.3f", worst[static_cast<std::size_t> (ground)].error);
    std::printf ("\n");
    for (int ground = 1; ground < groundChoiceCount; ++ground)
    {
        const auto& w = worst[static_cast<std::size_t> (ground)];
        EXPECT_LT (w.error, 0.7) << "ground " << ground << ": r2 " << w.at.imagePathMetres << ", sin psi "
                                 << w.at.grazingSine << ", rate " << w.at.sampleRate;
    }
}

TEST (GroundFilterFit, TheSectionPlaysTheFittedResponse)
{
    const double rate = 48000.0;
    const auto input = passInput (3, 0.5, 1.5, 20.0, rate);
    const auto fit = fitGroundFilter (input);
    for (const double f : { 200.0, 1000.0, 5000.0 })
    {
        auto section = fit.section;
        std::complex<double> sum = 0.0;
        const int settle = 48000, measured = 48000;
        for (int n = 0; n < settle + measured; ++n)
        {
            const double phase = 2.0 * M_PI * f * n / rate;
            const float y = processSection (section, static_cast<float> (std::cos (phase)));
            if (n >= settle)
                sum += static_cast<double> (y) * std::polar (2.0 / measured, -phase);
        }
        EXPECT_LT (std::abs (sum - groundFitTarget (input, f)), 0.02 + fit.worstGridError) << f;
        EXPECT_LT (std::abs (sum - sectionResponse (fit.section, f, rate)), 1e-3) << f;
    }
}

TEST (GroundFilterFit, CarriesTheAirsLossOverTheExtraPath)
{
    // Hard ground, source and microphone high and close, so the reflection travels 40 m further.
    GroundFitInput input = passInput (7, 30.0, 30.0, 30.0, 48000.0);
    ASSERT_GT (input.extraPathMetres, 30.0);
    const auto fit = fitGroundFilter (input);
    const double f = 8000.0;
    const double airLossDb = absorptionDbPerMetre (f, input.temperatureCelsius, input.humidityPercent)
                             * input.extraPathMetres;
    const double reflectionDb = 20.0
                                * std::log10 (std::abs (reflectionResponse (f, input.grazingSine, input.imagePathMetres,
                                                                            input.flowResistivityKPa)));
    const double sectionDb = 20.0 * std::log10 (std::abs (sectionResponse (fit.section, f, 48000.0)));
    EXPECT_GT (airLossDb, 3.0);
    EXPECT_NEAR (sectionDb, reflectionDb - airLossDb, 1.0);
    // Without the air EQ no air loss is applied, as on the direct path.
    input.airEqMix = 0.0;
    const double flatDb = 20.0 * std::log10 (std::abs (sectionResponse (fitGroundFilter (input).section, f, 48000.0)));
    EXPECT_NEAR (flatDb, reflectionDb, 0.5);
}

// The reflection coefficient changes continuously with the geometry, so as a source travels the
// section refitted for one step of its path must respond nearly as the one before it: the
// refits are faded into each other within 43 ms, and a section that jumped to another shape would
// make the comb's notches and the ground effect's dip leap in that time. Over each ground, with
// the default heights, the range grows by 1 % per step from 3 m to 3 km; at every frequency the
// response may change by no more than the coefficient it is fitted to changes, plus 0.2 (a fifth
// of a full reflection: where the direct sound and the reflection nearly cancel, as they do over a
// soft ground far away, that moves the sum by 10 dB and more).
TEST (GroundFilterFit, NeighbouringGeometriesGetNeighbouringSections)
{
    constexpr double rate = 48000.0, hs = 0.4877, hr = 1.524;
    for (int ground = 1; ground < groundChoiceCount; ++ground)
    {
        double worstExcess = 0.0, worstRange = 0.0, worstFrequency = 0.0;
        auto before = passInput (ground, hs, hr, 3.0, rate);
        auto fitBefore = fitGroundFilter (before).section;
        for (double range = 3.03; range < 3000.0; range *= 1.01)
        {
            const auto input = passInput (ground, hs, hr, range, rate);
            const auto fit = fitGroundFilter (input).section;
            for (double f = 50.0; f < 5000.0; f *= 1.05)
            {
                const double fitChange = std::abs (sectionResponse (fit, f, rate)
                                                   - sectionResponse (fitBefore, f, rate));
                const double targetChange = std::abs (groundFitTarget (input, f) - groundFitTarget (before, f));
                if (fitChange - targetChange > worstExcess)
                {
                    worstExcess = fitChange - targetChange;
                    worstRange = range;
                    worstFrequency = f;
                }
            }
            before = input;
            fitBefore = fit;
        }
        EXPECT_LT (worstExcess, 0.2) << "ground " << ground << ": the section's response changes by " << worstExcess
                                     << " more than the coefficient at " << worstFrequency << " Hz, " << worstRange
                                     << " m";
    }
}
