#include "jucevelmoralib/tests/widgets/modulation/RealPointer.h"

#include <cstdlib>

// Last: Xlib's macros must not meet other headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Velmora::Testing::RealPointer {

namespace {

::Display* Connection()
{
    static ::Display* sDisplay = std::getenv("DISPLAY") != nullptr ? XOpenDisplay(nullptr) : nullptr;
    return sDisplay;
}

// Waits until the server has acted: a window that the caller maps next, on its own connection, then
// finds the pointer where it was put.
void Flush()
{
    XSync(Connection(), False);
}

} // namespace

bool Available()
{
    int event = 0, error = 0, major = 0, minor = 0;
    return Connection() != nullptr && XTestQueryExtension(Connection(), &event, &error, &major, &minor) != 0;
}

void MoveTo(int inX, int inY)
{
    XTestFakeMotionEvent(Connection(), -1, inX, inY, CurrentTime);
    Flush();
}

void Press()
{
    XTestFakeButtonEvent(Connection(), 1, True, CurrentTime);
    Flush();
}

void Release()
{
    XTestFakeButtonEvent(Connection(), 1, False, CurrentTime);
    Flush();
}

} // namespace Velmora::Testing::RealPointer
