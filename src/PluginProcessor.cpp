#include "PluginProcessor.h"

#include "OutputLayout.h"
#include "PluginEditor.h"
#include "dsp/AbsorptionFit.h"
#include "dsp/AirAbsorption.h"
#include "dsp/BiquadCascade.h"
#include "dsp/Gains.h"
#include "dsp/GroundGeometry.h"
#include "dsp/GroundReflection.h"
#include "dsp/HeardSample.h"
#include "dsp/Microphone.h"
#include "dsp/ParameterScale.h"
#include "dsp/PassRecorder.h"
#include "dsp/PropagationDelay.h"
#include "dsp/RawValue.h"
#include "dsp/ReflectionAbsorption.h"
#include "dsp/SignalRearm.h"
#include "dsp/SurroundPanner.h"
#include "dsp/Units.h"
#include "text/JuceText.h"
#include "text/ValueFromText.h"
#include "text/ValueText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
using movanta::text::toJuce;

using TextFromValue = std::string (*) (float);
using ValueFromText = std::optional<float> (*) (const std::string&);

// A continuous 0..1 parameter: the physical meaning lives in its text functions and in the
// engine's mapping, so the host's range, automation lanes and saved values stay plain numbers.
// Typed text is read back through the inverse of the shown text; without a number in it the
// parameter takes its default rather than an extreme.
std::unique_ptr<juce::AudioParameterFloat> makeUnitParameter (const char* id, const char* name, float defaultValue,
                                                              TextFromValue text, ValueFromText value)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([text] (float raw, int) { return toJuce (text (raw)); })
            .withValueFromStringFunction ([value, defaultValue] (const juce::String& typed) {
                return value (typed.toStdString()).value_or (defaultValue);
            }));
}

std::string micDistanceHostText (float rawValue) { return movanta::text::micDistanceText (rawValue, 0); }
std::string sourceHeightHostText (float rawValue) { return movanta::text::sourceHeightText (rawValue, 0); }
std::string micHeightHostText (float rawValue) { return movanta::text::micHeightText (rawValue, 0); }

// An LV2 host switches a plug-in off through the "enabled" port that the framework's LV2 client
// declares for every plug-in, and where the plug-in offers a bypass parameter that client writes
// the port's value into it on every block and reports each write to the host as a change. So an LV2
// has the port as its one bypass and no bypass parameter of its own: the client then runs the
// framework's bypassed block while the port is off, which passes the buffer through without
// processing it, exactly as the parameter does elsewhere.
bool offersItsOwnBypass (juce::AudioProcessor::WrapperType wrapper)
{
    return wrapper != juce::AudioProcessor::wrapperType_LV2;
}

// The delay ring holds this much of the input: no sound is in flight for longer.
constexpr double longestFlightSeconds = 30.0;

// Far beyond any recorded or synthesised signal, and far enough below the largest float that the
// cubic read (at most six times its input), the filters and +20 dB of gain cannot overflow.
constexpr float largestInputMagnitude = 1.0e30f;

// The tail reported before it followed the settings; it stays the least, so no host ends sooner.
constexpr double shortestTailSeconds = 2.0;

// Every input channel the host filled, summed into the one signal the source emits. A mono input
// counts twice, as it would through both channels of a stereo input, and the front pair is summed
// first, so mono and stereo inputs give the same numbers as they always have.
float summedInput (const float* const* channels, int channelCount, int sampleIndex) noexcept
{
    if (channelCount == 0)
        return 0.0f;
    if (channelCount == 1)
        return channels[0][sampleIndex] + channels[0][sampleIndex];

    float sum = channels[0][sampleIndex] + channels[1][sampleIndex];
    for (int channel = 2; channel < channelCount; ++channel)
        sum += channels[channel][sampleIndex];
    return sum;
}
} // namespace

MovantaAudioProcessor::MovantaAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Movanta", createParameterLayout (offersItsOwnBypass (wrapperType)))
{
    distanceAttParam = apvts.getRawParameterValue ("distanceAtt");
    airEqParam = apvts.getRawParameterValue ("airEq");
    temperatureParam = apvts.getRawParameterValue ("temperature");
    humidityParam = apvts.getRawParameterValue ("humidity");
    micRotationParam = apvts.getRawParameterValue ("micRotation");
    gainParam = apvts.getRawParameterValue ("gain");
    sourceSpeedParam = apvts.getRawParameterValue ("sourceSpeed");
    accelerationParam = apvts.getRawParameterValue ("acceleration");
    micDistanceParam = apvts.getRawParameterValue ("micDistance");
    timeToPeakParam = apvts.getRawParameterValue ("timeToPeak");
    bypassParam = apvts.getRawParameterValue ("bypass");
    groundParam = apvts.getRawParameterValue ("ground");
    sourceHeightParam = apvts.getRawParameterValue ("sourceHeight");
    micHeightParam = apvts.getRawParameterValue ("micHeight");
    processorLayoutsChanged();
}

