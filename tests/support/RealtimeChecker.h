#pragma once

namespace movanta::test
{
// Counts the heap allocations and mutex locks made on the calling thread while an instance is
// alive. The test executable's global operator new and its pthread_mutex_lock report to it, so
// anything the code under test calls (the framework included) is seen.
class ScopedRealtimeChecker
{
public:
    ScopedRealtimeChecker();
    ~ScopedRealtimeChecker();
    ScopedRealtimeChecker (const ScopedRealtimeChecker&) = delete;
    ScopedRealtimeChecker& operator= (const ScopedRealtimeChecker&) = delete;

    long allocations() const noexcept;
    long locks() const noexcept;
};
} // namespace movanta::test
