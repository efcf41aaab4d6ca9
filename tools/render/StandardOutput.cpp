/*
 * Writes one line to standard output and turns a failed write into a RenderError with the system's
 * reason, or "it is closed" when none is set.
 */
#include "StandardOutput.h"

#include "RenderError.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace movanta::render
{
void writeLine (const std::string& line)
{
    // Cleared first, so that an errno left by an earlier call is not reported as this write's
    // reason.
    errno = 0;
    std::cout << line << std::endl;
    if (! std::cout)
    {
        const int reason = errno;
        throw RenderError (std::string ("cannot write to standard output: ")
                           + (reason != 0 ? std::strerror (reason) : "it is closed"));
    }
}
} // namespace movanta::render