MovantaAudioProcessor::~MovantaAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout MovantaAudioProcessor::createParameterLayout (bool withBypass)
{
    using namespace movanta::text;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        makeUnitParameter ("distanceAtt", "Distance Attenuation", 0.408248f, distanceAttText, distanceAttFromText));
    layout.add (makeUnitParameter ("airEq", "EQ Dry/Wet", 1.0f, percentText, percentFromText));
    layout.add (makeUnitParameter ("temperature", "Temperature", 0.625f, temperatureText, temperatureFromText));
    layout.add (makeUnitParameter ("humidity", "Humidity", 0.65f, percentText, percentFromText));
    layout.add (makeUnitParameter ("micRotation", "Mic Rotation", 0.5f, micRotationText, micRotationFromText));
    layout.add (makeUnitParameter ("gain", "Gain", 0.562341f, gainText, gainFromText));
    layout.add (makeUnitParameter ("sourceSpeed", "Source Speed", 0.46415f, sourceSpeedText, sourceSpeedFromText));
    layout.add (makeUnitParameter ("acceleration", "Acceleration", 0.5f, accelerationText, accelerationFromText));
    layout.add (makeUnitParameter ("micDistance", "Mic Distance", 0.256809f, micDistanceHostText, micDistanceFromText));
    layout.add (makeUnitParameter ("timeToPeak", "Time To Peak", 0.125f, timeToPeakText, timeToPeakFromText));
    if (withBypass)
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));

    // Appended after the others, so that every parameter before them keeps its place; a state saved
    // before they existed loads with the ground Off.
    juce::StringArray grounds;
    for (int index = 0; index < movanta::dsp::groundChoiceCount; ++index)
        grounds.add (toJuce (groundText (index)));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "ground", 1 }, "Ground", grounds, 0));
    layout.add (
        makeUnitParameter ("sourceHeight", "Source Height", 0.15874f, sourceHeightHostText, sourceHeightFromText));
    layout.add (makeUnitParameter ("micHeight", "Mic Height", 0.368403f, micHeightHostText, micHeightFromText));
    return layout;
}

juce::String MovantaAudioProcessor::formatMicDistanceText (float normalisedValue, int units)
{
    return toJuce (movanta::text::micDistanceText (normalisedValue, units));
}

juce::String MovantaAudioProcessor::formatMicRotationText (float normalisedValue)
{
    return toJuce (movanta::text::micRotationText (normalisedValue));
}

juce::String MovantaAudioProcessor::formatTimecode (float seconds)
{
    return toJuce (movanta::text::timecodeText (seconds));
}

//==============================================================================
const juce::String MovantaAudioProcessor::getName() const { return "Movanta"; }
bool MovantaAudioProcessor::acceptsMidi() const { return false; }
bool MovantaAudioProcessor::producesMidi() const { return false; }
bool MovantaAudioProcessor::isMidiEffect() const { return false; }
bool MovantaAudioProcessor::hasEditor() const { return true; }
// One unnamed program for the hosts of the formats that need at least one (the VST3). An LV2 has
// programs only as the presets its bundle lists, and the framework lists one for each program; a
// preset that restores nothing, under an empty name, is only a dead entry in an LV2 host's list.
int MovantaAudioProcessor::getNumPrograms() { return wrapperType == wrapperType_LV2 ? 0 : 1; }
int MovantaAudioProcessor::getCurrentProgram() { return 0; }
void MovantaAudioProcessor::setCurrentProgram (int) {}
const juce::String MovantaAudioProcessor::getProgramName (int) { return {}; }
void MovantaAudioProcessor::changeProgramName (int, const juce::String&) {}
void MovantaAudioProcessor::releaseResources() {}

