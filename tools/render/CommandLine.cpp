/*
 * Reads movanta-render's arguments into render settings in two stages: collectOptions splits them
 * into option names and unread value texts, then parseCommandLine hands the result to tableFrom
 * for a table (--manifest or --count) or to settingsFrom for a single render or a batch. Values
 * are read only after every option is collected, so --units decides how each bare control number
 * is read wherever it stands. controlRaw, numberValue and choiceIndex check each value against its
 * entry in the option tables. Every problem is thrown as a Failure and caught once, in
 * parseCommandLine, which returns its message in `error`.
 */
#include "CommandLine.h"

#include "CommandLineParts.h"
#include "DrawnTable.h"
#include "LabelRecord.h"
#include "OptionTable.h"
#include "SofaHorizontalPlane.h"
#include "dsp/Microphone.h"
#include "dsp/OutputFormat.h"
#include "text/MicTypeText.h"
#include "text/NumberText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <thread>

namespace movanta::render
{
namespace parsing
{
std::string lowerCase (std::string text)
{
    // Each byte goes through unsigned char, because std::tolower given a negative char, as bytes
    // above 127 are where char is signed, is undefined.
    std::transform (text.begin(), text.end(), text.begin(),
                    [] (unsigned char c) { return static_cast<char> (std::tolower (c)); });
    return text;
}

// A finite decimal number at the start of the text ("-6", "+.5", "2.5e3"); the rest (trimmed) goes
// to `rest`. Only decimal digits are read: strtod alone would also take "0x10" as sixteen and
// "infinity", which no value of a pass is typed as. The number is read in the "C" locale.
std::optional<double> leadingNumber (const std::string& text, std::string& rest)
{
    const auto value = trimmed (text);
    // The bound check lives in the lambda, so the loops below may probe one past the end of the
    // text.
    const auto isDigit = [&value] (size_t i) { return i < value.size() && value[i] >= '0' && value[i] <= '9'; };
    size_t end = 0;
    if (end < value.size() && (value[end] == '-' || value[end] == '+'))
        ++end;
    // std::from_chars takes no '+', so the text it reads starts after any sign, and a minus is
    // applied at the end.
    const auto mantissaStart = end;
    // Digits on both sides of the point count together: ".5" and "5." are numbers, "." and "-"
    // alone are not.
    size_t digits = 0;
    for (; isDigit (end); ++end)
        ++digits;
    if (end < value.size() && value[end] == '.')
        for (++end; isDigit (end); ++end)
            ++digits;
    // "0x10" is hexadecimal, not zero with a unit "x10".
    if (digits == 0 || (end < value.size() && (value[end] == 'x' || value[end] == 'X')))
        return std::nullopt;
    // An exponent is taken only when digits follow it, so "2e" reads as 2 with the unit "e".
    if (end < value.size() && (value[end] == 'e' || value[end] == 'E'))
    {
        auto exponent = end + 1;
        if (exponent < value.size() && (value[exponent] == '-' || value[exponent] == '+'))
            ++exponent;
        if (isDigit (exponent))
        {
            while (isDigit (exponent))
                ++exponent;
            end = exponent;
        }
    }

    double number = 0.0;
    const auto* first = value.data() + mantissaStart;
    const auto read = std::from_chars (first, value.data() + end, number);
    // Beyond the doubles, a number is infinite (refused) or, far below them, zero.
    if (read.ec == std::errc::result_out_of_range)
        number = std::strtod (std::string (first, value.data() + end).c_str(), nullptr);
    // A read that stops short of the scanned end, or an overflow that strtod turned into infinity,
    // is refused.
    if (read.ptr != value.data() + end || ! std::isfinite (number))
        return std::nullopt;
    // value is not empty here, since at least one digit was read; "-0" gives -0.0, which
    // minutesAndSeconds catches with signbit.
    if (value[0] == '-')
        number = -number;
    // For example "-6 dB" gives -6 with "dB" in `rest`.
    rest = trimmed (value.substr (end));
    return number;
}

// "m:ss.ss", the form the plug-in shows the time to peak in. A leading minus sign negates the whole
// time ("-0:05" is -5 s), so the range check refuses it as it refuses "-5".
std::optional<double> minutesAndSeconds (const std::string& text)
{
    const bool negative = ! text.empty() && text.front() == '-';
    const auto magnitude = text.substr (negative ? 1 : 0);
    // Called only for text with a colon; each side must be a bare number, so "1:05.5" is 1 and
    // 5.5, 65.5 s in all.
    const auto colon = magnitude.find (':');
    std::string minutesRest, secondsRest;
    const auto minutes = leadingNumber (magnitude.substr (0, colon), minutesRest);
    const auto seconds = leadingNumber (magnitude.substr (colon + 1), secondsRest);
    // With the leading minus stripped, signbit refuses a second sign such as "1:-5"; "0:75" and
    // "1.5:00" are refused too.
    if (! minutes || ! seconds || ! minutesRest.empty() || ! secondsRest.empty() || std::signbit (*minutes)
        || std::signbit (*seconds) || *seconds >= 60.0 || *minutes != std::floor (*minutes))
        return std::nullopt;
    // "-0:05" gives 0 and 5, total 5, returned as -5.
    const double total = *minutes * 60.0 + *seconds;
    return negative ? -total : total;
}

bool spelledAs (const std::string& unit, const std::vector<std::string>& spellings)
{
    // Both sides are lowered, so "dB" matches "DB"; nothing is trimmed here.
    return std::any_of (spellings.begin(), spellings.end(),
                        [&] (const std::string& spelling) { return lowerCase (spelling) == lowerCase (unit); });
}

// What the user typed, as a message repeats it: cut short (at the start of a character), so that
// a pasted page of digits still gives a short message, and with its control characters escaped.
std::string shortened (const std::string& text)
{
    constexpr size_t longest = 40;
    if (text.size() <= longest)
        return printable (text);
    auto cut = longest;
    // UTF-8 continuation bytes have the top bits 10; stepping back until text[cut] is not one
    // keeps a character whole, so if byte 40 is the second byte of "é", the cut is at 39.
    while (cut > 0 && (static_cast<unsigned char> (text[cut]) & 0xC0) == 0x80)
        --cut;
    return printable (text.substr (0, cut)) + "\u2026";
}

// Parses a control's value, checks its range and returns the raw parameter value.
float controlRaw (const ControlOption& control, const std::string& text, bool metric)
{
    const std::string option = std::string ("--") + control.name;

    // "-inf" in any case, alone or followed by one of the gain's unit spellings, gives raw 0 with
    // no range check, as in "-INF dB".
    if (std::string (control.name) == "gain" && lowerCase (trimmed (text)).rfind ("-inf", 0) == 0)
    {
        const auto rest = trimmed (trimmed (text).substr (4));
        if (rest.empty() || spelledAs (rest, control.unitSpellings))
            return 0.0f;
    }

    double typed = 0.0;
    // --units applies only to a control that has a metric unit.
    bool typedMetric = metric && control.metricUnit != nullptr;

    // For time to peak, a colon selects the m:ss.ss form; its result is in seconds, so no metric
    // conversion follows.
    if (std::string (control.name) == "time-to-peak" && text.find (':') != std::string::npos)
    {
        const auto seconds = minutesAndSeconds (trimmed (text));
        if (! seconds)
            throw Failure { option + ": '" + shortened (text) + "' is not a time (seconds, or m:ss.ss)" };
        typed = *seconds;
        typedMetric = false;
    }
    else
    {
        std::string unit;
        const auto number = leadingNumber (text, unit);
        if (! number)
            throw Failure { option + ": '" + shortened (text) + "' is not a number" };
        typed = *number;

        // A unit typed with the number overrides --units: the plug-in's own unit reads as such
        // even in metric mode.
        if (! unit.empty())
        {
            if (spelledAs (unit, control.unitSpellings))
                typedMetric = false;
            else if (control.metricUnit != nullptr && spelledAs (unit, control.metricSpellings))
                typedMetric = true;
            else
            {
                // The message names only the first spelling of each accepted unit.
                std::string accepted = control.unitSpellings.empty() ? "no unit" : control.unitSpellings.front();
                if (control.metricUnit != nullptr)
                    accepted += " or " + control.metricSpellings.front();
                throw Failure { option + ": unknown unit '" + shortened (unit) + "' (use " + accepted + ")" };
            }
        }
    }

    // The range is checked in the plug-in's units, after any conversion from metric.
    const double value = typedMetric ? control.fromMetric (typed) : typed;
    // Half a step of the last shown decimal: with one decimal the tolerance is 0.05, so a maximum
    // of 10.0 accepts 10.04 and refuses 10.06.
    const double tolerance = 0.5 * std::pow (10.0, -control.decimals);
    // Written as a negation so that a NaN also falls outside.
    if (! (value >= control.minimum - tolerance && value <= control.maximum + tolerance))
    {
        // The message gives the range in the unit the user typed in, its ends converted back with
        // toMetric.
        const std::string unit = typedMetric ? control.metricUnit : control.unit;
        const double low = typedMetric ? control.toMetric (control.minimum) : control.minimum;
        const double high = typedMetric ? control.toMetric (control.maximum) : control.maximum;
        auto range = rangeText (low, high, control.decimals, unit);
        if (std::string (control.name) == "gain")
            range = "-inf, or " + range;
        throw Failure { option + ": " + numberText (typed) + (unit.empty() ? "" : " " + unit) + " is outside "
                        + range };
    }

    // The display rounds, so the ends of a range may be typed slightly beyond it; the plug-in
    // limits raw values to 0..1 in the same way.
    return std::clamp (control.rawFromValue (value), 0.0f, 1.0f);
}

double numberValue (const NumberOption& option, const std::string& text)
{
    const std::string name = std::string ("--") + option.name;
    std::string unit;
    const auto number = leadingNumber (text, unit);
    // A unit is optional, but only the option's one unit, in any case, is accepted.
    if (! number || ! (unit.empty() || lowerCase (unit) == lowerCase (option.unit)))
        throw Failure { name + ": '" + shortened (text) + "' is not a number"
                        + (*option.unit ? std::string (" of ") + option.unit : "") };
    // Whole-number options refuse fractions before the range is checked.
    if (option.wholeNumber && *number != std::floor (*number))
        throw Failure { name + ": '" + shortened (text) + "' is not a whole number" };
    if (! (*number >= option.minimum && *number <= option.maximum))
        throw Failure { name + ": " + numberText (*number) + (*option.unit ? std::string (" ") + option.unit : "")
                        + " is outside " + numberRangeText (option) };
    return *number;
}

// The index follows the order of option.choices, and callers cast it to enums such as FileFormat
// and TimeMode; each choice lists its spellings, the first being the one named in messages.
int choiceIndex (const ChoiceOption& option, const std::string& text)
{
    for (size_t i = 0; i < option.choices.size(); ++i)
        if (spelledAs (trimmed (text), option.choices[i]))
            return static_cast<int> (i);

    std::string names;
    for (const auto& choice : option.choices)
        names += (names.empty() ? "" : ", ") + choice.front();
    throw Failure { std::string ("--") + option.name + ": unknown choice '" + shortened (text) + "' (use one of "
                    + names + ")" };
}

bool isKnownOption (const std::string& name)
{
    // "help" is accepted by name, as it is in none of the option tables.
    return name == "help" || findOption (controlOptions(), name) || findOption (numberOptions(), name)
           || findOption (choiceOptions(), name) || findOption (pathOptions(), name);
}

std::string longName (const std::string& argument)
{
    // "-h" and the short names of path options become long names; "--x=y" returns "x=y" for
    // collectOptions to split; any other argument returns empty, reported there as unexpected.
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
    // Only the text is lowered, so `ending` must be given in lower case: "OUT.WAV" ends with
    // ".wav".
    return text.size() >= ending.size() && lowerCase (text.substr (text.size() - ending.size())) == ending;
}

// Splits the arguments into option name -> value texts; the values are read afterwards, so that
// --units applies to every bare number wherever it appears. Only --input may be given more than once.
GivenOptions collectOptions (const std::vector<std::string>& arguments)
{
    GivenOptions given;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        auto name = longName (argument);
        std::optional<std::string> value;

        // "--gain=-6" splits here; "--output=" gives an empty value rather than taking the next
        // argument.
        if (const auto equals = name.find ('='); equals != std::string::npos)
        {
            value = name.substr (equals + 1);
            name = name.substr (0, equals);
        }

        if (name.empty())
            throw Failure { "unexpected argument '" + shortened (argument) + "' (options start with --; see --help)" };
        if (! isKnownOption (name))
            throw Failure { "unknown option " + shortened ("--" + name) + " (see --help)" };
        // Repeats are refused before help is handled, so "--help --help" is an error.
        if (given.count (name) != 0 && name != "input")
            throw Failure { "--" + name + " is given twice" };

        if (name == "help")
        {
            // Help takes no value; an empty text marks it as given.
            given[name].push_back ({});
            continue;
        }

        if (! value)
        {
            // Without '=', the next argument is the value even when it starts with a dash, so
            // "--gain -6" reads -6.
            if (i + 1 >= arguments.size())
                throw Failure { "--" + name + " needs a value" };
            value = arguments[++i];
        }
        given[name].push_back (*value);
    }
    return given;
}

FileFormat formatOfOutput (const std::string& path)
{
    if (endsWith (path, ".wav"))
        return FileFormat::wav;
    if (endsWith (path, ".flac"))
        return FileFormat::flac;
    throw Failure { "--output: '" + path + "' must name a .wav or .flac file" };
}

// What is written, and where: one file, or a folder of them for a batch.
void readOutputs (const GivenOptions& given, RenderSettings& settings, std::optional<BatchSettings>& batch)
{
    const auto has = [&] (const char* name) { return given.count (name) != 0; };
    const auto value = [&] (const char* name) { return given.at (name).front(); };

    // A batch names no output file, so its format comes from --format, WAV by default.
    if (has ("output-folder"))
    {
        if (has ("output"))
            throw Failure { "--output and --output-folder exclude each other: give one" };
        if (! has ("input"))
            throw Failure { "--output-folder renders files: give --input FILE or FOLDER" };
        // Plots and editor snapshots are refused for a batch.
        for (const char* singleOnly : { "plot", "editor-snapshot" })
            if (has (singleOnly))
                throw Failure { std::string ("--") + singleOnly + " applies only to a single --output" };

        batch.emplace();
        batch->inputPaths = given.at ("input");
        batch->outputFolder = value ("output-folder");
        // hardware_concurrency may report 0; at least one core is assumed.
        const auto cores = static_cast<double> (std::max (1u, std::thread::hardware_concurrency()));
        // Without --jobs, one job per core, at most the option's maximum: 16 cores with a maximum
        // of 8 give 8 jobs.
        batch->jobs = static_cast<int> (has ("jobs")
                                            ? numberValue (*findOption (numberOptions(), "jobs"), value ("jobs"))
                                            : std::min (cores, findOption (numberOptions(), "jobs")->maximum));
        settings.format = has ("format") ? static_cast<FileFormat> (
                              choiceIndex (*findOption (choiceOptions(), "format"), value ("format")))
                                         : FileFormat::wav;
        // settings.inputPath holds the first input.
        settings.inputPath = batch->inputPaths.front();
        // In a batch, --track is taken without the .csv check a single render applies.
        batch->trackFolder = has ("track") ? value ("track") : std::string();
    }
    else
    {
        for (const char* batchOnly : { "jobs", "format" })
            if (has (batchOnly))
                throw Failure { std::string ("--") + batchOnly + " applies only to a batch (--output-folder FOLDER)" };
        // A single render takes one input.
        if (has ("input") && given.at ("input").size() > 1)
            throw Failure { "several inputs need --output-folder FOLDER for their outputs" };
        if (! has ("output"))
            throw Failure { "no output: give --output FILE.wav, or --output-folder FOLDER for a batch" };
        settings.outputPath = value ("output");
        settings.format = formatOfOutput (settings.outputPath);
        if (has ("track") && ! endsWith (value ("track"), ".csv"))
            throw Failure { "--track: '" + value ("track") + "' must name a .csv file" };
        settings.trackPath = has ("track") ? value ("track") : std::string();
    }

    // bitsPerSample is already read by settingsFrom, so this check sees the user's --bits.
    if (settings.format == FileFormat::flac && settings.bitsPerSample == 32)
        throw Failure { "--bits 32: FLAC holds integer samples only; use --bits 24 or a WAV output" };

    // FLAC defines channel assignments up to 7.1: a second- or third-order Ambisonic stream does not fit.
    const auto outputFormat = dsp::entryFormat (settings.micType);
    // Second- and third-order Ambisonic outputs have more than 8 channels and are refused for
    // FLAC.
    if (settings.format == FileFormat::flac && dsp::channelCount (outputFormat) > 8)
        throw Failure { "--mic: FLAC holds at most 8 channels, and " + text::outputFormatName (outputFormat) + " has "
                        + std::to_string (dsp::channelCount (outputFormat)) + "; use a WAV output" };
}

// Only the noise source draws from the seed; one given to any other source changes nothing, which a
// user who set it to vary the renders should hear of.
std::string ignoredSeedWarning (const GivenOptions& given, const RenderSettings& settings, const std::string& where)
{
    // Empty when no seed was given or the source is noise.
    if (given.count ("seed") == 0 || settings.source == SourceKind::noise)
        return {};
    // Built-in sources are numbered from 1, one above their index among the --source choices,
    // hence the minus one.
    const auto source =
        settings.source == SourceKind::file
            ? std::string ("an --input file")
            : "the "
                  + findOption (choiceOptions(), "source")->choices[static_cast<size_t> (settings.source) - 1].front()
                  + " source";
    return "--seed chooses the noise source's sequence only; " + source + where
           + " has none, so the seed changes nothing";
}

// A value of a text option is taken as it is; any other range or list is drawn, and only with --count.
void refuseDrawnValues (const GivenOptions& given)
{
    // Path options' values are taken literally and never tested; for the others, only the first
    // value is tested.
    for (const auto& [name, values] : given)
        if (! findOption (pathOptions(), name) && isDrawnValue (values.front()))
            throw Failure { "--" + name + ": '" + shortened (values.front())
                            + "' is a range or a list, which only --count N draws from" };
}

CommandLine settingsFrom (const GivenOptions& given)
{
    CommandLine result;
    auto& settings = result.settings;
    const auto has = [&] (const char* name) { return given.count (name) != 0; };
    const auto value = [&] (const char* name) { return given.at (name).front(); };
    const auto choice = [&] (const char* name, int fallback) {
        return has (name) ? choiceIndex (*findOption (choiceOptions(), name), value (name)) : fallback;
    };
    const auto number = [&] (const char* name, double fallback) {
        return has (name) ? numberValue (*findOption (numberOptions(), name), value (name)) : fallback;
    };

    // Choice 1 of --units is metric; it must be read before any control, since controlRaw depends
    // on it.
    settings.metric = choice ("units", 0) == 1;

    // Exactly one of --input and --source must be given.
    if (has ("input") == has ("source"))
        throw Failure { has ("input") ? "--input and --source exclude each other: give one"
                                      : "nothing to render: give --input FILE or --source sine|buzz|noise" };

    if (has ("input"))
    {
        settings.inputPath = value ("input");
        for (const char* sourceOnly : { "frequency", "duration", "level" })
            if (has (sourceOnly))
                throw Failure { std::string ("--") + sourceOnly + " applies only to a built-in --source" };
    }
    else
    {
        // Choice 0 of --source maps to SourceKind value 1.
        settings.source = static_cast<SourceKind> (1 + choice ("source", 0));
        if (settings.source == SourceKind::noise && has ("frequency"))
            throw Failure { "--frequency applies only to --source sine or buzz" };
        // Default frequency: 80 Hz for buzz, 440 Hz otherwise.
        settings.frequencyHz = number ("frequency", settings.source == SourceKind::buzz ? 80.0 : 440.0);
        settings.durationSeconds = number ("duration", 0.0);
        settings.levelDb = number ("level", -12.0);
    }

    for (size_t i = 0; i < controlOptions().size(); ++i)
    {
        const auto& control = controlOptions()[i];
        // parameters is filled in the order of controlOptions; a control not given gets its
        // default raw value.
        settings.parameters[i] = { control.parameterId,
                                   has (control.name) ? controlRaw (control, value (control.name), settings.metric)
                                                      : control.defaultRaw };
    }

    // Without --mic, choice 5 is used.
    settings.micType = choice ("mic", 5);
    if (has ("hrtf"))
    {
        if (dsp::arrangementForIndex (settings.micType) != dsp::MicArrangement::binaural)
            throw Failure { "--hrtf applies only to --mic binaural" };
        // Read when the render starts: a file that is no head fails the render, as an input file
        // that cannot be read does.
        settings.hrtfPath = value ("hrtf");
    }
    settings.ground = choice ("ground", 0);
    settings.directionFlipped = choice ("direction", 0) == 1;
    settings.timeMode = static_cast<TimeMode> (choice ("mode", 0));
    // --passes is refused outside loop mode, but the default of 1 is still stored.
    if (has ("passes") && settings.timeMode != TimeMode::loop)
        throw Failure { "--passes applies only to --mode loop" };
    settings.passes = static_cast<int> (number ("passes", 1.0));
    settings.startSeconds = number ("start", 0.0);

    settings.bitsPerSample = choice ("bits", 0) == 1 ? 32 : 24;
    // Must follow the reading of --mic and --bits, which readOutputs checks against the output's
    // format.
    readOutputs (given, settings, result.batch);

    // A normalized file is made to be played as it is: in 24 bits, a peak above full scale would
    // only be cut off again.
    if (has ("normalize"))
    {
        settings.normalizeDbfs = number ("normalize", 0.0);
        // Above 0 dBFS only 32-bit output is allowed, and readOutputs has already refused 32 bits
        // for FLAC.
        if (*settings.normalizeDbfs > 0.0 && settings.bitsPerSample != 32)
            // Written exactly: a level a hair above 0 dBFS would otherwise read as 0.
            throw Failure { "--normalize: " + exactNumber (*settings.normalizeDbfs)
                            + " dBFS is above full scale, which a 24-bit file cannot hold; use 0 dBFS or less, or"
                            + " --bits 32 with a WAV output" };
    }

    for (const char* picture : { "plot", "editor-snapshot" })
        if (has (picture) && ! endsWith (value (picture), ".png"))
            throw Failure { std::string ("--") + picture + ": '" + value (picture) + "' must name a .png file" };
    settings.plotPath = has ("plot") ? value ("plot") : std::string();
    settings.snapshotPath = has ("editor-snapshot") ? value ("editor-snapshot") : std::string();
    if (has ("snapshot-at") && settings.snapshotPath.empty())
        throw Failure { "--snapshot-at applies only with --editor-snapshot" };
    // -1 when --snapshot-at is absent.
    settings.snapshotAtSeconds = number ("snapshot-at", -1.0);

    // 0 when --sample-rate is absent; the Nyquist check below then uses builtInSourceRate.
    settings.sampleRate = number ("sample-rate", 0.0);
    settings.blockSize = static_cast<int> (number ("block-size", 512.0));
    // The seed is read as a double and cast, so it is bounded by the seed option's range.
    settings.noiseSeed = static_cast<std::uint64_t> (number ("seed", 0.0));
    settings.lengthSeconds = number ("length", 0.0);
    if (has ("track-rate") && ! has ("track"))
        throw Failure { "--track-rate applies only with --track" };
    settings.trackRateHz = number ("track-rate", 100.0);

    if (settings.source == SourceKind::sine || settings.source == SourceKind::buzz)
    {
        // With --sample-rate 48000 the limit is 24000 Hz, and 24000 Hz itself is refused.
        const double nyquist = (settings.sampleRate > 0.0 ? settings.sampleRate : builtInSourceRate) / 2.0;
        if (settings.frequencyHz >= nyquist)
            throw Failure { "--frequency: " + numberText (settings.frequencyHz)
                            + " Hz is not below half the sample rate (" + numberText (nyquist) + " Hz)" };
    }

    return result;
}
} // namespace parsing

