#pragma once

#include <string>

// libsndfile gives a 4-channel WAVE_FORMAT_EXTENSIBLE file the quadraphonic channel mask when no
// channel map is set, and cannot be told that the channels have no loudspeaker positions at all.
// Ambisonic channels are not loudspeakers: once the file is complete, its mask is cleared in place.
// A file whose header is not an extensible WAV (or RF64) is left alone.
namespace movanta::render
{
void clearWavChannelMask (const std::string& path);
} // namespace movanta::render
