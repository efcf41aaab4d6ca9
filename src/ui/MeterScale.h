#pragma once

// The level meters' scale: a linear peak becomes decibels and then a lit height on a bar whose
// 18 segments climb in steps of 5 pixels. The scale runs from -60 dB (nothing lit) to +6 dB (the
// bar's height less 8); peaks are capped at 1.5 (+3.5 dB) before they are read.
namespace movanta::ui
{
constexpr int meterSegmentCount = 18;
constexpr int meterSegmentPitch = 5;
constexpr int meterSegmentHeight = 3;

// Peak level in dB, limited to [-100, +3.5]; a level that is not a number reads -100.
float meterLevelDb (float linearPeak) noexcept;

// Height of the lit part of a bar of the given height, in pixels from the bar's lowest segment.
float meterLitHeight (float linearPeak, int barHeight) noexcept;

// Segment 0 is the lowest.
bool meterSegmentLit (int segment, float litHeight) noexcept;

int litMeterSegments (float linearPeak, int barHeight) noexcept;
} // namespace movanta::ui
