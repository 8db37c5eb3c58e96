#include "jucevelmoralib/src/widgets/GLAnimatedImage.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"

#include <juce_opengl/juce_opengl.h>

namespace Velmora::DeclarativeUI {

namespace {

class OpenGLImageTexture final : public GLAnimatedImage::Texture
{
public:
    ~OpenGLImageTexture() override { mTexture.release(); }
    void Load(const juce::Image& inImage) override { mTexture.loadImage(inImage); }
    void Draw(int inWidth, int inHeight) override
    {
        const auto& gl = JuceVelmoraLib::GL();
        gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        gl.Enable(juce::gl::GL_TEXTURE_2D);
        JuceVelmoraLib::OpenGLGraphicalUtility::DrawTexture(mTexture.getTextureID(), inWidth, inHeight, false, false);
        gl.BindTexture(juce::gl::GL_TEXTURE_2D, 0);
    }

private:
    juce::OpenGLTexture mTexture;
};

} // namespace

GLAnimatedImage::GLAnimatedImage(const std::string& inName)
    : SmartComponent(inName), mFactory([] { return std::make_unique<OpenGLImageTexture>(); })
{
    mTextures.max_load_factor(1.0f);
    SetRendersOpenGL(true);
}

GLAnimatedImage::~GLAnimatedImage() = default;

void GLAnimatedImage::SetBackgroundImage(const juce::Image& inImage, bool inReset)
{
    juce::Image previous;
    {
        const juce::SpinLock::ScopedLockType lock(mLock);
        if (inReset)
            mResetTextures = true;
        previous = std::exchange(mImage, inImage);
    }
    // The old handle is released outside the lock.
}

void GLAnimatedImage::LayoutChildren()
{
    const juce::SpinLock::ScopedLockType lock(mLock);
    mResetTextures = true;
}

void GLAnimatedImage::RenderOpenGLWithinParentContext()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    RenderImage();
}

void GLAnimatedImage::RenderImage()
{
    juce::Image image;
    bool reset = false;
    {
        // The render side copies the handle; the pixels stay alive through it.
        const juce::SpinLock::ScopedLockType lock(mLock);
        image = mImage;
        // Nothing to draw: a pending reset waits for the next image, the cache stays.
        if (!image.isValid())
            return;
        reset = std::exchange(mResetTextures, false);
    }
    if (reset)
        ReleaseTextures();
    const juce::ImagePixelData* key = image.getPixelData();
    auto found = mTextures.find(key);
    if (found == mTextures.end())
    {
        auto texture = mFactory();
        texture->Load(image);
        found = mTextures.emplace(key, Cached{juce::ImagePixelData::Ptr(image.getPixelData()), std::move(texture)}).first;
    }
    found->second.mTexture->Draw(getWidth(), getHeight());
}

void GLAnimatedImage::ReleaseTextures() { mTextures.clear(); }

void GLAnimatedImage::OpenGLContextClosing()
{
    ReleaseTextures();
    SmartComponent::OpenGLContextClosing();
}

} // namespace Velmora::DeclarativeUI
