#pragma once

#include "dsp/ParameterScale.h"

#include <string>

// The texts the plug-in shows for its parameter values: in the host (generic editors, automation
// lanes) and in its own window. Raw values are the 0..1 parameter values; every formula is single
// precision in the order the product has always used, so a text never changes between versions.
namespace movanta::text
{
inline constexpr const char* degreeSign = "\u00B0"; // UTF-8 U+00B0

std::string distanceAttText (float rawValue);  // "3.0 dB"
std::string percentText (float rawValue);      // "65.0 %"  (airEq, humidity)
std::string temperatureText (float rawValue);  // "68.0 °F"
std::string micRotationText (float rawValue);  // "0.0 °"
std::string gainText (float rawValue);         // "0.0 dB", "-inf dB"
std::string sourceSpeedText (float rawValue);  // "50.0"
std::string accelerationText (float rawValue); // "0.0"
std::string timeToPeakText (float rawValue);   // "0:05.00"

// Closest distance, "10.0 ft", or "3.1 m" when units is 1 (metric).
std::string micDistanceText (float rawValue, int units);

// Heights above the ground, "1.6 ft", or "0.5 m" when units is 1 (metric).
std::string sourceHeightText (float rawValue, int units);
std::string micHeightText (float rawValue, int units);

// The ground choices' names, index 0 (Off) to 7 (Hard).
std::string groundText (int index);

// Hours:minutes:seconds;frames at 24 frames per second, "01:02:05;06". Frames truncate and never
// carry into the next second. Negative (and non-finite) times show as zero.
std::string timecodeText (float seconds);
} // namespace movanta::text
