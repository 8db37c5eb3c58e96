// The controller's answers to the preset manager (IPresetController): its load state, its undo
// history, its parameters by name, by reserved number and by identifier, its slot preferences, the
// mapping manager's state and repairs, and the sample files a preset takes along.

#include "VST3/BaseController.h"

#include "Params/BaseParameter.h"
#include "Params/ISamplesManager.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/InstrumentTable.h"
#include "Params/ParamValueText.h"
#include "Samples/PresetSampleFiles.h"

#include "jucevelmoralib/src/core/Preset/PresetLoadState.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/SoundDesign/PresetFileToExport.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <string>

namespace Velmora::WrapperLib {

std::optional<uint32_t> BaseController::FindParamIdByName(std::string_view inName, uint32_t inSlot) const
{
    if (inSlot >= mSlotNb)
        return std::nullopt;
    const std::optional<ParamId> local =
        InstrumentParamDescArray::GetInstance().GetParamIdFromName(GetSlotInstrumentId(inSlot), inName);
    if (!local)
        return std::nullopt;
    return MakeParamIdFromLocal(inSlot, *local);
}

std::optional<uint32_t> BaseController::FindReservedInternalParamId(uint32_t inNumber, uint32_t inSlot) const
{
    return GetReservedParamId(ReservedFamily::kReservedInternal, inNumber, inSlot);
}

std::vector<uint32_t> BaseController::GetParamIds(uint32_t inSlot) const
{
    std::vector<uint32_t> ids;
    if (inSlot >= mSlotNb)
        return ids;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(inSlot));
    if (descriptors == nullptr || GetSlotInstrumentId(inSlot) == 0)
        return ids;
    ids.reserve(descriptors->GetHostParamCount() + descriptors->GetInternalParamCount());
    for (uint32_t index = 0; index < descriptors->GetHostParamCount(); ++index)
        ids.push_back(MakeParamId(inSlot, index, false));
    for (uint32_t index = 0; index < descriptors->GetInternalParamCount(); ++index)
        ids.push_back(MakeParamId(inSlot, index, true));
    return ids;
}

const ParamDescriptor* BaseController::FindPresetDescriptor(uint32_t inId) const
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= mSlotNb || GetSlotInstrumentId(slot) == 0)
        return nullptr;
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(slot));
    return descriptors != nullptr ? descriptors->FindDescriptor(LocalIdOf(inId)) : nullptr;
}

namespace {

// The key a slot's parameter is stored under in presets.
void WritePresetKey(uint32_t inSlot, const std::string& inName, std::string& outKey)
{
    if (inSlot == 0)
    {
        outKey.assign(inName);
        return;
    }
    outKey.assign("_Slot");
    outKey.append(std::to_string(inSlot));
    outKey.append("_");
    outKey.append(inName);
}

} // namespace

bool BaseController::GetParamPresetKey(uint32_t inId, std::string& ioKey, bool& outIsData, float& outDefault) const
{
    const ParamDescriptor* descriptor = FindPresetDescriptor(inId);
    if (descriptor == nullptr)
        return false;
    WritePresetKey(SlotOf(inId), descriptor->mName, ioKey);
    outIsData = descriptor->IsDataParameter();
    outDefault = descriptor->mDefaultValue.TryGetFloat().value_or(0.0f);
    return true;
}

std::optional<JuceVelmoraLib::PresetParamInfo> BaseController::GetParamInfo(uint32_t inId) const
{
    const ParamDescriptor* descriptor = FindPresetDescriptor(inId);
    if (descriptor == nullptr)
        return std::nullopt;
    JuceVelmoraLib::PresetParamInfo info;
    WritePresetKey(SlotOf(inId), descriptor->mName, info.mName);
    info.mDisplayName = descriptor->GetDisplayName();
    info.mBehaviourFlags = descriptor->mBehaviourFlags;
    info.mInternal = IsInternal(inId);
    info.mIsData = descriptor->IsDataParameter();
    info.mIsStream = descriptor->mHasStream;
    info.mDefaultValue = descriptor->mDefaultValue.TryGetFloat().value_or(0.0f);
    return info;
}

int32_t BaseController::GetParamItemCount(uint32_t inId) const
{
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    return parameter != nullptr ? parameter->GetNbItems() : 0;
}

std::optional<float> BaseController::GetParamFloat(uint32_t inId) const
{
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    if (parameter == nullptr)
        return std::nullopt;
    return parameter->GetValue().TryGetFloat();
}

