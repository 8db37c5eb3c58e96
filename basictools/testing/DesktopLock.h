#pragma once

#include <cstdlib>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Velmora::Testing {

// Test processes run in parallel on one display, and a window put on it takes the keyboard focus
// from the others' windows: a test that puts a window on the desktop holds this lock, taken before
// its window exists and let go after it is gone, so its focus and input are its own. One lock file
// per display. Within one process the lock is shared: a second holder (two editors open at once)
// counts on the first instead of waiting on the process's own lock for ever.
class DesktopLock
{
public:
    DesktopLock()
    {
        Shared& shared = GetShared();
        std::lock_guard lock(shared.mMutex);
        if (shared.mHolders++ > 0)
            return;
        const char* display = std::getenv("DISPLAY");
        std::string name = "/tmp/velmora-test-desktop";
        for (const char* c = display != nullptr ? display : ""; *c != 0; ++c)
            name += (*c == '/' ? '_' : *c);
        shared.mFile = ::open((name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (shared.mFile >= 0)
            ::flock(shared.mFile, LOCK_EX);
    }
    ~DesktopLock()
    {
        Shared& shared = GetShared();
        std::lock_guard lock(shared.mMutex);
        if (--shared.mHolders > 0 || shared.mFile < 0)
            return;
        ::close(shared.mFile);
        shared.mFile = -1;
    }
    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

private:
    struct Shared
    {
        std::mutex mMutex;
        int mHolders = 0;
        int mFile = -1;
    };
    static Shared& GetShared()
    {
        static Shared sShared;
        return sShared;
    }
};

} // namespace Velmora::Testing
