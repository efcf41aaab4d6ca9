#pragma once

namespace movanta::dsp
{
// In Signal mode a pass ends after this long of quiet output past the closest approach, so the next
// sound starts a new pass.
inline constexpr double rearmQuietSeconds = 1.0;

// The motion time from which quiet output counts towards the re-arm: the closest approach, as a
// pass is then over once its sound has died away. A source that starts so far away that its first
// sound arrives later than a quiet second after the closest approach (only one faster than sound on
// average can) would re-arm before anything of it is heard, again and again; its quiet counts from
// that first arrival instead.
inline double quietCountStartSeconds (double timeToPeakSeconds, double firstArrivalSeconds) noexcept
{
    return firstArrivalSeconds >= timeToPeakSeconds + rearmQuietSeconds ? firstArrivalSeconds : timeToPeakSeconds;
}
} // namespace movanta::dsp
