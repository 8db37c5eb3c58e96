// The audio thread's record of blocks that threw, and its report on the message thread.

#include "VST3/FailedBlockLog.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <string>

namespace Velmora::WrapperLib {

void FailedBlockLog::Note(const char* inWhat, CallSite inWhere) noexcept
{
    const uint64_t before = mFailedBlocks.fetch_add(1, std::memory_order_relaxed);
    if (mInRun.load(std::memory_order_relaxed))
        return;
    mInRun.store(true, std::memory_order_relaxed);
    if (!mTextWaits.load(std::memory_order_acquire))
    {
        mRunStart.store(before, std::memory_order_relaxed);
        mText.Keep(inWhat);
        mWhere = inWhere;
        mTextWaits.store(true, std::memory_order_release);
    }
    mRuns.fetch_add(1, std::memory_order_release);
}

void FailedBlockLog::Report()
{
    const uint64_t runs = mRuns.load(std::memory_order_acquire);
    const uint64_t ended = mEndedRuns.load(std::memory_order_acquire);
    // The blocks of runs already told that failed after their line, once those runs are over.
    const auto tellTail = [this](uint64_t inUpTo)
    {
        if (inUpTo > mReportedFailedBlocks)
            VLOG("internal", CLog::kWarning, "BaseController process : ", inUpTo - mReportedFailedBlocks,
                 " more block(s) sent back silent before one played");
        mReportedFailedBlocks = inUpTo;
    };
    if (runs != mReportedRuns)
    {
        // A run that began while the last report took the text has none of its own.
        uint64_t start = mReportedFailedBlocks;
        std::string text;
        bool known = true;
        if (mTextWaits.load(std::memory_order_acquire))
        {
            start = mRunStart.load(std::memory_order_relaxed);
            const char* kept = mText.Get();
            known = kept != nullptr;
            text = known ? kept : "";
            mReportedWhere = mWhere;
            mTextWaits.store(false, std::memory_order_release);
        }
        // Read after the text: the count holds the block that kept it.
        const uint64_t failed = std::max(mFailedBlocks.load(std::memory_order_acquire), start);
        if (ended != mReportedEndedRuns)
            tellTail(start);
        // Located where the block was caught; an exception that is no std::exception has no text.
        const std::string what = known ? "Error in BaseController process : " + text
                                       : std::string("Unknown error in BaseController process");
        CLog::GetInstance().LogAssertFailure("internal", "false", mReportedWhere.mFile, mReportedWhere.mLine, what,
                                             " (", failed - start, " block(s) sent back silent)");
        mReportedFailedBlocks = failed;
        mReportedRuns = runs;
    }
    else if (ended != mReportedEndedRuns && runs == ended)
        tellTail(mFailedBlocks.load(std::memory_order_acquire));
    mReportedEndedRuns = ended;
}

} // namespace Velmora::WrapperLib
