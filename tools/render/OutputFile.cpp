/*
 * Checks an output path and prepares its temporary file when an OutputFile is constructed;
 * commit() then moves the temporary onto the target, and the destructor removes the temporary when
 * no commit succeeded. The constructor runs its checks in a fixed order: target not a folder,
 * folder exists, name length, not the input, not an earlier output. Only then does it clear the
 * folder of dead runs' files, register the temporary name and create it empty. folderEntry and
 * sameFile are the path comparison these checks rely on.
 */
#include "OutputFile.h"

#include "RenderError.h"
#include "TemporaryFiles.h"
#include "TemporaryName.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

namespace movanta::render
{
namespace
{
namespace fs = std::filesystem;

// Each folder is cleared once per run, before its first output is made.
void clearFolderOnce (const fs::path& folder)
{
    // Shared by every OutputFile in the process; the mutex keeps two outputs built at once from
    // both clearing one folder.
    static std::mutex clearedMutex;
    static std::set<fs::path> cleared;
    const std::lock_guard<std::mutex> lock (clearedMutex);
    // insert reports true only for a folder not yet in the set, so with two outputs in one folder
    // only the first clears it.
    if (cleared.insert (folder).second)
        removeFilesOfDeadRuns (folder);
}

} // namespace

fs::path folderEntry (const std::string& path)
{
    std::error_code error;
    const auto absolute = fs::absolute (path, error);
    // Errors are ignored: weakly_canonical resolves what exists of the folder, and the file's own
    // name stays unresolved, since a rename replaces a link itself. Example: "out/../a.wav" with
    // out existing gives <cwd>/a.wav.
    return fs::weakly_canonical (absolute.parent_path(), error) / absolute.filename();
}

bool sameFile (const std::string& first, const std::string& second)
{
    std::error_code error;
    // equivalent yields false with an error set when either file does not exist, so an output not
    // yet on disk matches only by folder entry.
    return folderEntry (first) == folderEntry (second) || fs::equivalent (first, second, error);
}

OutputFile::OutputFile (const std::string& path, const char* option, const std::string& inputPath,
                        const std::vector<const OutputFile*>& otherOutputs)
    : shown (std::string (option) + " '" + path + "'")
{
    std::error_code error;
    const auto absolute = fs::absolute (path, error);
    if (fs::is_directory (absolute, error))
        throw RenderError ("cannot write " + shown + ": it is a folder");
    if (! fs::is_directory (absolute.parent_path(), error))
        throw RenderError ("cannot write " + shown + ": folder '" + absolute.parent_path().string()
                           + "' does not exist");
    // The temporary name is shortened to fit, so only the final rename would meet a name too long.
    const auto nameBytes = absolute.filename().string().size();
    if (const auto longest = longestNameIn (absolute.parent_path()); nameBytes > longest)
        throw RenderError ("cannot write " + shown + ": " + std::strerror (ENAMETOOLONG) + " ("
                           + std::to_string (nameBytes) + " bytes; its folder takes names of up to "
                           + std::to_string (longest) + ")");
    // Follows links both ways and compares the files themselves, so a link or a second name of the
    // input is caught as surely as the same spelling.
    if (! inputPath.empty() && sameFile (inputPath, absolute.string()))
        throw RenderError ("cannot write " + shown + ": it is the input file itself, or a link to it");
    for (const auto* other : otherOutputs)
        if (other != nullptr && sameFile (other->targetPath(), absolute.string()))
            throw RenderError ("cannot write " + shown + ": it is the same file as " + other->shownName()
                               + "; give each output its own name");

    // Canonical, so two spellings of one folder are cleared once.
    clearFolderOnce (fs::weakly_canonical (absolute.parent_path(), error));
    target = absolute.string();
    temporary = temporaryNameFor (absolute);
    // Registered before the file is created; a failed creation is undone with removeTemporaryFile
    // before throwing.
    addTemporaryFile (temporary);
    if (! std::ofstream (temporary, std::ios::binary))
    {
        // errno is read before removeTemporaryFile can overwrite it.
        const std::string reason = std::strerror (errno);
        removeTemporaryFile (temporary);
        throw RenderError ("cannot write " + shown + ": " + reason);
    }
}

OutputFile::~OutputFile()
{
    if (! committed)
        removeTemporaryFile (temporary);
}

void OutputFile::commit()
{
    if (! commitTemporaryFile (temporary, target))
        throw RenderError ("cannot replace " + shown + ": " + std::strerror (errno));
    // Set only after a successful rename, so a failed commit still leaves the destructor to remove
    // the temporary file.
    committed = true;
}
} // namespace movanta::render
