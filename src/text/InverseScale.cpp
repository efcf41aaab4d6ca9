/*
 * Inverts each display mapping by solving its formula for the raw value: a cube root for the cubic
 * scales, a square root for the attenuation, a power of ten for the gain and a linear solve for
 * the rest. The metric helpers multiply or divide by the same factors the display uses. The
 * functions keep no state and can be called in any order.
 */
#include "text/InverseScale.h"

#include <cmath>

namespace movanta::text
{
namespace
{
// The metric display divides by these factors (km/h per mph, feet per metre).
constexpr double kmhPerMph = 1.609344;
constexpr double feetPerMetre = 3.28084;
} // namespace

// Example: 62.5 mph gives cbrt (0.125) = 0.5.
float sourceSpeedRawFromMph (double mph) { return static_cast<float> (std::cbrt (mph / 500.0)); }

// Example: -2.5 units gives 7.5 / 20 = 0.375.
float accelerationRawFromUnits (double units) { return static_cast<float> ((units + 10.0) / 20.0); }

float micDistanceRawFromFeet (double feet)
{
    // The display's constants are single-precision floats; inverting with the same floats keeps a
    // typed "10.0 ft" on the raw value that shows "10.0 ft".
    return static_cast<float> (std::cbrt ((feet - static_cast<double> (3.3f)) / static_cast<double> (396.7f)));
}

float sourceHeightRawFromFeet (double feet) { return static_cast<float> (std::cbrt (feet / 400.0)); }

float micHeightRawFromFeet (double feet) { return static_cast<float> (std::cbrt (feet / 100.0)); }

float timeToPeakRawFromSeconds (double seconds) { return static_cast<float> (seconds / 40.0); }

float distanceAttRawFromDb (double decibelsPerDoubling)
{
    // Negative decibels are raised to 0 first, so sqrt never sees a negative argument and the
    // result is 0. Example: 4.5 dB gives sqrt (0.25) = 0.5.
    return static_cast<float> (std::sqrt (std::fmax (decibelsPerDoubling, 0.0) / 18.0));
}

float percentRawFromPercent (double percent) { return static_cast<float> (percent / 100.0); }

// -22 F gives 0 and 122 F gives 1.
float temperatureRawFromFahrenheit (double fahrenheit) { return static_cast<float> ((fahrenheit + 22.0) / 144.0); }

// -180 degrees gives 0, 0 gives 0.5 and 180 gives 1.
float micRotationRawFromDegrees (double degrees) { return static_cast<float> ((degrees + 180.0) / 360.0); }

float gainRawFromDb (double decibels)
{
    // Only minus infinity short-cuts to 0. Any other value goes through pow: 20 dB gives 10^0 = 1,
    // and -60 dB gives 10^-1 = 0.1.
    if (std::isinf (decibels) && decibels < 0.0)
        return 0.0f;
    return static_cast<float> (std::pow (10.0, (decibels - 20.0) / 80.0));
}

double mphFromKmh (double kmh) { return kmh / kmhPerMph; }
double kmhFromMph (double mph) { return mph * kmhPerMph; }
double feetFromMetres (double metres) { return metres * feetPerMetre; }
double metresFromFeet (double feet) { return feet / feetPerMetre; }
double fahrenheitFromCelsius (double celsius) { return celsius * 1.8 + 32.0; }
double celsiusFromFahrenheit (double fahrenheit) { return (fahrenheit - 32.0) / 1.8; }
} // namespace movanta::text
