#pragma once

// The bend handle in the middle of a curve segment, and the overlay that shows how far an
// envelope point is randomised. Both are placed and fed by their editor. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Velmora::JuceVelmoraLib
{

class BendableSegment : public DeclarativeUI::SmartComponent
{
public:
    // The editor that stores the bend and redraws the segment.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual int GetPointScreenY(int inPointIndex) = 0;
        virtual bool IsBendCommitDeferred() { return false; }
        virtual void CommitSegmentBend(int inSegmentIndex) = 0;
        virtual void OnBendChanged(int inSegmentIndex) = 0;
        virtual void OnSegmentChanged(int inSegmentIndex) = 0;
        virtual void OnSegmentGestureEnded(int inSegmentIndex, bool inEnded) = 0;
        virtual float GetMaxBend() = 0;
        virtual void OnSegmentDragged(BendableSegment& ioSegment, int inIndex, juce::Point<int> inPosition,
                                      const juce::MouseEvent& inEvent) = 0;
        virtual void OnSegmentReleased(BendableSegment& ioSegment, int inIndex, juce::Point<int> inPosition,
                                       const juce::MouseEvent& inEvent) = 0;
        virtual void OnSegmentPressed(BendableSegment& ioSegment, int inIndex, juce::Point<int> inPosition,
                                      const juce::MouseEvent& inEvent) = 0;
    };

    BendableSegment(const std::string& inName, Owner* inOwner, int inIndex);

    void SetColour(juce::Colour inColour)
    {
        mColour = inColour;
        repaint();
    }
    juce::Colour GetColour() const noexcept { return mColour; }
    void SetDisplayOnHover(bool inOn)
    {
        mDisplayOnHover = inOn;
        repaint();
    }
    float GetBend() const noexcept { return mBend; }
    void SetBend(float inBend);
    int GetIndex() const noexcept { return mIndex; }
    void SetIndex(int inIndex) noexcept { mIndex = inIndex; }
    // One drag step: the vertical offset since the press, fine with the popup-menu modifier.
    void DragBend(bool inFine, float inOffset);
    // The owners set it at the press, as the handle does.
    void SetLastDragOffset(float inOffset) noexcept { mLastDragOffset = inOffset; }
    // The vertical travel since the press, rounded to whole pixels (ties to even).
    static float DragOffsetOf(const juce::MouseEvent& inEvent);

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;

private:
    juce::Colour mColour{0x00000000u};
    Owner* mOwner;
    int mIndex;
    float mBend = 0.0f;
    float mLastDragOffset = 0.0f;
    bool mDisplayOnHover = false;
};

class RandomnessMarker : public DeclarativeUI::SmartComponent
{
public:
    RandomnessMarker(const std::string& inName, int inIndex);

    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override {}

    int mIndex;
    bool mHighlighted = false;
    juce::Colour mColour{0xFFFFFFFFu};
    int mPointSize = 0;
    float mHorizontalAmount = 0.0f;
    float mVerticalAmount = 0.0f;
};

} // namespace Velmora::JuceVelmoraLib
