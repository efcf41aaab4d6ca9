#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A settings table as its file holds it: CSV with a header row, or JSON Lines (one object per
// line, by the name ending .jsonl), each row a set of option names and the values as the command
// line takes them, trimmed of the spaces and tabs around them as the names are. An empty cell, or a
// JSON null, leaves that option to the command line. A row that leaves every option to the command
// line (a line of empty cells, as a spreadsheet writes below its data, or {}) is skipped as a blank
// line is, and counts as no row: rendering it would silently give the command line's settings.
// Either file may start with a UTF-8 byte-order mark.
namespace movanta::render
{
struct SettingsRow
{
    int number = 0; // 1 for the first row after the header (JSON Lines: the first record)
    std::map<std::string, std::string> values;
};

// Reads a table a row at a time, so that a table of any length needs the memory of one row.
class SettingsTableReader
{
public:
    // Throws RenderError when the file cannot be opened or its header read.
    explicit SettingsTableReader (const std::string& path);
    ~SettingsTableReader();

    // The next row; false after the last. Throws RenderError with the line and the reason when the
    // file cannot be read as a table.
    bool next (SettingsRow& row);

    // CSV: the header's; JSON Lines: the keys of the rows read so far, in the order first met.
    const std::vector<std::string>& columns() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// The text as a message shows it: control characters (tab, line breaks, NUL, ...) as escapes.
std::string printable (const std::string& text);

// The text without the spaces and tabs around it.
std::string trimmed (const std::string& text);

// A CSV cell: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
std::string csvCell (const std::string& value);

// A CSV line of a table with these columns: the row's values, cells quoted where they must be; the
// header (the columns' names) for no row.
std::string settingsCsvRow (const std::vector<std::string>& columns, const std::optional<SettingsRow>& row);
} // namespace movanta::render
