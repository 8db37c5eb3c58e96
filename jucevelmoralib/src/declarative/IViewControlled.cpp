#include "jucevelmoralib/src/declarative/IViewControlled.h"

#include "jucevelmoralib/src/core/Utils/XMLUtils.h"
#include "jucevelmoralib/src/declarative/ParametersAttributes.h"
#include "jucevelmoralib/src/declarative/SShared.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"

#include <algorithm>
#include <cstring>
#include <utility>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/DeclarativeUI/IViewControlled.cpp"

namespace Velmora::DeclarativeUI {

namespace {

// Where the look-ups' misses have always been logged, whatever the layout of this file.
constexpr std::string_view kControlledLogSource = "IViewControlled.cpp";
constexpr int kUnknownIndexLine = 56;
constexpr int kUnknownIdLine = 76;

} // namespace

int32_t DiscreteIndexOf(float inValue, int32_t inCount) noexcept
{
    if (inCount < 1)
        return 0;
    const float scaled = inValue * static_cast<float>(inCount);
    if (!(scaled >= 0.0f))
        return 0;
    return scaled >= static_cast<float>(inCount) ? inCount - 1 : static_cast<int32_t>(scaled);
}

IViewControlled::IViewControlled(IParameterControllerGenerator* inGenerator, const std::vector<uint32_t>& inParamIds,
                                 SmartComponent* inComponent)
    : mGenerator(inGenerator), mComponent(inComponent)
{
    if (!inParamIds.empty())
        InitParamControllers(inParamIds);
    if (mComponent != nullptr)
        mComponent->SetRegisterListener(this);
}

IViewControlled::~IViewControlled()
{
    if (mComponent != nullptr)
        mComponent->SetRegisterListener(nullptr);
}

std::string IViewControlled::ComponentName(std::string_view inWhenNone) const
{
    return mComponent != nullptr ? mComponent->getName().toStdString() : std::string(inWhenNone);
}

void IViewControlled::RecomputeHasControllers() noexcept
{
    mHasControllers = std::any_of(mSlots.begin(), mSlots.end(),
                                  [](const ParamSlot& inSlot) { return inSlot.mController != nullptr; });
}

void IViewControlled::InitParamControllers(const std::vector<uint32_t>& inParamIds)
{
    if (mGenerator == nullptr)
        VELMORA_THROW_FILE("Init failed, ParameterController Generator is null for component " + ComponentName(""));
    if (inParamIds.empty())
        VELMORA_THROW_FILE("Init failed, no param id defined for component" + ComponentName(""));
    bool activated = false;
    for (const uint32_t id : inParamIds)
    {
        ParamSlot& slot = mSlots.emplace_back();
        if (id == kNoParamId)
            continue;
        slot.mParamId = id;
        slot.mActive = !activated;
        activated = true;
        slot.mController = mGenerator->CreateController(id, mComponent, this);
    }
    // Growing the list moved the records: their controllers follow them.
    for (ParamSlot& slot : mSlots)
        if (slot.mController != nullptr && slot.mMidi.GetTarget() == slot.mController.get())
            slot.mController->SetMidiAssignable(&slot.mMidi);
    RecomputeHasControllers();
}

uint32_t IViewControlled::GetParamIdFromIdx(int32_t inIndex) const
{
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mSlots.size())
        return mSlots[static_cast<size_t>(inIndex)].mParamId;
    CLog::GetInstance().LogWithLocation("gui", CLog::kError, kControlledLogSource, kUnknownIndexLine,
                                        "GetParamIdFromIdx", "Cannot find index ", inIndex,
                                        " on the parameter controller list (size:", mSlots.size(), ")");
    return kNoParamId;
}

int32_t IViewControlled::GetParamIdxFromId(uint32_t inParamId) const
{
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i].mParamId == inParamId)
            return static_cast<int32_t>(i);
    CLog::GetInstance().LogWithLocation("gui", CLog::kError, kControlledLogSource, kUnknownIdLine, "GetParamIdxFromId",
                                        "Cannot find param id ", inParamId,
                                        " on the parameter controller list (size:", mSlots.size(), ")");
    return -1;
}

const IViewControlled::ParamSlot* IViewControlled::MainSlot() const noexcept
{
    if (mSlots.empty())
        return nullptr;
    return IsSlotIndex(mMainIndex) ? &mSlots[static_cast<size_t>(mMainIndex)] : &mSlots.front();
}

