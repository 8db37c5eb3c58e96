#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Velmora::WrapperLib {

// Whether the host is sending blocks: the audio thread notes the time of each process call, and the
// message thread asks (a load's engine step fades its slot only while blocks come) together with
// the controller's processing flag, which every process call sets and deactivation clears. Both are
// relaxed atomics: nothing else is published through them. The gap follows the host's set-up
// (message thread).
class HostBlockClock
{
public:
    explicit HostBlockClock(const std::atomic<bool>& inProcessing) noexcept : mProcessing(inProcessing) {}
    HostBlockClock(const HostBlockClock&) = delete;
    HostBlockClock& operator=(const HostBlockClock&) = delete;

    // Audio thread, at the start of every process call.
    void NoteBlock() noexcept
    {
        mLastBlockTime.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
    // A host that plays sends its next block within three of its largest ones (at least 20 ms); a
    // set-up without a rate or a block size keeps the gap it had.
    void SetUp(double inSampleRate, int32_t inMaxSamplesPerBlock);
    // The host processes and its last block is recent.
    bool AreBlocksComing() const noexcept;

private:
    const std::atomic<bool>& mProcessing;
    // The steady clock's count at the start of the last process call.
    std::atomic<int64_t> mLastBlockTime{0};
    // How long a gap between host blocks may last while the host still plays (message thread).
    std::chrono::nanoseconds mHostBlockGap{std::chrono::milliseconds(20)};
};

} // namespace Velmora::WrapperLib
