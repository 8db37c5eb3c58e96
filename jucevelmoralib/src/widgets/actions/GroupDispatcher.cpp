#include "jucevelmoralib/src/widgets/actions/GroupDispatcher.h"

#include "jucevelmoralib/src/core/DeclarativeUI/UIBuilderUtils.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <string_view>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/GroupDispatcher.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using XmlNode = rapidxml::xml_node<>;
using DeclarativeUI::IParameterController;
using DeclarativeUI::SmartComponent;
using xml_tools::NameOf;
using xml_tools::ValueOf;

} // namespace

// ---- Group dispatcher ----

std::unique_ptr<GroupDispatcher> GroupDispatcher::Create(const XmlNode& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    std::vector<uint32_t> ids;
    std::vector<Node> nodes;
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        if (NameOf(*child) != "node")
            continue;
        const std::string nodeName = AttributeReader(child, ioShared, false).Text("name");
        const auto params = DeclarativeUI::ReadParametersAttributes(*child, inName, ioShared, "param");
        const std::vector<uint32_t> nodeIds = ActionSupport::ParamIdsOf(params);
        if (nodeIds.empty() || nodeIds.front() == kNoParamId)
            VELMORA_THROW_FILE("[Group Dispatcher] " + inName + " : The node " + nodeName +
                               " does not have a parameter ");
        std::vector<SmartComponent*> components;
        for (const XmlNode* item = child->first_node(); item != nullptr; item = item->next_sibling())
        {
            if (NameOf(*item) != "component")
                continue;
            const std::string name = AttributeReader(item, ioShared, false).Text("name");
            const auto found = ioShared.GetComponents().find(name);
            if (found == ioShared.GetComponents().end() || found->second == nullptr)
                VELMORA_THROW_FILE("[Group Dispatcher] " + inName + " : Child component " + name + " of node " +
                                   nodeName + " does not exist.");
            components.push_back(found->second);
        }
        nodes.emplace_back(nodeIds.front(), std::move(components));
        ids.push_back(nodeIds.front());
    }
    return std::make_unique<GroupDispatcher>(inName, ioShared.GetParameterControllerGenerator(), std::move(ids),
                                             std::move(nodes));
}

GroupDispatcher::GroupDispatcher(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                 std::vector<uint32_t> inParamIds, std::vector<Node> inNodes)
    : ISmartComponentListener(inName), IViewControlled(inGenerator, inParamIds, nullptr), mNodes(std::move(inNodes))
{
    using namespace DeclarativeUI;
    for (auto& node : mNodes)
        for (SmartComponent* component : node.second)
            component->AddListener(this);
    // Every node's parameter drives the dispatcher, not only the first.
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
    RegisterSignal<void(int, int)>("GroupChanged", e_void_int_int, &mGroupChanged);
    RegisterSignal<void(int)>("SelectGroup", e_void_int, &mSelectGroup);
    RegisterSignal<void(int)>("GroupIsNonEmpty", e_void_int, &mGroupIsNonEmpty);
    RegisterSignal<void(int)>("GroupIsEmpty", e_void_int, &mGroupIsEmpty);
    RegisterSlot<void(int)>("CurrentGroupNumberChanged", e_void_int, [this](int inGroup) { SetCurrentGroup(inGroup); });
    RegisterSlot<void()>("ClearGroup", e_void_void, [this] { ClearGroup(mCurrentGroup); });
    RegisterSlot<void(int)>("ClearGroupInt", e_void_int, [this](int inGroup) { ClearGroup(inGroup); });
    RegisterSlot<void(int)>("EditModeChanged", e_void_int, [this](int inOn) { SetEditMode(inOn); });
    RegisterSlot<void(int)>("RefreshGroup", e_void_int, [this](int inNode) { RefreshGroup(inNode); });
    RegisterSlot<void()>("RefreshEmptyness", e_void_void, [this] { RefreshEmptyness(); });
}

int32_t GroupDispatcher::GroupOf(size_t inNode)
{
    IParameterController& controller = GetParamController(mNodes.at(inNode).first);
    return DiscreteIndexOf(controller.GetValue(), controller.GetItemCount());
}

