#include "OutputFile.h"

#include "RenderError.h"
#include "TemporaryFiles.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace movanta::render
{
namespace
{
std::atomic<int> temporaryCount { 0 };

// Hidden, and unique within this process and among processes writing to the same folder.
std::string temporaryNameFor (const std::filesystem::path& target)
{
    return (target.parent_path()
            / ("." + target.filename().string() + ".movanta-" + std::to_string (getpid()) + "-"
               + std::to_string (++temporaryCount) + ".part"))
        .string();
}
} // namespace

OutputFile::OutputFile (const std::string& path, const char* option, const std::string& inputPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto absolute = fs::absolute (path, error);
    const std::string name = std::string (option) + " '" + path + "'";
    if (fs::is_directory (absolute, error))
        throw RenderError ("cannot write " + name + ": it is a folder");
    if (! fs::is_directory (absolute.parent_path(), error))
        throw RenderError ("cannot write " + name + ": folder '" + absolute.parent_path().string()
                           + "' does not exist");
    // Follows links both ways and compares the files themselves, so a link or a second name of the
    // input is caught as surely as the same spelling.
    if (! inputPath.empty() && fs::equivalent (inputPath, absolute, error))
        throw RenderError ("cannot write " + name + ": it is the input file itself");

    target = absolute.string();
    temporary = temporaryNameFor (absolute);
    addTemporaryFile (temporary);
    if (! std::ofstream (temporary, std::ios::binary))
    {
        const std::string reason = std::strerror (errno);
        removeTemporaryFile (temporary);
        throw RenderError ("cannot write " + name + ": " + reason);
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
        throw RenderError ("cannot replace '" + target + "': " + std::strerror (errno));
    committed = true;
}
} // namespace movanta::render