std::optional<std::string> BaseController::GetParamBytes(uint32_t inId) const
{
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    if (parameter == nullptr || !parameter->GetValue().IsData())
        return std::nullopt;
    const ParamValue& value = parameter->GetValue();
    return std::string(reinterpret_cast<const char*>(value.GetBytes()), value.GetSize());
}

bool BaseController::DescribeSampleValue(std::string_view inBytes, std::string& outText, int32_t& outFirst,
                                         int32_t& outSecond) const
{
    // An unreadable archive is logged by the reader and comes back empty.
    const ISamplesManager::AudioSample sample = ISamplesManager::DeserializeAudioSample(inBytes);
    outText = std::string(sample.GetText());
    outFirst = sample.mState;
    outSecond = sample.mRootIndex;
    return !outText.empty();
}

namespace {

// A value from a preset or a host state, by the parameter's rule: a host parameter holds a
// normalised value, so one outside 0..1 is clamped into it (its own default, the MIDI CC helpers' -1,
// excepted); internal parameters take any number.
float AcceptedFloat(const BaseParameter& inParameter, float inValue)
{
    if (dynamic_cast<const VstParam*>(&inParameter) == nullptr || inValue == inParameter.GetDefault())
        return inValue;
    const float accepted = std::clamp(inValue, 0.0f, 1.0f);
    if (accepted != inValue)
        VLOG("state", CLog::kNotice, "Value ", inValue, " of ", inParameter.GetName(), " clamped to ", accepted);
    return accepted;
}

// The listeners are registered by identifier for the live tables: a load's writes into the loading
// tables reach them through the refresh that follows the exchange, once those tables are live.
bool TellsListeners(const BaseController& inController)
{
    return inController.GetCurrentRecordSet() != JuceVelmoraLib::PresetLoadState::kLoadingIntoSecondSet;
}

} // namespace

bool BaseController::SetParamFloat(uint32_t inId, float inValue, int32_t inSource)
{
    auto* parameter = dynamic_cast<BaseParameter*>(FindParamInCallerSet(inId));
    // A float never replaces a data block.
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return false;
    parameter->SetValue(ParamValue(AcceptedFloat(*parameter, inValue)), inSource, TellsListeners(*this));
    return true;
}

bool BaseController::SetParamBytes(uint32_t inId, std::string_view inBytes, int32_t inSource)
{
    auto* parameter = dynamic_cast<BaseParameter*>(FindParamInCallerSet(inId));
    if (parameter == nullptr || !parameter->GetValue().IsData())
        return false;
    // Bytes come from preset files: a block longer than the parameter's size is refused unless the
    // parameter's size varies.
    const ParamDescriptor& descriptor = GetParamDescriptor(inId);
    if ((descriptor.mBehaviourFlags & BehaviourFlag::kVariableSize) == 0 && descriptor.mDataSize != 0 &&
        inBytes.size() > descriptor.mDataSize)
        return false;
    parameter->SetValue(ParamValue(inBytes.data(), inBytes.size()), inSource, TellsListeners(*this));
    return true;
}

bool BaseController::GetStringPreference(std::string_view inKey, std::string& outValue, uint32_t inSlot) const
{
    return inSlot < mSlotNb && GetPreferences(inSlot).GetStringPref(inKey, outValue);
}

void BaseController::SetStringPreference(std::string_view inKey, std::string_view inValue, uint32_t inSlot)
{
    if (inSlot < mSlotNb)
        GetPreferences(inSlot).SetStringPref(inKey, inValue);
}

bool BaseController::GetFloatPreference(std::string_view inKey, float& outValue, uint32_t inSlot) const
{
    return inSlot < mSlotNb && GetPreferences(inSlot).GetFloatPref(inKey, outValue);
}

void BaseController::SetFloatPreference(std::string_view inKey, float inValue, uint32_t inSlot)
{
    if (inSlot < mSlotNb)
        GetPreferences(inSlot).SetFloatPref(inKey, inValue);
}

const ParamDescriptor* BaseController::FindDescribedParameter(int32_t inInstrumentKey, std::string_view inName) const
{
    if (inInstrumentKey <= 0)
        return nullptr;
    const ParamDescriptor* descriptor = FindNamedDescriptor(inName, static_cast<uint32_t>(inInstrumentKey));
    return descriptor != nullptr && !descriptor->mName.empty() ? descriptor : nullptr;
}

