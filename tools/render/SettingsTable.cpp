#include "SettingsTable.h"

#include "RenderError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>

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

// A UTF-8 byte-order mark, as a spreadsheet or an editor may start a file with. Looked at through
// the stream's buffer, without seeking: a table may come from a pipe (`<(...)`, /dev/stdin, a FIFO).
// Bytes taken for a mark that turns out not to be one are put back into the buffer they were read
// from; only a pipe that delivered the file's first one or two bytes alone could refuse that.
void skipByteOrderMark (std::istream& stream, const std::string& path)
{
    using Traits = std::char_traits<char>;
    auto& buffer = *stream.rdbuf();
    int taken = 0;
    for (const char expected : { '\xEF', '\xBB', '\xBF' })
    {
        if (buffer.sgetc() != Traits::to_int_type (expected))
            break;
        buffer.sbumpc();
        ++taken;
    }
    if (taken == 3)
        return;
    while (taken-- > 0)
        if (buffer.sungetc() == Traits::eof())
            throw RenderError ("--manifest '" + path
                               + "': the table starts with bytes that begin a byte-order mark and "
                                 "are not one");
}

// A setting never holds a control character but the tab (trimmed as a space is): a NUL would cut
// a file name short where the system reads it, and a line break or an escape sequence would make a
// name no one can type or see.
bool isControl (char c) { return (static_cast<unsigned char> (c) < 0x20 && c != '\t') || c == '\x7F'; }

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks. Returns false at
// the end of the file. Read through the stream's buffer: a table may have millions of rows.
bool nextCsvRecord (std::istream& stream, std::vector<std::string>& fields, int& line)
{
    using Traits = std::char_traits<char>;
    auto& buffer = *stream.rdbuf();
    fields.clear();
    if (buffer.sgetc() == Traits::eof())
        return false;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (auto next = buffer.sbumpc(); next != Traits::eof(); next = buffer.sbumpc())
    {
        const auto c = Traits::to_char_type (next);
        if (quoted)
        {
            if (c == '"' && buffer.sgetc() == '"')
                field += Traits::to_char_type (buffer.sbumpc());
            else if (c == '"')
                quoted = false;
            else
            {
                line += c == '\n' ? 1 : 0;
                field += c;
            }
        }
        else if (c == '"' && trimmed (field).empty() && ! wasQuoted)
        {
            field.clear(); // spaces before the quote, as in `a, "b, c"`
            quoted = wasQuoted = true;
        }
        else if (c == ',')
        {
            fields.push_back (field);
            field.clear();
            wasQuoted = false;
        }
        else if (c == '\n' || c == '\r')
        {
            if (c == '\r' && buffer.sgetc() == '\n')
                buffer.sbumpc();
            ++line;
            break;
        }
        else
            field += c;
    }
    if (quoted)
        throw Failure { "has a quoted cell that is not closed" };
    fields.push_back (field);
    return true;
}

// The number of characters (not bytes) of UTF-8 text before `position`, from 1: where a message
// points in a line.
size_t characterAt (const std::string& text, size_t position)
{
    size_t characters = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i)
        characters += (static_cast<unsigned char> (text[i]) & 0xC0) != 0x80 ? 1 : 0;
    return characters;
}

void appendUtf8 (std::string& text, std::uint32_t code)
{
    if (code < 0x80)
        text += static_cast<char> (code);
    else if (code < 0x800)
        text += { static_cast<char> (0xC0 | (code >> 6)), static_cast<char> (0x80 | (code & 0x3F)) };
    else if (code < 0x10000)
        text += { static_cast<char> (0xE0 | (code >> 12)), static_cast<char> (0x80 | ((code >> 6) & 0x3F)),
                  static_cast<char> (0x80 | (code & 0x3F)) };
    else
        text += { static_cast<char> (0xF0 | (code >> 18)), static_cast<char> (0x80 | ((code >> 12) & 0x3F)),
                  static_cast<char> (0x80 | ((code >> 6) & 0x3F)), static_cast<char> (0x80 | (code & 0x3F)) };
}

bool isJsonNumber (const std::string& word)
{
    size_t i = ! word.empty() && word[0] == '-' ? 1 : 0;
    const auto digits = [&] {
        const auto first = i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9')
            ++i;
        return i > first;
    };
    if (! digits())
        return false;
    if (i < word.size() && word[i] == '.' && (++i, ! digits()))
        return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E'))
    {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-'))
            ++i;
        if (! digits())
            return false;
    }
    return i == word.size();
}

