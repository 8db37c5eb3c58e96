#include "jucevelmoralib/src/widgets/status/VelmoraViewport.h"

#include "jucevelmoralib/src/text/JuceText.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

VelmoraViewport::VelmoraViewport(const std::string& inName) : juce::Viewport(ToJuceText(inName)) {}

void VelmoraViewport::SetScrollBarThickness(int inThickness)
{
    setScrollBarThickness(inThickness > 0 ? inThickness : getLookAndFeel().getDefaultScrollbarWidth());
}

void VelmoraViewport::SetAutoHide(bool inVertical, bool inHorizontal)
{
    getVerticalScrollBar().setAutoHide(inVertical);
    getHorizontalScrollBar().setAutoHide(inHorizontal);
}

void VelmoraViewport::SetCustomVerticalScrollbar(bool inOn, int inStartY, int inLength)
{
    mCustomVertical = inOn;
    mVerticalStart = inStartY;
    mVerticalLength = inLength;
    PlaceCustomScrollbars();
}

void VelmoraViewport::SetCustomHorizontalScrollbar(bool inOn, int inStartX, int inLength)
{
    mCustomHorizontal = inOn;
    mHorizontalStart = inStartX;
    mHorizontalLength = inLength;
    PlaceCustomScrollbars();
}

void VelmoraViewport::visibleAreaChanged(const juce::Rectangle<int>& inArea)
{
    // A listener may remove itself while being told.
    PlaceCustomScrollbars();
    const auto listeners = mListeners;
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->VisibleAreaChanged(inArea);
}

int VelmoraViewport::ScaledWheelDelta(float inDelta, int inStep)
{
    if (inDelta == 0.0f)
        return 0;
    const float scaled = inDelta * 14.0f * static_cast<float>(inStep);
    return static_cast<int>(inDelta > 0.0f ? std::max(scaled, 1.0f) : std::min(scaled, -1.0f));
}

void VelmoraViewport::mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel)
{
    juce::MouseWheelDetails wheel = inWheel;
    const auto passOn = [&]
    {
        if (wheel.deltaX != 0.0f || wheel.deltaY != 0.0f)
            juce::Component::mouseWheelMove(inEvent, wheel);
    };
    if (inEvent.mods.isCtrlDown() || inEvent.mods.isAltDown() || inEvent.mods.isCommandDown())
    {
        passOn();
        return;
    }
    const bool vertical = mScrollsVerticallyWithoutBar || getVerticalScrollBar().isVisible();
    const bool horizontal = mScrollsHorizontallyWithoutBar || getHorizontalScrollBar().isVisible();
    if (vertical || horizontal)
    {
        const int sx = ScaledWheelDelta(wheel.deltaX, static_cast<int>(getHorizontalScrollBar().getSingleStepSize()));
        const int sy = ScaledWheelDelta(wheel.deltaY, static_cast<int>(getVerticalScrollBar().getSingleStepSize()));
        const bool shift = inEvent.mods.isShiftDown();
        const juce::Point<int> start = getViewPosition();
        juce::Point<int> position = start;
        if (sx != 0 && sy != 0 && vertical && horizontal)
        {
            position += {-sx, -sy};
            wheel.deltaX = 0.0f;
            wheel.deltaY = 0.0f;
        }
        else if (horizontal && (sx != 0 || shift))
        {
            position.x -= shift ? sy : sx;
            wheel.deltaX = 0.0f;
            if (shift)
                wheel.deltaY = 0.0f;
        }
        else if (vertical && sy != 0)
        {
            position.y -= sy;
            wheel.deltaY = 0.0f;
        }
        if (position != start && getViewedComponent() != nullptr)
            setViewPosition(position);
    }
    passOn();
}

void VelmoraViewport::resized()
{
    juce::Viewport::resized();
    PlaceCustomScrollbars();
}

void VelmoraViewport::componentMovedOrResized(juce::Component& inComponent, bool inWasMoved, bool inWasResized)
{
    juce::Viewport::componentMovedOrResized(inComponent, inWasMoved, inWasResized);
    PlaceCustomScrollbars();
}

void VelmoraViewport::PlaceCustomScrollbars()
{
    if (mCustomVertical)
    {
        auto& bar = getVerticalScrollBar();
        bar.setBounds(bar.getX(), mVerticalStart, bar.getWidth(), mVerticalLength);
    }
    if (mCustomHorizontal)
    {
        auto& bar = getHorizontalScrollBar();
        bar.setBounds(mHorizontalStart, bar.getY(), mHorizontalLength, bar.getHeight());
    }
}

} // namespace Velmora::JuceVelmoraLib
