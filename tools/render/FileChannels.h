#pragma once

#include "dsp/OutputFormat.h"

#include <array>
#include <string>
#include <vector>

// How a rendered format's channels go into a file: which of the processor's buffer channels each
// file channel takes, and what the file says about them. Files keep the order their formats
// define, which differs from the framework's buffer order:
//   5.1: L R C LFE Ls Rs, WAVE_FORMAT_EXTENSIBLE channel mask 0x60F (the surrounds as side left/right)
//   7.1: L R C LFE Lrs Rrs Lss Rss, mask 0x63F (back left/right, then side left/right)
//   Ambisonics: AmbiX, ACN order with SN3D weights, WAVE_FORMAT_EXTENSIBLE without speaker positions
// and stereo as it always has been: left, right, a plain WAV header.
namespace movanta::render
{
struct FileChannels
{
    int count = 2;
    std::array<int, dsp::largestChannelCount> bufferChannel { 0, 1 };
    bool extensible = false;   // WAVE_FORMAT_EXTENSIBLE
    std::vector<int> speakers; // libsndfile's channel-map values, one per channel; empty: no positions
    std::string description;   // "stereo", "5.1 (6 channels)", "TOA AmbiX ACN/SN3D (16 channels)"
};

FileChannels fileChannelsFor (dsp::OutputFormat format);
} // namespace movanta::render
