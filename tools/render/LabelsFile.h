#pragma once

#include "LabelRecord.h"
#include "OutputFile.h"

#include <string>
#include <vector>

// The --labels file: created and checked before anything renders, so an unwritable one fails at
// once; written in row order when the renders are done, and renamed into place only when it is
// whole. CSV or JSON Lines, by its name.
namespace movanta::render
{
class LabelsFile
{
public:
    explicit LabelsFile (const std::string& path);

    // Throws RenderError when the file cannot be written.
    void write (const std::vector<LabelRecord>& records);

private:
    OutputFile file;
    bool jsonLines;
};
} // namespace movanta::render