float RenderSettings::raw (const std::string& parameterId) const
{
    // A linear search; entries without a parameter ID are skipped.
    for (const auto& parameter : parameters)
        if (parameter.parameterId != nullptr && parameterId == parameter.parameterId)
            return parameter.raw;
    // NaN when no parameter matches; it compares unequal to everything, so callers test it with
    // std::isnan.
    return std::numeric_limits<float>::quiet_NaN();
}

CommandLine parseCommandLine (const std::vector<std::string>& arguments)
{
    using namespace parsing;
    CommandLine result;
    try
    {
        const auto given = collectOptions (arguments);
        // Help wins over every check except those made while collecting.
        if (given.count ("help") != 0)
        {
            result.helpRequested = true;
            return result;
        }

        const bool isTable = given.count ("manifest") != 0 || given.count ("count") != 0;
        if (! isTable)
        {
            for (const char* tableOnly : { "manifest-out", "shard" })
                if (given.count (tableOnly) != 0)
                    throw Failure { std::string ("--") + tableOnly
                                    + " applies only to a table (--manifest FILE or --count N)" };
            // Ranges and lists are refused only outside a table.
            refuseDrawnValues (given);
        }
        result = isTable ? tableFrom (given) : settingsFrom (given);
        // This warning is added only for a non-table command line.
        if (! isTable)
            if (const auto warning = ignoredSeedWarning (given, result.settings, ""); ! warning.empty())
                result.warnings.push_back (warning);
        if (given.count ("labels") != 0)
        {
            result.labelsPath = given.at ("labels").front();
            // --labels is checked for a table and a single render alike.
            if (! endsWith (result.labelsPath, ".csv") && ! endsWith (result.labelsPath, ".jsonl"))
                throw Failure { "--labels: '" + result.labelsPath + "' must name a .csv or .jsonl file" };
        }
    }
    catch (const Failure& failure)
    {
        result.error = failure.message;
    }
    return result;
}
} // namespace movanta::render
