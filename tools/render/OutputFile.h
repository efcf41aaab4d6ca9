#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A file written under a temporary name beside its target and renamed into place by commit(), so
// that a failure or an interrupt never leaves a partial file; the destructor removes the temporary
// file of an output that was never committed. Created with the output's checks: the target is not
// a folder, its folder exists and takes a name that long, it is neither the input nor another
// output of the same render (under any name or link), and the temporary file can be created, so an
// unwritable output fails before the render starts. The first output made in a folder clears it
// of what killed runs left there.
namespace movanta::render
{
class OutputFile
{
public:
    // `option` names the output in messages ("--output"); `inputPath` may be empty; `otherOutputs`
    // are the outputs of the same render made before this one (null entries are skipped).
    OutputFile (const std::string& path, const char* option, const std::string& inputPath,
                const std::vector<const OutputFile*>& otherOutputs = {});
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    const std::string& temporaryPath() const { return temporary; }
    const std::string& targetPath() const { return target; }

    // How messages name the output: the option and the path as the user gave it ("--plot 'x.png'").
    const std::string& shownName() const { return shown; }

    // Throws RenderError when the rename fails.
    void commit();

private:
    std::string target;
    std::string temporary;
    std::string shown;
    bool committed = false;
};

// The folder entry a path names: its folder with every link resolved, and its own name. Renaming
// onto a path replaces this entry.
std::filesystem::path folderEntry (const std::string& path);

// True when two paths are one file: the same folder entry, or two names of one existing file.
bool sameFile (const std::string& first, const std::string& second);
} // namespace movanta::render
