#pragma once

// Helpers of the envelope panels: scrolling a zoomed time ruler while a point is dragged past its
// edge, and the largest last-point position of a group of editors for zooming over all of them.
// Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/Signals.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/curves/DraggablePoint.h"

#include <juce_events/juce_events.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class TimeRuler;

// What an editor whose points may be dragged past the ruler's edge keeps of the drag. The editor
// updates the members, then tells its listeners of the drag; a release tells them of a mouse-up.
class IMouseBoundsScrollComp
{
public:
    virtual ~IMouseBoundsScrollComp() = default;
    // The point of that index, or null.
    virtual DraggablePoint* GetPoint(int inIndex) = 0;

    // In the editor's coordinates, which are the ruler's.
    int mDraggedPointX = 0;
    int mDraggedPointIndex = -1;
    std::unique_ptr<juce::MouseEvent> mLastDragEvent;
};

// The tag "mouseboundsscroll".
class MouseBoundsScroll : public DeclarativeUI::ISmartComponentListener, private juce::Timer
{
public:
    static constexpr int kPeriodMs = 33;

    static std::unique_ptr<MouseBoundsScroll> Create(const void* inNode, const std::string& inTitle,
                                                     DeclarativeUI::SShared& ioShared);
    MouseBoundsScroll(const std::string& inTitle, TimeRuler* inTimeRuler, DeclarativeUI::SmartComponent* inDragged);
    ~MouseBoundsScroll() override;

    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    // One tick: replays the drag over the scrolled content, then scrolls by the new step.
    void timerCallback() override;

    // The step from the current drag, held to the ruler's scroll range.
    int ComputeStep();
    int GetStep() const noexcept { return mStep; }
    bool IsScrolling() const { return isTimerRunning(); }

private:
    juce::Component::SafePointer<TimeRuler> mTimeRuler;
    IMouseBoundsScrollComp* mScrollComp = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mDraggedComponent;
    int mStep = 0;
    bool mBusy = false;
};

// The tag "multienvautozoom": "LastPtPositionAsked" answers "SendLastPtPosition" with the largest
// last-point position of its editors.
class MultiEnvAutoZoom : public DeclarativeUI::Signals,
                         public DeclarativeUI::Slots,
                         public DeclarativeUI::ISmartComponentListener
{
public:
    static std::unique_ptr<MultiEnvAutoZoom> Create(const void* inNode, const std::string& inTitle,
                                                    DeclarativeUI::SShared& ioShared);
    explicit MultiEnvAutoZoom(const std::string& inTitle);

    void AddEditor(DraggablePoint::Owner& ioEditor);
    void SendLastPointPosition();
    size_t GetEditorCount() const noexcept { return mEditors.size(); }

private:
    // An editor that goes away is left out.
    std::vector<std::pair<DraggablePoint::Owner*, juce::Component::SafePointer<juce::Component>>> mEditors;
    boost::signals2::signal<void(double)> mSendLastPtPosition;
};

} // namespace Velmora::JuceVelmoraLib
