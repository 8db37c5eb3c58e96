#pragma once

#include <atomic>
#include <thread>

namespace Velmora::WrapperLib {

// Whether the host is sending blocks: every process call sets the processing flag, which
// deactivation clears (an engine step goes to the audio thread only while it is set), and the
// process-called flag, which a load's swap wait and the engine swaps read and which is taken or
// cleared on the message thread; the thread of the last call is kept too. Relaxed atomics but the
// process-called flag: nothing else is published through them.
class HostBlockClock
{
public:
    HostBlockClock() noexcept = default;
    HostBlockClock(const HostBlockClock&) = delete;
    HostBlockClock& operator=(const HostBlockClock&) = delete;

    // Audio thread, first thing in every process call.
    void NoteProcessCall() noexcept
    {
        mProcessCalled.store(true);
        mProcessing.store(true, std::memory_order_relaxed);
        if (mAudioThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
            mAudioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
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
    std::atomic<bool> mProcessCalled{false};
    std::atomic<bool> mProcessing{false};
    std::atomic<std::thread::id> mAudioThread{};
};

} // namespace Velmora::WrapperLib
