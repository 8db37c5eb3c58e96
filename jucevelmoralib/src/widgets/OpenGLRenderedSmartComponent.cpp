#include "jucevelmoralib/src/widgets/OpenGLRenderedSmartComponent.h"

#include "jucevelmoralib/src/declarative/graphics/ADrawable.h"
#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"
#include "jucevelmoralib/src/text/JuceText.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <limits>

namespace Velmora::JuceVelmoraLib {

using namespace juce::gl;

namespace {

int Saturate(double inValue)
{
    if (!(inValue > static_cast<double>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (inValue >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(inValue);
}

} // namespace

// --- cached texture -----------------------------------------------------------------------------

OpenGLRenderedSmartComponent::CachedTexture::CachedTexture(OpenGLRenderedSmartComponent& inOwner) : mOwner(inOwner) {}

OpenGLRenderedSmartComponent::CachedTexture::~CachedTexture() = default;

bool OpenGLRenderedSmartComponent::CachedTexture::invalidateAll()
{
    mDirtyRegion.clear();
    if (mOwner.getWidth() > 0 && mOwner.getHeight() > 0)
        mDirtyRegion.add(mOwner.getLocalBounds());
    return true;
}

bool OpenGLRenderedSmartComponent::CachedTexture::invalidate(const juce::Rectangle<int>& inArea)
{
    mDirtyRegion.add(inArea);
    return true;
}

void OpenGLRenderedSmartComponent::CachedTexture::releaseResources()
{
    // The message thread has no current context: the frame buffer stays for the render thread.
    if (mFrameBuffer != nullptr && GL().IsContextActive())
        ReleaseFrameBuffer();
}

void OpenGLRenderedSmartComponent::CachedTexture::ReleaseFrameBuffer()
{
    if (mFrameBuffer == nullptr || !GL().IsContextActive())
        return;
    mFrameBuffer->Release();
    mFrameBuffer.reset();
}

unsigned int OpenGLRenderedSmartComponent::CachedTexture::GetTextureID() const noexcept
{
    return mFrameBuffer != nullptr ? mFrameBuffer->GetTextureID() : 0;
}

juce::RectangleList<int> OpenGLRenderedSmartComponent::CachedTexture::ToDevicePixels(
    const juce::RectangleList<int>& inArea, float inScale)
{
    juce::RectangleList<int> device;
    const auto s = static_cast<double>(inScale);
    for (const juce::Rectangle<int>& r : inArea)
    {
        const int left = Saturate(std::floor(r.getX() * s));
        const int top = Saturate(std::floor(r.getY() * s));
        const int right = Saturate(std::ceil((static_cast<double>(r.getX()) + r.getWidth()) * s));
        const int bottom = Saturate(std::ceil((static_cast<double>(r.getY()) + r.getHeight()) * s));
        device.addWithoutMerging(juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom));
    }
    return device;
}

bool OpenGLRenderedSmartComponent::CachedTexture::Render(float inScale)
{
    const auto& gl = GL();
    if (!gl.IsContextActive())
        return false;
    if (mFrameBuffer == nullptr)
        mFrameBuffer = std::make_unique<OpenGLGraphicalUtility::FrameBuffer>();
    const auto width = static_cast<int>(static_cast<float>(mOwner.getWidth()) * inScale);
    const auto height = static_cast<int>(static_cast<float>(mOwner.getHeight()) * inScale);
    if (!mFrameBuffer->IsValid() || mFrameBuffer->GetWidth() != width || mFrameBuffer->GetHeight() != height)
    {
        // A failure keeps the dirty region for the next frame.
        if (!mFrameBuffer->Initialise(width, height))
            return false;
        invalidateAll();
    }
    if (mDirtyRegion.isEmpty())
        return true;
    mDirtyRegion = ToDevicePixels(mDirtyRegion, inScale);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.Enable(GL_SCISSOR_TEST);
    // The pass may be drawing into a frame buffer of its own (a snapshot), not the window's.
    int previous = 0;
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl.BindFramebuffer(GL_FRAMEBUFFER, mFrameBuffer->GetFrameBufferID());
    const int h = mFrameBuffer->GetHeight();
    for (const juce::Rectangle<int>& r : mDirtyRegion)
    {
        gl.Scissor(r.getX(), h - r.getBottom(), r.getWidth(), r.getHeight());
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    gl.Disable(GL_SCISSOR_TEST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned int>(previous));
    if (juce::OpenGLContext* current = juce::OpenGLContext::getCurrentContext())
    {
        std::unique_ptr<juce::LowLevelGraphicsContext> painter(juce::createOpenGLGraphicsContext(
            *current, mFrameBuffer->GetFrameBufferID(), mFrameBuffer->GetWidth(), mFrameBuffer->GetHeight()));
        if (painter != nullptr)
        {
            painter->clipToRectangleList(mDirtyRegion);
            painter->addTransform(juce::AffineTransform::scale(inScale));
            juce::Graphics graphics(*painter);
            mOwner.paintEntireComponent(graphics, false);
        }
    }
    // The toolkit's painting binds the texture's frame buffer again: the pass's comes back.
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned int>(previous));
    mDirtyRegion.clear();
    return true;
}

// --- component ----------------------------------------------------------------------------------

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& inName) : SmartComponent(inName)
{
    SetRendersOpenGL(true);
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent()
{
    if (mCachedTexture != nullptr)
    {
        mCachedTexture = nullptr;
        setCachedComponentImage(nullptr);
    }
}

void OpenGLRenderedSmartComponent::InstallCachedTexture(std::unique_ptr<CachedTexture> inTexture)
{
    CachedTexture* installed = inTexture.get();
    setCachedComponentImage(inTexture.release());
    mCachedTexture = dynamic_cast<CachedTexture*>(getCachedComponentImage()) == installed ? installed : nullptr;
    repaint();
}

void OpenGLRenderedSmartComponent::NewOpenGLContextCreated()
{
    SmartComponent::NewOpenGLContextCreated();
    // The toolkit's cached image (and the repaint its change makes) belongs to the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        InstallCachedTexture(std::make_unique<CachedTexture>(*this));
        return;
    }
    juce::Component::SafePointer<OpenGLRenderedSmartComponent> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            if (self != nullptr)
                self->InstallCachedTexture(std::make_unique<CachedTexture>(*self));
        });
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    if (mCachedTexture != nullptr)
        mCachedTexture->ReleaseFrameBuffer();
    mCachedTexture = nullptr;
    if (juce::MessageManager::existsAndIsCurrentThread())
        RemoveCachedTexture();
    else
    {
        juce::Component::SafePointer<OpenGLRenderedSmartComponent> self(this);
        juce::MessageManager::callAsync(
            [self]
            {
                if (self != nullptr && self->mCachedTexture == nullptr)
                    self->RemoveCachedTexture();
            });
    }
    SmartComponent::OpenGLContextClosing();
}

