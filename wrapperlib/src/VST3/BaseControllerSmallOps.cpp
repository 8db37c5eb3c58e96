// Run-time edits of a parameter's description, preset values checked against their descriptor, the MPE
// settings, saving to the preferences, the preset browser's creation and the unit of a MIDI channel.

#include "VST3/BaseController.h"

#include "jucevelmoralib/src/core/Preset/FactoryContent.h"

#include "VST3/AccessibilityAnnouncement.h"

#include "GUI/JucedViewComp.h"
#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "Params/ParameterDescriptors.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/Resources.h"
#include "jucevelmoralib/src/core/PresetBrowser/LumaketController.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/presets/PresetBrowser/PresetBrowserTimer.h"
#include "jucevelmoralib/src/presets/UserPresets/UserPresetsWidgets.h"

#include <algorithm>
#include <memory>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

constexpr uint32_t kMpeEnabled = 44;
constexpr uint32_t kMpeGlobalChannel = 45;

} // namespace

void BaseController::SetParamName(ParamId inId, const std::string& inName)
{
    if (inId == kNoParamId)
        return;
    auto* parameter = dynamic_cast<BaseParameter*>(FindParamInCallerSet(inId));
    if (parameter == nullptr || parameter->GetName() == inName)
        return;
    parameter->SetName(inName.empty() ? GetParamDescriptor(inId).GetDisplayName() : inName);
    if (getComponentHandler() != nullptr && !IsInternal(inId) && IsInitialized() && !mPresetLoading && !mStateRestore)
        getComponentHandler()->restartComponent(Vst::kParamTitlesChanged);
}

void BaseController::SetParamTitle(uint32_t inId, const std::string& inTitle)
{
    if (inId == kNoParamId || IsInternal(inId))
        return;
    auto* parameter = dynamic_cast<VstParam*>(FindParamInCallerSet(inId));
    if (parameter == nullptr || !parameter->SetTitle(inTitle))
        return;
    if (getComponentHandler() != nullptr && IsInitialized())
        getComponentHandler()->restartComponent(Vst::kParamTitlesChanged);
}

void BaseController::SetParamDefault(ParamId inId, float inValue)
{
    if (auto* parameter = dynamic_cast<BaseParameter*>(inId != kNoParamId ? FindParamInCallerSet(inId) : nullptr))
        parameter->SetDefault(inValue);
}

ParamDescriptor* BaseController::GetEditableDescriptor(ParamId inId)
{
    const uint32_t slot = SlotOf(inId);
    if (slot >= mSlotNb)
    {
        VLOG("internal", CLog::kError, "out of range param id ", inId, ". Deduced slot id :", slot);
        return &mDefaultDescriptor;
    }
    ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(GetSlotInstrumentId(slot));
    const ParamId local = LocalIdOf(inId);
    if (descriptors == nullptr || descriptors->FindDescriptor(local) == nullptr)
        return nullptr;
    return &descriptors->GetDescriptorForVelmoraMandatoryParameter(local);
}

void BaseController::SetParamMapping(ParamId inId, const MappingTools::PotardMappingVariant& inMapping)
{
    // The descriptor first: the record may be the parameter's own, which its SetMapping lets go.
    if (ParamDescriptor* descriptor = GetEditableDescriptor(inId))
        descriptor->mMapping = inMapping;
    if (inId != kNoParamId)
        if (auto* parameter = dynamic_cast<VstParam*>(FindParamInCallerSet(inId)))
            parameter->SetMapping(inMapping);
}

void BaseController::SetParamUnit(ParamId inId, const std::string& inUnit)
{
    if (inId != kNoParamId)
        if (auto* parameter = dynamic_cast<BaseParameter*>(FindParamInCallerSet(inId)))
            parameter->SetUnit(inUnit);
    if (ParamDescriptor* descriptor = GetEditableDescriptor(inId))
        descriptor->mUnit = inUnit;
}

bool BaseController::SetCompatibleParamValue(const SlotData& inContext, const ParamDescriptor& inDescriptor,
                                             ParamChangeSource inSource, ParamId inId, ParamValue&& ioValue)
{
    // A display stream's address is the controller's own: a preset never brings one.
    if (inDescriptor.mHasStream || ioValue.IsFloat() != inDescriptor.mDefaultValue.IsFloat())
        return false;
    if (ioValue.IsData() && ioValue.GetSize() > inDescriptor.mDataSize &&
        (inDescriptor.mBehaviourFlags & BehaviourFlag::kVariableSize) == 0)
        return false;
    auto* parameter = dynamic_cast<BaseParameter*>(FindParameter(inId, inContext));
    if (parameter == nullptr)
        return false;
    // Not announced here: the pending mark has the parameter tell its listeners later.
    parameter->SetChanged(true);
    parameter->SetValue(std::move(ioValue), inSource, false);
    return true;
}

