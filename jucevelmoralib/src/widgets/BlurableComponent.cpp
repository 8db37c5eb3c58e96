#include "jucevelmoralib/src/widgets/BlurableComponent.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

BlurableComponent::BlurableComponent(const std::string& inName) : SmartComponent(inName) {}

BlurableComponent::~BlurableComponent()
{
    setComponentEffect(nullptr);
}

void BlurableComponent::SetMotionBlur(int32_t inDirection, float inAmount)
{
    if (mDirection == kNone)
    {
        getInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
        setInterceptsMouseClicks(false, false);
        setComponentEffect(&mEffect);
    }
    if (inDirection == mDirection && inAmount == mAmount)
        return;
    mDirection = inDirection;
    mAmount = inAmount;
    repaint();
}

void BlurableComponent::StopMotionBlur()
{
    const bool wasOn = mDirection != kNone;
    if (wasOn)
        setInterceptsMouseClicks(mSavedClicks, mSavedChildClicks);
    setComponentEffect(nullptr);
    if (wasOn)
        repaint();
    mDirection = kNone;
    mAmount = 0.0f;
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
