#include "GUI/JucedGuiParamController.h"

#include "GUI/GuiValueText.h"
#include "Macros/ParamMappingMgr.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ItemList.h"
#include "Params/ParamListenerRegistry.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/mapping/MappingDisplay.h"
#include "jucevelmoralib/src/declarative/IViewControlled.h"
#include "jucevelmoralib/src/declarative/MidiAssignable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

constexpr size_t kMidiAssignmentChangedSize = 24;
// The identifier at byte 0, then the two 32-bit words of the assignment.
constexpr size_t kMidiAssignmentChangedRead = 12;
// The identifier at byte 0, then the flag word.
constexpr size_t kMacroAssignedChangedSize = 8;

// The float of a reserved value: a data value counts as 0.
float FloatOf(const ParamValue& inValue)
{
    return inValue.TryGetFloat().value_or(0.0f);
}

// A parameter identifier carried as a float; -1 when it is none or not a number.
int64_t SelectedIdOf(const ParamValue& inValue)
{
    const std::optional<float> value = inValue.TryGetFloat();
    if (!value || !std::isfinite(*value))
        return -1;
    return static_cast<int64_t>(*value);
}

// The size rule of the reserved data values: a wrong length is logged; the fields are read only
// when the value holds them.
bool HoldsFields(const ParamValue& inValue, std::string_view inName, ParamId inParamId, size_t inExpected,
                 size_t inRead)
{
    const size_t size = inValue.IsData() ? inValue.GetSize() : 0;
    if (size != inExpected)
        VLOG("gui", CLog::kError, inName, " data value size is wrong for param :", inParamId, ", is ", size,
             " should be :", inExpected);
    return size >= inRead;
}

} // namespace

JucedGuiParamController::JucedGuiParamController(BaseController& ioController, ParamId inParamId, uint64_t inOwnerToken,
                                                 DeclarativeUI::IViewControlled* inWidget,
                                                 const ParamDescriptor* inDescriptor, ParamMappingMgr* inMacroManager)
    : GuiParamController(ioController, inParamId, inWidget),
      mParamId(inParamId),
      mOwnerToken(inOwnerToken),
      mMacroManager(inMacroManager)
{
    Bind(inParamId, inDescriptor);
    UpdateReservedListeners(true);
}

JucedGuiParamController::~JucedGuiParamController()
{
    UpdateReservedListeners(false);
}

void JucedGuiParamController::SetParamIdAndDescriptor(ParamId inParamId, const ParamDescriptor* inDescriptor)
{
    mParamId = inParamId;
    Bind(inParamId, inDescriptor);
}

void JucedGuiParamController::Bind(ParamId inParamId, const ParamDescriptor* inDescriptor)
{
    mDescriptor = inDescriptor != nullptr ? inDescriptor : &mController.GetParamDescriptor(inParamId);
    mSet = nullptr;
    // An identifier beyond the slots has no instrument, and so no set.
    const ParameterDescriptors* set =
        InstrumentParamDescArray::GetInstance().Find(mController.GetSlotInstrumentId(SlotOf(inParamId)));
    if (set != nullptr && set->FindDescriptor(LocalIdOf(inParamId)) == mDescriptor)
    {
        mSet = set;
        mLocalId = LocalIdOf(inParamId);
    }
}

const ParamDescriptor& JucedGuiParamController::Descriptor() const noexcept
{
    if (mSet != nullptr)
        if (const ParamDescriptor* descriptor = mSet->FindDescriptor(mLocalId))
            return *descriptor;
    return *mDescriptor;
}

void JucedGuiParamController::UpdateReservedListeners(bool inAdd)
{
    if (!inAdd)
    {
        for (const ParamId id : mReservedIds)
            if (ParamListenerRegistry* registry = GetRegistryOf(id))
                registry->RemoveListener(id, *this);
        mReservedIds.clear();
        return;
    }
    // A reserved parameter that is this controller's own is followed through its own registration
    // already, which removes it at the end.
    const auto follow = [&](std::optional<ParamId> inId)
    {
        if (!inId || *inId == mParamId)
            return;
        mController.AddParamListener(*inId, this);
        mReservedIds.push_back(*inId);
    };
    const auto internal = [&](uint32_t inIndex) { follow(mController.GetReservedInternalParamId(inIndex, 0)); };
    const auto instrument = [&](uint32_t inIndex) { follow(mController.GetReservedInstrumentParamId(inIndex, 0)); };
    const bool midi = IsMidiAssignable();
    const bool mapping = IsMappable() || IsMacroAssignable();
    if (midi || mapping)
        internal(MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment);
    if (midi)
    {
        internal(MandatoryInternal::kParamIdMidiAssignmentChanged);
        internal(MandatoryInternal::kMidiAssign);
    }
    if (mapping)
    {
        instrument(ReservedInternal::kMapAssignModeOn);
        instrument(ReservedInternal::kCurrentMapAssignTargetParamId);
        instrument(ReservedInternal::kMacroAssignedParamIdChanged);
    }
    if (IsParamTransferTarget())
        instrument(ReservedInternal::kParamTransferAssignModeOn);
}

