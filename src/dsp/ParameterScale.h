#pragma once

#include "dsp/RawValue.h"

// The physical quantity behind each raw 0..1 parameter, in single precision and in one order of
// operations. The engine, the host texts and the editor's labels all take it from here, so what
// the plug-in shows is exactly what it does.
namespace movanta
{
inline float sourceSpeedMph (float rawValue) noexcept
{
    const float x = clampUnit (rawValue);
    return x * (x * (x * 500.0f));
}

inline float micDistanceFeet (float rawValue) noexcept
{
    const float x = clampUnit (rawValue);
    return (x * (x * 396.7f)) * x + 3.3f;
}

// The heights above the ground: cubic like the distance, so the low heights where the reflection
// changes most get most of the travel.
inline float sourceHeightFeet (float rawValue) noexcept
{
    const float x = clampUnit (rawValue);
    return x * (x * (x * 400.0f));
}

inline float micHeightFeet (float rawValue) noexcept
{
    const float x = clampUnit (rawValue);
    return x * (x * (x * 100.0f));
}

inline float temperatureFahrenheit (float rawValue) noexcept { return clampUnit (rawValue) * 144.0f - 22.0f; }

inline float timeToPeakSecondsFromRaw (float rawValue) noexcept { return 40.0f * clampUnit (rawValue); }

inline float micRotationDegrees (float rawValue) noexcept { return clampUnit (rawValue) * 360.0f - 180.0f; }
} // namespace movanta
