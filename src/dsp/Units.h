#pragma once

namespace movanta::dsp
{
// The engine works in SI units; display units appear only at its edges.
inline constexpr double speedOfSound = 330.0; // m/s, fixed: temperature only shapes air absorption
inline constexpr double metresPerSecondPerMph = 0.44704;
inline constexpr double feetPerMetre = 3.28084;
inline constexpr double metresPerSecondSquaredPerUnit = 1.962; // one acceleration unit is 0.2 g
inline constexpr double pi = 3.14159265358979323846;
} // namespace movanta::dsp
