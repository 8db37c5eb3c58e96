#include "basictools/SanitizerBuild.h"
#include "basictools/testing/AllocationCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

using Velmora::Testing::AllocationCounter;

namespace {

// Stores escape through here so the compiler cannot drop an allocation as unused.
void* volatile gSink = nullptr;
// What a case keeps past its counter; let go once the case is counted, so that a later run of the
// test starts without it.
std::unique_ptr<int> gKept;

struct alignas(64) OverAligned
{
    char mBytes[64];
};

} // namespace

TEST(AllocationCounter, CountsEveryFormOfNewAndDelete)
{
    struct Case
    {
        const char* name;
        std::function<void()> action;
        std::uint64_t allocations;
        std::uint64_t deallocations;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0, 0},
        {"new and delete",
         []
         {
             int* p = new int(1);
             gSink = p;
             delete p;
         },
         1, 1},
        {"array forms",
         []
         {
             int* p = new int[16];
             gSink = p;
             delete[] p;
         },
         1, 1},
        {"nothrow form",
         []
         {
             int* p = new (std::nothrow) int(2);
             gSink = p;
             delete p;
         },
         1, 1},
        {"over-aligned forms",
         []
         {
             auto* p = new OverAligned();
             gSink = p;
             EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u);
             delete p;
         },
         1, 1},
        {"allocation without release",
         []
         {
             gKept = std::make_unique<int>(3);
             gSink = gKept.get();
         },
         1, 0},
        {"deleting null",
         []
         {
             int* p = nullptr;
             gSink = p;
             delete static_cast<int*>(gSink);
         },
         0, 0},
        {"library containers",
         []
         {
             std::vector<int> values(100);
             gSink = values.data();
             std::string text(100, 'x');
             gSink = text.data();
         },
         2, 2},
    };
    for (const auto& c : cases)
    {
        AllocationCounter counter;
        c.action();
        EXPECT_EQ(counter.GetAllocations(), c.allocations) << c.name;
        EXPECT_EQ(counter.GetDeallocations(), c.deallocations) << c.name;
        gKept.reset();
    }
}

TEST(AllocationCounter, SeesTheCallingThreadUnlessAskedForAllThreads)
{
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::array<int*, 10> made{};
    std::thread other(
        [&]
        {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 10; ++i)
                made[static_cast<size_t>(i)] = new int(i);
            done = true;
        });

    AllocationCounter thisThread;
    AllocationCounter allThreads(AllocationCounter::Scope::AllThreads);
    go = true;
    while (!done)
        std::this_thread::yield();

    EXPECT_EQ(thisThread.GetAllocations(), 0u);
    EXPECT_GE(allThreads.GetAllocations(), 10u);
    other.join();
    for (int* p : made)
        delete p;
}

#if defined(VELMORA_UNDER_ASAN)
// The replacement operators hand out malloc'ed memory, which the address sanitizer still guards.
TEST(AllocationCounterDeathTest, TheAddressSanitizerStillCatchesHeapErrors)
{
    EXPECT_DEATH(
        {
            int* p = new int(1);
            delete p;
            gSink = reinterpret_cast<void*>(static_cast<std::intptr_t>(*static_cast<volatile int*>(p)));
        },
        "heap-use-after-free");
    EXPECT_DEATH(
        {
            gSink = new int[4];
            // Read back through the sink, so that only the sanitizer knows the block's size.
            auto* p = static_cast<volatile int*>(gSink);
            gSink = reinterpret_cast<void*>(static_cast<std::intptr_t>(p[4]));
        },
        "heap-buffer-overflow");
}
#endif

TEST(AllocationCounter, RemembersTheLargestRequestOfThisThread)
{
    AllocationCounter counter;
    EXPECT_EQ(counter.GetLargestRequest(), 0u);
    gSink = new char[100];
    delete[] static_cast<char*>(gSink);
    gSink = new char[40];
    delete[] static_cast<char*>(gSink);
    EXPECT_EQ(counter.GetLargestRequest(), 100u);

    std::thread other([] { delete[] new char[5000]; });
    other.join();
    EXPECT_EQ(counter.GetLargestRequest(), 100u) << "other threads do not count";

    counter.Reset();
    EXPECT_EQ(counter.GetLargestRequest(), 0u);
}