//--- Queries ----------------------------------------------------------------------------------

float JucedGuiParamController::GetValue() const
{
    return mController.GetParamInterface(mParamId).GetValue().GetFloat();
}

DeclarativeUI::IParameterController::DataView JucedGuiParamController::GetDataValue() const
{
    const ParamValue& value = mController.GetParamInterface(mParamId).GetValue();
    return {value.GetBytes(), value.GetSize()};
}

std::string JucedGuiParamController::GetStringValue() const
{
    const ParamValue& value = mController.GetParamInterface(mParamId).GetValue();
    if (!value.IsData() || value.GetSize() == 0)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(value.GetBytes());
    return std::string(bytes, strnlen(bytes, value.GetSize()));
}

int32_t JucedGuiParamController::GetItemCount() const
{
    return Descriptor().mItemList != nullptr ? static_cast<int32_t>(Descriptor().mItemList->mTexts.size()) : 0;
}

int32_t JucedGuiParamController::GetIndex() const
{
    const int32_t count = GetItemCount();
    if (count < 1)
        return 0;
    const float scaled = std::clamp(GetValue() * static_cast<float>(count), 0.0f, static_cast<float>(count - 1));
    return scaled == scaled ? static_cast<int32_t>(scaled) : 0;
}

float JucedGuiParamController::GetDisplayValue() const
{
    if (IsDiscrete())
        return static_cast<float>(GetIndex());
    return MappingTools::ToMapped(Descriptor().mMapping, GetValue());
}

float JucedGuiParamController::GetDefaultValue() const
{
    return Descriptor().mDefaultValue.TryGetFloat().value_or(0.0f);
}

std::string JucedGuiParamController::GetValueText() const
{
    std::function<std::string(float)> textOf;
    if (mWidget != nullptr)
        // The widget writes the value as shown (through the mapping, 1200 for a cutoff of 1.2 kHz),
        // which the unit then converts; the items are picked by the normalised value.
        textOf = [&](float /*inNormalized*/) { return mWidget->GetTextForValue(mParamId, GetDisplayValue()); };
    return FormatGuiValueText(GetItems(), GetValue(), textOf, Descriptor().mUnit);
}

std::string JucedGuiParamController::GetTextForShownValue(float inShownValue, int inPrecision) const
{
    const auto textOf = [&](float /*inValue*/)
    { return MappingTools::FormatValueWithPrecision(inShownValue, inPrecision); };
    return FormatGuiValueText({}, inShownValue, textOf, Descriptor().mUnit);
}

std::vector<std::string> JucedGuiParamController::GetItems() const
{
    return Descriptor().mItemList != nullptr ? Descriptor().mItemList->mTexts : std::vector<std::string>{};
}

bool JucedGuiParamController::IsMidiAssignable() const
{
    return (Descriptor().mBehaviourFlags & BehaviourFlag::kMidiAssignable) != 0;
}

bool JucedGuiParamController::IsMappable() const
{
    return Descriptor().IsMappingSource();
}

bool JucedGuiParamController::IsMacroAssignable() const
{
    return (Descriptor().mHostFlags & HostFlag::kCanAutomate) != 0 && Descriptor().mNbMappings < 2;
}

bool JucedGuiParamController::IsParamTransferTarget() const
{
    return (Descriptor().mBehaviourFlags & BehaviourFlag::kParamTransferTarget) != 0;
}

bool JucedGuiParamController::IsNotMeterValue() const
{
    return (Descriptor().mHostFlags & HostFlag::kIsMeterValue) == 0;
}

bool JucedGuiParamController::IsBypass() const
{
    return (Descriptor().mHostFlags & HostFlag::kIsBypass) != 0;
}

bool JucedGuiParamController::IsAudioSamplePath() const
{
    return (Descriptor().mBehaviourFlags & BehaviourFlag::kAudioSamplePath) != 0;
}

bool JucedGuiParamController::IsAudioSampleObject() const
{
    return (Descriptor().mBehaviourFlags & BehaviourFlag::kAudioSampleObject) != 0;
}

//--- Gestures and writes ------------------------------------------------------------------------

bool JucedGuiParamController::BeginEdit()
{
    mController.BeginEdit(mEditSource, mParamId);
    mController.NotifyGuiParamEditStarted(mParamId, mOwnerToken);
    return true;
}

