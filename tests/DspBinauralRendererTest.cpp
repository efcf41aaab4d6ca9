// Checks the binaural renderer as a listener meets it. No latency: a source on the right reaches the
// right ear at once, through exactly that direction's response, and the left ear the measured
// interaural delay later; a source ahead sounds the same in both ears. Smooth motion: a tone from a
// source circling the head fast bends no more than a smooth tone can, so no response or delay
// switches with a step (a click or a zipper). (The pass-level criterion, against an omni render,
// is checked through the renderer.) Switching to the head mid-pass: it starts from silence and
// replays nothing it heard when last in use.
#include "dsp/BinauralRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace movanta::dsp;

namespace
{
constexpr double rate = 48000.0;

BinauralRenderer preparedRenderer()
{
    BinauralRenderer renderer;
    renderer.prepare (prepareBinauralFilters (builtInHrirs(), rate));
    return renderer;
}
} // namespace

TEST (BinauralRenderer, NearEarHearsAtOnceAndFarEarTheInterauralDelayLater)
{
    auto renderer = preparedRenderer();
    const auto& filters = renderer.preparedFilters();
    const double right = M_PI / 2.0;
    const double delaySamples = filters.interauralDelay.secondsAt (right) * rate;
    ASSERT_GT (delaySamples, 20.0);

    std::vector<double> left, rightEar;
    for (int n = 0; n < 400; ++n)
    {
        float l = 0.0f, r = 0.0f;
        renderer.process (n == 0 ? 1.0f : 0.0f, right, l, r);
        left.push_back (l);
        rightEar.push_back (r);
    }
    const auto rightResponse = gridResponse (filters, 90, false);
    for (int n = 0; n < filters.taps; ++n)
        EXPECT_NEAR (rightEar[static_cast<size_t> (n)], rightResponse[static_cast<size_t> (n)], 1e-6) << n;
    for (int n = 0; n < static_cast<int> (delaySamples) - 2; ++n)
        EXPECT_EQ (left[static_cast<size_t> (n)], 0.0) << n;

    const auto leftResponse = gridResponse (filters, 90, true);
    const std::vector<double> leftAtOnce (leftResponse.begin(), leftResponse.end());
    EXPECT_NEAR (interauralDelaySeconds (left, leftAtOnce, rate) * rate, delaySamples, 0.05);
}

TEST (BinauralRenderer, SourceAheadSoundsTheSameInBothEars)
{
    auto renderer = preparedRenderer();
    for (int n = 0; n < 2000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        renderer.process (static_cast<float> (std::sin (0.37 * n) + 0.2 * std::sin (2.9 * n)), 0.0, l, r);
        ASSERT_FLOAT_EQ (l, r) << n;
    }
}

TEST (BinauralRenderer, SourceCirclingTheHeadMovesWithoutASingleStep)
{
    // A 200 Hz sine from a source circling the head at 2100 degrees per second (five times the
    // default pass's fastest turn), through every wrap of the grid, both ears' changes of role ahead
    // and behind and every step of the delay's interpolation. A smooth tone of amplitude A changes
    // its slope by at most w^2 A per sample (w = 2 pi f / rate); a step of the output, from switching
    // a response or a delay, would add its whole size to that.
    constexpr double toneHz = 200.0;
    auto renderer = preparedRenderer();
    const double turn = 2100.0 * M_PI / 180.0 / rate;
    std::vector<float> ears[2];
    for (int n = 0; n < static_cast<int> (1.5 * rate); ++n)
    {
        float l = 0.0f, r = 0.0f;
        renderer.process (static_cast<float> (std::sin (2.0 * M_PI * toneHz * n / rate)), n * turn, l, r);
        ears[0].push_back (l);
        ears[1].push_back (r);
    }
    const double w = 2.0 * M_PI * toneHz / rate;
    for (const auto& ear : ears)
    {
        double peak = 0.0, largestBend = 0.0;
        // From the moment the responses are full of the tone.
        for (size_t n = 1000; n < ear.size(); ++n)
        {
            peak = std::max (peak, std::abs (static_cast<double> (ear[n])));
            largestBend = std::max (largestBend,
                                    std::abs (static_cast<double> (ear[n]) - 2.0 * ear[n - 1] + ear[n - 2]));
        }
        EXPECT_LT (largestBend, 1.1 * w * w * peak);
        std::cout << "largest bend " << largestBend / (w * w * peak) << " of a smooth tone's\n";
    }
}

TEST (BinauralRenderer, HeadSwitchedBackInReplaysNothingFromBefore)
{
    auto renderer = preparedRenderer();
    float l = 0.0f, r = 0.0f;
    renderer.startBlock (true);
    for (int n = 0; n < 64; ++n)
        renderer.process (1.0f, M_PI / 2.0, l, r); // a loud source on the right, then another entry
    renderer.startBlock (false);
    renderer.startBlock (true);
    // Silence in: only the head's memory could sound, over the longest delay and response.
    const auto& filters = renderer.preparedFilters();
    const int span = static_cast<int> (std::ceil (filters.longestDelaySeconds * rate)) + filters.taps;
    double loudest = 0.0;
    for (int n = 0; n < span; ++n)
    {
        renderer.process (0.0f, M_PI / 2.0, l, r);
        loudest = std::max ({ loudest, std::abs (static_cast<double> (l)), std::abs (static_cast<double> (r)) });
    }
    EXPECT_EQ (loudest, 0.0);
}
