#pragma once

// A viewport that does not own what it shows and tells its listeners of every change of the visible
// area; a scrollbar may be placed along part of its side only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>

namespace Velmora::JuceVelmoraLib {

class VelmoraViewport : public juce::Viewport
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void VisibleAreaChanged(const juce::Rectangle<int>& inArea) = 0;
    };

    explicit VelmoraViewport(const std::string& inName);

    void AddListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveListener(IListener* inListener) { mListeners.erase(inListener); }
    // The viewport never deletes the component.
    void SetViewedComponent(juce::Component* inComponent) { setViewedComponent(inComponent, false); }
    // 0: the look-and-feel's width.
    void SetScrollBarThickness(int inThickness);
    void SetScrollbarsShown(bool inVertical, bool inHorizontal, bool inAllowVerticalWithout,
                            bool inAllowHorizontalWithout)
    {
        mScrollsVerticallyWithoutBar = inAllowVerticalWithout;
        mScrollsHorizontallyWithoutBar = inAllowHorizontalWithout;
        setScrollBarsShown(inVertical, inHorizontal, inAllowVerticalWithout, inAllowHorizontalWithout);
    }
    void SetAutoHide(bool inVertical, bool inHorizontal);
    // Kept inside the content.
    void SetViewPosition(juce::Point<int> inPosition) { setViewPosition(inPosition); }
    void SetCustomVerticalScrollbar(bool inOn, int inStartY, int inLength);
    void SetCustomHorizontalScrollbar(bool inOn, int inStartX, int inLength);

    void visibleAreaChanged(const juce::Rectangle<int>& inArea) override;
    // The axis the view can scroll along takes the wheel (even at its limit); the rest reaches the
    // parent. With Ctrl, Alt or Command the whole wheel goes to the parent.
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    // A wheel delta in pixels: delta x 14 x step, at least one pixel either way, 0 for none.
    static int ScaledWheelDelta(float inDelta, int inStep);
    void resized() override;
    // The toolkit puts the scrollbars back along the whole side whenever the content moves.
    void componentMovedOrResized(juce::Component& inComponent, bool inWasMoved, bool inWasResized) override;

private:
    void PlaceCustomScrollbars();

    std::set<IListener*> mListeners;
    bool mScrollsVerticallyWithoutBar = false;
    bool mScrollsHorizontallyWithoutBar = false;
    bool mCustomVertical = false;
    int mVerticalStart = 0;
    int mVerticalLength = 0;
    bool mCustomHorizontal = false;
    int mHorizontalStart = 0;
    int mHorizontalLength = 0;
};

} // namespace Velmora::JuceVelmoraLib