// One flat JSON object: string keys, and strings or numbers as values (null: not given). A failure
// says where in the line it is, and in which key's value.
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
                const auto key = trimmed (string());
                if (seenKeys.count (key) != 0)
                    fail ("the key '" + key + "' is given twice");
                seenKeys.insert (key);
                expect (':');
                currentKey = key;
                bool isNull = false;
                const auto value = trimmed (this->value (isNull));
                if (! isNull && ! value.empty())
                    values[key] = value;
                if (std::find (columns.begin(), columns.end(), key) == columns.end())
                    columns.push_back (key);
                currentKey.clear();
                if (peek() == ',')
                {
                    ++position;
                    continue;
                }
                expect ('}');
                break;
            }
        if (peek() != 0)
            fail ("text after the object");
        return values;
    }

private:
    [[noreturn]] void fail (const std::string& reason) const { fail (reason, position); }

    [[noreturn]] void fail (const std::string& reason, size_t where) const
    {
        throw Failure { (currentKey.empty() ? std::string() : "column " + currentKey + ", ") + "character "
                        + std::to_string (characterAt (text, where)) + ": " + reason };
    }

    char peek()
    {
        while (position < text.size() && std::isspace (static_cast<unsigned char> (text[position])))
            ++position;
        return position < text.size() ? text[position] : 0;
    }

    void expect (char c)
    {
        if (peek() != c)
            fail (std::string ("expected '") + c + "'");
        ++position;
    }

    // The four hex digits after a \u; `at` is where its backslash is.
    std::uint32_t escapedCode (size_t at)
    {
        std::uint32_t code = 0;
        const auto digits = text.substr (position, 4);
        const auto* end = digits.data() + digits.size();
        if (digits.size() != 4 || std::from_chars (digits.data(), end, code, 16).ptr != end)
            fail ("'\\u" + digits.substr (0, digits.find ('"')) + "' is not \\u and four hex digits", at);
        position += 4;
        return code;
    }

    std::string string()
    {
        expect ('"');
        std::string result;
        while (position < text.size() && text[position] != '"')
        {
            const auto at = position;
            char c = text[position++];
            if (c != '\\')
            {
                if (isControl (c))
                    fail ("the raw control character '" + printable (std::string (1, c))
                              + "' in a string; JSON writes it escaped, and no setting holds one",
                          at);
                result += c;
                continue;
            }
            if (position >= text.size())
                break;
            c = text[position++];
            if (c != 'u')
            {
                const auto escaped = std::string ("\"\\/bfnrt").find (c);
                if (escaped == std::string::npos)
                    fail (std::string ("'\\") + c + "' is not an escape JSON has", at);
                if (isControl ("\"\\/\b\f\n\r\t"[escaped]))
                    fail (std::string ("'\\") + c + "' (a control character) cannot be part of a setting", at);
                result += "\"\\/\b\f\n\r\t"[escaped];
                continue;
            }
            auto code = escapedCode (at);
            const auto escape = "\\u" + text.substr (at + 2, 4);
            if (code == 0)
                fail (escape + " (the character NUL) cannot be part of a setting", at);
            if (code < 0x80 && isControl (static_cast<char> (code)))
                fail (escape + " (a control character) cannot be part of a setting", at);
            if (code >= 0xDC00 && code <= 0xDFFF)
                fail (escape + " is the second half of a surrogate pair, without the first", at);
            if (code >= 0xD800 && code <= 0xDBFF)
            {
                // A character beyond the first 65536 is written as two escapes, a surrogate pair.
                std::uint32_t low = 0;
                if (text.compare (position, 2, "\\u") == 0)
                {
                    position += 2;
                    low = escapedCode (position - 2);
                }
                if (low < 0xDC00 || low > 0xDFFF)
                    fail (escape + " is the first half of a surrogate pair, without the second", at);
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8 (result, code);
        }
        expect ('"');
        return result;
    }

    // A string, a number as JSON writes it (its text kept: the option reads it), or null.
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
        if (word == "true" || word == "false")
            fail (word + " is not a setting; give the option's value as a string or a number", start);
        if (! isNull && ! isJsonNumber (word))
            fail ("'" + word.substr (0, 40) + "' is not a string, a number or null", start);
        return isNull ? std::string() : word;
    }

    const std::string& text;
    size_t position = 0;
    std::string currentKey; // the key whose value is being read
};
} // namespace

struct SettingsTableReader::State
{
    std::ifstream file;
    std::string path;
    bool jsonLines = false;
    std::vector<std::string> columns;
    bool unnamedLastColumn = false; // a CSV header ending with a comma
    int line = 1;                   // the line the next record starts on
    int rows = 0;
    std::vector<std::string> fields;
    std::string text;
};

