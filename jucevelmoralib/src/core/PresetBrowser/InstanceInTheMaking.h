#pragma once

// The instances of this process that the host is still making, which the preset library's start-up
// tasks give way to (BrowserLibraryStart::GiveWay). Any thread.

#include <atomic>
#include <chrono>

namespace Velmora::JuceVelmoraLib {

// An instance of this process that the host is making: from its construction until its first block
// raises inPlayed, kLimit after its construction at the latest. Meanwhile the library's tasks of
// every instance give way at their steps (BrowserLibraryStart::GiveWay): on one core, a task that
// the scheduler lets in for a whole tick took 3 to 5 ms from a later instance made in 4. The flag
// outlives the registration, which the host's thread makes and ends (never the audio thread).
class InstanceInTheMaking
{
public:
    static constexpr std::chrono::milliseconds kLimit{50};

    explicit InstanceInTheMaking(const std::atomic<bool>& inPlayed);
    ~InstanceInTheMaking();
    InstanceInTheMaking(const InstanceInTheMaking&) = delete;
    InstanceInTheMaking& operator=(const InstanceInTheMaking&) = delete;

    // Whether some instance of the process is still being made at inNow.
    static bool IsAnyUnderWay(std::chrono::steady_clock::time_point inNow);

private:
    const std::atomic<bool>& mPlayed;
    const std::chrono::steady_clock::time_point mBegun;
};

} // namespace Velmora::JuceVelmoraLib
