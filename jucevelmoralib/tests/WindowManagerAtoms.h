#pragma once

// What a test program that puts windows on the virtual display needs of X before JUCE opens it.
// Include last: Xlib's macros must not meet JUCE's headers.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <dlfcn.h>

#include <X11/Xlib.h>

namespace Velmora::Testing {

// A plug-in's JUCE installs no X error handler (the host owns it), so Xlib's default one would end the
// whole test program on any error of a request, as a rare BadAtom on the bare virtual display once
// did in the middle of a suite. Errors are printed instead; the tests' own checks then decide.
inline int PrintXError(::Display* inDisplay, XErrorEvent* inError)
{
    char text[256] = {};
    XGetErrorText(inDisplay, inError->error_code, text, sizeof(text));
    std::fprintf(stderr, "X error on the virtual display: %s (request %d.%d, resource 0x%lx)\n", text,
                 static_cast<int>(inError->request_code), static_cast<int>(inError->minor_code),
                 static_cast<unsigned long>(inError->resourceid));
    return 0;
}

// The virtual display runs no window manager, so the window-manager atoms that JUCE only looks up
// (never makes) do not exist, and the first property read of a window on the desktop ends the
// process with BadAtom. They are made before JUCE opens the display, on a connection held open so
// that the server keeps them.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        if (std::getenv("DISPLAY") == nullptr || (mDisplay = XOpenDisplay(nullptr)) == nullptr)
            return;
        XSetErrorHandler(&PrintXError);
        for (const char* name :
             {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
              "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA",
              "_NET_WM_WINDOW_TYPE_NORMAL", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS"})
            XInternAtom(mDisplay, name, False);
        XSync(mDisplay, False);
        // Mesa's libraries stay loaded to the end, so that the leak check can name what they keep.
        for (const char* library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    }
    ~WindowManagerAtoms()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    WindowManagerAtoms(const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator=(const WindowManagerAtoms&) = delete;

private:
    ::Display* mDisplay = nullptr;
};

} // namespace Velmora::Testing
