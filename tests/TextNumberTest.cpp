// Checks the number-to-text rule every displayed value follows: fixed decimals in the "C" locale,
// correct rounding with ties to even, the sign kept on negatives that round to zero, and the zero
// padding used by the timecode and time-to-peak texts.
#include "dsp/RawValue.h"
#include "text/NumberText.h"

#include <gtest/gtest.h>

#include <locale>
#include <limits>

using namespace movanta::text;

TEST (NumberText, FixedFollowsThePrintfRoundingAndSignRules)
{
    struct Case
    {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        { 1.25, 1, "1.2" },                               // exact tie goes to the even digit
        { 1.35, 1, "1.4" },                               // 1.35 is stored slightly above the tie
        { 0.125, 2, "0.12" },    { -0.00002, 1, "-0.0" }, // negative values keep their sign
        { 0.0, 1, "0.0" },       { 2.5, 0, "2" },         { 1234567.891, 2, "1234567.89" }, // no digit grouping
        { -119.0, 1, "-119.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fixed (c.value, c.decimals), c.expected) << c.value;
}

TEST (NumberText, FixedIgnoresTheProcessLocale)
{
    // A host may install a locale with a decimal comma and digit grouping; the texts must keep
    // their full stop and stay ungrouped.
    struct CommaDecimals : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimals));
    const auto text = fixed (12345.25, 2);
    std::locale::global (previous);
    EXPECT_EQ (text, "12345.25");
}

TEST (NumberText, ZeroPaddingAndRawValueClamping)
{
    EXPECT_EQ (zeroPadded ("5.00", 5), "05.00");
    EXPECT_EQ (zeroPadded ("12.50", 5), "12.50");
    EXPECT_EQ (zeroPadded ("100", 2), "100");
    EXPECT_EQ (integer (-12), "-12");

    EXPECT_EQ (movanta::clampUnit (1.5f), 1.0f);
    EXPECT_EQ (movanta::clampUnit (-0.5f), 0.0f);
    EXPECT_EQ (movanta::clampUnit (0.25f), 0.25f);
    EXPECT_EQ (movanta::clampUnit (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
