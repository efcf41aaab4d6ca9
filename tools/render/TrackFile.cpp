/*
 * Streams one output's track to CSV. The constructor writes the header, each write call turns one
 * block of points into rows through TrackRows, and close reports any failure. Blocks must come in
 * output order, because the shared TrackRows keeps a pass count that only moves forward. The text
 * buffer is reused across blocks, so each block costs one stream write.
 */
#include "TrackFile.h"

#include "LabelRecord.h"
#include "RenderError.h"

namespace movanta::render
{
TrackFile::TrackFile (const std::string& path, const std::string& shownName, double rate)
    : stream (path, std::ios::binary | std::ios::trunc), shown (shownName), rows (rate)
{
    stream
        << "time_s,sample,pass,emission_s,position_m,distance_m,azimuth_deg,radial_velocity_mps,doppler_factor,"
           "distance_gain_db,reflected_emission_s,reflected_distance_m,reflected_doppler_factor,reflected_distance_gain_db\n";
    if (! stream)
        throw RenderError ("writing " + shown + " failed");
}

void TrackFile::write (const std::vector<dsp::TrackPoint>& points, const std::vector<dsp::PassStart>& passStarts)
{
    // One block's rows, formatted into one piece of text and written at once.
    text.clear();
    // Each field brings its own leading comma, so a row is the time, then comma-led fields.
    const auto field = [this] (double value) {
        text += ',';
        appendExactNumber (text, value);
    };
    for (const auto& point : points)
    {
        const auto row = rows.next (point, passStarts);
        appendExactNumber (text, row.timeSeconds);
        text += ',' + std::to_string (row.sample);
        // A point outside any pass keeps only time and sample; the 12 empty fields fill the other
        // columns of the 14-column header.
        if (row.pass == 0)
        {
            text += ",,,,,,,,,,,,\n";
            continue;
        }
        text += ',' + std::to_string (row.pass);
        field (row.emissionSeconds);
        field (row.positionMetres);
        field (row.distanceMetres);
        field (row.azimuthDegrees);
        field (row.radialMetresPerSecond);
        field (row.dopplerFactor);
        field (row.distanceGainDb);
        if (row.reflected)
        {
            field (row.reflectedEmissionSeconds);
            field (row.reflectedDistanceMetres);
            field (row.reflectedDopplerFactor);
            field (row.reflectedDistanceGainDb);
        }
        else
            text += ",,,,";
        text += '\n';
    }
    // The write's result is not checked here; a failure stays in the stream state and is reported
    // by close.
    stream.write (text.data(), static_cast<std::streamsize> (text.size()));
}

void TrackFile::close()
{
    // Closing flushes whatever is still buffered, so a write failure from any block surfaces here.
    stream.close();
    if (! stream)
        throw RenderError ("writing " + shown + " failed");
}
} // namespace movanta::render
