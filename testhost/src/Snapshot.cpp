#include "Snapshot.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

namespace VelmoraHost {

namespace {

int IgnoreXError(Display* /*inDisplay*/, XErrorEvent* /*inEvent*/)
{
    return 0;
}

} // namespace

void KeepXErrorsNonFatal()
{
    XSetErrorHandler(&IgnoreXError);
}

namespace {

// One connection for the synthetic input, kept open: events of one gesture arrive in order.
Display* InputDisplay()
{
    static Display* const sDisplay = []() -> Display*
    {
        Display* display = XOpenDisplay(nullptr);
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (display != nullptr && !XTestQueryExtension(display, &event, &error, &major, &minor))
        {
            XCloseDisplay(display);
            return nullptr;
        }
        return display;
    }();
    return sDisplay;
}

} // namespace

bool ScreenSize(int& outWidth, int& outHeight)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (display == nullptr)
        return false;
    outWidth = DisplayWidth(display.get(), DefaultScreen(display.get()));
    outHeight = DisplayHeight(display.get(), DefaultScreen(display.get()));
    return true;
}

bool MovePointer(int inScreenX, int inScreenY)
{
    Display* display = InputDisplay();
    if (display == nullptr)
        return false;
    XTestFakeMotionEvent(display, -1, inScreenX, inScreenY, CurrentTime);
    XFlush(display);
    return true;
}

bool PressLeftButton(bool inDown)
{
    return PressButton(1, inDown);
}

bool PressButton(int inButton, bool inDown)
{
    Display* display = InputDisplay();
    if (display == nullptr)
        return false;
    XTestFakeButtonEvent(display, static_cast<unsigned>(inButton), inDown ? True : False, CurrentTime);
    XFlush(display);
    return true;
}

bool TypeText(const std::string& inText)
{
    Display* display = InputDisplay();
    if (display == nullptr)
        return false;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    for (const char c : inText)
    {
        if (c < 0x20 || c > 0x7E)
            return false;
        // Latin-1 key symbols are the characters' own codes.
        const KeySym symbol = c == ' ' ? XK_space : static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(display, symbol);
        if (code == 0)
            return false;
        // The key's shifted symbol is the character: hold shift for it (capitals, most punctuation).
        const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
        if (shifted && shift != 0)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (shifted && shift != 0)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XFlush(display);
    }
    return true;
}

namespace {

// The key codes of X key symbol names joined by "+"; empty when one is missing.
std::vector<KeyCode> KeyCodesOf(Display* inDisplay, const std::string& inNames)
{
    std::vector<KeyCode> codes;
    for (size_t start = 0;;)
    {
        const size_t plus = inNames.find('+', start);
        const std::string name = inNames.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        const KeySym symbol = XStringToKeysym(name.c_str());
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(inDisplay, symbol);
        if (code == 0)
            return {};
        codes.push_back(code);
        if (plus == std::string::npos)
            return codes;
        start = plus + 1;
    }
}

} // namespace

bool HoldKeys(const std::string& inNames, bool inDown)
{
    Display* display = InputDisplay();
    const std::vector<KeyCode> codes = display != nullptr ? KeyCodesOf(display, inNames) : std::vector<KeyCode>{};
    if (codes.empty())
        return false;
    // Let go in the reverse order.
    for (size_t i = 0; i < codes.size(); ++i)
        XTestFakeKeyEvent(display, codes[inDown ? i : codes.size() - 1 - i], inDown ? True : False, CurrentTime);
    XFlush(display);
    return true;
}

bool PressKey(const std::string& inName)
{
    return HoldKeys(inName, true) && HoldKeys(inName, false);
}

bool GrabWindowArea(unsigned long inWindow, int inWidth, int inHeight, std::vector<uint32_t>& outPixels,
                    std::string& outError)
{
    if (inWidth <= 0 || inHeight <= 0)
    {
        outError = "empty window";
        return false;
    }
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    if (display == nullptr)
    {
        outError = "no X display";
        return false;
    }
    const Window root = DefaultRootWindow(display.get());
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display.get(), static_cast<Window>(inWindow), root, 0, 0, &x, &y, &child))
    {
        outError = "the window is not on the root window's screen";
        return false;
    }
    // The root window's contents hold every mapped child window as drawn.
    XImage* image = XGetImage(display.get(), root, x, y, static_cast<unsigned>(inWidth),
                              static_cast<unsigned>(inHeight), AllPlanes, ZPixmap);
    if (image == nullptr)
    {
        outError = "XGetImage failed";
        return false;
    }
    outPixels.resize(static_cast<size_t>(inWidth) * static_cast<size_t>(inHeight));
    for (int row = 0; row < inHeight; ++row)
        for (int column = 0; column < inWidth; ++column)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            const auto scale = [pixel](unsigned long inMask) -> uint32_t
            {
                if (inMask == 0)
                    return 0;
                int shift = 0;
                while (((inMask >> shift) & 1u) == 0)
                    ++shift;
                const unsigned long maximum = inMask >> shift;
                return static_cast<uint32_t>(((pixel & inMask) >> shift) * 255u / maximum);
            };
            outPixels[static_cast<size_t>(row) * static_cast<size_t>(inWidth) + static_cast<size_t>(column)] =
                (scale(image->red_mask) << 16) | (scale(image->green_mask) << 8) | scale(image->blue_mask);
        }
    XDestroyImage(image);
    return true;
}

} // namespace VelmoraHost