double MovantaAudioProcessor::getTailLengthSeconds() const
{
    // Sound still in flight when the input ends arrives up to one flight from the farthest point of
    // the path later. In Loop mode the path ends where the clock wraps, after twice the time to
    // peak; in Signal and Timecode modes the source flies on for as long as input comes, so only a
    // source that stands still or brakes to rest has a farthest point short of the ring's length.
    // Hosts read the tail when they start processing. No message for a change of the tail alone
    // reaches a host: the framework's VST3 wrapper restarts the component only for a new latency,
    // and the standalone application has no tail.
    using namespace movanta::dsp;
    const auto motion = mapMotionParameters (sourceSpeedParam->load(), accelerationParam->load(),
                                             timeToPeakParam->load(), micDistanceParam->load());
    const double pathEnd = guiTimeMode.load() == 1 ? 2.0 * motion.timeToPeak : std::numeric_limits<double>::infinity();
    const double flightSeconds = farthestDistance (motion, pathEnd) / speedOfSound;
    return std::clamp (flightSeconds, shortestTailSeconds, longestFlightSeconds);
}

juce::AudioProcessorParameter* MovantaAudioProcessor::getBypassParameter() const
{
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* MovantaAudioProcessor::createEditor() { return new MovantaAudioProcessorEditor (*this); }

bool MovantaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The output is the stereo picture of the pass, or a surround or Ambisonic bus that the
    // multichannel entries render; a mono output has no picture. The input can be anything the host
    // offers, because the engine sums all its channels to the one signal the source emits.
    if (! movanta::outputFormatOf (layouts.getMainOutputChannelSet()).has_value())
        return false;

    return ! layouts.getMainInputChannelSet().isDisabled();
}

void MovantaAudioProcessor::processorLayoutsChanged()
{
    // The host changes layouts only while no block runs, so the audio thread reads a settled table.
    const auto* output = getBus (false, 0);
    const auto table = movanta::outputChannelTable (output != nullptr ? output->getCurrentLayout()
                                                                      : juce::AudioChannelSet());
    outputBusFormat = table.format;
    outputBusChannels = table.bufferChannel;
}

//==============================================================================
void MovantaAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = apvts.copyState();
    state.setProperty ("guiUnits", guiUnits.load(), nullptr);
    state.setProperty ("guiDirectionFlipped", guiDirectionFlipped.load(), nullptr);
    state.setProperty ("guiMicType", guiMicType.load(), nullptr);
    state.setProperty ("guiTimeMode", guiTimeMode.load(), nullptr);
    state.setProperty ("guiTtpUnit", guiTtpUnit.load(), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void MovantaAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The framing is the framework's: magic, 32-bit length, XML text, zero byte. The block comes
    // from outside (a project file, a preset, a host), so it is read strictly within its bounds:
    // text that is not valid UTF-8 is refused before the framework's decoder could step past the
    // end of the block on a truncated multi-byte sequence.
    constexpr juce::uint32 xmlMagic = 0x21324356;

    if (data == nullptr || sizeInBytes < 9)
        return;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != xmlMagic)
        return;

    const auto storedLength = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (storedLength < 1)
        return;

    const char* text = bytes + 8;
    int textLength = juce::jmin (static_cast<int> (storedLength), sizeInBytes - 8);
    if (const void* zero = std::memchr (text, 0, static_cast<size_t> (textLength)))
        textLength = static_cast<int> (static_cast<const char*> (zero) - text);

    if (textLength == 0 || ! juce::CharPointer_UTF8::isValidString (text, textLength))
        return;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, textLength));
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    // A saved value without a parameter here (the bypass, in an LV2) stays in the tree and is saved
    // again as it came, so a state passing through keeps it.
    apvts.replaceState (tree);

    guiUnits.store (static_cast<int> (tree.getProperty ("guiUnits", 0)));
    guiDirectionFlipped.store (static_cast<bool> (tree.getProperty ("guiDirectionFlipped", false)));
    guiMicType.store (static_cast<int> (tree.getProperty ("guiMicType", 5)));
    guiTimeMode.store (static_cast<int> (tree.getProperty ("guiTimeMode", 0)));
    guiTtpUnit.store (static_cast<int> (tree.getProperty ("guiTtpUnit", 0)));
}

//==============================================================================
void MovantaAudioProcessor::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    delayLength = static_cast<int> (std::ceil (longestFlightSeconds * newSampleRate)) + 8;
    delayBuffer.assign (static_cast<size_t> (delayLength), 0.0f);
    delayWriteIndex = 0;
    spacedBuffer.assign (static_cast<size_t> (movanta::dsp::spacedRingSize (newSampleRate)), 0.0f);
    // The fit's working lists get their largest size here, so a rebuild on the audio thread
    // never allocates.
    movanta::dsp::reserveAbsorptionFitScratch ({ fitFrequencies, fitTargetsDb, fitGainsDb, fitCapped });
    groundPath.prepare (newSampleRate);
    // Hosts prepare again for many reasons; the head's filters are only made anew for a new rate.
    if (preparedBinauralHead != binauralHead || binauralRenderer.preparedFilters().sampleRate != newSampleRate
        || binauralRenderer.preparedFilters().taps == 0)
    {
        binauralRenderer.prepare (movanta::dsp::prepareBinauralFilters (*binauralHead, newSampleRate));
        preparedBinauralHead = binauralHead;
    }
    processorLayoutsChanged();

    lastSourceSpeedRaw = -1.0f;
    lastAccelerationRaw = -1.0f;
    lastTimeToPeakRaw = -1.0f;
    resetMotionState();
}

