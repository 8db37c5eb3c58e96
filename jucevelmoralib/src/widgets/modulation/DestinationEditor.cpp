#include "jucevelmoralib/src/widgets/modulation/DestinationEditor.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/GuiActions.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/ZoomableComponent.h"
#include "jucevelmoralib/src/widgets/modulation/ModulationDragTarget.h"
#include "jucevelmoralib/src/widgets/modulation/SourceEditor.h"
#include "jucevelmoralib/src/widgets/sliders/views/SoftBar.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cmath>

namespace Velmora::JuceVelmoraLib {

using namespace DeclarativeUI;

DestinationEditorBase::DestinationEditorBase(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                             SShared& ioShared)
    : IModulationEditor(inNode, inName, ioShared), ISmartComponentListener(inName + "_Listener")
{
    const JuceVelmoraLib::AttributeReader reader(inNode, ioShared);
    const auto* style = reader.GetStyle();
    mOffsetXFromSource = reader.Integer("offset-x-from-source", 0);
    mDestNames = UIBuilderUtils::GetAttributeList(ioShared, "dest-names", &inNode, style, ",");
    mSourceEditorName = reader.Text("source-editor-name");
    UIBuilderUtils::ForEachNode(inNode, ioShared, "content",
                                [&](const rapidxml::xml_node<>& inContent) { BuildDestGroups(inContent, ioShared); });
    RegisterSignal<void(int, int)>("AmountIsHovered", e_void_int_int, &mAmountIsHovered);
    RegisterSignal<void(int, int)>("DestIsEdited", e_void_int_int, &mDestIsEdited);
    RegisterSignal<void(int, int)>("GrouptIsEdited", e_void_int_int, &mGroupIsEdited);
    RegisterSignal<void(int, int)>("DestSwitchModId", e_void_int_int, &mDestSwitchModId);
    if (!mDestNames.empty() && mDestNames.size() < CountOf(mNbDest))
        throw CException("[DestinationEditorBase] dest-names: Must declare " + std::to_string(mNbDest) +
                             " destination names. Only " + std::to_string(mDestNames.size()) +
                             " destination names are declared",
                         "DestinationEditorBase", 30);
    RegisterSlot<void(const std::string&, int)>("SetDestName", e_void_string_int,
                                                [this](const std::string& inText, int inIndex)
                                                {
                                                    if (inIndex < 0 ||
                                                        static_cast<size_t>(inIndex) >= mDestNames.size())
                                                    {
                                                        VLOG("gui", CLog::kError, "[DestinationEditorBase] Slot ",
                                                             "SetDestName", "used with an invalid index ", inIndex);
                                                        return;
                                                    }
                                                    mDestNames[static_cast<size_t>(inIndex)] = inText;
                                                });
}

DestinationEditorBase::~DestinationEditorBase() = default;

void DestinationEditorBase::BuildDestGroups(const rapidxml::xml_node<>& inContent, SShared& ioShared)
{
    const auto& constants = ioShared.GetDoubleConstants();
    uint32_t running = 0;
    UIBuilderUtils::ForEachNode(
        inContent, ioShared, "dest-group",
        [&](const rapidxml::xml_node<>& inGroup)
        {
            const uint32_t id = XMLUtils::GetUnsignedAttribute("id", &inGroup, nullptr, running, constants, 255);
            const std::string name = XMLUtils::GetStringAttribute(ioShared, "name", &inGroup, nullptr, "");
            std::vector<int32_t> dests;
            for (const std::string& item : UIBuilderUtils::GetAttributeList(ioShared, "dests", &inGroup, nullptr, ","))
                dests.push_back(XMLUtils::TruncateToInt32(XMLUtils::EvaluateExpression(ioShared, item)));
            // "dest-from"/"dest-to", then the pairs numbered 2, 3, ... until one is not a range. A range is
            // kept as its two ends, whatever its length.
            std::vector<std::pair<int32_t, int32_t>> ranges;
            for (int pair = 1;; ++pair)
            {
                const std::string suffix = pair == 1 ? "" : std::to_string(pair);
                const int32_t from = XMLUtils::GetIntAttribute("dest-from" + suffix, &inGroup, nullptr, -1, constants,
                                                               XMLUtils::kNoIntMaximum);
                const int32_t to = XMLUtils::GetIntAttribute("dest-to" + suffix, &inGroup, nullptr, -1, constants,
                                                             XMLUtils::kNoIntMaximum);
                if (from < 0 || from >= to)
                    break;
                ranges.emplace_back(from, to);
            }
            const auto group = static_cast<uint8_t>(id);
            mGroupNames[group] = name;
            const int32_t parent =
                XMLUtils::GetIntAttribute("parent", &inGroup, nullptr, -1, constants, XMLUtils::kNoIntMaximum);
            std::set<uint8_t> groups{group};
            if (parent >= 0)
                groups.insert(static_cast<uint8_t>(parent));
            for (const int32_t d : dests)
                mDestGroups[d].insert(groups.begin(), groups.end());
            for (const auto& [from, to] : ranges)
                mDestGroupRanges.push_back({from, to, groups});
            running = id + 1;
        });
}

void DestinationEditorBase::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mRows.clear();
    for (size_t n = 1;; ++n)
    {
        const std::string prefix = name + " Dest " + std::to_string(n);
        SmartComponent* container = GetChild(prefix + " Container");
        if (container == nullptr)
            break;
        DestinationRow row;
        row.container = container;
        row.text = container->GetChild(prefix + " Text", false);
        row.amount = dynamic_cast<SoftBar*>(container->GetChild(prefix + " Amount", false));
        if (row.text == nullptr || row.amount == nullptr)
            throw CException("[DestinationEditorBase] must define a Text component and an Amount Slider",
                             "UpdateAfterChildrenLoading", 54);
        if (auto* button = dynamic_cast<ButtonBase*>(container->GetChild(prefix + " OffOn", false)))
            row.onOff = dynamic_cast<IViewControlled*>(button);
        row.sidechainSource = dynamic_cast<IViewControlled*>(container->GetChild(prefix + " Sidechain Source", false));
        row.sidechainAmount = dynamic_cast<SoftBar*>(container->GetChild(prefix + " Sidechain Amount", false));
        row.sidechainAmountBorder = container->GetChild(prefix + " Sidechain Amount Border", false);
        row.amount->AddListener(this);
        if (auto* source = dynamic_cast<SmartComponent*>(row.sidechainSource))
            source->AddListener(this);
        mRows.push_back(row);
    }
    mSourceOnOffView = dynamic_cast<IViewControlled*>(GetChild(name + " OffOn"));
    mZoomables.clear();
    CollectDescendants(*this, mZoomables);
    if (mDestNames.size() != CountOf(mNbDest))
        throw CException("[DestinationEditorBase] wrong number of destination names defined " +
                             std::to_string(mDestNames.size()) + " (param) vs " + std::to_string(mNbDest) +
                             " (gui attribute)",
                         "UpdateAfterChildrenLoading", 70);
}

