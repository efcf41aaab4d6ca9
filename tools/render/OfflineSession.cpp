#include "OfflineSession.h"

#include "RenderError.h"
#include "SofaHorizontalPlane.h"

#include "OutputLayout.h"
#include "dsp/Microphone.h"
#include "dsp/ParameterScale.h"
#include "text/MicTypeText.h"

#include <cmath>

namespace movanta::render
{
namespace
{
// The plug-in's delay line holds 30 s; nothing emitted longer ago than that can still arrive.
constexpr double longestTailSeconds = 31.0;
// The delay-line interpolator sits a few samples behind the solved delay; the spaced pair's farther
// capsule up to twice its base delay more.
double tailMarginSamples (const MovantaAudioProcessor& processor, double sampleRate)
{
    const auto arrangement = dsp::arrangementForIndex (processor.guiMicType.load());
    if (arrangement == dsp::MicArrangement::binaural)
    {
        const auto& filters = processor.binauralRenderer.preparedFilters();
        return 16.0 + std::ceil (filters.longestDelaySeconds * sampleRate) + filters.taps;
    }
    return 16.0 + (arrangement == dsp::MicArrangement::spacedPair ? 2.0 * dsp::spacedPairBaseDelay (sampleRate) : 0.0);
}

std::optional<dsp::HorizontalHrirs> headFor (const RenderSettings& settings)
{
    if (settings.hrtfPath.empty())
        return std::nullopt;
    try
    {
        return sofa::readHorizontalPlane (settings.hrtfPath);
    }
    catch (const sofa::SofaError& error)
    {
        throw RenderError (std::string ("--hrtf: ") + error.what());
    }
}

juce::int64 samplesOf (double seconds, double sampleRate)
{
    return static_cast<juce::int64> (std::llround (seconds * sampleRate));
}

void configure (MovantaAudioProcessor& processor, const RenderSettings& settings, int inputChannels, double sampleRate,
                int blockSize, dsp::OutputFormat outputFormat)
{
    for (const auto& parameter : settings.parameters)
    {
        auto* hostParameter = processor.apvts.getParameter (parameter.parameterId);
        if (hostParameter == nullptr)
            throw RenderError (std::string ("the plug-in has no parameter '") + parameter.parameterId + "'");
        hostParameter->setValueNotifyingHost (parameter.raw);
    }
    auto* ground = processor.apvts.getParameter ("ground");
    ground->setValueNotifyingHost (ground->convertTo0to1 (static_cast<float> (settings.ground)));

    processor.guiUnits.store (settings.metric ? 1 : 0);
    processor.guiDirectionFlipped.store (settings.directionFlipped);
    processor.guiMicType.store (settings.micType);
    processor.guiTimeMode.store (static_cast<int> (settings.timeMode));

    processor.setNonRealtime (true);
    // The input bus is as wide as the source, as on a host's track of that width: the engine then
    // hears a mono channel, or every channel of a wider file, the way the plug-in does there.
    processor.setPlayConfigDetails (inputChannels, 2, sampleRate, blockSize);
    // A multichannel entry renders its own format, on the bus a host would give it for that.
    if (outputFormat != dsp::OutputFormat::stereo
        && ! processor.setChannelLayoutOfBus (false, 0, channelSetOf (outputFormat)))
        throw RenderError ("the plug-in refused a " + text::outputFormatName (outputFormat) + " output");
    processor.prepareToPlay (sampleRate, blockSize);
}
} // namespace

// The host's timeline: the render's own position, so that Timecode mode can follow it.
class OfflineSession::PlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setTimeInSamples (samples);
        position.setTimeInSeconds (seconds);
        position.setIsPlaying (true);
        return position;
    }

    void moveTo (juce::int64 samplesToUse, double secondsToUse)
    {
        samples = samplesToUse;
        seconds = secondsToUse;
    }

private:
    juce::int64 samples = 0;
    double seconds = 0.0;
};

double loopPeriodSeconds (const RenderSettings& settings)
{
    // The engine never runs a pass shorter than 10 ms to its closest approach.
    return 2.0 * std::max (static_cast<double> (timeToPeakSecondsFromRaw (settings.raw ("timeToPeak"))), 0.01);
}

std::unique_ptr<PassInput> builtInInputFor (const RenderSettings& settings, double sampleRate)
{
    const double loopPeriod = loopPeriodSeconds (settings);
    double duration = settings.durationSeconds;
    // Loop mode goes on passing for as long as --length asks, and the source sounds in every pass
    // the file holds: a silent pass would be labelled as one the microphone hears.
    if (duration <= 0.0)
        duration = settings.timeMode == TimeMode::loop ? std::max (settings.passes * loopPeriod, settings.lengthSeconds)
                   : settings.timeMode == TimeMode::timecode ? loopPeriod - settings.startSeconds
                                                             : loopPeriod;
    return makeBuiltInInput (settings.source, settings.frequencyHz, settings.levelDb, sampleRate,
                             samplesOf (std::max (duration, 0.1), sampleRate), settings.noiseSeed);
}

