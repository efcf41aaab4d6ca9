/*
 * Holds the command-line tool's option tables and the text that shows their ranges. Each table is
 * a function-local static vector, built once on the first call and returned by reference, so every
 * caller shares one copy for the program's life. Control entries pair an option name with a
 * plug-in parameter id, a unit and its accepted spellings, an optional second unit with converters
 * both ways, a range with its decimals, and the plug-in's inverse that turns a typed value into a
 * raw parameter value. Number, choice and path entries carry their own limits, choice lists or
 * placeholders, defaults and help text.
 */
#include "OptionTable.h"

#include "text/InverseScale.h"
#include "text/NumberText.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace movanta::render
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
using text::micHeightRawFromFeet;
using text::micRotationRawFromDegrees;
using text::mphFromKmh;
using text::percentRawFromPercent;
using text::sourceHeightRawFromFeet;
using text::sourceSpeedRawFromMph;
using text::temperatureRawFromFahrenheit;
using text::timeToPeakRawFromSeconds;

// Twelve entries. When there is no second unit, its name and both converters are null and its
// spelling list is empty, as for acceleration, attenuation and gain. The first unit is the
// imperial one (mph, ft, °F). The converter pairs are listed as first-from-second, then
// second-from-first, as in mphFromKmh then kmhFromMph. Time-to-peak is the only entry shown with
// two decimals, so rangeText makes its range "0.00 to 40.00 s". Acceleration has an empty unit, so
// its range gets no suffix.
const std::vector<ControlOption>& controlOptions()
{
    // The tables keep one option to a few lines, laid out by hand so that their columns read.
    // clang-format off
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
        { "temperature", "temperature", 0.625f, "68.0 \u00B0F", "air temperature (shapes the air absorption only)",
          "\u00B0F", { "F", "\u00B0F", "degF" }, "\u00B0C", { "C", "\u00B0C", "degC" },
          fahrenheitFromCelsius, celsiusFromFahrenheit,
          -22.0, 122.0, 1, temperatureRawFromFahrenheit },
        { "humidity", "humidity", 0.65f, "65.0 %", "relative humidity (shapes the air absorption only)",
          "%", { "%" }, nullptr, {}, nullptr, nullptr,
          0.0, 100.0, 1, percentRawFromPercent },
        { "mic-distance", "micDistance", 0.256809f, "10.0 ft", "closest distance between the source's line and the microphone",
          "ft", { "ft", "feet" }, "m", { "m" }, feetFromMetres, metresFromFeet,
          3.3, 400.0, 1, micDistanceRawFromFeet },
        { "mic-rotation", "micRotation", 0.5f, "0.0 \u00B0", "microphone rotation away from the closest-approach point",
          "\u00B0", { "\u00B0", "deg" }, nullptr, {}, nullptr, nullptr,
          -180.0, 180.0, 1, micRotationRawFromDegrees },
        { "time-to-peak", "timeToPeak", 0.125f, "5.00 s", "time from the start of the pass to the closest approach; also m:ss.ss",
          "s", { "s" }, nullptr, {}, nullptr, nullptr,
          0.0, 40.0, 2, timeToPeakRawFromSeconds },
        { "gain", "gain", 0.562341f, "0.0 dB", "output gain; -inf is the plug-in's quietest setting, -120 dB (not silence)",
          "dB", { "dB", "db" }, nullptr, {}, nullptr, nullptr,
          -119.0, 20.0, 1, gainRawFromDb },
        { "source-height", "sourceHeight", 0.15874f, "1.6 ft", "height of the source's line above the ground (with --ground); held within the mic distance of the mic height",
          "ft", { "ft", "feet" }, "m", { "m" }, feetFromMetres, metresFromFeet,
          0.0, 400.0, 1, sourceHeightRawFromFeet },
        { "mic-height", "micHeight", 0.368403f, "5.0 ft", "height of the microphone above the ground (with --ground)",
          "ft", { "ft", "feet" }, "m", { "m" }, feetFromMetres, metresFromFeet,
          0.0, 100.0, 1, micHeightRawFromFeet },
    };
    // clang-format on
    return options;
}

