#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Velmora::WrapperLib {

// Whether the host is sending blocks: the audio thread notes each process call and the time of its
// block, and the message thread asks (a load's engine step fades its slot only while blocks come)
// together with the processing flag, which every process call sets and deactivation clears. The
// flag and the time are relaxed atomics: nothing else is published through them. The process-called
// flag, which a load's swap wait and the engine swaps read, is set by every call and taken or
// cleared on the message thread. The gap follows the host's set-up (message thread).
class HostBlockClock
{
public:
    HostBlockClock() noexcept = default;
    HostBlockClock(const HostBlockClock&) = delete;
    HostBlockClock& operator=(const HostBlockClock&) = delete;

    // Audio thread, first thing in every process call.
    void NoteProcessCall() noexcept { mProcessCalled.store(true); }
    // Audio thread, at the start of every process call: the host processes, and its block came now.
    void NoteBlock() noexcept
    {
        mProcessing.store(true, std::memory_order_relaxed);
        mLastBlockTime.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
    // Deactivation: the host no longer processes, and no block comes until it activates again.
    void NoteDeactivated() noexcept
    {
        mProcessing.store(false, std::memory_order_relaxed);
        mProcessCalled.store(false);
    }
    // Set by every process call, cleared by deactivation.
    bool IsProcessing() const noexcept { return mProcessing.load(std::memory_order_relaxed); }
    // Whether a process call came since the flag was last taken; takes it.
    bool TakeProcessCalled() noexcept { return mProcessCalled.exchange(false); }
    // What the swaps and the load's steps read, and the tests set.
    const std::atomic<bool>& ProcessCalledFlag() const noexcept { return mProcessCalled; }
    std::atomic<bool>& ProcessCalled() noexcept { return mProcessCalled; }
    std::atomic<bool>& Processing() noexcept { return mProcessing; }
    // A host that plays sends its next block within three of its largest ones (at least 20 ms); a
    // set-up without a rate or a block size keeps the gap it had.
    void SetUp(double inSampleRate, int32_t inMaxSamplesPerBlock);
    // The host processes and its last block is recent.
    bool AreBlocksComing() const noexcept;

private:
    std::atomic<bool> mProcessCalled{false};
    std::atomic<bool> mProcessing{false};
    // The steady clock's count at the start of the last process call.
    std::atomic<int64_t> mLastBlockTime{0};
    // How long a gap between host blocks may last while the host still plays (message thread).
    std::chrono::nanoseconds mHostBlockGap{std::chrono::milliseconds(20)};
};

} // namespace Velmora::WrapperLib
