#pragma once

#include <map>
#include <string>
#include <vector>

// A settings table as its file holds it: CSV with a header row, or JSON Lines (one object per
// line, by the name ending .jsonl), each row a set of option names and the values as the command
// line takes them. An empty cell, or a JSON null, leaves that option to the command line.
namespace movanta::render
{
struct SettingsRow
{
    int number = 0; // 1 for the first row after the header (JSON Lines: the first record)
    std::map<std::string, std::string> values;
};

struct SettingsTable
{
    std::vector<std::string> columns; // in the file's order
    std::vector<SettingsRow> rows;
};

// Throws RenderError with the line and the reason when the file cannot be read as a table.
SettingsTable readSettingsTable (const std::string& path);

// The text without the spaces and tabs around it.
std::string trimmed (const std::string& text);

// A CSV cell: quoted, its quotes doubled, when it holds a comma, a quote or a line break.
std::string csvCell (const std::string& value);

// CSV with a header row of `columns`; cells quoted where they must be.
std::string settingsTableCsv (const SettingsTable& table);
} // namespace movanta::render
