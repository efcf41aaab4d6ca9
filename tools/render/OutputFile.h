#pragma once

#include <string>

// A file written under a temporary name beside its target and renamed into place by commit(), so
// that a failure or an interrupt never leaves a partial file; the destructor removes the temporary
// file of an output that was never committed. Created with the output's checks: the target is not
// a folder, its folder exists, it is not the input itself (under any name or link), and the
// temporary file can be created, so an unwritable output fails before the render starts.
namespace movanta::render
{
class OutputFile
{
public:
    // `option` names the output in messages ("--output"); `inputPath` may be empty.
    OutputFile (const std::string& path, const char* option, const std::string& inputPath);
    ~OutputFile();

    OutputFile (const OutputFile&) = delete;
    OutputFile& operator= (const OutputFile&) = delete;

    const std::string& temporaryPath() const { return temporary; }
    const std::string& targetPath() const { return target; }

    // Throws RenderError when the rename fails.
    void commit();

private:
    std::string target;
    std::string temporary;
    bool committed = false;
};
} // namespace movanta::render
