#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace VelmoraHost {

// The pixels (0xRRGGBB, rows top down) that the X server shows over a window's area, children
// included: the plug-in paints into its own child window, which the host's toolkit never sees.
// Kept apart from the toolkit's headers (X11's macros clash with them).
bool GrabWindowArea(unsigned long inWindow, int inWidth, int inHeight, std::vector<uint32_t>& outPixels,
                    std::string& outError);

// Makes X protocol errors non-fatal for the process. Two toolkits share the connection library's one
// error handler here (the host's and the plug-in's copy of JUCE), and the plug-in's puts back the
// library's default, which ends the process, when it shuts down; without a window manager some
// window properties the toolkit asks for do not exist. Called before each window is made.
void KeepXErrorsNonFatal();

// The size of the display's default screen; false when there is no display.
bool ScreenSize(int& outWidth, int& outHeight);

// Synthetic pointer input through the X server's test extension, as a user's mouse: the pointer
// moves to a point of the screen, the left button goes down or up. False when the display or its
// test extension is missing.
bool MovePointer(int inScreenX, int inScreenY);
bool PressLeftButton(bool inDown);
// Any button of the pointer: 1 left, 2 middle, 3 right.
bool PressButton(int inButton, bool inDown);
// Types a text of printable ASCII characters as key presses into the window that has the focus.
// False when the display, its test extension or a key for one of the characters is missing.
bool TypeText(const std::string& inText);
// Presses and releases the key of an X key symbol name ("Return", "Escape", "Down"...), held with the
// keys named before it joined by "+" ("Control_L+d"). False when the display, its test extension or
// one of the keys is missing.
bool PressKey(const std::string& inName);
// Presses (inDown) or lets go of the keys of X key symbol names joined by "+", in reverse order when
// letting go. False when the display, its test extension or one of the keys is missing.
bool HoldKeys(const std::string& inNames, bool inDown);

} // namespace VelmoraHost