bool JucedGuiParamController::EndEdit()
{
    mController.EndEdit(mEditSource, mParamId);
    mController.NotifyGuiParamEditEnded(mParamId, mOwnerToken);
    return true;
}

void JucedGuiParamController::NotifyWritten()
{
    mController.NotifyGuiParamValueChanged(mParamId, mOwnerToken);
    ForwardValueChanged(mParamId);
}

void JucedGuiParamController::SetValue(bool inNotify, float inValue)
{
    VLOG("gui", CLog::kInfo, "Gui change to ", inValue, " - update value for parameter ", Descriptor().mName,
         " id:", mParamId);
    // The one place a widget's value is made fit for the host and the engine.
    const std::optional<float> cleaned = DeclarativeUI::ToParameterValue(inValue);
    if (!cleaned)
    {
        VLOG("gui", CLog::kWarning, "Gui change refused, not a finite value: ", inValue, " for parameter ",
             Descriptor().mName, " id:", mParamId);
        return;
    }
    ParamValue value(*cleaned);
    mController.SetParamValue(mEditSource, mParamId, value);
    if (inNotify)
        NotifyWritten();
}

void JucedGuiParamController::SetDataValue(const void* inData, size_t inSize, bool inNotify)
{
    ParamValue value(inData, inSize);
    mController.SetParamValue(mEditSource, mParamId, value);
    if (inNotify)
        NotifyWritten();
}

bool JucedGuiParamController::SelectForMidiLearn(bool inRemove, bool inSwitch)
{
    const bool mapAssignOn = IsMapAssignModeOn();
    const bool hasLearnTarget = mMidiState != nullptr && mMidiState->HasLearnTarget();
    // While macros are assigned, a widget that learns through another parameter selects nothing.
    if (mapAssignOn && hasLearnTarget)
        return false;
    // The controller's own path: it drops the selection when the learn switch itself is clicked, and
    // refuses what cannot be learned.
    mController.SetLastSelectedParameterId(hasLearnTarget ? mMidiState->GetLearnTargetId() : mParamId, inRemove,
                                           inSwitch);
    if (mController.IsMidiAssignModeOn())
    {
        const std::optional<ParamId> midiAssign =
            mController.GetReservedInternalParamId(MandatoryInternal::kMidiAssign, 0);
        return !(midiAssign && *midiAssign == mParamId);
    }
    return IsMacroAssignable() && mapAssignOn;
}

bool JucedGuiParamController::IsSelectedForMidiLearn() const
{
    return mController.IsMidiAssignModeOn() && mController.GetParamIdSelectedForMidiCCAssignment() == mParamId;
}

void JucedGuiParamController::UnselectForMidiLearn()
{
    mController.SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
}

bool JucedGuiParamController::IsControllerBusy() const
{
    return mController.IsBusy();
}

bool JucedGuiParamController::IsPresetManagerBusy() const
{
    return mController.IsPresetManagerBusy();
}

bool JucedGuiParamController::IsMapAssignModeOn() const
{
    const ParamInterface* mapAssign =
        mController.GetReservedInstrumentParamInterface(ReservedInternal::kMapAssignModeOn, 0);
    return mapAssign != nullptr && FloatOf(mapAssign->GetValue()) > 0.0f;
}

//--- Changes ------------------------------------------------------------------------------------

void JucedGuiParamController::ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource inSource)
{
    MappedTarget mapped;
    if (IsMappable() && mMacroManager != nullptr)
        mapped.mFound = mMacroManager->GetSingleMappedParamTarget(mParamId, mapped.mTarget);
    if (inSource != ChangeSource::kMidiCcRaw && mMidiState != nullptr)
        HandleReservedChange(inId, inValue, mapped);
    if (inSource == ChangeSource::kMidiCcAfterTakeover && mMidiState != nullptr && mMidiState->HasLearnTarget() &&
        inId == mMidiState->GetLearnTargetId())
        SpreadOverActiveParams(inValue);
    if (inSource == mEditSource || inId != mParamId)
        return;
    if (inSource == ChangeSource::kMidiCcRaw)
        ForwardFloat(inId, inValue);
    else
        ForwardValueChanged(inId);
}

void JucedGuiParamController::ForwardFloat(ParamId inId, const ParamValue& inValue)
{
    if (mWidget != nullptr)
        if (const std::optional<float> value = inValue.TryGetFloat())
            mWidget->UpdateSecondaryValue(inId, *value);
}

