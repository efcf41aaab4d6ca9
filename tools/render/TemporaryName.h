#pragma once

#include <filesystem>
#include <string>

// The hidden names outputs are written under before they are renamed into place, and the clean-up
// of those that a killed run (SIGKILL, a crash) could not remove itself.
//
// A name carries the process that made it: ".NAME.movanta-TAG-PID-N.part", where TAG stands for
// this boot of this computer and its process-ID space (a container has its own). A later run
// removes such a file only when its TAG is its own and no process with that PID exists: then the
// process that made it is certainly gone. Files from other computers on a shared folder, from
// before a restart, or whose PID now belongs to another process are left alone.
namespace movanta::render
{
// A hidden name beside `target`, unique within this process and among processes writing to the
// same folder, and no longer than the folder's file system allows: a long target name is
// shortened in it.
std::string temporaryNameFor (const std::filesystem::path& target);

// The longest file name, in bytes, that the folder's file system takes.
size_t longestNameIn (const std::filesystem::path& folder);

// Removes the temporary files in `folder` that runs of the renderer left when they were killed,
// as above. Quietly does nothing where it cannot tell or cannot remove.
void removeFilesOfDeadRuns (const std::filesystem::path& folder);
} // namespace movanta::render
