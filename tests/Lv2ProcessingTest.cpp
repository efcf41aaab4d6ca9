// Runs the built LV2 through the LV2 host as a demanding host does: common sample rates with block
// sizes from 1 to 4096, block sizes changing every block in each time mode, and every parameter
// automated with random (also out-of-range) values. The output must stay finite and bounded.
#include "FrameworkAssertions.h"
#include "HostedBlockRunner.h"
#include "HostedLv2Plugin.h"

#include <gtest/gtest.h>

using movanta::test::BlockRunner;
using movanta::test::loadBuiltLv2Bundle;
using movanta::test::outputBound;

// The automation goes out of range on purpose; the framework's LV2 host clamps such values to the
// declared 0..1 before they reach the plug-in, and reports each in its debug diagnostics.
using HostClampsOutOfRangeValues = movanta::test::ScopedFrameworkAssertionsAllowed;

TEST (Lv2Processing, SampleRatesAndBlockSizesUnderAutomation)
{
    HostClampsOutOfRangeValues clamped;
    auto plugin = loadBuiltLv2Bundle (44100.0, 4096);
    ASSERT_NE (plugin, nullptr);
    movanta::test::setSettings (*plugin, { { "guiTimeMode", 1 } });
    BlockRunner runner { *plugin };

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int blockSize : { 1, 7, 64, 512, 4096 })
        {
            plugin->setRateAndBufferSizeDetails (rate, blockSize);
            plugin->prepareToPlay (rate, blockSize);
            const int total = static_cast<int> (0.1 * rate);
            for (int done = 0; done < total; done += blockSize)
                runner.process (blockSize, done % (16 * blockSize) == 0);
            plugin->releaseResources();
            ASSERT_TRUE (runner.allFinite) << rate << " Hz, " << blockSize;
            ASSERT_LE (runner.largest, outputBound) << rate << " Hz, " << blockSize;
        }
}

TEST (Lv2Processing, BlockSizeChangingEveryBlockInEachTimeMode)
{
    HostClampsOutOfRangeValues clamped;
    auto plugin = loadBuiltLv2Bundle (48000.0, 4096);
    ASSERT_NE (plugin, nullptr);
    for (int mode : { 0, 1, 2 })
    {
        movanta::test::setSettings (*plugin, { { "guiTimeMode", mode }, { "guiMicType", mode * 3 } });
        plugin->prepareToPlay (48000.0, 4096);
        BlockRunner runner { *plugin };
        std::uniform_int_distribution<int> size (1, 4096);
        for (int block = 0; block < 300; ++block)
            runner.process (size (runner.random), true);
        plugin->releaseResources();
        EXPECT_TRUE (runner.allFinite) << "mode " << mode;
        EXPECT_LE (runner.largest, outputBound) << "mode " << mode;
    }
}
