/*
 * Turns a rendered output's settings and passes into label records, written as CSV or JSON lines.
 * Each field carries a kind and its value already as text, numbers written by exactNumber so they
 * read back exactly. A quantity that does not apply is NaN, which becomes an empty CSV cell or a
 * JSON null. labelCsvHeader takes its column names from fields built from default settings, so
 * header and lines agree only while outputFields and passFields return the same fields in the same
 * order. In CSV each pass field becomes one cell holding every pass's value.
 */
#include "LabelRecord.h"

#include "OptionTable.h"
#include "SettingsTable.h"
#include "dsp/Gains.h"
#include "dsp/GroundGeometry.h"
#include "dsp/MotionLaw.h"
#include "dsp/ParameterScale.h"
#include "dsp/Units.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace movanta::render
{
namespace
{
using Kind = LabelField::Kind;

// The kind set here decides how a field is written: only number fields can turn into null or an
// empty cell, and only text fields are quoted in JSON.
LabelField number (const char* name, double value) { return { name, Kind::number, exactNumber (value) }; }
LabelField integer (const char* name, std::int64_t value) { return { name, Kind::integer, std::to_string (value) }; }
LabelField text (const char* name, const std::string& value) { return { name, Kind::text, value }; }
LabelField boolean (const char* name, bool value) { return { name, Kind::boolean, value ? "true" : "false" }; }

std::string choiceName (const char* option, int index)
{
    // A choice is named by its first spelling; the index must be within the option's choices.
    return findOption (choiceOptions(), option)->choices[static_cast<size_t> (index)].front();
}

std::vector<LabelField> passFields (const PassLabel& pass)
{
    // A late-branch time that is not finite, infinity included, is stored as NaN, so it reads as
    // not applying.
    return { integer ("pass", pass.number),
             integer ("start_sample", pass.start.sample),
             number ("start_s", pass.startSeconds),
             number ("emission_s", pass.emissionSeconds),
             integer ("emission_sample", pass.emissionSample),
             number ("arrival_s", pass.arrivalSeconds),
             integer ("arrival_sample", pass.arrivalSample),
             boolean ("heard", pass.heard),
             boolean ("closest_hidden", pass.closestHidden),
             number ("late_branch_alone_from_s", std::isfinite (pass.lateBranchAloneFromSeconds)
                                                     ? pass.lateBranchAloneFromSeconds
                                                     : std::numeric_limits<double>::quiet_NaN()),
             number ("closest_speed_mps", pass.closest.speedMetresPerSecond),
             number ("closest_distance_m", pass.closest.distanceMetres),
             text ("direction", choiceName ("direction", pass.start.directionFlipped ? 1 : 0)) };
}

std::vector<LabelField> outputFields (const RenderSettings& settings, const RenderedOutput& output)
{
    const auto raw = [&settings] (const char* id) { return settings.raw (id); };
    // The pass as the engine maps it: the motion constants every pass of this output starts from.
    const auto motion = dsp::mapMotionParameters (raw ("sourceSpeed"), raw ("acceleration"), raw ("timeToPeak"),
                                                  raw ("micDistance"));
    // Any source but a file is built in. Only sine and buzz have a frequency; the level applies to
    // any built-in source, and the seed only to noise.
    const bool builtIn = settings.source != SourceKind::file;
    const bool tonal = settings.source == SourceKind::sine || settings.source == SourceKind::buzz;
    const double gainLinear = dsp::outputGain (raw ("gain"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The heights as the engine holds them (the source within the mic distance of the microphone).
    const bool grounded = settings.ground != 0;
    // Heights come from the settings' scales in feet and are turned into metres by dividing by
    // feetPerMetre.
    const double micHeight = static_cast<double> (micHeightFeet (raw ("micHeight"))) / dsp::feetPerMetre;
    // The geometry gives the sum of the two heights, so the source height is recovered from it by
    // subtracting the microphone's.
    const auto geometry = dsp::groundGeometry (
        motion.closestDistance, static_cast<double> (sourceHeightFeet (raw ("sourceHeight"))) / dsp::feetPerMetre,
        micHeight);
    // A gain of 0 gives gain_db of -inf, which a CSV cell keeps as "-inf" and JSON writes as null.
    // length_s is length_samples divided by the output rate.
    return {
        integer ("row", output.row),
        text ("output", settings.outputPath),
        text ("input", settings.inputPath),
        text ("source", builtIn ? choiceName ("source", static_cast<int> (settings.source) - 1) : "file"),
        number ("frequency_hz", tonal ? settings.frequencyHz : nan),
        number ("level_dbfs", builtIn ? settings.levelDb : nan),
        // Seeds stay below 10^9, so a double holds them exactly.
        number ("seed", settings.source == SourceKind::noise ? static_cast<double> (settings.noiseSeed) : nan),
        text ("mode", choiceName ("mode", static_cast<int> (settings.timeMode))),
        text ("mic", choiceName ("mic", settings.micType)),
        number ("initial_speed_mps", motion.initialSpeed),
        number ("acceleration_mps2", motion.acceleration),
        number ("time_to_peak_s", motion.timeToPeak),
        number ("mic_distance_m", motion.closestDistance),
        number ("mic_rotation_deg", static_cast<double> (micRotationDegrees (raw ("micRotation")))),
        number ("attenuation_db_per_doubling", dsp::attenuationSlopeDb (raw ("distanceAtt"))),
        number ("air_eq_percent", 100.0 * static_cast<double> (clampUnit (raw ("airEq")))),
        number ("temperature_c", static_cast<double> ((temperatureFahrenheit (raw ("temperature")) - 32.0f) / 1.8f)),
        number ("humidity_percent", 100.0 * static_cast<double> (clampUnit (raw ("humidity")))),
        text ("ground", choiceName ("ground", settings.ground)),
        number ("source_height_m", grounded ? geometry.heightSumMetres - micHeight : nan),
        number ("mic_height_m", grounded ? micHeight : nan),
        number ("horizontal_offset_m", grounded ? geometry.horizontalOffsetMetres : nan),
        number ("reflected_closest_distance_m", grounded ? geometry.imageClosestMetres : nan),
        number ("gain_db", gainLinear > 0.0 ? 20.0 * std::log10 (gainLinear) : -HUGE_VAL),
        // The gain --normalize applied to the whole output after the render (absent without it).
        number ("normalize_gain", output.normalizeGain),
        number ("normalize_gain_db", 20.0 * std::log10 (output.normalizeGain)),
        number ("sample_rate_hz", output.sampleRate),
        number ("source_sample_rate_hz", output.sourceSampleRate),
        integer ("length_samples", output.lengthSamples),
        number ("length_s", static_cast<double> (output.lengthSamples) / output.sampleRate),
        boolean ("cut", output.cut),
        integer ("pass_count", static_cast<std::int64_t> (output.passes.size())),
    };
}

std::string jsonText (const std::string& value)
{
    std::string quoted = "\"";
    for (unsigned char c : value)
    {
        if (c == '"' || c == '\\')
            quoted += std::string ("\\") + static_cast<char> (c);
        else if (c < 0x20)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        }
        else
            quoted += static_cast<char> (c);
    }
    return quoted + "\"";
}

// JSON has no NaN or infinity: a quantity that does not apply is null.
std::string jsonValue (const LabelField& field)
{
    if (field.kind == Kind::text)
        return jsonText (field.value);
    // strtod reads back the "nan", "inf" and "-inf" that appendExactNumber writes, so any
    // non-finite number becomes null; integers and booleans pass unchanged.
    if (field.kind == Kind::number && ! std::isfinite (std::strtod (field.value.c_str(), nullptr)))
        return "null";
    return field.value;
}

// A quantity that does not apply is an empty cell (of a pass field: an empty value between its ';').
std::string csvText (const LabelField& field)
{
    // Only NaN is emptied; infinities stay in the cell as "inf" or "-inf".
    if (field.kind == Kind::number && std::isnan (std::strtod (field.value.c_str(), nullptr)))
        return {};
    return field.value;
}

// Fields are written in their given order as "name": value, separated by ", ".
std::string jsonObject (const std::vector<LabelField>& fields)
{
    std::string line;
    for (const auto& field : fields)
        line += (line.empty() ? "{" : ", ") + jsonText (field.name) + ": " + jsonValue (field);
    return line + "}";
}
} // namespace

void appendExactNumber (std::string& text, double value)
{
    // The "nan", "inf" and "-inf" spellings are ones strtod reads back, which jsonValue and
    // csvText rely on.
    if (std::isnan (value))
        text += "nan";
    else if (std::isinf (value))
        text += value > 0.0 ? "inf" : "-inf";
    else if (value == 0.0)
        text += '0'; // a negative zero too: a quantity, not a sign
    else
    {
        // The shortest text that reads back as this double; fast enough for a track's every field.
        char digits[32];
        // to_chars with no format gives the shortest text that round-trips, so 0.1 is written
        // "0.1"; 32 characters are enough for any double.
        const auto written = std::to_chars (digits, digits + sizeof digits, value);
        text.append (digits, written.ptr);
    }
}

std::string exactNumber (double value)
{
    std::string text;
    appendExactNumber (text, value);
    return text;
}

LabelRecord labelRecord (const RenderSettings& settings, const RenderedOutput& output)
{
    LabelRecord record;
    record.fields = outputFields (settings, output);
    // Passes keep their order, one field list each.
    for (const auto& pass : output.passes)
        record.passes.push_back (passFields (pass));
    return record;
}

std::string labelCsvHeader()
{
    std::string header;
    // Only the names are used; the default settings and output merely let outputFields run.
    for (const auto& field : outputFields (RenderSettings {}, RenderedOutput { 1, 0, 1.0, false, {} }))
        header += (header.empty() ? "" : ",") + field.name;
    for (const auto& field : passFields (PassLabel {}))
        header += "," + field.name;
    return header;
}

std::string labelCsvLine (const LabelRecord& record)
{
    std::string line;
    for (const auto& field : record.fields)
        line += (line.empty() ? "" : ",") + csvCell (csvText (field));
    // Pass columns follow the output's, one for each pass field. Each cell joins that field over
    // every pass with ';', so passes 1 and 2 give "1;2", and an output without passes gives empty
    // cells.
    const auto passColumns = passFields (PassLabel {}).size();
    for (size_t column = 0; column < passColumns; ++column)
    {
        std::string values;
        for (const auto& pass : record.passes)
            values += (&pass == &record.passes.front() ? "" : ";") + csvText (pass[column]);
        line += "," + csvCell (values);
    }
    return line;
}

std::string labelJsonLine (const LabelRecord& record)
{
    // Dropping the closing '}' lets the passes array join the same object: {..., "passes": [{...},
    // {...}]}.
    auto line = jsonObject (record.fields);
    line.pop_back();
    line += ", \"passes\": [";
    for (size_t i = 0; i < record.passes.size(); ++i)
        line += (i == 0 ? "" : ", ") + jsonObject (record.passes[i]);
    return line + "]}";
}
} // namespace movanta::render
