// Checks the binaural entry through the built VST3 as a host meets it: a saved state that says
// guiMicType 12 restores the entry (the state reads it back), and a noise pass then reaches the
// ears with the measured head's cues where the source crosses ahead and the sides: the time
// difference (cross-correlation below 1.5 kHz) zero ahead, about 0.7 ms at the sides with the nearer
// ear first; the level difference (4 to 8 kHz) zero ahead, over 10 dB at the sides with the nearer
// ear louder. The renderer's tests follow the cues over a whole pass; this one shows the bundle a
// host loads carries the head and renders it.
#include "BinauralMeasures.h"
#include "HostedPlugin.h"
#include "HostedState.h"
#include "TestRate.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using movanta::test::interauralLevelDifferenceDb;
using movanta::test::interauralTimeDifference;
using movanta::test::rate;

namespace
{
constexpr int binauralBlockSize = 512;
// The default pass in Loop mode crosses the closest point 5 s after the clock starts; the sound
// from there arrives a flight of the default 10 ft (3.05 m) later.
constexpr double heardAtClosestSeconds = 5.0 + 3.048 / 330.0;
} // namespace

TEST (HostedBinaural, RestoredEntryGivesTheHeadsCuesAheadAndAtTheSides)
{
    struct Case
    {
        float rotationRaw; // puts the source at this direction at the closest approach
        double degrees;
        double lowestTimeUs, highestTimeUs, lowestLevelDb, highestLevelDb;
    };
    const Case cases[] = {
        { 0.5f, 0.0, -20.0, 20.0, -0.5, 0.5 },
        { 0.25f, 90.0, 600.0, 720.0, 10.0, 25.0 },
        { 0.75f, -90.0, -720.0, -600.0, -25.0, -10.0 },
    };
    for (const auto& c : cases)
    {
        auto plugin = movanta::test::loadBuiltBundle (rate, binauralBlockSize);
        ASSERT_NE (plugin, nullptr);
        movanta::test::setSettings (*plugin, { { "guiTimeMode", 1 }, { "guiMicType", 12 } });
        const auto restored = movanta::test::pluginStateXml (*plugin);
        ASSERT_NE (restored, nullptr);
        EXPECT_EQ (restored->getIntAttribute ("guiMicType", -1), 12);
        movanta::test::parameterNamed (*plugin, "Mic Rotation")->setValueNotifyingHost (c.rotationRaw);
        plugin->prepareToPlay (rate, binauralBlockSize);

        std::mt19937 generator (3);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        std::vector<float> left, right;
        juce::AudioBuffer<float> buffer (2, binauralBlockSize);
        juce::MidiBuffer midi;
        while (left.size() < static_cast<size_t> ((heardAtClosestSeconds + 0.1) * rate))
        {
            for (int i = 0; i < binauralBlockSize; ++i)
            {
                const float sample = noise (generator);
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }
            plugin->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + binauralBlockSize);
            right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + binauralBlockSize);
        }
        plugin->releaseResources();

        constexpr int window = 1024;
        const auto start = static_cast<long> (heardAtClosestSeconds * rate) - window / 2;
        const double timeUs = 1e6 * interauralTimeDifference (left, right, rate, start, window);
        const double levelDb = interauralLevelDifferenceDb (left, right, rate, start, window);
        EXPECT_GE (timeUs, c.lowestTimeUs) << c.degrees;
        EXPECT_LE (timeUs, c.highestTimeUs) << c.degrees;
        EXPECT_GE (levelDb, c.lowestLevelDb) << c.degrees;
        EXPECT_LE (levelDb, c.highestLevelDb) << c.degrees;
        std::cout << c.degrees << " degrees: ITD " << timeUs << " us, ILD " << levelDb << " dB\n";
    }
}
