#include "jucevelmoralib/src/widgets/modulation/ModulationDragTarget.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/modulation/SourceEditor.h"
#include "jucevelmoralib/src/widgets/sliders/features/FeedbackFeatures.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

namespace {

juce::Component& RequireOwner(SmartComponent* inOwner)
{
    if (inOwner == nullptr)
        throw CException("[ModulationDragDest] The owner is not allowed to be null", "ModulationDragDest", 13);
    return *inOwner;
}

} // namespace

ModulationDragDest::ModulationDragDest(SmartComponent* inOwner, const rapidxml::xml_node<>& inNode, SShared& ioShared)
    : MouseEnterGroup(RequireOwner(inOwner)), mOwner(inOwner), mShared(&ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    mDestIndex = reader.Unsigned("dest-index", 0);
    XMLUtils::RequireAttribute("source-editor-name", &inNode, style);
    mSourceEditorName = reader.Text("source-editor-name");
}

ModulationDragDest::~ModulationDragDest()
{
    if (SourceEditorBase* editor = GetSourceEditor())
    {
        auto found = editor->mDestsByIndex.find(static_cast<int32_t>(mDestIndex));
        if (found != editor->mDestsByIndex.end())
            std::erase(found->second, this);
        if (editor->mOwner == this)
            editor->mOwner = nullptr;
    }
}

SourceEditorBase* ModulationDragDest::GetSourceEditor() const
{
    return mSourceEditor.getComponent();
}

void ModulationDragDest::InitSourceEditorRef(SShared& ioShared)
{
    const auto found = ioShared.GetComponents().find(mSourceEditorName);
    if (found == ioShared.GetComponents().end())
    {
        VLOG_AT("gui", CLog::kWarning, "[ModulationDragDest] Source Editor Component not found in the map");
        mSourceEditor = nullptr;
    }
    else
        mSourceEditor = dynamic_cast<SourceEditorBase*>(found->second);
    mModulationDisplays.clear();
    CollectDescendants(*mOwner, mModulationDisplays);
    if (mModulationDisplays.empty())
        return;
    for (WithModulationDisplay* display : mModulationDisplays)
        display->SetDestIndex(mDestIndex);
    if (SourceEditorBase* editor = GetSourceEditor())
        editor->mDestsByIndex[static_cast<int32_t>(mDestIndex)].push_back(this);
}

juce::Rectangle<int> ModulationDragDest::GetBoundsInEditor() const
{
    const SourceEditorBase* editor = GetSourceEditor();
    const juce::Component* editorParent = editor != nullptr ? editor->getParentComponent() : nullptr;
    const juce::Component* ownParent = mOwner->getParentComponent();
    if (editorParent == nullptr || ownParent == nullptr)
        return mOwner->getBounds();
    return editorParent->getLocalArea(ownParent, mOwner->getBounds());
}

void ModulationDragDest::EndAssignDisplay()
{
    for (WithModulationDisplay* display : mModulationDisplays)
        display->SetAssigning(false);
}

void ModulationDragDest::OnMouseEnterGroup(const juce::MouseEvent&)
{
    AtCallbackBoundary(*mOwner, "mouse group",
                       [&]
                       {
                           if (SourceEditorBase* editor = GetSourceEditor())
                               editor->OwnerEntered(*this);
                           mIsMouseOverGroup = true;
                       });
}

void ModulationDragDest::OnMouseExitGroup(const juce::MouseEvent&)
{
    AtCallbackBoundary(*mOwner, "mouse group",
                       [&]
                       {
                           if (SourceEditorBase* editor = GetSourceEditor())
                               editor->OwnerLeft();
                           mIsMouseOverGroup = false;
                       });
}

bool ModulationDragDest::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return DraggedModulationSource(inDetails) != nullptr;
}

void ModulationDragDest::itemDragEnter(const SourceDetails& inDetails)
{
    AtCallbackBoundary(*mOwner, "drag enter",
                       [&]
                       {
                           const IDragSource* source = DraggedModulationSource(inDetails);
                           SourceEditorBase* editor = GetSourceEditor();
                           if (source == nullptr || editor == nullptr)
                               return;
                           const uint8_t dragged = source->GetSourceIndex();
                           editor->SetOwner(*this);
                           editor->mIsDraggingOverDest = true;
                           editor->mDraggedSrc = dragged;
                           editor->RebuildEntries();
                           if (editor->CanAssignSource(dragged))
                           {
                               editor->mPendingModulation = editor->PreviewModulation(dragged, mDestIndex);
                               if (!editor->mPendingModulation && !editor->HasPerEntryWidgets())
                                   return;
                           }
                           editor->Refresh();
                       });
}

