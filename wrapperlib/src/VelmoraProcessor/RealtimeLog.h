#pragma once

#include "basictools/CLog.h"

#include <cstddef>
#include <cstdint>

namespace Velmora::WrapperLib {

// The real-time log: threads that run engines must not lock, allocate or write, yet the audio
// path logs. Such a thread is marked for as long as a RealtimeThreadScope lives; CLog calls made
// there compose their line in a fixed buffer and push it onto one process-wide bounded ring
// (many producers, no lock); a line below every category's threshold is not composed and takes no
// room. DrainRealtimeLog, called off the audio thread, writes the queued lines through CLog in the
// order they were pushed, applying each category's threshold then, and reports the lines lost to
// a full ring.

inline constexpr size_t kRealtimeLogCapacity = 1024; // lines held between two drains

// Marks the calling thread as real-time while it lives; scopes nest.
class RealtimeThreadScope
{
public:
    // Inline: the audio path nests a scope in each of its layers, and a nested one only looks.
    RealtimeThreadScope() noexcept : mWasMarked(CLog::IsRealtimeThread())
    {
        if (!mWasMarked)
            Mark();
    }
    ~RealtimeThreadScope()
    {
        if (!mWasMarked)
            CLog::SetRealtimeThread(false);
    }
    RealtimeThreadScope(const RealtimeThreadScope&) = delete;
    RealtimeThreadScope& operator=(const RealtimeThreadScope&) = delete;

private:
    static void Mark() noexcept;

    bool mWasMarked;
};

// Writes every queued line through CLog and returns how many were taken from the ring. Lines lost
// since the previous drain are reported once, as a warning in the category "internal". Does
// nothing on a marked thread: the lines would only come back to the ring.
size_t DrainRealtimeLog();

// Has the ring's pages mapped, once per process and off the audio thread: the ring is static
// storage, whose pages would otherwise come at their first line, a page fault of the thread that
// posts it. Where the system cannot, they still come so.
void PrepareRealtimeLog() noexcept;

// Lines lost since the last drain because the ring was full.
uint64_t GetRealtimeLogDrops() noexcept;

} // namespace Velmora::WrapperLib
