#include "CommandLine.h"

#include "text/InverseScale.h"
#include "text/NumberText.h"
#include "text/ValueText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>

namespace movanta::render
{
namespace
{
// The plug-in's own inverses: a value typed here selects the raw value a value typed into the host does.
using text::accelerationRawFromUnits;
using text::celsiusFromFahrenheit;
using text::distanceAttRawFromDb;
using text::fahrenheitFromCelsius;
using text::feetFromMetres;
using text::gainRawFromDb;
using text::kmhFromMph;
using text::metresFromFeet;
using text::micDistanceRawFromFeet;
using text::micRotationRawFromDegrees;
using text::mphFromKmh;
using text::percentRawFromPercent;
using text::sourceSpeedRawFromMph;
using text::temperatureRawFromFahrenheit;
using text::timeToPeakRawFromSeconds;

// One of the plug-in's ten continuous controls, in the units its window shows.
struct ControlOption
{
    const char* name;
    const char* parameterId;
    float defaultRaw; // the plug-in's own default, applied untouched when the option is absent
    const char* defaultText;
    const char* meaning;
    const char* unit; // unit of the range and of a bare number in imperial units ("" for none)
    std::vector<std::string> unitSpellings;
    const char* metricUnit; // nullptr when the quantity reads the same in both systems
    std::vector<std::string> metricSpellings;
    double (*fromMetric) (double);
    double (*toMetric) (double);
    double minimum;
    double maximum;
    int decimals; // the display's decimals: a value that the display would round into the range is in it
    float (*rawFromValue) (double);
};

const std::vector<ControlOption>& controlOptions()
{
    static const std::vector<ControlOption> options {
        { "speed", "sourceSpeed", 0.46415f, "50.0 mph", "source speed at the start of the pass",
          "mph", { "mph" }, "km/h", { "km/h", "kmh", "kph" }, mphFromKmh, kmhFromMph,
          0.0, 500.0, 1, sourceSpeedRawFromMph },
        { "acceleration", "acceleration", 0.5f, "0.0", "constant acceleration in units of 0.2 g; negative slows the source down",
          "", {}, nullptr, {}, nullptr, nullptr,
          -10.0, 10.0, 1, accelerationRawFromUnits },
        { "attenuation", "distanceAtt", 0.408248f, "3.0 dB", "level drop per doubling of distance",
          "dB", { "dB", "db" }, nullptr, {}, nullptr, nullptr,
          0.0, 18.0, 1, distanceAttRawFromDb },
        { "air-eq", "airEq", 1.0f, "100.0 %", "how much of the air-absorption filtering is heard",
          "%", { "%" }, nullptr, {}, nullptr, nullptr,
          0.0, 100.0, 1, percentRawFromPercent },
        { "temperature", "temperature", 0.625f, "68.0 \xC2\xB0" "F", "air temperature (shapes the air absorption only)",
          "\xC2\xB0" "F", { "F", "\xC2\xB0" "F", "degF" }, "\xC2\xB0" "C", { "C", "\xC2\xB0" "C", "degC" },
          fahrenheitFromCelsius, celsiusFromFahrenheit,
          -22.0, 122.0, 1, temperatureRawFromFahrenheit },
        { "humidity", "humidity", 0.65f, "65.0 %", "relative humidity (shapes the air absorption only)",
          "%", { "%" }, nullptr, {}, nullptr, nullptr,
          0.0, 100.0, 1, percentRawFromPercent },
        { "mic-distance", "micDistance", 0.256809f, "10.0 ft", "closest distance between the source's line and the microphone",
          "ft", { "ft", "feet" }, "m", { "m" }, feetFromMetres, metresFromFeet,
          3.3, 400.0, 1, micDistanceRawFromFeet },
        { "mic-rotation", "micRotation", 0.5f, "0.0 \xC2\xB0", "microphone rotation away from the closest-approach point",
          "\xC2\xB0", { "\xC2\xB0", "deg" }, nullptr, {}, nullptr, nullptr,
          -180.0, 180.0, 1, micRotationRawFromDegrees },
        { "time-to-peak", "timeToPeak", 0.125f, "5.00 s", "time from the start of the pass to the closest approach; also m:ss.ss",
          "s", { "s" }, nullptr, {}, nullptr, nullptr,
          0.0, 40.0, 2, timeToPeakRawFromSeconds },
        { "gain", "gain", 0.562341f, "0.0 dB", "output gain; -inf silences",
          "dB", { "dB", "db" }, nullptr, {}, nullptr, nullptr,
          -119.0, 20.0, 1, gainRawFromDb },
    };
    return options;
}

// A plain numeric option that is not a plug-in parameter.
struct NumberOption
{
    const char* name;
    const char* valueName;
    const char* unit;
    double minimum;
    double maximum;
    bool wholeNumber;
    const char* defaultText;
    const char* meaning;
};

const std::vector<NumberOption>& numberOptions()
{
    static const std::vector<NumberOption> options {
        { "frequency", "HZ", "Hz", 1.0, 20000.0, false, "440 Hz for sine, 80 Hz for buzz", "tone of the sine, or the buzz's fundamental; below half the sample rate" },
        { "duration", "S", "s", 0.01, 3600.0, false, "the whole pass (Loop: every pass)", "length of the built-in source" },
        { "level", "DB", "dBFS", -60.0, 0.0, false, "-12 dBFS", "peak level of the built-in source" },
        { "passes", "N", "", 1.0, 1000.0, true, "1", "Loop mode: number of passes to render" },
        { "start", "S", "s", -3600.0, 86400.0, false, "0 s", "host timeline position of the first sample (Timecode mode follows it; negative is pre-roll)" },
        { "sample-rate", "HZ", "Hz", 8000.0, 384000.0, true, "the input file's rate, 48000 Hz for built-in sources", "processing and output sample rate (a file is resampled)" },
        { "block-size", "N", "samples", 1.0, 16384.0, true, "512", "samples per processBlock call, as a host would use" },
        { "snapshot-at", "S", "s", 0.0, 86400.0, false, "when the source passes the closest point", "moment of the pass the editor snapshot shows, in seconds from the start of the output" },
    };
    return options;
}

struct ChoiceOption
{
    const char* name;
    std::vector<std::vector<std::string>> choices; // each: the canonical name, then other accepted spellings
    const char* defaultText;
    const char* meaning;
};

const std::vector<ChoiceOption>& choiceOptions()
{
    static const std::vector<ChoiceOption> options {
        { "source", { { "sine" }, { "buzz" }, { "noise" } }, "", "built-in source instead of --input: a sine, an engine-like harmonic buzz, or white noise; one of the two is required" },
        { "units", { { "imperial", "mph / ft / F" }, { "metric", "km/h / m / C" } }, "imperial", "unit of bare numbers (mph, ft, \xC2\xB0" "F or km/h, m, \xC2\xB0" "C) and of the editor snapshot" },
        { "direction", { { "left-to-right", "Left -> Right" }, { "right-to-left", "Left <- Right" } }, "left-to-right", "direction of travel" },
        { "mic", { { "omni", "Omni" }, { "cardioid", "Cardioid" }, { "figure-8", "Figure-8" }, { "xy", "Stereo (XY)" },
                   { "mid-side", "Mid-Side" }, { "ortf", "Stereo (ORTF)" }, { "ab", "Stereo (AB 1 ft)" },
                   { "5.1", "5.1 (ORTF fallback)" }, { "7.1", "7.1 (ORTF fallback)" }, { "foa", "FOA (ORTF fallback)" },
                   { "soa", "SOA (ORTF fallback)" }, { "toa", "TOA (ORTF fallback)" } },
          "ortf", "microphone arrangement (the plug-in's list names are accepted too)" },
        { "mode", { { "signal", "Signal" }, { "loop", "Loop" }, { "timecode", "Timecode" } }, "signal",
          "when the pass runs: Signal starts when the input carries signal, Loop repeats it, Timecode follows the host time" },
        { "bits", { { "24" }, { "32" } }, "24", "output sample format: 24-bit integer or 32-bit float" },
    };
    return options;
}

struct PathOption
{
    const char* name;
    char shortName;
    const char* valueName;
    const char* meaning;
};

const std::vector<PathOption>& pathOptions()
{
    static const std::vector<PathOption> options {
        { "input", 'i', "FILE", "audio file the source emits (WAV or AIFF; channels 1 and 2 are summed as in the plug-in)" },
        { "output", 'o', "FILE.wav", "stereo WAV to write (required)" },
        { "plot", 0, "FILE.png", "picture of the pass over time: speed, pitch change, gain change, position and levels (1200 x 900)" },
        { "editor-snapshot", 0, "FILE.png", "the plug-in's window at one moment of the pass (815 x 570)" },
    };
    return options;
}

std::string lowerCase (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(),
                    [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t");
    return text.substr (first, last - first + 1);
}

std::string rangeText (double minimum, double maximum, int decimals, const std::string& unit)
{
    const auto suffix = unit.empty() ? std::string() : " " + unit;
    return text::fixed (minimum, decimals) + " to " + text::fixed (maximum, decimals) + suffix;
}

std::string numberText (double value)
{
    // Shortest text that shows what was typed: enough digits, without trailing zeros.
    auto result = text::fixed (value, 6);
    result.erase (result.find_last_not_of ('0') + 1);
    if (! result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

// A finite number at the start of the text; the rest (trimmed) goes to `rest`.
std::optional<double> leadingNumber (const std::string& text, std::string& rest)
{
    const auto value = trimmed (text);
    if (value.empty())
        return std::nullopt;

    char* end = nullptr;
    const double number = std::strtod (value.c_str(), &end);
    if (end == value.c_str() || ! std::isfinite (number))
        return std::nullopt;

    rest = trimmed (std::string (end));
    return number;
}

// "m:ss.ss", the form the plug-in shows the time to peak in.
std::optional<double> minutesAndSeconds (const std::string& text)
{
    const auto colon = text.find (':');
    std::string minutesRest, secondsRest;
    const auto minutes = leadingNumber (text.substr (0, colon), minutesRest);
    const auto seconds = leadingNumber (text.substr (colon + 1), secondsRest);
    if (! minutes || ! seconds || ! minutesRest.empty() || ! secondsRest.empty() || *minutes < 0.0 || *seconds < 0.0
        || *seconds >= 60.0 || *minutes != std::floor (*minutes))
        return std::nullopt;
    return *minutes * 60.0 + *seconds;
}

bool spelledAs (const std::string& unit, const std::vector<std::string>& spellings)
{
    return std::any_of (spellings.begin(), spellings.end(),
                        [&] (const std::string& spelling) { return lowerCase (spelling) == lowerCase (unit); });
}

struct Failure
{
    std::string message;
};

// Parses a control's value, checks its range and returns the raw parameter value.
float controlRaw (const ControlOption& control, const std::string& text, bool metric)
{
    const std::string option = std::string ("--") + control.name;

    if (std::string (control.name) == "gain" && lowerCase (trimmed (text)).rfind ("-inf", 0) == 0)
    {
        const auto rest = trimmed (trimmed (text).substr (4));
        if (rest.empty() || spelledAs (rest, control.unitSpellings))
            return 0.0f;
    }

    double typed = 0.0;
    bool typedMetric = metric && control.metricUnit != nullptr;

    if (std::string (control.name) == "time-to-peak" && text.find (':') != std::string::npos)
    {
        const auto seconds = minutesAndSeconds (trimmed (text));
        if (! seconds)
            throw Failure { option + ": '" + text + "' is not a time (seconds, or m:ss.ss)" };
        typed = *seconds;
        typedMetric = false;
    }
    else
    {
        std::string unit;
        const auto number = leadingNumber (text, unit);
        if (! number)
            throw Failure { option + ": '" + text + "' is not a number" };
        typed = *number;

        if (! unit.empty())
        {
            if (spelledAs (unit, control.unitSpellings))
                typedMetric = false;
            else if (control.metricUnit != nullptr && spelledAs (unit, control.metricSpellings))
                typedMetric = true;
            else
            {
                std::string accepted = control.unitSpellings.empty() ? "no unit" : control.unitSpellings.front();
                if (control.metricUnit != nullptr)
                    accepted += " or " + control.metricSpellings.front();
                throw Failure { option + ": unknown unit '" + unit + "' (use " + accepted + ")" };
            }
        }
    }

    const double value = typedMetric ? control.fromMetric (typed) : typed;
    const double tolerance = 0.5 * std::pow (10.0, -control.decimals);
    if (! (value >= control.minimum - tolerance && value <= control.maximum + tolerance))
    {
        const std::string unit = typedMetric ? control.metricUnit : control.unit;
        const double low = typedMetric ? control.toMetric (control.minimum) : control.minimum;
        const double high = typedMetric ? control.toMetric (control.maximum) : control.maximum;
        auto range = rangeText (low, high, control.decimals, unit);
        if (std::string (control.name) == "gain")
            range = "-inf, or " + range;
        throw Failure { option + ": " + numberText (typed) + (unit.empty() ? "" : " " + unit) + " is outside " + range };
    }

    // The display rounds, so the ends of a range may be typed slightly beyond it; the plug-in
    // limits raw values to 0..1 in the same way.
    return std::clamp (control.rawFromValue (value), 0.0f, 1.0f);
}

std::string numberRangeText (const NumberOption& option)
{
    return numberText (option.minimum) + " to " + numberText (option.maximum) + (*option.unit ? std::string (" ") + option.unit : "");
}

double numberValue (const NumberOption& option, const std::string& text)
{
    const std::string name = std::string ("--") + option.name;
    std::string unit;
    const auto number = leadingNumber (text, unit);
    if (! number || ! (unit.empty() || lowerCase (unit) == lowerCase (option.unit)))
        throw Failure { name + ": '" + text + "' is not a number" + (*option.unit ? std::string (" of ") + option.unit : "") };
    if (option.wholeNumber && *number != std::floor (*number))
        throw Failure { name + ": '" + text + "' is not a whole number" };
    if (! (*number >= option.minimum && *number <= option.maximum))
        throw Failure { name + ": " + numberText (*number) + (*option.unit ? std::string (" ") + option.unit : "")
                        + " is outside " + numberRangeText (option) };
    return *number;
}

int choiceIndex (const ChoiceOption& option, const std::string& text)
{
    for (size_t i = 0; i < option.choices.size(); ++i)
        if (spelledAs (trimmed (text), option.choices[i]))
            return static_cast<int> (i);

    std::string names;
    for (const auto& choice : option.choices)
        names += (names.empty() ? "" : ", ") + choice.front();
    throw Failure { std::string ("--") + option.name + ": unknown choice '" + text + "' (use one of " + names + ")" };
}

template <typename Option>
const Option* findOption (const std::vector<Option>& options, const std::string& name)
{
    for (const auto& option : options)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool isKnownOption (const std::string& name)
{
    return name == "help" || findOption (controlOptions(), name) || findOption (numberOptions(), name)
        || findOption (choiceOptions(), name) || findOption (pathOptions(), name);
}

std::string longName (const std::string& argument)
{
    if (argument == "-h")
        return "help";
    for (const auto& option : pathOptions())
        if (option.shortName != 0 && argument == std::string ("-") + option.shortName)
            return option.name;
    if (argument.rfind ("--", 0) == 0)
        return argument.substr (2);
    return {};
}

bool endsWith (const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() && lowerCase (text.substr (text.size() - ending.size())) == ending;
}

// Splits the arguments into option name -> value text; the values are read afterwards, so that
// --units applies to every bare number wherever it appears.
std::map<std::string, std::string> collectOptions (const std::vector<std::string>& arguments)
{
    std::map<std::string, std::string> given;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        auto name = longName (argument);
        std::optional<std::string> value;

        if (const auto equals = name.find ('='); equals != std::string::npos)
        {
            value = name.substr (equals + 1);
            name = name.substr (0, equals);
        }

        if (name.empty())
            throw Failure { "unexpected argument '" + argument + "' (options start with --; see --help)" };
        if (! isKnownOption (name))
            throw Failure { "unknown option --" + name + " (see --help)" };
        if (given.count (name) != 0)
            throw Failure { "--" + name + " is given twice" };

        if (name == "help")
        {
            given[name] = {};
            continue;
        }

        if (! value)
        {
            if (i + 1 >= arguments.size())
                throw Failure { "--" + name + " needs a value" };
            value = arguments[++i];
        }
        given[name] = *value;
    }
    return given;
}

RenderSettings settingsFrom (const std::map<std::string, std::string>& given)
{
    RenderSettings settings;
    const auto has = [&] (const char* name) { return given.count (name) != 0; };
    const auto choice = [&] (const char* name, int fallback) {
        return has (name) ? choiceIndex (*findOption (choiceOptions(), name), given.at (name)) : fallback;
    };
    const auto number = [&] (const char* name, double fallback) {
        return has (name) ? numberValue (*findOption (numberOptions(), name), given.at (name)) : fallback;
    };

    settings.metric = choice ("units", 0) == 1;

    if (has ("input") == has ("source"))
        throw Failure { has ("input") ? "--input and --source exclude each other: give one"
                                      : "nothing to render: give --input FILE or --source sine|buzz|noise" };

    if (has ("input"))
    {
        settings.inputPath = given.at ("input");
        for (const char* sourceOnly : { "frequency", "duration", "level" })
            if (has (sourceOnly))
                throw Failure { std::string ("--") + sourceOnly + " applies only to a built-in --source" };
    }
    else
    {
        settings.source = static_cast<SourceKind> (1 + choice ("source", 0));
        if (settings.source == SourceKind::noise && has ("frequency"))
            throw Failure { "--frequency applies only to --source sine or buzz" };
        settings.frequencyHz = number ("frequency", settings.source == SourceKind::buzz ? 80.0 : 440.0);
        settings.durationSeconds = number ("duration", 0.0);
        settings.levelDb = number ("level", -12.0);
    }

    for (size_t i = 0; i < controlOptions().size(); ++i)
    {
        const auto& control = controlOptions()[i];
        settings.parameters[i] = { control.parameterId,
                                   has (control.name) ? controlRaw (control, given.at (control.name), settings.metric)
                                                      : control.defaultRaw };
    }

    settings.micType = choice ("mic", 5);
    settings.directionFlipped = choice ("direction", 0) == 1;
    settings.timeMode = static_cast<TimeMode> (choice ("mode", 0));
    if (has ("passes") && settings.timeMode != TimeMode::loop)
        throw Failure { "--passes applies only to --mode loop" };
    settings.passes = static_cast<int> (number ("passes", 1.0));
    settings.startSeconds = number ("start", 0.0);

    if (! has ("output"))
        throw Failure { "no output: give --output FILE.wav" };
    settings.outputPath = given.at ("output");
    if (! endsWith (settings.outputPath, ".wav"))
        throw Failure { "--output: '" + settings.outputPath + "' must name a .wav file" };

    for (const char* picture : { "plot", "editor-snapshot" })
        if (has (picture) && ! endsWith (given.at (picture), ".png"))
            throw Failure { std::string ("--") + picture + ": '" + given.at (picture) + "' must name a .png file" };
    settings.plotPath = has ("plot") ? given.at ("plot") : std::string();
    settings.snapshotPath = has ("editor-snapshot") ? given.at ("editor-snapshot") : std::string();
    if (has ("snapshot-at") && settings.snapshotPath.empty())
        throw Failure { "--snapshot-at applies only with --editor-snapshot" };
    settings.snapshotAtSeconds = number ("snapshot-at", -1.0);

    settings.sampleRate = number ("sample-rate", 0.0);
    settings.blockSize = static_cast<int> (number ("block-size", 512.0));
    settings.bitsPerSample = choice ("bits", 0) == 1 ? 32 : 24;

    if (settings.source == SourceKind::sine || settings.source == SourceKind::buzz)
    {
        const double nyquist = (settings.sampleRate > 0.0 ? settings.sampleRate : builtInSourceRate) / 2.0;
        if (settings.frequencyHz >= nyquist)
            throw Failure { "--frequency: " + numberText (settings.frequencyHz) + " Hz is not below half the sample rate ("
                            + numberText (nyquist) + " Hz)" };
    }

    return settings;
}

std::string optionLine (const std::string& option, const std::string& meaning, const std::string& details)
{
    std::string line = "  " + option;
    line += line.size() < 28 ? std::string (28 - line.size(), ' ') : "\n" + std::string (28, ' ');
    line += meaning + "\n";
    if (! details.empty())
        line += std::string (28, ' ') + details + "\n";
    return line;
}

std::string controlHelp (const char* name)
{
    const auto& control = *findOption (controlOptions(), name);
    std::string range = rangeText (control.minimum, control.maximum, control.decimals, control.unit);
    if (control.metricUnit != nullptr)
        range += " (" + rangeText (control.toMetric (control.minimum), control.toMetric (control.maximum),
                                   control.decimals, control.metricUnit) + ")";
    if (std::string (name) == "gain")
        range = "-inf, or " + range;
    const std::string valueName = control.unit[0] != 0 ? "VALUE" : "UNITS";
    return optionLine (std::string ("--") + name + " " + valueName, control.meaning,
                       range + "; default " + control.defaultText);
}

std::string numberHelp (const char* name)
{
    const auto& option = *findOption (numberOptions(), name);
    return optionLine (std::string ("--") + name + " " + option.valueName, option.meaning,
                       numberRangeText (option) + "; default " + option.defaultText);
}

std::string choiceHelp (const char* name)
{
    const auto& option = *findOption (choiceOptions(), name);
    std::string names;
    for (const auto& choice : option.choices)
        names += (names.empty() ? "" : "|") + choice.front();
    return optionLine (std::string ("--") + name + " " + names, option.meaning,
                       *option.defaultText ? std::string ("default ") + option.defaultText : std::string());
}

std::string pathHelp (const char* name)
{
    const auto& option = *findOption (pathOptions(), name);
    const std::string shortForm = option.shortName != 0 ? std::string ("-") + option.shortName + ", " : "";
    return optionLine (shortForm + "--" + name + " " + option.valueName, option.meaning, "");
}
} // namespace

float RenderSettings::raw (const std::string& parameterId) const
{
    for (const auto& parameter : parameters)
        if (parameter.parameterId != nullptr && parameterId == parameter.parameterId)
            return parameter.raw;
    return std::numeric_limits<float>::quiet_NaN();
}

CommandLine parseCommandLine (const std::vector<std::string>& arguments)
{
    CommandLine result;
    try
    {
        const auto given = collectOptions (arguments);
        if (given.count ("help") != 0)
            result.helpRequested = true;
        else
            result.settings = settingsFrom (given);
    }
    catch (const Failure& failure)
    {
        result.error = failure.message;
    }
    return result;
}

std::string helpText()
{
    std::string text =
        "movanta-render: renders a pass of a sound source travelling past a microphone, offline, through the\n"
        "Movanta plug-in itself. Writes a stereo WAV, and optionally a plot of the pass and a picture of the\n"
        "plug-in's window.\n\n"
        "Usage: movanta-render (--input FILE | --source sine|buzz|noise) --output FILE.wav [options]\n\n"
        "Numbers may carry their unit (60mph, \"96.6 km/h\", 3m, 20C); a bare number is in the unit system of\n"
        "--units. Values that the plug-in's display would round into a range are accepted and limited to it.\n\n"
        "Input and output\n";
    text += pathHelp ("input") + choiceHelp ("source") + numberHelp ("frequency") + numberHelp ("duration")
          + numberHelp ("level") + pathHelp ("output") + choiceHelp ("bits") + numberHelp ("sample-rate")
          + numberHelp ("block-size") + pathHelp ("plot") + pathHelp ("editor-snapshot") + numberHelp ("snapshot-at");
    text += "\nSound source\n" + controlHelp ("speed") + controlHelp ("acceleration") + choiceHelp ("units")
          + choiceHelp ("direction");
    text += "\nEnvironment\n" + controlHelp ("attenuation") + controlHelp ("air-eq") + controlHelp ("temperature")
          + controlHelp ("humidity");
    text += "\nMicrophone\n" + controlHelp ("mic-distance") + controlHelp ("mic-rotation") + choiceHelp ("mic");
    text += "\nTime and gain\n" + controlHelp ("time-to-peak") + controlHelp ("gain") + choiceHelp ("mode")
          + numberHelp ("passes") + numberHelp ("start");
    text += "\n  -h, --help                Shows this text.\n\n"
            "Exit status: 0 on success; 1 when the render fails; 2 when the command line is not usable. On any\n"
            "failure no output file is left behind.\n";
    return text;
}

std::string passDescription (const RenderSettings& settings)
{
    std::string source;
    switch (settings.source)
    {
        case SourceKind::file: source = settings.inputPath.substr (settings.inputPath.find_last_of ('/') + 1); break;
        case SourceKind::sine: source = "sine " + numberText (settings.frequencyHz) + " Hz"; break;
        case SourceKind::buzz: source = "buzz " + numberText (settings.frequencyHz) + " Hz"; break;
        case SourceKind::noise: source = "noise"; break;
    }

    const double mph = sourceSpeedMph (settings.raw ("sourceSpeed"));
    const std::string speed = settings.metric ? text::fixed (kmhFromMph (mph), 1) + " km/h" : text::fixed (mph, 1) + " mph";
    const auto& micNames = findOption (choiceOptions(), "mic")->choices;
    const auto& modeNames = findOption (choiceOptions(), "mode")->choices;
    const auto mode = static_cast<size_t> (settings.timeMode);

    std::string description = source + " at " + speed + ", closest "
                            + text::micDistanceText (settings.raw ("micDistance"), settings.metric ? 1 : 0) + " at "
                            + text::fixed (timeToPeakSecondsFromRaw (settings.raw ("timeToPeak")), 2) + " s, "
                            + micNames[static_cast<size_t> (settings.micType)].back() + ", "
                            + (settings.directionFlipped ? "right to left" : "left to right") + ", "
                            + modeNames[mode].back();
    if (settings.timeMode == TimeMode::loop)
        description += " x" + std::to_string (settings.passes);
    return description;
}
} // namespace movanta::render