void GroupDispatcher::SetLook(SmartComponent& ioComponent, uint32_t inColour, float inDashLength)
{
    auto& border = ioComponent.GetBorderPart();
    const juce::Colour colour(inColour);
    if (!border.HasOwnColour() || border.GetColour() != colour)
        border.SetColour(colour);
    if (border.GetDashLength() != inDashLength)
        border.SetDashLength(inDashLength);
    ioComponent.RepaintPaintArea();
}

void GroupDispatcher::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent&)
{
    if (inComponent == nullptr)
        return;
    // A failure (a group outside 0..4) is logged and goes no further.
    Guarded("click",
            [&]
            {
                const std::string name = inComponent->getName().toStdString();
                for (size_t i = 0; i < mNodes.size(); ++i)
                {
                    const auto& components = mNodes[i].second;
                    if (std::none_of(components.begin(), components.end(),
                                     [&](SmartComponent* inOther)
                                     { return inOther != nullptr && inOther->getName().toStdString() == name; }))
                        continue;
                    const int32_t before = GroupOf(i);
                    SetDiscreteValueOf(mNodes[i].first, before == mCurrentGroup ? 0 : mCurrentGroup, true);
                    const int32_t now = GroupOf(i);
                    if (mGroupCounts.at(static_cast<size_t>(now))++ == 0)
                        mGroupIsNonEmpty(now);
                    if (before >= 1 && before <= 4 && --mGroupCounts.at(static_cast<size_t>(before)) == 0)
                        mGroupIsEmpty(before);
                    return;
                }
            });
}

std::string GroupDispatcher::GuardOwnerName() const
{
    return GetListenerName();
}

void GroupDispatcher::onSmartComponentDeleted(SmartComponent* inComponent)
{
    for (auto& node : mNodes)
        std::erase(node.second, inComponent);
}

void GroupDispatcher::OnParamChanged(uint32_t inParamId)
{
    Guarded("parameter change", [&] { UpdateFromParam(inParamId); });
}

void GroupDispatcher::UpdateFromParam(uint32_t inParamId)
{
    const auto node =
        std::find_if(mNodes.begin(), mNodes.end(), [&](const Node& inNode) { return inNode.first == inParamId; });
    if (node == mNodes.end())
        return;
    const auto index = static_cast<size_t>(node - mNodes.begin());
    const int32_t group = GroupOf(index);
    for (SmartComponent* component : node->second)
    {
        if (group >= 1 && group <= 4)
            SetLook(*component, kGroupColours[static_cast<size_t>(group - 1)], mGroupedDashLength);
        else if (group == 0)
            SetLook(*component, mEditMode ? kUngroupedEditColour : kUngroupedColour, mUngroupedDashLength);
    }
    mGroupChanged(static_cast<int>(index), group);
    RefreshEmptyness();
}

void GroupDispatcher::RefreshEmptyness()
{
    for (size_t group = 1; group <= 4; ++group)
        mGroupCounts[group] = 0;
    for (size_t i = 0; i < mNodes.size(); ++i)
        ++mGroupCounts.at(static_cast<size_t>(GroupOf(i)));
    for (int group = 1; group <= 4; ++group)
    {
        if (mGroupCounts[static_cast<size_t>(group)] > 0)
            mGroupIsNonEmpty(group);
        else
            mGroupIsEmpty(group);
    }
}

void GroupDispatcher::RefreshComponents()
{
    for (size_t i = 0; i < mNodes.size(); ++i)
    {
        const int32_t group = GroupOf(i);
        for (SmartComponent* component : mNodes[i].second)
        {
            component->setEnabled(mEditMode);
            component->setInterceptsMouseClicks(mEditMode, !mEditMode);
            if (group == 0)
                SetLook(*component, mEditMode ? kUngroupedEditColour : kUngroupedColour, mUngroupedDashLength);
            else
                SetLook(*component, component->GetBorderPart().GetColour().getARGB(), mGroupedDashLength);
        }
    }
}