void DestinationEditorBase::InitAfterAllGUILoaded(SShared& ioShared)
{
    IModulationEditor::InitAfterAllGUILoaded(ioShared);
    const auto found = ioShared.GetComponents().find(mSourceEditorName);
    mSourceEditor = found == ioShared.GetComponents().end() ? nullptr : dynamic_cast<SourceEditorBase*>(found->second);
}

SourceEditorBase* DestinationEditorBase::GetSourceEditor() const
{
    return mSourceEditor.getComponent();
}

void DestinationEditorBase::Refresh()
{
    if (mRows.empty())
        return;
    mModulations = GetModulationsOfSource(mOwnerIndex);
    if (mModulations.empty())
    {
        Hide();
        return;
    }
    if (mModulations.size() > mRows.size())
        mModulations.resize(mRows.size());
    for (size_t i = 0; i < mModulations.size(); ++i)
    {
        const DestinationModulation& modulation = mModulations[i];
        const DestinationRow& row = mRows[i];
        row.container->setVisible(true);
        row.text->SetText(modulation.destName);
        row.text->RepaintPaintArea();
        row.amount->SetParamIdAt(0, static_cast<uint32_t>(modulation.amountParamId), true);
        if (row.onOff != nullptr && modulation.activationParamId != -1)
            row.onOff->SetParamIdAt(0, static_cast<uint32_t>(modulation.activationParamId), true);
        if (row.sidechainSource != nullptr && row.sidechainAmount != nullptr)
        {
            row.sidechainSource->SetParamIdAt(0, static_cast<uint32_t>(modulation.sidechainSourceParamId), true);
            row.sidechainAmount->SetParamIdAt(0, static_cast<uint32_t>(modulation.sidechainAmountParamId), true);
            UpdateSidechainDisplay(row);
        }
    }
    if (mSourceOnOffView != nullptr)
        if (const uint32_t id = GetSourceOnOffParamId(mOwnerIndex); id != IViewControlled::kNoParamId)
            mSourceOnOffView->SetParamIdAt(0, id, true);
    for (size_t i = mModulations.size(); i < mRows.size(); ++i)
        mRows[i].container->setVisible(false);
    int x = mOwnerBounds.getX() + static_cast<int>(GetScale() * static_cast<float>(mOffsetXFromSource));
    if (x < 0)
        x = 0;
    else if (const juce::Component* parent = getParentComponent())
        x = std::min(x, parent->getWidth() - getWidth());
    setTopLeftPosition(x, mOwnerBounds.getBottom());
    for (ZoomableComponent* zoomable : mZoomables)
        zoomable->ScrollToTarget();
    Show();
}

