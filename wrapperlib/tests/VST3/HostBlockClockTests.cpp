// The host-block clock on its own: every process call sets the processing flag and the
// process-called flag, which is taken once, and names its thread; deactivation ends both flags.
// Blocks are coming until the next call is overdue, a few of the last call's lengths later.

#include "VST3/HostBlockClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Velmora::WrapperLib;

namespace {

TEST(HostBlockClock, AProcessCallIsTakenOnceAndDeactivationEndsBoth)
{
    HostBlockClock clock;
    EXPECT_FALSE(clock.TakeProcessCalled());
    EXPECT_FALSE(clock.IsProcessing());

    std::thread audio([&] { clock.NoteProcessCall(); });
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
}

TEST(HostBlockClock, TheLastProcessCallNamesItsThread)
{
    HostBlockClock clock;
    EXPECT_FALSE(clock.IsLastProcessThread()) << "no call yet";
    clock.NoteProcessCall();
    EXPECT_TRUE(clock.IsLastProcessThread());
    std::thread audio([&] { clock.NoteProcessCall(); });
    audio.join();
    EXPECT_FALSE(clock.IsLastProcessThread()) << "another thread called last";
}

TEST(HostBlockClock, BlocksAreComingUntilTheNextCallIsOverdue)
{
    using namespace std::chrono_literals;
    HostBlockClock clock;
    EXPECT_FALSE(clock.AreBlocksComing()) << "no call yet";

    // A short block: the next is overdue after the shortest quiet; a 2 s block: 8 s later.
    clock.NoteProcessCall(512, 48000.0);
    EXPECT_TRUE(clock.AreBlocksComing());
    std::this_thread::sleep_for(HostBlockClock::kShortestQuiet + 30ms);
    EXPECT_FALSE(clock.AreBlocksComing()) << "the host stopped calling";
    EXPECT_TRUE(clock.IsProcessing()) << "and did not deactivate";
    clock.NoteProcessCall(96000, 48000.0);
    std::this_thread::sleep_for(HostBlockClock::kShortestQuiet + 30ms);
    EXPECT_TRUE(clock.AreBlocksComing()) << "a long block's successor is not due yet";

    clock.NoteDeactivated();
    EXPECT_FALSE(clock.AreBlocksComing());
    clock.NoteProcessCall(512, 48000.0);
    EXPECT_TRUE(clock.TakeProcessCalled());
    EXPECT_FALSE(clock.AreBlocksComing()) << "a call taken stands for none";
}

} // namespace
