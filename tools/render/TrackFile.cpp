#include "TrackFile.h"

#include "LabelRecord.h"
#include "RenderError.h"
#include "dsp/SurroundPanner.h"
#include "dsp/Units.h"

namespace movanta::render
{
TrackFile::TrackFile (const std::string& path, const std::string& shownName, double rate)
    : stream (path, std::ios::binary | std::ios::trunc), shown (shownName), sampleRate (rate)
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
    const auto field = [this] (double value) {
        text += ',';
        appendExactNumber (text, value);
    };
    for (const auto& point : points)
    {
        while (passesBefore < passStarts.size() && passStarts[passesBefore].sample <= point.sample)
            ++passesBefore;
        appendExactNumber (text, static_cast<double> (point.sample) / sampleRate);
        text += ',' + std::to_string (point.sample);
        if (! point.passRunning || passesBefore == 0)
        {
            text += ",,,,,,,,,,,,\n";
            continue;
        }
        const auto& pass = passStarts[passesBefore - 1];
        text += ',' + std::to_string (passesBefore);
        field (dsp::outputSecondsAt (pass, point.emissionSeconds, sampleRate));
        field (point.positionMetres);
        field (point.distanceMetres);
        field (dsp::wrappedAngle (point.azimuthRadians) * 180.0 / dsp::pi);
        field (point.radialMetresPerSecond);
        field (point.dopplerFactor);
        field (point.distanceGainDb);
        if (point.reflected)
        {
            field (dsp::outputSecondsAt (pass, point.reflectedEmissionSeconds, sampleRate));
            field (point.reflectedDistanceMetres);
            field (point.reflectedDopplerFactor);
            field (point.reflectedDistanceGainDb);
        }
        else
            text += ",,,,";
        text += '\n';
    }
    stream.write (text.data(), static_cast<std::streamsize> (text.size()));
}

void TrackFile::close()
{
    stream.close();
    if (! stream)
        throw RenderError ("writing " + shown + " failed");
}
} // namespace movanta::render
