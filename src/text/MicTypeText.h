#pragma once

#include "dsp/OutputFormat.h"

#include <string>

// The microphone list's entries as the window names them: what is heard on the current output bus.
// On a stereo bus the multichannel entries read "5.1 (ORTF fallback)" and so on, as they always
// have; on a bus that carries an entry's format the entry reads its bare name ("5.1"), and a
// multichannel entry of another format says which one it renders ("FOA (as 5.1)"). The stereo and
// mono entries, and the binaural one after them, read the same on every bus.
namespace movanta::text
{
inline constexpr int micTypeCount = 13;

std::string micTypeText (int micType, dsp::OutputFormat busFormat);

// "5.1", "7.1", "FOA", "SOA", "TOA"; "Stereo" for the stereo pair.
std::string outputFormatName (dsp::OutputFormat format);
} // namespace movanta::text
