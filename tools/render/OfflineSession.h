#pragma once

#include "LabelRecord.h"
#include "PassInput.h"
#include "PassLog.h"
#include "RenderSettings.h"

#include "PluginProcessor.h"
#include "dsp/HrirSet.h"
#include "dsp/OutputFormat.h"
#include "dsp/PassRecorder.h"

#include <memory>
#include <optional>
#include <vector>

// The plug-in's processor driven offline, block by block, the way a host drives it: configured from
// the settings, fed from a source, told the host's timeline, and run until the last sound has
// arrived at the microphone (or for the passes of Loop mode, or an exact --length). It collects the
// passes the engine publishes and, when asked, its track. Where the output goes is the caller's:
// the command-line renderer writes files, the Python module fills arrays; both run this one session,
// so their samples, labels and tracks cannot differ.
namespace movanta::render
{
// A pass's length from its start to its end, twice the time to peak (never under 20 ms).
double loopPeriodSeconds (const RenderSettings& settings);

// A built-in source as long as the settings ask, or by default long enough for the pass.
std::unique_ptr<PassInput> builtInInputFor (const RenderSettings& settings, double sampleRate);

class OfflineSession
{
public:
    // Throws RenderError when the processor refuses the output format the settings ask for.
    // `sourceSampleRate` is the input file's own rate, which its labels count emissions in (0: the
    // render's rate, for a built-in source or samples already at the render's rate).
    OfflineSession (const RenderSettings& settings, std::unique_ptr<PassInput> input, double sampleRate,
                    bool recordTrack, double sourceSampleRate = 0.0);
    ~OfflineSession();

    OfflineSession (const OfflineSession&) = delete;
    OfflineSession& operator= (const OfflineSession&) = delete;

    // Renders the next block; false once the render has ended, when nothing more is rendered.
    bool renderNextBlock();

    // The block just rendered: blockLength() samples on every channel of the processor's output bus,
    // in the framework's channel order.
    const juce::AudioBuffer<float>& block() const { return buffer; }
    int blockLength() const { return lastBlockLength; }
    // The track points of the block just rendered (none unless a track was asked for).
    const std::vector<dsp::TrackPoint>& trackPoints() const { return recorder.trackPoints(); }

    const PassLog& passLog() const { return passes; }
    MovantaAudioProcessor& processor() { return movantaProcessor; }
    dsp::OutputFormat outputFormat() const { return format; }
    double sampleRate() const { return rate; }
    juce::int64 renderedSamples() const { return rendered; }
    // The most the render can come to: what an output file is prepared for.
    juce::int64 longestSamples() const { return longestLength; }
    // The length the render expects to reach, as far as it is known now: for a progress bar.
    double expectedSamples() const;
    // True once the sound has ended with the block just rendered, and no --length asks for more.
    bool soundEnded() const { return ended; }

    // What the output's label tells, once the render has finished: its length, whether --length cut
    // it, and every pass.
    RenderedOutput renderedOutput() const;

private:
    juce::int64 longestLengthFor (juce::int64 inputLength) const;

    const RenderSettings& settings;
    std::unique_ptr<PassInput> input;
    double rate;
    double sourceRate;
    int blockSize;
    dsp::OutputFormat format;
    juce::int64 fixedLength;
    juce::int64 exactLength;
    juce::int64 inputLength;
    juce::int64 longestLength;

    // The processor holds pointers to these, so they outlive it. The head is the settings' SOFA file,
    // or none for the plug-in's built-in one.
    std::optional<dsp::HorizontalHrirs> head;
    class PlayHead;
    std::unique_ptr<PlayHead> playHead;
    dsp::PassRecorder recorder;
    PassLog passes;
    MovantaAudioProcessor movantaProcessor;

    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 rendered = 0;
    int lastBlockLength = 0;
    double tailSamples = 0.0;
    bool endedByItself = false;
    bool ended = false;
};
} // namespace movanta::render
