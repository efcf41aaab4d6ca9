#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/AbsorptionRefit.h"
#include "dsp/BinauralRenderer.h"
#include "dsp/Biquad.h"
#include "dsp/GroundPath.h"
#include "dsp/Microphone.h"
#include "dsp/MotionLaw.h"
#include "dsp/OutputFormat.h"
#include "dsp/PropagationDelay.h"
#include "dsp/ReflectionAbsorption.h"
#include "dsp/TimelineJump.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

namespace movanta::dsp
{
class PassRecorder;
}

// The processor the host talks to: parameters, the five persisted editor settings, the engine's
// running state and the readouts it publishes. Members are public because the editor, the tests
// and the offline renderer reach them directly by name; the engine's thread rules are noted below.
class MovantaAudioProcessor : public juce::AudioProcessor
{
public:
    using Biquad = movanta::dsp::Biquad;

    MovantaAudioProcessor();
    ~MovantaAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processorLayoutsChanged() override;

    // The ten controls, unless `withBypass` is false (an LV2, where the host's port is the bypass)
    // the bypass switch, and the ground's three controls.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool withBypass = true);

    static juce::String formatMicDistanceText (float normalisedValue, int units);
    static juce::String formatMicRotationText (float normalisedValue);
    static juce::String formatTimecode (float seconds);

    // Engine steps, audio thread only (and prepareToPlay, which never runs alongside a block).
    // The reset is virtual so that a test can run a reference that also clears the whole ring.
    virtual void resetMotionState();
    void triggerMotion();
    void applyMicDistance();
    void buildAbsorptionInto (std::array<Biquad, 32>& bank, int& sectionCount, double pathMetres,
                              double temperatureCelsius, double humidityPercent, double airEqMix);
    static double smoothedAttenuationDb (double frequencyHz, double pathMetres, double temperatureCelsius,
                                         double humidityPercent);

    juce::AudioProcessorValueTreeState apvts;

    // Air absorption: two banks so that a rebuilt one can fade in over the one playing.
    std::array<Biquad, 32> absorptionBankA {};
    std::array<Biquad, 32> absorptionBankB {};
    int bankSectionsA = 0;
    int bankSectionsB = 0;
    bool bankAActive = true;
    int crossfadePosition = -1;
    std::vector<double> fitFrequencies;
    std::vector<double> fitTargetsDb;
    std::vector<double> fitGainsDb;
    std::vector<std::uint8_t> fitCapped;
    movanta::dsp::AbsorptionRefit absorptionRefit { { fitFrequencies, fitTargetsDb, fitGainsDb, fitCapped } };
    movanta::dsp::ReflectionAbsorption reflectionAbsorption;

    // Motion (SI units, double precision).
    int motionActive = 0;
    double motionTime = 0.0;
    double currentSpeed = 0.0;
    double sourcePosition = 0.0;
    double initialSpeed = 0.0;
    double motionAcceleration = 0.0;
    double timeToPeakSeconds = 5.0;
    double startPosition = 0.0;
    double closestDistance = 3.0;
    // Where the line runs from the microphone across the ground: the closest distance itself unless
    // a ground was chosen when the pass started (then the heights take part of it). The Ambisonic
    // encoding of the two paths and the track's azimuth use it.
    double horizontalOffset = 3.0;
    bool passOverGround = false; // a ground was chosen when the pass started
    double propagationDelay = 0.0;
    movanta::dsp::PropagationSolver propagationSolver;
    movanta::dsp::GroundPath groundPath;
    double silenceTime = 0.0;
    double quietCountStart = 5.0; // motion time from which Signal mode counts quiet towards its re-arm
    float lastSourceSpeedRaw = -1.0f;
    float lastAccelerationRaw = -1.0f;
    float lastTimeToPeakRaw = -1.0f;
    int lastTimeMode = -1;
    double lastHostTime = -1.0;
    movanta::dsp::TimelineMotion lastTimelineMotion;
    std::atomic<float> hostTimeSeconds { 0.0f };
    // An offline host that labels what it renders attaches a recorder, sized for its blocks, before
    // it processes; the engine then publishes every pass start and its per-sample solve into it. A
    // plug-in host never attaches one. Set when a pass starts; the first sample it renders tells
    // the recorder.
    movanta::dsp::PassRecorder* passRecorder = nullptr;
    bool passStartPending = false;

    // Propagation delay line and the spaced pair's capsule ring. Only the newest
    // `delaySamplesWritten` slots of the delay line belong to the current pass (the count stops at
    // `delayLength`); older ones read as silence, so a restart never clears the ring.
    std::vector<float> delayBuffer;
    int delayWriteIndex = 0;
    int delayLength = 0;
    int delaySamplesWritten = 0;
    std::vector<float> spacedBuffer;
    int spacedWriteIndex = 0;

    // The binaural entry's head: the built-in one unless a host that owns another set (the renderer
    // with a SOFA file) points this at it before prepareToPlay; the set must outlive the processor.
    // Its filters are made for the session's rate in prepareToPlay.
    const movanta::dsp::HorizontalHrirs* binauralHead = &movanta::dsp::builtInHrirs();
    movanta::dsp::BinauralRenderer binauralRenderer;
    const movanta::dsp::HorizontalHrirs* preparedBinauralHead = nullptr;

