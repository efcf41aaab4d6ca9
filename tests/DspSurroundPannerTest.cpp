// Checks the pairwise constant-power panner of the 5.1 and 7.1 layouts as a mixer hears it: over a
// full turn the squared gains sum to one (the level never moves), the velocity vector of the
// loudspeakers points exactly at the source, only the two loudspeakers around the source play and
// the LFE never does; a source on a loudspeaker plays from it alone, a source halfway between two
// plays from both equally, and angles beyond half a turn wrap round.
#include "dsp/SurroundPanner.h"
#include "dsp/Units.h"
#include "support/Angles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace movanta::dsp;

using movanta::test::degrees;

namespace
{
struct LayoutCase
{
    const char* name;
    OutputFormat format;
    int count;
    double azimuthsDegrees[8]; // the LFE's entry is unused
};

const LayoutCase layouts[] = {
    { "5.1", OutputFormat::surround51, 6, { -30, 30, 0, 0, -110, 110 } },
    { "7.1", OutputFormat::surround71, 8, { -30, 30, 0, 0, -90, 90, -135, 135 } },
};

// Angular distance, within [0, pi].
double separation (double a, double b) { return std::abs (wrappedAngle (a - b)); }
} // namespace

TEST (SurroundPanner, ConstantPowerAndExactDirectionOverAFullTurn)
{
    for (const auto& layout : layouts)
    {
        SCOPED_TRACE (layout.name);
        const auto& speakers = speakerLayout (layout.format);
        ASSERT_EQ (speakers.count, layout.count);
        for (int k = 0; k < layout.count; ++k)
            if (k != 3)
                EXPECT_NEAR (speakers.azimuth[static_cast<size_t> (k)], layout.azimuthsDegrees[k] * degrees, 1e-15);

        double worstPower = 0.0, worstDirection = 0.0;
        for (int step = -1800; step <= 1800; ++step)
        {
            const double angle = step * 0.1 * degrees;
            const auto gains = pairwisePanGains (layout.format, angle);

            double power = 0.0, x = 0.0, y = 0.0;
            int playing = 0;
            for (int k = 0; k < largestSpeakerCount; ++k)
            {
                const double g = gains[static_cast<size_t> (k)];
                ASSERT_GE (g, 0.0) << step;
                if (k >= layout.count || k == 3)
                {
                    ASSERT_EQ (g, 0.0) << "channel " << k << " at " << step * 0.1;
                    continue;
                }
                power += g * g;
                x += g * std::cos (layout.azimuthsDegrees[k] * degrees);
                y += g * std::sin (layout.azimuthsDegrees[k] * degrees);
                if (g > 0.0)
                {
                    ++playing;
                    // A loudspeaker plays only if no other lies between it and the source.
                    for (int other = 0; other < layout.count; ++other)
                        if (other != k && other != 3)
                        {
                            const double a = layout.azimuthsDegrees[other] * degrees;
                            const double own = layout.azimuthsDegrees[k] * degrees;
                            const bool between = separation (a, angle) > 1e-9
                                                 && std::abs (separation (own, a) + separation (a, angle)
                                                              - separation (own, angle))
                                                        < 1e-9;
                            EXPECT_FALSE (between)
                                << "channel " << k << " plays past channel " << other << " at " << step * 0.1;
                        }
                }
            }
            ASSERT_LE (playing, 2) << step;
            worstPower = std::max (worstPower, std::abs (power - 1.0));
            worstDirection = std::max (worstDirection, separation (std::atan2 (y, x), angle));
        }
        EXPECT_LT (worstPower, 1e-12);
        EXPECT_LT (worstDirection, 1e-9);
    }
}

TEST (SurroundPanner, ALoudspeakersOwnDirectionAndTheMiddleOfAPair)
{
    struct Case
    {
        OutputFormat format;
        double angleDegrees;
        int first, second; // channels; the same twice for one loudspeaker alone
    };
    const Case cases[] = {
        { OutputFormat::surround51, 0.0, 2, 2 },    { OutputFormat::surround51, -30.0, 0, 0 },
        { OutputFormat::surround51, 110.0, 5, 5 },  { OutputFormat::surround51, -15.0, 0, 2 },
        { OutputFormat::surround51, 180.0, 4, 5 },  { OutputFormat::surround51, 70.0, 1, 5 },
        { OutputFormat::surround71, 90.0, 5, 5 },   { OutputFormat::surround71, -135.0, 6, 6 },
        { OutputFormat::surround71, -112.5, 4, 6 }, { OutputFormat::surround71, 180.0, 6, 7 },
        { OutputFormat::surround71, 60.0, 1, 5 },   { OutputFormat::surround71, -180.0, 6, 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.angleDegrees);
        const auto gains = pairwisePanGains (c.format, c.angleDegrees * degrees);
        const double expected = c.first == c.second ? 1.0 : std::sqrt (0.5);
        EXPECT_NEAR (gains[static_cast<size_t> (c.first)], expected, 1e-12);
        EXPECT_NEAR (gains[static_cast<size_t> (c.second)], expected, 1e-12);
        double others = 0.0;
        for (int k = 0; k < largestSpeakerCount; ++k)
            if (k != c.first && k != c.second)
                others += std::abs (gains[static_cast<size_t> (k)]);
        EXPECT_EQ (others, 0.0);
    }
}

TEST (SurroundPanner, AnglesBeyondHalfATurnWrap)
{
    for (const auto format : { OutputFormat::surround51, OutputFormat::surround71 })
        for (const double angle : { 190.0, -200.0, 250.0, 370.0, -540.0 })
        {
            const auto wrapped = pairwisePanGains (format, (angle - 360.0 * std::round (angle / 360.0)) * degrees);
            const auto given = pairwisePanGains (format, angle * degrees);
            for (int k = 0; k < largestSpeakerCount; ++k)
                EXPECT_NEAR (given[static_cast<size_t> (k)], wrapped[static_cast<size_t> (k)], 1e-12) << angle;
        }
    EXPECT_DOUBLE_EQ (wrappedAngle (-pi), pi);
    EXPECT_NEAR (wrappedAngle (1.5 * pi), -0.5 * pi, 1e-15);
}
