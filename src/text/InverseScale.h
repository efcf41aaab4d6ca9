#pragma once

// Raw 0..1 parameter values from the physical quantities the plug-in shows. Each function is the
// exact inverse of the mapping the plug-in's texts and engine apply to the raw value, so a number
// read off the plug-in's display selects a raw value that displays as the same number again.
// Results are not limited to 0..1: the plug-in limits them, the renderer's command line refuses
// values outside the physical range before it maps them.
namespace movanta::text
{
float sourceSpeedRawFromMph (double mph);                // mph = 500 p^3
float accelerationRawFromUnits (double units);           // units of 0.2 g = 20 p - 10
float micDistanceRawFromFeet (double feet);              // ft = 396.7 p^3 + 3.3
float sourceHeightRawFromFeet (double feet);             // ft = 400 p^3
float micHeightRawFromFeet (double feet);                // ft = 100 p^3
float timeToPeakRawFromSeconds (double seconds);         // s = 40 p
float distanceAttRawFromDb (double decibelsPerDoubling); // dB = 18 p^2
float percentRawFromPercent (double percent);            // % = 100 p (air EQ, humidity)
float temperatureRawFromFahrenheit (double fahrenheit);  // F = 144 p - 22
float micRotationRawFromDegrees (double degrees);        // deg = 360 p - 180
float gainRawFromDb (double decibels);                   // dB = 20 + 80 log10 p; -inf gives 0

// The conversions of the plug-in's metric display, so that a metric value means exactly what the
// window shows for it.
double mphFromKmh (double kmh);
double kmhFromMph (double mph);
double feetFromMetres (double metres);
double metresFromFeet (double feet);
double fahrenheitFromCelsius (double celsius);
double celsiusFromFahrenheit (double fahrenheit);
} // namespace movanta::text
