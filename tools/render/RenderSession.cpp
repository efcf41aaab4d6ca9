#include "RenderSession.h"

#include "AudioFileWriter.h"
#include "FileChannels.h"
#include "HeldOutput.h"
#include "OptionTable.h"
#include "OutputFile.h"
#include "TemporaryFiles.h"
#include "PassDescription.h"
#include "PassInput.h"
#include "PassHistory.h"
#include "PassPlot.h"
#include "PassTrace.h"
#include "RenderError.h"
#include "TrackFile.h"

#include "OutputLayout.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "dsp/Microphone.h"
#include "dsp/ParameterScale.h"
#include "dsp/PassRecorder.h"
#include "text/MicTypeText.h"
#include "text/NumberText.h"

#include <cmath>
#include <optional>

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
    const bool spacedPair = dsp::arrangementForIndex (processor.guiMicType.load()) == dsp::MicArrangement::spacedPair;
    return 16.0 + (spacedPair ? 2.0 * dsp::spacedPairBaseDelay (sampleRate) : 0.0);
}

// The host's timeline: the render's own position, so that Timecode mode can follow it.
class RenderPlayHead final : public juce::AudioPlayHead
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

void writePng (const OutputFile& file, const juce::Image& image)
{
    juce::FileOutputStream stream (juce::File (file.temporaryPath()));
    juce::PNGImageFormat png;
    const bool written = stream.openedOk() && png.writeImageToStream (image, stream);
    stream.flush();
    if (! written || stream.getStatus().failed())
    {
        const auto reason = stream.getStatus().getErrorMessage().toStdString();
        throw RenderError ("writing " + file.shownName() + " failed: "
                           + (reason.empty() ? std::string ("the picture could not be encoded") : reason));
    }
}

BlockReadouts readoutsOf (const MovantaAudioProcessor& processor, double lastSampleSeconds, double blockSeconds)
{
    BlockReadouts block;
    block.lastSampleSeconds = lastSampleSeconds;
    block.blockSeconds = blockSeconds;
    block.motionTime = processor.readoutMotionTime.load (std::memory_order_acquire);
    block.timeToPeak = processor.readoutTimeToPeak.load (std::memory_order_acquire);
    block.speedMph = processor.readoutSpeedMph.load (std::memory_order_acquire);
    block.gainChangeDb = processor.readoutGainChangeDb.load (std::memory_order_acquire);
    block.pitchSemitones = processor.readoutPitchSemitones.load (std::memory_order_acquire);
    block.positionFt = processor.readoutPositionFt.load (std::memory_order_acquire);
    block.inputPeak = processor.readoutInputPeak.load (std::memory_order_acquire);
    block.outputPeakL = processor.readoutOutputPeakL.load (std::memory_order_acquire);
    block.outputPeakR = processor.readoutOutputPeakR.load (std::memory_order_acquire);
    const int channels = processor.readoutOutputChannels.load (std::memory_order_acquire);
    for (int channel = 0; channel < channels && channel < dsp::largestChannelCount; ++channel)
        block.outputPeakLoudest = std::max (
            block.outputPeakLoudest,
            processor.readoutOutputPeaks[static_cast<size_t> (channel)].load (std::memory_order_acquire));
    block.sourceAngleDegrees = processor.readoutSourceAngleDegrees.load (std::memory_order_acquire);
    block.motionState = processor.readoutMotionState.load (std::memory_order_acquire);
    return block;
}

// The window as the user would see it at this moment: the editor copies the readouts on its timer,
// so one tick, called directly, brings it up to date before it is painted into an image.
juce::Image snapshotEditor (MovantaAudioProcessor& processor)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        throw RenderError ("the plug-in did not create its window");
    if (auto* movantaEditor = dynamic_cast<MovantaAudioProcessorEditor*> (editor.get()))
        movantaEditor->timerCallback();
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    // As a host does when it closes the window: the processor forgets the editor before it goes.
    processor.editorBeingDeleted (editor.get());
    return image;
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

std::string secondsText (double seconds)
{
    // Sub-sample float noise must not print as "-0.00".
    if (std::abs (seconds) < 0.005)
        seconds = 0.0;
    return text::fixed (seconds, 2) + " s";
}

// "-3.2 dBFS"; a level that rounds to zero reads "0.0", whichever side of it it lies.
std::string dbfsText (double decibels)
{
    const auto text = text::fixed (decibels, 1);
    return (text == "-0.0" ? std::string ("0.0") : text) + " dBFS";
}