// Each entry holds the option name, a help placeholder, a unit, a minimum and maximum, a flag, the
// default as the help shows it, and a description. The flag is set on passes, sample-rate,
// block-size, jobs, seed and count, the ones whose values are whole numbers. Passes, jobs, seed
// and count have an empty unit, so their ranges print bare, such as "1 to 1000".
const std::vector<NumberOption>& numberOptions()
{
    // clang-format off
    static const std::vector<NumberOption> options {
        { "frequency", "HZ", "Hz", 1.0, 20000.0, false, "440 Hz for sine, 80 Hz for buzz", "tone of the sine, or the buzz's fundamental; below half the sample rate" },
        { "duration", "S", "s", 0.01, 3600.0, false, "the whole pass (Loop: every pass, to the end of --length)", "length of the built-in source" },
        { "level", "DB", "dBFS", -60.0, 0.0, false, "-12 dBFS", "peak level of the built-in source" },
        { "passes", "N", "", 1.0, 1000.0, true, "1", "Loop mode: number of passes to render" },
        { "start", "S", "s", -3600.0, 86400.0, false, "0 s", "host timeline position of the first sample (Timecode mode follows it; negative is pre-roll)" },
        { "sample-rate", "HZ", "Hz", 8000.0, 384000.0, true, "the input file's rate, 48000 Hz for built-in sources", "processing and output sample rate (a file is resampled)" },
        { "normalize", "DBFS", "dBFS", -120.0, 20.0, false, "off", "scale the whole output after the render so that its peak (the largest sample in any channel) is this level; above 0 dBFS only with --bits 32" },
        { "block-size", "N", "samples", 1.0, 16384.0, true, "512", "samples per processBlock call, as a host would use" },
        { "snapshot-at", "S", "s", 0.0, 86400.0, false, "when the source passes the closest point", "moment of the pass the editor snapshot shows, in seconds from the start of the output" },
        { "jobs", "N", "", 1.0, 256.0, true, "the number of cores", "files rendered at once, each through its own processor" },
        { "length", "S", "s", 0.001, 86400.0, false, "until the last sound has arrived (Loop: the passes)", "exact output length: the render goes on in silence, or is cut (the label says so)" },
        { "seed", "N", "", 0.0, 999999999.0, true, "0", "the noise source's sequence; with --count, the draws' (each row gets a noise seed)" },
        { "count", "N", "", 1.0, 1000000.0, true, "no drawing", "draws N rows of settings from the ranges and lists given, and renders them" },
        { "track-rate", "HZ", "Hz", 1.0, 1000.0, false, "100 Hz", "rows per second of the --track files" },
    };
    // clang-format on
    return options;
}

// Each choice is a command-line word, plus the plug-in's display name where one is given. Source,
// bits and format give only the word. The string after the list is the default. It is empty for
// source, because --input can take its place.
const std::vector<ChoiceOption>& choiceOptions()
{
    // clang-format off
    static const std::vector<ChoiceOption> options {
        { "source", { { "sine" }, { "buzz" }, { "noise" } }, "", "built-in source instead of --input: a sine, an engine-like harmonic buzz, or white noise; one of the two is required" },
        { "units", { { "imperial", "mph / ft / F" }, { "metric", "km/h / m / C" } }, "imperial", "unit of bare numbers (mph, ft, \u00B0F or km/h, m, \u00B0C) and of the editor snapshot" },
        { "direction", { { "left-to-right", "Left -> Right" }, { "right-to-left", "Left <- Right" } }, "left-to-right", "direction of travel" },
        { "mic", { { "omni", "Omni" }, { "cardioid", "Cardioid" }, { "figure-8", "Figure-8" }, { "xy", "Stereo (XY)" },
                   { "mid-side", "Mid-Side" }, { "ortf", "Stereo (ORTF)" }, { "ab", "Stereo (AB 1 ft)" },
                   { "5.1", "5.1 (ORTF fallback)" }, { "7.1", "7.1 (ORTF fallback)" }, { "foa", "FOA (ORTF fallback)" },
                   { "soa", "SOA (ORTF fallback)" }, { "toa", "TOA (ORTF fallback)" },
                   { "binaural", "Binaural (headphones)" } },
          "ortf", "microphone arrangement (the plug-in's list names are accepted too); 5.1, 7.1 and the Ambisonic orders foa, soa, toa write that many channels; binaural renders the ears of a measured head, for headphones" },
        { "ground", { { "off", "Off" }, { "snow", "Snow" }, { "forest-floor", "Forest floor" }, { "grass", "Grass" },
                      { "pasture", "Pasture" }, { "gravel", "Gravel" }, { "asphalt", "Asphalt" }, { "hard", "Hard" } },
          "off", "ground that reflects the sound a second time into the microphone, softest to hardest (hard: water, concrete); off: no reflection" },
        { "mode", { { "signal", "Signal" }, { "loop", "Loop" }, { "timecode", "Timecode" } }, "signal",
          "when the pass runs: Signal starts when the input carries signal, Loop repeats it, Timecode follows the host time" },
        { "bits", { { "24" }, { "32" } }, "24", "output sample format: 24-bit integer or 32-bit float (float in WAV only)" },
        { "format", { { "wav" }, { "flac" } }, "wav", "file format of the outputs (a single --output takes its format from its name)" },
    };
    // clang-format on
    return options;
}

