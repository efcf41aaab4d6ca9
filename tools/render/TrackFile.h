#pragma once

#include "TrackRow.h"
#include "dsp/PassRecorder.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The ground truth of one output over time, one CSV row per track point, as the engine's per-sample
// solve found it: when the sound arrives, where on the line and how far away it was emitted, the
// direction the microphone hears it from, the radial velocity, the Doppler factor and the distance
// gain. Rows where no pass runs (the engine waits for signal) carry only their time. Streamed, so a
// track of any length needs the same memory.
namespace movanta::render
{
class TrackFile
{
public:
    // Writes the header; throws RenderError when the file cannot be written.
    TrackFile (const std::string& path, const std::string& shownName, double sampleRate);

    // The points of one block; `passStarts` holds every pass started so far, so each point is given
    // the number of the pass it belongs to.
    void write (const std::vector<dsp::TrackPoint>& points, const std::vector<dsp::PassStart>& passStarts);

    // Throws RenderError when anything failed to reach the file.
    void close();

private:
    std::ofstream stream;
    std::string shown;
    TrackRows rows;
    std::string text; // one block's rows
};
} // namespace movanta::render
