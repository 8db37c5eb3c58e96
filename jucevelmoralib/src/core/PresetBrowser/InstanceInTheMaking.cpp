#include "jucevelmoralib/src/core/PresetBrowser/InstanceInTheMaking.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

std::mutex sMakingMutex;
std::vector<const InstanceInTheMaking*> sMaking;

} // namespace

InstanceInTheMaking::InstanceInTheMaking(const std::atomic<bool>& inPlayed)
    : mPlayed(inPlayed), mBegun(std::chrono::steady_clock::now())
{
    const std::lock_guard lock(sMakingMutex);
    sMaking.push_back(this);
}

InstanceInTheMaking::~InstanceInTheMaking()
{
    const std::lock_guard lock(sMakingMutex);
    std::erase(sMaking, this);
}

bool InstanceInTheMaking::IsAnyUnderWay(std::chrono::steady_clock::time_point inNow)
{
    const std::lock_guard lock(sMakingMutex);
    return std::any_of(sMaking.begin(), sMaking.end(),
                       [&](const InstanceInTheMaking* inMaking) {
                           return !inMaking->mPlayed.load(std::memory_order_relaxed) &&
                                  inNow - inMaking->mBegun < kLimit;
                       });
}

} // namespace Velmora::JuceVelmoraLib
