#pragma once

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

// The plug-in's automatable parameters as hosts and saved sessions know them, in the order the
// plug-in lists them: identifier, name, default raw value (as the LV2 description writes it) and
// the text a host shows at the default. This layout is the contract with hosts and saved sessions
// (an identifier or name changed, or the order, breaks their automation), so the tests that state
// it hold this one copy of it rather than any value worked out from the code. The bypass, which
// only the VST3 lists (as the eleventh), is apart, and so are the ground's three, appended after it
// (in the LV2 after the ten).
namespace movanta::test
{
struct ParameterEntry
{
    const char* id;
    const char* name;
    const char* defaultRaw;
    const char* defaultText;
};

inline constexpr ParameterEntry parameterTable[] = {
    { "distanceAtt", "Distance Attenuation", "0.408248", "3.0 dB" },
    { "airEq", "EQ Dry/Wet", "1", "100.0 %" },
    { "temperature", "Temperature", "0.625", "68.0 \u00B0F" },
    { "humidity", "Humidity", "0.65", "65.0 %" },
    { "micRotation", "Mic Rotation", "0.5", "0.0 \u00B0" },
    { "gain", "Gain", "0.562341", "-0.0 dB" },
    { "sourceSpeed", "Source Speed", "0.46415", "50.0" },
    { "acceleration", "Acceleration", "0.5", "0.0" },
    { "micDistance", "Mic Distance", "0.256809", "10.0 ft" },
    { "timeToPeak", "Time To Peak", "0.125", "0:05.00" },
};

inline constexpr ParameterEntry bypassEntry { "bypass", "Bypass", "0", "Off" };

// The Ground choice's default raw value is its index; the LV2 declares it from 0 to 7.
inline constexpr ParameterEntry groundParameterTable[] = {
    { "ground", "Ground", "0", "Off" },
    { "sourceHeight", "Source Height", "0.15874", "1.6 ft" },
    { "micHeight", "Mic Height", "0.368403", "5.0 ft" },
};

// Every parameter the VST3 lists, in its order: the ten, the bypass, the ground's three.
inline constexpr int vst3ParameterCount = 14;

inline const ParameterEntry& vst3ParameterAt (int index)
{
    if (index < 10)
        return parameterTable[index];
    if (index == 10)
        return bypassEntry;
    return groundParameterTable[index - 11];
}

// The entry of the parameter with this identifier, the bypass included.
inline const ParameterEntry& parameterEntry (std::string_view id)
{
    for (const auto& entry : parameterTable)
        if (id == entry.id)
            return entry;
    for (const auto& entry : groundParameterTable)
        if (id == entry.id)
            return entry;
    if (id == bypassEntry.id)
        return bypassEntry;
    throw std::invalid_argument ("no parameter " + std::string (id));
}

// The default raw value as a new instance holds it: the float nearest to the decimal above.
inline float defaultRawValue (std::string_view id)
{
    const std::string_view decimal = parameterEntry (id).defaultRaw;
    float value = 0.0f;
    std::from_chars (decimal.data(), decimal.data() + decimal.size(), value);
    return value;
}
} // namespace movanta::test
