#pragma once

// A small slider bound to no parameter: a value of its own (0..1, or -1..1 when bipolar) that the
// subclass stores where it needs it, shown as a filled bar and changed by dragging vertically. The
// pointer is tracked in desktop coordinates, so moving the component during a drag does not make the
// value jump. Created in code. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <cstdint>
#include <string>

namespace Velmora::DeclarativeUI {

class IUncontrolledSlider : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

    virtual float GetValue() = 0;
    virtual void SetValue(float inValue) = 0;

    // The bar for the current value, in the component's coordinates.
    juce::Rectangle<float> GetBarBounds();

    void SetBipolar(bool inBipolar) noexcept { mBipolar = inBipolar; }
    bool IsBipolar() const noexcept { return mBipolar; }
    // 0: horizontal bar; any other value: vertical.
    void SetOrientation(int32_t inOrientation) noexcept { mOrientation = inOrientation; }
    void SetColour(juce::Colour inColour) noexcept { mColour = inColour; }

protected:
    float mValue = 0.0f;
    bool mBipolar = false;
    int32_t mOrientation = 0;
    juce::Colour mColour{0xFF00FFFFu};
    bool mDragging = false;
    float mDragValue = -1.0f;
    int32_t mLastPointerY = 0;
};

} // namespace Velmora::DeclarativeUI
