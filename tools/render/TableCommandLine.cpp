#include "CommandLineParts.h"

#include "DrawnTable.h"
#include "OptionTable.h"
#include "RenderError.h"
#include "SettingsTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <tuple>

namespace movanta::render::parsing
{
namespace
{
// Options that shape the whole table run rather than one render: never a column, nor a row's default.
bool isTableOption (const std::string& name)
{
    for (const char* tableOption : { "manifest", "manifest-out", "count", "shard", "labels", "jobs", "output-folder",
                                     "format", "track", "track-rate" })
        if (name == tableOption)
            return true;
    return false;
}

std::pair<int, int> shardOf (const std::string& text)
{
    const auto slash = text.find ('/');
    int index = 0, count = 0;
    char* end = nullptr;
    if (slash != std::string::npos)
    {
        index = static_cast<int> (std::strtol (text.c_str(), &end, 10));
        const bool indexRead = end == text.c_str() + slash;
        count = static_cast<int> (std::strtol (text.c_str() + slash + 1, &end, 10));
        if (indexRead && *end == 0 && count >= 1 && index >= 1 && index <= count)
            return { index, count };
    }
    throw Failure { "--shard: '" + shortened (text) + "' is not K/N with K from 1 to N" };
}

// A row's options: the command line's, with the row's own values over them. A row that names its
// own input or source replaces the command line's choice between the two.
GivenOptions rowOptions (const GivenOptions& defaults, const SettingsRow& row)
{
    auto given = defaults;
    if (row.values.count ("input") != 0 || row.values.count ("source") != 0)
        given.erase (row.values.count ("input") != 0 ? "source" : "input");
    if (row.values.count ("input") != 0)
        for (const char* sourceOnly : { "frequency", "duration", "level" })
            given.erase (sourceOnly);
    for (const auto& [column, value] : row.values)
        given[column] = { value };
    return given;
}

std::string rowError (const SettingsRow& row, const std::string& message)
{
    // The reason names its option: the row's column.
    if (message.rfind ("--", 0) == 0)
        if (const auto colon = message.find (": "); colon != std::string::npos)
            return "row " + std::to_string (row.number) + ", column " + message.substr (2, colon - 2) + ": "
                   + message.substr (colon + 2);
    return "row " + std::to_string (row.number) + ": " + message;
}

// Where a row's output goes: its own `output` (within --output-folder when relative), or, in the
// folder, a name after its input, or after its row number for a built-in source.
std::string rowOutput (const GivenOptions& given, const SettingsRow& row, const std::string& folder,
                       const std::string& extension)
{
    namespace fs = std::filesystem;
    if (const auto output = row.values.find ("output"); output != row.values.end())
        return folder.empty() || fs::path (output->second).is_absolute()
                   ? output->second
                   : (fs::path (folder) / output->second).string();
    if (folder.empty())
        throw Failure { "--output: the row names no output; give it an output column, or --output-folder FOLDER" };
    char number[16];
    std::snprintf (number, sizeof number, "row-%05d", row.number);
    const auto stem = given.count ("input") != 0 ? fs::path (given.at ("input").front()).stem().string()
                                                 : std::string (number);
    return (fs::path (folder) / stem).string() + extension;
}

// The drawn table: the ranges and lists drawn, each row named pass-00001 and so on, and every other
// render option of the command line as a column of its own, so that the table alone renders the
// same files again.
SettingsTable drawnTable (const GivenOptions& rowDefaults, int count, std::uint64_t seed, const std::string& extension)
{
    std::vector<DrawnOption> drawn;
    std::vector<std::pair<std::string, std::string>> constant;
    for (const auto& [name, values] : rowDefaults)
    {
        if (values.size() > 1)
            throw Failure { "--" + name + " is given twice; a table draws from one value, range or list" };
        const auto* number = findOption (numberOptions(), name);
        if (! findOption (pathOptions(), name) && isDrawnValue (values.front()))
            drawn.push_back ({ name, values.front(), number != nullptr && number->wholeNumber });
        else
            constant.emplace_back (name, values.front());
    }

    SettingsTable table;
    try
    {
        table = drawSettings (drawn, count, seed);
    }
    catch (const RenderError& error)
    {
        throw Failure { error.what() };
    }
    table.columns.insert (table.columns.begin(), "output");
    for (auto it = constant.rbegin(); it != constant.rend(); ++it)
        table.columns.insert (table.columns.begin() + 1, it->first);
    for (auto& row : table.rows)
    {
        char name[32];
        std::snprintf (name, sizeof name, "pass-%05d", row.number);
        row.values["output"] = name + extension;
        for (const auto& [option, value] : constant)
            row.values[option] = value;
    }
    return table;
}

} // namespace

CommandLine tableFrom (const GivenOptions& given)
{
    const auto has = [&] (const char* name) { return given.count (name) != 0; };
    const auto value = [&] (const char* name) { return given.at (name).front(); };
    const auto number = [&] (const char* name, double fallback) {
        return has (name) ? numberValue (*findOption (numberOptions(), name), value (name)) : fallback;
    };
    if (has ("manifest") == has ("count"))
        throw Failure { "--manifest reads a table and --count draws one: give one" };
    for (const char* singleOnly : { "output", "plot", "editor-snapshot", "snapshot-at" })
        if (has (singleOnly))
            throw Failure { std::string ("--") + singleOnly
                            + " applies only to a single render; a table's rows name their outputs" };
    if (has ("manifest-out") && ! endsWith (value ("manifest-out"), ".csv"))
        throw Failure { "--manifest-out: '" + value ("manifest-out") + "' must name a .csv file" };

    CommandLine result;
    auto& table = result.table.emplace();
    const auto cores = static_cast<double> (std::max (1u, std::thread::hardware_concurrency()));
    table.jobs = static_cast<int> (number ("jobs", std::min (cores, findOption (numberOptions(), "jobs")->maximum)));
    if (has ("shard"))
        std::tie (table.shardIndex, table.shardCount) = shardOf (value ("shard"));
    table.tableOutPath = has ("manifest-out") ? value ("manifest-out") : std::string();
    const std::string folder = has ("output-folder") ? value ("output-folder") : std::string();
    const std::string extension = has ("format")
                                          && choiceIndex (*findOption (choiceOptions(), "format"), value ("format"))
                                                 == 1
                                      ? ".flac"
                                      : ".wav";
    table.trackFolder = has ("track") ? value ("track") : std::string();
    if (has ("track-rate") && ! has ("track"))
        throw Failure { "--track-rate applies only with --track" };
    const double trackRateHz = number ("track-rate", 100.0);

    // The table's own files are never one another, nor any row's output or track: one would replace
    // the other without a word.
    namespace fs = std::filesystem;
    const auto sameFileName = [] (const std::string& path) { return fs::absolute (path).lexically_normal().string(); };
    std::map<std::string, std::string> tableFiles;
    for (const char* option : { "manifest", "manifest-out", "labels" })
        if (has (option))
            if (const auto [other, isNew] = tableFiles.emplace (sameFileName (value (option)), option); ! isNew)
                throw Failure { std::string ("--") + option + ": '" + value (option) + "' is already the file of --"
                                + other->second };

    GivenOptions defaults;
    for (const auto& [name, values] : given)
        if (! isTableOption (name) && ! (has ("count") && name == "seed"))
            defaults[name] = values;

    SettingsTable settingsTable;
    if (has ("count"))
    {
        settingsTable = drawnTable (defaults, static_cast<int> (number ("count", 1.0)),
                                    static_cast<std::uint64_t> (number ("seed", 0.0)), extension);
        defaults.clear(); // the table holds every option of its rows
    }
    else
    {
        refuseDrawnValues (defaults);
        try
        {
            settingsTable = readSettingsTable (value ("manifest"));
        }
        catch (const RenderError& error)
        {
            throw Failure { error.what() };
        }
        for (const auto& column : settingsTable.columns)
            if (column == "help" || ! isKnownOption (column) || (isTableOption (column) && column != "output"))
                throw Failure { "--manifest: the column '" + shortened (column) + "' is not "
                                + (isKnownOption (column) ? "a setting of one render"
                                                          : "an option of movanta-render") };
    }
    table.tableCsv = settingsTableCsv (settingsTable);

    std::map<std::string, int> rowOfFile;
    const auto claim = [&] (const char* option, const std::string& path, int rowNumber) {
        const auto name = sameFileName (path);
        if (const auto tableFile = tableFiles.find (name); tableFile != tableFiles.end())
            throw Failure { std::string ("--") + option + ": '" + path + "' is the file of --" + tableFile->second };
        if (const auto [earlier, isNew] = rowOfFile.emplace (name, rowNumber); ! isNew)
            throw Failure { std::string ("--") + option + ": '" + path + "' is already written by row "
                            + std::to_string (earlier->second) };
    };
    for (const auto& row : settingsTable.rows)
    {
        TableRow checked;
        checked.number = row.number;
        try
        {
            auto options = rowOptions (defaults, row);
            const auto output = rowOutput (options, row, folder, extension);
            options["output"] = { output };
            checked.settings = settingsFrom (options).settings;
            claim ("output", output, row.number);
            if (! table.trackFolder.empty())
            {
                checked.settings.trackPath = (fs::path (table.trackFolder) / fs::path (output).stem()).string()
                                             + ".csv";
                checked.settings.trackRateHz = trackRateHz;
                claim ("track", checked.settings.trackPath, row.number);
            }
        }
        catch (const Failure& failure)
        {
            checked.error = rowError (row, failure.message);
        }
        table.rows.push_back (checked);
    }
    return result;
}
} // namespace movanta::render::parsing
