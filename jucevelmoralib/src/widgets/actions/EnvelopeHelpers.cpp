#include "jucevelmoralib/src/widgets/actions/EnvelopeHelpers.h"

#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/waveform/TimeRuler.h"

#include "basictools/CException.h"
#include "basictools/xml_tools.h"

#include <algorithm>

namespace Velmora::JuceVelmoraLib {

namespace {

using DeclarativeUI::SmartComponent;
using XmlNode = rapidxml::xml_node<>;
using xml_tools::NameOf;
using xml_tools::ValueOf;
constexpr std::string_view kScrollSource = "jucevelmoralib/src/actions/MouseBoundsScroll";
constexpr std::string_view kZoomSource = "jucevelmoralib/src/actions/MultiEnvAutoZoom";

} // namespace

// ---- Mouse-bounds scrolling ----

std::unique_ptr<MouseBoundsScroll> MouseBoundsScroll::Create(const void* inNode, const std::string& inTitle,
                                                             DeclarativeUI::SShared& ioShared)
{
    const AttributeReader reader(static_cast<const XmlNode*>(inNode), ioShared, false);
    reader.Required("dragged-comp", {}, kScrollSource, 126);
    const std::string draggedName = reader.Text("dragged-comp");
    const auto draggedFound = ioShared.GetComponents().find(draggedName);
    if (draggedFound == ioShared.GetComponents().end())
        throw CException("Dragged Comp " + draggedName + " not found for MouseBoundsScroll " + inTitle, "Create", 130);
    if (dynamic_cast<IMouseBoundsScrollComp*>(draggedFound->second) == nullptr)
        throw CException("Dragged Comp " + draggedName + " is not a IMouseDragAutoComp ", "Create", 134);
    const auto& ruler = reader.Required("time-ruler", {}, kScrollSource, 138);
    const std::string rulerName = reader.Text("time-ruler");
    const auto rulerFound = ioShared.GetComponents().find(rulerName);
    if (rulerFound == ioShared.GetComponents().end())
        throw CException("TimeRuler " + rulerName + " not found for MouseBoundsScroll " + inTitle, "Create", 143);
    auto* timeRuler = dynamic_cast<TimeRuler*>(rulerFound->second);
    if (timeRuler == nullptr)
        throw CException("TimerRuler " + std::string(ValueOf(ruler)) + " is not a TimeRuler ", "Create", 147);
    return std::make_unique<MouseBoundsScroll>(inTitle, timeRuler, draggedFound->second);
}

MouseBoundsScroll::MouseBoundsScroll(const std::string& inTitle, TimeRuler* inTimeRuler, SmartComponent* inDragged)
    : ISmartComponentListener(inTitle), mTimeRuler(inTimeRuler), mDraggedComponent(inDragged)
{
    if (inDragged == nullptr)
        throw CException("Dragged Comp  is NULL ", "MouseBoundsScroll", 51);
    mScrollComp = dynamic_cast<IMouseBoundsScrollComp*>(inDragged);
    if (mScrollComp == nullptr)
        throw CException("Dragged Comp " + inDragged->getName().toStdString() + " is not a IMouseDragAutoComp ",
                         "MouseBoundsScroll", 60);
    inDragged->AddListener(this);
}

MouseBoundsScroll::~MouseBoundsScroll()
{
    stopTimer();
    if (mDraggedComponent != nullptr)
        mDraggedComponent->RemoveListener(this);
}

int MouseBoundsScroll::ComputeStep()
{
    const DraggablePoint* point = mScrollComp->GetPoint(mScrollComp->mDraggedPointIndex);
    const int margin = point != nullptr ? static_cast<int>(point->GetSize() * 0.5f) : 0;
    const int x = mTimeRuler->getX();
    const int visible = mTimeRuler->GetVisibleWidth();
    const int pointer = mScrollComp->mDraggedPointX + x;
    int step = 0;
    if (margin - pointer > 0)
        step = margin - pointer;
    else if ((visible - margin) - pointer < 0)
        step = (visible - margin) - pointer;
    if (step > -x)
        step = -x;
    else if (x + step < visible - mTimeRuler->getWidth())
        step = visible - mTimeRuler->getWidth() - x;
    mStep = step;
    return step;
}

void MouseBoundsScroll::timerCallback()
{
    if (mScrollComp == nullptr || mTimeRuler == nullptr)
        return;
    mBusy = true;
    if (mStep != 0 && mScrollComp->mDraggedPointIndex != -1 && mScrollComp->mLastDragEvent != nullptr)
        if (DraggablePoint* point = mScrollComp->GetPoint(mScrollComp->mDraggedPointIndex))
        {
            point->mDragOrigin.x -= mStep;
            // A copy: the editor replaces its record of the drag while it handles this one.
            const juce::MouseEvent replay(*mScrollComp->mLastDragEvent);
            point->mouseDrag(replay);
        }
    if (mScrollComp != nullptr && mTimeRuler != nullptr && ComputeStep() != 0)
    {
        const auto bounds = mTimeRuler->getBounds();
        const int moved =
            std::max(std::min(bounds.getX() + mStep, 0), mTimeRuler->GetVisibleWidth() - bounds.getWidth());
        mTimeRuler->setBounds(moved, bounds.getY(), bounds.getWidth(), bounds.getHeight());
        mTimeRuler->AddToScrollPosition(mStep);
    }
    mBusy = false;
}

void MouseBoundsScroll::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&)
{
    if (mScrollComp == nullptr || mTimeRuler == nullptr)
        return;
    // A new drag has not scrolled yet: the step a tick has the point follow is the one the ruler
    // last moved by, and one left from the previous drag would pull the point off the pointer.
    const bool starting = !isTimerRunning();
    if (starting)
        mStep = 0;
    if (!mBusy)
        timerCallback();
    // Not computed again here: mStep holds the scroll just made, which the next tick follows.
    if (starting && mScrollComp != nullptr && mTimeRuler != nullptr)
        startTimer(kPeriodMs);
}

