#pragma once

// The editing point of every point editor: it draws itself, animates its size under the mouse and
// reports every gesture to its owner, which moves it. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <string>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// The popup-menu click of the editors on every platform: the right button or the control key
// (JUCE on Linux counts only the right button).
inline bool IsPopupMenuClick(const juce::ModifierKeys& inMods) noexcept
{
    return (inMods.getRawFlags() & (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::rightButtonModifier)) != 0;
}

class DraggablePoint : public DeclarativeUI::SmartComponent, private juce::Timer
{
public:
    // The look an owner gives all its points.
    struct Style
    {
        int32_t mShape = 0; // 0 circle, 1 square, anything else no shape
        bool mFilled = false;
        juce::Colour mColour{0xFFFFFFFFu};
        juce::Colour mFillColour{0x00FFFFFFu};    // 0x00FFFFFF: the colour
        juce::Colour mCircledColour{0x00FFFFFFu}; // 0x00FFFFFF: the colour
        bool mCircled = false;
        std::string mImagePath;
        bool mDisplayImage = false;
        bool mDisplayOnHover = false;
        bool mShadow = false;
        juce::Colour mShadowColour{0xFF000000u};
        float mShadowSize = 0.0f;
        float mShadowX = 0.0f;
        float mShadowY = 0.0f;
        float mBorderThickness = 2.0f;
        juce::Colour mDotColour{0x00000000u};
        float mDotSize = 0.0f;
        bool mFlatDesign = false;

        bool operator==(const Style&) const = default;
    };

    // The editor a point reports to. It must also be a SmartComponent: the point clamps to its size.
    class Owner
    {
    public:
        Owner() = default;
        virtual ~Owner() = default;

        virtual void PointDragged(DraggablePoint& ioPoint, int inIndex, juce::Point<int> inCentre,
                                  const juce::MouseEvent& inEvent) = 0;
        virtual void PointReleased(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointPressed(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&) {}
        virtual void PointDoubleClicked(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void PointEntered(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void PointExited(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void PointWheelMoved(DraggablePoint&, int, const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
        // An owner may answer its last point's horizontal position as a fraction of its width.
        virtual float GetLastPointPosition() const { return 0.0f; }

        Style mPointStyle;
    };

    static constexpr float kRestingDiameter = 10.4f;
    static constexpr float kHoverDiameter = 15.6f;
    static constexpr float kRingDiameter = 23.4f;

    DraggablePoint(const std::string& inName, Owner* inOwner, int inIndex, juce::Point<int> inCentre,
                   int inNominalSize);
    ~DraggablePoint() override;

    // Reads the owner's point look from its element (null: the attribute defaults), falling back to
    // the element's predefined style.
    static void ReadStyleAttributes(Owner& ioOwner, const rapidxml::xml_node<>* inNode,
                                    DeclarativeUI::SShared& ioShared);

    void ApplyStyle(const Style& inStyle);
    void SetFilled(bool inOn) { Set(mStyle.mFilled, inOn); }
    void SetFillColour(juce::Colour inColour) { Set(mStyle.mFillColour, inColour); }
    void SetCircled(bool inOn) { Set(mStyle.mCircled, inOn); }
    void SetColour(juce::Colour inColour) { Set(mStyle.mColour, inColour); }
    juce::Colour GetColour() const noexcept { return mStyle.mColour; }
    void SetDisplayImage(bool inOn) { Set(mStyle.mDisplayImage, inOn); }
    const Style& GetStyle() const noexcept { return mStyle; }
    // The editors' selected point; repaints only on a change.
    void SetPointSelected(bool inOn)
    {
        if (inOn != mPointSelected)
        {
            mPointSelected = inOn;
            SetSelected(inOn);
        }
    }
    bool IsPointSelected() const noexcept { return mPointSelected; }
    void SetCentrePosition(juce::Point<int> inCentre);
    // The centre as fractions of the owner's size, kept by owners that place their points.
    void SetRelativePosition(juce::Point<float> inPosition) noexcept { mRelativePosition = inPosition; }
    juce::Point<float> GetRelativePosition() const noexcept { return mRelativePosition; }
    // Where a drag handed over from another point starts.
    void RememberDragOrigin() noexcept { mDragOrigin = GetCentre(); }
    // left + width / 2, top + width / 2.
    juce::Point<int> GetCentre() const noexcept { return {getX() + getWidth() / 2, getY() + getWidth() / 2}; }
    int GetIndex() const noexcept { return mIndex; }
    void SetIndex(int inIndex) noexcept { mIndex = inIndex; }
    // The nominal size, for the owners that keep a margin of half a point.
    float GetSize() const noexcept { return static_cast<float>(mNominalSize); }
    int GetNominalSize() const noexcept { return mNominalSize; }
    float GetDrawnDiameter() const noexcept { return mDiameter; }
    bool IsGrowing() const noexcept { return mGrowing; }
    bool IsShrinking() const noexcept { return mShrinking; }
    bool IsAnimating() const { return isTimerRunning(); }
    Owner* GetOwner() const noexcept { return mOwner; }

    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    bool hitTest(int inX, int inY) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    // One step of the hover animation (every 20 ms while it runs).
    void timerCallback() override;

    // The centre at the last press, in the owner's coordinates; a scrolling helper moves it.
    juce::Point<int> mDragOrigin;

private:
    float Scale() const;
    juce::Point<int> Clamped(juce::Point<int> inCentre) const;
    bool ShowsHovered() const;
    void StartAnimation();
    // One field of the look; repaints when it changed.
    template <class T> void Set(T& ioField, const T& inValue)
    {
        if (ioField != inValue)
        {
            ioField = inValue;
            repaint();
        }
    }

    Owner* mOwner;
    int mIndex;
    int mNominalSize;
    float mDiameter;
    // The owner's look as copied (the image path lives in the "bg-image" attribute).
    Style mStyle;
    bool mGrowing = false;
    bool mShrinking = false;
    bool mPointSelected = false;
    juce::Point<float> mRelativePosition;
};

// A colour's alpha times a factor: single precision, ties to even, at most 255.
juce::Colour ScaleAlpha(juce::Colour inColour, float inFactor);

} // namespace Velmora::JuceVelmoraLib
