#pragma once

#include <string>

// The texts of the editor's value labels and header readouts. Unlike the host texts these carry
// units and follow the window's unit system; the arithmetic keeps the same single-precision order
// so that a label and the host never disagree about the same value.
namespace movanta::text
{
// How the time-to-peak label shows its value (the persisted `guiTtpUnit`); any other number
// falls back to the timecode.
enum TimeToPeakForm
{
    timeToPeakAsTimecode = 0,
    timeToPeakAsSeconds = 1,
    timeToPeakAsFeetAndFrames = 2
};

std::string speedLabelText (float rawValue, bool metric);       // "50.0 mph", "80.5 km/h"
std::string temperatureLabelText (float rawValue, bool metric); // "68.0 °F", "20.0 °C"
std::string airEqLabelText (float rawValue);                    // "100.0 % Wet"

// "00:00:05;00", "5.00 s" or the film footage "7 ft 08 fr" (16 frames a foot, 24 a second).
std::string timeToPeakLabelText (float rawValue, int form);

// Header readouts: always mph and feet, whatever the window's unit system.
std::string preDelayText (float seconds);      // "0.03 s"
std::string speedMphText (float mph);          // "50.0 mph"
std::string gainChangeText (float decibels);   // "-3.0 dB"
std::string pitchChangeText (float semitones); // "1.2 semi"

// Distances along the track: "999.9 ft", then "1.0 kft" from 1000 ft on. The switch looks at the
// unrounded value, so 999.96 still reads "1000.0 ft".
std::string compactFeetText (float feet);
} // namespace movanta::text