IParameterController& IViewControlled::GetParamController(uint32_t inParamId)
{
    const ParamSlot* slot = nullptr;
    if (mMainIndex == -1 && inParamId != kNoParamId)
    {
        const auto found = std::find_if(mSlots.begin(), mSlots.end(),
                                        [&](const ParamSlot& inSlot) { return inSlot.mParamId == inParamId; });
        slot = found == mSlots.end() ? nullptr : &*found;
    }
    else
    {
        // A chosen main index that names no slot is reported before the first slot stands in.
        if (mMainIndex != -1 && !IsSlotIndex(mMainIndex))
            GetParamIdFromIdx(mMainIndex);
        slot = MainSlot();
        if (mMainIndex != -1 && slot != nullptr)
            inParamId = slot->mParamId;
    }
    if (slot == nullptr || slot->mController == nullptr)
        VELMORA_THROW_FILE("An IViewControlled does not have its IParameterController param_id " +
                           std::to_string(inParamId));
    return *slot->mController;
}

IParameterController& IViewControlled::GetParamControllerAt(size_t inIndex)
{
    if (inIndex >= mSlots.size())
        VELMORA_THROW_FILE("IViewControlled: out of range ParameterController index " + std::to_string(inIndex));
    if (mSlots[inIndex].mController == nullptr)
        VELMORA_THROW_FILE("IViewControlled: does not have a IParameterController at index " + std::to_string(inIndex));
    return *mSlots[inIndex].mController;
}

MidiAssignable& IViewControlled::GetMidiAssignable(uint32_t inParamId)
{
    if (mSlots.empty())
        VELMORA_THROW_FILE("Calling GetMidiAssignable on IViewControlled \"" + ComponentName("") +
                           "\" with no parameters.");
    for (auto& slot : mSlots)
        if (slot.mParamId == inParamId)
            return slot.mMidi;
    return mSlots.front().mMidi;
}

MidiAssignable& IViewControlled::GetMidiAssignableAt(size_t inIndex)
{
    if (inIndex >= mSlots.size())
        VELMORA_THROW_FILE("IViewControlled: out of range MidiAssignable index " + std::to_string(inIndex));
    return mSlots[inIndex].mMidi;
}

uint32_t IViewControlled::GetMainParamId() const
{
    const ParamSlot* main = MainSlot();
    return main != nullptr ? main->mParamId : kNoParamId;
}

MidiAssignable* IViewControlled::GetLearnRecord(uint32_t inParamId)
{
    if (mSlots.empty() || mComponent == nullptr)
        return nullptr;
    if (!mComponent->isEnabled() && !mComponent->IsReactingToMouseWhenDisabled())
        return nullptr;
    return &GetMidiAssignable(inParamId);
}

void IViewControlled::SetParamActive(int32_t inIndex, bool inActive)
{
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mSlots.size())
        mSlots[static_cast<size_t>(inIndex)].mActive = inActive;
    if (mMainIndex == -1)
        return;
    const auto active =
        std::find_if(mSlots.begin(), mSlots.end(), [](const ParamSlot& inSlot) { return inSlot.mActive; });
    if (active == mSlots.end())
        return;
    mMainIndex = GetParamIdxFromId(active->mParamId);
    OnParamChanged(GetParamIdFromIdx(mMainIndex));
}

void IViewControlled::SetMainParamIndex(int32_t inIndex)
{
    for (auto& slot : mSlots)
        slot.mActive = false;
    SetParamActive(inIndex, true);
    mMainIndex = std::clamp(inIndex, 0, static_cast<int32_t>(mSlots.size()));
    // The clamp keeps the count itself: that index names no slot.
    OnParamChanged(GetParamIdFromIdx(mMainIndex));
}

void IViewControlled::Rebind(ParamSlot& ioSlot, uint32_t inParamId)
{
    ioSlot.mParamId = inParamId;
    if (inParamId == kNoParamId)
    {
        ioSlot.mController.reset();
    }
    else if (ioSlot.mController != nullptr)
    {
        mGenerator->RetargetParameterController(ioSlot.mController.get(), inParamId);
    }
    else
    {
        if (mGenerator == nullptr)
            VELMORA_THROW_FILE("Init failed, ParameterController Generator is null for component " + ComponentName(""));
        ioSlot.mController = mGenerator->CreateController(inParamId, mComponent, this);
    }
    ioSlot.mMidi.AttachTarget(ioSlot.mController.get());
}

void IViewControlled::SetParamIdAt(int32_t inIndex, uint32_t inParamId, bool inNotify)
{
    if (inIndex >= 0 && static_cast<size_t>(inIndex) < mSlots.size())
        Rebind(mSlots[static_cast<size_t>(inIndex)], inParamId);
    RecomputeHasControllers();
    if (inNotify)
    {
        OnParamIdChanged(inIndex, inParamId);
        OnParamChanged(inParamId);
    }
}