std::set<uint8_t> DestinationEditorBase::GroupsOf(int32_t inDest) const
{
    std::set<uint8_t> groups;
    if (const auto found = mDestGroups.find(inDest); found != mDestGroups.end())
        groups = found->second;
    for (const DestGroupRange& range : mDestGroupRanges)
        if (range.mFrom <= inDest && inDest <= range.mTo)
            groups.insert(range.mGroups.begin(), range.mGroups.end());
    return groups;
}

void DestinationEditorBase::EmitGroupsOf(int32_t inDest, int inFlag)
{
    for (const uint8_t group : GroupsOf(inDest))
        mGroupIsEdited(inFlag, group);
}

void DestinationEditorBase::ShowOnDestDisplays(const DestinationModulation& inModulation)
{
    if (SourceEditorBase* editor = GetSourceEditor())
        editor->UpdateDestDisplays(inModulation.destIndex, static_cast<uint8_t>(mOwnerIndex),
                                   static_cast<uint32_t>(inModulation.amountParamId));
}

void DestinationEditorBase::EndDestDisplays(const DestinationModulation& inModulation)
{
    SourceEditorBase* editor = GetSourceEditor();
    if (editor == nullptr)
        return;
    const auto found = editor->mDestsByIndex.find(inModulation.destIndex);
    if (found != editor->mDestsByIndex.end())
        for (ModulationDragDest* dest : found->second)
            dest->EndAssignDisplay();
}

void DestinationEditorBase::setVisible(bool inVisible)
{
    if (inVisible)
        for (const DestinationModulation& modulation : mModulations)
        {
            mDestIsEdited(1, modulation.destIndex);
            mDestSwitchModId(modulation.amountParamId, modulation.destIndex);
            EmitGroupsOf(modulation.destIndex, 1);
        }
    else
    {
        for (size_t d = 0; d < CountOf(mNbDest); ++d)
            mDestIsEdited(0, static_cast<int>(d));
        for (const auto& group : mGroupNames)
            mGroupIsEdited(0, group.first);
    }
    for (const DestinationModulation& modulation : mModulations)
        mAmountIsHovered(0, modulation.destIndex);
    for (const DestinationModulation& modulation : mModulations)
        inVisible ? ShowOnDestDisplays(modulation) : EndDestDisplays(modulation);
    IModulationEditor::setVisible(inVisible);
}

