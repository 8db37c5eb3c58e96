#include "jucevelmoralib/src/widgets/curves/BendableSegment.h"

#include "basictools/stlutils/Rounding.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

BendableSegment::BendableSegment(const std::string& inName, Owner* inOwner, int inIndex)
    : SmartComponent(inName), mOwner(inOwner), mIndex(inIndex)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    setBounds(0, 0, 26, 38);
}

void BendableSegment::SetBend(float inBend)
{
    const float limit = mOwner != nullptr ? mOwner->GetMaxBend() : 0.0f;
    mBend = std::min(std::max(inBend, -limit), limit);
}

float BendableSegment::DragOffsetOf(const juce::MouseEvent& inEvent)
{
    return RoundHalfEven(inEvent.position.y - inEvent.mouseDownPosition.y);
}

void BendableSegment::DragBend(bool inFine, float inOffset)
{
    float step = static_cast<float>((static_cast<double>(mLastDragOffset) - static_cast<double>(inOffset)) /
                                    (inFine ? 500.0 : 50.0));
    mLastDragOffset = inOffset;
    if (mOwner == nullptr)
        return;
    if (mOwner->GetPointScreenY(mIndex) < mOwner->GetPointScreenY(mIndex + 1))
        step = -step;
    const float bend = mBend;
    const float d = bend < 0.0f ? -std::expm1(std::log(1.0f - bend) + step) : std::expm1(std::log(1.0f + bend) - step);
    const float limit = mOwner->GetMaxBend();
    mBend = std::min(std::max(d, -limit), limit);
}

void BendableSegment::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}

void BendableSegment::mouseExit(const juce::MouseEvent&)
{
    repaint();
}

void BendableSegment::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    inEvent.source.enableUnboundedMouseMovement(true, false);
    mLastDragOffset = DragOffsetOf(inEvent);
    if (mOwner != nullptr)
        mOwner->OnSegmentPressed(*this, mIndex, inEvent.getPosition(), inEvent);
}

void BendableSegment::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (mOwner != nullptr)
        mOwner->OnSegmentDragged(*this, mIndex, inEvent.getPosition(), inEvent);
}

void BendableSegment::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    inEvent.source.enableUnboundedMouseMovement(false, false);
    WarpMouseCursor(inEvent, localPointToGlobal(juce::Point<int>(getWidth() / 2, getHeight() / 2)), true);
    if (mOwner != nullptr)
        mOwner->OnSegmentReleased(*this, mIndex, inEvent.getPosition(), inEvent);
}

void BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mOwner == nullptr)
        return;
    const float low = -mOwner->GetMaxBend();
    const float high = mOwner->GetMaxBend();
    mBend = std::min(std::max(0.0f, low), high);
    mOwner->OnBendChanged(mIndex);
    mOwner->OnSegmentChanged(mIndex);
    mOwner->OnSegmentGestureEnded(mIndex, true);
}

void BendableSegment::PaintBackground(juce::Graphics& ioGraphics)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const auto brighten = [](uint8_t inChannel)
    { return static_cast<uint8_t>(255.0f - static_cast<float>(255 - inChannel) / 1.4f); };
    const juce::Colour dot(brighten(mColour.getRed()), brighten(mColour.getGreen()), brighten(mColour.getBlue()),
                           mColour.getAlpha());
    ioGraphics.setColour(dot);
    const float half = 0.14423077f * w;
    ioGraphics.fillEllipse(w / 2.0f - half, h / 2.0f - half, 0.28846154f * w, 0.28846154f * w);
    if (mDisplayOnHover && !isMouseOverOrDragging())
        return;
    const float a = 0.26923078f * w;
    const float t = 0.225f * w;
    juce::Path arrows;
    arrows.addTriangle(w / 2.0f, h / 2.0f + a + t, 0.375f * w, h / 2.0f + a, 0.625f * w, h / 2.0f + a);
    arrows.addTriangle(w / 2.0f, h / 2.0f - a - t, 0.375f * w, h / 2.0f - a, 0.625f * w, h / 2.0f - a);
    ioGraphics.setColour(mColour);
    ioGraphics.fillPath(arrows);
}

RandomnessMarker::RandomnessMarker(const std::string& inName, int inIndex) : SmartComponent(inName), mIndex(inIndex)
{
    setInterceptsMouseClicks(false, false);
}

void RandomnessMarker::PaintBackground(juce::Graphics& ioGraphics)
{
    if (mHorizontalAmount == 0.0f && mVerticalAmount == 0.0f)
        return;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float e = static_cast<float>(mPointSize);
    const juce::Point<float> centre(w / 2.0f, h / 2.0f);
    const juce::Colour inner = mColour.withAlpha(static_cast<uint8_t>(mHighlighted ? 0x80 : 0x4C));
    const auto wedges = [&](juce::Point<float> inTip, float inFrom, float inTo, const juce::AffineTransform& inOther)
    {
        juce::Path wedge;
        wedge.startNewSubPath(inTip);
        wedge.addCentredArc(centre.x, centre.y, e / 2.0f, e / 2.0f, 0.0f, inFrom, inTo, false);
        wedge.closeSubPath();
        ioGraphics.setGradientFill(juce::ColourGradient(inner, centre, inner.withAlpha(uint8_t{0}), inTip, true));
        ioGraphics.fillPath(wedge);
        ioGraphics.fillPath(wedge, inOther);
    };
    const float pi = juce::MathConstants<float>::pi;
    if (mVerticalAmount * h > e)
        wedges({w / 2.0f, (h - mVerticalAmount * h) / 2.0f}, -pi / 4.0f, pi / 4.0f,
               juce::AffineTransform::verticalFlip(h));
    if (mHorizontalAmount * w > e)
        wedges({(w - mHorizontalAmount * w) / 2.0f, h / 2.0f}, -3.0f * pi / 4.0f, -pi / 4.0f,
               juce::AffineTransform::rotation(pi, centre.x, centre.y));
}

} // namespace Velmora::JuceVelmoraLib
