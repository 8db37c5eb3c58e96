#include "basictools/testing/RealtimeGuard.h"
#include "basictools/SanitizerBuild.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

// Counts the malloc family, pthread_mutex_lock and write, in the test executable's own definitions.
// Defined in the executable, they come first in the process's symbol search, so the C++ runtime and
// the engine libraries loaded at run time reach them as well.
//
// Without a sanitizer the malloc family is replaced and forwards to glibc's own allocator through its
// __libc_ entry points (glibc 2.34 and later have no allocation hooks, and dlsym itself may allocate).
// Under AddressSanitizer, which owns malloc, its allocator's hooks count instead: they see every
// allocation and release, operator new and delete included. pthread_mutex_lock and write forward to
// the next definition, found with dlsym(RTLD_NEXT) (the sanitizer's interceptor when there is one).
// Counting touches only thread-locals of the executable, which need no allocation to reach.

#if defined(VELMORA_UNDER_ASAN) || defined(VELMORA_UNDER_TSAN)
#define VELMORA_GUARD_WITH_SANITIZER_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*inMallocHook)(const volatile void*, size_t),
                                                         void (*inFreeHook)(const volatile void*));
#else
#define VELMORA_GUARD_WITH_SANITIZER_HOOKS 0
extern "C"
{
    void* __libc_malloc(size_t inSize);
    void* __libc_calloc(size_t inCount, size_t inSize);
    void* __libc_realloc(void* inPointer, size_t inSize);
    void __libc_free(void* inPointer);
    void* __libc_memalign(size_t inAlignment, size_t inSize);
    void* __libc_valloc(size_t inSize);
    void* __libc_pvalloc(size_t inSize);
}
#endif

namespace {

thread_local bool tArmed = false;
thread_local uint64_t tAllocations = 0;
thread_local uint64_t tLocks = 0;
thread_local uint64_t tWrites = 0;

using LockFunction = int (*)(pthread_mutex_t*);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

std::atomic<LockFunction> gNextLock{nullptr};
std::atomic<WriteFunction> gNextWrite{nullptr};

template <class Function> Function Next(std::atomic<Function>& ioCache, const char* inName) noexcept
{
    Function function = ioCache.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, inName));
        ioCache.store(function, std::memory_order_release);
    }
    return function;
}

inline void CountAllocation() noexcept
{
    if (tArmed)
        ++tAllocations;
}

#if VELMORA_GUARD_WITH_SANITIZER_HOOKS
void OnMalloc(const volatile void*, size_t) noexcept
{
    CountAllocation();
}

// The sanitizer calls it for non-null pointers only, as the replacement below counts.
void OnFree(const volatile void*) noexcept
{
    CountAllocation();
}
#else
bool IsPowerOfTwo(size_t inValue) noexcept
{
    return inValue != 0 && (inValue & (inValue - 1)) == 0;
}
#endif

// Resolved before main, while nothing is armed yet.
__attribute__((constructor)) void ResolveNextFunctions()
{
    Next(gNextLock, "pthread_mutex_lock");
    Next(gNextWrite, "write");
#if VELMORA_GUARD_WITH_SANITIZER_HOOKS
    __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
#endif
}

} // namespace

extern "C"
{
#if !VELMORA_GUARD_WITH_SANITIZER_HOOKS

    void* malloc(size_t inSize)
    {
        CountAllocation();
        return __libc_malloc(inSize);
    }

    void* calloc(size_t inCount, size_t inSize)
    {
        CountAllocation();
        return __libc_calloc(inCount, inSize);
    }

    void* realloc(void* inPointer, size_t inSize)
    {
        CountAllocation();
        return __libc_realloc(inPointer, inSize);
    }

    void free(void* inPointer)
    {
        if (inPointer != nullptr)
            CountAllocation();
        __libc_free(inPointer);
    }

    void* memalign(size_t inAlignment, size_t inSize)
    {
        CountAllocation();
        return __libc_memalign(inAlignment, inSize);
    }

    void* aligned_alloc(size_t inAlignment, size_t inSize)
    {
        CountAllocation();
        return __libc_memalign(inAlignment, inSize);
    }

    int posix_memalign(void** outPointer, size_t inAlignment, size_t inSize)
    {
        CountAllocation();
        if (!IsPowerOfTwo(inAlignment) || inAlignment % sizeof(void*) != 0)
            return EINVAL;
        void* pointer = __libc_memalign(inAlignment, inSize);
        if (pointer == nullptr)
            return ENOMEM;
        *outPointer = pointer;
        return 0;
    }

    void* valloc(size_t inSize)
    {
        CountAllocation();
        return __libc_valloc(inSize);
    }

    void* pvalloc(size_t inSize)
    {
        CountAllocation();
        return __libc_pvalloc(inSize);
    }
#endif

    int pthread_mutex_lock(pthread_mutex_t* ioMutex)
    {
        if (tArmed)
            ++tLocks;
        return Next(gNextLock, "pthread_mutex_lock")(ioMutex);
    }

    ssize_t write(int inFile, const void* inData, size_t inSize)
    {
        if (tArmed)
            ++tWrites;
        return Next(gNextWrite, "write")(inFile, inData, inSize);
    }

} // extern "C"

namespace Velmora::Testing {

RealtimeGuard::RealtimeGuard() noexcept
    : mAllocationsAtStart(tAllocations), mLocksAtStart(tLocks), mWritesAtStart(tWrites)
{
    tArmed = true;
}

RealtimeGuard::~RealtimeGuard()
{
    tArmed = false;
}

void RealtimeGuard::Disarm() noexcept
{
    tArmed = false;
}

void RealtimeGuard::Arm() noexcept
{
    tArmed = true;
}

uint64_t RealtimeGuard::GetAllocations() const noexcept
{
    return tAllocations - mAllocationsAtStart;
}

uint64_t RealtimeGuard::GetLocks() const noexcept
{
    return tLocks - mLocksAtStart;
}

uint64_t RealtimeGuard::GetWrites() const noexcept
{
    return tWrites - mWritesAtStart;
}

bool RealtimeGuard::IsActive() noexcept
{
    // Called through a volatile pointer so that the compiler cannot pair and drop the calls.
    void* (*volatile allocate)(size_t) = &std::malloc;
    void (*volatile release)(void*) = &std::free;
    const bool wasArmed = tArmed;
    const uint64_t before = tAllocations;
    tArmed = true;
    release(allocate(16));
    tArmed = wasArmed;
    return tAllocations - before == 2;
}

} // namespace Velmora::Testing
