// The controller's parameter tables: construction of a slot's parameters, the slot views of the
// caller's table set, the reserved-parameter look-ups and the queries by name and by identifier.

#include "VST3/BaseController.h"

#include "Midi/OutputHWManager.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "Params/ParameterDescriptors.h"
#include "VST3/DefaultPreset.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetLoadState.h"

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr std::string_view kMidiControllerPreference = "MidiController";

// A descriptor's float default; a byte block is logged and gives 0.
float HostDefaultOf(const ParamDescriptor& inDescriptor)
{
    return inDescriptor.mDefaultValue.GetFloat();
}

void BuildInternalParameters(SlotData& ioSlotData, const ParameterDescriptors& inDescriptors)
{
    CTiming timing("Add internal params", "timing", CLog::kInfo, true);
    const DescriptorTable& descriptors = inDescriptors.GetInternalDescriptors();
    std::deque<InternalParam>& parameters = ioSlotData.mSlot->mInternalParameters;
    for (uint32_t index = 0; index < descriptors.size(); ++index)
    {
        const ParamDescriptor& descriptor = descriptors[index];
        const float defaultValue = descriptor.mDefaultValue.TryGetFloat().value_or(0.0f);
        InternalParam& parameter = parameters.emplace_back(
            MakeParamId(ioSlotData.mSlotId, index, true), ParamName::Lasting(descriptor.GetDisplayName()),
            descriptor.mHasItems, descriptor.mItemList, descriptor.mUnit, defaultValue, *ioSlotData.mRegistry);
        // The descriptor's default is the first value, not a change: no mark stays set.
        parameter.SetValue(descriptor.mDefaultValue, ChangeSource::kController, false);
        parameter.SetChanged(false);
        parameter.ClearValueSet();
    }
}

void BuildHostParameters(SlotData& ioSlotData, const ParameterDescriptors& inDescriptors)
{
    CTiming timing("Add vst params", "timing", CLog::kInfo, true);
    const DescriptorTable& descriptors = inDescriptors.GetHostDescriptors();
    const bool intoContainer = ioSlotData.mSlotId == 0;
    if (intoContainer)
        ioSlotData.mVstParameters->Reserve(descriptors.size());
    else
        ioSlotData.mSlot->mHostParameters.reserve(descriptors.size());
    for (uint32_t index = 0; index < descriptors.size(); ++index)
    {
        const ParamDescriptor& descriptor = descriptors[index];
        auto* parameter = new VstParam(MakeParamId(ioSlotData.mSlotId, index), descriptor.mHasItems,
                                       ParamName::Lasting(descriptor.GetDisplayName()), descriptor.mUnit,
                                       descriptor.mHostFlags, HostDefaultOf(descriptor), descriptor.mItemList,
                                       Vst::kRootUnitId, descriptor.mMapping, *ioSlotData.mRegistry);
        if (intoContainer)
            ioSlotData.mVstParameters->addParameter(parameter); // takes the reference
        else
            ioSlotData.mSlot->mHostParameters.emplace_back(parameter, false);
    }
}

} // namespace

bool BaseController::CreateSlotParameters(SlotData& ioSlotData, ReservedParamIds* ioReserved, uint32_t inInstrumentId)
{
    SlotRecord& slot = *ioSlotData.mSlot;
    if (inInstrumentId != 0 && slot.instrumentId == inInstrumentId && !slot.mInternalParameters.empty())
        return true;

    // The registry keys listeners by identifier, which both table sets share: clearing it for the
    // loading set would take the live set's listeners too (the loading set's actions unregister
    // themselves when they are destroyed).
    if (ioSlotData.mSlotId != 0 && ioSlotData.mTableSet == 0 && ioSlotData.mRegistry != nullptr)
        ioSlotData.mRegistry->ClearSlot(ioSlotData.mSlotId);

    const ParameterDescriptors* descriptors =
        inInstrumentId != 0 ? InstrumentParamDescArray::GetInstance().Find(inInstrumentId) : nullptr;
    {
        std::optional<AudioReadGuard::Change> change;
        if (ioSlotData.mAudioReads != nullptr)
            change.emplace(*ioSlotData.mAudioReads);
        while (!slot.mInternalParameters.empty())
            slot.mInternalParameters.pop_back();
        if (descriptors != nullptr)
            BuildInternalParameters(ioSlotData, *descriptors);
    }

    if (ioSlotData.mSlotId == 0)
    {
        if (ioSlotData.mVstParameters != nullptr)
            ioSlotData.mVstParameters->ReleaseAll();
    }
    else
    {
        while (!slot.mHostParameters.empty())
            slot.mHostParameters.pop_back();
    }

    if (descriptors != nullptr && (ioSlotData.mSlotId != 0 || ioSlotData.mVstParameters != nullptr))
        BuildHostParameters(ioSlotData, *descriptors);

    if (ioReserved != nullptr)
        ioReserved->ResolveSlot(ioSlotData.mSlotId, inInstrumentId);

    slot.instrumentId = inInstrumentId;
    return true;
}

