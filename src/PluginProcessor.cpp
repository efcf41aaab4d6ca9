#include "PluginProcessor.h"

#include "PluginEditor.h"
#include "text/ValueText.h"

#include <cstring>

namespace
{
juce::String toJuce (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

// A continuous 0..1 parameter: the physical meaning lives in its text function and in the
// engine's mapping, so the host's range, automation lanes and saved values stay plain numbers.
std::unique_ptr<juce::AudioParameterFloat> makeUnitParameter (const char* id, const char* name, float defaultValue,
                                                              std::string (*text) (float))
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [text] (float value, int) { return toJuce (text (value)); }));
}

std::string micDistanceHostText (float rawValue)
{
    return movanta::text::micDistanceText (rawValue, 0);
}
} // namespace

MovantaAudioProcessor::MovantaAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Movanta", createParameterLayout())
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
}

MovantaAudioProcessor::~MovantaAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout MovantaAudioProcessor::createParameterLayout()
{
    using namespace movanta::text;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeUnitParameter ("distanceAtt", "Distance Attenuation", 0.408248f, distanceAttText));
    layout.add (makeUnitParameter ("airEq", "EQ Dry/Wet", 1.0f, percentText));
    layout.add (makeUnitParameter ("temperature", "Temperature", 0.625f, temperatureText));
    layout.add (makeUnitParameter ("humidity", "Humidity", 0.65f, percentText));
    layout.add (makeUnitParameter ("micRotation", "Mic Rotation", 0.5f, micRotationText));
    layout.add (makeUnitParameter ("gain", "Gain", 0.562341f, gainText));
    layout.add (makeUnitParameter ("sourceSpeed", "Source Speed", 0.46415f, sourceSpeedText));
    layout.add (makeUnitParameter ("acceleration", "Acceleration", 0.5f, accelerationText));
    layout.add (makeUnitParameter ("micDistance", "Mic Distance", 0.256809f, micDistanceHostText));
    layout.add (makeUnitParameter ("timeToPeak", "Time To Peak", 0.125f, timeToPeakText));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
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
double MovantaAudioProcessor::getTailLengthSeconds() const { return 2.0; }
bool MovantaAudioProcessor::acceptsMidi() const { return false; }
bool MovantaAudioProcessor::producesMidi() const { return false; }
bool MovantaAudioProcessor::isMidiEffect() const { return false; }
bool MovantaAudioProcessor::hasEditor() const { return true; }
int MovantaAudioProcessor::getNumPrograms() { return 1; }
int MovantaAudioProcessor::getCurrentProgram() { return 0; }
void MovantaAudioProcessor::setCurrentProgram (int) {}
const juce::String MovantaAudioProcessor::getProgramName (int) { return {}; }
void MovantaAudioProcessor::changeProgramName (int, const juce::String&) {}
void MovantaAudioProcessor::releaseResources() {}

juce::AudioProcessorParameter* MovantaAudioProcessor::getBypassParameter() const
{
    return apvts.getParameter ("bypass");
}

juce::AudioProcessorEditor* MovantaAudioProcessor::createEditor()
{
    return new MovantaAudioProcessorEditor (*this);
}

bool MovantaAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The output is always the stereo picture of the pass; the input can be anything the host
    // offers, because the engine sums it to the one signal the source emits.
    if (layouts.getMainOutputChannelSet() != juce::AudioChannelSet::stereo())
        return false;

    return ! layouts.getMainInputChannelSet().isDisabled();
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
}

void MovantaAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
        return;

    if (bypassParam != nullptr && bypassParam->load() >= 0.5f)
        return;
}

void MovantaAudioProcessor::resetMotionState() {}
void MovantaAudioProcessor::triggerMotion() {}

void MovantaAudioProcessor::buildAbsorptionInto (std::array<Biquad, 32>& bank, int& sectionCount, double, double,
                                                 double, double)
{
    bank.fill (Biquad {});
    sectionCount = 0;
}

double MovantaAudioProcessor::smoothedAttenuationDb (double, double, double, double)
{
    return 0.0;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MovantaAudioProcessor();
}
