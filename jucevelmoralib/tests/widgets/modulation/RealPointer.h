#pragma once

// The virtual display's own pointer, moved and pressed through the XTest extension, so that JUCE
// sees a real button held down (a drag of the toolkit needs one). Screen coordinates.

namespace Velmora::Testing::RealPointer {

// False without a display or without the extension.
bool Available();
void MoveTo(int inX, int inY);
void Press();
void Release();

} // namespace Velmora::Testing::RealPointer