void DestinationEditorBase::AmountHovered(SmartComponent* inSlider, bool inOn)
{
    for (const auto& group : mGroupNames)
        mGroupIsEdited(0, group.first);
    for (size_t i = 0; i < mModulations.size() && i < mRows.size(); ++i)
    {
        const DestinationModulation& modulation = mModulations[i];
        if (mRows[i].amount == inSlider)
        {
            mAmountIsHovered(inOn ? 1 : 0, modulation.destIndex);
            EmitGroupsOf(modulation.destIndex, 1);
            inOn ? ShowOnDestDisplays(modulation) : EndDestDisplays(modulation);
        }
        else
            EndDestDisplays(modulation);
    }
}

void DestinationEditorBase::onSmartComponentMouseEnter(SmartComponent* inComponent, const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "amount hover",
                       [&]
                       {
                           if (dynamic_cast<SoftBar*>(inComponent) != nullptr)
                               AmountHovered(inComponent, true);
                       });
}

void DestinationEditorBase::onSmartComponentMouseExit(SmartComponent* inComponent, const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "amount hover",
                       [&]
                       {
                           if (dynamic_cast<SoftBar*>(inComponent) != nullptr)
                               AmountHovered(inComponent, false);
                       });
}

void DestinationEditorBase::onSmartComponentMouseDrag(SmartComponent* inComponent, const juce::MouseEvent&)
{
    AtCallbackBoundary(*this, "sidechain source",
                       [&]
                       {
                           if (dynamic_cast<SoftBar*>(inComponent) != nullptr)
                               return;
                           for (size_t i = 0; i < mModulations.size() && i < mRows.size(); ++i)
                               if (dynamic_cast<SmartComponent*>(mRows[i].sidechainSource) == inComponent)
                                   UpdateSidechainDisplay(mRows[i]);
                       });
}

void DestinationEditorBase::onSmartComponentDoubleClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    onSmartComponentMouseDrag(inComponent, inEvent);
}

void DestinationEditorBase::UpdateSidechainDisplay(const DestinationRow& inRow)
{
    if (inRow.sidechainSource == nullptr || inRow.sidechainAmount == nullptr)
        return;
    // A row bound to no sidechain parameter has nothing to show.
    const IParameterController* selector =
        ControllerOf(*inRow.sidechainSource, inRow.sidechainSource->GetMainParamId());
    const float value = selector != nullptr ? selector->GetValue() : 0.0f;
    const bool shown = value > 0.0f;
    inRow.sidechainAmount->setVisible(shown);
    if (inRow.sidechainAmountBorder != nullptr)
        inRow.sidechainAmountBorder->setVisible(shown);
    SourceEditorBase* editor = GetSourceEditor();
    if (editor == nullptr || selector == nullptr)
        return;
    const int32_t count = selector->GetItemCount();
    const int32_t source =
        count < 1 ? -1 : std::clamp(static_cast<int32_t>(value * static_cast<float>(count)), 0, count - 1) - 1;
    if (source < 0 || static_cast<size_t>(source) >= editor->mSrcColors.size())
        return;
    const juce::Colour colour = editor->mSrcColors[static_cast<size_t>(source)];
    inRow.sidechainAmount->GetNormalDrawable().GetForeground().SetColour(colour);
    inRow.sidechainAmount->RepaintPaintArea();
    if (inRow.sidechainAmountBorder != nullptr)
    {
        inRow.sidechainAmountBorder->GetBorderPart().SetColour(colour);
        inRow.sidechainAmountBorder->RepaintPaintArea();
    }
}

// ---- Slots ----

DestinationEditorWithSlots::DestinationEditorWithSlots(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                       SShared& ioShared, const SParameterAttribute& inParams)
    : DestinationEditorBase(inNode, inName, ioShared),
      ModulationSlotsParamController(ioShared.GetParameterControllerGenerator(), this, inParams, mNbDest, mNbSrc,
                                     mSrcLimit)
{
    mNbDest = static_cast<int32_t>(DestCount());
}

DestinationEditorWithSlots::~DestinationEditorWithSlots() = default;

std::unique_ptr<DestinationEditorWithSlots> DestinationEditorWithSlots::Create(const rapidxml::xml_node<>& inNode,
                                                                               const std::string& inName,
                                                                               SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<DestinationEditorWithSlots>(inNode, inName, ioShared, params);
}