void GroupDispatcher::SetCurrentGroup(int inGroup)
{
    mCurrentGroup = inGroup;
    RefreshComponents();
}

void GroupDispatcher::ClearGroup(int inGroup)
{
    for (size_t i = 0; i < mNodes.size(); ++i)
        if (GroupOf(i) == inGroup)
            SetDiscreteValueOf(mNodes[i].first, 0, true);
    mGroupCounts.at(static_cast<size_t>(inGroup)) = 0;
    mGroupIsEmpty(inGroup);
    mSelectGroup(0);
}

void GroupDispatcher::SetEditMode(int inOn)
{
    mEditMode = inOn != 0;
    if (!mEditMode)
        RefreshComponents();
}

void GroupDispatcher::RefreshGroup(int inNode)
{
    if (inNode >= 0 && static_cast<size_t>(inNode) < mNodes.size())
        mGroupChanged(inNode, GroupOf(static_cast<size_t>(inNode)));
}

// ---- View-linked group ----

std::unique_ptr<ViewLinkedGroup> ViewLinkedGroup::Create(const XmlNode& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    auto linked = std::make_unique<ViewLinkedGroup>(inName, ioShared.GetParameterControllerGenerator(),
                                                    ActionSupport::ParamIdsOf(params));
    const AttributeReader reader(inNode, ioShared);
    if (reader.Raw("mode") == "offset")
    {
        linked->mMode = kOffset;
        for (const auto& [id, group] : linked->mGroups)
            linked->mLastValues.emplace_back(id, linked->GetParamController(id).GetValue());
    }
    const std::string key = reader.Raw("suspend-link");
    linked->mSuspendKey = key == "alt" ? kAlt : key == "ctrlcmd" ? kCommand : key == "shift" ? kShift : kNoKey;
    return linked;
}

ViewLinkedGroup::ViewLinkedGroup(const std::string& inName, DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                 std::vector<uint32_t> inParamIds)
    : ISmartComponentListener(inName), IViewControlled(inGenerator, inParamIds, nullptr)
{
    using namespace DeclarativeUI;
    for (const uint32_t id : inParamIds)
        mGroups.emplace_back(id, 0u);
    RegisterSlot<void(int, int)>("ChangeGroupValue", e_void_int_int,
                                 [this](int inIndex, int inGroup) { SetGroup(inIndex, inGroup); });
    RegisterSlot<void(int)>("SuspendLinks", e_void_int, [this](int inOn) { mSuspended = inOn > 0; });
}

void ViewLinkedGroup::SetGroup(int inIndex, int inGroup)
{
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mGroups.size())
        mGroups[static_cast<size_t>(inIndex)].second = static_cast<uint32_t>(inGroup);
}

bool ViewLinkedGroup::IsSuspendKeyHeld() const
{
    const juce::ModifierKeys keys = juce::ModifierKeys::currentModifiers;
    switch (mSuspendKey)
    {
    case kAlt:
        return keys.isAltDown();
    case kCommand:
        return keys.isCommandDown();
    case kShift:
        return keys.isShiftDown();
    default:
        return false;
    }
}

void ViewLinkedGroup::OnParamChanged(uint32_t inParamId)
{
    if (mBusy)
        return;
    mBusy = true;
    const auto self =
        std::find_if(mGroups.begin(), mGroups.end(), [&](const auto& inEntry) { return inEntry.first == inParamId; });
    if (self != mGroups.end())
    {
        const uint32_t group = self->second;
        const float current = GetParamController(inParamId).GetValue();
        float change = current;
        if (mMode == kOffset)
        {
            change = 0.0f;
            const auto last = std::find_if(mLastValues.begin(), mLastValues.end(),
                                           [&](const auto& inEntry) { return inEntry.first == inParamId; });
            if (last != mLastValues.end() && last->second != current)
            {
                change = last->second - current;
                last->second = current;
            }
        }
        if (!mSuspended && !IsSuspendKeyHeld() && group != 0)
        {
            for (size_t i = 0; i < mGroups.size(); ++i)
            {
                const auto [id, memberGroup] = mGroups[i];
                if (memberGroup != group)
                    continue;
                if (mMode == kCopy)
                {
                    // A zero change in copy mode is a leader set to 0: the others follow to 0.
                    if (GetParamController(id).GetValue() != change)
                        SetValueOf(id, change, true);
                }
                else if (change != 0.0f && id != inParamId && i < mLastValues.size())
                {
                    float& last = mLastValues[i].second;
                    last -= change;
                    SetValueOf(id, std::clamp(last, 0.0f, 1.0f), true);
                }
            }
        }
    }
    mBusy = false;
}

