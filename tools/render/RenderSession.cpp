#include "RenderSession.h"

#include "AudioFileWriter.h"
#include "FileChannels.h"
#include "HeldOutput.h"
#include "OptionTable.h"
#include "OfflineSession.h"
#include "OutputFile.h"
#include "TemporaryFiles.h"
#include "PassDescription.h"
#include "PassHistory.h"
#include "PassPlot.h"
#include "PassTrace.h"
#include "RenderError.h"
#include "TrackFile.h"

#include "PluginEditor.h"
#include "PluginProcessor.h"
#include "text/NumberText.h"

#include <cmath>
#include <optional>

namespace movanta::render
{
namespace
{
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
    const double loopPeriod = loopPeriodSeconds (settings);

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

    const double sourceSampleRate = reader != nullptr ? reader->sampleRate() : sampleRate;
    OfflineSession session (settings,
                            reader != nullptr ? makeFileInput (std::move (reader), sampleRate)
                                              : builtInInputFor (settings, sampleRate),
                            sampleRate, trackOutput.has_value(), sourceSampleRate);
    const auto outputFormat = session.outputFormat();
    const auto fileChannels = fileChannelsFor (outputFormat);
    // Normalized, the output is held until its peak is known, and the file is written after the
    // render; otherwise each block goes straight into the file.
    std::optional<AudioFileWriter> writer;
    std::optional<HeldOutput> held;
    if (settings.normalizeDbfs)
        held.emplace (audioFile, fileChannels);
    else
        writer.emplace (audioFile, settings.format, settings.bitsPerSample, sampleRate, fileChannels,
                        session.longestSamples(), commentFor (settings, sampleRate, fileChannels));

    std::optional<TrackFile> track;
    if (trackOutput)
        track.emplace (trackOutput->temporaryPath(), trackOutput->shownName(), sampleRate);

    PassTracker tracker;
    std::optional<PassHistory> history;
    if (plotFile)
        history.emplace();
    std::optional<juce::Image> snapshot;
    double snapshotSeconds = 0.0;

    while (session.renderNextBlock())
    {
        const auto& buffer = session.block();
        const int numSamples = session.blockLength();
        if (held)
            held->write (buffer, numSamples);
        else
            writer->write (buffer, numSamples);
        if (track)
            track->write (session.trackPoints(), session.passLog().starts());
        const auto rendered = session.renderedSamples();
        const auto block = readoutsOf (session.processor(), static_cast<double> (rendered - 1) / sampleRate,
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
                snapshot = snapshotEditor (session.processor());
                snapshotSeconds = block.lastSampleSeconds;
            }
        }

        if (progress && ! session.soundEnded())
            progress (static_cast<double> (rendered) / session.expectedSamples(),
                      static_cast<double> (rendered) / sampleRate);
    }

    const auto rendered = session.renderedSamples();
    const double renderedSeconds = static_cast<double> (rendered) / sampleRate;
    if (snapshotFile && ! snapshot)
    {
        if (settings.snapshotAtSeconds >= 0.0)
            throw RenderError ("--snapshot-at " + secondsText (settings.snapshotAtSeconds)
                               + " is past the end of the output (" + secondsText (renderedSeconds) + ")");
        snapshot = snapshotEditor (session.processor());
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
    result.output = session.renderedOutput();
    if (settings.normalizeDbfs)
        result.output.normalizeGain = static_cast<double> (normalizeGain);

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