std::string levelText (float linear) { return linear > 0.0f ? dbfsText (20.0 * std::log10 (linear)) : "silence"; }

// The processor reports its state once per block, so a pass that starts and ends within one block
// is known only by the sound it left in that block.
std::string unseenPassesText (int passes, int blockSize, bool alone)
{
    const std::string blockText = std::to_string (blockSize) + "-sample block";
    if (alone)
        return passes == 1 ? "a pass started and ended within one " + blockText
                                 + ", too short to time (a smaller --block-size times it)"
                           : std::to_string (passes) + " passes started and ended each within one " + blockText
                                 + ", too short to time (a smaller --block-size times them)";
    return "; " + std::to_string (passes) + " more " + (passes == 1 ? "pass" : "passes")
           + " too short to time within single blocks";
}

std::string closestApproachesText (const std::vector<double>& times, double loopPeriodSeconds, bool loop)
{
    if (times.empty())
        return ", no closest approach within the output";
    if (times.size() == 1)
        return ", closest approach at " + secondsText (times.front());
    if (loop)
        return ", closest approach at " + secondsText (times.front()) + " and every " + secondsText (loopPeriodSeconds)
               + " after (" + std::to_string (times.size()) + " in all)";

    // Signal mode starts each pass when sound arrives, so the approaches are listed, the first few.
    constexpr size_t listed = 4;
    std::string result = ", closest approaches at";
    for (size_t i = 0; i < std::min (times.size(), listed); ++i)
        result += (i == 0 ? " " : ", ") + secondsText (times[i]);
    if (times.size() > listed)
        result += " and " + std::to_string (times.size() - listed) + " more";
    return result;
}

// Signal mode starts a pass whenever sound arrives after a pause, so each is told with its start and,
// as for a single pass, the moment its source passes the closest point.
std::string signalPassesText (const std::vector<PassLabel>& passes)
{
    constexpr size_t listed = 4;
    std::string result = std::to_string (passes.size()) + " passes, starting at";
    for (size_t i = 0; i < std::min (passes.size(), listed); ++i)
        result += (i == 0 ? " " : ", ") + secondsText (passes[i].startSeconds) + " (closest approach at "
                  + secondsText (passes[i].emissionSeconds) + ")";
    if (passes.size() > listed)
        result += " and " + std::to_string (passes.size() - listed) + " more";
    return result;
}

std::string timingText (const PassTiming& timing, double loopPeriodSeconds, bool loop, int blockSize)
{
    if (! timing.passStarted)
        return timing.passesWithinOneBlock > 0 ? unseenPassesText (timing.passesWithinOneBlock, blockSize, true)
                                               : "the pass never started";

    return "pass clock starts at " + secondsText (timing.passStartSeconds)
           + closestApproachesText (timing.closestApproachSeconds, loopPeriodSeconds, loop)
           + (timing.passesWithinOneBlock > 0 ? unseenPassesText (timing.passesWithinOneBlock, blockSize, false)
                                              : std::string());
}

// An integer file holds nothing beyond full scale: the summary says how much was cut off, and how
// to keep it.
std::string clippingText (juce::int64 clippedSamples, FileFormat format)
{
    if (clippedSamples == 0)
        return {};
    return "; clipped: " + std::to_string (clippedSamples) + " samples beyond full scale were cut off (use "
           + (format == FileFormat::flac ? "a .wav output with " : "") + "--bits 32, or less --gain)";
}

// What the file's comment records: the pass, and for Ambisonics what the channels are. A WAV says
// that much in its header (a channel mask without loudspeakers); a FLAC has no marking its readers
// honour (they take 4 channels for quad), so there the comment is the one place that says it.
std::string commentFor (const RenderSettings& settings, double sampleRate, const FileChannels& channels)
{
    auto comment = passSettingsText (settings, sampleRate);
    if (channels.extensible && channels.speakers.empty())
        comment += "; channels " + channels.description + ", not loudspeaker feeds";
    return comment;
}

// "+17.2 dB": the gain --normalize applied.
std::string signedDbText (double decibels)
{
    const auto text = text::fixed (decibels, 1);
    // A gain that rounds to zero is "+0.0", whichever side of it it lies.
    return (text.front() != '-' || text == "-0.0" ? "+" + text.substr (text.front() == '-' ? 1 : 0) : text) + " dB";
}

// The rates the engine is built for: those --sample-rate accepts.
const NumberOption& processedRates() { return *findOption (numberOptions(), "sample-rate"); }
} // namespace