// ---- Unison and polyphony constrainer ----

std::unique_ptr<UnisonPolyConstrainer> UnisonPolyConstrainer::Create(const XmlNode& inNode, const std::string& inName,
                                                                     IPresetManager* inPresetManager,
                                                                     DeclarativeUI::SShared& ioShared)
{
    const auto params = DeclarativeUI::ReadParametersAttributes(inNode, inName, ioShared, "param");
    const std::vector<uint32_t> ids = ActionSupport::ParamIdsOf(params);
    if (ids.size() < 4 || std::find(ids.begin(), ids.begin() + 4, kNoParamId) != ids.begin() + 4)
        VELMORA_THROW_FILE("[UnisonPolyConstrainer] " + inName +
                           " needs four parameters: poly mode, unison voices, polyphony and unison switch.");
    auto constrainer = std::make_unique<UnisonPolyConstrainer>(inName, ioShared.GetParameterControllerGenerator(), ids,
                                                               inPresetManager);
    constrainer->ReadUnisonVoiceCounts();
    const AttributeReader reader(&inNode, ioShared, false);
    constrainer->mInvertPolyMode = reader.Flag("invert-poly-mode", false);
    if (const auto* list = reader.Find("poly-voices"))
    {
        const std::string_view text = ValueOf(*list);
        // An empty list has no largest value to divide.
        if (std::all_of(text.begin(), text.end(),
                        [](char inChar) { return std::isspace(static_cast<unsigned char>(inChar)); }))
            VELMORA_THROW_FILE("[UnisonPolyConstrainer] " + inName +
                               " : poly-voices must list at least one polyphony value.");
        constrainer->mPolyValues.clear();
        for (const std::string& piece : SplitString(text, ",", SplitMode::WholeSeparator))
            // Each piece as atoi reads it.
            constrainer->mPolyValues.push_back(CNumber<int32_t>::Ato(piece));
    }
    std::sort(constrainer->mPolyValues.begin(), constrainer->mPolyValues.end());
    return constrainer;
}

UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& inName,
                                             DeclarativeUI::IParameterControllerGenerator* inGenerator,
                                             const std::vector<uint32_t>& inParamIds, IPresetManager* inPresetManager)
    : ISmartComponentListener(inName),
      IViewControlled(inGenerator, inParamIds, nullptr),
      mPresetManager(inPresetManager)
{
    for (size_t i = 0; i < mIds.size() && i < inParamIds.size(); ++i)
        mIds[i] = inParamIds[i];
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
    RegisterSignal<void(int, int)>("DisableItem", DeclarativeUI::e_void_int_int, &mDisableItem);
}

void UnisonPolyConstrainer::ReadUnisonVoiceCounts()
{
    IParameterController& voices = GetParamController(mIds[kUnisonVoices]);
    if (!voices.IsDiscrete())
        VELMORA_THROW_FILE("[UnisonPolyConstrainer] Unison voices parameter must be discrete.");
    const std::vector<std::string> texts = voices.GetItems();
    if (static_cast<int32_t>(texts.size()) != voices.GetItemCount())
        VELMORA_THROW_FILE("[UnisonPolyConstrainer] Unison voices list must have as many elements as unison voices "
                           "parameters discrete values.");
    mUnisonVoiceCounts.clear();
    for (const std::string& text : texts)
    {
        // std::stoi: the number an item text starts with ("2 voices" is 2), none when it does not
        // start with one or it does not fit.
        const auto read = CNumber<int32_t>::Strto(text).Checked();
        if (!read)
        {
            VELMORA_THROW_FILE(
                "[UnisonPolyConstrainer] Error converting unison voices parameter list to number, ensure "
                "strings can be cast to integers.");
        }
        const int32_t count = *read;
        // The largest polyphony is divided by the count.
        if (count < 1)
            VELMORA_THROW_FILE("[UnisonPolyConstrainer] Unison voices must be at least 1, found " + text + ".");
        mUnisonVoiceCounts.push_back(count);
    }
}

