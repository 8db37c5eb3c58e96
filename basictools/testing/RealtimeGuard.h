#pragma once

#include <cstdint>

namespace Velmora::Testing {

// Counts, on the calling thread and only while armed, the calls a real-time path must never make:
// the malloc family (malloc, calloc, realloc, free, the aligned forms; operator new and delete
// come through them), pthread_mutex_lock and write.
//
// The counting definitions live in basictools/testing/realtime/: only test executables that link
// them count (under AddressSanitizer through its allocator's hooks); IsActive tells whether this one
// does.
class RealtimeGuard
{
public:
    // Arms the calling thread; the counts start at zero.
    RealtimeGuard() noexcept;
    // Disarms the thread.
    ~RealtimeGuard();
    RealtimeGuard(const RealtimeGuard&) = delete;
    RealtimeGuard& operator=(const RealtimeGuard&) = delete;

    // Stops and resumes counting without losing the counts so far.
    void Disarm() noexcept;
    void Arm() noexcept;

    uint64_t GetAllocations() const noexcept;
    uint64_t GetLocks() const noexcept;
    uint64_t GetWrites() const noexcept;

    // Whether the counting replacements are linked in and reached.
    static bool IsActive() noexcept;

private:
    uint64_t mAllocationsAtStart;
    uint64_t mLocksAtStart;
    uint64_t mWritesAtStart;
};

} // namespace Velmora::Testing
