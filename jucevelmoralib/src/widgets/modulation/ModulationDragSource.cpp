#include "jucevelmoralib/src/widgets/modulation/ModulationDragSource.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/modulation/DestinationEditor.h"

#include "basictools/CException.h"

#include <vector>

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

void ModulationDragSourceDisplay::DragEnded()
{
    if (mSource != nullptr)
        mSource->DragEnded();
}

uint8_t ModulationDragSourceDisplay::GetSourceIndex() const
{
    return mSource != nullptr ? mSource->GetSourceIndex() : 0;
}

bool ModulationDragSourceDisplay::IsDraggedOver(const juce::Component& inComponent) const
{
    return mSource != nullptr && mSource->IsDraggedOver(inComponent);
}

namespace {

uint8_t ReadSourceIndex(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const auto* style = UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    return static_cast<uint8_t>(
        XMLUtils::GetRequiredUnsignedAttribute("source-index", &inNode, style, ioShared.GetDoubleConstants(), 255, {}));
}

} // namespace

ModulationDragSource::ModulationDragSource(const std::string& inName, const rapidxml::xml_node<>& inNode,
                                           SShared& ioShared)
    : Button(inName, false),
      MouseEnterGroup(static_cast<juce::Component&>(*this)),
      mSourceIndex(ReadSourceIndex(inNode, ioShared))
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    mDestinationEditorName = reader.Text("destination-editor-name");
    mShowDisplayCompOnHover = reader.Flag("show-display-comp-on-hover", false);
}

ModulationDragSource::~ModulationDragSource()
{
    stopTimer(kStartDragTimer);
    stopTimer(kDraggedOverTimer);
    if (mDisplay != nullptr)
        mDisplay->mSource = nullptr;
    if (DestinationEditorBase* editor = GetDestinationEditor(); editor != nullptr && editor->mOwner == this)
        editor->mOwner = nullptr;
}

DestinationEditorBase* ModulationDragSource::GetDestinationEditor() const
{
    return mDestinationEditor.getComponent();
}

bool ModulationDragSource::RegisterSignalImpl(const std::string& inName)
{
    const auto kept =
        [&]<class Signature>(std::unique_ptr<boost::signals2::signal<Signature>>& ioSignal, SignalType inType)
    {
        if (ioSignal == nullptr)
            ioSignal = std::make_unique<boost::signals2::signal<Signature>>();
        RegisterSignal<Signature>(inName, inType, ioSignal.get());
        return true;
    };
    if (inName == "IsDraggedOverByASource")
        return kept(mIsDraggedOverByASource, e_void_void);
    if (inName == "IsDragging")
        return kept(mIsDraggingSignal, e_void_int);
    if (inName == "StartDragging")
        return kept(mStartDragging, e_void_void);
    if (inName == "StopDragging")
        return kept(mStopDragging, e_void_void);
    return Button::RegisterSignalImpl(inName);
}

void ModulationDragSource::Emit(std::unique_ptr<boost::signals2::signal<void()>>& inSignal)
{
    if (inSignal != nullptr)
        (*inSignal)();
}

void ModulationDragSource::InitAfterBuild()
{
    Button::InitAfterBuild();
    UpdateAfterChildrenLoading();
}

void ModulationDragSource::UpdateAfterChildrenLoading()
{
    std::vector<ModulationDragSourceDisplay*> displays;
    CollectDescendants(*this, displays);
    if (displays.empty())
        return;
    if (displays.size() > 1)
        throw CException("[ModulationDragSource] Several ModulationDragSourceDisplay have been defined inside the "
                         "dragsource. There must be only one",
                         "UpdateAfterChildrenLoading", 80);
    mDisplay = displays.front();
    mDisplay->mSource = this;
    mDisplay->Hide();
}

void ModulationDragSource::InitAfterAllGUILoaded(SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    mDestinationEditor = nullptr;
    if (mDestinationEditorName.empty())
        return;
    const auto found = ioShared.GetComponents().find(mDestinationEditorName);
    if (found != ioShared.GetComponents().end())
        mDestinationEditor = dynamic_cast<DestinationEditorBase*>(found->second);
}

juce::Rectangle<int> ModulationDragSource::GetBoundsInEditor() const
{
    const DestinationEditorBase* editor = GetDestinationEditor();
    const juce::Component* editorParent = editor != nullptr ? editor->getParentComponent() : nullptr;
    if (editorParent == nullptr || getParentComponent() == nullptr)
        return getBounds();
    return editorParent->getLocalArea(getParentComponent(), getBounds());
}

