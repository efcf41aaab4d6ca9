#include "dsp/GroundPath.h"

#include "dsp/BiquadCascade.h"
#include "dsp/GroundFilterFit.h"
#include "dsp/GroundReflection.h"
#include "dsp/Gains.h"

#include <algorithm>
#include <cmath>

namespace movanta::dsp
{
void GroundPath::prepare (double newSampleRate) noexcept
{
    // A refit every 85 ms (the air absorption's 4096 samples at 48 kHz), 21 ms to settle and 43 ms
    // to fade: the reflection changes as smoothly as the air's loss, and between fits the fade
    // interpolates; the delays, which make the notches, are solved for every sample.
    sampleRate = newSampleRate;
    const int scale = std::max (1, static_cast<int> (std::lround (newSampleRate / 48000.0)));
    refitInterval = 4096 * scale;
    settleSamples = 1024 * scale;
    fadeSamples = 2048 * scale;
    // The reflection fades in or out over 20 ms.
    levelStep = 1.0 / (0.02 * newSampleRate);
    fitGrid = groundFitGrid (newSampleRate);
    reset();
}

void GroundPath::reset() noexcept
{
    sections = {};
    activeSection = 0;
    fitted = false;
    samplesSinceRefit = 0;
    fadePosition = -1;
    level = 0.0;
    gainCountdown = 0;
    gainSlope = 0.0;
    gainKnown = false;
}

double GroundPath::relativeGain (const Emission& direct, const Settings& settings) noexcept
{
    // The same attenuation law over each path, relative to the direct path's gain (which the caller
    // applies after the air's loss). Close to the line at speed the two distances part within
    // milliseconds, faster than the section is refitted, so the gain follows them on its own: worked
    // out exactly every 16 samples and carried on in between along its last change, for a sixteenth
    // of a power per sample. At 500 mph 1 m from the line, the worst case, that stays within 0.03 dB
    // of the gain worked out for every sample.
    constexpr int interval = 16;
    if (gainCountdown == 0)
    {
        const double exact = relativeDistanceGain (settings.attenuationSlopeDb, direct.distanceMetres,
                                                   heard.distanceMetres);
        gainSlope = gainKnown ? (exact - lastExactGain) / interval : 0.0;
        lastExactGain = exact;
        gain = exact;
        gainKnown = true;
        gainCountdown = interval;
    }
    const double current = gain;
    gain += gainSlope;
    --gainCountdown;
    return current;
}

void GroundPath::startPass (const MotionConstants& direct, const GroundGeometry& geometry, double passEndSeconds,
                            bool groundChosen) noexcept
{
    imageMotion = direct;
    imageMotion.closestDistance = geometry.imageClosestMetres;
    heightSum = geometry.heightSumMetres;
    heightDifference = geometry.heightDifferenceMetres;
    horizontalOffset = geometry.horizontalOffsetMetres;
    solver.startPass (imageMotion, passEndSeconds, 1.0 / sampleRate);
    imageDelaySeconds = std::hypot (imageMotion.startPosition, imageMotion.closestDistance) / speedOfSound;
    previousImageDelaySeconds = imageDelaySeconds;
    if (groundChosen)
        level = 1.0;
}

void GroundPath::refit (Biquad& section, const Emission& direct, const Settings& settings) const noexcept
{
    GroundFitInput input;
    input.flowResistivityKPa = groundFlowResistivity (groundIndex);
    input.imagePathMetres = std::max (heard.distanceMetres, 1e-3);
    input.grazingSine = std::min (heightSum / input.imagePathMetres, 1.0);
    input.extraPathMetres = heard.distanceMetres - direct.distanceMetres;
    input.temperatureCelsius = settings.temperatureCelsius;
    input.humidityPercent = settings.humidityPercent;
    input.airEqMix = settings.airEqMix;
    input.sampleRate = sampleRate;
    section = fitGroundFilter (input, fitGrid).section;
}

float GroundPath::filtered (float reflected) noexcept
{
    auto& current = sections[static_cast<std::size_t> (activeSection)];
    auto& next = sections[static_cast<std::size_t> (1 - activeSection)];
    const float currentOutput = processSection (current, reflected);
    const float nextOutput = processSection (next, reflected);
    if (fadePosition < 0)
        return currentOutput;

    const int position = fadePosition++;
    float output = currentOutput;
    if (position >= settleSamples)
    {
        const float fade = static_cast<float> (position - settleSamples) / static_cast<float> (fadeSamples);
        output = currentOutput * (1.0f - fade) + fade * nextOutput;
    }
    if (position == settleSamples + fadeSamples - 1)
    {
        activeSection = 1 - activeSection;
        fadePosition = -1;
    }
    return output;
}

float GroundPath::reflection (const Emission& direct, const RingView& ring, double t, const Settings& settings) noexcept
{
    const bool on = settings.groundIndex != 0;
    if (on)
        groundIndex = settings.groundIndex;
    // The image's delay changes smoothly from sample to sample: its last value moved by its last
    // change starts the solve next to its root, so one evaluation mostly settles. The seed follows
    // the image's own branch: a source faster than sound changes the direct path's branch at
    // another moment, and a seed moved by that jump would change the image's branch early, without
    // its fade. After a silence the direct path's delay, a few milliseconds off, starts it.
    const double guess = level == 0.0 ? direct.delaySeconds
                                      : imageDelaySeconds + (imageDelaySeconds - previousImageDelaySeconds);
    const auto emission = solver.solve (imageMotion, t, guess);
    previousImageDelaySeconds = level == 0.0 ? emission.delaySeconds : imageDelaySeconds;
    imageDelaySeconds = emission.delaySeconds;
    const float arriving = heardSample (solver, emission, ring, sampleRate, heard);

    if (! fitted)
    {
        sections = {};
        refit (sections[static_cast<std::size_t> (activeSection)], direct, settings);
        fitted = true;
        samplesSinceRefit = 0;
        fadePosition = -1;
    }
    else if (++samplesSinceRefit >= refitInterval && fadePosition < 0)
    {
        refit (sections[static_cast<std::size_t> (1 - activeSection)], direct, settings);
        samplesSinceRefit = 0;
        fadePosition = 0;
    }

    const double reflected = filtered (arriving) * relativeGain (direct, settings);
    level = on ? std::min (level + levelStep, 1.0) : std::max (level - levelStep, 0.0);
    if (level == 0.0)
        reset();
    return static_cast<float> (level * reflected);
}
} // namespace movanta::dsp
