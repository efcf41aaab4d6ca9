#include "dsp/SurroundPanner.h"

#include "dsp/Units.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace movanta::dsp
{
namespace
{
constexpr double degrees = pi / 180.0;

// The directional loudspeakers of a layout sorted by azimuth, with the inverse of the matrix of
// each adjacent pair's unit vectors (the last pair wraps round behind the listener), so that a
// sample's gains cost one search over a few angles and a 2 x 2 product.
struct PairTable
{
    struct Pair
    {
        int first = 0, second = 0; // channels
        double startAzimuth = 0.0; // the first loudspeaker's azimuth
        double inverse[2][2] {};   // rows: the gains from (x, y) = (cos, sin) of the angle
    };

    std::array<Pair, largestSpeakerCount> pairs {};
    int count = 0;

    explicit PairTable (const SpeakerLayout& layout)
    {
        std::array<int, largestSpeakerCount> order {};
        for (int channel = 0; channel < layout.count; ++channel)
            if (channel != layout.lfeChannel)
                order[static_cast<size_t> (count++)] = channel;
        const auto azimuthOf = [&layout] (int channel) { return layout.azimuth[static_cast<size_t> (channel)]; };
        for (int i = 1; i < count; ++i) // insertion sort: a handful of loudspeakers
            for (int j = i;
                 j > 0 && azimuthOf (order[static_cast<size_t> (j)]) < azimuthOf (order[static_cast<size_t> (j - 1)]);
                 --j)
                std::swap (order[static_cast<size_t> (j)], order[static_cast<size_t> (j - 1)]);

        for (int i = 0; i < count; ++i)
        {
            auto& pair = pairs[static_cast<size_t> (i)];
            pair.first = order[static_cast<size_t> (i)];
            pair.second = order[static_cast<size_t> ((i + 1) % count)];
            pair.startAzimuth = azimuthOf (pair.first);
            const double x1 = std::cos (azimuthOf (pair.first)), y1 = std::sin (azimuthOf (pair.first));
            const double x2 = std::cos (azimuthOf (pair.second)), y2 = std::sin (azimuthOf (pair.second));
            const double determinant = x1 * y2 - y1 * x2;
            pair.inverse[0][0] = y2 / determinant;
            pair.inverse[0][1] = -x2 / determinant;
            pair.inverse[1][0] = -y1 / determinant;
            pair.inverse[1][1] = x1 / determinant;
        }
    }

    // The pair whose arc holds the angle: the last one whose first loudspeaker is at or left of it,
    // or the rear pair (from the rightmost loudspeaker round to the leftmost) beyond either end.
    const Pair& pairFor (double angle) const noexcept
    {
        int index = count - 1;
        for (int i = 0; i < count; ++i)
            if (pairs[static_cast<size_t> (i)].startAzimuth <= angle)
                index = i;
        return pairs[static_cast<size_t> (index)];
    }
};

const SpeakerLayout fivePointOne { 6,
                                   3,
                                   { -30.0 * degrees, 30.0 * degrees, 0.0, 0.0, -110.0 * degrees, 110.0 * degrees } };
const SpeakerLayout sevenPointOne { 8,
                                    3,
                                    { -30.0 * degrees, 30.0 * degrees, 0.0, 0.0, -90.0 * degrees, 90.0 * degrees,
                                      -135.0 * degrees, 135.0 * degrees } };
const PairTable fivePointOnePairs { fivePointOne };
const PairTable sevenPointOnePairs { sevenPointOne };
} // namespace

const SpeakerLayout& speakerLayout (OutputFormat format) noexcept
{
    return format == OutputFormat::surround71 ? sevenPointOne : fivePointOne;
}

double wrappedAngle (double angle) noexcept
{
    const double wrapped = std::remainder (angle, 2.0 * pi);
    return wrapped <= -pi ? wrapped + 2.0 * pi : wrapped;
}

SpeakerGains pairwisePanGains (OutputFormat format, double angle) noexcept
{
    const auto& table = format == OutputFormat::surround71 ? sevenPointOnePairs : fivePointOnePairs;
    const double wrapped = wrappedAngle (angle);
    const double x = std::cos (wrapped), y = std::sin (wrapped);
    const auto& pair = table.pairFor (wrapped);

    // Within the pair's arc both gains are >= 0; rounding at its ends may leave a last-bit negative.
    const double g1 = std::max (0.0, pair.inverse[0][0] * x + pair.inverse[0][1] * y);
    const double g2 = std::max (0.0, pair.inverse[1][0] * x + pair.inverse[1][1] * y);
    const double norm = std::sqrt (g1 * g1 + g2 * g2);

    SpeakerGains gains {};
    gains[static_cast<size_t> (pair.first)] = g1 / norm;
    gains[static_cast<size_t> (pair.second)] = g2 / norm;
    return gains;
}
} // namespace movanta::dsp
