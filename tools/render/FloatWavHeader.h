#pragma once

#include <string>

// libsndfile writes a float WAV's format chunk in 16 bytes, without the extension-size field that
// the format requires for any non-PCM data, and SoX warns about every such file ("wave header
// missing extended part of fmt chunk"). The PEAK chunk libsndfile writes just before the audio
// gives the room to add the field in place: its 2 bytes move into the format chunk and the rest
// becomes a JUNK chunk, so the audio does not move and nothing else changes. A header of any other
// shape is left alone.
namespace movanta::render
{
void completeFloatWavHeader (const std::string& path);
} // namespace movanta::render