void MovantaAudioProcessor::resetMotionState()
{
    motionActive = 0;
    silenceTime = 0.0;
    motionTime = 0.0;
    sourcePosition = 0.0;
    currentSpeed = 0.0;

    // Forgetting the ring's history instead of clearing it keeps a restart's cost independent of
    // the ring's length (23 MB at 192 kHz).
    delaySamplesWritten = 0;

    absorptionBankA.fill (Biquad {});
    absorptionBankB.fill (Biquad {});
    bankSectionsA = 0;
    bankSectionsB = 0;
    bankAActive = true;
    crossfadePosition = -1;
    absorptionCounter = 1 << 30; // the next processed sample rebuilds
    absorptionRefit.cancel();
    reflectionAbsorption.reset();
    groundPath.reset();

    std::fill (std::begin (spacedBuffer), std::end (spacedBuffer), 0.0f);
    spacedWriteIndex = 0;
    binauralRenderer.reset();

    readoutMotionState.store (0, std::memory_order_release);
}

void MovantaAudioProcessor::triggerMotion()
{
    const auto motion = movanta::dsp::mapMotionParameters (sourceSpeedParam->load(), accelerationParam->load(),
                                                           timeToPeakParam->load(), micDistanceParam->load());
    initialSpeed = motion.initialSpeed;
    motionAcceleration = motion.acceleration;
    timeToPeakSeconds = motion.timeToPeak;
    closestDistance = motion.closestDistance;
    startPosition = motion.startPosition;

    motionTime = 0.0;
    currentSpeed = initialSpeed;
    sourcePosition = startPosition;
    silenceTime = 0.0;
    motionActive = 1;
    passStartPending = true;

    // Seeds the delay solver with the straight-line travel time from the start point.
    propagationDelay = startFlightSeconds();
    quietCountStart = movanta::dsp::quietCountStartSeconds (timeToPeakSeconds, propagationDelay);
    propagationSolver.startPass (motionConstants(), passEndSeconds(), 1.0 / sampleRate);
    startGroundPass();
    publishStartReadouts();
    readoutMotionState.store (1, std::memory_order_release);
}

void MovantaAudioProcessor::applyMicDistance()
{
    // The one control that never restarts a pass takes effect where a pass starts anew on its own.
    closestDistance = movanta::dsp::closestDistanceMetres (micDistanceParam->load());
    propagationSolver.startPass (motionConstants(), passEndSeconds(), 1.0 / sampleRate);
    startGroundPass();
    publishStartReadouts();
}

void MovantaAudioProcessor::startGroundPass()
{
    // The heights, like the mic distance, take effect where a pass starts: the image's line moved
    // during a pass would make its delay jump.
    using namespace movanta;
    const auto geometry = dsp::groundGeometry (closestDistance,
                                               sourceHeightFeet (sourceHeightParam->load()) / dsp::feetPerMetre,
                                               micHeightFeet (micHeightParam->load()) / dsp::feetPerMetre);
    const bool groundChosen = static_cast<int> (groundParam->load()) != 0;
    passOverGround = groundChosen;
    horizontalOffset = groundChosen ? geometry.horizontalOffsetMetres : closestDistance;
    groundPath.startPass (motionConstants(), geometry, passEndSeconds(), groundChosen);
}

double MovantaAudioProcessor::passEndSeconds() const noexcept
{
    // A Loop pass ends where its clock wraps; in the other modes the source flies on.
    return lastTimeMode == 1 ? 2.0 * timeToPeakSeconds : std::numeric_limits<double>::infinity();
}

double MovantaAudioProcessor::startFlightSeconds() const noexcept
{
    const double startDistance = -startPosition;
    return std::sqrt (closestDistance * closestDistance + startDistance * startDistance) / movanta::dsp::speedOfSound;
}

void MovantaAudioProcessor::publishStartReadouts()
{
    readoutStartDelay.store (static_cast<float> (startFlightSeconds()), std::memory_order_release);
    readoutStartDistanceFt.store (static_cast<float> (-startPosition * movanta::dsp::feetPerMetre),
                                  std::memory_order_release);
}