// --- Slot views -------------------------------------------------------------------------------

int32_t BaseController::GetCurrentRecordSet() const
{
    // Only the preset loader's thread can be in the loading set: every parameter look-up asks, and
    // the others need not find the load's state.
    if (!JuceVelmoraLib::IsPresetLoaderThread())
        return 0;
    const JuceVelmoraLib::PresetLoadState* state = GetPresetLoadState();
    return state != nullptr ? state->mState.load(std::memory_order_acquire) : 0;
}

namespace {

uint8_t TableSetOf(int32_t inSelector)
{
    return inSelector == JuceVelmoraLib::PresetLoadState::kLoadingIntoSecondSet ? 1 : 0;
}

} // namespace

SlotData BaseController::GetSlotData(uint32_t inSlot)
{
    return MakeSlotData(inSlot, TableSetOf(GetCurrentRecordSet()));
}

bool BaseController::SlotHasInstrument(uint32_t inSlot) const
{
    return GetSlotInstrumentId(inSlot) != 0;
}

uint32_t BaseController::GetSlotInstrumentId(uint32_t inSlot) const
{
    if (inSlot >= mSlotNb)
        return 0;
    const auto& slots = TableSetOf(GetCurrentRecordSet()) == 0 ? mSlotTables.Live() : mSlotTables.Loading();
    return slots[inSlot].instrumentId;
}

const ParamDescriptor& BaseController::GetParamDescriptor(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= mSlotNb)
        return mDefaultDescriptor;
    return InstrumentParamDescArray::GetInstance().GetDescriptor(GetSlotInstrumentId(slot), LocalIdOf(inId));
}

ParamInterface* BaseController::FindParamInCallerSet(ParamId inId) const
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= mSlotNb)
    {
        VLOG("internal", CLog::kError, "Param not found (wrong id) ", MakeLogNamedValue("inParamId", inId),
             MakeLogNamedValue("slot", slot));
        return nullptr;
    }
    // Read-only use of the view: it only hands out the tables.
    auto& self = const_cast<BaseController&>(*this);
    return FindParameter(inId, self.MakeSlotData(slot, TableSetOf(GetCurrentRecordSet())));
}

// --- Reserved parameters ----------------------------------------------------------------------

std::optional<ParamId> BaseController::GetReservedParamId(ReservedFamily inFamily, uint32_t inNumber,
                                                          uint32_t inSlot) const
{
    const ReservedParamIds& tables = IParametersModifier::GetReservedParamIds(TableSetOf(GetCurrentRecordSet()));
    switch (inFamily)
    {
    case ReservedFamily::kReservedInternal:
        return tables.GetReservedInternal(inNumber, inSlot);
    case ReservedFamily::kReservedHost:
        return tables.GetReservedHost(inNumber, inSlot);
    case ReservedFamily::kMandatoryInternal:
        return tables.GetMandatoryInternal(inNumber, inSlot);
    }
    return std::nullopt;
}

ParamId BaseController::GetPresetLoadingParamId(int32_t inRecordSet, uint32_t inSlot) const
{
    return IParametersModifier::GetReservedParamIds(TableSetOf(inRecordSet))
        .GetReservedInternal(ReservedInternal::kPresetLoading, inSlot)
        .value_or(kNoParamId);
}

