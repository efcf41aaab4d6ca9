// The LV2, the VST3 and movanta-render run one processor, so the same input and settings must give
// the same samples through each: a difference would mean a wrapper changes the audio (a lost
// parameter, a channel mix-up, a block split differently). The renderer is run as a user runs it,
// with WAV files in and out; its 32-bit float output keeps every sample exact. Through the spaced
// pair and through the binaural head (the two entries with state of their own beyond the engine's).
#include "HostedLv2Plugin.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

using movanta::test::rate;

namespace
{
constexpr int hostBlockSize = 512;
constexpr int length = 4 * 48000; // one Loop pass with 2 s to the closest approach

juce::File workFolder() { return juce::File (MOVANTA_TEST_ARTEFACT_DIR).getChildFile ("lv2-same-samples"); }

// A rising tone on the left and noise on the right: both channels reach the engine's source.
juce::AudioBuffer<float> makeInput()
{
    juce::AudioBuffer<float> input (2, length);
    juce::Random random (7);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        phase += 2.0 * M_PI * (200.0 + 1800.0 * i / length) / rate;
        input.setSample (0, i, 0.4f * static_cast<float> (std::sin (phase)));
        input.setSample (1, i, 0.2f * (2.0f * random.nextFloat() - 1.0f));
    }
    return input;
}

void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// What a host does: Loop mode and the microphone entry in the state, 2 s to the closest approach on
// the host parameter (raw 0.05, as the renderer's --time-to-peak 2), then the input in host blocks.
juce::AudioBuffer<float> renderThroughHost (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                            int micType)
{
    plugin.prepareToPlay (rate, hostBlockSize);
    movanta::test::setSettings (plugin, { { "guiTimeMode", 1 }, { "guiMicType", micType } });
    movanta::test::parameterOf (plugin, 9)->setValue (0.05f);

    juce::AudioBuffer<float> output (2, length);
    juce::AudioBuffer<float> block (2, hostBlockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += hostBlockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, hostBlockSize);
        plugin.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, hostBlockSize);
    }
    plugin.releaseResources();
    return output;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float largest = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return largest;
}
} // namespace

TEST (Lv2SameSamples, Lv2Vst3AndRendererGiveTheSameSamples)
{
    ASSERT_TRUE (workFolder().createDirectory());
    const auto input = makeInput();
    const auto inputFile = workFolder().getChildFile ("input.wav");
    writeFloatWav (inputFile, input);

    struct Entry
    {
        int micType;
        const char* renderName;
    };
    for (const auto& entry : { Entry { 6, "ab" }, Entry { 12, "binaural" } })
    {
        SCOPED_TRACE (entry.renderName);
        const auto renderFile = workFolder().getChildFile (juce::String ("render-") + entry.renderName + ".wav");
        juce::ChildProcess renderer;
        ASSERT_TRUE (renderer.start (
            juce::StringArray { MOVANTA_RENDER_PROGRAM, "--input", inputFile.getFullPathName(), "--output",
                                renderFile.getFullPathName(), "--bits", "32", "--mode", "loop", "--time-to-peak", "2",
                                "--mic", entry.renderName, "--block-size", juce::String (hostBlockSize) }));
        const auto rendererSaid = renderer.readAllProcessOutput();
        ASSERT_EQ (renderer.getExitCode(), 0u) << rendererSaid;
        const auto rendered = readWav (renderFile);
        ASSERT_EQ (rendered.getNumChannels(), 2);
        ASSERT_EQ (rendered.getNumSamples(), length);

        auto lv2 = movanta::test::loadBuiltLv2Bundle (rate, hostBlockSize);
        auto vst3 = movanta::test::loadBuiltBundle (rate, hostBlockSize);
        ASSERT_NE (lv2, nullptr);
        ASSERT_NE (vst3, nullptr);
        const auto throughLv2 = renderThroughHost (*lv2, input, entry.micType);
        const auto throughVst3 = renderThroughHost (*vst3, input, entry.micType);
        writeFloatWav (workFolder().getChildFile (juce::String ("lv2-") + entry.renderName + ".wav"), throughLv2);
        writeFloatWav (workFolder().getChildFile (juce::String ("vst3-") + entry.renderName + ".wav"), throughVst3);

        // The pass is heard: the comparison is not one of silences.
        EXPECT_GT (rendered.getMagnitude (0, length), 0.05f);

        const float lv2ToVst3 = largestDifference (throughLv2, throughVst3);
        const float lv2ToRenderer = largestDifference (throughLv2, rendered);
        const float vst3ToRenderer = largestDifference (throughVst3, rendered);
        const std::string suffix = std::string ("_") + entry.renderName;
        RecordProperty ("largest_difference_lv2_vst3" + suffix, juce::String (lv2ToVst3).toStdString());
        RecordProperty ("largest_difference_lv2_renderer" + suffix, juce::String (lv2ToRenderer).toStdString());
        RecordProperty ("largest_difference_vst3_renderer" + suffix, juce::String (vst3ToRenderer).toStdString());
        EXPECT_EQ (lv2ToVst3, 0.0f);
        EXPECT_EQ (lv2ToRenderer, 0.0f);
        EXPECT_EQ (vst3ToRenderer, 0.0f);
    }
}