void OpenGLRenderedSmartComponent::RemoveCachedTexture()
{
    setCachedComponentImage(nullptr);
}

void OpenGLRenderedSmartComponent::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mCachedTexture != nullptr)
        mCachedTexture->invalidateAll();
}

void OpenGLRenderedSmartComponent::RenderOpenGLWithinParentContext()
{
    if (mCachedTexture == nullptr)
        return;
    const auto& gl = GL();
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    RenderOpenGLUnderTexture();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
    gl.PushAttrib(GL_COLOR_BUFFER_BIT);
    VelmoraContext* context = GetContext();
    const float scale = context != nullptr ? context->mRenderScale : 1.0f;
    if (mCachedTexture->Render(scale))
    {
        // The toolkit's painting leaves its own program and texture unit in force.
        gl.UseProgram(0);
        if (context != nullptr)
            context->mCurrentShaderProgram = "common/Default";
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_BLEND);
        // Without the program's files (a development tree) the fixed pipeline draws the texel.
        const bool shaded = context != nullptr && HasTextureProgram();
        if (context != nullptr)
            context->ApplyScissorAndViewport();
        if (shaded)
        {
            LoadOpenGLShaderProgram(*context, "common/Texture");
            const unsigned int program = GetShaderProgramId(*context, "common/Texture");
            if (program != 0)
            {
                gl.Uniform1i(gl.GetUniformLocation(program, "texture0"), 0);
                gl.Uniform2f(gl.GetUniformLocation(program, "areaSize"), static_cast<float>(getWidth()),
                             static_cast<float>(getHeight()));
            }
            gl.Color4f(1.0f, 1.0f, 1.0f, 0.0f);
        }
        else
        {
            gl.Enable(GL_TEXTURE_2D);
            gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
        }
        gl.MatrixMode(GL_PROJECTION);
        gl.PushMatrix();
        OpenGLGraphicalUtility::DrawTexture(mCachedTexture->GetTextureID(), getWidth(), getHeight(), false, false);
        gl.PopMatrix();
        if (shaded)
            LoadOpenGLShaderProgram(*context, "common/Default");
        else
            gl.Disable(GL_TEXTURE_2D);
    }
    gl.PopAttrib();
    gl.MatrixMode(GL_PROJECTION);
    gl.PushMatrix();
    gl.LoadIdentity();
    RenderOpenGLOverTexture();
    gl.MatrixMode(GL_PROJECTION);
    gl.PopMatrix();
}

bool OpenGLRenderedSmartComponent::HasTextureProgram()
{
    if (!mTextureProgramChecked)
    {
        const std::optional<juce::File> texture = ToJuceFile(GetShaderFilePath("common/Texture", "fragment.glsl"));
    mHasTextureProgram = texture && texture->existsAsFile();
        mTextureProgramChecked = true;
    }
    return mHasTextureProgram;
}

void OpenGLRenderedSmartComponent::ResetRedrawRegion()
{
    mRedrawRegion.clear();
    if (getWidth() > 0 && getHeight() > 0)
        mRedrawRegion.add(getLocalBounds());
    if (mCachedTexture != nullptr)
        mCachedTexture->invalidateAll();
}

void OpenGLRenderedSmartComponent::RefreshRenderState()
{
    AttachToParentContext();
    TriggerOpenGLRepaint();
}

} // namespace Velmora::JuceVelmoraLib
