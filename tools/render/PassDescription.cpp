/*
 * Puts a render's settings into words twice: a short line for the plot title and a full listing
 * for the output file's comment. Both share helpers for the source name, speed, microphone and
 * mode, so the two texts word these the same way. Each control is fetched from settings.raw by its
 * parameter id and formatted by the text helpers. When settings.metric is set, speed, temperature
 * and distance switch to metric units.
 */
#include "PassDescription.h"

#include "OptionTable.h"
#include "dsp/ParameterScale.h"
#include "text/MicTypeText.h"
#include "text/InverseScale.h"
#include "text/NumberText.h"
#include "text/ValueText.h"

namespace movanta::render
{
namespace
{
std::string sourceName (const RenderSettings& settings)
{
    switch (settings.source)
    {
        case SourceKind::file:
            // Only '/' separates folders; with none, find_last_of returns npos and npos + 1 wraps
            // to 0, so the whole path is kept. "takes/car.wav" gives "car.wav".
            return settings.inputPath.substr (settings.inputPath.find_last_of ('/') + 1);
        case SourceKind::sine:
            // numberText drops trailing zeros, so 440 gives "sine 440 Hz".
            return "sine " + numberText (settings.frequencyHz) + " Hz";
        case SourceKind::buzz:
            return "buzz " + numberText (settings.frequencyHz) + " Hz";
        case SourceKind::noise:
            return "noise";
    }
    // Reached only for a value outside the listed kinds, giving an empty name.
    return {};
}

std::string speedText (const RenderSettings& settings)
{
    const double mph = sourceSpeedMph (settings.raw ("sourceSpeed"));
    // One decimal in either unit.
    return settings.metric ? text::fixed (text::kmhFromMph (mph), 1) + " km/h" : text::fixed (mph, 1) + " mph";
}

// The name the plug-in's list shows for the entry on the bus it renders to: the renderer gives each
// multichannel entry its own format, so "5.1", never "5.1 (ORTF fallback)".
std::string micName (const RenderSettings& settings)
{
    // The format passed is the entry's own, so a multichannel entry never shows a fallback suffix.
    return text::micTypeText (settings.micType, dsp::entryFormat (settings.micType));
}

std::string modeText (const RenderSettings& settings)
{
    // The TimeMode value indexes the "mode" option's choices, so the enum's order must match the
    // table's. back() takes the last spelling listed for that choice, not the canonical first one.
    std::string mode = findOption (choiceOptions(), "mode")->choices[static_cast<size_t> (settings.timeMode)].back();
    if (settings.timeMode == TimeMode::loop)
        mode += " x" + std::to_string (settings.passes);
    return mode;
}
} // namespace

std::string passDescription (const RenderSettings& settings)
{
    // The closest distance gets 1 decimal in metric and 0 in imperial; time to peak always gets 2
    // decimals.
    return sourceName (settings) + " at " + speedText (settings) + ", closest "
           + text::micDistanceText (settings.raw ("micDistance"), settings.metric ? 1 : 0) + " at "
           + text::fixed (timeToPeakSecondsFromRaw (settings.raw ("timeToPeak")), 2) + " s, " + micName (settings)
           + ", " + (settings.directionFlipped ? "right to left" : "left to right") + ", " + modeText (settings);
}

std::string passSettingsText (const RenderSettings& settings, double sampleRate)
{
    const double fahrenheit = temperatureFahrenheit (settings.raw ("temperature"));
    // Metric converts to Celsius at 1 decimal; otherwise the plug-in's own temperature text is
    // used unchanged.
    const std::string temperature = settings.metric ? text::fixed (text::celsiusFromFahrenheit (fahrenheit), 1) + " "
                                                          + text::degreeSign + "C"
                                                    : text::temperatureText (settings.raw ("temperature"));
    std::string description = "Movanta pass of " + sourceName (settings) + ": speed " + speedText (settings)
                              + ", acceleration " + text::accelerationText (settings.raw ("acceleration")) + " x 0.2 g"
                              + ", attenuation " + text::distanceAttText (settings.raw ("distanceAtt"))
                              + " per doubling" + ", air EQ " + text::percentText (settings.raw ("airEq"))
                              + ", temperature " + temperature + ", humidity "
                              + text::percentText (settings.raw ("humidity")) + ", closest distance "
                              + text::micDistanceText (settings.raw ("micDistance"), settings.metric ? 1 : 0)
                              + ", mic rotation " + text::micRotationText (settings.raw ("micRotation"))
                              + ", time to peak "
                              + text::fixed (timeToPeakSecondsFromRaw (settings.raw ("timeToPeak")), 2) + " s"
                              + ", gain " + text::gainText (settings.raw ("gain")) + "; microphone "
                              + micName (settings) + "; direction "
                              + (settings.directionFlipped ? "right to left" : "left to right") + "; mode "
                              + modeText (settings);
    // Timecode mode always lists its start, even 0; other modes list it only when it is nonzero.
    if (settings.timeMode == TimeMode::timecode || settings.startSeconds != 0.0)
        description += ", start " + numberText (settings.startSeconds) + " s";
    // The rate gets no decimals: 48000 and 512 give "48000 Hz, blocks of 512".
    return description + "; " + text::fixed (sampleRate, 0) + " Hz, blocks of " + std::to_string (settings.blockSize);
}
} // namespace movanta::render
