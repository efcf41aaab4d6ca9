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
    // to fade, at every rate: the reflection changes as smoothly as the air's loss, and between fits
    // the fade interpolates; the delays, which make the notches, are solved for every sample. (Counted
    // in the same number of samples at every rate, 8 kHz would hear a change of ground 0.5 s late.)
    sampleRate = newSampleRate;
    const auto samplesOf = [newSampleRate] (double samplesAt48kHz) {
        return std::max (1, static_cast<int> (std::lround (samplesAt48kHz * newSampleRate / 48000.0)));
    };
    refitInterval = samplesOf (4096.0);
    settleSamples = samplesOf (1024.0);
    fadeSamples = samplesOf (2048.0);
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
    // milliseconds, faster than the section is refitted, so the gain follows them on its own, for a
    // sixteenth of a power per sample: every 16 samples it sets out in a straight line for the gain
    // of the distances 16 samples on, each moved along its change over the last sample. The gain never
    // steps (where a supersonic branch's fade bends the distances' course it only bends), and at
    // 500 mph 1 m from the line it stays within 0.03 dB of the gain worked out for every sample.
    constexpr int interval = 16;
    if (gainCountdown == 0)
    {
        const double ahead = gainKnown ? interval : 0.0;
        const double target = relativeDistanceGain (
            settings.attenuationSlopeDb, direct.distanceMetres + ahead * (direct.distanceMetres - lastDirectDistance),
            heard.distanceMetres + ahead * (heard.distanceMetres - lastImageDistance));
        if (! gainKnown)
            gain = target;
        gainSlope = (target - gain) / interval;
        gainKnown = true;
        gainCountdown = interval;
    }
    lastDirectDistance = direct.distanceMetres;
    lastImageDistance = heard.distanceMetres;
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
    // The image's delay changes smoothly from sample to sample: on a pass that stays below the speed
    // of sound, its last value moved by its last change starts the solve next to its root, so one
    // evaluation mostly settles. On one that reaches it, the value passed also chooses the branch the
    // solve follows (the root nearest it), so the last value itself goes in, as on the direct path:
    // moved along, it would run ahead where the early branch's delay races into its end and take the
    // late branch before its fade. After a silence the direct path's delay, a few milliseconds off,
    // starts it.
    const double guess = level == 0.0 ? direct.delaySeconds
                         : solver.reachesTheSpeedOfSound()
                             ? imageDelaySeconds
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