    // Fetched once in the constructor so that the audio thread never looks a parameter up by name.
    std::atomic<float>* distanceAttParam = nullptr;
    std::atomic<float>* airEqParam = nullptr;
    std::atomic<float>* temperatureParam = nullptr;
    std::atomic<float>* humidityParam = nullptr;
    std::atomic<float>* micRotationParam = nullptr;
    std::atomic<float>* gainParam = nullptr;
    std::atomic<float>* sourceSpeedParam = nullptr;
    std::atomic<float>* accelerationParam = nullptr;
    std::atomic<float>* micDistanceParam = nullptr;
    std::atomic<float>* timeToPeakParam = nullptr;
    std::atomic<float>* bypassParam = nullptr;
    std::atomic<float>* groundParam = nullptr;
    std::atomic<float>* sourceHeightParam = nullptr;
    std::atomic<float>* micHeightParam = nullptr;

    double sampleRate = 48000.0;
    int absorptionCounter = 1 << 30;

    // The output bus's format and, in the format's own channel order (the panner's loudspeakers, or
    // ACN), the buffer channel of each. Set whenever the layout changes, never on the audio thread.
    movanta::dsp::OutputFormat outputBusFormat = movanta::dsp::OutputFormat::stereo;
    std::array<int, movanta::dsp::largestChannelCount> outputBusChannels { 0, 1 };

    // Editor settings that are not host parameters but travel with the saved state.
    std::atomic<int> guiUnits { 0 };
    std::atomic<bool> guiDirectionFlipped { false };
    std::atomic<int> guiMicType { 5 };
    std::atomic<int> guiTimeMode { 0 };
    std::atomic<int> guiTtpUnit { 0 };
    std::atomic<bool> resetRequested { false };

    // Published at the end of each block (release stores) for the editor's timer.
    std::atomic<float> readoutMotionTime { 0.0f };
    std::atomic<float> readoutTimeToPeak { 5.0f };
    std::atomic<float> readoutStartDelay { 0.0f };
    std::atomic<float> readoutSpeedMph { 50.0f };
    std::atomic<float> readoutGainChangeDb { 0.0f };
    std::atomic<float> readoutPitchSemitones { 0.0f };
    std::atomic<float> readoutStartDistanceFt { 0.0f };
    std::atomic<float> readoutPositionFt { 0.0f };
    std::atomic<float> readoutInputPeak { 0.0f };
    std::atomic<float> readoutOutputPeakL { 0.0f };
    std::atomic<float> readoutOutputPeakR { 0.0f };
    std::atomic<int> readoutMotionState { 0 };
    std::atomic<int> readoutDirectionFlipped { 0 };
    // Every output channel's peak over the block, in the bus's channel order, and how many channels
    // the block wrote (2 for a stereo pair); the two above repeat the first two.
    std::array<std::atomic<float>, movanta::dsp::largestChannelCount> readoutOutputPeaks {};
    std::atomic<int> readoutOutputChannels { 2 };
    // The source's direction in degrees at the last processed sample, as the microphone stage
    // sees it: 0 ahead, positive to the right, within (-180, 180].
    std::atomic<float> readoutSourceAngleDegrees { 0.0f };

private:
    // Values read once per block from the parameters and settings.
    struct BlockValues
    {
        int timeMode = 0;
        bool followsHostClock = false;
        double hostTime = -1.0;
        bool hostPlaying = false;
        double hostStepSeconds = 0.0; // how far the pass clock moves per sample on the host's timeline
        double dt = 1.0 / 48000.0;
        double attenuationSlopeDb = 0.0;
        double outputGain = 1.0;
        double rotationRadians = 0.0;
        bool directionFlipped = false;
        movanta::dsp::MicArrangement arrangement = movanta::dsp::MicArrangement::ortf;
        int micType = 5;
        double temperatureCelsius = 20.0;
        double humidityPercent = 65.0;
        double airEqMix = 1.0;
        movanta::dsp::GroundPath::Settings ground;
    };

    // Change check, reset request, mode switch, host time and the mode's start. Returns false when
    // the block ends here (Timecode without a usable host time: the buffer has been silenced).
    bool startBlock (juce::AudioBuffer<float>& buffer, BlockValues& block);
    void readBlockValues (BlockValues& block) const;
    struct HostPosition
    {
        std::optional<double> seconds;
        bool playing = false;
    };
    HostPosition currentHostPosition() const;
    void restartAtHostTime();
    double startFlightSeconds() const noexcept;
    double passEndSeconds() const noexcept;
    void publishStartReadouts();
    movanta::dsp::MotionConstants motionConstants() const noexcept;
    void advanceClock (int sampleIndex, const BlockValues& block);
    void startGroundPass();
    void publishToRecorder (int sampleIndex, const movanta::dsp::Emission& emission, const BlockValues& block);
    float filterAbsorption (float delayed, double emissionDistance, const BlockValues& block);
    double lateralAngle (double emissionPosition, const BlockValues& block) const noexcept;
    void renderMicrophone (float filtered, double gain, double emissionPosition, const BlockValues& block, float& left,
                           float& right);

    // The channels a block writes, in the rendered format's own order: the stereo pair (on a
    // multichannel bus, its first two channels and silence in the others), or every channel of the
    // bus's format.
    struct BlockOutput
    {
        movanta::dsp::OutputFormat format = movanta::dsp::OutputFormat::stereo;
        int count = 0;
        std::array<float*, movanta::dsp::largestChannelCount> channels {};
    };
    using ChannelPeaks = std::array<float, movanta::dsp::largestChannelCount>;

    BlockOutput blockOutput (juce::AudioBuffer<float>& buffer, int micType) const;
    // Writes sample `index` of every channel of a multichannel format; returns the largest magnitude.
    // `reflected`: the ground's reflection as a sound of its own (on an Ambisonic bus), or none.
    float renderMultichannel (float filtered, const float* reflected, double gain, double emissionPosition,
                              const BlockValues& block, const BlockOutput& output, int index, ChannelPeaks& peaks);
    int inputChannelCount (const juce::AudioBuffer<float>& buffer) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MovantaAudioProcessor)
};