std::string BaseController::GetParameterDisplayName(int32_t inInstrumentKey, std::string_view inName) const
{
    const ParamDescriptor* descriptor = FindDescribedParameter(inInstrumentKey, inName);
    if (descriptor == nullptr || descriptor->GetDisplayName().empty())
        return std::string(inName);
    return descriptor->GetDisplayName();
}

std::optional<std::pair<std::string, std::string>> BaseController::GetParameterDisplayNameAndValue(
    int32_t inInstrumentKey, std::string_view inName, float inValue, std::string_view inVersion) const
{
    const ParamDescriptor* descriptor = FindDescribedParameter(inInstrumentKey, inName);
    if (descriptor == nullptr || descriptor->IsDataParameter())
        return std::nullopt;
    return std::pair{descriptor->GetDisplayName().empty() ? std::string(inName) : descriptor->GetDisplayName(),
                     FormatStoredValueText(*descriptor, inValue, inVersion)};
}

bool BaseController::IsMappingChanged() const
{
    return mParamMappingMgr.IsMappingChanged();
}

std::string BaseController::GetParamNameFromDisplayName(std::string_view inDisplayName) const
{
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(0));
    if (descriptors == nullptr)
        return {};
    for (const ParamDescriptor& descriptor : descriptors->GetHostDescriptors())
        if (descriptor.GetDisplayName() == inDisplayName)
            return descriptor.mName;
    for (const ParamDescriptor& descriptor : descriptors->GetInternalDescriptors())
        if (descriptor.GetDisplayName() == inDisplayName)
            return descriptor.mName;
    return {};
}

std::string BaseController::GetSlotInstrumentName(uint32_t inSlot) const
{
    return SlotHasInstrument(inSlot) ? GetInstrumentNameFromKey(GetSlotInstrumentId(inSlot), true) : std::string();
}

void BaseController::ExportPresetSamples(JuceVelmoraLib::PresetData& ioPreset,
                                         std::vector<JuceVelmoraLib::PresetFileToExport>& ioFiles, bool inInApp)
{
    // The product's own samples are slot 0's; another instrument's come from its description.
    SampleExportHelper helper;
    if (!GetSampleExportHelperForInstrument(static_cast<uint32_t>(ioPreset.mId.mInstrumentKey), helper))
        return;
    std::vector<FileToExport> files;
    CollectPresetSampleFiles(ioPreset, files, helper, inInApp);
    for (FileToExport& file : files)
        ioFiles.push_back({std::move(file.mSource), std::move(file.mDestination), std::move(file.mRoot)});
}

void BaseController::ImportPresetSamples(JuceVelmoraLib::PresetData& ioPreset,
                                         std::vector<JuceVelmoraLib::PresetFileToImport>& ioFiles)
{
    SampleExportHelper helper;
    if (!GetSampleExportHelperForInstrument(static_cast<uint32_t>(ioPreset.mId.mInstrumentKey), helper))
        return;
    std::vector<FileToImport> files;
    files.reserve(ioFiles.size());
    for (JuceVelmoraLib::PresetFileToImport& file : ioFiles)
        files.push_back({std::move(file.mDestination), std::move(file.mBytes)});
    PlaceImportedSampleFiles(ioPreset, files, helper);
    ioFiles.clear();
    for (FileToImport& file : files)
        ioFiles.push_back({std::move(file.mDestination), std::move(file.mBytes)});
}

bool BaseController::RepairMacroValues(int32_t inInstrumentKey)
{
    // The preset player's parts first, then slot 0's macros.
    bool changed = false;
    if (inInstrumentKey == static_cast<int32_t>(JuceVelmoraLib::kPresetPlayerInstrumentKey))
    {
        changed = mParamMappingMgr.FixMacroMappings(1, 0) || changed;
        changed = mParamMappingMgr.FixMacroMappings(2, 0) || changed;
    }
    changed = mParamMappingMgr.FixMacroMappings(0, 3) || changed;
    return changed;
}

bool BaseController::LoadCurrentMappingSlot()
{
    mParamMappingMgr.LoadCurrentSlot(ChangeSource::kController, false, false, false, mParamMappingMgr.GetCurrentSlot());
    return true;
}

void BaseController::NotifyPresetDatabaseChanged()
{
    if (mPresetManager == nullptr || !mPresetManager->HasPresetBrowserController())
        return;
    mPresetManager->GetPresetBrowserController()->RefreshAllFilterControllers();
}

} // namespace Velmora::WrapperLib