// The character after the name is the short form. Only input ('i') and output ('o') have one; 0
// marks none.
const std::vector<PathOption>& pathOptions()
{
    // clang-format off
    static const std::vector<PathOption> options {
        { "input", 'i', "FILE|FOLDER", "audio file the source emits (WAV, AIFF, FLAC, Ogg, Opus, MP3, W64, RF64, CAF;"
                                         " all its channels are summed as in the plug-in); repeat it, or give a folder, for a batch" },
        { "output", 'o', "FILE.wav|FILE.flac", "file to write: WAV (RF64 beyond 4 GB) or FLAC, by its name; stereo, or the --mic entry's surround or Ambisonic format (SOA and TOA in WAV only)" },
        { "output-folder", 0, "FOLDER", "where each input's output goes, named after the input" },
        { "plot", 0, "FILE.png", "picture of the pass over time: speed, pitch change, gain change, position and levels (1200 x 900)" },
        { "editor-snapshot", 0, "FILE.png", "the plug-in's window at one moment of the pass (815 x 570)" },
        { "hrtf", 0, "FILE.sofa", "the head --mic binaural hears with: the horizontal plane of a SimpleFreeFieldHRIR SOFA file (default: the built-in MIT KEMAR, normal pinna)" },
        { "manifest", 0, "FILE.csv|FILE.jsonl", "one render per row, the columns named as these options; the command line gives the defaults" },
        { "manifest-out", 0, "FILE.csv", "writes the table rendered (with --count, the drawn one): --manifest renders it again" },
        { "labels", 0, "FILE.csv|FILE.jsonl", "one record per output: settings used, length, every pass's start and closest approach" },
        { "track", 0, "FILE.csv|FOLDER", "ground truth over time; a folder for a table or batch (one file per output)" },
        { "shard", 0, "K/N", "renders rows K, K+N, K+2N, ... of the table only (K from 1 to N)" },
    };
    // clang-format on
    return options;
}

// Joins the limits at a fixed count of decimals and appends the unit after one space only when
// there is one. For example, (3.3, 400.0, 1, "ft") gives "3.3 to 400.0 ft".
std::string rangeText (double minimum, double maximum, int decimals, const std::string& unit)
{
    // An empty unit leaves no trailing space.
    const auto suffix = unit.empty() ? std::string() : " " + unit;
    return text::fixed (minimum, decimals) + " to " + text::fixed (maximum, decimals) + suffix;
}

// Writes a limit with as few digits as it needs, up to six decimals. For example, 0.01 gives
// "0.01", -3600 gives "-3600" and 0 gives "0".
std::string numberText (double value)
{
    // Far beyond every range (1e308 is a valid double), six significant digits keep a message short.
    if (std::abs (value) >= 1.0e9)
    {
        std::ostringstream stream;
        // The classic locale keeps the decimal point a '.', whatever the global locale is.
        stream.imbue (std::locale::classic());
        // Six significant digits in the default notation turn 1e9 into "1e+09".
        stream << std::setprecision (6) << value;
        return stream.str();
    }

    // For example, 8000 first reads "8000.000000".
    auto result = text::fixed (value, 6);
    // Cuts after the last digit that is not '0', so "8000.000000" becomes "8000." and "0.010000"
    // becomes "0.01". If no such character existed, npos + 1 wraps to 0 and the whole text is
    // erased.
    result.erase (result.find_last_not_of ('0') + 1);
    // The empty check covers that wrapped case. A point left with no decimals after it is dropped,
    // so "8000." becomes "8000".
    if (! result.empty() && result.back() == '.')
        result.pop_back();
    return result;
}

// Unlike rangeText, this drops needless zeros from each limit, so sample-rate reads "8000 to
// 384000 Hz".
std::string numberRangeText (const NumberOption& option)
{
    // The unit is a C string. Testing its first character skips the suffix for an empty unit, as
    // with passes or count.
    return numberText (option.minimum) + " to " + numberText (option.maximum)
           + (*option.unit ? std::string (" ") + option.unit : "");
}
} // namespace movanta::render
