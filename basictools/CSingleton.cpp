#include "basictools/CSingleton.h"

#include <algorithm>
#include <vector>

namespace Velmora {

namespace {

using Teardown = void (*)();

std::mutex& TeardownMutex()
{
    static std::mutex mutex;
    return mutex;
}

// In order of creation; a singleton destroyed by its owner and made again is listed once.
std::vector<Teardown>& Teardowns()
{
    static std::vector<Teardown> teardowns;
    return teardowns;
}

} // namespace

void RegisterSingletonTeardown(void (*inDestroy)())
{
    std::lock_guard lock(TeardownMutex());
    std::vector<Teardown>& teardowns = Teardowns();
    if (std::find(teardowns.begin(), teardowns.end(), inDestroy) == teardowns.end())
        teardowns.push_back(inDestroy);
}

void DestroyAllSingletons()
{
    // Bounded: destructors that kept making each other anew must not hold the host for ever.
    for (int round = 0; round < 1000; ++round)
    {
        Teardown destroy = nullptr;
        {
            std::lock_guard lock(TeardownMutex());
            if (Teardowns().empty())
                return;
            destroy = Teardowns().back();
            Teardowns().pop_back();
        }
        // Without the lock: the destructor may make another singleton, which registers itself.
        destroy();
    }
}

} // namespace Velmora
