#pragma once

#include "basictools/testing/RealtimeGuard.h"

#include "VelmoraProcessor/RealtimeLog.h"

#include <cstdint>

namespace Velmora::Testing {

// What the guard counted over several runs.
struct GuardCounts
{
    uint64_t mAllocations = 0;
    uint64_t mLocks = 0;
    uint64_t mWrites = 0;
};

// Runs inBody on this thread marked real-time (as the audio thread is) with the guard armed, and
// adds what the guard counted.
template <class Body> void RunGuarded(GuardCounts& ioCounts, Body&& inBody)
{
    WrapperLib::RealtimeThreadScope audioThread;
    RealtimeGuard guard;
    inBody();
    guard.Disarm();
    ioCounts.mAllocations += guard.GetAllocations();
    ioCounts.mLocks += guard.GetLocks();
    ioCounts.mWrites += guard.GetWrites();
}

} // namespace Velmora::Testing
