#pragma once

// A smart component whose ordinary JUCE painting is rendered once into an off-screen texture and
// composited in the OpenGL pass, repainting only what was invalidated. Without an OpenGL context
// nothing of this runs and JUCE paints it like any other component.
//
// Threads: the texture is made, drawn and freed on the OpenGL render thread (inside the root's
// try-locked frame, which holds the message lock); invalidations come from the message thread.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

namespace OpenGLGraphicalUtility {
class FrameBuffer;
}

class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    static constexpr std::string_view kTag = "opengl-smartcomponent";

    explicit OpenGLRenderedSmartComponent(const std::string& inName);
    ~OpenGLRenderedSmartComponent() override;

    // The component's cached image while an OpenGL context lives.
    class CachedTexture : public juce::CachedComponentImage
    {
    public:
        explicit CachedTexture(OpenGLRenderedSmartComponent& inOwner);
        ~CachedTexture() override;

        void paint(juce::Graphics&) override {}
        bool invalidateAll() override;
        bool invalidate(const juce::Rectangle<int>& inArea) override;
        void releaseResources() override;

        // The areas in device pixels at the scale: outwards to whole pixels, saturating.
        static juce::RectangleList<int> ToDevicePixels(const juce::RectangleList<int>& inArea, float inScale);
        const juce::RectangleList<int>& GetDirtyRegion() const noexcept { return mDirtyRegion; }
        bool HasFrameBuffer() const noexcept { return mFrameBuffer != nullptr; }
        // Render thread: the frame buffer at the owner's device size, the dirty areas repainted;
        // false when there is no current context or the frame buffer cannot be made.
        bool Render(float inScale);
        unsigned int GetTextureID() const noexcept;
        // Render thread, with the context current: the frame buffer's objects freed.
        void ReleaseFrameBuffer();

    private:
        juce::RectangleList<int> mDirtyRegion;
        OpenGLRenderedSmartComponent& mOwner;
        std::unique_ptr<OpenGLGraphicalUtility::FrameBuffer> mFrameBuffer;
    };

    void RenderOpenGLWithinParentContext() override;
    void NewOpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    void LayoutChildren() override;
    // Its content is JUCE painting kept in a texture: the context needs no read-back for it.
    void MarkContextForOpenGL() override {}
    bool HasOpenGLContent() const override { return false; }
    // Drawn after and before the texture, each with an identity projection over the viewport.
    virtual void RenderOpenGLOverTexture() {}
    virtual void RenderOpenGLUnderTexture() {}

    CachedTexture* GetCachedTexture() const noexcept { return mCachedTexture; }

    // The whole component, or nothing while it has no area.
    void ResetRedrawRegion();
    const juce::RectangleList<int>& GetRedrawRegion() const noexcept { return mRedrawRegion; }
    // Re-reads the rendering state from the parents and asks for a new frame.
    virtual void RefreshRenderState();

protected:
    juce::RectangleList<int> mRedrawRegion;

private:
    void InstallCachedTexture(std::unique_ptr<CachedTexture> inTexture);
    void RemoveCachedTexture();
    bool HasTextureProgram();

    CachedTexture* mCachedTexture = nullptr;
    bool mTextureProgramChecked = false;
    bool mHasTextureProgram = false;
};

} // namespace Velmora::JuceVelmoraLib