void ModulationDragSource::mouseEnter(const juce::MouseEvent& inEvent)
{
    AtCallbackBoundary(*this, "mouse enter",
                       [&]
                       {
                           setMouseCursor(juce::MouseCursor::DraggingHandCursor);
                           Button::mouseEnter(inEvent);
                           if (DestinationEditorBase* editor = GetDestinationEditor())
                               editor->OwnerEntered(*this);
                           if (mShowDisplayCompOnHover && mDisplay != nullptr)
                               mDisplay->Show();
                       });
}

void ModulationDragSource::mouseExit(const juce::MouseEvent& inEvent)
{
    AtCallbackBoundary(*this, "mouse exit",
                       [&]
                       {
                           setMouseCursor(juce::MouseCursor::NormalCursor);
                           Button::mouseExit(inEvent);
                           if (DestinationEditorBase* editor = GetDestinationEditor())
                               editor->OwnerLeft();
                           if (mShowDisplayCompOnHover && mDisplay != nullptr)
                               mDisplay->Hide();
                       });
}

void ModulationDragSource::OnMouseEnterGroup(const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "mouse group",
                       [&]
                       {
                           setMouseCursor(juce::MouseCursor::DraggingHandCursor);
                           mIsMouseOverGroup = true;
                           if (mContainer != nullptr)
                               mContainer->EmitFocusedSrc(mSourceIndex);
                       });
}

void ModulationDragSource::OnMouseExitGroup(const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "mouse group",
                       [&]
                       {
                           if (mContainer != nullptr)
                               mContainer->EmitFocusedSrc(-1);
                           setMouseCursor(juce::MouseCursor::NormalCursor);
                           mIsMouseOverGroup = false;
                       });
}

void ModulationDragSource::mouseDrag(const juce::MouseEvent& inEvent)
{
    // The first drag event of a gesture starts the delay; later ones do not postpone it.
    if (!mIsDragging)
    {
        if (!isTimerRunning(kStartDragTimer))
            startTimer(kStartDragTimer, kStartDragDelayMs);
    }
    else
        mLastDragPosition = inEvent.getPosition();
    SmartComponent::mouseDrag(inEvent);
}

void ModulationDragSource::timerCallback(int inTimerId)
{
    AtCallbackBoundary(*this, "timer",
                       [&]
                       {
                           if (inTimerId == kStartDragTimer)
                           {
                               juce::Component* dragged = this;
                               if (mDisplay != nullptr)
                               {
                                   if (mShowDisplayCompOnHover)
                                       mDisplay->Hide();
                                   dragged = mDisplay;
                               }
                               // The description carries nothing: receivers look at the dragged component.
                               if (mContainer != nullptr)
                                   mContainer->startDragging(juce::var(juce::String()), dragged, juce::ScaledImage(),
                                                             true);
                               mIsDragging = true;
                               setMouseCursor(juce::MouseCursor::DraggingHandCursor);
                               if (mIsDraggingSignal != nullptr)
                                   (*mIsDraggingSignal)(1);
                               Emit(mStartDragging);
                               if (DestinationEditorBase* editor = GetDestinationEditor())
                                   editor->Hide();
                           }
                           else if (inTimerId == kDraggedOverTimer)
                               Emit(mIsDraggedOverByASource);
                           stopTimer(inTimerId);
                       });
}

void ModulationDragSource::DragEnded()
{
    stopTimer(kStartDragTimer);
    if (!isMouseOver(true) && mContainer != nullptr)
    {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        mContainer->EmitFocusedSrc(-1);
    }
    mIsDragging = false;
}

void ModulationDragSource::mouseUp(const juce::MouseEvent& inEvent)
{
    AtCallbackBoundary(*this, "mouse up",
                       [&]
                       {
                           DragEnded();
                           if (mIsDraggingSignal != nullptr)
                               (*mIsDraggingSignal)(0);
                           Emit(mStopDragging);
                           Button::mouseUp(inEvent);
                           if (mIsMouseOverGroup && mDisplay != nullptr && mShowDisplayCompOnHover)
                               mDisplay->Show();
                       });
}

bool ModulationDragSource::IsDraggedOver(const juce::Component& inComponent) const
{
    if (!mIsDragging)
        return false;
    const juce::Point<int> at = inComponent.getLocalPoint(this, mLastDragPosition);
    return at.x >= 0 && at.y >= 0 && at.x < inComponent.getWidth() && at.y < inComponent.getHeight();
}

bool ModulationDragSource::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return DraggedModulationSource(inDetails) != nullptr;
}

void ModulationDragSource::itemDragEnter(const SourceDetails&)
{
    startTimer(kDraggedOverTimer, kDraggedOverDelayMs);
}

void ModulationDragSource::itemDragExit(const SourceDetails&)
{
    stopTimer(kDraggedOverTimer);
}

} // namespace Velmora::JuceVelmoraLib
