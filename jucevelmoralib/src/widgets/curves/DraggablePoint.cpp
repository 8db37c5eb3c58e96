#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

DraggablePoint::DraggablePoint(Owner& ioOwner, float inSize) : mOwner(ioOwner), mSize(inSize)
{
    const int side = std::max(1, static_cast<int>(std::lround(inSize)));
    setSize(side, side);
}

void DraggablePoint::mouseDown(const juce::MouseEvent&)
{
    mDragOrigin = getBounds().getCentre();
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& inEvent)
{
    juce::Point<int> centre = mDragOrigin + inEvent.getOffsetFromDragStart();
    if (const auto* parent = getParentComponent())
        centre = {std::clamp(centre.x, 0, parent->getWidth()), std::clamp(centre.y, 0, parent->getHeight())};
    setCentrePosition(centre);
    mOwner.OnPointDragged(*this, inEvent);
}

} // namespace Velmora::JuceVelmoraLib
