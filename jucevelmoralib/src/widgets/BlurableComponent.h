#pragma once

// A component that can draw itself and its children smeared along one direction while it moves.

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BlurableComponent : public DeclarativeUI::SmartComponent
{
public:
    enum Direction : int32_t
    {
        kNone = 0,
        kHorizontal = 1,
        kVertical = 2,
    };

    explicit BlurableComponent(const std::string& inName);
    ~BlurableComponent() override;

    // The first call stops it and its children taking clicks while it moves; repaints on a change.
    void SetMotionBlur(int32_t inDirection, float inAmount);
    // Gives the clicks back and repaints when the blur was on.
    void StopMotionBlur();

    int32_t GetBlurDirection() const noexcept { return mDirection; }
    float GetBlurAmount() const noexcept { return mAmount; }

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
};

} // namespace Velmora::JuceVelmoraLib
