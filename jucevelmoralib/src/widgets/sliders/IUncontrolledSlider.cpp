#include "jucevelmoralib/src/widgets/sliders/IUncontrolledSlider.h"

#include <algorithm>
#include <cmath>

namespace Velmora::DeclarativeUI {

namespace {

int32_t DesktopY(const juce::MouseEvent& inEvent)
{
    return inEvent.getScreenPosition().y;
}

} // namespace

void IUncontrolledSlider::mouseDown(const juce::MouseEvent& inEvent)
{
    mDragging = true;
    mDragValue = GetValue();
    mLastPointerY = DesktopY(inEvent);
}

void IUncontrolledSlider::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!mDragging)
        return;
    const int32_t y = DesktopY(inEvent);
    const int32_t delta = y - mLastPointerY;
    mLastPointerY = y;
    const float value = std::clamp(mDragValue + static_cast<float>(delta) * -0.01f, mBipolar ? -1.0f : 0.0f, 1.0f);
    SetValue(value);
    mDragValue = value;
    repaint();
}

void IUncontrolledSlider::mouseUp(const juce::MouseEvent& /*inEvent*/)
{
    mDragging = false;
    mDragValue = GetValue();
}

juce::Rectangle<float> IUncontrolledSlider::GetBarBounds()
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float value = GetValue();
    const float a = std::abs(value);
    if (mOrientation != 0)
    {
        if (!mBipolar)
            return {0.0f, h - a * h, w, a * h};
        return {0.0f, h / 2.0f - (value > 0.0f ? a * h / 2.0f : 0.0f), w, a * h / 2.0f};
    }
    if (!mBipolar)
        return {0.0f, 0.0f, a * w, h};
    return {w / 2.0f - (value <= 0.0f ? a * w / 2.0f : 0.0f), 0.0f, a * w / 2.0f, h};
}

void IUncontrolledSlider::PaintBackground(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintBackground(ioGraphics);
    ioGraphics.setColour(mColour);
    ioGraphics.fillRect(GetBarBounds());
    // The border and the text stay readable over the bar.
    PaintStroke(ioGraphics);
    PaintText(ioGraphics);
}

} // namespace Velmora::DeclarativeUI
