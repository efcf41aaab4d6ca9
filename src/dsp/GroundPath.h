#pragma once

#include "dsp/Biquad.h"
#include "dsp/GroundFilterFit.h"
#include "dsp/GroundGeometry.h"
#include "dsp/HeardSample.h"
#include "dsp/MotionLaw.h"
#include "dsp/PropagationDelay.h"

#include <array>
#include <cmath>

// The sound reflected by the ground: the image source's own pass, read from the same propagation
// ring as the direct sound with its own retarded-time solve (so its own Doppler shift), and its own
// distance gain relative to the direct path's, and the ground's reflection coefficient as one
// second-order section, refitted as the geometry changes. Both of the path's sections always hear
// the reflected sound; every refit replaces the idle one's coefficients, lets it settle unheard and
// fades it in, as the air absorption's banks do, so a moving source or a changed ground never
// clicks. Switching the ground on or off fades the reflection in or out.
namespace movanta::dsp
{
class GroundPath
{
public:
    struct Settings
    {
        int groundIndex = 0; // 0 Off
        double attenuationSlopeDb = 0.0;
        double temperatureCelsius = 20.0;
        double humidityPercent = 65.0;
        double airEqMix = 1.0;
    };

    // Outside the audio thread: the refit and fade times for a sample rate.
    void prepare (double sampleRate) noexcept;

    // Silence: no reflection heard, sections cleared, no fit held.
    void reset() noexcept;

    // At the start of a pass: the image source passes with the direct source's motion on its own line.
    // A ground chosen when a pass starts is heard from its first sample.
    void startPass (const MotionConstants& direct, const GroundGeometry& geometry, double passEndSeconds,
                    bool groundChosen) noexcept;

    // Whether the reflection is heard at all (a ground is chosen, or the last one is fading out).
    bool sounding (int chosenGround) const noexcept { return chosenGround != 0 || level > 0.0; }

    // The reflected sample, to be added to the direct one before the direct path's air loss and
    // distance gain (or, where the two are placed apart, passed through the same air loss);
    // `direct` is the direct path's emission heard at time `t`.
    float reflection (const Emission& direct, const RingView& ring, double t, const Settings& settings) noexcept;

    // Where the two sounds come from, seen from the microphone: the direct sound from the slope of
    // the source's height over the microphone's, the reflection from below the horizon (radians).
    double directElevation (double directPositionMetres) const noexcept
    {
        return std::atan2 (heightDifference, std::hypot (directPositionMetres, horizontalOffset));
    }
    double reflectionElevation() const noexcept
    {
        return -std::atan2 (heightSum, std::hypot (heard.positionMetres, horizontalOffset));
    }

    // The image path's emission heard at the last sample that added a reflection, and its motion.
    const Emission& imageEmission() const noexcept { return heard; }
    const MotionConstants& imageMotionConstants() const noexcept { return imageMotion; }

private:
    void refit (Biquad& section, const Emission& direct, const Settings& settings) const noexcept;
    float filtered (float reflected) noexcept;
    double relativeGain (const Emission& direct, const Settings& settings) noexcept;

    double sampleRate = 48000.0;
    int refitInterval = 4096, settleSamples = 1024, fadeSamples = 2048;
    double levelStep = 1.0 / 960.0;
    GroundFitGrid fitGrid = groundFitGrid (48000.0);

    MotionConstants imageMotion;
    double heightSum = 0.0, heightDifference = 0.0, horizontalOffset = 0.0;
    PropagationSolver solver;
    double imageDelaySeconds = 0.0, previousImageDelaySeconds = 0.0;
    Emission heard;

    std::array<Biquad, 2> sections {};
    int activeSection = 0;
    bool fitted = false;
    int samplesSinceRefit = 0;
    int fadePosition = -1;
    int groundIndex = 0; // the ground heard: the chosen one, or while fading out the last one chosen
    double level = 0.0;
    int gainCountdown = 0;
    double gain = 1.0, gainSlope = 0.0, lastDirectDistance = 0.0, lastImageDistance = 0.0;
    bool gainKnown = false;
};
} // namespace movanta::dsp