void IViewControlled::RecreateParamControllers()
{
    std::vector<uint32_t> ids;
    for (size_t i = 0; i < mSlots.size(); ++i)
    {
        ids.push_back(mSlots[i].mParamId);
        if (mSlots[i].mParamId != kNoParamId)
            OnParamIdChanged(static_cast<int32_t>(i), mSlots[i].mParamId);
    }
    std::sort(ids.begin(), ids.end());
    for (const uint32_t id : ids)
        if (id != kNoParamId)
            OnParamChanged(id);
}

void IViewControlled::OffsetParamIds(int32_t inDelta)
{
    OffsetParamIdsBy([inDelta](size_t) { return inDelta; });
}

void IViewControlled::OffsetParamIdsBy(const std::function<int32_t(size_t)>& inDelta)
{
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i].mParamId != kNoParamId)
            Rebind(mSlots[i], mSlots[i].mParamId + static_cast<uint32_t>(inDelta(i)));
    RecreateParamControllers();
}

void IViewControlled::CheckParamIsDiscrete(uint32_t inParamId)
{
    if (GetParamNbValues(inParamId) >= 1)
        return;
    VELMORA_THROW_FILE("IViewControlled - The parameter " + GetParamName(inParamId) + "(attached to " +
                       ComponentName("None") +
                       ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.");
}

void IViewControlled::CheckParamDiscreteValueCount(uint32_t inParamId, int32_t inExpected)
{
    CheckParamIsDiscrete(inParamId);
    const int32_t count = GetParamNbValues(inParamId);
    if (count == inExpected)
        return;
    VELMORA_THROW_FILE("IViewControlled - The parameter " + GetParamName(inParamId) + "(attached to " +
                       ComponentName("None") + ") have " + std::to_string(count) +
                       " discrete values but this not match to the component nb values (" + std::to_string(inExpected) +
                       ")");
}

uint32_t IViewControlled::GetParamAuxId(uint32_t inParamId)
{
    return GetParamController(inParamId).GetAuxId();
}
std::string IViewControlled::GetParamName(uint32_t inParamId)
{
    return GetParamController(inParamId).GetName();
}
std::string IViewControlled::GetParamDisplayName(uint32_t inParamId)
{
    return GetParamController(inParamId).GetDisplayName();
}
std::string IViewControlled::GetTextForValue(uint32_t inParamId, float inValue)
{
    // With the parameter's display precision, as the host writes it ("0 %" where the mapping has no
    // decimals); decimals from the magnitude for a parameter without one.
    int precision = -1;
    for (const ParamSlot& slot : mSlots)
        if (slot.mParamId == inParamId && slot.mController != nullptr)
        {
            precision = slot.mController->GetPotardMapping().GetPrecision();
            break;
        }
    return MappingTools::FormatValueWithPrecision(inValue, precision);
}

std::string IViewControlled::GetParamValueText(uint32_t inParamId)
{
    return GetParamController(inParamId).GetValueText();
}
const std::string& IViewControlled::GetParamDescription(uint32_t inParamId)
{
    return GetParamController(inParamId).GetTextDescription();
}
std::vector<std::string> IViewControlled::GetParamItems(uint32_t inParamId)
{
    return GetParamController(inParamId).GetItems();
}
std::string IViewControlled::GetParamValueString(uint32_t inParamId)
{
    return std::to_string(GetParamController(inParamId).GetValue());
}
float IViewControlled::GetParamDefaultValue(uint32_t inParamId)
{
    return GetParamController(inParamId).GetDefaultValue();
}
bool IViewControlled::IsParamDiscrete(uint32_t inParamId)
{
    return GetParamController(inParamId).IsDiscrete();
}
int32_t IViewControlled::GetParamNbValues(uint32_t inParamId)
{
    return GetParamController(inParamId).GetItemCount();
}

template <class Read> auto IViewControlled::CollectActive(Read inRead) const
{
    std::vector<decltype(inRead(std::declval<const IParameterController&>()))> values;
    for (const auto& slot : mSlots)
        if (slot.mActive && slot.mController != nullptr)
            values.push_back(inRead(*slot.mController));
    return values;
}

std::vector<std::string> IViewControlled::GetActiveParamNames()
{
    return CollectActive([](const IParameterController& inController) { return inController.GetName(); });
}

std::vector<std::string> IViewControlled::GetActiveValueTexts()
{
    return CollectActive([](const IParameterController& inController) { return inController.GetValueText(); });
}

std::vector<float> IViewControlled::GetActiveValues()
{
    return CollectActive([](const IParameterController& inController) { return inController.GetValue(); });
}

std::string IViewControlled::GetTooltipTitle(uint32_t inParamId)
{
    return mTooltipName.empty() ? GetParamDisplayName(inParamId) : mTooltipName;
}

void IViewControlled::GetParameterInfos(std::vector<ParameterInfo>& outInfos)
{
    outInfos.clear();
    ParameterInfo info;
    IParameterController& main = GetParamController();
    const int32_t mainIndex = mMainIndex >= 0 ? mMainIndex : 0;
    info.mParamId =
        static_cast<size_t>(mainIndex) < mSlots.size() ? mSlots[static_cast<size_t>(mainIndex)].mParamId : kNoParamId;
    info.mTitle = GetTooltipTitle();
    info.mText = GetParamValueText(GetTooltipParamId());
    info.mColour = mTooltipColour;
    info.mValue = std::to_string(main.GetValue());
    info.mName = GetParamName();
    outInfos.push_back(std::move(info));
}

void IViewControlled::GetParameterDescriptionInfos(std::vector<ParameterInfo>& outInfos)
{
    outInfos.clear();
    ParameterInfo info;
    info.mParamId = GetTooltipParamId();
    info.mTitle = GetTooltipTitle();
    info.mText = GetParamDescription(GetTooltipParamId());
    outInfos.push_back(std::move(info));
}

void IViewControlled::SetValue(float inValue, bool inNotify)
{
    for (auto& slot : mSlots)
        if (slot.mActive && slot.mController != nullptr)
            slot.mController->SetValue(inNotify, inValue);
}

void IViewControlled::SetData(const void* inData, size_t inSize, int32_t inFlag)
{
    for (auto& slot : mSlots)
        if (slot.mActive && slot.mController != nullptr)
            slot.mController->SetDataValue(inData, inSize, inFlag != 0);
}

void IViewControlled::SetValueOf(uint32_t inParamId, float inValue, bool inNotify)
{
    GetParamController(inParamId).SetValue(inNotify, inValue);
}

void IViewControlled::SetDataOf(uint32_t inParamId, const void* inData, size_t inSize, int32_t inFlag)
{
    GetParamController(inParamId).SetDataValue(inData, inSize, inFlag != 0);
}

void IViewControlled::SetTextDataOf(uint32_t inParamId, std::string_view inText, int32_t inFlag)
{
    IParameterController& controller = GetParamController(inParamId);
    std::vector<char> block(controller.GetDataSize(), '\0');
    std::memcpy(block.data(), inText.data(), std::min(block.size(), inText.size()));
    controller.SetDataValue(block.data(), block.size(), inFlag != 0);
}

void IViewControlled::SetDiscreteValueOf(uint32_t inParamId, int32_t inStep, bool inNotify)
{
    // No values or one value cannot be divided into steps: both read as 0, never below 0 or above 1.
    const int32_t count = GetParamNbValues(inParamId);
    const float value =
        count <= 1 ? 0.0f : std::clamp(static_cast<float>(inStep) / static_cast<float>(count - 1), 0.0f, 1.0f);
    SetValueOf(inParamId, value, inNotify);
}

void IViewControlled::ResetToDefault(bool inNotify)
{
    for (auto& slot : mSlots)
        if (slot.mController != nullptr)
            slot.mController->SetValue(inNotify, slot.mController->GetDefaultValue());
}

void IViewControlled::InitFromXML(const rapidxml::xml_node<>& inNode, std::string_view inComponentName,
                                  SShared& ioShared, const SParameterAttribute& inAttribute, bool inInitParams)
{
    if (inInitParams && !inAttribute.mParamIds.empty())
    {
        uint32_t previous = 0;
        int32_t chosen = 0;
        if (mSlots.empty())
        {
            InitParamControllers(inAttribute.mParamIds);
        }
        else
        {
            previous = mSlots.front().mParamId;
            for (auto& slot : mSlots)
                if (mGenerator != nullptr)
                    mGenerator->RetargetParameterController(slot.mController.get(), kNoParamId);
            while (!mSlots.empty())
                mSlots.pop_back();
            InitParamControllers(inAttribute.mParamIds);
            chosen = std::max(GetParamIdxFromId(previous), 0);
        }
        for (auto& slot : mSlots)
            slot.mActive = false;
        SetParamActive(chosen, true);
        mMainIndex = std::min(chosen, static_cast<int32_t>(mSlots.size()));
        OnParamChanged(GetParamIdFromIdx(mMainIndex));
        if (mMainIndex == -1)
            VELMORA_THROW_FILE("Default Parameter (" + GetParamName(previous) + ") not found ");
    }
    const rapidxml::xml_node<>* style =
        UIBuilderUtils::GetStyleNode(ioShared, inNode.first_attribute("predefined-style"));
    if (const auto* macro = inNode.first_attribute("macro-param-id"))
    {
        bool internal = false;
        const uint32_t id = ioShared.ResolveParamId(inComponentName, xml_tools::ValueOf(*macro), internal);
        mMacroController = mGenerator != nullptr ? mGenerator->CreateController(id, mComponent, this) : nullptr;
    }
    if (const auto* name = XMLUtils::GetAttribute("param-tooltip-name", &inNode, style))
        mTooltipName = ioShared.BasicShared::SubstituteConstants(xml_tools::ValueOf(*name));
    if (const auto* colour = XMLUtils::GetAttribute("param-tooltip-color", &inNode, style))
        mTooltipColour = ioShared.ParseColour(xml_tools::ValueOf(*colour));
    else
        mTooltipColour = 0x00FFFFFFu;
}

bool IViewControlled::onSmartComponentSignalRegistered(SmartComponent* inComponent, const std::string& inName)
{
    if (mComponent == nullptr || inComponent == nullptr)
        return false;
    // A signal is created once and kept: the registry holds its address for as long as the component.
    if (inName == "ParameterValueChanged")
    {
        if (mValueSignal == nullptr)
            mValueSignal = std::make_unique<boost::signals2::signal<void(double)>>();
        inComponent->RegisterSignal(inName, e_void_double, mValueSignal.get());
        return true;
    }
    if (inName == "ParameterValueChangedWithParamId")
    {
        if (mValueWithIdSignal == nullptr)
            mValueWithIdSignal = std::make_unique<boost::signals2::signal<void(int, float)>>();
        inComponent->RegisterSignal(inName, e_void_int_float, mValueWithIdSignal.get());
        return true;
    }
    if (inName == "DiscreteParameterValueChanged")
    {
        if (mDiscreteSignal == nullptr)
            mDiscreteSignal = std::make_unique<boost::signals2::signal<void(int)>>();
        inComponent->RegisterSignal(inName, e_void_int, mDiscreteSignal.get());
        return true;
    }
    return false;
}

const SlotRow<IViewControlled> IViewControlled::kSlots[] = {
    {"SwitchParam", &IViewControlled::SetMainParamIndex},
    {"ResetParam", &IViewControlled::ResetParam},
    {"SetParamValue", &IViewControlled::SetParamValue},
    {"Parameter_NotifyAll", &IViewControlled::NotifyAllParams},
    {"Parameter_NotifyFirst", &IViewControlled::NotifyFirstParam},
    {"Parameter_NotifyIdx", &IViewControlled::NotifyParamIdx},
    {"SetParamIdForIndex", &IViewControlled::SetParamIdForIndex},
    {"UnselectControllerForAssignment", &IViewControlled::UnselectControllerForAssignment},
    {"SelectControllerForAssignment", &IViewControlled::SelectControllerForAssignment},
};

bool IViewControlled::onSmartComponentSlotRegistered(SmartComponent* inComponent, const std::string& inName)
{
    if (mComponent == nullptr || inComponent == nullptr)
        return false;
    return RegisterSlotNamed(*inComponent, *this, kSlots, inName);
}

// ---- Slots, on the component ----

void IViewControlled::ResetParam(const std::string& /*inText*/)
{
    SetValue(GetParamDefaultValue(), true);
}

void IViewControlled::SetParamValue(double inValue)
{
    SetValue(static_cast<float>(inValue), true);
}

void IViewControlled::NotifyAllParams()
{
    for (auto& slot : mSlots)
        slot.mActive = true;
}

void IViewControlled::NotifyFirstParam()
{
    for (auto& slot : mSlots)
        slot.mActive = false;
    if (!mSlots.empty())
        mSlots.front().mActive = true;
}

void IViewControlled::NotifyParamIdx(int inIndex, int inActive)
{
    SetParamActive(inIndex, inActive != 0);
}

void IViewControlled::SetParamIdForIndex(int inIndex, int inId)
{
    SetParamIdAt(inIndex, static_cast<uint32_t>(inId), true);
}

void IViewControlled::UnselectControllerForAssignment()
{
    for (auto& slot : mSlots)
        if (slot.mController != nullptr)
            slot.mController->SelectForMidiLearn(true, true);
}

void IViewControlled::SelectControllerForAssignment()
{
    for (auto& slot : mSlots)
        if (slot.mController != nullptr)
            slot.mController->SelectForMidiLearn(false, true);
}

} // namespace Velmora::DeclarativeUI
