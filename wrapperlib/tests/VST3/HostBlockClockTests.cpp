// The host-block clock on its own: blocks come only while the processing flag is set, and only
// while the last one is more recent than the gap the host's set-up gives (three of its largest
// blocks, at least 20 ms); a set-up without a rate or a block size keeps the gap. A process call is
// taken once, and deactivation ends it and the processing flag.

#include "VST3/HostBlockClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Velmora::WrapperLib;

namespace {

constexpr auto kPastTheShortGap = std::chrono::milliseconds(40);

TEST(HostBlockClock, BlocksComeOnlyAfterABlockAndWhileTheHostProcesses)
{
    HostBlockClock clock;
    // A 30 s gap (three blocks of 1000 samples at 100 Hz): a loaded machine may keep this thread off a
    // processor longer than the default 20 ms between the block and the question.
    clock.SetUp(100.0, 1000);
    std::atomic<bool>& processing = clock.Processing();
    EXPECT_FALSE(clock.AreBlocksComing()) << "nothing processes";
    processing = true;
    EXPECT_FALSE(clock.AreBlocksComing()) << "no block yet";

    std::thread audio([&] { clock.NoteBlock(); });
    audio.join();
    EXPECT_TRUE(clock.AreBlocksComing());

    processing = false;
    EXPECT_FALSE(clock.AreBlocksComing()) << "deactivated, however recent the last block";
}

TEST(HostBlockClock, TheGapFollowsTheSetUpAndOnlyAWholeOne)
{
    struct Case
    {
        const char* mName;
        double mRate;
        int32_t mMaxSamples;
        bool mComingAfterAPause;
    };
    // Each row sets up the clock after the one before; 100 Hz with 1000 samples is a 30 s gap.
    const Case cases[] = {
        {"the default 20 ms", 0.0, 0, false},
        {"three blocks of 1000 samples at 100 Hz", 100.0, 1000, true},
        {"no rate keeps it", 0.0, 512, true},
        {"no block size keeps it", 48000.0, 0, true},
        {"three blocks of 512 at 48 kHz, 32 ms", 48000.0, 512, false},
    };
    HostBlockClock clock;
    clock.Processing() = true;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        clock.SetUp(test.mRate, test.mMaxSamples);
        clock.NoteBlock();
        std::this_thread::sleep_for(kPastTheShortGap);
        EXPECT_EQ(clock.AreBlocksComing(), test.mComingAfterAPause);
    }
}

TEST(HostBlockClock, AProcessCallIsTakenOnceAndDeactivationEndsBoth)
{
    HostBlockClock clock;
    EXPECT_FALSE(clock.TakeProcessCalled());
    EXPECT_FALSE(clock.IsProcessing());

    std::thread audio(
        [&]
        {
            clock.NoteProcessCall();
            clock.NoteBlock();
        });
    audio.join();
    EXPECT_TRUE(clock.IsProcessing());
    EXPECT_TRUE(clock.ProcessCalledFlag().load());
    EXPECT_TRUE(clock.TakeProcessCalled());
    EXPECT_FALSE(clock.TakeProcessCalled()) << "taken";
    EXPECT_TRUE(clock.IsProcessing()) << "taking the call leaves the host processing";

    clock.NoteProcessCall();
    clock.NoteDeactivated();
    EXPECT_FALSE(clock.IsProcessing());
    EXPECT_FALSE(clock.ProcessCalledFlag().load());
    EXPECT_FALSE(clock.AreBlocksComing());
}

} // namespace
