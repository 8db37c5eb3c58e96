#pragma once

#include <thread>
#include <utility>

#include <sys/fsuid.h>
#include <unistd.h>

namespace Velmora::Testing {

// Runs the action with an ordinary user's file rights: root's override of file permissions would
// make a read-only folder writable.
template <class Action> void RunWithoutPermissionOverride(Action&& inAction)
{
    if (::geteuid() != 0)
    {
        std::forward<Action>(inAction)();
        return;
    }
    // File-system identity and capabilities are per thread: only this thread gives them up.
    std::thread user(
        [&]
        {
            ::setfsuid(65534);
            inAction();
            ::setfsuid(0);
        });
    user.join();
}

} // namespace Velmora::Testing
