#pragma once

#include <cstddef>
#include <cstdint>

namespace Velmora::Testing {

// Counts calls of the global operator new and operator delete, to prove that a code path
// (an audio callback, a real-time counter) allocates and frees nothing.
//
// Every test executable links the replacement operators, so counting is always on; a counter
// only reports what happened since it was created or reset. By default it sees the calling
// thread alone, so that allocations of unrelated threads do not disturb the check; a path that
// hands work to other threads is checked with Scope::AllThreads while nothing else runs.
class AllocationCounter
{
public:
    enum class Scope
    {
        ThisThread,
        AllThreads,
    };

    explicit AllocationCounter(Scope inScope = Scope::ThisThread) noexcept;

    // Calls of operator new (every form, nothrow and aligned included) since creation or Reset.
    std::uint64_t GetAllocations() const noexcept;
    // Calls of operator delete with a non-null pointer since creation or Reset.
    std::uint64_t GetDeallocations() const noexcept;
    // The largest size asked of operator new on the calling thread (granted or not) since the
    // latest creation or Reset of a counter on this thread, whatever the counter's scope: proves
    // that a reader of outside input never asks for more than the input can justify.
    std::uint64_t GetLargestRequest() const noexcept;

    void Reset() noexcept;

private:
    std::uint64_t CurrentAllocations() const noexcept;
    std::uint64_t CurrentDeallocations() const noexcept;

    Scope mScope;
    std::uint64_t mAllocationsAtStart = 0;
    std::uint64_t mDeallocationsAtStart = 0;
};

// Makes the next request of at least inMinimumSize bytes on the calling thread throw
// std::bad_alloc, once: a reader's answer to a lack of memory can be shown without exhausting it.
// Smaller requests, and every request after the failing one, are served as usual.
class FailNextLargeAllocation
{
public:
    explicit FailNextLargeAllocation(std::size_t inMinimumSize) noexcept;
    ~FailNextLargeAllocation();
    FailNextLargeAllocation(const FailNextLargeAllocation&) = delete;
    FailNextLargeAllocation& operator=(const FailNextLargeAllocation&) = delete;

    // True once the armed request has failed.
    bool HasFailed() const noexcept;
};

} // namespace Velmora::Testing
