/*
 * Replaces the executable's global new and delete and, outside sanitizer builds,
 * pthread_mutex_lock and pthread_mutex_trylock, so each call bumps a per-thread counter before
 * reaching the C library. A ScopedRealtimeChecker zeroes the calling thread's counters and turns
 * counting on until it is destroyed; its accessors read them back.
 */
#include "RealtimeChecker.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so a checker on one thread ignores allocations and locks made on any other.
thread_local bool checking = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

void* allocate (std::size_t size)
{
    if (checking)
        ++allocationCount;
    // A zero-byte request is made one byte so a successful new never returns null; failure throws
    // like the standard operator new.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (checking)
        ++allocationCount;
    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at 64 becomes 163 / 64 * 64 = 128.
    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;
    throw std::bad_alloc();
}

using MutexFunction = int (*) (pthread_mutex_t*);

// RTLD_NEXT skips this executable's definitions, so the interposers below reach the C library's
// own functions.
MutexFunction realMutexFunction (const char* name) { return reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, name)); }
} // namespace

namespace movanta::test
{
ScopedRealtimeChecker::ScopedRealtimeChecker()
{
    allocationCount = 0;
    lockCount = 0;
    checking = true;
}

ScopedRealtimeChecker::~ScopedRealtimeChecker() { checking = false; }
long ScopedRealtimeChecker::allocations() const noexcept { return allocationCount; }
long ScopedRealtimeChecker::locks() const noexcept { return lockCount; }
} // namespace movanta::test

// Sanitizer runtimes intercept the mutex functions themselves; a second interposer would hide
// every lock from them, so sanitizer builds count allocations only.
#if ! MOVANTA_SANITIZED
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    static const auto real = realMutexFunction ("pthread_mutex_lock");
    if (checking)
        ++lockCount;
    return real (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    static const auto real = realMutexFunction ("pthread_mutex_trylock");
    if (checking)
        ++lockCount;
    return real (mutex);
}
#endif

// Every delete uses free, which releases memory from both malloc and aligned_alloc.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
