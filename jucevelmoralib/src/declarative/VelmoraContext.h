#pragma once

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <string>

namespace juce {
class Component;
class OpenGLContext;
} // namespace juce

namespace Velmora::JuceVelmoraLib {

// The rendering context of one component tree, made by its root view and shared by the tree's
// drawables, which multiply their lengths and font sizes by the UI scale. Not owned by the
// components. The OpenGL fields stay empty until the tree renders through OpenGL.
struct VelmoraContext
{
    juce::Component* mRootComponent = nullptr;
    juce::OpenGLContext* mOpenGLContext = nullptr; // null: no OpenGL
    juce::AffineTransform mTransform;              // from the walk's current component to the root
    juce::Image mReadBackBuffer;                   // ARGB, receives OpenGL output read back
    void* mReadBackPixels = nullptr;
    std::deque<juce::Rectangle<int>> mScissorStack;  // the last one is in force
    std::deque<juce::Rectangle<int>> mViewportStack; // the last one is in force
    float mUIScale = 1.0f;                           // set by the UI builder
    float mDesktopScale = 1.0f;                      // the largest scale factor among the displays
    float mRenderScale = 1.0f;                       // OpenGL pixels per component unit
    bool mServesOpenGL = false;
    std::string mCurrentShaderProgram;
    float mAnimationTime = 0.0f; // seconds of frames drawn, kept by the root view

    // Pushes r (component units, y upwards) scaled by the render scale on the viewport stack, and its
    // intersection with the scissor in force on the scissor stack ((0, 0, 0, 0) when they miss).
    void PushViewport(juce::Rectangle<int> inArea);
    // Undoes one PushViewport.
    void PopViewport();
    // Enables the scissor test and sets the scissor and viewport in force.
    void ApplyScissorAndViewport() const;
    // Keeps the read-back buffer at least the root's size times the render scale while the tree
    // serves OpenGL; it grows and never shrinks. Drops it otherwise.
    void UpdateBuffer();
};

} // namespace Velmora::JuceVelmoraLib
