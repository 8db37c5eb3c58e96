#pragma once

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

// What a full queue refused: the audio thread counts each refusal, another thread tells of a whole
// run of them once. A host that renders faster than the queue's drain, or gives the engine's output
// nowhere to go, fills the queue block after block: a line per refusal would fill the log, and the
// audio thread never writes one.
class DropRun
{
public:
    // Audio thread.
    void Count() noexcept { mTotal.fetch_add(1, std::memory_order_relaxed); }
    // Any thread: every refusal so far.
    uint64_t Total() const noexcept { return mTotal.load(std::memory_order_relaxed); }

    // The reporting thread, once per look: the refusals of a run that has ended (none came since the
    // last look, or inRunEnds: the queue goes away), 0 while the run goes on or when there is none.
    uint64_t TakeEndedRun(bool inRunEnds) noexcept
    {
        const uint64_t total = Total();
        const bool goesOn = total != mSeen && !inRunEnds;
        mSeen = total;
        if (goesOn || total == mTold)
            return 0;
        const uint64_t run = total - mTold;
        mTold = total;
        return run;
    }

private:
    std::atomic<uint64_t> mTotal{0};
    uint64_t mSeen = 0;
    uint64_t mTold = 0;
};

} // namespace Velmora::WrapperLib
