#include "jucevelmoralib/tests/declarative/ScreenPixels.h"

#include <cstdlib>
#include <memory>

// Last: Xlib's macros must not meet other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Velmora::Testing {

std::optional<uint32_t> ScreenPixel(void* inNativeWindow, int inX, int inY)
{
    if (std::getenv("DISPLAY") == nullptr || inNativeWindow == nullptr)
        return std::nullopt;
    const std::unique_ptr<::Display, int (*)(::Display*)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (display == nullptr)
        return std::nullopt;
    const ::Window root = DefaultRootWindow(display.get());
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display.get(), reinterpret_cast<::Window>(inNativeWindow), root, inX, inY, &x, &y,
                               &child))
        return std::nullopt;
    // The root window's contents hold every mapped window as drawn.
    XImage* image = XGetImage(display.get(), root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return std::nullopt;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const auto channel = [pixel](unsigned long inMask) -> uint32_t
    {
        if (inMask == 0)
            return 0;
        int shift = 0;
        while (((inMask >> shift) & 1u) == 0)
            ++shift;
        return static_cast<uint32_t>(((pixel & inMask) >> shift) * 255u / (inMask >> shift));
    };
    const uint32_t rgb =
        (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) | channel(image->blue_mask);
    XDestroyImage(image);
    return rgb;
}

} // namespace Velmora::Testing
