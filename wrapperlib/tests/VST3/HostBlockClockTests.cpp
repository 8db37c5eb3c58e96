// The host-block clock on its own: every process call sets the processing flag and the
// process-called flag, which is taken once, and names its thread; deactivation ends both flags.

#include "VST3/HostBlockClock.h"

#include <gtest/gtest.h>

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

} // namespace
