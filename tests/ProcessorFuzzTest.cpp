// A bounded, deterministic fuzz of the engine: every block gets random parameter values (also far
// outside 0..1 and non-finite), random settings (also outside their ranges), a random block size,
// random channel counts and random input, in every time mode with a random timeline. The output
// must stay finite and bounded, and nothing may crash.
#include "OutputBound.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <random>

using namespace movanta::test;

TEST (ProcessorFuzz, RandomParametersSettingsAndBlocksKeepTheOutputFiniteAndBounded)
{
    std::mt19937 random (4242);
    auto uniform = [&] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    auto anyRaw = [&] {
        switch (random() % 8)
        {
            case 0:
                return uniform (-100.0f, 100.0f);
            case 1:
                return std::numeric_limits<float>::quiet_NaN();
            case 2:
                return random() % 2 ? 0.0f : 1.0f;
            default:
                return uniform (0.0f, 1.0f);
        }
    };
    auto anySetting = [&] {
        return random() % 4 == 0 ? static_cast<int> (random() % 2001) - 1000 : static_cast<int> (random() % 13);
    };

    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0 };
    // What was judged: blocks processed (not bypassed, at least one sample) and, of those, blocks
    // whose output was not silent, so that the bound is shown to hold on sound, not on nothing.
    long judgedBlocks = 0, soundingBlocks = 0;
    for (int round = 0; round < 8; ++round)
    {
        MovantaAudioProcessor processor;
        TestPlayHead playHead;
        processor.setPlayHead (&playHead);
        const double rate = rates[round % 4];
        processor.prepareToPlay (rate, 2048);

        juce::MidiBuffer midi;
        for (int block = 0; block < 400; ++block)
        {
            // Writing the raw values directly is how a damaged state or a misbehaving host could
            // reach the engine; the framework's own setters would clamp.
            for (auto* raw :
                 { processor.distanceAttParam, processor.airEqParam, processor.temperatureParam,
                   processor.humidityParam, processor.micRotationParam, processor.gainParam, processor.sourceSpeedParam,
                   processor.accelerationParam, processor.micDistanceParam, processor.timeToPeakParam })
                if (random() % 3 == 0)
                    raw->store (anyRaw());
            processor.bypassParam->store (random() % 20 == 0 ? 1.0f : 0.0f);
            processor.guiTimeMode = random() % 5 == 0 ? anySetting() : static_cast<int> (random() % 3);
            processor.guiMicType = anySetting();
            processor.guiDirectionFlipped = random() % 2 == 0;
            if (random() % 30 == 0)
                processor.resetRequested = true;
            playHead.hasPosition = random() % 10 != 0;
            playHead.seconds = uniform (-2.0f, 100.0f);

            const int channels = 1 + static_cast<int> (random() % 3);
            const int n = static_cast<int> (random() % 2049);
            juce::AudioBuffer<float> buffer (channels, n);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (
                        ch, i, random() % 500 == 0 ? std::numeric_limits<float>::infinity() : uniform (-1.0f, 1.0f));

            const bool bypassed = processor.bypassParam->load() >= 0.5f;
            processor.processBlock (buffer, midi);
            if (bypassed || n == 0)
                continue;

            ++judgedBlocks;
            bool sounding = false;
            for (int ch = 0; ch < std::min (channels, 2); ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float s = buffer.getSample (ch, i);
                    sounding = sounding || s != 0.0f;
                    ASSERT_TRUE (std::isfinite (s) && std::abs (s) <= outputBound)
                        << "round " << round << " block " << block << " channel " << ch << " sample " << i << ": " << s;
                }
            for (auto* readout :
                 { &processor.readoutMotionTime, &processor.readoutSpeedMph, &processor.readoutGainChangeDb,
                   &processor.readoutPitchSemitones, &processor.readoutPositionFt })
                ASSERT_TRUE (std::isfinite (readout->load())) << "round " << round << " block " << block;
            soundingBlocks += sounding ? 1 : 0;
        }
    }
    std::cout << "[ measured ] " << judgedBlocks << " blocks judged, " << soundingBlocks << " of them sounding\n";
    // Of the 3200 blocks about one in twenty is bypassed; many are silent while a Signal pass
    // waits, a pass is in flight or the timeline is missing (3044 and 586 with this seed).
    EXPECT_GE (judgedBlocks, 2800);
    EXPECT_GE (soundingBlocks, 400);
}
