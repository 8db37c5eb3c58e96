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
        {"logic_error", []() -> int { throw std::logic_error("Unknown action: customablepresetparm"); },
         "assert fail  => Unknown action: customablepresetparm"},
        {"CException", []() -> int { VELMORA_THROW("content broken"); }, "content broken"},
        {"bad_alloc", []() -> int { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"not standard", []() -> int { throw NotAStandardException(); }, "assert fail  => false\nat file : "},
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

// Host calls from several threads at once, each short: every scope has the message thread to
// itself, and none outlives what the message thread still does for it (a message thread that
// signals a scope's lock after the scope ended would touch freed memory).
TEST(HostCallBoundary, ShortScopesFromManyThreadsEachHoldTheMessageThreadAlone)
{
    ScopedTestMessageThread messageThread;
    constexpr int kThreads = 4;
    constexpr int kScopes = 2000;
    int inside = 0;
    int entered = 0;
    std::atomic<int> done{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < kThreads; ++t)
        callers.emplace_back(
            [&]
            {
                for (int k = 0; k < kScopes; ++k)
                {
                    const HostCallScope scope;
                    // Plain counters: only one scope at a time may touch them.
                    EXPECT_EQ(++inside, 1);
                    ++entered;
                    --inside;
                }
                done.fetch_add(1);
            });
    while (done.load() < kThreads)
        if (DispatchPendingMessages() == 0)
            std::this_thread::yield();
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(entered, kThreads * kScopes);
}

TEST(HostCallBoundary, OnTheMessageThreadTheScopeTakesNothing)
{
    ScopedTestMessageThread messageThread;
    const HostCallScope outer;
    const HostCallScope inner;
    EXPECT_TRUE(IsOnMessageThread());
}

} // namespace
