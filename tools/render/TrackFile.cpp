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
    stream << "time_s,sample,pass,emission_s,position_m,distance_m,azimuth_deg,radial_velocity_mps,doppler_factor,"
              "distance_gain_db\n";
    if (! stream)
        throw RenderError ("writing " + shown + " failed");
}

void TrackFile::write (const std::vector<dsp::TrackPoint>& points, const std::vector<dsp::PassStart>& passStarts)
{
    for (const auto& point : points)
    {
        while (passesBefore < passStarts.size() && passStarts[passesBefore].sample <= point.sample)
            ++passesBefore;
        stream << exactNumber (static_cast<double> (point.sample) / sampleRate) << ',' << point.sample;
        if (! point.passRunning || passesBefore == 0)
        {
            stream << ",,,,,,,,\n";
            continue;
        }
        const auto& pass = passStarts[passesBefore - 1];
        stream << ',' << passesBefore << ','
               << exactNumber (dsp::outputSecondsAt (pass, point.emissionSeconds, sampleRate)) << ','
               << exactNumber (point.positionMetres) << ',' << exactNumber (point.distanceMetres) << ','
               << exactNumber (dsp::wrappedAngle (point.azimuthRadians) * 180.0 / dsp::pi) << ','
               << exactNumber (point.radialMetresPerSecond) << ',' << exactNumber (point.dopplerFactor) << ','
               << exactNumber (point.distanceGainDb) << '\n';
    }
}

void TrackFile::close()
{
    stream.close();
    if (! stream)
        throw RenderError ("writing " + shown + " failed");
}
} // namespace movanta::render
