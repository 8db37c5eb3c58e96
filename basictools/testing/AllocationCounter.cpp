#include "basictools/testing/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Replacements of the global allocation functions for test executables. They count, then use
// malloc and free, which the address sanitizer intercepts: heap errors and leaks are still
// reported under the sanitizers (only its new/delete pairing check sees malloc/free instead).

namespace {

std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::uint64_t> gDeallocations{0};
// Trivial thread-locals: no constructor runs, so they are usable from the first allocation on.
thread_local std::uint64_t tAllocations = 0;
thread_local std::uint64_t tDeallocations = 0;
thread_local std::uint64_t tLargestRequest = 0;
// A request of at least this size on this thread fails once (0: none armed).
thread_local std::size_t tFailAtLeast = 0;

void CountAllocation() noexcept
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
}

void CountDeallocation(void* inPointer) noexcept
{
    if (inPointer == nullptr)
        return;
    gDeallocations.fetch_add(1, std::memory_order_relaxed);
    ++tDeallocations;
}

void* TryAllocate(std::size_t inSize, std::size_t inAlignment) noexcept
{
    if (inSize == 0)
        inSize = 1;
    if (inAlignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return std::malloc(inSize);
    void* pointer = nullptr;
    return posix_memalign(&pointer, inAlignment, inSize) == 0 ? pointer : nullptr;
}

// The throwing forms call the new-handler until it gives up, as the standard ones do.
void* Allocate(std::size_t inSize, std::size_t inAlignment)
{
    if (inSize > tLargestRequest)
        tLargestRequest = inSize;
    if (tFailAtLeast != 0 && inSize >= tFailAtLeast)
    {
        tFailAtLeast = 0;
        throw std::bad_alloc();
    }
    for (;;)
    {
        if (void* pointer = TryAllocate(inSize, inAlignment))
        {
            CountAllocation();
            return pointer;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateNoThrow(std::size_t inSize, std::size_t inAlignment) noexcept
{
    try
    {
        return Allocate(inSize, inAlignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void Deallocate(void* inPointer) noexcept
{
    CountDeallocation(inPointer);
    std::free(inPointer);
}

constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

std::size_t ToSize(std::align_val_t inAlignment) noexcept
{
    return static_cast<std::size_t>(inAlignment);
}

} // namespace

void* operator new(std::size_t inSize)
{
    return Allocate(inSize, kDefault);
}
void* operator new[](std::size_t inSize)
{
    return Allocate(inSize, kDefault);
}
void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(inSize, kDefault);
}
void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(inSize, kDefault);
}
void* operator new(std::size_t inSize, std::align_val_t inAlignment)
{
    return Allocate(inSize, ToSize(inAlignment));
}
void* operator new[](std::size_t inSize, std::align_val_t inAlignment)
{
    return Allocate(inSize, ToSize(inAlignment));
}
void* operator new(std::size_t inSize, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(inSize, ToSize(inAlignment));
}
void* operator new[](std::size_t inSize, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
    return AllocateNoThrow(inSize, ToSize(inAlignment));
}

void operator delete(void* inPointer) noexcept
{
    Deallocate(inPointer);
}
void operator delete[](void* inPointer) noexcept
{
    Deallocate(inPointer);
}
void operator delete(void* inPointer, std::size_t) noexcept
{
    Deallocate(inPointer);
}
void operator delete[](void* inPointer, std::size_t) noexcept
{
    Deallocate(inPointer);
}
void operator delete(void* inPointer, const std::nothrow_t&) noexcept
{
    Deallocate(inPointer);
}
void operator delete[](void* inPointer, const std::nothrow_t&) noexcept
{
    Deallocate(inPointer);
}
void operator delete(void* inPointer, std::align_val_t) noexcept
{
    Deallocate(inPointer);
}
void operator delete[](void* inPointer, std::align_val_t) noexcept
{
    Deallocate(inPointer);
}
void operator delete(void* inPointer, std::size_t, std::align_val_t) noexcept
{
    Deallocate(inPointer);
}
void operator delete[](void* inPointer, std::size_t, std::align_val_t) noexcept
{
    Deallocate(inPointer);
}
void operator delete(void* inPointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Deallocate(inPointer);
}
void operator delete[](void* inPointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Deallocate(inPointer);
}

namespace Velmora::Testing {

AllocationCounter::AllocationCounter(Scope inScope) noexcept : mScope(inScope)
{
    Reset();
}

std::uint64_t AllocationCounter::GetAllocations() const noexcept
{
    return CurrentAllocations() - mAllocationsAtStart;
}

std::uint64_t AllocationCounter::GetDeallocations() const noexcept
{
    return CurrentDeallocations() - mDeallocationsAtStart;
}

std::uint64_t AllocationCounter::GetLargestRequest() const noexcept
{
    return tLargestRequest;
}

void AllocationCounter::Reset() noexcept
{
    tLargestRequest = 0;
    mAllocationsAtStart = CurrentAllocations();
    mDeallocationsAtStart = CurrentDeallocations();
}

std::uint64_t AllocationCounter::CurrentAllocations() const noexcept
{
    return mScope == Scope::ThisThread ? tAllocations : gAllocations.load(std::memory_order_relaxed);
}

std::uint64_t AllocationCounter::CurrentDeallocations() const noexcept
{
    return mScope == Scope::ThisThread ? tDeallocations : gDeallocations.load(std::memory_order_relaxed);
}

FailNextLargeAllocation::FailNextLargeAllocation(std::size_t inMinimumSize) noexcept
{
    tFailAtLeast = inMinimumSize == 0 ? 1 : inMinimumSize;
}

FailNextLargeAllocation::~FailNextLargeAllocation()
{
    tFailAtLeast = 0;
}

bool FailNextLargeAllocation::HasFailed() const noexcept
{
    return tFailAtLeast == 0;
}

} // namespace Velmora::Testing
