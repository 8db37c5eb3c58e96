// Slot 0's engine lag and whether the host must be asked to read it again.

#include "VST3/EngineLatency.h"

#include <gtest/gtest.h>

using namespace Velmora::WrapperLib;

// The host is asked once per change since it was last told, not for a value it already has; the
// set-up's value needs no asking, as the host reads it after the set-up.
TEST(EngineLatency, AChangeIsTakenOncePerValueTheHostLacks)
{
    EngineLatency latency;
    EXPECT_FALSE(latency.TakeChange());
    latency.Store(64);
    EXPECT_EQ(latency.Get(), 64u);
    EXPECT_TRUE(latency.TakeChange());
    EXPECT_FALSE(latency.TakeChange());

    latency.Store(128);
    latency.Store(64);
    EXPECT_FALSE(latency.TakeChange()) << "back to the value the host has";

    latency.StoreAsReported(256);
    EXPECT_EQ(latency.Get(), 256u);
    EXPECT_FALSE(latency.TakeChange());
    latency.Store(0);
    EXPECT_TRUE(latency.TakeChange());
}
