#pragma once

// The labels and tracks movanta-render writes, read back as records of named cells.
#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace render_test
{
using CsvRecord = std::map<juce::String, juce::String>;

// A CSV without quoted cells, as the labels and tracks of these tests are.
inline std::vector<CsvRecord> readCsvRecords (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString().trimEnd());
    std::vector<CsvRecord> records;
    if (lines.isEmpty())
        return records;
    const auto header = juce::StringArray::fromTokens (lines[0], ",", "");
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto cells = juce::StringArray::fromTokens (lines[i], ",", "");
        CsvRecord record;
        for (int c = 0; c < header.size(); ++c)
            record[header[c]] = cells[c];
        records.push_back (record);
    }
    return records;
}
} // namespace render_test
