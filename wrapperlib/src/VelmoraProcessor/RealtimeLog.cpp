#include "VelmoraProcessor/RealtimeLog.h"

#include "basictools/CLog.h"
#include "basictools/PrefaultMemory.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace Velmora::WrapperLib {

namespace {

constexpr size_t kCategorySize = 40;

// One queued line. mTurn counts the cell's writes and reads relative to its index, so that the
// all-zero state of static storage is the valid empty ring: the cell at index i is free for the
// position p when mTurn + i == p, and holds the line of p when mTurn + i == p + 1.
struct Cell
{
    std::atomic<uint64_t> mTurn{0};
    int32_t mLevel = 0;
    uint32_t mCategorySize = 0;
    uint32_t mTextSize = 0;
    char mCategory[kCategorySize] = {};
    char mText[RealtimeText::kCapacity] = {};
};

// A bounded multi-producer queue after D. Vyukov's design: a producer claims a position with one
// compare-and-swap on mHead, fills the cell, then publishes it through the cell's turn. Producers
// never wait for each other or for the consumer; a full ring drops the line and counts it.
struct Ring
{
    alignas(64) std::atomic<uint64_t> mHead{0};
    alignas(64) std::atomic<uint64_t> mTail{0};
    alignas(64) std::atomic<uint64_t> mDrops{0};
    Cell mCells[kRealtimeLogCapacity];
};

// Constant-initialised: usable from the first line of the first real-time thread on.
constinit Ring gRing;
// Drains come from the timer of each plug-in instance; one at a time reads the ring.
std::mutex gDrainMutex;

void Push(std::string_view inCategory, int inLevel, std::string_view inText) noexcept
{
    uint64_t position = gRing.mHead.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    uint64_t index = 0;
    for (;;)
    {
        index = position % kRealtimeLogCapacity;
        cell = &gRing.mCells[index];
        const uint64_t turn = cell->mTurn.load(std::memory_order_acquire) + index;
        const auto lead = static_cast<int64_t>(turn - position);
        if (lead == 0)
        {
            if (gRing.mHead.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (lead < 0)
        {
            gRing.mDrops.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        else
            position = gRing.mHead.load(std::memory_order_relaxed);
    }
    cell->mLevel = inLevel;
    cell->mCategorySize = static_cast<uint32_t>(inCategory.copy(cell->mCategory, kCategorySize));
    cell->mTextSize = static_cast<uint32_t>(inText.copy(cell->mText, RealtimeText::kCapacity));
    cell->mTurn.store(position + 1 - index, std::memory_order_release);
}

struct Line
{
    int mLevel = 0;
    std::string mCategory;
    std::string mText;
};

// The oldest published line, or false when the next position is empty or still being written.
bool Pop(Line& outLine)
{
    const uint64_t position = gRing.mTail.load(std::memory_order_relaxed);
    const uint64_t index = position % kRealtimeLogCapacity;
    Cell& cell = gRing.mCells[index];
    if (cell.mTurn.load(std::memory_order_acquire) + index != position + 1)
        return false;
    outLine.mLevel = cell.mLevel;
    outLine.mCategory.assign(cell.mCategory, cell.mCategorySize);
    outLine.mText.assign(cell.mText, cell.mTextSize);
    cell.mTurn.store(position + kRealtimeLogCapacity - index, std::memory_order_release);
    gRing.mTail.store(position + 1, std::memory_order_relaxed);
    return true;
}

} // namespace

void RealtimeThreadScope::Mark() noexcept
{
    if (CLog::GetRealtimeSink() != &Push)
        CLog::SetRealtimeSink(&Push);
    CLog::SetRealtimeThread(true);
}

size_t DrainRealtimeLog()
{
    if (CLog::IsRealtimeThread())
        return 0;
    CLog& log = CLog::GetInstance();
    std::lock_guard lock(gDrainMutex);
    size_t taken = 0;
    Line line;
    while (Pop(line))
    {
        ++taken;
        if (log.IsEnabled(line.mCategory, line.mLevel))
            log.Write(line.mCategory, line.mLevel, line.mText);
    }
    if (const uint64_t drops = gRing.mDrops.exchange(0, std::memory_order_relaxed); drops > 0)
        log.LogConcat("internal", CLog::kWarning, "[RealtimeLog] ", drops, " lines lost: the real-time log was full");
    return taken;
}

void PrepareRealtimeLog() noexcept
{
    static std::atomic<bool> prepared{false};
    if (!prepared.exchange(true, std::memory_order_relaxed))
        PrefaultOwnedMemory(&gRing, sizeof(gRing));
}

uint64_t GetRealtimeLogDrops() noexcept
{
    return gRing.mDrops.load(std::memory_order_relaxed);
}

} // namespace Velmora::WrapperLib