void MouseBoundsScroll::onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&)
{
    stopTimer();
}

void MouseBoundsScroll::onSmartComponentDeleted(SmartComponent*)
{
    mScrollComp = nullptr;
    mDraggedComponent = nullptr;
}

// ---- Multi-envelope auto-zoom ----

std::unique_ptr<MultiEnvAutoZoom> MultiEnvAutoZoom::Create(const void* inNode, const std::string& inTitle,
                                                           DeclarativeUI::SShared& ioShared)
{
    const auto& node = *static_cast<const XmlNode*>(inNode);
    auto zoom = std::make_unique<MultiEnvAutoZoom>(inTitle);
    for (const XmlNode* child = node.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string tag(NameOf(*child));
        const auto* name = AttributeReader(child, ioShared, false).Find("name");
        if (tag != "comp" || name == nullptr)
            throw CException("[MultiEnvAutoZoom] Unknown node " + tag + ", or missing name attribute", kZoomSource,
                             __LINE__);
        // Taken as written: no constants.
        const std::string written(ValueOf(*name));
        const auto found = ioShared.GetComponents().find(written);
        if (found == ioShared.GetComponents().end())
            throw CException("The component " + written + " has not been found.", kZoomSource, __LINE__);
        auto* editor = dynamic_cast<DraggablePoint::Owner*>(found->second);
        if (editor == nullptr)
            throw CException("[MultiEnvAutoZoom] Node " + tag + " is not a DraggablePoint::Owner", kZoomSource,
                             __LINE__);
        zoom->AddEditor(*editor);
    }
    return zoom;
}

MultiEnvAutoZoom::MultiEnvAutoZoom(const std::string& inTitle) : ISmartComponentListener(inTitle)
{
    using namespace DeclarativeUI;
    RegisterSignal<void(double)>("SendLastPtPosition", e_void_double, &mSendLastPtPosition);
    RegisterSlot<void()>("LastPtPositionAsked", e_void_void, [this] { SendLastPointPosition(); });
}

void MultiEnvAutoZoom::AddEditor(DraggablePoint::Owner& ioEditor)
{
    mEditors.emplace_back(&ioEditor, dynamic_cast<juce::Component*>(&ioEditor));
}

void MultiEnvAutoZoom::SendLastPointPosition()
{
    float last = 0.0f;
    for (const auto& [editor, component] : mEditors)
        if (editor != nullptr && dynamic_cast<SmartComponent*>(component.getComponent()) != nullptr)
            last = std::max(last, editor->GetLastPointPosition());
    mSendLastPtPosition(static_cast<double>(last));
}

} // namespace Velmora::JuceVelmoraLib
