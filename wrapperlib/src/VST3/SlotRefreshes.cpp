#include "VST3/SlotRefreshes.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseController.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Midi/MidiConfig.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmora::WrapperLib {

namespace {

// "PresetLoading" among the reserved internal parameters.
constexpr uint32_t kPresetLoadingNumber = 4;
constexpr ParamChangeSource kPresetLoadingSource = 8;
constexpr int32_t kPresetLoadRefreshSource = 4;
constexpr int32_t kRefreshAllSource = 1;
constexpr int32_t kFinishPresetLoadSource = 4;

// Whether the refresh announces a parameter of these behaviour flags to its listeners.
bool AnnouncesHostParam(uint64_t inFlags, int32_t inSource, bool inChanged, bool inApplyingPresetData)
{
    const bool ignored = (inFlags & BehaviourFlag::kIgnoreOnLoad) != 0;
    const bool onlyWhenChanged = (inFlags & BehaviourFlag::kOptimizeLoad) != 0;
    if (ignored)
        return false;
    if (inSource != kPresetLoadRefreshSource)
        return !onlyWhenChanged || inChanged;
    if ((inFlags & BehaviourFlag::kSavedInPreset) == 0 &&
        !(inApplyingPresetData && (inFlags & BehaviourFlag::kSavedInState) != 0))
        return false;
    return !onlyWhenChanged || inChanged;
}

bool AnnouncesInternalParam(uint64_t inFlags, int32_t inSource, bool inChanged)
{
    if ((inFlags & BehaviourFlag::kIgnoreOnLoad) != 0)
        return false;
    const bool whenChanged = (inFlags & BehaviourFlag::kOptimizeLoad) == 0 || inChanged;
    if (inSource == kRefreshAllSource)
        return whenChanged;
    if (inSource == kPresetLoadRefreshSource)
        return (inFlags & BehaviourFlag::kSavedInPreset) != 0 && whenChanged;
    return true;
}

} // namespace

void SlotRefreshes::Request(uint32_t inSlot, int32_t inSource)
{
    if (inSlot < BaseController::mSlotNb)
        mTables.Live()[inSlot].mRefreshPending = true;
    if (inSlot == 0)
        for (uint32_t slot = 1; slot < BaseController::mSlotNb; ++slot)
            mTables.Live()[slot].mRefreshPending = true;
    RefreshPending(inSlot, inSource, {});
}

