#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace Velmora::WrapperLib {

// Whether the host is sending blocks: every process call sets the processing flag, which
// deactivation clears (an engine step goes to the audio thread only while it is set), and the
// process-called flag, which is taken or cleared on the message thread; the thread of the last call
// is kept too, and when the next call is overdue. Many hosts stop calling process while the transport
// is idle, without deactivating: a load's swap wait asks for blocks that are still coming. Relaxed
// atomics but the process-called flag: nothing else is published through them.
class HostBlockClock
{
public:
    HostBlockClock() noexcept = default;
    HostBlockClock(const HostBlockClock&) = delete;
    HostBlockClock& operator=(const HostBlockClock&) = delete;

    // A host sending blocks calls again within a few block lengths; never less than this, for
    // hosts that wake their audio thread unevenly.
    static constexpr std::chrono::milliseconds kShortestQuiet{100};
    static constexpr std::chrono::seconds kLongestQuiet{10};

    // Audio thread, first thing in every process call, with the call's length and the set-up rate.
    void NoteProcessCall(int32_t inSamples = 0, double inSampleRate = 0.0) noexcept
    {
        mProcessCalled.store(true);
        mProcessing.store(true, std::memory_order_relaxed);
        if (mAudioThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
            mAudioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        std::chrono::nanoseconds quiet = kShortestQuiet;
        if (inSamples > 0 && inSampleRate > 0.0)
        {
            const double blocks = std::min(4.0 * inSamples / inSampleRate, static_cast<double>(kLongestQuiet.count()));
            quiet = std::max(quiet, std::chrono::nanoseconds(static_cast<int64_t>(blocks * 1e9)));
        }
        mNextCallDue.store((Now() + quiet).count(), std::memory_order_relaxed);
    }
    // Deactivation: the host no longer processes, and no block comes until it activates again.
    void NoteDeactivated() noexcept
    {
        mProcessing.store(false, std::memory_order_relaxed);
        mProcessCalled.store(false);
    }
    // Set by every process call, cleared by deactivation.
    bool IsProcessing() const noexcept { return mProcessing.load(std::memory_order_relaxed); }
    // Whether the host is sending blocks: it called process and its next call is not overdue. A
    // host that stopped calling without deactivating sends no block to swap engines or run a step.
    bool AreBlocksComing() const noexcept
    {
        return mProcessCalled.load() && Now().count() < mNextCallDue.load(std::memory_order_relaxed);
    }
    // Whether a process call came since the flag was last taken; takes it.
    bool TakeProcessCalled() noexcept { return mProcessCalled.exchange(false); }
    // Whether the calling thread made the last process call: the host then renders between its own
    // calls, and no block comes while this one lasts.
    bool IsLastProcessThread() const noexcept
    {
        return mAudioThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    // What the swaps and the load's steps read, and the tests set.
    const std::atomic<bool>& ProcessCalledFlag() const noexcept { return mProcessCalled; }
    std::atomic<bool>& ProcessCalled() noexcept { return mProcessCalled; }
    std::atomic<bool>& Processing() noexcept { return mProcessing; }

private:
    static std::chrono::nanoseconds Now() noexcept
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    }

    std::atomic<bool> mProcessCalled{false};
    std::atomic<bool> mProcessing{false};
    std::atomic<std::thread::id> mAudioThread{};
    std::atomic<int64_t> mNextCallDue{0};
};

} // namespace Velmora::WrapperLib
