#pragma once

// A point of a curve or envelope editor that the mouse drags within its owner. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Velmora::JuceVelmoraLib {

class DraggablePoint : public juce::Component
{
public:
    // The editors that own draggable points.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The last point's position on the editor's time axis; none by default.
        virtual float GetLastPointPosition() const { return 0.0f; }
        // A point was placed by a drag.
        virtual void OnPointDragged(DraggablePoint& /*ioPoint*/, const juce::MouseEvent& /*inEvent*/) {}
    };

    DraggablePoint(Owner& ioOwner, float inSize);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    // Places the centre at the drag origin plus the travel since the press, inside the parent.
    void mouseDrag(const juce::MouseEvent& inEvent) override;

    float GetSize() const noexcept { return mSize; }
    Owner& GetOwner() const noexcept { return mOwner; }

    // The centre, in the parent's coordinates, when the press began.
    juce::Point<int> mDragOrigin;

private:
    Owner& mOwner;
    float mSize;
};

} // namespace Velmora::JuceVelmoraLib
