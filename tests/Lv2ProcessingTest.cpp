// Runs the built LV2 through the LV2 host as a demanding host does: common sample rates with block
// sizes from 1 to 4096, block sizes changing every block in each time mode, and every parameter
// automated with random (also out-of-range) values. The output must stay finite and bounded.
#include "FrameworkAssertions.h"
#include "HostedChecks.h"
#include "HostedLv2Plugin.h"

#include <gtest/gtest.h>

using movanta::test::expectFiniteAtEveryRateAndBlockSize;
using movanta::test::expectFiniteWithTheBlockSizeChangingEveryBlock;
using movanta::test::loadBuiltLv2Bundle;

// The automation goes out of range on purpose; the framework's LV2 host clamps such values to the
// declared 0..1 before they reach the plug-in, and reports each in its debug diagnostics.
using HostClampsOutOfRangeValues = movanta::test::ScopedFrameworkAssertionsAllowed;

TEST (Lv2Processing, SampleRatesAndBlockSizesUnderAutomation)
{
    HostClampsOutOfRangeValues clamped;
    auto plugin = loadBuiltLv2Bundle (44100.0, 4096);
    ASSERT_NE (plugin, nullptr);
    expectFiniteAtEveryRateAndBlockSize (*plugin, { 44100.0, 48000.0, 96000.0, 192000.0 }, 16);
}

TEST (Lv2Processing, BlockSizeChangingEveryBlockInEachTimeMode)
{
    HostClampsOutOfRangeValues clamped;
    auto plugin = loadBuiltLv2Bundle (48000.0, 4096);
    ASSERT_NE (plugin, nullptr);
    expectFiniteWithTheBlockSizeChangingEveryBlock (*plugin, 48000.0);
}
