#include "Params/SpscQueue.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <memory>

using Velmora::WrapperLib::SpscQueue;

namespace {

long ThreadMinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

struct Entry
{
    uint64_t mKey = 0;
    double mValue = 0.0;
};

// 1 MB of cells, made as the bridge makes its slots' queues: with new, not value-initialised.
using LargeQueue = SpscQueue<Entry, 65535, true>;

// The page faults of pushes that fill the queue, and whether they all went in.
long FaultsFilling(LargeQueue& ioQueue, bool& outAllPushed)
{
    outAllPushed = true;
    const long before = ThreadMinorFaults();
    for (uint64_t key = 0; key < LargeQueue::kCapacity; ++key)
        outAllPushed = ioQueue.Push(Entry{key, 0.5}) && outAllPushed;
    return ThreadMinorFaults() - before;
}

} // namespace

// Untouched cells cost no page until pushed, and each page's first push a fault; once written by
// WriteCells, the producer (the audio thread for some of the bridge's queues) fills the queue
// without one, and the elements come out as pushed.
TEST(SpscQueue, WrittenCellsTakeNoFirstPageFaultWhenPushed)
{
    bool allPushed = false;
    const auto untouched = std::make_unique_for_overwrite<LargeQueue>();
    EXPECT_GT(FaultsFilling(*untouched, allPushed), 100);
    EXPECT_TRUE(allPushed);

    const auto written = std::make_unique_for_overwrite<LargeQueue>();
    written->WriteCells();
    EXPECT_TRUE(written->IsEmpty());
    EXPECT_EQ(FaultsFilling(*written, allPushed), 0);
    EXPECT_TRUE(allPushed);
    EXPECT_TRUE(written->IsFull());
    Entry entry;
    ASSERT_TRUE(written->Pop(entry));
    EXPECT_EQ(entry.mKey, 0u);
    EXPECT_EQ(written->GetSize(), LargeQueue::kCapacity - 1);
}
