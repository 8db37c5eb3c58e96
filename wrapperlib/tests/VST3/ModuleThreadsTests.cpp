// The module's own list of the threads JUCE would detach: the threads are started and detached as
// JUCE does it, through the list, with the system's functions.

#include "VST3/ModuleThreads.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Velmora::WrapperLib;
using namespace std::chrono_literals;

namespace {

std::atomic<bool> sLastStepDone{false};

// Code of the thread's that runs after its start routine has returned, as a module's thread-local
// object's destructor does, or the end of JUCE's thread function after JUCE has seen the thread end.
struct SlowLastStep
{
    bool mUsed = false;
    ~SlowLastStep()
    {
        if (!mUsed)
            return;
        std::this_thread::sleep_for(100ms);
        sLastStepDone = true;
    }
};
thread_local SlowLastStep tLastStep;

void* EndsWithASlowLastStep(void*)
{
    tLastStep.mUsed = true;
    return nullptr;
}

// Runs until the flag is raised.
void* RunsUntilReleased(void* inRelease)
{
    const auto& release = *static_cast<const std::atomic<bool>*>(inRelease);
    while (!release)
        std::this_thread::sleep_for(1ms);
    return nullptr;
}

void* EndsAtOnce(void*)
{
    return nullptr;
}

// Started and detached as JUCE does it.
pthread_t StartDetached(ModuleThreads::StartRoutine inStart, void* inArgument = nullptr)
{
    pthread_t thread{};
    EXPECT_EQ(ModuleThreads::Create(&pthread_create, &thread, nullptr, inStart, inArgument), 0);
    EXPECT_EQ(ModuleThreads::Detach(&pthread_detach, thread), 0);
    return thread;
}

TEST(ModuleThreads, TheJoinWaitsForWhatAThreadRunsAfterItsStartRoutine)
{
    sLastStepDone = false;
    StartDetached(&EndsWithASlowLastStep);
    EXPECT_EQ(ModuleThreads::CountDetached(), 1u);
    EXPECT_TRUE(ModuleThreads::JoinDetached(5s));
    EXPECT_TRUE(sLastStepDone) << "the join returned while the thread still ran";
    EXPECT_EQ(ModuleThreads::CountDetached(), 0u);
}

TEST(ModuleThreads, AThreadStillRunningIsReportedAndJoinedOnceItEnds)
{
    std::atomic<bool> release{false};
    StartDetached(&RunsUntilReleased, &release);
    EXPECT_FALSE(ModuleThreads::JoinDetached(20ms));
    EXPECT_EQ(ModuleThreads::CountDetached(), 1u);
    release = true;
    EXPECT_TRUE(ModuleThreads::JoinDetached(5s));
    EXPECT_EQ(ModuleThreads::CountDetached(), 0u);
}

// A long session starts and stops threads again and again: those that ended do not pile up.
TEST(ModuleThreads, ThreadsThatEndedAreJoinedWhenTheNextStarts)
{
    for (int i = 0; i < 50; ++i)
    {
        StartDetached(&EndsAtOnce);
        // At most the one that ended before it, not yet joined, and itself.
        EXPECT_LE(ModuleThreads::CountDetached(), 2u) << "after thread " << i;
        // However long a loaded machine keeps it from a processor.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (ModuleThreads::CountRunningDetached() != 0 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ModuleThreads::JoinDetached(5s));
    EXPECT_EQ(ModuleThreads::CountDetached(), 0u);
}

// A thread its starter joins (the module's other threads: boost's) leaves the list, so that a later
// thread given the same handle is detached and joined as itself: a stale entry of that handle would
// have the list join the live thread, waiting for it to end.
TEST(ModuleThreads, AThreadJoinedByItsStarterLeavesTheListForTheNextOfItsHandle)
{
    for (int i = 0; i < 8; ++i)
    {
        pthread_t joined{};
        ASSERT_EQ(ModuleThreads::Create(&pthread_create, &joined, nullptr, &EndsAtOnce, nullptr), 0);
        ASSERT_EQ(ModuleThreads::Join(&pthread_join, joined, nullptr), 0);
    }
    std::atomic<bool> release{false};
    StartDetached(&RunsUntilReleased, &release);
    std::thread releaser(
        [&release]
        {
            std::this_thread::sleep_for(3s);
            release = true;
        });
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(ModuleThreads::JoinDetached(20ms)) << "the running thread is reported";
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms) << "the list joined the running thread";
    releaser.join();
    EXPECT_TRUE(ModuleThreads::JoinDetached(5s));
    EXPECT_EQ(ModuleThreads::CountDetached(), 0u);
}

std::atomic<bool> sStartedMeanwhileRelease{false};
pthread_t sStartedMeanwhile{};

// A join after which another thread of the module at once starts and detaches one of JUCE's threads:
// the system is free to give it the handle the join has just released.
int JoinThenStartAnother(pthread_t inThread, void** outResult)
{
    const int result = pthread_join(inThread, outResult);
    sStartedMeanwhile = StartDetached(&RunsUntilReleased, &sStartedMeanwhileRelease);
    return result;
}

// The starter's join takes its own thread off the list, never the one started meanwhile with the same
// handle: that thread stays listed, is detached as itself and is joined once it ends.
TEST(ModuleThreads, AJoinTakesOnlyItsOwnThreadOffWhenItsHandleGoesAtOnceToTheNext)
{
    pthread_t joined{};
    ASSERT_EQ(ModuleThreads::Create(&pthread_create, &joined, nullptr, &EndsAtOnce, nullptr), 0);
    ASSERT_EQ(ModuleThreads::Join(&JoinThenStartAnother, joined, nullptr), 0);
    const bool sameHandle = pthread_equal(sStartedMeanwhile, joined) != 0;
    if (sameHandle)
    {
        EXPECT_EQ(ModuleThreads::CountDetached(), 1u);
        EXPECT_EQ(ModuleThreads::CountRunningDetached(), 1u) << "the running thread lost its entry";
    }
    sStartedMeanwhileRelease = true;
    EXPECT_TRUE(ModuleThreads::JoinDetached(5s));
    EXPECT_EQ(ModuleThreads::CountDetached(), 0u);
    if (!sameHandle)
        GTEST_SKIP() << "the system gave the new thread another handle";
}

// Threads the list did not start, or started detached, are the system's.
TEST(ModuleThreads, ThreadsNotListedGoToTheSystem)
{
    pthread_t outside{};
    ASSERT_EQ(pthread_create(&outside, nullptr, &EndsAtOnce, nullptr), 0);
    static int sDetachCalls;
    sDetachCalls = 0;
    EXPECT_EQ(ModuleThreads::Detach(
                  [](pthread_t) -> int
                  {
                      ++sDetachCalls;
                      return 0;
                  },
                  outside),
              0);
    EXPECT_EQ(sDetachCalls, 1);
    EXPECT_EQ(pthread_join(outside, nullptr), 0);

    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t detached{};
    EXPECT_EQ(ModuleThreads::Create(&pthread_create, &detached, &attributes, &EndsAtOnce, nullptr), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(ModuleThreads::CountDetached(), 0u);
}

} // namespace
