// Checks the ground's three controls automated through the built VST3 and LV2 as a host plays them:
// a tone through the default pass while the Ground choice steps through Off, the grounds and back,
// and the two heights jump every few blocks. No output sample may be non-finite, and around every
// switch of the ground no sample-to-sample step may be larger than the steps of the same stretch
// played with each of the grounds throughout: a reflection that appeared, vanished or changed its
// filter at once would step by a large part of the tone's amplitude, a click a user hears.
#include "HostedFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// Named, not anonymous: the host test programs compile their sources as one unit.
namespace ground_automation
{
using movanta::test::parameterOf;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 600; // 6.4 s: the closest approach of the default pass comes at 5 s
constexpr int groundIndex = 11, sourceHeightIndex = 12, micHeightIndex = 13;

float groundValue (int choice) { return static_cast<float> (choice) / 7.0f; }

// The ground chosen from each block on (Off, Hard, Grass, Off, Asphalt, Snow near the closest
// approach, Off).
const std::map<int, int> groundSwitches { { 60, 7 }, { 150, 3 }, { 240, 0 }, { 300, 6 }, { 420, 1 }, { 520, 0 } };

// Plays four cycles of a tone in every block; `automate` moves the controls before the blocks where
// they change. Returns the left channel.
std::vector<float> play (juce::AudioPluginInstance& plugin, int steadyGround, bool automate)
{
    parameterOf (plugin, groundIndex)->setValueNotifyingHost (groundValue (steadyGround));
    plugin.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<float> left;
    for (int block = 0; block < blocks; ++block)
    {
        if (automate)
        {
            if (const auto found = groundSwitches.find (block); found != groundSwitches.end())
                parameterOf (plugin, groundIndex)->setValueNotifyingHost (groundValue (found->second));
            if (block % 7 == 3)
            {
                parameterOf (plugin, sourceHeightIndex)
                    ->setValueNotifyingHost (static_cast<float> ((block * 37) % 100) / 99.0f);
                parameterOf (plugin, micHeightIndex)
                    ->setValueNotifyingHost (static_cast<float> ((block * 53) % 100) / 99.0f);
            }
        }
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = 0.5f * static_cast<float> (std::sin (2.0 * M_PI * 4.0 * i / blockSize));
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        plugin.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    plugin.releaseResources();
    return left;
}

float largestStep (const std::vector<float>& out, int fromBlock, int toBlock)
{
    float largest = 0.0f;
    for (int n = std::max (fromBlock * blockSize, 1); n < toBlock * blockSize; ++n)
        largest = std::max (largest, std::abs (out[static_cast<size_t> (n)] - out[static_cast<size_t> (n - 1)]));
    return largest;
}
} // namespace ground_automation

TEST (HostedGroundAutomation, SwitchingGroundsAndMovingHeightsNeverClicks)
{
    using namespace ground_automation;
    for (const auto& format : movanta::test::hostedFormats)
    {
        SCOPED_TRACE (format.name);
        auto plugin = format.load (ground_automation::sampleRate, ground_automation::blockSize);
        ASSERT_NE (plugin, nullptr);
        ASSERT_NE (parameterOf (*plugin, groundIndex), nullptr);
        ASSERT_NE (parameterOf (*plugin, sourceHeightIndex), nullptr);
        ASSERT_NE (parameterOf (*plugin, micHeightIndex), nullptr);

        std::vector<std::vector<float>> steady;
        for (const int ground : { 0, 7, 3, 6, 1 })
            steady.push_back (play (*plugin, ground, false));
        const auto automated = play (*plugin, 0, true);

        EXPECT_TRUE (std::all_of (automated.begin(), automated.end(), [] (float s) { return std::isfinite (s); }));
        for (const auto& [block, ground] : groundSwitches)
        {
            float steadyLargest = 0.0f;
            for (const auto& run : steady)
                steadyLargest = std::max (steadyLargest, largestStep (run, block, block + 10));
            EXPECT_GT (steadyLargest, 0.001f) << "block " << block;
            EXPECT_LE (largestStep (automated, block, block + 10), 1.05f * steadyLargest)
                << "ground " << ground << " from block " << block;
        }
    }
}
