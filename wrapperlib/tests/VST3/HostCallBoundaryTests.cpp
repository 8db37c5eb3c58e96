#include "ControllerTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

struct NotAStandardException
{
};

TEST(HostCallBoundary, EveryExceptionStopsThereAndGivesTheFailureValue)
{
    struct Case
    {
        const char* mName;
        std::function<int()> mThrow;
        const char* mLogged;
    };
    const Case cases[] = {
        // A misspelt name in a description file escapes the action readers as std::logic_error.
        {"logic_error", [] () -> int { throw std::logic_error("Unknown action: customablepresetparm"); },
         "assert fail  => Unknown action: customablepresetparm"},
        {"CException", [] () -> int { VELMORA_THROW("content broken"); }, "content broken"},
        {"bad_alloc", [] () -> int { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"not standard", [] () -> int { throw NotAStandardException(); }, "assert fail  => unknown exception"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        LogCapture log;
        EXPECT_EQ(GuardBoundary("initialize", 1, c.mThrow), 1);
        EXPECT_TRUE(log.Contains(c.mLogged));
        EXPECT_TRUE(log.Contains("exception stopped at initialize"));
        // The place logged is the guarded call's, not the guard's.
        EXPECT_TRUE(log.Contains("HostCallBoundaryTests.cpp:")) << ::testing::PrintToString(log.Lines());
    }
    EXPECT_EQ(GuardBoundary("process", -1, [] { return 7; }), 7);
}

TEST(HostCallBoundary, HoldsEvenWhenTheAssertionHandlerThrows)
{
    LogCapture log;
    // "internal" at the except level makes CLog::HandleAssertFailure throw std::logic_error.
    CLog::GetInstance().SetCategoryLevel("internal", CLog::kExcept);
    EXPECT_EQ(GuardBoundary("terminate", false, []() -> bool { throw std::runtime_error("late"); }), false);
    EXPECT_EQ(GuardHostCall("terminate", 2, []() -> int { throw std::runtime_error("late"); }), 2);
}

TEST(HostCallBoundary, APostedTaskThatThrowsDoesNotReachJuce)
{
    ScopedTestMessageThread messageThread;
    LogCapture log;
    bool after = false;
    ASSERT_TRUE(PostToMessageThread([] { throw std::runtime_error("task failed"); }));
    ASSERT_TRUE(PostToMessageThread([&] { after = true; }));
    EXPECT_TRUE(PumpMessagesUntil([&] { return after; }));
    EXPECT_TRUE(log.Contains("task failed"));
    EXPECT_TRUE(log.Contains("exception stopped at posted message task"));
}

TEST(HostCallBoundary, NothingIsPostedWithoutAMessageManager)
{
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);
    EXPECT_FALSE(PostToMessageThread([] {}));
    EXPECT_FALSE(IsOnMessageThread());
    EXPECT_EQ(DispatchPendingMessages(), 0);
    const HostCallScope scope; // holds nothing, blocks nothing
}

TEST(HostCallBoundary, OnTheMessageThreadTheScopeTakesNothing)
{
    ScopedTestMessageThread messageThread;
    const HostCallScope outer;
    const HostCallScope inner;
    EXPECT_TRUE(IsOnMessageThread());
}

// Host calls from several threads at once, each holding the message thread for its length: none
// overlaps another or a posted message, and a lock let go at once is taken again at once (the
// lock's own wake-up may still be running on the message thread when the call has ended).
TEST(HostCallBoundary, CallsFromManyThreadsHoldTheMessageThreadInTurn)
{
    ScopedTestMessageThread messageThread;
    constexpr int kThreads = 4;
    constexpr int kCalls = 1500;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> unlocked{0};
    std::atomic<int> messagesDuringCalls{0};
    std::atomic<int> messagesRun{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kCalls; ++i)
                {
                    const HostCallScope scope;
                    if (!IsOnMessageThread())
                        ++unlocked;
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    PostToMessageThread(
                        [&]
                        {
                            if (inside.load() != 0)
                                ++messagesDuringCalls;
                            ++messagesRun;
                        });
                    inside.fetch_sub(1);
                }
                ++finished;
            });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished.load() < kThreads && std::chrono::steady_clock::now() < deadline)
        DispatchPendingMessages();
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(finished.load(), kThreads) << "the calls did not end within a minute";
    EXPECT_TRUE(PumpMessagesUntil([&] { return messagesRun.load() == kThreads * kCalls; }));
    EXPECT_EQ(unlocked.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(messagesDuringCalls.load(), 0);
}

} // namespace
