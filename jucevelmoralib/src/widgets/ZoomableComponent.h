#pragma once

// "zoomablecomponent": one child (the attached component) becomes the content of a viewport that the
// user zooms by dragging, with the "h_zoom_in"/"h_zoom_out" buttons or through slots; the scroll
// position stays proportional across layouts. "zoomableheader": a child pinned to one edge of the
// visible area that follows the scrolling along that edge only. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/status/VelmoraViewport.h"

#include <boost/signals2.hpp>
#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ZoomableHeader;

class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::MultiTimer,
                          public VelmoraViewport::IListener
{
public:
    static constexpr int kScrollingTimer = 0;
    static constexpr int kAutoScrollTimer = 1;
    static constexpr int kDragScrollTimer = 2;

    ZoomableComponent(const std::string& inName, const std::string& inAttachedName, bool inZooming, bool inStretchWidth,
                      bool inButtonCombos, bool inUseKeyboard);
    ~ZoomableComponent() override;

    static std::unique_ptr<ZoomableComponent> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                     DeclarativeUI::SShared& ioShared);

    virtual void VisibleAreaChanged(const juce::Rectangle<int>& inArea) override;
    // Axis 1 horizontal, 0 vertical; kept within the content.
    virtual void ScrollBy(int inAxis, int inDelta);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentResized(DeclarativeUI::SmartComponent* inComponent) override;
    virtual void AdaptToChildren();
    virtual void AutoScrollAt(int inX, int inY, int inBorderThickness, int inMaximumSpeed);
    void timerCallback(int inTimerId) override;

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void setVisible(bool inVisible) override;
    // Attaches the content (the builder's after-children hook).
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    const AttributesMap& GetAttributesMap() const override;

    // The slots' work.
    void ChildDraggedY(int inY);
    // While something is dragged over the content: y (in this component) within 9 pixels of the top
    // scrolls up by 10 pixels every 500 ms, within 10 of the bottom down; anywhere else stops.
    void DragAutoScroll(int inY);
    void ScrollToTopLeft();
    void ScrollToBottomRight();
    void ScrollToProportion(double inX, double inY);
    // Brings the child named by "target_comp" (anywhere inside the content) into view with the least
    // movement; without a target, or when it is already in view, the view stays.
    void ScrollToTarget();
    const std::string& GetTargetName() const noexcept { return mTargetName; }

    VelmoraViewport& GetViewport() noexcept { return mViewport; }
    DeclarativeUI::SmartComponent* GetContent() const;
    void RegisterHeader(ZoomableHeader* inHeader) { mHeaders.push_back(inHeader); }
    void UnregisterHeader(ZoomableHeader* inHeader);
    int GetAutoScrollStep() const noexcept { return mAutoScrollStep; }
    int GetDragScrollStep() const noexcept { return mDragScrollStep; }
    bool IsScrolling() const noexcept { return mScrolling; }
    juce::Point<float> GetScrollRatios() const noexcept { return mScrollRatios; }

    bool mZooming;
    bool mStretchWidth;
    bool mButtonCombos;
    bool mUseKeyboard;
    bool mScrollXOnDrag = true;
    bool mForceScrollToEnd = false;
    bool mResizeOnlyOnScaleChange = false;
    bool mAdaptHeight = false;
    bool mAdaptWidth = false;
    int32_t mMaxHeight = 0;
    int32_t mMaxWidth = 0;
    juce::Point<int> mDefaultScroll;
    double mScrollbarThickness = 5.0;

private:
    // Slots.
    void ChildDraggedYSlot(int inY);
    void ScrollToTopLeftSlot();
    void ScrollToBottomRightSlot();
    void ScrollToProportionSlot(double inX, double inY);

    static const DeclarativeUI::SlotRow<ZoomableComponent> kSlots[];

    void SetViewPosition(juce::Point<int> inPosition);
    juce::Point<int> EndPosition() const;
    void UpdateScrollRatios();
    juce::Point<int> TopLevelPosition(const juce::MouseEvent& inEvent) const;
    void Zoom(bool inIn, const juce::MouseEvent& inEvent);

    VelmoraViewport mViewport;
    std::string mAttachedName;
    std::string mTargetName;
    bool mZoomDragActive = false;
    juce::Point<float> mPressPosition;
    juce::Point<int> mLastMousePosition{-1, -1};
    juce::Point<float> mScrollRatios;
    float mLastScale = 0.0f;
    int mAutoScrollStep = 0;
    int mDragScrollStep = 0;
    DeclarativeUI::SmartComponent* mZoomIn = nullptr;
    DeclarativeUI::SmartComponent* mZoomOut = nullptr;
    double mAspectRatio = -1.0;
    double mStoredAspectRatio = -1.0;
    bool mScrolling = false;
    std::vector<ZoomableHeader*> mHeaders;
    boost::signals2::signal<void(int)> mIsScrolling;
};

class ZoomableHeader : public DeclarativeUI::SmartComponent, public VelmoraViewport::IListener
{
public:
    enum Edge : int32_t
    {
        kTop = 1,
        kBottom = 2,
        kLeft = 4,
        kRight = 8,
    };

    ZoomableHeader(const std::string& inName, int32_t inEdge) : SmartComponent(inName), mEdge(inEdge) {}
    ~ZoomableHeader() override;

    // "fixed-edge" is required on the node itself.
    static std::unique_ptr<ZoomableHeader> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                  DeclarativeUI::SShared& ioShared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void VisibleAreaChanged(const juce::Rectangle<int>& inArea) override;

    int32_t GetEdge() const noexcept { return mEdge; }
    // The zoomable component is going away before its children.
    void ForgetOwner() noexcept { mOwner = nullptr; }

private:
    int32_t mEdge;
    juce::Rectangle<int> mDeclared;
    ZoomableComponent* mOwner = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
