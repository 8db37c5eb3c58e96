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

// The same for work that must stay on the calling thread (GUI code on the message thread): the thread
// has an ordinary user's file rights until the scope ends.
class ScopedUserFileRights
{
public:
    ScopedUserFileRights() : mRoot(::geteuid() == 0)
    {
        if (mRoot)
            ::setfsuid(65534);
    }
    ~ScopedUserFileRights()
    {
        if (mRoot)
            ::setfsuid(0);
    }
    ScopedUserFileRights(const ScopedUserFileRights&) = delete;
    ScopedUserFileRights& operator=(const ScopedUserFileRights&) = delete;

private:
    bool mRoot;
};

} // namespace Velmora::Testing
