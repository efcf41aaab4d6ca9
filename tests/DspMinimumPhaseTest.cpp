// Checks the minimum-phase construction against the textbook fact it rests on: a causal response
// whose zeros lie outside the unit circle has the same magnitude as the one with those zeros
// reflected inside, and that one is the minimum-phase response. So from the magnitude of
// -0.5 + z^-1 (zero at z = 2) the construction must give 1 - 0.5 z^-1, and from the magnitude of a
// response that is already minimum phase, the response itself. A head's level cues then keep their
// spectrum, and its energy comes at once.
#include "dsp/MinimumPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace movanta::dsp;

namespace
{
std::vector<double> logMagnitudeOf (const std::vector<double>& response, int size)
{
    std::vector<double> result (static_cast<size_t> (size / 2 + 1));
    for (size_t k = 0; k < result.size(); ++k)
    {
        std::complex<double> sum;
        for (size_t n = 0; n < response.size(); ++n)
            sum += response[n] * std::polar (1.0, -2.0 * M_PI * static_cast<double> (k * n) / size);
        result[k] = std::log (std::abs (sum));
    }
    return result;
}
} // namespace

TEST (MinimumPhase, ReflectsZerosInsideTheUnitCircleAndKeepsAMinimumPhaseResponse)
{
    struct Case
    {
        const char* name;
        std::vector<double> response;
        std::vector<double> expected;
    };
    const Case cases[] = {
        { "zero at z = 2", { -0.5, 1.0 }, { 1.0, -0.5, 0.0, 0.0 } },
        { "zeros at 0.5 and -0.8 (already minimum phase)", { 1.0, 0.3, -0.4 }, { 1.0, 0.3, -0.4, 0.0 } },
        { "zeros at 0.5 and 1/0.8: the second reflected", { -0.8, 1.4, -0.5 }, { 1.0, -1.3, 0.4, 0.0 } },
    };
    for (const auto& c : cases)
    {
        const auto result = minimumPhaseResponse (logMagnitudeOf (c.response, 256), 4);
        for (size_t n = 0; n < c.expected.size(); ++n)
            EXPECT_NEAR (result[n], c.expected[n], 1e-9) << c.name << ", sample " << n;
    }
}
