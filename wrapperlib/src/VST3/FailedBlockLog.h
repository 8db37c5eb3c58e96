#pragma once

#include "VST3/MessageThread.h"
#include "VelmoraProcessor/FailureText.h"

#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

// Host blocks whose processing threw: each went back to the host silent. The audio thread only
// counts them and keeps the text of the first of each run of failed blocks (a run ends at a block
// that plays); the message thread tells a run once, however long it lasts: an error with the text
// when it has begun, and, when more blocks failed after that line, a warning of how many once a
// block has played again.
class FailedBlockLog
{
public:
    // Audio thread: a block that threw (inWhat null: an exception that is no std::exception), caught
    // at inWhere. Never allocates, locks or writes.
    void Note(const char* inWhat, CallSite inWhere = CallSite::Here()) noexcept;
    // Audio thread: a block that played, which ends a run of failed blocks.
    void NoteGood() noexcept
    {
        if (!mInRun.load(std::memory_order_relaxed))
            return;
        mInRun.store(false, std::memory_order_relaxed);
        mEndedRuns.fetch_add(1, std::memory_order_release);
    }
    // Message thread: the lines for what the runs did since the last report, none without.
    void Report();
    uint64_t GetCount() const noexcept { return mFailedBlocks.load(std::memory_order_relaxed); }

private:
    // Written by the audio thread (Note, NoteGood), read by Report.
    std::atomic<uint64_t> mFailedBlocks{0};
    std::atomic<uint64_t> mRuns{0};
    std::atomic<uint64_t> mEndedRuns{0};
    std::atomic<bool> mInRun{false};
    // The failed blocks before the run whose text waits, that text and where it was caught; the audio
    // thread writes them only while no text waits.
    std::atomic<uint64_t> mRunStart{0};
    FailureText mText;
    CallSite mWhere{};
    std::atomic<bool> mTextWaits{false};
    // Report's own.
    uint64_t mReportedFailedBlocks = 0;
    uint64_t mReportedRuns = 0;
    uint64_t mReportedEndedRuns = 0;
    CallSite mReportedWhere = CallSite::Here();
};

} // namespace Velmora::WrapperLib
