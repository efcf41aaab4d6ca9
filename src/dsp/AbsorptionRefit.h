#pragma once

#include "dsp/AbsorptionFit.h"
#include "dsp/BiquadCascade.h"

#include <array>

namespace movanta::dsp
{
// Refits the idle one of two absorption banks while the other plays, in small pieces. The new bank
// is first heard when its cross-fade starts, after a settle window in which it runs unheard so that
// its filter states have settled; its coefficients are needed no earlier. So the fit is spread over
// the first part of that window, the samples the new bank must hear meanwhile wait in a backlog,
// and once fitted the bank works through the backlog a few samples at a time. By the end of the
// window it has heard exactly the samples, with exactly the coefficients, that a fit done at once
// would have given it, and no single block carries the whole fit.
class AbsorptionRefit
{
public:
    // The fit is spread evenly over this many samples; then the backlog shrinks by two samples a
    // sample, so the bank is caught up three quarters into a window of 1024 samples.
    static constexpr int fitSpreadSamples = 512;
    static constexpr int catchUpPerSample = 3;
    static constexpr int readyWithinSamples = fitSpreadSamples + fitSpreadSamples / (catchUpPerSample - 1);

    explicit AbsorptionRefit (AbsorptionFitScratch scratch) noexcept : job (scratch) {}

    // Begins a refit of `bank` with the values of the sample that starts the settle window.
    void start (AbsorptionBank& bank, double pathMetres, double temperatureCelsius, double humidityPercent,
                double airEqMix, double sampleRate)
    {
        job.start (bank, pathMetres, temperatureCelsius, humidityPercent, airEqMix, sampleRate);
        fittedBank = &bank;
        backlogStart = 0;
        backlogCount = 0;
        samplesHeard = 0;
        caughtUp = false;
    }

    void cancel() noexcept
    {
        fittedBank = nullptr;
        caughtUp = false;
    }

    // The bank is fitted and has heard every sample since the refit started: from the next sample
    // on it runs alongside the playing bank.
    bool ready() const noexcept { return caughtUp; }
    int sections() const noexcept { return job.sections(); }

    // The sample the new bank hears now, while it is not yet ready.
    void hear (float input)
    {
        if (fittedBank == nullptr)
            return;
        backlog[static_cast<std::size_t> ((backlogStart + backlogCount) % fitSpreadSamples)] = input;
        ++backlogCount;
        ++samplesHeard;

        if (! job.finished())
        {
            const int due = (AbsorptionFitJob::mostSteps * samplesHeard + fitSpreadSamples - 1) / fitSpreadSamples;
            while (job.stepsTaken() < due && ! job.step())
            {}
            if (! job.finished())
                return;
        }

        for (int k = 0; k < catchUpPerSample && backlogCount > 0; ++k)
        {
            processCascade (fittedBank->data(), job.sections(), backlog[static_cast<std::size_t> (backlogStart)]);
            backlogStart = (backlogStart + 1) % fitSpreadSamples;
            --backlogCount;
        }
        caughtUp = backlogCount == 0;
    }

private:
    AbsorptionFitJob job;
    AbsorptionBank* fittedBank = nullptr;
    std::array<float, fitSpreadSamples> backlog {};
    int backlogStart = 0, backlogCount = 0, samplesHeard = 0;
    bool caughtUp = false;
};
} // namespace movanta::dsp