SettingsTableReader::SettingsTableReader (const std::string& path) : state (std::make_unique<State>())
{
    auto& s = *state;
    s.path = path;
    s.file.open (path, std::ios::binary);
    if (! s.file)
        throw RenderError ("--manifest: cannot read '" + path + "'");
    s.jsonLines = endsWithJsonl (path);
    skipByteOrderMark (s.file, path);
    if (s.jsonLines)
        return;
    try
    {
        if (! nextCsvRecord (s.file, s.columns, s.line))
            throw Failure { "the file is empty; the first line names the columns" };
        // A spreadsheet may end its header with a comma: an unnamed last column, taken while every
        // row leaves it empty.
        s.unnamedLastColumn = s.columns.size() > 1 && trimmed (s.columns.back()).empty();
        if (s.unnamedLastColumn)
            s.columns.pop_back();
        for (auto& column : s.columns)
        {
            column = trimmed (column);
            if (std::any_of (column.begin(), column.end(), isControl))
                throw Failure { "the column '" + printable (column) + "' holds a control character" };
        }
        for (const auto& column : s.columns)
            // Two cells for one option: which one the row meant cannot be told.
            if (std::count (s.columns.begin(), s.columns.end(), column) > 1)
                throw Failure { "the column '" + column + "' is named twice" };
    }
    catch (const Failure& failure)
    {
        throw RenderError ("--manifest '" + path + "': " + failure.reason);
    }
}

SettingsTableReader::~SettingsTableReader() = default;

const std::vector<std::string>& SettingsTableReader::columns() const { return state->columns; }

bool SettingsTableReader::next (SettingsRow& row)
{
    auto& s = *state;
    while (true)
    {
        const int recordLine = s.line;
        row.values.clear();
        try
        {
            if (s.jsonLines)
            {
                if (! std::getline (s.file, s.text))
                    return false;
                ++s.line;
                if (trimmed (s.text).find_first_not_of ('\r') == std::string::npos)
                    continue;
                row.values = JsonObjectReader (s.text).read (s.columns);
            }
            else
            {
                if (! nextCsvRecord (s.file, s.fields, s.line))
                    return false;
                for (auto& field : s.fields)
                    field = trimmed (field);
                if (s.unnamedLastColumn && s.fields.size() == s.columns.size() + 1)
                {
                    if (! s.fields.back().empty())
                        throw Failure { "has the value '" + printable (s.fields.back())
                                        + "' under the header's unnamed last column" };
                    s.fields.pop_back();
                }
                const bool blank = std::all_of (s.fields.begin(), s.fields.end(),
                                                [] (const std::string& field) { return field.empty(); });
                if (! blank && s.fields.size() != s.columns.size())
                    throw Failure { "has " + std::to_string (s.fields.size()) + " cells, the header "
                                    + std::to_string (s.columns.size()) };
                for (size_t i = 0; i < s.fields.size() && ! blank; ++i)
                    if (std::any_of (s.fields[i].begin(), s.fields[i].end(), isControl))
                        throw Failure { "(row " + std::to_string (s.rows + 1) + "), column " + s.columns[i]
                                        + ": the cell '" + printable (s.fields[i])
                                        + "' holds a control character, which no setting takes" };
                for (size_t i = 0; i < s.fields.size() && ! blank; ++i)
                    if (! s.fields[i].empty())
                        row.values[s.columns[i]] = s.fields[i];
            }
        }
        catch (const Failure& failure)
        {
            throw RenderError ("--manifest '" + s.path + "': line " + std::to_string (recordLine)
                               + (s.jsonLines ? " is not a JSON object of settings: " : " ") + failure.reason);
        }
        if (row.values.empty())
            continue; // every option left to the command line: a blank row
        row.number = ++s.rows;
        return true;
    }
}

std::string printable (const std::string& text)
{
    std::string shown;
    for (const char c : text)
    {
        if (! isControl (c) && c != '\t')
        {
            shown += c;
            continue;
        }
        const auto named = std::string ("\t\n\r").find (c);
        char escaped[8];
        std::snprintf (escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char> (c));
        shown += named != std::string::npos ? std::string ("\\") + "tnr"[named] : std::string (escaped);
    }
    return shown;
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

std::string settingsCsvRow (const std::vector<std::string>& columns, const std::optional<SettingsRow>& row)
{
    std::string text;
    for (size_t i = 0; i < columns.size(); ++i)
    {
        std::string cell = csvCell (columns[i]);
        if (row)
        {
            const auto value = row->values.find (columns[i]);
            cell = value != row->values.end() ? csvCell (value->second) : std::string();
        }
        text += (i == 0 ? "" : ",") + cell;
    }
    return text + "\n";
}
} // namespace movanta::render