// --- Descriptor queries by name ---------------------------------------------------------------

namespace {

constexpr uint64_t kFlag1 = 0x1;
constexpr uint64_t kFlag2 = 0x2;
constexpr uint64_t kFlag100 = 0x100;
constexpr uint64_t kFlag400 = 0x400;

} // namespace

const ParamDescriptor* BaseController::FindNamedDescriptor(std::string_view inText, uint32_t inInstrument) const
{
    const InstrumentParamDescArray& table = InstrumentParamDescArray::GetInstance();
    const std::optional<ParamId> id = table.GetParamIdFromString(inInstrument, inText);
    if (!id)
        return nullptr;
    const uint32_t slot = SlotOf(*id);
    if (slot >= mSlotNb)
    {
        VLOG("internal", CLog::kError, "out of range param id ", *id, ". Deduced slot id :", slot);
        return &mDefaultDescriptor;
    }
    return &table.GetDescriptor(inInstrument, LocalIdOf(*id));
}

namespace {

bool AnswerFlag(const ParamDescriptor* inDescriptor, uint64_t inFlag, float* outDefault)
{
    if (inDescriptor == nullptr)
        return false;
    if (outDefault != nullptr)
        if (const std::optional<float> value = inDescriptor->mDefaultValue.TryGetFloat())
            *outDefault = *value;
    return (inDescriptor->mBehaviourFlags & inFlag) != 0;
}

} // namespace

bool BaseController::HasParamDescriptor(std::string_view inText, uint32_t inInstrument) const
{
    return InstrumentParamDescArray::GetInstance().GetParamIdFromString(inInstrument, inText).has_value();
}

bool BaseController::GetParamDescriptorFlag400(std::string_view inText, float* outDefault, uint32_t inInstrument) const
{
    return AnswerFlag(FindNamedDescriptor(inText, inInstrument), kFlag400, outDefault);
}

bool BaseController::GetParamDescriptorFlag1(std::string_view inText, float* outDefault, uint32_t inInstrument) const
{
    return AnswerFlag(FindNamedDescriptor(inText, inInstrument), kFlag1, outDefault);
}

bool BaseController::GetParamDescriptorFlag2(std::string_view inText, float* outDefault, uint32_t inInstrument) const
{
    const ParamDescriptor* descriptor = FindNamedDescriptor(inText, inInstrument);
    if (descriptor == nullptr)
        return false;
    // A program-change parameter is never stored in presets; its default is still given.
    const bool programChange = (descriptor->mHostFlags & HostFlag::kIsProgramChange) != 0;
    // Looked up a second time, as the other queries do: an identifier beyond the slots logs twice.
    const bool flag = AnswerFlag(FindNamedDescriptor(inText, inInstrument), kFlag2, outDefault);
    return !programChange && flag;
}

bool BaseController::GetParamDescriptorFlag100(std::string_view inText, uint32_t inInstrument) const
{
    return AnswerFlag(FindNamedDescriptor(inText, inInstrument), kFlag100, nullptr);
}

// --- Values by identifier ---------------------------------------------------------------------

float BaseController::GetParamValue(ParamId inId) const
{
    if (inId == kNoParamId)
        return -1.0f;
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    return parameter != nullptr ? parameter->GetValue().GetFloat() : -1.0f;
}

float BaseController::GetParamValueAndChanged(ParamId inId, bool& outChanged) const
{
    if (inId == kNoParamId)
        return -1.0f;
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    if (parameter == nullptr)
        return -1.0f;
    const float value = parameter->GetValue().GetFloat();
    outChanged = parameter->IsChanged();
    return value;
}

bool BaseController::GetInternalParamData(ParamId inId, int32_t& outLength, const void*& outData,
                                          bool& outChanged) const
{
    outLength = 0;
    outData = nullptr;
    outChanged = false;
    const uint32_t slot = SlotOf(inId);
    if (inId == kNoParamId || slot >= mSlotNb)
        return false;
    const auto& slots = TableSetOf(GetCurrentRecordSet()) == 0 ? mSlotTables.Live() : mSlotTables.Loading();
    const std::deque<InternalParam>& parameters = slots[slot].mInternalParameters;
    const uint32_t index = IndexOf(inId);
    if (index >= parameters.size())
        return false;
    const InternalParam& parameter = parameters[index];
    outData = parameter.GetValue().GetBytes();
    outLength = static_cast<int32_t>(parameter.GetValue().GetSize());
    outChanged = parameter.IsChanged();
    return outChanged;
}

