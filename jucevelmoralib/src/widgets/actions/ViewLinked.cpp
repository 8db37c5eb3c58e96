#include "jucevelmoralib/src/widgets/actions/ViewLinked.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/AttributeReader.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"
#include "jucevelmoralib/src/widgets/actions/ActionSupport.h"
#include "jucevelmoralib/src/widgets/buttons/ButtonControlled.h"

#include "Params/Undo/IUndoSystem.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/actions/ViewLinked.cpp"

namespace Velmora::JuceVelmoraLib {

namespace {

using XmlNode = rapidxml::xml_node<>;
using DeclarativeUI::IParameterController;
using xml_tools::ValueOf;
constexpr std::string_view kSource = VELMORA_LOCATION;

void RequireNode(const XmlNode* inNode)
{
    if (inNode == nullptr)
        throw std::runtime_error("Rapid xml node must not be null : " + std::string(kSource) + " " +
                                 std::to_string(__LINE__));
}

bool StartsUnlinked(const AttributeReader& inReader)
{
    const auto* attribute = inReader.Find("start-as-unlinked");
    return attribute != nullptr &&
           xml_tools::AttributeValueToBool(ValueOf(*attribute), "view_linked", "start-as-unlinked");
}

} // namespace

const DeclarativeUI::SlotRow<ViewLinked> ViewLinked::kSlots[] = {
    {"CheckLink", &ViewLinked::CheckLink},
    {"Parameter_NotifyIdx", &ViewLinked::NotifyParamIdx},
    {"ToggleLinkedViewActive", &ViewLinked::ToggleLinkedViewActive},
};

ViewLinked::ViewLinked(const std::string& inName, IPresetManager& ioPresetManager,
                       DeclarativeUI::IParameterControllerGenerator* inGenerator,
                       const std::vector<uint32_t>& inParamIds, SynchronousMode inMode)
    : ISmartComponentListener(inName),
      IViewControlled(inGenerator, inParamIds, nullptr),
      mParamIds(inParamIds),
      mPresetManager(ioPresetManager),
      mMode(inMode)
{
    using namespace DeclarativeUI;
    RegisterSignal<void(int)>("IsLinkedAlready", e_void_int, &mIsLinkedAlready);
    DeclarativeUI::RegisterSlots(*this, kSlots);
    for (size_t i = 0; i < GetParamSlots().size(); ++i)
        SetParamActive(static_cast<int32_t>(i), true);
}

// ---- Slots ----

void ViewLinked::CheckLink(int inIndex, int inState)
{
    if (mIgnoreUpdatesCondition && inIndex == mConditionIdx)
        mIgnoringUpdates = inState != 0;
}

void ViewLinked::NotifyParamIdx(int inIndex, int inActive)
{
    SetParamActive(inIndex, inActive > 0);
}

void ViewLinked::ToggleLinkedViewActive(int inValue)
{
    SetLinked(inValue);
}

ViewLinked::SynchronousMode ViewLinked::GetSynchronousModeFromXml(const AttributeReader& inReader)
{
    const auto* mode = inReader.Find("mode");
    if (mode == nullptr)
        return kNotified;
    const std::string_view text = ValueOf(*mode);
    if (text == "notified")
        return kNotified;
    if (text == "increasing")
        return kIncreasing;
    if (text == "discrete-increasing")
        return kDiscreteIncreasing;
    throw CException("Unknown mode " + std::string(text) + " for ViewLinked", "GetSynchronousModeFromXml", 179);
}

void ViewLinked::CreateVL(ViewLinked& ioLinked, const AttributeReader& inReader, bool inStartUnlinked)
{
    ioLinked.SetLinked(inStartUnlinked ? 0 : 1);
    if (const auto* affinity = inReader.Find("link-affinity"))
    {
        const std::string_view text = ValueOf(*affinity);
        if (text == "min")
            ioLinked.mAffinity = kMin;
        else if (text == "max")
            ioLinked.mAffinity = kMax;
        else if (text == "reset")
            ioLinked.mAffinity = kReset;
        else
            throw CException("Unknown affinity " + std::string(text) + " for ViewLinked", "CreateVL", 215);
    }
    if (ioLinked.mMode == kDiscreteIncreasing)
        for (const auto& slot : ioLinked.GetParamSlots())
            if (slot.mController == nullptr || !slot.mController->IsDiscrete())
                throw CException("Trying to use the discrete inscreasing mode with non discrete parameters", "CreateVL",
                                 223);
    if (const auto* resets = inReader.Find("rst-on-unlink"))
    {
        ioLinked.mResettable.assign(ioLinked.mParamIds.size(), 0);
        for (const std::string& piece : SplitString(ValueOf(*resets), ";", SplitMode::WholeSeparator))
        {
            // Each piece as atoi reads it.
            const int index = CNumber<int>::Ato(piece);
            if (index < 0 || static_cast<size_t>(index) >= ioLinked.mParamIds.size())
                throw CException("[ViewLinked] Resettable idx bigger than param list size.", "CreateVL", 238);
            ioLinked.mResettable[static_cast<size_t>(index)] = 1;
        }
    }
    if (const auto* condition = inReader.Find("ignore-updates-condition"))
    {
        // Both as atoi reads them.
        const int value = xml_tools::AttributeAto<int>(*condition);
        const auto* index = inReader.Find("idx");
        if (index == nullptr)
            throw CException("[ViewLinked] " + ioLinked.GetListenerName() +
                                 " have ignore-updates-condition attribute set to 1 but no idx is set. ",
                             kSource, 255);
        ioLinked.mIgnoreUpdatesCondition = value == 1;
        ioLinked.mConditionIdx = xml_tools::AttributeAto<int>(*index);
    }
}

std::unique_ptr<ViewLinked> ViewLinked::Create(const XmlNode* inNode, const std::string& inName,
                                               IPresetManager& ioPresetManager, DeclarativeUI::SShared& ioShared)
{
    RequireNode(inNode);
    const AttributeReader reader(inNode, ioShared, false);
    const SynchronousMode mode = GetSynchronousModeFromXml(reader);
    const bool unlinked = StartsUnlinked(reader);
    const auto params = DeclarativeUI::ReadParametersAttributes(*inNode, inName, ioShared, "param");
    auto linked = std::make_unique<ViewLinked>(inName, ioPresetManager, ioShared.GetParameterControllerGenerator(),
                                               ActionSupport::ParamIdsOf(params), mode);
    CreateVL(*linked, reader, unlinked);
    return linked;
}

std::unique_ptr<ViewLinkedControlled> ViewLinkedControlled::Create(const XmlNode* inNode, const std::string& inName,
                                                                   IPresetManager& ioPresetManager,
                                                                   DeclarativeUI::SShared& ioShared)
{
    RequireNode(inNode);
    const AttributeReader reader(inNode, ioShared, false);
    const auto params = DeclarativeUI::ReadParametersAttributes(*inNode, inName, ioShared, "param");
    std::vector<uint32_t> ids = params.mParamIds;
    const uint32_t control = params.mParamId;
    if (!ids.empty() && ids.front() == control)
        throw std::runtime_error("ViewLinkedControlled requires a paramId");
    ids.push_back(control);
    const SynchronousMode mode = GetSynchronousModeFromXml(reader);
    const bool unlinked = StartsUnlinked(reader);
    auto linked = std::make_unique<ViewLinkedControlled>(inName, ioPresetManager,
                                                         ioShared.GetParameterControllerGenerator(), ids, mode);
    std::erase(linked->mParamIds, control);
    // Known before the link is first set, so that no linked id is taken for it meanwhile.
    linked->mControlParamId = control;
    CreateVL(*linked, reader, unlinked);
    return linked;
}

void ViewLinked::OnParamChanged(uint32_t inParamId)
{
    if (!mLinked || (mIgnoreUpdatesCondition && mIgnoringUpdates) || mBusy || mPresetManager.IsPresetLoading())
        return;
    mBusy = true;
    const int32_t idx = GetParamIdxFromId(inParamId);
    VLOG("gui", CLog::kInfo, "Update view for param ", inParamId, ", (idx:", idx, ") on component ", GetListenerName());
    const auto& slots = GetParamSlots();
    if (idx >= 0 && static_cast<size_t>(idx) < slots.size() && slots[static_cast<size_t>(idx)].mActive &&
        slots[static_cast<size_t>(idx)].mController != nullptr)
    {
        IParameterController& changed = *slots[static_cast<size_t>(idx)].mController;
        const float v = changed.GetValue();
        const int32_t s = DiscreteIndexOf(v, changed.GetItemCount());
        for (size_t i = 0; i < mParamIds.size(); ++i)
        {
            const auto position = static_cast<int32_t>(i);
            const uint32_t b = GetParamIdFromIdx(position);
            if (b == kNoParamId || slots[i].mController == nullptr)
                continue;
            IParameterController& other = *slots[i].mController;
            const float current = other.GetValue();
            switch (mMode)
            {
            case kNotified:
                if (position != idx && slots[i].mActive && current != v)
                    SetValueOf(b, v, true);
                break;
            case kIncreasing:
                if ((position > idx && current < v) || (position < idx && current > v))
                    SetValueOf(b, v, true);
                break;
            case kDiscreteIncreasing:
            {
                const int32_t n = other.GetItemCount();
                const int32_t index = DiscreteIndexOf(current, n);
                const float h = n <= 0 ? 0.0f : std::clamp(static_cast<float>(s) / static_cast<float>(n), 0.0f, 1.0f);
                if ((position > idx && index < s) || (position < idx && index > s))
                    SetValueOf(b, h, true);
                break;
            }
            default:
                break;
            }
        }
    }
    mBusy = false;
}

void ViewLinked::SetLinked(int inValue)
{
    const bool linked = inValue > 0;
    if (linked == mLinked)
        return;
    mLinked = linked;
    if (!linked)
        for (size_t i = 0; i < mResettable.size() && i < mParamIds.size(); ++i)
            if (mResettable[i] == 1)
                SetValueOf(mParamIds[i], GetParamController(mParamIds[i]).GetDefaultValue(), false);
    switch (mAffinity)
    {
    case kReset:
        for (const uint32_t id : mParamIds)
            SetValueOf(id, GetParamController(id).GetDefaultValue(), true);
        break;
    case kMin:
    case kMax:
    {
        std::vector<std::pair<uint32_t, float>> order;
        for (const uint32_t id : mParamIds)
            order.emplace_back(id, GetParamController(id).GetValue());
        std::sort(order.begin(), order.end(),
                  [this](const auto& inA, const auto& inB)
                  { return mAffinity == kMin ? inA.second < inB.second : inA.second > inB.second; });
        for (const auto& entry : order)
            OnParamChanged(entry.first);
        break;
    }
    default:
        // The copy: a parameter's change may rebind nothing here, but the list stays ours.
        for (const uint32_t id : std::vector<uint32_t>(mParamIds))
            OnParamChanged(id);
        break;
    }
    if (mIgnoreUpdatesCondition)
        mIsLinkedAlready(mConditionIdx);
}

void ViewLinkedControlled::OnParamChanged(uint32_t inParamId)
{
    if (mBusy)
        return;
    if (inParamId != mControlParamId)
    {
        ViewLinked::OnParamChanged(inParamId);
        return;
    }
    if (IUndoSystem* undo = mPresetManager.GetUndoSystem())
        undo->SetTransactionFlag(false);
    SetLinked(GetParamController(mControlParamId).GetValue() > 0.0f ? 1 : 0);
}

} // namespace Velmora::JuceVelmoraLib