OfflineSession::OfflineSession (const RenderSettings& settingsToUse, std::unique_ptr<PassInput> inputToUse,
                                double sampleRate, bool recordTrack, double sourceSampleRate)
    : settings (settingsToUse), input (std::move (inputToUse)), rate (sampleRate),
      sourceRate (sourceSampleRate > 0.0 ? sourceSampleRate : sampleRate), blockSize (settings.blockSize),
      format (dsp::entryFormat (settings.micType)),
      // Loop mode renders whole passes; the other modes render the input and then wait for the last
      // of it to arrive at the microphone.
      fixedLength (settings.timeMode == TimeMode::loop
                       ? samplesOf (settings.passes * loopPeriodSeconds (settings), sampleRate)
                       : 0),
      // --length: exactly that long, whether the sound has ended by then or not.
      exactLength (settings.lengthSeconds > 0.0 ? samplesOf (settings.lengthSeconds, sampleRate) : 0),
      // A file's header may claim more audio than it holds; the render ends with the audio that is
      // really there, so these shrink once the input comes up short.
      inputLength (input->lengthInSamples()), longestLength (longestLengthFor (inputLength)), head (headFor (settings)),
      playHead (std::make_unique<PlayHead>()),
      // The engine publishes every pass it starts, and its solve at the track's rate, into storage
      // sized here; it is drained after every block.
      recorder (blockSize, sampleRate, recordTrack ? settings.trackRateHz : 0.0), passes (sampleRate),
      // As wide as the input bus or the output bus, whichever is wider, as a host's buffer is.
      buffer (std::max ({ 2, input->channelCount(), dsp::channelCount (format) }), blockSize)
{
    movantaProcessor.setPlayHead (playHead.get());
    movantaProcessor.passRecorder = &recorder;
    if (head)
        movantaProcessor.binauralHead = &*head;
    configure (movantaProcessor, settings, input->channelCount(), sampleRate, blockSize, format);
}

OfflineSession::~OfflineSession() = default;

juce::int64 OfflineSession::longestLengthFor (juce::int64 length) const
{
    return exactLength > 0   ? exactLength
           : fixedLength > 0 ? fixedLength
                             : length + samplesOf (longestTailSeconds, rate);
}

bool OfflineSession::renderNextBlock()
{
    if (ended || rendered >= longestLength)
        return false;
    if (lastBlockLength > 0)
        recorder.nextBlock();

    const auto numSamples = static_cast<int> (std::min<juce::int64> (blockSize, longestLength - rendered));
    buffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);
    buffer.clear();
    input->read (buffer, numSamples);
    inputLength = input->lengthInSamples();
    longestLength = longestLengthFor (inputLength);
    playHead->moveTo (rendered, settings.startSeconds + static_cast<double> (rendered) / rate);

    movantaProcessor.processBlock (buffer, midi);

    recorder.finishBlock (numSamples);
    passes.add (recorder.passStarts());
    rendered += numSamples;
    lastBlockLength = numSamples;

    // The output at time r carries what the source emitted at r minus the propagation delay.
    // Once that reaches the end of the input, or the pass has stopped, nothing more arrives.
    tailSamples = movantaProcessor.propagationDelay * rate + tailMarginSamples (movantaProcessor, rate);
    const bool soundEnded = fixedLength > 0 ? rendered >= fixedLength
                                            : rendered >= inputLength
                                                  && (movantaProcessor.motionActive == 0
                                                      || static_cast<double> (rendered - inputLength) >= tailSamples);
    // --length goes on past that end in silence, or ends the render before it: then it is cut.
    endedByItself = endedByItself || soundEnded;
    ended = endedByItself && exactLength == 0;
    return true;
}

double OfflineSession::expectedSamples() const
{
    return exactLength > 0 ? static_cast<double> (exactLength)
           : fixedLength > 0
               ? static_cast<double> (fixedLength)
               : std::max (static_cast<double> (inputLength) + tailSamples, static_cast<double> (rendered));
}

RenderedOutput OfflineSession::renderedOutput() const
{
    RenderedOutput output;
    output.lengthSamples = rendered;
    output.sampleRate = rate;
    output.cut = exactLength > 0 && ! endedByItself;
    output.passes = passes.labels (rendered, sourceRate, static_cast<double> (inputLength) / rate);
    output.sourceSampleRate = sourceRate;
    // A Loop never ends by itself: --length cuts the file when it ends before the closest approach
    // of the last pass it holds has arrived.
    if (settings.timeMode == TimeMode::loop && exactLength > 0 && ! output.passes.empty())
        output.cut = output.passes.back().arrivalSample >= rendered;
    return output;
}
} // namespace movanta::render