void ModulationDragDest::itemDragExit(const SourceDetails& inDetails)
{
    AtCallbackBoundary(*mOwner, "drag exit",
                       [&]
                       {
                           const IDragSource* source = DraggedModulationSource(inDetails);
                           SourceEditorBase* editor = GetSourceEditor();
                           if (source == nullptr || editor == nullptr)
                               return;
                           const bool ontoEditor = editor->HasPerEntryWidgets() && source->IsDraggedOver(*editor);
                           if (editor->mPendingModulation)
                           {
                               editor->RemovePreview(*editor->mPendingModulation);
                               editor->mPendingModulation.reset();
                           }
                           editor->mAssignMode = ontoEditor;
                           editor->Refresh();
                           if (!ontoEditor)
                           {
                               editor->EndDestinationAssignDisplay();
                               editor->Hide();
                           }
                       });
}

void ModulationDragDest::itemDropped(const SourceDetails& inDetails)
{
    AtCallbackBoundary(*mOwner, "drop",
                       [&]
                       {
                           SourceEditorBase* editor = GetSourceEditor();
                           if (DraggedModulationSource(inDetails) == nullptr || editor == nullptr)
                               return;
                           editor->mIsDraggingOverDest = false;
                           editor->mAssignMode = false;
                           // The previewed modulation stays as the new assignment.
                           editor->mPendingModulation.reset();
                           editor->Refresh();
                           editor->EndDestinationAssignDisplay();
                       });
}

ModulationDragDestComponent::ModulationDragDestComponent(const std::string& inName, const rapidxml::xml_node<>& inNode,
                                                         SShared& ioShared)
    : SmartComponent(inName), ModulationDragDest(this, inNode, ioShared)
{
}

ModulationDragDestComponent::~ModulationDragDestComponent() = default;

bool ModulationDragDestComponent::RegisterSignalImpl(const std::string& inName)
{
    if (inName != "MouseIsOverGroup")
        return SmartComponent::RegisterSignalImpl(inName);
    if (mMouseIsOverGroup == nullptr)
        mMouseIsOverGroup = std::make_unique<boost::signals2::signal<void(int)>>();
    RegisterSignal<void(int)>(inName, e_void_int, mMouseIsOverGroup.get());
    return true;
}

void ModulationDragDestComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    InitSourceEditorRef(ioShared);
}

void ModulationDragDestComponent::OnMouseEnterGroup(const juce::MouseEvent& inEvent)
{
    ModulationDragDest::OnMouseEnterGroup(inEvent);
    if (mMouseIsOverGroup != nullptr)
        (*mMouseIsOverGroup)(1);
}

void ModulationDragDestComponent::OnMouseExitGroup(const juce::MouseEvent& inEvent)
{
    ModulationDragDest::OnMouseExitGroup(inEvent);
    if (mMouseIsOverGroup != nullptr)
        (*mMouseIsOverGroup)(0);
}

std::unique_ptr<SmartComponent> CreateModulationDragTarget(const rapidxml::xml_node<>& inNode,
                                                           const std::string& inName, SShared& ioShared)
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const std::string view = reader.Text("view", "button");
    const int32_t delay = reader.Integer("timer-delay", 300);
    if (view == "button")
    {
        auto target = std::make_unique<ModulationDragTargetT<Button>>(delay, inName, true);
        target->SetToggleAttributes(Button::GetToggleAttribute(inNode, ioShared));
        return target;
    }
    if (view == "smartcomponent")
        return std::make_unique<ModulationDragTargetT<SmartComponent>>(delay, inName);
    if (view == "smartcomponentmousegroup")
        return std::make_unique<ModulationDragTargetT<SmartComponentMouseGroup>>(delay, inName);
    throw CException("[ModulationDragTarget] Unsupported view: " + view +
                         ". You might need to implement it in ModulationDragTarget file first.",
                     "Create", 25);
}

} // namespace Velmora::JuceVelmoraLib