movanta::dsp::MotionConstants MovantaAudioProcessor::motionConstants() const noexcept
{
    return { initialSpeed, motionAcceleration, timeToPeakSeconds, closestDistance, startPosition };
}

MovantaAudioProcessor::HostPosition MovantaAudioProcessor::currentHostPosition() const
{
    HostPosition host;
    if (auto* hostPlayHead = getPlayHead())
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto seconds = position->getTimeInSeconds())
                host.seconds = *seconds;
            host.playing = position->getIsPlaying();
        }
    return host;
}

bool MovantaAudioProcessor::startBlock (juce::AudioBuffer<float>& buffer, BlockValues& block)
{
    // Moving the speed, acceleration or time-to-peak control ends the pass; the mic distance only
    // takes effect at the next trigger, so dragging it never restarts a pass.
    const float speedRaw = sourceSpeedParam->load();
    const float accelerationRaw = accelerationParam->load();
    const float timeToPeakRaw = timeToPeakParam->load();
    const auto moved = [] (float now, float before) { return std::abs (static_cast<double> (now) - before) > 1e-6; };
    if (lastSourceSpeedRaw >= 0.0f
        && (moved (speedRaw, lastSourceSpeedRaw) || moved (accelerationRaw, lastAccelerationRaw)
            || moved (timeToPeakRaw, lastTimeToPeakRaw)))
        resetMotionState();
    lastSourceSpeedRaw = speedRaw;
    lastAccelerationRaw = accelerationRaw;
    lastTimeToPeakRaw = timeToPeakRaw;

    if (resetRequested.exchange (false, std::memory_order_acq_rel))
        resetMotionState();

    block.timeMode = guiTimeMode.load (std::memory_order_acquire);
    const bool modeSwitched = block.timeMode != lastTimeMode;
    if (modeSwitched)
    {
        resetMotionState();
        lastTimeMode = block.timeMode;
    }

    // Every host time is published, pre-roll included: the editor's "Now" reads it.
    const auto host = currentHostPosition();
    block.hostTime = host.seconds.value_or (-1.0);
    block.hostPlaying = host.playing;
    if (host.seconds.has_value())
        hostTimeSeconds.store (static_cast<float> (*host.seconds), std::memory_order_release);

    if (block.timeMode == 1)
    {
        if (motionActive == 0)
            triggerMotion();
    }
    else if (block.timeMode == 2)
    {
        // Pre-roll or a host without a timeline: the pass has no defined time, so it is silent.
        if (! (block.hostTime >= 0.0))
        {
            buffer.clear();
            return false;
        }
        // A mode switch has just started the pass anew; otherwise the transport starting or the
        // timeline jumping does, also when a control or Reset ended the pass in the same block.
        const bool transportStarted = block.hostPlaying && ! lastTimelineMotion.playing;
        const bool jumped = movanta::dsp::timelineJumped (lastHostTime, lastTimelineMotion, block.hostTime);
        if (! modeSwitched && (transportStarted || jumped))
            restartAtHostTime();
        else if (motionActive == 0)
            triggerMotion();
        lastTimelineMotion = movanta::dsp::timelineMotionInto (lastHostTime, lastTimelineMotion, block.hostTime,
                                                               buffer.getNumSamples() / sampleRate, block.hostPlaying,
                                                               modeSwitched || jumped);
        lastHostTime = block.hostTime;
        block.followsHostClock = true;
        // Within the block the pass clock runs at the timeline's speed, so a host playing at another
        // rate moves the pass as smoothly as at normal speed; a stopped host holds it where it is.
        block.hostStepSeconds = movanta::dsp::timelineStepSeconds (lastTimelineMotion, 1.0 / sampleRate);
    }
    return true;
}

void MovantaAudioProcessor::restartAtHostTime()
{
    // A timeline position sounds the same however playback got there: a jump, or the transport
    // starting, begins the pass anew exactly as a fresh start at that time would, so nothing played
    // before it is heard after it and a looped region sounds like its bounce. The ring is already
    // forgotten by the reset; starting it from its first slot makes the reads bit for bit a fresh
    // start's.
    resetMotionState();
    delayWriteIndex = 0;
    triggerMotion();
}

