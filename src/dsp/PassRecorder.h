#pragma once

#include "dsp/MotionLaw.h"
#include "dsp/PropagationDelay.h"

#include <cstdint>
#include <limits>
#include <vector>

// What the engine publishes about the passes it renders, for an offline host that labels its output:
// every pass start with the motion constants the pass runs on, and, when asked, the engine's own
// solve sampled at a fixed rate. The processor writes into storage sized here, before the render,
// so it never allocates; the host drains it after every block on the thread that calls the
// processor. A plug-in in a host never has one attached.
namespace movanta::dsp
{
// A pass the engine started: a trigger, a Loop wrap, a Timecode restart.
struct PassStart
{
    std::int64_t sample = 0;   // output sample at which the pass renders its first sample
    double clockSeconds = 0.0; // the pass clock at that sample
    MotionConstants motion;
    bool directionFlipped = false;
    // A source that approaches faster than sound outruns its sound, and the microphone hears its early
    // emissions until the engine switches to the late ones: the pass clock from which the late
    // emissions alone are heard (minus infinity when the pass never outruns its sound). What arrives
    // before it on the late branch, its closest approach among it, is never in the output.
    double lateBranchAloneFromClockSeconds = -std::numeric_limits<double>::infinity();
    // The pass clock from which the late branch fades in (over the last moments of the early one,
    // until lateBranchAloneFromClockSeconds): from here on some of the late emissions are heard.
    double lateBranchFadeInFromClockSeconds = -std::numeric_limits<double>::infinity();
};

// The engine's state at one output sample, as its per-sample solve found it.
struct TrackPoint
{
    std::int64_t sample = 0;
    bool passRunning = false;           // false: the engine waits for signal, and writes silence
    double clockSeconds = 0.0;          // the pass clock: the time the sound now heard arrives
    double emissionSeconds = 0.0;       // pass clock when that sound left the source
    double positionMetres = 0.0;        // emission position along the line, 0 at the closest point
    double distanceMetres = 0.0;        // emission distance to the microphone
    double azimuthRadians = 0.0;        // direction the microphone hears it from: 0 ahead, positive right
    double radialMetresPerSecond = 0.0; // positive while receding, at the emission time
    double dopplerFactor = 1.0;         // heard frequency over emitted frequency
    double distanceGainDb = 0.0;        // the distance attenuation applied to this sample
    // The sound the ground reflects, heard at the same sample from the image source's own emission.
    bool reflected = false; // false: no ground chosen, the fields below mean nothing
    double reflectedEmissionSeconds = 0.0;
    double reflectedDistanceMetres = 0.0; // r2, the image path
    double reflectedDopplerFactor = 1.0;
    double reflectedDistanceGainDb = 0.0; // the distance attenuation over r2
};

// The reflected path at one sample, as the engine solved it.
struct ReflectedPath
{
    MotionConstants imageMotion; // the direct motion on the image's line
    Emission emission;
    double distanceGainDb = 0.0;
};

// The closest approach of a pass, from its motion constants through the engine's retarded-time law.
struct ClosestApproach
{
    double emissionClockSeconds = 0.0; // pass clock when the source is at the closest point
    double arrivalClockSeconds = 0.0;  // pass clock when that sound reaches the microphone
    double speedMetresPerSecond = 0.0;
    double distanceMetres = 0.0;
};

ClosestApproach closestApproachOf (const MotionConstants& motion) noexcept;

// Output time, in seconds from the first output sample, at which the pass clock of `pass` reads
// `clockSeconds`: the clock runs in step with the output from the pass's first sample.
double outputSecondsAt (const PassStart& pass, double clockSeconds, double sampleRate) noexcept;

class PassRecorder
{
public:
    // Room for blocks of up to `largestBlock` samples; track points every sampleRate / trackRate
    // samples (a track rate of 0: none), at most one per sample.
    PassRecorder (int largestBlock, double sampleRate, double trackRateHz);

    // Audio thread: a pass starts at this sample of the block; `lateBranchAloneFromClockSeconds` and
    // `lateBranchFadeInFromClockSeconds` as in PassStart.
    void passStarted (int sampleInBlock, double clockSeconds, const MotionConstants& motion, bool directionFlipped,
                      double lateBranchAloneFromClockSeconds = -std::numeric_limits<double>::infinity(),
                      double lateBranchFadeInFromClockSeconds = -std::numeric_limits<double>::infinity()) noexcept;

    // True from the sample a track point falls on until one is added: samples on which no pass ran
    // are skipped, and become idle points.
    bool trackPointDue (int sampleInBlock) const noexcept
    {
        return nextTrackSample >= 0 && blockStart + sampleInBlock >= nextTrackSample;
    }

    // Audio thread: the engine's solve at a sample for which trackPointDue is true.
    void addTrackPoint (int sampleInBlock, const MotionConstants& motion, double clockSeconds, const Emission& emission,
                        double azimuthRadians, double distanceGainDb,
                        const ReflectedPath* reflection = nullptr) noexcept;

    // After a block of `numSamples`: the track points the engine did not give (no pass ran) are
    // added as idle ones; what the block published can then be read until nextBlock().
    void finishBlock (int numSamples);
    const std::vector<PassStart>& passStarts() const noexcept { return starts; }
    const std::vector<TrackPoint>& trackPoints() const noexcept { return points; }
    void nextBlock() noexcept;

private:
    // Idle points for every track sample before `sample`.
    void addIdlePointsBefore (std::int64_t sample) noexcept;
    void advanceTrack() noexcept;

    double samplesPerTrackPoint = 0.0;
    std::int64_t blockStart = 0;
    std::int64_t finishedLength = 0;
    std::int64_t trackIndex = 0;
    std::int64_t nextTrackSample = -1; // -1: no track
    std::vector<PassStart> starts;
    std::vector<TrackPoint> points;
};
} // namespace movanta::dsp
