#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

// Host blocks whose processing threw: each went back to the host silent. The audio thread only
// counts them and keeps the first one's text; the message thread logs them.
class FailedBlockLog
{
public:
    // Audio thread: counts a block that threw and keeps the text of the first not yet reported
    // (null: an exception that is no std::exception). Never allocates, locks or writes.
    void Note(const char* inWhat) noexcept;
    // Message thread: one line for the blocks that failed since the last report, none without.
    void Report();
    uint64_t GetCount() const noexcept { return mFailedBlocks.load(std::memory_order_relaxed); }

private:
    // Written by the audio thread's catch (Note), read by Report.
    std::atomic<uint64_t> mFailedBlocks{0};
    uint64_t mReportedFailedBlocks = 0;
    // The text of a failure not reported yet; the audio thread writes it only while none waits.
    std::array<char, 256> mFailedBlockText{};
    std::atomic<bool> mFailedBlockTextWaits{false};
};

} // namespace Velmora::WrapperLib