void MovantaAudioProcessor::readBlockValues (BlockValues& block) const
{
    using namespace movanta;
    block.dt = 1.0 / sampleRate;
    block.attenuationSlopeDb = dsp::attenuationSlopeDb (distanceAttParam->load());
    block.outputGain = dsp::outputGain (gainParam->load());
    block.rotationRadians = dsp::rotationRadians (micRotationParam->load());
    block.directionFlipped = guiDirectionFlipped.load (std::memory_order_acquire);
    block.micType = guiMicType.load (std::memory_order_acquire);
    block.arrangement = dsp::arrangementForIndex (block.micType);

    block.temperatureCelsius = static_cast<double> ((temperatureFahrenheit (temperatureParam->load()) - 32.0f) / 1.8f);
    block.humidityPercent = 100.0 * static_cast<double> (clampUnit (humidityParam->load()));
    block.airEqMix = static_cast<double> (clampUnit (airEqParam->load()));
    block.ground = { static_cast<int> (groundParam->load()), block.attenuationSlopeDb, block.temperatureCelsius,
                     block.humidityPercent, block.airEqMix };
}

void MovantaAudioProcessor::advanceClock (int sampleIndex, const BlockValues& block)
{
    double t = block.followsHostClock ? std::max (0.0, block.hostTime + sampleIndex * block.hostStepSeconds)
                                      : motionTime + block.dt;

    if (block.timeMode == 1)
    {
        // Loop: the source jumps back to its start point every two times to peak.
        const double period = 2.0 * timeToPeakSeconds;
        if (t >= period)
        {
            t -= period * std::floor (t / period);
            applyMicDistance();
            passStartPending = true;
        }
    }

    const auto motion = motionConstants();
    motionTime = t;
    currentSpeed = movanta::dsp::speedAt (motion, t);
    sourcePosition = movanta::dsp::positionAt (motion, t);
}

void MovantaAudioProcessor::publishToRecorder (int sampleIndex, const movanta::dsp::Emission& emission,
                                               const BlockValues& block)
{
    using namespace movanta::dsp;
    const auto motion = motionConstants();
    if (passStartPending)
    {
        passRecorder->passStarted (sampleIndex, motionTime, motion, block.directionFlipped,
                                   propagationSolver.lateBranchAloneFromSeconds(),
                                   propagationSolver.lateBranchFadeInFromSeconds());
        passStartPending = false;
    }
    if (! passRecorder->trackPointDue (sampleIndex))
        return;
    ReflectedPath reflection { groundPath.imageMotionConstants(), groundPath.imageEmission(), 0.0 };
    reflection.distanceGainDb = distanceAttenuationDb (block.attenuationSlopeDb, reflection.emission.distanceMetres);
    passRecorder->addTrackPoint (
        sampleIndex, motion, motionTime, emission,
        sourceAngle (emission.positionMetres, horizontalOffset, block.rotationRadians, block.directionFlipped),
        distanceAttenuationDb (block.attenuationSlopeDb, emission.distanceMetres),
        groundPath.sounding (block.ground.groundIndex) ? &reflection : nullptr);
}

float MovantaAudioProcessor::filterAbsorption (float delayed, double emissionDistance, const BlockValues& block)
{
    using namespace movanta::dsp;
    constexpr int rebuildInterval = absorptionRebuildInterval;
    constexpr int settleSamples = absorptionSettleSamples;
    constexpr int fadeSamples = absorptionFadeSamples;

    // The air between source and microphone changes as the source moves: every 4096 samples the
    // idle bank is refitted for the current distance and faded in, so the tone follows the motion
    // without zipper noise. The new bank first runs unheard for 1024 samples so that its filter
    // states have settled when the fade starts; its fit is spread over the first part of that time.
    auto& current = bankAActive ? absorptionBankA : absorptionBankB;
    auto& next = bankAActive ? absorptionBankB : absorptionBankA;
    const int currentSections = bankAActive ? bankSectionsA : bankSectionsB;
    int& nextSections = bankAActive ? bankSectionsB : bankSectionsA;

    if (absorptionCounter++ >= rebuildInterval - 1 && crossfadePosition < 0)
    {
        absorptionCounter = 0;
        absorptionRefit.start (next, emissionDistance, block.temperatureCelsius, block.humidityPercent, block.airEqMix,
                               sampleRate);
        crossfadePosition = 0;
    }

    if (crossfadePosition < 0)
        return processCascade (current.data(), currentSections, delayed);

    float oldOutput = 0.0f, newOutput = 0.0f;
    if (absorptionRefit.ready())
    {
        processCascadePair (current.data(), currentSections, next.data(), nextSections, delayed, oldOutput, newOutput);
    }
    else
    {
        oldOutput = processCascade (current.data(), currentSections, delayed);
        absorptionRefit.hear (delayed);
        if (absorptionRefit.ready())
        {
            nextSections = absorptionRefit.sections();
            reflectionAbsorption.takeCoefficients (bankAActive ? 1 : 0, next, nextSections);
        }
    }

    const int position = crossfadePosition;
    float output = oldOutput;
    if (position >= settleSamples)
    {
        const float fade = static_cast<float> (position - settleSamples) / static_cast<float> (fadeSamples);
        output = oldOutput * (1.0f - fade) + fade * newOutput;
    }

    crossfadePosition = position + 1;
    if (position == settleSamples + fadeSamples - 1)
    {
        bankAActive = ! bankAActive;
        crossfadePosition = -1;
    }
    return output;
}

