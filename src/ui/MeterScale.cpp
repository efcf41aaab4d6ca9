/*
 * Turns a linear peak into decibels, then into a lit height, then into a count of lit segments,
 * with each step calling the one before.
 */
#include "ui/MeterScale.h"

#include <algorithm>
#include <cmath>

namespace movanta::ui
{
float meterLevelDb (float linearPeak) noexcept
{
    if (std::isnan (linearPeak))
        return -100.0f;
    const float level = std::max (std::min (linearPeak, 1.5f), 1.0e-5f);
    return std::max (20.0f * std::log10 (level), -100.0f);
}

float meterLitHeight (float linearPeak, int barHeight) noexcept
{
    const float db = meterLevelDb (linearPeak);
    // A peak of 1.0 is 0 dB, or 60 above the floor; on a 100-high bar that lights 92 × 60 / 66 ≈
    // 83.6 pixels.
    const float aboveFloor = db < -60.0f ? 0.0f : std::min (db, 6.0f) + 60.0f;
    return static_cast<float> (barHeight - 8) * aboveFloor / 66.0f;
}

bool meterSegmentLit (int segment, float litHeight) noexcept
{
    // Segment k is lit when its base at 5k lies below the lit height. For 83.6 that is segments 0
    // to 16, so 17 are lit.
    return static_cast<float> (meterSegmentPitch * segment) < litHeight;
}

int litMeterSegments (float linearPeak, int barHeight) noexcept
{
    const float litHeight = meterLitHeight (linearPeak, barHeight);
    int lit = 0;
    for (int segment = 0; segment < meterSegmentCount; ++segment)
        lit += meterSegmentLit (segment, litHeight) ? 1 : 0;
    return lit;
}
} // namespace movanta::ui
