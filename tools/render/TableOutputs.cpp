/*
 * Checks a table run's track folder and writes the table's CSV text before anything renders. The
 * text goes to the output's temporary path and is committed only after the stream reports success,
 * so the target name appears only once the whole text is written.
 */
#include "TableOutputs.h"

#include "OutputFile.h"
#include "RenderError.h"

#include <filesystem>
#include <fstream>

namespace movanta::render
{
void requireFolder (const std::string& path, const char* option)
{
    std::error_code error;
    // An empty path means the option was not given and passes. The error_code keeps is_directory
    // from throwing, so a folder that cannot be queried is reported as not a folder.
    if (! path.empty() && ! std::filesystem::is_directory (path, error))
        throw RenderError (std::string (option) + " '" + path + "' is not an existing folder");
}

void prepareTable (const TableSettings& table)
{
    requireFolder (table.trackFolder, "--track");
    // The whole table is written, whichever shard renders: every shard's copy is the same table.
    if (! table.tableOutPath.empty())
    {
        OutputFile tableFile (table.tableOutPath, "--manifest-out", {});
        std::ofstream stream (tableFile.temporaryPath(), std::ios::binary | std::ios::trunc);
        stream << table.tableCsv;
        // Closing flushes the buffer first, so a write that fails only at the flush still shows in
        // the check below.
        stream.close();
        if (! stream)
            throw RenderError ("writing " + tableFile.shownName() + " failed");
        // This is reached only after a successful write; when the throw above leaves instead,
        // tableFile goes out of scope uncommitted.
        tableFile.commit();
    }
}
} // namespace movanta::render
