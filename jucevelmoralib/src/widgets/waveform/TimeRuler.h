#pragma once

// A zoomable time ruler that is itself the zoomed content: it sits in a parent that clips it, its
// width is the view width times the zoom and its x (between the view width minus its own and 0) is
// the scroll offset. It draws its graduation in a band at its top, publishes its window as
// "ZoomChanged" (visible fraction, start fraction) and takes one through "NewZoom" without echoing
// it. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    // The area of the display holding a screen point, if any; replaceable so that tests need no screen.
    using DisplayLookup = std::function<std::optional<juce::Rectangle<int>>(juce::Point<int>)>;
    static DisplayLookup SetDisplayLookup(DisplayLookup inLookup);
    static std::optional<juce::Rectangle<int>> FindDisplay(juce::Point<int> inScreenPoint);

    TimeRuler(const std::string& inName, float inMaximumTime = 1.0f, int inRulerHeight = 0, float inDefaultZoom = 1.0f);
    ~TimeRuler() override;

    // The creator of "timeruler".
    static std::unique_ptr<TimeRuler> Create(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             DeclarativeUI::SShared& ioShared);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void mouseWheelMove(const juce::MouseEvent& inEvent, const juce::MouseWheelDetails& inWheel) override;
    void mouseMagnify(const juce::MouseEvent& inEvent, float inScale) override;
    void InitAfterBuild() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;
    void SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, DeclarativeUI::SShared& ioShared) override;

    // The slots' operations.
    void ResetZoom(float inZoom);
    void AutoZoom(double inValue);
    void NewZoom(double inVisible, double inStart);
    void SetMaxValue(double inValue);
    // Replaces the steps when the text is a comma-separated list of non-negative decimals.
    void SetSpecificZoomLevels(const std::string& inText);

    float GetZoom() const noexcept { return mZoom; }
    int32_t GetMaxZoom() const noexcept { return mMaxZoom; }
    void SetMaxZoom(int32_t inZoom) noexcept { mMaxZoom = inZoom; }
    float GetMaxTime() const noexcept { return mMaxTime; }
    void SetMaxTime(float inTime) noexcept { mMaxTime = inTime; }
    void SetMinTimeInterval(float inInterval) noexcept { mMinTimeInterval = inInterval; }
    const std::vector<float>& GetGraduationSteps() const noexcept { return mSteps; }
    int GetBandHeight() const;
    juce::Colour GetMarkerTextColour() const noexcept { return mMarkerTextColour; }
    juce::Colour GetMarkerLineColour() const noexcept { return mMarkerLineColour; }
    // The strip's width, which is also the ruler's width unzoomed.
    int32_t GetVisibleWidth() const noexcept { return mViewWidth; }
    void SetVisibleWidth(int32_t inWidth) noexcept { mViewWidth = inWidth; }
    // Where the anchored time lies in the parent; follows the ruler's x as it scrolls.
    int32_t GetScrollPosition() const noexcept { return mAnchorPosition; }
    void AddToScrollPosition(int32_t inStep) noexcept { mAnchorPosition += inStep; }

    bool mZoomReset = false;
    bool mAutoZoomReset = false;
    bool mDisplayMouse = true;
    bool mTrackpadScroll = false;
    bool mTrackpadZoom = false;

protected:
    // The plain time graduation over the clip region.
    void PaintTimeGraduation(juce::Graphics& ioGraphics);
    void PaintBand(juce::Graphics& ioGraphics);
    void EmitZoomChanged();
    void ApplyZoom(float inZoom);
    void SetOffset(int inOffset);
    int Offset() const { return getX(); }
    // The pointer as the drag measures it, for an event position; none without a display.
    std::optional<juce::Point<int>> PointerOf(const juce::MouseEvent& inEvent, juce::Point<float> inPosition,
                                              bool inPress) const;

    boost::signals2::signal<void(double, double)> mZoomChanged;
    float mMaxTime;
    float mBandRatio = 1.0f;
    int32_t mRulerHeight;
    int32_t mViewWidth = 0;
    float mZoom = 1.0f;
    float mAnchorFraction = 0.0f;
    int32_t mAnchorPosition = 0;
    int32_t mLastX = 0;
    int32_t mLastY = 0;
    bool mDragging = false;
    int32_t mLastHeight = 0;
    int32_t mLastWidth = 0;
    bool mPressedInBand = false;
    float mDefaultZoom;
    int32_t mMaxZoom = 256;
    float mMinTimeInterval = -1.0f;
    juce::Colour mMarkerTextColour{0xFFFFFFFFu};
    juce::Colour mMarkerLineColour{0xFFFFFFFFu};
    std::vector<float> mSteps;
    bool mZooming = false;
    bool mEmitting = false;
    boost::signals2::signal<void()> mAutoZoomResetSignal;

private:
    // Slots.
    void AutoZoomSlot(double inValue);
    void ResetZoomSlot();
    void NewZoomSlot(double inVisible, double inStart);
    void SetMaxValueSlot(double inValue);
    void SetMaxValueInt(int inValue);

    static const DeclarativeUI::SlotRow<TimeRuler> kSlots[];
};

// The common attributes of the time rulers ("zoom_reset" to "trackpad-zoom"), read after creation.
void ReadTimeRulerFlags(TimeRuler& ioRuler, const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);

} // namespace Velmora::JuceVelmoraLib
