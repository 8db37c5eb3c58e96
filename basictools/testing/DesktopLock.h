#pragma once

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Velmora::Testing {

// Test processes run in parallel on one display, and a window put on it takes the keyboard focus
// from the others' windows: a test that puts a window on the desktop holds this lock, taken before
// its window exists and let go after it is gone, so its focus and input are its own. One lock file
// per display.
class DesktopLock
{
public:
    DesktopLock()
    {
        const char* display = std::getenv("DISPLAY");
        std::string name = "/tmp/velmora-test-desktop";
        for (const char* c = display != nullptr ? display : ""; *c != 0; ++c)
            name += (*c == '/' ? '_' : *c);
        mFile = ::open((name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (mFile >= 0)
            ::flock(mFile, LOCK_EX);
    }
    ~DesktopLock()
    {
        if (mFile >= 0)
            ::close(mFile);
    }
    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

private:
    int mFile = -1;
};

} // namespace Velmora::Testing