std::vector<DestinationModulation> DestinationEditorWithSlots::GetModulationsOfSource(uint32_t inSource)
{
    std::vector<DestinationModulation> modulations;
    CollectAssignments();
    for (const SlotAssignment& assignment : GetAssignments())
    {
        if (assignment.mSource != static_cast<int32_t>(inSource))
            continue;
        const auto slot = static_cast<uint32_t>(assignment.mSlot);
        const auto dest = static_cast<uint32_t>(assignment.mDest);
        DestinationModulation modulation;
        modulation.amountParamId = static_cast<int32_t>(GetAmountParamId(slot, dest));
        modulation.activationParamId = static_cast<int32_t>(GetActivationParamId(slot, dest));
        modulation.destIndex = assignment.mDest;
        modulation.destName = dest < mDestNames.size() ? mDestNames[dest] : std::string();
        modulations.push_back(std::move(modulation));
    }
    return modulations;
}

// ---- Matrix ----

DestinationEditorWithMatrix::DestinationEditorWithMatrix(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                                         SShared& ioShared, const SParameterAttribute& inParams)
    : DestinationEditorBase(inNode, inName, ioShared),
      ModulationMatrixParamController(ioShared.GetParameterControllerGenerator(), this, inParams, mNbDest, mNbSrc)
{
    mNbDest = static_cast<int32_t>(DestCount());
    if (const IParameterController* names = ControllerOf(*this, IdAt(kDestNames)))
        mDestNames = names->GetItems();
}

DestinationEditorWithMatrix::~DestinationEditorWithMatrix() = default;

std::unique_ptr<DestinationEditorWithMatrix> DestinationEditorWithMatrix::Create(const rapidxml::xml_node<>& inNode,
                                                                                 const std::string& inName,
                                                                                 SShared& ioShared)
{
    const SParameterAttribute params = ReadParametersAttributes(inNode, inName, ioShared, "param");
    return std::make_unique<DestinationEditorWithMatrix>(inNode, inName, ioShared, params);
}

void DestinationEditorWithMatrix::SetWidgetAttributes(const XmlNode* inNode, const XmlNode* inStyle, SShared& ioShared)
{
    DestinationEditorBase::SetWidgetAttributes(inNode, inStyle, ioShared);
    if (inNode == nullptr ||
        !JuceVelmoraLib::AttributeReader(*inNode, inStyle, ioShared).Flag("allow-hiding-dests", false))
        return;
    mHiddenDests.resize(DestCount(), 0);
    RegisterSlot<void(int, int)>("HideDest", e_void_int_int,
                                 [this](int inIndex, int inFlag)
                                 {
                                     if (inIndex < 0 || static_cast<size_t>(inIndex) >= mHiddenDests.size())
                                     {
                                         VLOG("gui", CLog::kError,
                                              "[DestinationEditorWithMatrix] Slot HideDest used "
                                              "with an invalid index ",
                                              inIndex);
                                         return;
                                     }
                                     mHiddenDests[static_cast<size_t>(inIndex)] = static_cast<uint8_t>(inFlag & 0xFF);
                                 });
}

std::vector<DestinationModulation> DestinationEditorWithMatrix::GetModulationsOfSource(uint32_t inSource)
{
    std::vector<DestinationModulation> modulations;
    for (uint32_t d = 0; d < DestCount(); ++d)
    {
        if (!mHiddenDests.empty() && d < mHiddenDests.size() && mHiddenDests[d] != 0)
            continue;
        const uint32_t amount = GetAmountParamId(inSource, d);
        // No cell to read: nothing to list.
        if (amount == kNoParamId || IsNeutralAmount(ReadAmount(amount)))
            continue;
        DestinationModulation modulation;
        modulation.amountParamId = static_cast<int32_t>(amount);
        modulation.activationParamId = static_cast<int32_t>(GetActivationParamId(inSource, d));
        modulation.destIndex = static_cast<int32_t>(d);
        modulation.destName = d < mDestNames.size() ? mDestNames[d] : std::string();
        modulations.push_back(std::move(modulation));
    }
    return modulations;
}

} // namespace Velmora::JuceVelmoraLib