int MovantaAudioProcessor::inputChannelCount (const juce::AudioBuffer<float>& buffer) const
{
    // Only channels the host filled with input count: with a mono input bus the buffer still has
    // two channels (the stereo output), but the second holds no input.
    return juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());
}

void MovantaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    using namespace movanta::dsp;
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0 || buffer.getNumChannels() == 0)
        return;

    if (bypassParam != nullptr && bypassParam->load() >= 0.5f)
        return;

    BlockValues block;
    if (! startBlock (buffer, block))
        return;
    readBlockValues (block);

    const auto output = blockOutput (buffer, block.micType);
    const bool stereoPair = output.format == OutputFormat::stereo;
    const bool ambisonicBus = isAmbisonic (output.format);
    binauralRenderer.startBlock (stereoPair && block.arrangement == MicArrangement::binaural);
    float* left = output.channels[0];
    float* right = output.count >= 2 ? output.channels[1] : nullptr;
    const int inputs = inputChannelCount (buffer);
    const float* const* inputChannels = buffer.getArrayOfReadPointers();

    double emissionDistance = std::sqrt (closestDistance * closestDistance + sourcePosition * sourcePosition);
    // The pitch readout needs the radial velocity of the last processed sample only; its speed and
    // position are kept (a re-arm may clear the members afterwards) and the velocity is worked out
    // once, after the loop.
    bool processedAny = false;
    double lastSpeed = 0.0, lastPosition = 0.0, lastEmissionPosition = 0.0;
    float inputPeak = 0.0f, peakLeft = 0.0f, peakRight = 0.0f;
    ChannelPeaks channelPeaks {};

    for (int i = 0; i < numSamples; ++i)
    {
        float x = summedInput (inputChannels, inputs, i);
        // A NaN or infinite input sample, or one so large that the interpolation, the filters or
        // the gain would overflow, would stay in the delay line and the filter states and poison
        // every output until the next reset; it enters the engine as silence instead.
        if (! (std::abs (x) <= largestInputMagnitude))
            x = 0.0f;
        inputPeak = std::max (inputPeak, std::abs (x));

        if (motionActive == 0)
        {
            // Waiting for signal: the pass starts on the first sample above the threshold.
            if (std::abs (x) > 0.001f)
                triggerMotion();
            else
            {
                for (int channel = 0; channel < output.count; ++channel)
                    output.channels[static_cast<size_t> (channel)][i] = 0.0f;
                continue;
            }
        }

        advanceClock (i, block);

        const auto emission = propagationSolver.solve (motionConstants(), motionTime, propagationDelay);
        propagationDelay = emission.delaySeconds;

        const int newest = delayWriteIndex;
        delayBuffer[static_cast<size_t> (newest)] = x;
        delayWriteIndex = newest + 1 >= delayLength ? 0 : newest + 1;
        if (delaySamplesWritten < delayLength)
            ++delaySamplesWritten;
        const RingView ring { delayBuffer.data(), delayLength, newest, delaySamplesWritten };
        Emission heard;
        float delayed = heardSample (propagationSolver, emission, ring, sampleRate, heard);
        // The ground's reflection joins the direct sound, or on an Ambisonic bus, where it comes from
        // below, passes the air filter as a sound of its own.
        float reflected = 0.0f;
        const bool grounded = groundPath.sounding (block.ground.groundIndex);
        const bool apart = grounded && ambisonicBus;
        if (grounded)
            reflected = groundPath.reflection (heard, ring, motionTime, block.ground);
        const float direct = delayed;
        if (grounded && ! apart)
            delayed += reflected;
        if (apart)
            reflected = reflectionAbsorption.process (reflected, bankAActive ? 0 : 1, crossfadePosition,
                                                      absorptionRefit.ready());

        emissionDistance = heard.distanceMetres;
        const float filtered = filterAbsorption (delayed, heard.distanceMetres, block);

        const double gain = block.outputGain
                            * distanceGain (distanceAttenuationDb (block.attenuationSlopeDb, heard.distanceMetres));
        if (passRecorder != nullptr)
            publishToRecorder (i, heard, block);

        float loudest = 0.0f;
        if (stereoPair)
        {
            float outLeft = 0.0f, outRight = 0.0f;
            renderMicrophone (filtered, gain, heard.positionMetres, block, outLeft, outRight);
            left[i] = outLeft;
            if (right != nullptr)
                right[i] = outRight;
            for (int channel = 2; channel < output.count; ++channel)
                output.channels[static_cast<size_t> (channel)][i] = 0.0f;
            peakLeft = std::max (peakLeft, std::abs (outLeft));
            peakRight = std::max (peakRight, std::abs (outRight));
            loudest = std::max (std::abs (outLeft), std::abs (outRight));
        }
        else
        {
            loudest = renderMultichannel (filtered, apart ? &reflected : nullptr, gain, heard.positionMetres, block,
                                          output, i, channelPeaks);
        }

        processedAny = true;
        lastSpeed = currentSpeed;
        lastPosition = sourcePosition;
        lastEmissionPosition = heard.positionMetres;

        if (block.timeMode == 0)
        {
            // Signal mode re-arms after a second of silence past the closest approach, so the
            // next sound starts a new pass. Over a ground the direct sound counts too: its
            // reflection can cancel it at the microphone while the source still sounds.
            if (grounded)
                loudest = std::max (loudest, static_cast<float> (std::abs (gain * direct)));
            if (loudest >= 0.0001f)
                silenceTime = 0.0;
            else if (motionTime > quietCountStart)
            {
                silenceTime += block.dt;
                if (silenceTime >= rearmQuietSeconds)
                    resetMotionState();
            }
        }
    }

    constexpr auto release = std::memory_order_release;
    readoutMotionTime.store (static_cast<float> (motionTime), release);
    readoutTimeToPeak.store (static_cast<float> (timeToPeakSeconds), release);
    readoutSpeedMph.store (static_cast<float> (currentSpeed / metresPerSecondPerMph), release);
    readoutGainChangeDb.store (static_cast<float> (distanceAttenuationDb (block.attenuationSlopeDb, emissionDistance)),
                               release);
    const double radialSpeed = processedAny ? radialVelocity (lastSpeed, lastPosition, closestDistance) : 0.0;
    readoutPitchSemitones.store (static_cast<float> (pitchChangeSemitones (radialSpeed)), release);
    readoutPositionFt.store (static_cast<float> (sourcePosition * feetPerMetre), release);
    readoutInputPeak.store (inputPeak, release);
    if (stereoPair)
    {
        channelPeaks[0] = peakLeft;
        channelPeaks[1] = peakRight;
    }
    readoutOutputPeakL.store (channelPeaks[0], release);
    readoutOutputPeakR.store (channelPeaks[1], release);
    // A stereo pair on a multichannel bus still fills the bus: the meter shows every channel it has.
    const int meteredChannels = std::max (output.count, 2);
    for (int channel = 0; channel < largestChannelCount; ++channel)
        readoutOutputPeaks[static_cast<size_t> (channel)].store (channelPeaks[static_cast<size_t> (channel)], release);
    readoutOutputChannels.store (meteredChannels, release);
    if (processedAny)
    {
        const double angle = lateralAngle (lastEmissionPosition, block);
        readoutSourceAngleDegrees.store (static_cast<float> (wrappedAngle (angle) * 180.0 / pi), release);
    }
    readoutDirectionFlipped.store (block.directionFlipped ? 1 : 0, release);
}

void MovantaAudioProcessor::buildAbsorptionInto (std::array<Biquad, 32>& bank, int& sectionCount, double pathMetres,
                                                 double temperatureCelsius, double humidityPercent, double airEqMix)
{
    sectionCount = movanta::dsp::fitAbsorptionBank (bank, pathMetres, temperatureCelsius, humidityPercent, airEqMix,
                                                    sampleRate,
                                                    { fitFrequencies, fitTargetsDb, fitGainsDb, fitCapped });
}

double MovantaAudioProcessor::smoothedAttenuationDb (double frequencyHz, double pathMetres, double temperatureCelsius,
                                                     double humidityPercent)
{
    return movanta::dsp::smoothedAttenuationDb (frequencyHz, pathMetres, temperatureCelsius, humidityPercent);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new MovantaAudioProcessor(); }
