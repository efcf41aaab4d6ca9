#pragma once

#include <cstddef>
#include <vector>

namespace movanta::dsp
{
// A measured set's head-related impulse responses in the horizontal plane, as measured: one pair
// (left ear, right ear) per direction. Directions are the microphone stage's angle in degrees (0
// ahead, positive to the right, within (-180, 180]) in ascending order; responses are stored one
// direction after the other, `length` samples each, at the measurement's own rate.
struct HorizontalHrirs
{
    double sampleRate = 44100.0;
    int length = 0;
    std::vector<double> azimuthDegrees;
    std::vector<float> left;
    std::vector<float> right;

    int directionCount() const noexcept { return static_cast<int> (azimuthDegrees.size()); }
    const float* leftResponse (int direction) const noexcept
    {
        return left.data() + static_cast<std::size_t> (direction) * static_cast<std::size_t> (length);
    }
    const float* rightResponse (int direction) const noexcept
    {
        return right.data() + static_cast<std::size_t> (direction) * static_cast<std::size_t> (length);
    }
};

// The built-in set: the MIT Media Lab's KEMAR measurements (normal pinna, 1994, by Bill Gardner
// and Keith Martin), 72 directions 5 degrees apart at 44.1 kHz, compiled into the plug-in.
const HorizontalHrirs& builtInHrirs();
} // namespace movanta::dsp
