#pragma once

// A component that can draw itself and its children smeared along one direction while it moves.

#include "jucevelmoralib/src/declarative/IMotionBlurable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BlurableComponent : public DeclarativeUI::SmartComponent, public DeclarativeUI::IMotionBlurable
{
public:
    explicit BlurableComponent(const std::string& inName);
    ~BlurableComponent() override;

    void SetMotionBlur(int32_t inDirection, float inAmount) override;
    void StopMotionBlur() override;

    int32_t GetBlurDirection() const noexcept { return mDirection; }
    float GetBlurAmount() const noexcept { return mAmount; }

    // The OpenGL form, set by the animating action between frames: with a snapshot requested, the
    // next refresh takes an image of the component and hides its children; the render pass then
    // draws the snapshot through the blur programs ("common/BlurX", "common/BlurY").
    void RequestSnapshot()
    {
        mSnapshotRequest = true;
        mTextureReady = false;
    }
    // Message thread: takes the requested snapshot (at the display's scale) and hides the children.
    void TakeRequestedSnapshot();
    // Shows the children again after a blur.
    void ShowChildren();
    void RenderOpenGLWithinParentContext() override;
    void OpenGLContextClosing() override;
    // Without children its own flag; with children, whether one of them draws OpenGL.
    bool HasOpenGLContent() const override;
    const juce::Image& GetSnapshot() const noexcept { return mSnapshot; }

    bool mRepaintRequest = false;
    bool mTextureReady = false;
    float mBlurSize = 0.0f;
    int32_t mBlurMode = kNone;
    bool mSnapshotRequest = false;

private:
    class MotionBlur : public juce::ImageEffectFilter
    {
    public:
        explicit MotionBlur(const BlurableComponent& inOwner) : mOwner(inOwner) {}
        void applyEffect(juce::Image& ioImage, juce::Graphics& ioGraphics, float inScale, float inAlpha) override;

    private:
        const BlurableComponent& mOwner;
    };

    MotionBlur mEffect{*this};
    int32_t mDirection = kNone;
    float mAmount = 0.0f;
    bool mSavedClicks = true;
    bool mSavedChildClicks = true;
    OpenGLGraphicalUtility::FrameBuffer mSnapshotTexture;
    std::unique_ptr<OpenGLGraphicalUtility::FrameBuffer> mIntermediate;
    juce::Image mSnapshot;
};

// The root container of one slot's view: its first render pass tells its tree, once, that the
// OpenGL context exists.
class BaseViewOpenGLAdapter : public DeclarativeUI::SmartComponent
{
public:
    explicit BaseViewOpenGLAdapter(const std::string& inName) : SmartComponent(inName) { SetRendersOpenGL(true); }

    void RenderOpenGLWithinParentContext() override
    {
        if (!mInitialised)
            NewOpenGLContextCreated();
    }
    void NewOpenGLContextCreated() override
    {
        mInitialised = true;
        SmartComponent::NewOpenGLContextCreated();
    }
    bool IsInitialised() const noexcept { return mInitialised; }

private:
    bool mInitialised = false;
};

} // namespace Velmora::JuceVelmoraLib
