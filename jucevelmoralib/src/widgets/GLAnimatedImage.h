#pragma once

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Velmora::DeclarativeUI {

// An image drawn with OpenGL: frames set one after the other (by the animation action) are each
// uploaded once into a texture kept by the frame's pixel data, then drawn from it. Invisible to
// the software renderer. The image and the reset request are set on the message thread and read
// by the render thread under a spin lock; the textures are touched only with the context current.
class GLAnimatedImage : public SmartComponent
{
public:
    static constexpr std::string_view kTag = "glanimatedimage";

    // One uploaded image.
    class Texture
    {
    public:
        virtual ~Texture() = default;
        virtual void Load(const juce::Image& inImage) = 0;
        // Over (0, 0)-(w, h) of the current viewport, in opaque white.
        virtual void Draw(int inWidth, int inHeight) = 0;
    };
    using TextureFactory = std::function<std::unique_ptr<Texture>()>;

    explicit GLAnimatedImage(const std::string& inName);
    ~GLAnimatedImage() override;

    // Draws nothing: the image is OpenGL's.
    void PaintBackground(juce::Graphics&) override {}
    void RenderOpenGLWithinParentContext() override;
    void OpenGLContextClosing() override;
    void LayoutChildren() override;
    // Takes the image; with inReset, every texture is dropped before the next draw.
    void SetBackgroundImage(const juce::Image& inImage, bool inReset);

    // The draw with a context current (the walk checks none; tests call it with a recording
    // factory). Nothing for an empty image.
    void RenderImage();
    void ReleaseTextures();
    size_t GetTextureCount() const noexcept { return mTextures.size(); }
    // Textures made by another factory than OpenGL's (tests).
    void SetTextureFactory(TextureFactory inFactory) { mFactory = std::move(inFactory); }

private:
    juce::SpinLock mLock;
    juce::Image mImage;
    bool mResetTextures = false;
    // Each entry keeps its pixel data, so that no other image can come to live at a cached key.
    struct Cached
    {
        juce::ImagePixelData::Ptr mPixels;
        std::unique_ptr<Texture> mTexture;
    };
    std::unordered_map<const juce::ImagePixelData*, Cached> mTextures;
    TextureFactory mFactory;
};

} // namespace Velmora::DeclarativeUI
