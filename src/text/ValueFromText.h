#pragma once

#include <optional>
#include <string>

// Raw 0..1 values from the texts a user types for a parameter in the host: the inverse of the host
// texts. Each reads what the plug-in shows, with or without its unit, and the other unit system's
// spelling where the quantity has one; the value is limited to the parameter's range. A text
// without a number gives no value, and the caller keeps the parameter's default.
namespace movanta::text
{
std::optional<float> distanceAttFromText (const std::string& text);  // "3.0 dB"
std::optional<float> percentFromText (const std::string& text);      // "65.0 %", "100.0 % Wet"
std::optional<float> temperatureFromText (const std::string& text);  // "68.0 °F", "20 °C", "20 C", "20 degC"
std::optional<float> micRotationFromText (const std::string& text);  // "-90.0 °", "-90 deg"
std::optional<float> gainFromText (const std::string& text);         // "-6.0 dB", "-inf dB"
std::optional<float> sourceSpeedFromText (const std::string& text);  // "50.0" (mph), "80.5 km/h"
std::optional<float> accelerationFromText (const std::string& text); // "-2.5"
std::optional<float> micDistanceFromText (const std::string& text);  // "10.0 ft", "3.1 m"
std::optional<float> sourceHeightFromText (const std::string& text); // "1.6 ft", "0.5 m"
std::optional<float> micHeightFromText (const std::string& text);    // "5.0 ft", "1.5 m"

// "0:05.00" (the host text), "5 s", the window's timecode "00:00:05;00" (24 frames a second) and
// its film footage "7 ft 08 fr" (16 frames a foot).
std::optional<float> timeToPeakFromText (const std::string& text);
} // namespace movanta::text