RenderResult renderPass (const RenderSettings& settings, const RenderProgress& progress, const RenderFinished& finished)
{
    std::unique_ptr<AudioFileReader> reader;
    if (settings.source == SourceKind::file)
        reader = std::make_unique<AudioFileReader> (settings.inputPath);

    // A header may claim any rate; the engine's delay line grows with it (30 s of samples), so a
    // rate it was not built for is only ever converted, never run.
    if (reader != nullptr && settings.sampleRate <= 0.0
        && ! (reader->sampleRate() >= processedRates().minimum && reader->sampleRate() <= processedRates().maximum))
        throw RenderError ("input file '" + settings.inputPath + "' is at "
                           + text::integer (static_cast<long long> (reader->sampleRate())) + " Hz, outside the "
                           + numberRangeText (processedRates()) + " the renderer processes; give --sample-rate HZ"
                           + " to resample it");

    const double sampleRate = settings.sampleRate > 0.0 ? settings.sampleRate
                              : reader != nullptr       ? reader->sampleRate()
                                                        : builtInSourceRate;
    const int blockSize = settings.blockSize;

    // The engine never runs a pass shorter than 10 ms to its closest approach.
    const double timeToPeak = std::max (static_cast<double> (timeToPeakSecondsFromRaw (settings.raw ("timeToPeak"))),
                                        0.01);
    const double loopPeriod = 2.0 * timeToPeak;
    const auto samplesOf = [sampleRate] (double seconds) {
        return static_cast<juce::int64> (std::llround (seconds * sampleRate));
    };

    // Loop mode renders whole passes; the other modes render the input and then wait for the last
    // of it to arrive at the microphone.
    const juce::int64 fixedLength = settings.timeMode == TimeMode::loop ? samplesOf (settings.passes * loopPeriod) : 0;
    // --length: exactly that long, whether the sound has ended by then or not.
    const juce::int64 exactLength = settings.lengthSeconds > 0.0 ? samplesOf (settings.lengthSeconds) : 0;

    // Every output is checked and created before the render, so an unwritable one fails at once.
    const std::string inputPath = reader != nullptr ? settings.inputPath : std::string();
    OutputFile audioFile (settings.outputPath, "--output", inputPath);
    std::optional<OutputFile> plotFile, snapshotFile;
    if (! settings.plotPath.empty())
        plotFile.emplace (settings.plotPath, "--plot", inputPath, std::vector<const OutputFile*> { &audioFile });
    if (! settings.snapshotPath.empty())
        snapshotFile.emplace (settings.snapshotPath, "--editor-snapshot", inputPath,
                              std::vector<const OutputFile*> { &audioFile, plotFile ? &*plotFile : nullptr });
    std::optional<OutputFile> trackOutput;
    if (! settings.trackPath.empty())
        trackOutput.emplace (settings.trackPath, "--track", inputPath,
                             std::vector<const OutputFile*> { &audioFile, plotFile ? &*plotFile : nullptr,
                                                              snapshotFile ? &*snapshotFile : nullptr });

    std::unique_ptr<PassInput> input;
    const double sourceSampleRate = reader != nullptr ? reader->sampleRate() : sampleRate;
    if (reader != nullptr)
    {
        input = makeFileInput (std::move (reader), sampleRate);
    }
    else
    {
        // Loop mode goes on passing for as long as --length asks, and the source sounds in every pass
        // the file holds: a silent pass would be labelled as one the microphone hears.
        double duration = settings.durationSeconds;
        if (duration <= 0.0)
            duration = settings.timeMode == TimeMode::loop
                           ? std::max (settings.passes * loopPeriod, settings.lengthSeconds)
                       : settings.timeMode == TimeMode::timecode ? loopPeriod - settings.startSeconds
                                                                 : loopPeriod;
        input = makeBuiltInInput (settings.source, settings.frequencyHz, settings.levelDb, sampleRate,
                                  samplesOf (std::max (duration, 0.1)), settings.noiseSeed);
    }

    // A file's header may claim more audio than it holds; the render ends with the audio that is
    // really there, so these shrink once the input comes up short.
    juce::int64 inputLength = input->lengthInSamples();
    const auto longestLengthFor = [&] (juce::int64 length) {
        return exactLength > 0 ? exactLength : fixedLength > 0 ? fixedLength : length + samplesOf (longestTailSeconds);
    };
    juce::int64 longestLength = longestLengthFor (inputLength);
    const auto outputFormat = dsp::entryFormat (settings.micType);
    const auto fileChannels = fileChannelsFor (outputFormat);
    // Normalized, the output is held until its peak is known, and the file is written after the
    // render; otherwise each block goes straight into the file.
    std::optional<AudioFileWriter> writer;
    std::optional<HeldOutput> held;
    if (settings.normalizeDbfs)
        held.emplace (audioFile, fileChannels);
    else
        writer.emplace (audioFile, settings.format, settings.bitsPerSample, sampleRate, fileChannels, longestLength,
                        commentFor (settings, sampleRate, fileChannels));

    MovantaAudioProcessor processor;
    RenderPlayHead playHead;
    processor.setPlayHead (&playHead);
    // The engine publishes every pass it starts, and its solve at the track's rate, into storage
    // sized here; it is drained after every block.
    dsp::PassRecorder recorder (blockSize, sampleRate, trackOutput ? settings.trackRateHz : 0.0);
    processor.passRecorder = &recorder;
    PassLog passLog (sampleRate);
    std::optional<TrackFile> track;
    if (trackOutput)
        track.emplace (trackOutput->temporaryPath(), trackOutput->shownName(), sampleRate);
    configure (processor, settings, input->channelCount(), sampleRate, blockSize, outputFormat);

    // As wide as the input bus or the output bus, whichever is wider, as a host's buffer is.
    const int bufferChannels = std::max ({ 2, input->channelCount(), dsp::channelCount (outputFormat) });
    juce::AudioBuffer<float> buffer (bufferChannels, blockSize);
    juce::MidiBuffer midi;
    PassTracker tracker;
    std::optional<PassHistory> history;
    if (plotFile)
        history.emplace();
    std::optional<juce::Image> snapshot;
    double snapshotSeconds = 0.0;

    juce::int64 rendered = 0;
    bool endedByItself = false;
    while (rendered < longestLength)
    {
        const auto numSamples = static_cast<int> (std::min<juce::int64> (blockSize, longestLength - rendered));
        buffer.setSize (bufferChannels, numSamples, false, false, true);
        buffer.clear();
        input->read (buffer, numSamples);
        inputLength = input->lengthInSamples();
        longestLength = longestLengthFor (inputLength);
        playHead.moveTo (rendered, settings.startSeconds + static_cast<double> (rendered) / sampleRate);

        processor.processBlock (buffer, midi);

        if (held)
            held->write (buffer, numSamples);
        else
            writer->write (buffer, numSamples);
        recorder.finishBlock (numSamples);
        passLog.add (recorder.passStarts());
        if (track)
            track->write (recorder.trackPoints(), passLog.starts());
        recorder.nextBlock();
        rendered += numSamples;
        const auto block = readoutsOf (processor, static_cast<double> (rendered - 1) / sampleRate,
                                       numSamples / sampleRate);
        tracker.add (block);
        if (history)
            history->add (block);

        if (snapshotFile && ! snapshot)
        {
            const bool due = settings.snapshotAtSeconds >= 0.0
                                 ? block.lastSampleSeconds >= settings.snapshotAtSeconds - 0.5 / sampleRate
                                 : tracker.passedClosestPointInLastBlock();
            if (due)
            {
                snapshot = snapshotEditor (processor);
                snapshotSeconds = block.lastSampleSeconds;
            }
        }

        // The output at time r carries what the source emitted at r minus the propagation delay.
        // Once that reaches the end of the input, or the pass has stopped, nothing more arrives.
        const double tailSamples = processor.propagationDelay * sampleRate + tailMarginSamples (processor, sampleRate);
        const bool soundEnded = fixedLength > 0
                                    ? rendered >= fixedLength
                                    : rendered >= inputLength
                                          && (processor.motionActive == 0
                                              || static_cast<double> (rendered - inputLength) >= tailSamples);
        // --length goes on past that end in silence, or ends the render before it: then it is cut.
        endedByItself = endedByItself || soundEnded;
        if (endedByItself && exactLength == 0)
            break;

        const double expected = exactLength > 0   ? static_cast<double> (exactLength)
                                : fixedLength > 0 ? static_cast<double> (fixedLength)
                                                  : std::max (static_cast<double> (inputLength) + tailSamples,
                                                              static_cast<double> (rendered));
        if (progress)
            progress (static_cast<double> (rendered) / expected, static_cast<double> (rendered) / sampleRate);
    }

    const double renderedSeconds = static_cast<double> (rendered) / sampleRate;
    if (snapshotFile && ! snapshot)
    {
        if (settings.snapshotAtSeconds >= 0.0)
            throw RenderError ("--snapshot-at " + secondsText (settings.snapshotAtSeconds)
                               + " is past the end of the output (" + secondsText (renderedSeconds) + ")");
        snapshot = snapshotEditor (processor);
        snapshotSeconds = tracker.lastBlock().lastSampleSeconds;
    }

    // The whole output scaled at once, so that its peak lands on the level asked for: the gain is
    // the same for every sample, file and channel, and the summary and the comment give it. A
    // silent output has no peak to move and stays as it is.
    float outputPeak = tracker.outputPeak();
    std::string normalizedText;
    float normalizeGain = 1.0f;
    if (held)
    {
        const float heldPeak = held->peak();
        if (! std::isfinite (heldPeak))
            throw RenderError (
                "--normalize: the output holds samples that are not finite numbers; nothing was written");
        std::string comment = commentFor (settings, sampleRate, fileChannels);
        if (heldPeak > 0.0f)
        {
            normalizeGain = normalizingGain (heldPeak, *settings.normalizeDbfs);
            const auto appliedDb = signedDbText (20.0 * std::log10 (static_cast<double> (normalizeGain)));
            comment += "; normalized to a peak of " + dbfsText (*settings.normalizeDbfs) + ": " + appliedDb
                       + " after the plug-in";
            normalizedText = ", normalized (" + appliedDb + " after the plug-in, from " + levelText (heldPeak) + ")";
            outputPeak = heldPeak * normalizeGain;
        }
        else
        {
            comment += "; silent, so not normalized";
            normalizedText = ", not normalized (nothing to scale)";
            outputPeak = 0.0f;
        }
        writer.emplace (audioFile, settings.format, settings.bitsPerSample, sampleRate, fileChannels, rendered,
                        comment);
        held->writeScaled (*writer, normalizeGain);
        held.reset();
    }

    const auto& timing = tracker.timing();
    if (plotFile)
    {
        // The plot's output levels are those of the file.
        auto ranges = history->ranges();
        for (auto& range : ranges)
            for (auto* block : { &range.low, &range.high })
            {
                block->outputPeakL *= normalizeGain;
                block->outputPeakR *= normalizeGain;
                block->outputPeakLoudest *= normalizeGain;
            }
        writePng (*plotFile, drawPassPlot (ranges, timing,
                                           { passDescription (settings), settings.metric,
                                             outputFormat != dsp::OutputFormat::stereo }));
    }
    if (snapshotFile)
        writePng (*snapshotFile, *snapshot);

    if (track)
        track->close();
    writer->close();

    RenderResult result;
    result.output.lengthSamples = rendered;
    result.output.sampleRate = sampleRate;
    result.output.cut = exactLength > 0 && ! endedByItself;
    result.output.passes = passLog.labels (rendered, sourceSampleRate, static_cast<double> (inputLength) / sampleRate);
    result.output.sourceSampleRate = sourceSampleRate;
    if (settings.normalizeDbfs)
        result.output.normalizeGain = static_cast<double> (normalizeGain);
    // A Loop never ends by itself: --length cuts the file when it ends before the closest approach
    // of the last pass it holds has arrived.
    if (settings.timeMode == TimeMode::loop && exactLength > 0 && ! result.output.passes.empty())
        result.output.cut = result.output.passes.back().arrivalSample >= rendered;

    const bool severalSignalPasses = settings.timeMode == TimeMode::signal && result.output.passes.size() > 1;
    std::string summary = "wrote " + settings.outputPath + ": " + secondsText (renderedSeconds) + ", "
                          + fileChannels.description + ", " + text::fixed (sampleRate, 0) + " Hz, "
                          + writer->sampleFormatText() + "; "
                          + (severalSignalPasses
                                 ? signalPassesText (result.output.passes)
                                 : timingText (timing, loopPeriod, settings.timeMode == TimeMode::loop, blockSize))
                          + "; output peak " + levelText (outputPeak) + normalizedText
                          + clippingText (writer->clippedSamples(), settings.format);
    if (plotFile)
        summary += "; plot " + settings.plotPath;
    if (snapshotFile)
        summary += "; editor snapshot at " + secondsText (snapshotSeconds) + " " + settings.snapshotPath;
    if (trackOutput)
        summary += "; track " + settings.trackPath;
    if (result.output.cut)
        summary += "; cut at --length";
    result.summary = summary;

    const auto hold = holdCommits();
    audioFile.commit();
    if (trackOutput)
        trackOutput->commit();
    if (plotFile)
        plotFile->commit();
    if (snapshotFile)
        snapshotFile->commit();
    if (finished)
        finished (result);
    return result;
}
} // namespace movanta::render
