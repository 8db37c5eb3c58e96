#pragma once

// What the virtual display shows: the X server's pixels over a window, its child windows (an OpenGL
// context's) included, as a user would see them; not a snapshot of the components.

#include <cstdint>
#include <optional>

namespace Velmora::Testing {

// The colour (0xRRGGBB) at a point of the window (its own coordinates); none without a display, or
// for a window that is not on it.
std::optional<uint32_t> ScreenPixel(void* inNativeWindow, int inX, int inY);

} // namespace Velmora::Testing
