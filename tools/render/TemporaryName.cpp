#include "TemporaryName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <signal.h>
#include <unistd.h>

namespace movanta::render
{
namespace
{
namespace fs = std::filesystem;

constexpr const char* marker = ".movanta-";
constexpr const char* ending = ".part";
constexpr size_t tagLength = 12;

std::atomic<int> temporaryCount { 0 };

// This boot of this computer (the kernel draws a new boot ID at every start) and this process-ID
// space: within one tag a PID names one process at a time. Empty where the system does not say,
// and then no file is ever taken for a dead run's.
std::string identityOfProcessSpace()
{
    std::string bootId;
    std::getline (std::ifstream ("/proc/sys/kernel/random/boot_id"), bootId);
    char pidSpace[128] {};
    const auto pidSpaceLength = readlink ("/proc/self/ns/pid", pidSpace, sizeof (pidSpace) - 1);
    if (bootId.empty() || pidSpaceLength <= 0)
        return {};
    return bootId + " " + std::string (pidSpace, static_cast<size_t> (pidSpaceLength));
}

const std::string& runTag()
{
    static const std::string tag = [] {
        const auto identity = identityOfProcessSpace();
        if (identity.empty())
            return std::string (tagLength, '0');
        // FNV-1a: 48 of its bits tell computers and containers apart well enough for a name.
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : identity)
            hash = (hash ^ static_cast<unsigned char> (c)) * 1099511628211ull;
        char hex[tagLength + 1] {};
        std::snprintf (hex, sizeof (hex), "%012llx", static_cast<unsigned long long> (hash >> 16));
        return std::string (hex);
    }();
    return tag;
}

bool tagIsKnown() { return runTag() != std::string (tagLength, '0'); }

bool isDecimal (const std::string& text)
{
    return ! text.empty() && text.size() < 10 && text.find_first_not_of ("0123456789") == std::string::npos;
}

// The PID in a name this renderer made under this tag, or -1 for any other name.
long pidInName (const std::string& name)
{
    const std::string start = marker + runTag() + "-";
    const auto at = name.rfind (start);
    const auto endingAt = name.size() - std::min (name.size(), std::strlen (ending));
    if (name.empty() || name.front() != '.' || at == std::string::npos || at == 0 || at + start.size() > endingAt
        || name.compare (endingAt, std::string::npos, ending) != 0)
        return -1;

    // PID-N between the tag and the ending.
    const auto fields = name.substr (at + start.size(), endingAt - at - start.size());
    const auto dash = fields.find ('-');
    if (dash == std::string::npos || ! isDecimal (fields.substr (0, dash)) || ! isDecimal (fields.substr (dash + 1)))
        return -1;
    return std::stol (fields.substr (0, dash));
}

bool processIsGone (long pid)
{
    // EPERM means the process exists but belongs to someone else.
    return pid > 0 && pid != getpid() && kill (static_cast<pid_t> (pid), 0) != 0 && errno == ESRCH;
}
} // namespace

size_t longestNameIn (const fs::path& folder)
{
    const auto longest = pathconf (folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<size_t> (longest) : 255;
}

std::string temporaryNameFor (const fs::path& target)
{
    const std::string suffix = marker + runTag() + "-" + std::to_string (getpid()) + "-"
                               + std::to_string (++temporaryCount) + ending;
    auto name = target.filename().string();
    const auto longest = longestNameIn (target.parent_path());
    const auto room = longest > suffix.size() + 1 ? longest - suffix.size() - 1 : 0;
    if (name.size() > room)
    {
        // Cut at the start of a character, never inside a UTF-8 sequence.
        auto cut = room;
        while (cut > 0 && (static_cast<unsigned char> (name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize (cut);
    }
    return (target.parent_path() / ("." + name + suffix)).string();
}

void removeFilesOfDeadRuns (const fs::path& folder)
{
    if (! tagIsKnown())
        return;
    std::error_code error;
    for (fs::directory_iterator entry (folder, error), end; ! error && entry != end; entry.increment (error))
    {
        const auto name = entry->path().filename().string();
        const auto pid = pidInName (name);
        if (pid > 0 && entry->symlink_status (error).type() == fs::file_type::regular && processIsGone (pid))
            fs::remove (entry->path(), error);
        error.clear();
    }
}
} // namespace movanta::render