const void* BaseController::GetParamData(ParamId inId, size_t& outSize) const
{
    int32_t length = 0;
    const void* data = nullptr;
    bool changed = false;
    GetInternalParamData(inId, length, data, changed);
    outSize = static_cast<size_t>(length);
    return data;
}

std::optional<float> BaseController::GetParamFloatForSlot(ParamId inId, const SlotContext& inSlot) const
{
    const ParamInterface* parameter = inSlot.FindParam(LocalIdOf(inId));
    return parameter != nullptr ? parameter->GetValue().TryGetFloat() : std::nullopt;
}

bool BaseController::GetParamValue(ParamId inId, int32_t& outKind, const void*& outData, size_t& outSize) const
{
    if (inId == kNoParamId)
        return false;
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    if (parameter == nullptr)
        return false;
    const ParamValue& value = parameter->GetValue();
    outKind = value.IsData() ? kDataKind : IsInternal(inId) ? kInternalValueKind : kFloatKind;
    outData = value.GetBytes();
    outSize = value.GetSize();
    return true;
}

// --- Presets and services ---------------------------------------------------------------------

bool BaseController::InitDefaultPreset(const std::string& inBank)
{
    DefaultPresetSources sources;
    sources.mTitle = GetInstrumentNameFromKey(kProductInstrumentKey, true);
    sources.mPresetsRoot = JuceVelmoraLib::GetPresetsFolder();
    sources.mUserDefaultFile = JuceVelmoraLib::GetDefaultPresetFilePath(inBank);
    // The library task may still be installing the factory content: its files are read in the bundle.
    sources.mFactoryRoot = JuceVelmoraLib::GetFactoryContentFolder();
    return ReadDefaultPreset(sources, inBank, mDefaultPreset);
}

bool BaseController::WantsSecondStateList(uint32_t inSlot) const
{
    // The parameters no state keeps matter only to a slot the editor shows.
    return IsEditorVisible(inSlot);
}

const PolyLimiter* BaseController::GetPolyLimiter(uint32_t inSlot) const
{
    return inSlot < mSlotNb ? mSlotTables.Live()[inSlot].mPolyLimiter.get() : nullptr;
}

void BaseController::SetPresetBrowserMode(uint32_t inMode)
{
    // The preset browser is told first; it throws when the preset manager has none.
    if (mPresetManager != nullptr)
        mPresetManager->GetPresetBrowserController()->SetMode(static_cast<int32_t>(inMode), false);
    const std::optional<ParamId> lock =
        GetReservedParamId(ReservedFamily::kReservedInternal, ReservedInternal::kMidiControllerLock, 0);
    if (!lock)
        return;
    float value = 0.0f;
    if (inMode == 2)
        value = 1.0f;
    else if (inMode > 1)
        return;
    SetParamValue(ChangeSource::kController, *lock, ParamValue(value));
}

void BaseController::OnMidiControllerChanged(const std::string& inName)
{
    GetPreferences(0).SetStringPref(kMidiControllerPreference, inName);
    // Another controller starts from the browser's preset, not from a playlist's position.
    if (mPresetManager != nullptr)
        mPresetManager->GetPresetBrowserController()->ClearPlaylistSelection();
    // The controller's screen tree, when its description names one.
    if (OutputHWManager* hardware = mHardware.GetManager())
        hardware->Guarded("BuildSysexBrowser",
                          [&]
                          {
                              if (hardware->BuildSysexBrowser(inName, false))
                                  hardware->RefreshControllerDisplay(true);
                          });
    // The browser shows the new controller's name.
    if (mPresetManager != nullptr)
        mPresetManager->GetPresetBrowserController()->SetHardwareControllerName(inName);
}

} // namespace Velmora::WrapperLib
