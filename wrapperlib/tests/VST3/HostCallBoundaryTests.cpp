#include "ControllerTestSupport.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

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

} // namespace
