// The audio thread's record of blocks that threw, and its report on the message thread.

#include "VST3/FailedBlockLog.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Velmora::WrapperLib {

void FailedBlockLog::Note(const char* inWhat) noexcept
{
    mFailedBlocks.fetch_add(1, std::memory_order_relaxed);
    if (mFailedBlockTextWaits.load(std::memory_order_acquire))
        return;
    const char* text = inWhat != nullptr ? inWhat : "an exception that is no std::exception";
    const size_t length = ::strnlen(text, mFailedBlockText.size() - 1);
    std::copy_n(text, length, mFailedBlockText.data());
    mFailedBlockText[length] = 0;
    mFailedBlockTextWaits.store(true, std::memory_order_release);
}

void FailedBlockLog::Report()
{
    const uint64_t failed = mFailedBlocks.load(std::memory_order_relaxed);
    if (failed == mReportedFailedBlocks)
        return;
    std::string text;
    if (mFailedBlockTextWaits.load(std::memory_order_acquire))
    {
        text = mFailedBlockText.data();
        mFailedBlockTextWaits.store(false, std::memory_order_release);
    }
    VLOG("internal", CLog::kError, "Error in BaseController process : ", text, " (", failed - mReportedFailedBlocks,
         " block(s) sent back silent)");
    mReportedFailedBlocks = failed;
}

} // namespace Velmora::WrapperLib
