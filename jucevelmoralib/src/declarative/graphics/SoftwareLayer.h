#pragma once

// The software-painted content of a component tree, kept in a frame buffer of the OpenGL context and
// drawn first in each frame, so that the widgets drawing with OpenGL come out on top of it (the
// toolkit's own component painting draws over the renderer). Only the areas invalidated since the
// last frame are painted again.
//
// Threads: Invalidate on the message thread or under its lock; Paint on the render thread under the
// message thread's lock; Draw and Release on the thread where the context is current.

#include <juce_opengl/juce_opengl.h>

namespace Velmora::JuceVelmoraLib {

class SoftwareLayer
{
public:
    // An area of the painted component, in its own units.
    void Invalidate(juce::Rectangle<int> inArea);
    void InvalidateAll() noexcept { mAllInvalid = true; }

    // The invalid areas of the component, at the size of the frame (device pixels), painted into the
    // buffer after clearing them. False, with the areas kept, when the buffer cannot be made.
    bool Paint(juce::OpenGLContext& ioContext, juce::Component& ioSource, int inWidth, int inHeight);
    // The window cleared, then the buffer drawn over it (premultiplied); the buffer's last content
    // when this frame could not paint.
    void Draw(juce::OpenGLContext& ioContext, int inWidth, int inHeight) const;
    // The buffer's objects freed; everything is painted again into the next one.
    void Release();

private:
    juce::RectangleList<int> mInvalid;
    bool mAllInvalid = true;
    juce::AffineTransform mTransform;
    juce::OpenGLFrameBuffer mFrameBuffer;
};

} // namespace Velmora::JuceVelmoraLib
