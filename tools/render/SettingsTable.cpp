#include "SettingsTable.h"

#include "RenderError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace movanta::render
{
namespace
{
bool endsWithJsonl (const std::string& path)
{
    std::string lower;
    for (char c : path)
        lower += static_cast<char> (std::tolower (static_cast<unsigned char> (c)));
    return lower.size() >= 6 && lower.compare (lower.size() - 6, 6, ".jsonl") == 0;
}

struct Failure
{
    std::string reason;
};

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks. Returns false at
// the end of the text.
bool nextCsvRecord (const std::string& text, size_t& position, std::vector<std::string>& fields, int& line)
{
    fields.clear();
    if (position >= text.size())
        return false;
    std::string field;
    bool quoted = false, wasQuoted = false;
    while (position < text.size())
    {
        const char c = text[position++];
        if (quoted)
        {
            if (c == '"' && position < text.size() && text[position] == '"')
                field += text[position++];
            else if (c == '"')
                quoted = false;
            else
            {
                line += c == '\n' ? 1 : 0;
                field += c;
            }
        }
        else if (c == '"' && field.empty() && ! wasQuoted)
            quoted = wasQuoted = true;
        else if (c == ',')
        {
            fields.push_back (field);
            field.clear();
            wasQuoted = false;
        }
        else if (c == '\n' || c == '\r')
        {
            if (c == '\r' && position < text.size() && text[position] == '\n')
                ++position;
            ++line;
            break;
        }
        else
            field += c;
    }
    if (quoted)
        throw Failure { "a quoted cell is not closed" };
    fields.push_back (field);
    return true;
}

SettingsTable csvTable (const std::string& text)
{
    SettingsTable table;
    // A spreadsheet may start its CSV with a UTF-8 byte-order mark.
    size_t position = text.rfind ("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int line = 1;
    std::vector<std::string> fields;
    if (! nextCsvRecord (text, position, table.columns, line))
        throw Failure { "the file is empty; the first line names the columns" };
    for (auto& column : table.columns)
    {
        column = trimmed (column);
        // Two cells for one option: which one the row meant cannot be told.
        if (std::count (table.columns.begin(), table.columns.end(), column) > 1)
            throw Failure { "the column '" + column + "' is named twice" };
    }
    int number = 0;
    while (true)
    {
        const int recordLine = line;
        if (! nextCsvRecord (text, position, fields, line))
            break;
        if (fields.size() == 1 && fields.front().empty())
            continue; // a blank line
        if (fields.size() != table.columns.size())
            throw Failure { "line " + std::to_string (recordLine) + " has " + std::to_string (fields.size())
                            + " cells, the header " + std::to_string (table.columns.size()) };
        SettingsRow row { ++number, {} };
        for (size_t i = 0; i < fields.size(); ++i)
            if (! fields[i].empty())
                row.values[table.columns[i]] = fields[i];
        table.rows.push_back (row);
    }
    return table;
}

// One flat JSON object: string keys, and strings, numbers, booleans or null as values.
class JsonObjectReader
{
public:
    explicit JsonObjectReader (const std::string& textToRead) : text (textToRead) {}

    std::map<std::string, std::string> read (std::vector<std::string>& columns)
    {
        std::map<std::string, std::string> values;
        std::set<std::string> seenKeys;
        expect ('{');
        if (peek() == '}')
            ++position;
        else
            while (true)
            {
                const auto key = string();
                if (seenKeys.count (key) != 0)
                    throw Failure { "the key '" + key + "' is given twice" };
                seenKeys.insert (key);
                expect (':');
                bool isNull = false;
                const auto value = this->value (isNull);
                if (! isNull)
                    values[key] = value;
                bool known = false;
                for (const auto& column : columns)
                    known = known || column == key;
                if (! known)
                    columns.push_back (key);
                if (peek() == ',')
                {
                    ++position;
                    continue;
                }
                expect ('}');
                break;
            }
        if (peek() != 0)
            throw Failure { "text after the object" };
        return values;
    }

private:
    char peek()
    {
        while (position < text.size() && std::isspace (static_cast<unsigned char> (text[position])))
            ++position;
        return position < text.size() ? text[position] : 0;
    }

    void expect (char c)
    {
        if (peek() != c)
            throw Failure { std::string ("expected '") + c + "'" };
        ++position;
    }

    std::string string()
    {
        expect ('"');
        std::string result;
        while (position < text.size() && text[position] != '"')
        {
            char c = text[position++];
            if (c == '\\' && position < text.size())
            {
                c = text[position++];
                if (c == 'u')
                {
                    const auto code = std::stoul (text.substr (position, 4), nullptr, 16);
                    position += 4;
                    // A settings value is plain text; code points beyond one byte are written as UTF-8.
                    if (code < 0x80)
                        result += static_cast<char> (code);
                    else if (code < 0x800)
                        result += { static_cast<char> (0xC0 | (code >> 6)), static_cast<char> (0x80 | (code & 0x3F)) };
                    else
                        result += { static_cast<char> (0xE0 | (code >> 12)),
                                    static_cast<char> (0x80 | ((code >> 6) & 0x3F)),
                                    static_cast<char> (0x80 | (code & 0x3F)) };
                    continue;
                }
                c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
            }
            result += c;
        }
        expect ('"');
        return result;
    }

    std::string value (bool& isNull)
    {
        if (peek() == '"')
            return string();
        const auto start = position;
        while (position < text.size() && text[position] != ',' && text[position] != '}'
               && ! std::isspace (static_cast<unsigned char> (text[position])))
            ++position;
        const auto word = text.substr (start, position - start);
        isNull = word == "null";
        if (word.empty() || (word[0] == '{' || word[0] == '['))
            throw Failure { "values must be strings, numbers, true, false or null" };
        return word;
    }

    const std::string& text;
    size_t position = 0;
};

SettingsTable jsonLinesTable (const std::string& text)
{
    SettingsTable table;
    std::istringstream lines (text);
    std::string line;
    int lineNumber = 0, number = 0;
    while (std::getline (lines, line))
    {
        ++lineNumber;
        if (line.find_first_not_of (" \t\r") == std::string::npos)
            continue;
        try
        {
            table.rows.push_back ({ ++number, JsonObjectReader (line).read (table.columns) });
        }
        catch (const Failure& failure)
        {
            throw Failure { "line " + std::to_string (lineNumber) + " is not a JSON object: " + failure.reason };
        }
        catch (const std::exception&)
        {
            throw Failure { "line " + std::to_string (lineNumber) + " is not a JSON object: a broken \\u escape" };
        }
    }
    return table;
}
} // namespace

SettingsTable readSettingsTable (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    if (! file)
        throw RenderError ("--manifest: cannot read '" + path + "'");
    std::ostringstream text;
    text << file.rdbuf();
    try
    {
        return endsWithJsonl (path) ? jsonLinesTable (text.str()) : csvTable (text.str());
    }
    catch (const Failure& failure)
    {
        throw RenderError ("--manifest '" + path + "': " + failure.reason);
    }
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t");
    return text.substr (first, last - first + 1);
}

std::string csvCell (const std::string& value)
{
    if (value.find_first_of (",\"\n\r") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (char c : value)
        quoted += c == '"' ? std::string ("\"\"") : std::string (1, c);
    return quoted + "\"";
}

std::string settingsTableCsv (const SettingsTable& table)
{
    std::string text;
    for (size_t i = 0; i < table.columns.size(); ++i)
        text += (i == 0 ? "" : ",") + csvCell (table.columns[i]);
    text += "\n";
    for (const auto& row : table.rows)
    {
        for (size_t i = 0; i < table.columns.size(); ++i)
        {
            const auto value = row.values.find (table.columns[i]);
            text += (i == 0 ? "" : ",") + (value != row.values.end() ? csvCell (value->second) : std::string());
        }
        text += "\n";
    }
    return text;
}
} // namespace movanta::render