void BaseController::CreatePresetBrowser(const std::string& inDatabasePath,
                                         const std::vector<std::string>& inInstrumentNames, bool inStore)
{
    if (mPresetManager == nullptr)
        return;
    using namespace JuceVelmoraLib;
    std::unique_ptr<PresetBrowserController> browser =
        inStore ? std::make_unique<LumaketController>(inDatabasePath, mPresetManager, inInstrumentNames)
                : std::make_unique<PresetBrowserController>(inDatabasePath, mPresetManager, inInstrumentNames);
    PresetBrowserController& created = *browser;
    created.SetAnnouncer([](const std::string& inText) { PostAccessibilityAnnouncement(inText); });
    // What goes wrong with the library is the user's to hear, in the editor.
    created.SetNoticeSink([this](const PresetBrowserController::Notice& inNotice)
                          { ShowLibraryNotice(inNotice.mTitle, inNotice.mText); });
    for (const LibraryNotices::Notice& left : LibraryNotices::TakeLeftByEndedInstance())
        ShowLibraryNotice(left.mTitle, left.mText);
    created.SetFactoryContentFolder(GetFactoryContentFolder());
    InstallBrowserSides(created, *mPresetManager);
    mPresetManager->SetPresetBrowserController(std::move(browser));
    // Test programs populate in place; a plug-in does it on a task of its own.
    const bool inBackground = !Resources::IsWrapperLibTestBinary() && !Resources::IsJuceVelmoraLibTestBinary();
    created.Init(1, inBackground, 0);
    // Without instruments there is no database to keep.
    if (inDatabasePath.empty())
        return;
    DriveTimersFromMessageLoop(created);
    created.SetInstallsFactoryContent(true);
    // The task begins once the instance has played its first block: the host's thread making it
    // goes first.
    if (inBackground)
        created.HoldLibraryStart(mHasPlayed);
    created.Initialize(true, inBackground, false);
}

std::unique_ptr<JuceVelmoraLib::ICatalogueSource> BaseController::CreateCatalogueSource()
{
    // The catalogue the user data folder holds; without one the store's tables stay as they are.
    return std::make_unique<JuceVelmoraLib::LocalCatalogueSource>();
}

void BaseController::UpdatePurchasablePacks()
{
    const Performance::ScopedTimer timer("UpdatePurchasablePacks", CLog::kInfo, MeasureRecorder());
    auto* store = mPresetManager != nullptr && mPresetManager->HasPresetBrowserController()
                      ? dynamic_cast<JuceVelmoraLib::LumaketController*>(mPresetManager->GetPresetBrowserController())
                      : nullptr;
    if (store == nullptr)
        return;
    if (std::unique_ptr<JuceVelmoraLib::ICatalogueSource> source = CreateCatalogueSource())
        store->UpdateCatalogueFrom(*source);
}

bool BaseController::UpdateMpeSettings(ParamId inId)
{
    const auto is = [&](uint32_t inNumber)
    {
        const std::optional<ParamId> id = GetReservedParamId(ReservedFamily::kReservedInternal, inNumber, 0);
        return id.has_value() && *id == inId;
    };
    if (!is(kMpeEnabled) && !is(kMpeGlobalChannel) && !is(ReservedInternal::kMpeSlideCC) &&
        !is(ReservedInternal::kMpeNoteChannelsNb))
        return false;
    const ParamInterface* parameter = FindParamInCallerSet(inId);
    // A data value logs and counts as 0.
    const float value = parameter != nullptr ? parameter->GetValue().GetFloat() : 0.0f;
    if (is(kMpeEnabled))
        return mMidiLearn.HostMidi().Mpe().FollowEnabled(value);
    if (is(kMpeGlobalChannel))
        return mMidiLearn.HostMidi().Mpe().FollowGlobalChannel(value);
    if (is(ReservedInternal::kMpeSlideCC))
        return mMidiLearn.HostMidi().Mpe().FollowSlideController(value);
    return mMidiLearn.HostMidi().Mpe().FollowNoteChannels(value);
}

bool BaseController::SaveParamsToPreferences(uint32_t inSlot, std::optional<ParamId> inId)
{
    if (inSlot >= mSlotNb)
        return false;
    SlotRecord& slot = mSlotTables.Live()[inSlot];
    if (inSlot != 0 && slot.instrumentId == 0)
        return true;

    const auto store = [&](ParamId inParamId, const ParamDescriptor& inDescriptor, bool inOptimise)
    {
        const ParamInterface* parameter = FindParameter(inParamId, MakeSlotData(inSlot, 0));
        if (parameter == nullptr)
            return;
        const ParamValue& value = parameter->GetValue();
        if (const std::optional<float> number = value.TryGetFloat())
        {
            // Removed rather than skipped: an older stored value must not come back on the next load.
            if (inOptimise && inDescriptor.mDefaultValue.IsFloat() && *number == inDescriptor.mDefaultValue.GetFloat())
                slot.mPreferences.RemoveValue(inDescriptor.mName);
            else
                slot.mPreferences.SetFloatPref(inDescriptor.mName, *number);
        }
        else
            slot.mPreferences.SetDataPref(inDescriptor.mName, value.GetBytes(), value.GetSize());
    };

    if (inId.has_value())
        store(*inId, GetParamDescriptor(*inId), false);
    else if (const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance().Find(slot.instrumentId))
        for (const IndexedDescriptor& entry : descriptors->GetPrefFileParams())
            store(MakeParamIdFromLocal(inSlot, entry.mLocalId), *entry.mDescriptor,
                  (entry.mDescriptor->mBehaviourFlags & BehaviourFlag::kOptimizeSave) != 0);
    return slot.mPreferences.Save();
}

DeclarativeUI::ViewComp* BaseController::GetConsoleRootView() const
{
    return GetViewComp();
}

} // namespace Velmora::WrapperLib
