#include "jucevelmoralib/src/widgets/modulation/ModulationEditor.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragSource.h"

#include "basictools/CException.h"
#include "basictools/InputLimits.h"

#include <limits>
#include <string>

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

ModulationEditorAttributes::ModulationEditorAttributes(const rapidxml::xml_node<>& inNode, SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    const auto& constants = ioShared.GetDoubleConstants();
    mNbSrc = XMLUtils::GetIntAttribute("nb-src", &inNode, style, -1, constants, XMLUtils::kNoIntMaximum);
    // Absent, it is the number of sources (itself possibly absent).
    const uint32_t limit = reader.Unsigned("src-limit", static_cast<uint32_t>(mNbSrc));
    // All ones stands for an absent count; any other must fit the signed count it is kept in.
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    if (limit != XMLUtils::kNoUnsignedMaximum && limit > static_cast<uint32_t>(kLargest))
        throw CException(InputLimits::LimitRefusal("attribute src-limit", limit, kLargest),
                         "ModulationEditorAttributes", __LINE__);
    mSrcLimit = limit == XMLUtils::kNoUnsignedMaximum ? -1 : static_cast<int32_t>(limit);
    mNbDest = XMLUtils::GetIntAttribute("nb-dest", &inNode, style, -1, constants, XMLUtils::kNoIntMaximum);
}

IDragSource* DraggedModulationSource(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    return dynamic_cast<IDragSource*>(inDetails.sourceComponent.get());
}

IModulationEditor::IModulationEditor(const rapidxml::xml_node<>& inNode, const std::string& inName, SShared& ioShared)
    : ModulationEditorAttributes(inNode, ioShared),
      OpenGLRenderedSmartComponent(inName),
      MouseEnterGroup(static_cast<juce::Component&>(*this))
{
}

IModulationEditor::~IModulationEditor()
{
    stopTimer(kShowTimer);
    stopTimer(kHideTimer);
}

bool IModulationEditor::RegisterSignalImpl(const std::string& inName)
{
    if (inName != kOwnerChanged)
        return SmartComponent::RegisterSignalImpl(inName);
    if (mOwnerChanged == nullptr)
        mOwnerChanged = std::make_unique<boost::signals2::signal<void()>>();
    RegisterSignal<void()>(inName, e_void_void, mOwnerChanged.get());
    return true;
}

bool IModulationEditor::IsOwnerOrEditorHovered() const
{
    return (mOwner != nullptr && mOwner->IsMouseOverGroup()) || IsMouseOver();
}

void IModulationEditor::timerCallback(int inTimerId)
{
    AtCallbackBoundary(*this, "timer",
                       [&]
                       {
                           if (inTimerId == kShowTimer)
                           {
                               stopTimer(kShowTimer);
                               if (mOwner != nullptr && IsOwnerOrEditorHovered())
                                   Refresh();
                           }
                           else if (inTimerId == kHideTimer)
                           {
                               stopTimer(kHideTimer);
                               if (!IsOwnerOrEditorHovered() && isVisible())
                                   Hide();
                           }
                       });
}

void IModulationEditor::OnMouseEnterGroup(const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "mouse group",
                       [&]
                       {
                           mIsMouseInGroup = true;
                           Show();
                       });
}

void IModulationEditor::OnMouseExitGroup(const juce::MouseEvent& inEvent)
{
    AtCallbackBoundary(*this, "mouse group",
                       [&]
                       {
                           mIsMouseInGroup = false;
                           const juce::Point<int> inParent = inEvent.getPosition() + getPosition();
                           // Back onto the owner: the owner's own protocol takes over.
                           if (mOwnerBounds.contains(inParent))
                               return;
                           stopTimer(kShowTimer);
                           startTimer(kHideTimer, kOwnerDelayMs);
                       });
}

void IModulationEditor::SetOwner(OwnerComp& inOwner)
{
    mOwner = &inOwner;
    mOwnerIndex = inOwner.GetIndex();
    mOwnerBounds = inOwner.GetBoundsInEditor();
}

void IModulationEditor::OwnerEntered(OwnerComp& inOwner)
{
    stopTimer(kHideTimer);
    if (mOwner != &inOwner)
    {
        Hide();
        if (mOwnerChanged != nullptr)
            (*mOwnerChanged)();
    }
    SetOwner(inOwner);
    startTimer(kShowTimer, kOwnerDelayMs);
}

void IModulationEditor::OwnerLeft()
{
    stopTimer(kShowTimer);
    startTimer(kHideTimer, kOwnerDelayMs);
}

DraggableModulationContainer::DraggableModulationContainer(const std::string& inName) : SmartComponent(inName)
{
    RegisterSignal<void(int)>("FocusedSrc", e_void_int, &mFocusedSrc);
}

DraggableModulationContainer::~DraggableModulationContainer() = default;

void DraggableModulationContainer::UpdateAfterChildrenLoading()
{
    std::vector<ModulationDragSource*> sources;
    CollectSmartDescendants(*this, sources);
    for (ModulationDragSource* source : sources)
        source->SetContainer(this);
}

void DraggableModulationContainer::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    AtCallbackBoundary(*this, "drag end",
                       [&]
                       {
                           if (IDragSource* source = DraggedModulationSource(inDetails))
                               source->DragEnded();
                       });
}

} // namespace Velmora::JuceVelmoraLib
