#pragma once

#include <atomic>

namespace movanta::test
{
// Framework assertions fail the running test, except inside this scope: for tests that feed the
// framework deliberately hostile data, where its debug diagnostics are expected and harmless.
inline std::atomic<int> frameworkAssertionsAllowed { 0 };

struct ScopedFrameworkAssertionsAllowed
{
    ScopedFrameworkAssertionsAllowed() { ++frameworkAssertionsAllowed; }
    ~ScopedFrameworkAssertionsAllowed() { --frameworkAssertionsAllowed; }
    ScopedFrameworkAssertionsAllowed (const ScopedFrameworkAssertionsAllowed&) = delete;
    ScopedFrameworkAssertionsAllowed& operator= (const ScopedFrameworkAssertionsAllowed&) = delete;
};
} // namespace movanta::test
