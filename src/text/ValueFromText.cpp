#include "text/ValueFromText.h"

#include "dsp/RawValue.h"
#include "text/InverseScale.h"

#include <cmath>
#include <initializer_list>
#include <locale>
#include <sstream>

namespace movanta::text
{
namespace
{
struct TypedNumber
{
    double value = 0.0;
    std::string rest; // what follows the number, trimmed and in ASCII lower case
};

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

std::string lowerAscii (std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
    return text;
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

// A plain decimal number at the start of the text ("-6", "+.5", "12.50"). It is read in the "C"
// locale: a host process running in a locale with a decimal comma must not read "0.5" as 0.
std::optional<TypedNumber> leadingNumber (const std::string& text)
{
    const auto start = text.find_first_not_of (" \t");
    if (start == std::string::npos)
        return std::nullopt;

    auto end = start;
    if (text[end] == '-' || text[end] == '+')
        ++end;
    auto digits = 0;
    for (; end < text.size() && isDigit (text[end]); ++end)
        ++digits;
    if (end < text.size() && text[end] == '.')
        for (++end; end < text.size() && isDigit (text[end]); ++end)
            ++digits;
    if (digits == 0)
        return std::nullopt;

    std::istringstream stream (text.substr (start, end - start));
    stream.imbue (std::locale::classic());
    TypedNumber number;
    stream >> number.value;
    if (stream.fail() || ! std::isfinite (number.value))
        return std::nullopt;
    if (number.value == 0.0 && text[start] == '-')
        number.value = -0.0;
    number.rest = lowerAscii (trimmed (text.substr (end)));
    return number;
}

// The displays show one decimal and keep the sign of a negative value that rounds to zero, so
// "-0.0" is a value of its own: it selects a value a quarter of a step below zero, which shows as
// "-0.0" again (zero itself would come back as "0.0").
double shownValue (double value) { return value == 0.0 && std::signbit (value) ? -0.025 : value; }

bool spelledAs (const std::string& unit, std::initializer_list<const char*> spellings)
{
    for (const char* spelling : spellings)
        if (unit == spelling)
            return true;
    return false;
}

// "m:ss.ss" or "hh:mm:ss;ff": colon-separated fields, each worth sixty of the next, then frames.
std::optional<double> clockSeconds (const std::string& text)
{
    const auto framesAt = text.find (';');
    const auto clock = text.substr (0, framesAt) + ":";
    double seconds = 0.0;
    for (std::size_t start = 0, colon = clock.find (':'); colon != std::string::npos;
         start = colon + 1, colon = clock.find (':', start))
    {
        const auto field = leadingNumber (clock.substr (start, colon - start));
        if (! field)
            return std::nullopt;
        seconds = seconds * 60.0 + field->value;
    }
    if (framesAt != std::string::npos)
        if (const auto frames = leadingNumber (text.substr (framesAt + 1)))
            seconds += frames->value / 24.0;
    return seconds;
}
} // namespace

std::optional<float> distanceAttFromText (const std::string& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    return clampUnit (distanceAttRawFromDb (number->value));
}

std::optional<float> percentFromText (const std::string& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    return clampUnit (percentRawFromPercent (number->value));
}

std::optional<float> temperatureFromText (const std::string& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    const bool celsius = spelledAs (number->rest, { "c", "\u00B0c", "degc", "celsius" });
    const double value = shownValue (number->value);
    return clampUnit (temperatureRawFromFahrenheit (celsius ? fahrenheitFromCelsius (value) : value));
}

std::optional<float> micRotationFromText (const std::string& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    return clampUnit (micRotationRawFromDegrees (shownValue (number->value)));
}

std::optional<float> gainFromText (const std::string& text)
{
    if (lowerAscii (trimmed (text)).rfind ("-inf", 0) == 0)
        return 0.0f;
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    return clampUnit (gainRawFromDb (shownValue (number->value)));
}

std::optional<float> sourceSpeedFromText (const std::string& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    const bool kmh = spelledAs (number->rest, { "km/h", "kmh", "kph" });
    return clampUnit (sourceSpeedRawFromMph (kmh ? mphFromKmh (number->value) : number->value));
}

std::optional<float> accelerationFromText (const std::string& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    return clampUnit (accelerationRawFromUnits (shownValue (number->value)));
}

namespace
{
// A length in feet, or in metres where the text says so.
std::optional<double> typedFeet (const std::string& text)
{
    const auto number = leadingNumber (text);
    if (! number)
        return std::nullopt;
    const bool metres = spelledAs (number->rest, { "m", "metre", "metres", "meter", "meters" });
    return metres ? feetFromMetres (number->value) : number->value;
}
} // namespace

std::optional<float> micDistanceFromText (const std::string& text)
{
    const auto feet = typedFeet (text);
    return feet ? std::optional<float> (clampUnit (micDistanceRawFromFeet (*feet))) : std::nullopt;
}

std::optional<float> sourceHeightFromText (const std::string& text)
{
    const auto feet = typedFeet (text);
    return feet ? std::optional<float> (clampUnit (sourceHeightRawFromFeet (*feet))) : std::nullopt;
}

std::optional<float> micHeightFromText (const std::string& text)
{
    const auto feet = typedFeet (text);
    return feet ? std::optional<float> (clampUnit (micHeightRawFromFeet (*feet))) : std::nullopt;
}

std::optional<float> timeToPeakFromText (const std::string& text)
{
    std::optional<double> seconds;
    if (text.find (':') != std::string::npos)
        seconds = clockSeconds (text);
    else if (const auto number = leadingNumber (text))
    {
        seconds = number->value;
        // Film footage: feet of 16 frames, then frames, at 24 frames a second.
        if (number->rest.rfind ("ft", 0) == 0)
        {
            const auto frames = leadingNumber (number->rest.substr (2));
            seconds = (number->value * 16.0 + (frames ? frames->value : 0.0)) / 24.0;
        }
    }
    if (! seconds)
        return std::nullopt;
    return clampUnit (timeToPeakRawFromSeconds (*seconds));
}
} // namespace movanta::text
