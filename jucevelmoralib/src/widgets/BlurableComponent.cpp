#include "jucevelmoralib/src/widgets/BlurableComponent.h"

#include "jucevelmoralib/src/declarative/graphics/GLFunctions.h"
#include "jucevelmoralib/src/declarative/graphics/ShaderPrograms.h"

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Velmora::JuceVelmoraLib {

BlurableComponent::BlurableComponent(const std::string& inName) : SmartComponent(inName)
{
    SetRendersOpenGL(true);
}

BlurableComponent::~BlurableComponent()
{
    setComponentEffect(nullptr);
}

void BlurableComponent::SetMotionBlur(int32_t inDirection, float inAmount)
{
    // Under OpenGL the render pass blurs a snapshot; otherwise a software effect smears the paint.
    const bool openGL = GetContext() != nullptr && GetContext()->mOpenGLContext != nullptr;
    if (mDirection == kNone)
    {
        getInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        setInterceptsMouseClicks(false, false);
        if (openGL)
        {
            RequestSnapshot();
            TakeRequestedSnapshot();
        }
        else
            setComponentEffect(&mEffect);
    }
    mBlurMode = inDirection;
    mBlurSize = std::abs(inAmount);
    mRepaintRequest = true;
    if (inDirection == mDirection && inAmount == mAmount)
        return;
    mDirection = inDirection;
    mAmount = inAmount;
    if (openGL)
        TriggerOpenGLRepaint();
    else
        repaint();
}

void BlurableComponent::StopMotionBlur()
{
    const bool wasOn = mDirection != kNone;
    if (wasOn)
        setInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
    setComponentEffect(nullptr);
    if (mSnapshot.isValid())
    {
        ShowChildren();
        mSnapshot = juce::Image();
        mTextureReady = false;
    }
    if (wasOn)
        repaint();
    mDirection = kNone;
    mAmount = 0.0f;
    mBlurMode = kNone;
    mBlurSize = 0.0f;
}

void BlurableComponent::TakeRequestedSnapshot()
{
    if (!mSnapshotRequest)
        return;
    const float scale = static_cast<float>(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                                               ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->scale
                                               : 1.0);
    mSnapshot = getWidth() > 0 && getHeight() > 0 ? createComponentSnapshot(getLocalBounds(), true, scale) : juce::Image();
    mSnapshotRequest = false;
    for (const auto& entry : GetChildEntries())
        if (entry.mChild != nullptr)
            entry.mChild->Hide();
}

void BlurableComponent::ShowChildren()
{
    for (const auto& entry : GetChildEntries())
        if (entry.mChild != nullptr)
            entry.mChild->Show();
}

namespace {

void SetBlurUniforms(JuceVelmoraLib::VelmoraContext& ioContext, const std::string& inProgram, const char* inLengthName,
                     float inLength, float inBlurSize, int inWidth, int inHeight)
{
    const auto& gl = GL();
    const unsigned int program = GetShaderProgramId(ioContext, inProgram);
    gl.Uniform2f(gl.GetUniformLocation(program, "areaSize"), static_cast<float>(inWidth), static_cast<float>(inHeight));
    gl.Uniform1f(gl.GetUniformLocation(program, inLengthName), inLength);
    gl.Uniform1i(gl.GetUniformLocation(program, "texture0"), 0);
    gl.Uniform1f(gl.GetUniformLocation(program, "blurSize"), inBlurSize);
    gl.Uniform1f(gl.GetUniformLocation(program, "bloom"), 1.0f);
}

} // namespace

void BlurableComponent::RenderOpenGLWithinParentContext()
{
    VelmoraContext* context = GetContext();
    if (mSnapshotRequest || context == nullptr || mBlurMode == kNone)
        return;
    const int w = getWidth();
    const int h = getHeight();
    const auto& gl = GL();
    if (!mTextureReady)
    {
        if (!mSnapshot.isValid() || !mSnapshotTexture.Initialise(mSnapshot.getWidth(), mSnapshot.getHeight()))
            return;
        // Texture rows go bottom up and the image's top down: uploaded as they are, the snapshot
        // would be drawn upside down.
        const juce::Image argb = mSnapshot.convertedToFormat(juce::Image::ARGB);
        const juce::Image::BitmapData pixels(argb, juce::Image::BitmapData::readOnly);
        const int rowBytes = argb.getWidth() * 4;
        std::vector<juce::uint8> rows(static_cast<size_t>(rowBytes) * static_cast<size_t>(argb.getHeight()));
        for (int y = 0; y < argb.getHeight(); ++y)
            std::memcpy(rows.data() + static_cast<size_t>(argb.getHeight() - 1 - y) * static_cast<size_t>(rowBytes),
                        pixels.getLinePointer(y), static_cast<size_t>(rowBytes));
        gl.BindTexture(juce::gl::GL_TEXTURE_2D, mSnapshotTexture.GetTextureID());
        gl.TexImage2D(juce::gl::GL_TEXTURE_2D, 0, juce::gl::GL_RGBA, argb.getWidth(), argb.getHeight(), 0,
                      juce::gl::GL_BGRA_EXT, juce::gl::GL_UNSIGNED_BYTE, rows.data());
        gl.BindTexture(juce::gl::GL_TEXTURE_2D, 0);
        mTextureReady = true;
    }
    unsigned int source = mSnapshotTexture.GetTextureID();
    if (mBlurMode == kBoth)
    {
        LoadOpenGLShaderProgram(*context, "common/BlurX");
        SetBlurUniforms(*context, "common/BlurX", "width", static_cast<float>(w), mBlurSize * 0.5f + 1.0f, w, h);
        if (mIntermediate == nullptr)
        {
            mIntermediate = std::make_unique<OpenGLGraphicalUtility::FrameBuffer>();
            if (!mIntermediate->Initialise(w, h))
            {
                mIntermediate.reset();
                return;
            }
        }
        OpenGLGraphicalUtility::RenderTextureIntoTexture(source, mIntermediate->GetTextureID(), mIntermediate->GetFrameBufferID(),
                                                         w, h, false, true);
        source = mIntermediate->GetTextureID();
    }
    const std::string program = mBlurMode == kHorizontal ? "common/BlurX" : "common/BlurY";
    LoadOpenGLShaderProgram(*context, program);
    SetBlurUniforms(*context, program, mBlurMode == kHorizontal ? "width" : "height",
                    static_cast<float>(mBlurMode == kHorizontal ? w : h), mBlurSize + 1.0f, w, h);
    OpenGLGraphicalUtility::DrawTexture(source, w, h, false, false);
    LoadOpenGLShaderProgram(*context, "common/Default");
}

void BlurableComponent::OpenGLContextClosing()
{
    mSnapshotTexture.Release();
    mIntermediate.reset();
    mTextureReady = false;
    SmartComponent::OpenGLContextClosing();
}

bool BlurableComponent::HasOpenGLContent() const
{
    const auto& children = GetChildEntries();
    if (children.empty())
        return RendersOpenGL();
    for (const auto& entry : children)
        if (entry.mChild != nullptr && entry.mChild->HasOpenGLContent())
            return true;
    return false;
}

void BlurableComponent::MotionBlur::applyEffect(juce::Image& ioImage, juce::Graphics& ioGraphics, float inScale,
                                                float inAlpha)
{
    // Copies spread over the blur's length, each weighted alike.
    const float length = std::abs(mOwner.mAmount) * inScale;
    const int copies = std::clamp(static_cast<int>(length), 1, 16);
    const bool horizontal = mOwner.mDirection == kHorizontal;
    ioGraphics.setOpacity(inAlpha / static_cast<float>(copies));
    for (int i = 0; i < copies; ++i)
    {
        const float offset = copies == 1 ? 0.0f : length * (static_cast<float>(i) / static_cast<float>(copies - 1) - 0.5f);
        const auto transform = horizontal ? juce::AffineTransform::translation(offset, 0.0f)
                                          : juce::AffineTransform::translation(0.0f, offset);
        ioGraphics.drawImageTransformed(ioImage, transform);
    }
}

} // namespace Velmora::JuceVelmoraLib
