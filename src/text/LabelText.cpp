/*
 * Builds the editor's label texts from raw values. Each function first calls the shared
 * raw-to-physical helpers, then the fixed-point formatter, and changes only the unit or the form
 * according to the flag passed in.
 */
#include "text/LabelText.h"

#include "text/NumberText.h"
#include "text/ValueText.h"

#include <cmath>

namespace movanta::text
{
std::string speedLabelText (float rawValue, bool metric)
{
    const float mph = sourceSpeedMph (rawValue);
    if (metric)
        return fixed (mph * 1.609344f, 1) + " km/h";
    return fixed (mph, 1) + " mph";
}

std::string temperatureLabelText (float rawValue, bool metric)
{
    const float fahrenheit = temperatureFahrenheit (rawValue);
    // Celsius is derived from the float Fahrenheit value, so the metric text follows the same
    // rounding as the Fahrenheit one.
    if (metric)
        return fixed ((fahrenheit - 32.0f) / 1.8f, 1) + " " + degreeSign + "C";
    return fixed (fahrenheit, 1) + " " + degreeSign + "F";
}

std::string airEqLabelText (float rawValue) { return fixed (clampUnit (rawValue) * 100.0f, 1) + " % Wet"; }

std::string timeToPeakLabelText (float rawValue, int form)
{
    const float seconds = timeToPeakSecondsFromRaw (rawValue);

    if (form == timeToPeakAsSeconds)
        return fixed (seconds, 2) + " s";

    if (form == timeToPeakAsFeetAndFrames)
    {
        // lrint rounds half to even in the default rounding mode, as the framework's roundToInt
        // does, so an exact half frame lands on the same frame as it always has.
        const long long totalFrames = std::lrint (static_cast<double> (seconds * 24.0f));
        // Example: 5 s is 120 frames; 120 / 16 = 7 ft and 120 % 16 = 8 fr, which shows as "7 ft 08
        // fr".
        return integer (totalFrames / 16) + " ft " + zeroPadded (integer (totalFrames % 16), 2) + " fr";
    }

    // Every form value not matched above lands here, timeToPeakAsTimecode included.
    return timecodeText (seconds);
}

std::string preDelayText (float seconds) { return fixed (seconds, 2) + " s"; }

std::string speedMphText (float mph) { return fixed (mph, 1) + " mph"; }

std::string gainChangeText (float decibels) { return fixed (decibels, 1) + " dB"; }

std::string pitchChangeText (float semitones) { return fixed (semitones, 1) + " semi"; }

std::string compactFeetText (float feet)
{
    // The test uses the absolute value, so distances of -1000 ft and below also switch to kft.
    if (std::abs (feet) >= 1000.0f)
        return fixed (feet / 1000.0f, 1) + " kft";
    return fixed (feet, 1) + " ft";
}
} // namespace movanta::text
