// The controller's side of a preset load: the exchange of a slot's live and loading tables, the
// re-announcement of a slot's values afterwards, and the event entry other threads use to ask for it.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/FlagScope.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

// "PresetLoading" among the reserved internal parameters.
constexpr uint32_t kPresetLoadingNumber = 4;
constexpr ParamChangeSource kPresetLoadingSource = 8;
constexpr int32_t kPresetLoadRefreshSource = 4;
constexpr int32_t kRefreshAllSource = 1;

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

const JuceVelmoraLib::PresetLoadState* BaseController::GetPresetLoadState() const
{
    auto* manager = dynamic_cast<JuceVelmoraLib::PresetManager*>(mPresetManager);
    return manager != nullptr ? &manager->GetLoadState() : nullptr;
}

void BaseController::SwapLoadedSlotTables(uint32_t inSlot)
{
    if (inSlot >= mSlotNb)
        return;
    SwapSlotTables(inSlot, true);
}

void BaseController::SwapSlotTables(uint32_t inSlot, bool inCommit)
{
    mLoadSteps.SwapSlotTables(inSlot, inCommit);
}

void BaseController::RequestSlotRefresh(uint32_t inSlot, int32_t inSource)
{
    if (inSlot < mSlotNb)
        mSlotTables.Live()[inSlot].mRefreshPending = true;
    if (inSlot == 0)
        for (uint32_t slot = 1; slot < mSlotNb; ++slot)
            mSlotTables.Live()[slot].mRefreshPending = true;
    RefreshPendingSlots(inSlot, inSource);
    // The refresh gave the audio thread time to silence a slot whose engine step waits.
    FinishFadedApplications(false);
}

void BaseController::RefreshSlot(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback)
{
    SlotRecord& record = mSlotTables.Live()[inSlot];
    const SlotData view = MakeSlotData(inSlot, 0);

    // Slots 1 and 2 say that their values are being re-announced.
    std::optional<ParamId> presetLoading;
    if (inSlot != 0 && !mStateRestore)
    {
        presetLoading = GetReservedParamId(ReservedFamily::kReservedInternal, kPresetLoadingNumber, inSlot);
        if (presetLoading)
        {
            VLOG("gui", CLog::kNotice, "[Controller] set param PresetLoading to 1");
            SetParamValue(kPresetLoadingSource, *presetLoading, ParamValue(1.0f));
        }
    }
    record.mRefreshPending = false;

    const ParameterDescriptors* descriptors =
        record.instrumentId != 0 ? InstrumentParamDescArray::GetInstance().Find(record.instrumentId) : nullptr;
    const auto announce = [&](ParamId inId, bool inInternal, uint64_t inFlags)
    {
        ParamInterface* param = FindParameter(inId, view);
        if (param == nullptr)
            return;
        const bool shown =
            inInternal ? AnnouncesInternalParam(inFlags, inSource, param->IsChanged())
                       : AnnouncesHostParam(inFlags, inSource, param->IsChanged(), IsInitialized() && mStateRestore);
        if (shown)
            mParamListenerRegistry->Notify(inId, param->GetValue(), static_cast<ParamChangeSource>(inSource));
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

    if (presetLoading && !mStateRestore)
    {
        VLOG("gui", CLog::kNotice, "[Controller] set param PresetLoading to 0");
        SetParamValue(kPresetLoadingSource, *presetLoading, ParamValue(0.0f));
    }
}

void BaseController::ReloadSlotMidiSettings(uint32_t inSlot)
{
    // A record taken from a state carries the MIDI configuration it was saved with; the host's
    // state road applies it itself once the load is done (ApplyStateRecord).
    if (inSlot == 0 && mPresetManager != nullptr && !mApplyingStateRecord)
    {
        const std::map<std::string, std::string>& texts = mPresetManager->mCurrentPreset.mStringValues;
        if (const auto config = texts.find(std::string(kStateMidiConfigKey)); config != texts.end())
            SetCurrentMidiConfigFromXml(config->second);
    }
    mParamMappingMgr.ReloadSlot(inSlot);
    mParamMappingMgr.SetAssignMode(false);
}

// --- Engines during a load -----------------------------------------------------------------------

void BaseController::PrepareEnginesForLoad(uint32_t inSlot)
{
    mLoadSteps.PrepareEnginesForLoad(inSlot);
}

void BaseController::SetPresetLoadingFlag(bool inLoading)
{
    mPresetLoading = inLoading;
    // A load that ended without its engine step (refused, skipped, failed) leaves no fade behind.
    if (!inLoading)
        mFades.DropWantedFades();
}

bool BaseController::AreHostBlocksComing() const noexcept
{
    if (!mProcessing.load(std::memory_order_relaxed))
        return false;
    const auto last = std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(mLastBlockTime.load(std::memory_order_relaxed)));
    return std::chrono::steady_clock::now() - last < mHostBlockGap;
}

uint32_t BaseController::WaitEndOfEngineSwap(const std::array<uint32_t, 3>& inInstruments, int32_t inTableSet)
{
    return mLoadSteps.WaitEndOfEngineSwap(inInstruments, inTableSet);
}

uint32_t BaseController::WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inInstrumentId, int32_t inTableSet)
{
    return mLoadSteps.WaitEndOfSlotEngineSwap(inSlot, inInstrumentId, inTableSet);
}

void BaseController::ReleaseSpareEngines()
{
    mLoadSteps.ReleaseSpareEngines();
}

void BaseController::SetSlotProcessingLock(bool inLock, uint32_t inSlot)
{
    mLoadSteps.SetSlotProcessingLock(inLock, inSlot);
}

bool BaseController::ApplyPresetToEngines(uint32_t inSlot)
{
    return mLoadSteps.ApplyPresetToEngines(inSlot);
}

} // namespace Velmora::WrapperLib
