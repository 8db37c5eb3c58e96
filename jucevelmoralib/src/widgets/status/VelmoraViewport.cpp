#include "jucevelmoralib/src/widgets/status/VelmoraViewport.h"

namespace Velmora::JuceVelmoraLib {

VelmoraViewport::VelmoraViewport(const std::string& inName) : juce::Viewport(juce::String::fromUTF8(inName.c_str())) {}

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
