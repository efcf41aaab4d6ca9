/*
 * Turns raw 0..1 values into host texts. Each function clamps the raw value or maps it through the
 * shared scale helpers, does the remaining arithmetic in float, and formats the result with the
 * fixed-point helper, padding fields that have a fixed width. The editor's time-to-peak label also
 * calls timecodeText.
 */
#include "text/ValueText.h"

#include "text/NumberText.h"

#include <cmath>

namespace movanta::text
{
std::string distanceAttText (float rawValue)
{
    const float x = clampUnit (rawValue);
    // The product is grouped as x * (x * 18); for x = 0.5 it gives 4.5 dB.
    return fixed (x * (x * 18.0f), 1) + " dB";
}

std::string percentText (float rawValue) { return fixed (clampUnit (rawValue) * 100.0f, 1) + " %"; }

std::string temperatureText (float rawValue)
{
    return fixed (temperatureFahrenheit (rawValue), 1) + " " + degreeSign + "F";
}

std::string micRotationText (float rawValue) { return fixed (micRotationDegrees (rawValue), 1) + " " + degreeSign; }

std::string gainText (float rawValue)
{
    const float x = clampUnit (rawValue);
    // Values at or below 0.0001 read as silence before log10 runs, so log10 never sees zero. At
    // exactly 0.0001 the formula would give 20 - 320 = -300 dB.
    if (x <= 0.0001f)
        return "-inf dB";

    const float gainDb = std::log10 (x) * 80.0f + 20.0f;
    // -119 dB corresponds to x = 10^(-139/80), about 0.018; every value up to that point also
    // reads "-inf dB".
    if (gainDb <= -119.0f)
        return "-inf dB";

    return fixed (gainDb, 1) + " dB";
}

std::string sourceSpeedText (float rawValue) { return fixed (sourceSpeedMph (rawValue), 1); }

std::string accelerationText (float rawValue) { return fixed (clampUnit (rawValue) * 20.0f - 10.0f, 1); }

std::string timeToPeakText (float rawValue)
{
    const float seconds = timeToPeakSecondsFromRaw (rawValue);
    const int minutes = static_cast<int> (seconds / 60.0f);
    const float secondsInMinute = seconds - 60.0f * static_cast<float> (minutes);
    // Example: 65.5 s gives minutes = 1 and 5.5 s remaining, which formats as "5.50" and pads to
    // five characters, "05.50", so the text is "1:05.50".
    return integer (minutes) + ":" + zeroPadded (fixed (secondsInMinute, 2), 5);
}

std::string micDistanceText (float rawValue, int units)
{
    const float feet = micDistanceFeet (rawValue);
    if (units == 1)
        return fixed (feet / 3.28084f, 1) + " m";
    return fixed (feet, 1) + " ft";
}

namespace
{
std::string lengthText (float feet, int units)
{
    if (units == 1)
        return fixed (feet / 3.28084f, 1) + " m";
    return fixed (feet, 1) + " ft";
}
} // namespace

std::string sourceHeightText (float rawValue, int units) { return lengthText (sourceHeightFeet (rawValue), units); }

std::string micHeightText (float rawValue, int units) { return lengthText (micHeightFeet (rawValue), units); }

std::string groundText (int index)
{
    constexpr const char* names[] = { "Off", "Snow", "Forest floor", "Grass", "Pasture", "Gravel", "Asphalt", "Hard" };
    // An index outside 0..7 shows "Off".
    return index >= 0 && index < 8 ? names[index] : names[0];
}

std::string timecodeText (float seconds)
{
    // Times below zero, NaN and times too large for the counters all show as a clamped value:
    // no caller passes them, but a display must never turn them into garbage or undefined casts.
    constexpr float largestSeconds = 2147483520.0f; // largest float below 2^31
    // The negated comparison also catches NaN, because every comparison with NaN is false.
    if (! (seconds > 0.0f))
        seconds = 0.0f;
    if (seconds > largestSeconds)
        seconds = largestSeconds;

    const long long whole = static_cast<long long> (seconds);
    const long long hours = whole / 3600;
    const long long minutes = (whole / 60) % 60;
    const long long secs = whole % 60;
    // Example: 3725.25 s gives 1 h, (3725 / 60) % 60 = 2 min, 5 s and 0.25 * 24 = 6 frames, so the
    // text is "01:02:05;06".
    const long long frames = static_cast<long long> ((seconds - static_cast<float> (whole)) * 24.0f);

    return zeroPadded (integer (hours), 2) + ":" + zeroPadded (integer (minutes), 2) + ":"
           + zeroPadded (integer (secs), 2) + ";" + zeroPadded (integer (frames), 2);
}
} // namespace movanta::text
