#pragma once

#include "PassLog.h"
#include "RenderSettings.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// One output's label as data: the settings the engine used (after limiting to its ranges), the
// output's length and rate, and every pass. SI units, and field names that say the quantity and
// the unit. Written as a JSON Lines record (the passes as a list of objects) or a CSV row (each
// pass field holds the values of every pass, separated by ';').
namespace movanta::render
{
struct LabelField
{
    enum class Kind
    {
        number,
        integer,
        text,
        boolean
    };
    std::string name;
    Kind kind;
    std::string value; // numbers already written out exactly; text unquoted
};

struct LabelRecord
{
    std::vector<LabelField> fields;
    std::vector<std::vector<LabelField>> passes;
};

struct RenderedOutput
{
    int row = 1; // the row of the settings table; 1 for a single render
    std::int64_t lengthSamples = 0;
    double sampleRate = 0.0;
    bool cut = false; // --length ended the render before the sound had ended
    std::vector<PassLabel> passes;
    double normalizeGain = std::numeric_limits<double>::quiet_NaN(); // linear; NaN: not normalized
    double sourceSampleRate = 0.0; // the input file's own rate (the render's for a built-in source)
};

LabelRecord labelRecord (const RenderSettings& settings, const RenderedOutput& output);

// The shortest text that reads back as exactly this double ("nan", "inf" and "-inf" beyond them).
std::string exactNumber (double value);
void appendExactNumber (std::string& text, double value);

std::string labelCsvHeader();
std::string labelCsvLine (const LabelRecord& record);
std::string labelJsonLine (const LabelRecord& record);
} // namespace movanta::render
