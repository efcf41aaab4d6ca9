/*
 * Writes every label record to a temporary file, with a CSV header first unless the path ends in
 * .jsonl. The file is committed into place only after the stream reports no failure.
 */
#include "LabelsFile.h"

#include "CommandLineParts.h"
#include "RenderError.h"

#include <fstream>

namespace movanta::render
{
LabelsFile::LabelsFile (const std::string& path)
    : file (path, "--labels", {}), jsonLines (parsing::endsWith (path, ".jsonl"))
{}

void LabelsFile::write (const std::vector<LabelRecord>& records)
{
    std::ofstream stream (file.temporaryPath(), std::ios::binary | std::ios::trunc);
    if (! jsonLines)
        stream << labelCsvHeader() << '\n';
    for (const auto& record : records)
        stream << (jsonLines ? labelJsonLine (record) : labelCsvLine (record)) << '\n';
    // Closing before the check means a failed final flush also shows in the stream's state, so a
    // short file is never committed.
    stream.close();
    if (! stream)
        throw RenderError ("writing " + file.shownName() + " failed");
    file.commit();
}
} // namespace movanta::render