void JucedGuiParamController::SpreadOverActiveParams(const ParamValue& inValue)
{
    if (mWidget == nullptr)
        return;
    // Copied first: a write may make the widget rebind its slots.
    std::vector<ParamId> active;
    for (const DeclarativeUI::IViewControlled::ParamSlot& slot : mWidget->GetParamSlots())
        if (slot.mActive && slot.mParamId != kNoParamId)
            active.push_back(slot.mParamId);
    for (const ParamId id : active)
    {
        ParamValue value(inValue);
        mController.SetParamValue(ChangeSource::kController, id, value);
    }
}

void JucedGuiParamController::HandleReservedChange(ParamId inId, const ParamValue& inValue,
                                                   const MappedTarget& inMapped)
{
    auto internalId = [&](uint32_t inIndex) { return mController.GetReservedInternalParamId(inIndex, 0); };
    auto instrumentId = [&](uint32_t inIndex) { return mController.GetReservedInstrumentParamId(inIndex, 0); };
    if (internalId(MandatoryInternal::kMidiAssign) == inId)
    {
        if (mMidiState->IsMidiAssignable())
            mMidiState->SetLearnModeOn(FloatOf(inValue) > 0.0f);
    }
    else if (internalId(MandatoryInternal::kCurrentParamIdSelectedForMidiCCAssignment) == inId)
    {
        if (mMidiState->IsMidiAssignable() || IsMappable())
            mMidiState->SetIsLearnTarget(IsSelectedBy(SelectedIdOf(inValue), inMapped));
    }
    else if (internalId(MandatoryInternal::kParamIdMidiAssignmentChanged) == inId)
    {
        if (!HoldsFields(inValue, "ParamIdMidiAssignmentChanged", mParamId, kMidiAssignmentChangedSize,
                         kMidiAssignmentChangedRead))
            return;
        int32_t fields[3] = {};
        std::memcpy(fields, inValue.GetBytes(), sizeof(fields));
        const auto assigned = static_cast<ParamId>(fields[0]);
        const bool concerned = fields[0] == -1 || assigned == mParamId ||
                               (mMidiState->HasLearnTarget() && assigned == mMidiState->GetLearnTargetId()) ||
                               (inMapped.mFound && assigned == inMapped.mTarget);
        if (!concerned)
            return;
        if (mMidiState->IsMidiAssignable())
            mMidiState->SetAssignedCc(fields[1], fields[2]);
        if (mWidget != nullptr)
            mWidget->UpdateSecondaryValue(mParamId, -1.0f);
    }
    else if (instrumentId(ReservedInternal::kMacroAssignedParamIdChanged) == inId)
    {
        if (!HoldsFields(inValue, "MacroAssignedParamIdChanged", mParamId, kMacroAssignedChangedSize,
                         kMacroAssignedChangedSize))
            return;
        uint32_t fields[2] = {};
        std::memcpy(fields, inValue.GetBytes(), sizeof(fields));
        if (fields[0] == mParamId)
            mMidiState->SetIsMacroAssigned(fields[1] != 0);
        else if (fields[0] == kNoParamId)
            mMidiState->SetIsMacroAssigned(false);
    }
    else if (instrumentId(ReservedInternal::kCurrentMapAssignTargetParamId) == inId)
    {
        mMidiState->SetIsMapTarget(SelectedIdOf(inValue) == static_cast<int64_t>(mParamId));
    }
    else if (instrumentId(ReservedInternal::kMapAssignModeOn) == inId)
    {
        const bool on = FloatOf(inValue) > 0.0f;
        // A parameter that drives a shared one is not offered for assignment.
        const bool shared = inMapped.mFound && mMacroManager->IsMappedToSharedParam(mParamId);
        mMidiState->SetMapModeOn(on && !shared);
        mMidiState->SetMapModeOnForTarget(on);
    }
    else if (instrumentId(ReservedInternal::kParamTransferAssignModeOn) == inId)
    {
        mMidiState->SetTransferModeOn(FloatOf(inValue) > 0.0f);
        mMidiState->SetIsTransferTarget(mParamId == mController.GetParamTransferSource());
    }
}

bool JucedGuiParamController::IsSelectedBy(int64_t inSelected, const MappedTarget& inMapped) const
{
    if (!IsMapAssignModeOn())
        return inSelected == static_cast<int64_t>(mParamId);
    // While macros are assigned, a mapping source shows the selection of the parameter it drives;
    // when that one is editable, only the source being assigned does.
    const bool editable = mMacroManager == nullptr || !mMacroManager->IsMappedToEditableParam(mParamId) ||
                          mMacroManager->GetAssignTarget() == mParamId;
    return inMapped.mFound && inSelected == static_cast<int64_t>(inMapped.mTarget) && editable;
}

} // namespace Velmora::WrapperLib
