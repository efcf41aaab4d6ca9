#include "CommandLineParts.h"

#include "DrawnTable.h"
#include "LabelRecord.h"
#include "OptionTable.h"
#include "RenderError.h"
#include "SettingsTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <tuple>
#include <unordered_map>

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

// K and N are read as 64-bit whole numbers, so a shard of an array job's large index is the row it
// names or a refusal, never a wrapped-around other shard.
std::pair<std::int64_t, std::int64_t> shardOf (const std::string& text)
{
    const auto wholeNumber = [] (const std::string& digits, std::int64_t& number) {
        const auto* end = digits.data() + digits.size();
        const auto read = std::from_chars (digits.data(), end, number);
        return ! digits.empty() && digits.front() != '-' && read.ec == std::errc() && read.ptr == end;
    };
    const auto slash = text.find ('/');
    std::int64_t index = 0, count = 0;
    if (slash != std::string::npos && wholeNumber (text.substr (0, slash), index)
        && wholeNumber (text.substr (slash + 1), count) && index >= 1 && index <= count)
        return { index, count };
    throw Failure { "--shard: '" + shortened (text) + "' is not K/N with K from 1 to N (whole numbers up to "
                    + std::to_string (std::numeric_limits<std::int64_t>::max()) + ")" };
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
    // The reason names its option ("--speed: ..."): the row's column.
    if (message.rfind ("--", 0) == 0)
        if (const auto colon = message.find (": "); colon != std::string::npos && message.find (' ') > colon)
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

const char* const notARange = "' is not a range LOW..HIGH (two numbers, the lower first, in one unit)";

// The values a drawn option can take at its extremes, as the option reads one value: both ends of a
// range (the unit of the one given to the other; for a whole-number option the whole numbers
// nearest inside it), every choice of a list. Empty when the range cannot be read (drawing says why).
std::vector<std::string> extremeValues (const DrawnOption& option)
{
    std::vector<std::string> values;
    const auto dots = option.given.find ("..");
    if (dots == std::string::npos)
    {
        for (size_t start = 0, bar = 0; bar != std::string::npos; start = bar + 1)
        {
            bar = option.given.find ('|', start);
            if (auto choice = trimmed (option.given.substr (start, bar - start)); ! choice.empty())
                values.push_back (choice); // an empty choice: drawing says so
        }
        return values;
    }
    if (option.given.find ("..", dots + 2) != std::string::npos)
        throw Failure { "--" + option.name + ": '" + shortened (option.given) + notARange };
    std::string lowUnit, highUnit;
    const auto low = leadingNumber (option.given.substr (0, dots), lowUnit);
    const auto high = leadingNumber (option.given.substr (dots + 2), highUnit);
    if (! low || ! high)
        return {};
    // Each end as typed, the other's unit given to one without.
    std::vector<std::string> ends = { trimmed (option.given.substr (0, dots)),
                                      trimmed (option.given.substr (dots + 2)) };
    if (lowUnit.empty() && ! highUnit.empty())
        ends[0] += " " + highUnit;
    if (highUnit.empty() && ! lowUnit.empty())
        ends[1] += " " + lowUnit;
    if (option.wholeNumber)
    {
        const double lowest = std::ceil (*low), highest = std::floor (*high);
        if (lowest > highest)
            throw Failure { "--" + option.name + ": '" + shortened (option.given) + "' holds no whole number" };
        ends = { exactNumber (lowest), exactNumber (highest) }; // whole-number options have no unit
    }
    return ends;
}

// A drawn value goes no further than its option does, so a range beyond the option is refused
// before anything is drawn or rendered, rather than failing the rows whose draw happens to fall
// outside it. A value the option cannot read at all (an unknown unit) is said to be that.
void refuseValuesBeyondTheOption (const DrawnOption& option, bool metric)
{
    for (const auto& value : extremeValues (option))
    {
        try
        {
            if (const auto* control = findOption (controlOptions(), option.name))
                controlRaw (*control, value, metric);
            else if (const auto* number = findOption (numberOptions(), option.name))
                numberValue (*number, value);
            else if (const auto* choice = findOption (choiceOptions(), option.name))
                choiceIndex (*choice, value);
        }
        catch (const Failure& failure)
        {
            const auto colon = failure.message.find (": ");
            const auto reason = colon != std::string::npos ? failure.message.substr (colon + 2) : failure.message;
            const bool beyond = reason.find (" is outside ") != std::string::npos;
            throw Failure { "--" + option.name + ": '" + shortened (option.given) + "' "
                            + (beyond ? "reaches beyond the option: " : "cannot be drawn from: ") + reason };
        }
    }
}

// Some limits depend on another option: the frequency of a built-in source is below half the sample
// rate, a normalized level is above 0 dBFS only in a 32-bit file. With the other option given one
// value, each extreme of the drawn one is checked against it here, through the same reading of the
// options a row gets, so that the run is refused before anything renders. When both are drawn, each
// row is checked as it is drawn, and a row whose draws do not go together fails on its own.
void refuseValuesBeyondOtherOptions (const DrawnOption& option, const std::vector<DrawnOption>& drawn,
                                     const std::vector<std::pair<std::string, std::string>>& constant)
{
    const std::vector<std::vector<std::string>> related = { { "frequency", "sample-rate" }, { "normalize", "bits" } };
    for (const auto& group : related)
    {
        if (std::find (group.begin(), group.end(), option.name) == group.end())
            continue;
        const auto isDrawn = [&drawn] (const std::string& name) {
            return std::any_of (drawn.begin(), drawn.end(), [&name] (const DrawnOption& d) { return d.name == name; });
        };
        if (std::any_of (group.begin(), group.end(),
                         [&] (const std::string& name) { return name != option.name && isDrawn (name); }))
            continue;
        GivenOptions trial;
        for (const auto& [name, value] : constant)
            trial[name] = { value };
        trial["output"] = { "pass.wav" };
        for (const auto& value : extremeValues (option))
        {
            trial[option.name] = { value };
            try
            {
                settingsFrom (trial);
            }
            catch (const Failure& failure)
            {
                // A limit's message starts "--frequency: ..."; one that the option does not apply
                // ("--frequency applies only to ...") is each row's to report.
                const bool aboutTheGroup = std::any_of (group.begin(), group.end(), [&] (const std::string& name) {
                    return failure.message.rfind ("--" + name + ":", 0) == 0;
                });
                if (! aboutTheGroup)
                    continue; // not this option's limit: the row says what is wrong
                const auto own = "--" + option.name + ": ";
                throw Failure { own + "'" + shortened (option.given) + "' reaches beyond the option: "
                                + (failure.message.rfind (own, 0) == 0 ? failure.message.substr (own.size())
                                                                       : failure.message) };
            }
        }
    }
}

// The drawn table's columns: the output, each row named pass-00001 and so on, every other render
// option of the command line as a column of its own, so that the table alone renders the same files
// again, and the ranges and lists drawn.
struct DrawnTablePlan
{
    std::vector<DrawnOption> drawn;
    std::vector<std::pair<std::string, std::string>> constant;
    std::vector<std::string> columns;
};

DrawnTablePlan drawnTablePlan (const GivenOptions& rowDefaults)
{
    DrawnTablePlan plan;
    const bool metric = rowDefaults.count ("units") != 0
                        && choiceIndex (*findOption (choiceOptions(), "units"), rowDefaults.at ("units").front()) == 1;
    for (const auto& [name, values] : rowDefaults)
    {
        if (values.size() > 1)
            throw Failure { "--" + name + " is given twice; a table draws from one value, range or list" };
        const auto* number = findOption (numberOptions(), name);
        if (! findOption (pathOptions(), name) && isDrawnValue (values.front()))
        {
            plan.drawn.push_back ({ name, values.front(), number != nullptr && number->wholeNumber });
            refuseValuesBeyondTheOption (plan.drawn.back(), metric);
        }
        else
            plan.constant.emplace_back (name, values.front());
    }
    for (const auto& option : plan.drawn)
        refuseValuesBeyondOtherOptions (option, plan.drawn, plan.constant);
    plan.columns = { "output" };
    for (const auto& [option, value] : plan.constant)
        plan.columns.push_back (option);
    for (const auto& column : drawnColumns (plan.drawn))
        plan.columns.push_back (column);
    return plan;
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
    // Under any name or link: an existing folder is named by its real path (links and `..` resolved),
    // looked up once per folder spelling, as a table's rows mostly share a few folders.
    std::unordered_map<std::string, std::string> realFolders;
    const auto sameFileName = [&realFolders] (const std::string& path) {
        const auto absolute = fs::absolute (path).lexically_normal();
        auto [folder, isNew] = realFolders.try_emplace (absolute.parent_path().string());
        if (isNew)
        {
            std::error_code error;
            folder->second = fs::weakly_canonical (absolute.parent_path(), error).string();
            if (error)
                folder->second = absolute.parent_path().string();
        }
        return (fs::path (folder->second) / absolute.filename()).string();
    };
    std::map<std::string, std::string> tableFiles;
    for (const char* option : { "manifest", "manifest-out", "labels" })
        if (has (option))
            if (const auto [other, isNew] = tableFiles.emplace (sameFileName (value (option)), option); ! isNew)
                throw Failure { std::string ("--") + option + ": '" + value (option) + "' is already the file of --"
                                + other->second };

    // The command line gives every row its defaults, so it must not contradict itself (a row may
    // still name its own input or source in place of the command line's).
    if (has ("input") && has ("source"))
        throw Failure { "--input and --source exclude each other, also as the defaults of a table's rows: give one" };

    GivenOptions defaults;
    for (const auto& [name, values] : given)
        if (! isTableOption (name) && ! (has ("count") && name == "seed"))
            defaults[name] = values;

    // Every row is checked, whichever shard renders it, so that each shard refuses the same rows and
    // files as the single run; only this shard's rows are kept. A file claimed by a row is kept as a
    // 64-bit hash of its name (two names share one with a chance of about 10^-8 in a table of a
    // million rows), so a long table costs little more memory than its shard's rows.
    std::unordered_map<std::size_t, int> rowOfFile;
    const auto claim = [&] (const char* option, const std::string& path, int rowNumber) {
        const auto name = sameFileName (path);
        if (const auto tableFile = tableFiles.find (name); tableFile != tableFiles.end())
            throw Failure { std::string ("--") + option + ": '" + path + "' is the file of --" + tableFile->second };
        if (const auto [earlier, isNew] = rowOfFile.emplace (std::hash<std::string>() (name), rowNumber); ! isNew)
            throw Failure { std::string ("--") + option + ": '" + path + "' is already written by row "
                            + std::to_string (earlier->second) };
    };
    std::vector<std::string> columns;
    const auto checkRow = [&] (const SettingsRow& row) {
        if (! table.tableOutPath.empty())
        {
            // With the command line's defaults filled in, so that the table alone renders the same files.
            auto effective = row;
            for (const auto& [name, values] : rowOptions (defaults, row))
                effective.values[name] = values.front();
            table.tableCsv += settingsCsvRow (columns, effective);
        }
        const bool inShard = (static_cast<std::int64_t> (row.number) - 1) % table.shardCount == table.shardIndex - 1;
        TableRow checked;
        checked.number = row.number;
        try
        {
            // A range or list in a table's cell is not drawn: it would be read as a number and a unit.
            for (const auto& [column, cell] : row.values)
                refuseDrawnValues ({ { column, { cell } } });
            auto options = rowOptions (defaults, row);
            const auto output = rowOutput (options, row, folder, extension);
            options["output"] = { output };
            if (options.count ("input") == 0 && options.count ("source") == 0)
                throw Failure { "nothing to render: the row has no input or source column, nor the command line"
                                " --input FILE or --source sine|buzz|noise" };
            checked.settings = settingsFrom (options).settings;
            // Only a --seed of the command line that reaches the row: a seed column is the table's own
            // (a drawn table of an input file holds one, unused, for every row).
            if (result.warnings.empty() && ! has ("count") && has ("seed") && row.values.count ("seed") == 0)
                if (auto warning = ignoredSeedWarning (options, checked.settings,
                                                       " of row " + std::to_string (row.number));
                    ! warning.empty())
                    result.warnings.push_back (warning + " (said once for the table)");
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
        if (inShard)
            table.rows.push_back (std::move (checked));
    };

    int rowCount = 0;
    if (has ("count"))
    {
        const auto plan = drawnTablePlan (defaults);
        columns = plan.columns;
        table.tableCsv = settingsCsvRow (columns, {});
        defaults.clear(); // the table holds every option of its rows
        try
        {
            drawSettings (plan.drawn, static_cast<int> (number ("count", 1.0)),
                          static_cast<std::uint64_t> (number ("seed", 0.0)), [&] (SettingsRow& row) {
                              char name[32];
                              std::snprintf (name, sizeof name, "pass-%05d", row.number);
                              row.values["output"] = name + extension;
                              for (const auto& [option, constant] : plan.constant)
                                  row.values[option] = constant;
                              checkRow (row);
                          });
        }
        catch (const RenderError& error)
        {
            throw Failure { error.what() };
        }
    }
    else
    {
        refuseDrawnValues (defaults);
        try
        {
            const auto refuseColumns = [] (const std::vector<std::string>& names) {
                for (const auto& column : names)
                    if (column == "help" || ! isKnownOption (column) || (isTableOption (column) && column != "output"))
                        throw Failure { "--manifest: the column '" + shortened (column) + "' is not "
                                        + (isKnownOption (column) ? "a setting of one render"
                                                                  : "an option of movanta-render") };
            };
            SettingsTableReader reader (value ("manifest"));
            if (! table.tableOutPath.empty())
            {
                // The table written again needs all its columns first: a CSV's header, while JSON
                // Lines names them as its rows go, so it is read once more for them alone.
                columns = reader.columns();
                if (endsWith (value ("manifest"), ".jsonl"))
                {
                    std::error_code error;
                    if (! fs::is_regular_file (value ("manifest"), error))
                        throw Failure { "--manifest-out: a JSON Lines table is read twice to be written again, and '"
                                        + value ("manifest") + "' is not a file that can be (a pipe?); save it to a "
                                        + "file first" };
                    SettingsTableReader keys (value ("manifest"));
                    for (SettingsRow row; keys.next (row);)
                    {}
                    columns = keys.columns();
                }
                for (const auto& [name, values] : defaults)
                    if (std::find (columns.begin(), columns.end(), name) == columns.end())
                        columns.push_back (name);
                table.tableCsv = settingsCsvRow (columns, {});
            }
            refuseColumns (reader.columns());
            for (SettingsRow row; reader.next (row); ++rowCount)
            {
                refuseColumns (reader.columns());
                checkRow (row);
            }
        }
        catch (const RenderError& error)
        {
            throw Failure { error.what() };
        }
        if (rowCount == 0)
            throw Failure { "--manifest '" + value ("manifest")
                            + "': the table has no rows, so there is nothing to render ("
                            + (endsWith (value ("manifest"), ".jsonl") ? "every line is empty or {}"
                                                                       : "every line after the header is empty")
                            + ")" };
    }
    return result;
}
} // namespace movanta::render::parsing
