#include "jucevelmoralib/src/widgets/waveform/LooperPin.h"

#include "basictools/stlutils/Rounding.h"

#include <cmath>

namespace Velmora::JuceVelmoraLib {

LooperPin::LooperPin(const std::string& inOwnerName, int32_t inIndex, Owner& ioOwner)
    : SmartComponent(inOwnerName + (inIndex == 0 ? "StartPin" : "EndPin")), mIndex(inIndex), mOwner(&ioOwner)
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void LooperPin::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    mPositionAtPress = getPosition();
    mOwner->PinPressed(mIndex);
}

void LooperPin::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    const juce::Point<float> offset = inEvent.position - inEvent.mouseDownPosition;
    // Halves go to the even neighbour.
    const juce::Point<int> rounded{static_cast<int>(RoundHalfEven(offset.x)),
                                   static_cast<int>(RoundHalfEven(offset.y))};
    mOwner->PinDragged(mIndex, mPositionAtPress + rounded);
}

void LooperPin::mouseUp(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseUp(inEvent);
    mOwner->PinReleased(mIndex);
}

} // namespace Velmora::JuceVelmoraLib