void SlotRefreshes::RefreshPending(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback)
{
    if (inSlot == 0 || inSlot == kNoParamId)
    {
        for (uint32_t slot = 0; slot < BaseController::mSlotNb; ++slot)
            if (mTables.Live()[slot].mRefreshPending && mTables.Live()[slot].instrumentId != 0)
                mController.SetPresetLoadingParam(slot, inSource, inCallback);
    }
    // A slot number beyond the records refreshes nothing.
    else if (inSlot < BaseController::mSlotNb && mTables.Live()[inSlot].mRefreshPending)
        mController.SetPresetLoadingParam(inSlot, inSource, inCallback);

    if (inSource != kFinishPresetLoadSource)
        return;
    JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager();
    if (inSlot == 0)
    {
        // A new preset: no control has picked its parameter up yet.
        for (int channel = 0; channel < JuceVelmoraLib::MidiAssignmentConfig::kNbChannels; ++channel)
            for (int cc = 0; cc < JuceVelmoraLib::MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
                mController.ResetTakeoverState(cc, channel);
    }
    else if (presets != nullptr && presets->mCurrentParts.size() < inSlot)
        VLOG("preset", CLog::kInfo, "Cannot get instrument on slot ", inSlot, " - only ", presets->mCurrentParts.size(),
             " slots availables");
    if (presets != nullptr)
        UpdatePartMode();
    // Finishing a load tells the preset browser, which the preset manager owns; neither exists
    // before initialisation builds them.
    if (presets == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    presets->GetPresetBrowserController()->NotifyPresetLoaded(static_cast<int32_t>(inSlot));
    presets->SetPresetLoading(false, static_cast<int>(inSlot), inCallback);
}

void SlotRefreshes::Refresh(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback)
{
    SlotRecord& record = mTables.Live()[inSlot];
    const SlotData view = mController.MakeSlotData(inSlot, 0);

    // Slots 1 and 2 say that their values are being re-announced.
    std::optional<ParamId> presetLoading;
    if (inSlot != 0 && !mController.IsRestoringState())
    {
        presetLoading = mController.GetReservedParamId(BaseController::ReservedFamily::kReservedInternal,
                                                       kPresetLoadingNumber, inSlot);
        if (presetLoading)
        {
            VLOG("gui", CLog::kNotice, "[Controller] set param PresetLoading to 1");
            mController.SetParamValue(kPresetLoadingSource, *presetLoading, ParamValue(1.0f));
        }
    }
    record.mRefreshPending = false;

    const ParameterDescriptors* descriptors =
        record.instrumentId != 0 ? InstrumentParamDescArray::GetInstance().Find(record.instrumentId) : nullptr;
    const auto announce = [&](ParamId inId, bool inInternal, uint64_t inFlags)
    {
        ParamInterface* param = BaseController::FindParameter(inId, view);
        if (param == nullptr)
            return;
        const bool shown = inInternal
                               ? AnnouncesInternalParam(inFlags, inSource, param->IsChanged())
                               : AnnouncesHostParam(inFlags, inSource, param->IsChanged(),
                                                    mController.IsInitialized() && mController.IsRestoringState());
        if (shown)
            mController.GetParamListenerRegistry().Notify(inId, param->GetValue(),
                                                          static_cast<ParamChangeSource>(inSource));
    };
    if (descriptors != nullptr)
    {
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->GetHostDescriptors())
            announce(MakeParamId(inSlot, index++, false), false, descriptor.mBehaviourFlags);
    }
    if (inCallback)
        inCallback();
    if (descriptors != nullptr)
    {
        uint32_t index = 0;
        for (const ParamDescriptor& descriptor : descriptors->GetInternalDescriptors())
            announce(MakeParamId(inSlot, index++, true), true, descriptor.mBehaviourFlags);
    }

    if (presetLoading && !mController.IsRestoringState())
    {
        VLOG("gui", CLog::kNotice, "[Controller] set param PresetLoading to 0");
        mController.SetParamValue(kPresetLoadingSource, *presetLoading, ParamValue(0.0f));
    }
}

void SlotRefreshes::ReloadMidiSettings(uint32_t inSlot, bool inApplyingStateRecord)
{
    JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager();
    // A record applied as the instance's state carries the MIDI configuration it was saved with; the
    // host's state road applies it itself once the load is done (ApplyStateRecord). A preset loaded
    // from the library never brings one: the musician's configuration stays.
    if (inSlot == 0 && presets != nullptr && mController.IsRestoringState() && !inApplyingStateRecord)
    {
        const std::map<std::string, std::string>& texts = presets->mCurrentPreset.mStringValues;
        if (const auto config = texts.find(std::string(kStateMidiConfigKey)); config != texts.end())
            mController.SetCurrentMidiConfigFromXml(config->second);
    }
    mController.GetParamMappingMgr().ReloadSlot(inSlot);
    mController.GetParamMappingMgr().SetAssignMode(false);
}

void SlotRefreshes::UpdatePartMode()
{
    JuceVelmoraLib::IPresetManager* presets = mController.GetPresetManager();
    int32_t mode = presets->mPartMode;
    if (mode == 0)
    {
        for (const uint32_t slot : {1u, 2u})
            mController.RebuildPartGUI(slot);
        return;
    }
    // A preset of fewer than two parts says nothing about which part plays: the mode stays, and the
    // end of the load still reaches the browser and the loading flag.
    const std::vector<JuceVelmoraLib::PresetDataId>& parts = presets->mCurrentParts;
    if (parts.size() >= 2)
    {
        const bool first = parts[0].mInstrumentKey != 0;
        const bool second = parts[1].mInstrumentKey != 0;
        if (first && !second)
            mode = 1;
        else if (second && !first)
            mode = 2;
    }
    presets->SetPartMode(mode);
}

} // namespace Velmora::WrapperLib