bool UnisonPolyConstrainer::IsLoading() const
{
    return mPresetManager != nullptr && mPresetManager->IsLoading();
}

void UnisonPolyConstrainer::WritePolyphonyIndex(size_t inIndex)
{
    const size_t n = mPolyValues.size();
    const float value = n <= 1 ? 0.0f : static_cast<float>(inIndex) / static_cast<float>(n - 1);
    SetValueOf(mIds[kPolyphony], value, false);
}

void UnisonPolyConstrainer::OnParamChanged(uint32_t inParamId)
{
    IParameterController* controller = nullptr;
    if (const int32_t index = GetParamIdxFromId(inParamId); index >= 0)
        controller = GetParamSlots()[static_cast<size_t>(index)].mController.get();
    if (controller == nullptr)
        return;
    const float value = controller->GetValue();
    const int32_t step = DiscreteIndexOf(value, controller->GetItemCount());
    bool unisonChanged = false;
    if (inParamId == mIds[kPolyMode])
        mPolyModeOn = mInvertPolyMode ? value < 0.5f : value > 0.0f;
    if (inParamId == mIds[kPolyphony])
    {
        // A polyphony with more values than the list is held to the list.
        const size_t position = std::min(static_cast<size_t>(std::max(step, 0)), mPolyValues.size() - 1);
        mCurrentPoly = mSavedPoly = mPolyValues[position];
        mRestoreBlocked = false;
    }
    const bool loading = IsLoading();
    if (inParamId == mIds[kUnisonVoices] || inParamId == mIds[kUnisonSwitch])
    {
        if (inParamId == mIds[kUnisonVoices])
        {
            mUnisonVoices = mUnisonVoiceCounts.empty()
                                ? 1
                                : mUnisonVoiceCounts[std::min(static_cast<size_t>(std::max(step, 0)),
                                                              mUnisonVoiceCounts.size() - 1)];
            mUnisonActive = mUnisonVoices != 1;
        }
        else
        {
            mUnisonActive = value > 0.5f;
        }
        unisonChanged = !loading;
        if (!mUnisonActive && !loading && !mRestoreBlocked && mCurrentPoly != mSavedPoly)
        {
            mCurrentPoly = mSavedPoly;
            const auto found = std::find(mPolyValues.begin(), mPolyValues.end(), mSavedPoly);
            WritePolyphonyIndex(found == mPolyValues.end() ? mPolyValues.size() - 1
                                                           : static_cast<size_t>(found - mPolyValues.begin()));
        }
    }
    if (!loading && (unisonChanged || mPolyModeOn))
        ApplyLimit();
}

void UnisonPolyConstrainer::ApplyLimit()
{
    const size_t n = mPolyValues.size();
    int32_t limit = mPolyValues.back() / std::max(mUnisonVoices, 1);
    size_t index = n - 1;
    if (limit < mPolyValues.front())
    {
        // Below the smallest value the smallest is what is left, not the largest.
        index = 0;
        limit = mPolyValues.front();
    }
    else
    {
        for (size_t k = 0; k + 1 < n; ++k)
            if (mPolyValues[k] <= limit && limit < mPolyValues[k + 1])
            {
                index = k;
                limit = mPolyValues[k];
                break;
            }
    }
    if (mUnisonActive && mCurrentPoly > limit)
    {
        mSavedPoly = mCurrentPoly;
        mCurrentPoly = limit;
        WritePolyphonyIndex(index);
    }
    for (size_t j = 0; j < n; ++j)
        mDisableItem(static_cast<int>(j), mUnisonActive && j > index ? 1 : 0);
}

} // namespace Velmora::JuceVelmoraLib
