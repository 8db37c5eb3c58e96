// The controller's side of a preset load: the exchange of a slot's live and loading tables, the
// re-announcement of a slot's values afterwards, and the event entry other threads use to ask for it.

#include "VST3/BaseController.h"

#include "Params/InstrumentParamDescArray.h"
#include "Params/ParamDescriptor.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerConstants.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PlugInsMixer.h"
#include "VelmoraProcessor/ProcessDataManager.h"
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
// "MultiCore" among the reserved internal parameters.
constexpr uint32_t kMultiCoreNumber = 18;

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
    if (inSlot >= mSlotNb || !inCommit)
        return;
    SlotRecord& live = mSlots[inSlot];
    SlotRecord& loading = mLoadingSlots[inSlot];

    // Slot 0's host-visible parameters live in two containers; they follow the slot.
    const bool exchangeHostLists = inSlot == 0;
    if (live.instrumentId != loading.instrumentId)
        mParamMappingMgr.ClearSlot(inSlot, false);

    // Changes queued for the old tables would reach the new ones.
    mParamListenerRegistry->ForgetPendingNotifications(inSlot);
    IParametersModifier::SwapSlotTables(inSlot, true);

    // The parameter tables and the instrument change places; what the slot built around them (its
    // actions, voice budget, GUI name) belongs to the live record and stays.
    {
        const AudioReadGuard::Change change(mLiveTableReads);
        std::swap(live.instrumentId, loading.instrumentId);
        std::swap(live.mInternalParameters, loading.mInternalParameters);
    }
    std::swap(live.mHostParameters, loading.mHostParameters);
    // The loading tables still hold the values of the load before: what presets do not hold (the
    // editor's page, its views) stays as the user left it.
    if (live.instrumentId == loading.instrumentId)
        KeepValuesPresetsDoNotHold(live.mInternalParameters, loading.mInternalParameters);
    // The flags the load set on the loading record now stand in the live one.
    std::swap(live.engineChangePending, loading.engineChangePending);
    std::swap(live.mMappingExchangePending, loading.mMappingExchangePending);
    if (exchangeHostLists)
    {
        mHostParameterList.Exchange(*mLoadingParameters);
        // A list rebuilt for the load holds parameters made with the root unit.
        PlaceHostParameterUnits(mHostParameterList);
    }

    // The engine exchange already happened in the swap wait. The live tables are the loaded ones
    // now, which never held the display rings' addresses: the streams are bound to them again (with
    // a new engine, after the slot's rings took its stream count and the host's rate).
    const bool engineChanged = std::exchange(live.engineChangePending, false);
    RebindSlotStreams(inSlot, engineChanged);
    // A part says whether it now plays an instrument.
    if (inSlot != 0)
        SetSlotActive(inSlot + 1, live.instrumentId);
    if (live.mMappingExchangePending)
    {
        live.mMappingExchangePending = false;
        mParamMappingMgr.ActivateStagingSet(inSlot);
    }
}

void BaseController::KeepValuesPresetsDoNotHold(std::deque<InternalParam>& ioLoaded,
                                                const std::deque<InternalParam>& inBefore) const
{
    // The hardware controller in use is the controller's choice, never a preset's: a load ignores
    // "MIDI Controller", yet applying a preset gives it the preset's value or its default. A preset
    // load keeps it; a state being restored brings its own, which the saved controller name selects.
    const std::optional<ParamId> controllerChoice =
        mStateRestore ? std::nullopt : GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
    const size_t count = std::min(ioLoaded.size(), inBefore.size());
    for (size_t i = 0; i < count; ++i)
    {
        InternalParam& loaded = ioLoaded[i];
        const InternalParam& before = inBefore[i];
        // A state being restored brings its own values of what it holds.
        const uint32_t flags = GetParamDescriptor(loaded.GetId()).mBehaviourFlags;
        const bool ignored = (flags & BehaviourFlag::kIgnoreOnLoad) != 0 && controllerChoice != loaded.GetId();
        if (loaded.GetId() != before.GetId() || (flags & BehaviourFlag::kSavedInPreset) != 0 || ignored ||
            (mStateRestore && (flags & BehaviourFlag::kSavedInState) != 0))
            continue;
        loaded.SetValue(before.GetValue(), kPresetLoadingSource, false);
    }
}

void BaseController::RebindSlotStreams(uint32_t inSlot, bool inEngineChanged)
{
    if (!mProcessDataManager || inSlot >= mSlotNb || (inSlot != 0 && mSlots[inSlot].instrumentId == 0))
        return;
    if (inEngineChanged && mPlugInsManager && inSlot < mPlugInsManager->GetSlotCount())
    {
        size_t streams = 0;
        {
            // The audio thread exchanges the slot's records under this guard.
            const OtherThreadSlotLock swapLock(mPlugInsManager->GetSwapLock(inSlot));
            if (const PlugInHandler* handler = mPlugInsManager->GetSlots()[inSlot].mHandler.get())
                streams = handler->GetInfo().mFeedbackStreamNumber;
        }
        mProcessDataManager->SetFeedbackStreamCount(inSlot, streams);
        mProcessDataManager->SetFeedbackSampleRate(inSlot, mPlugInsManager->GetSampleRate());
    }
    // A content error in the streams leaves the slot without displays, not the load unfinished.
    try
    {
        BindEngineStreams(mSlots[inSlot].instrumentId, inSlot);
    }
    catch (const std::exception& inError)
    {
        VLOG("parameters", CLog::kError, "Engine streams of slot ", inSlot, " not bound: ", inError.what());
    }
}

void BaseController::SyncAppliedSlotsWithBridge() noexcept
{
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
        if (std::exchange(mBridgeSyncPending[slot], false) && mProcessDataManager)
            // Runs as the slots' guards are released: a failure is logged, the bridge keeps its tables.
            try
            {
                mProcessDataManager->SyncSlotWithController(slot);
            }
            catch (const std::exception& inError)
            {
                VLOG("parameters", CLog::kError, "The bridge did not take slot ", slot, ": ", inError.what());
            }
}

void BaseController::RequestSlotRefresh(uint32_t inSlot, int32_t inSource)
{
    if (inSlot < mSlotNb)
        mSlots[inSlot].mRefreshPending = true;
    if (inSlot == 0)
        for (uint32_t slot = 1; slot < mSlotNb; ++slot)
            mSlots[slot].mRefreshPending = true;
    RefreshPendingSlots(inSlot, inSource);
    // The refresh gave the audio thread time to silence a slot whose engine step waits.
    FinishFadedApplications(false);
}

void BaseController::RefreshSlot(uint32_t inSlot, int32_t inSource, const std::function<void()>& inCallback)
{
    SlotRecord& record = mSlots[inSlot];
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
    if (!mPlugInsManager || inSlot >= mSlotNb)
        return;
    // Spare engines are only left by swaps of a running audio path. Releasing them takes each slot's
    // swap guard, so it is safe whatever the transition mode, which the audio thread owns.
    const bool processing = mProcessCalled.load();
    if (processing)
        ReleaseSpareEngines();

    // The slot's fade-out, when the host plays, comes with the load's engine step
    // (SetSlotProcessingLock), right before the engine takes the new values, so that the slot is
    // silent no longer than that.
    mFades.WantLoadFade(inSlot);
    mEngineSwaps.UnloadFinishedSwaps();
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
    const auto& records = inTableSet == 1 ? mLoadingSlots : mSlots;
    std::array<bool, 3> pending{};
    bool any = false;
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
    {
        pending[slot] = records[slot].engineChangePending;
        any = any || pending[slot];
    }
    if (any)
        mEngineSwaps.WaitForSwaps(pending, inInstruments);
    return 0;
}

uint32_t BaseController::WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inInstrumentId, int32_t inTableSet)
{
    if (inSlot >= mSlotNb)
        return 0;
    const auto& records = inTableSet == 1 ? mLoadingSlots : mSlots;
    if (!records[inSlot].engineChangePending)
        return 0;
    std::array<bool, 3> pending{};
    std::array<uint32_t, 3> instruments{};
    pending[inSlot] = true;
    instruments[inSlot] = inInstrumentId;
    mEngineSwaps.WaitForSwaps(pending, instruments);
    return 0;
}

void BaseController::ReleaseSpareEngines()
{
    if (!mPlugInsManager)
        return;
    for (uint32_t slot = 0; slot < mPlugInsManager->GetSlotCount(); ++slot)
    {
        ProcessorInstance spare;
        {
            // The audio thread exchanges current and spare records under the same guard.
            OtherThreadSlotLock swapLock(mPlugInsManager->GetSwapLock(slot));
            ProcessorInstance& record = mPlugInsManager->GetPreloadedSlots()[slot];
            if (!record.HasEngine())
                continue;
            spare = std::move(record);
            record = ProcessorInstance();
        }
        mPlugInsManager->AddToCacheOrDestroy(std::move(spare));
    }
}

void BaseController::SetSlotProcessingLock(bool inLock, uint32_t inSlot)
{
    if (inLock && !mFades.IsFinishing() && inSlot < mSlotNb)
    {
        // What waited for a fade that has ended goes first. While the host plays, the slot fades
        // out in the blocks that come before its engine takes the new values; a host that sends no
        // blocks (stopped, suspended, between the calls of a slow host) sounds nothing that could
        // click, and its engines take the values at once.
        FinishFadedApplications(false);
        if (mFades.DeferEngineStep(inSlot))
            return;
    }
    // The deferred step's release: its guard was never taken.
    if (!inLock && mFades.TakeDeferredRelease(inSlot))
        return;

    if (!inLock && inSlot == 0)
    {
        bool multiCore = false;
        if (const std::optional<ParamId> id =
                GetReservedParamId(ReservedFamily::kReservedInternal, kMultiCoreNumber, 0))
        {
            if (ParamInterface* param = FindParameter(*id, MakeSlotData(0, 0)))
            {
                if (param->GetValue().IsFloat())
                    multiCore = param->GetValue().TryGetFloat().value_or(0.0f) > 0.5f;
                else
                    VLOG("internal", CLog::kError, "GetFloat called on a ParamValue containing data.");
            }
        }
        mMultiCore.exchange(multiCore);
    }
    if (!mPlugInsMixer || !mPlugInsManager)
        return;
    const auto engineSlots = static_cast<uint32_t>(mPlugInsManager->GetSlotCount());
    // The bridge takes every slot's guard to resize its tables: it learns the applied slots once
    // they are released.
    struct SyncAfterRelease
    {
        BaseController& mController;
        bool mRelease;
        ~SyncAfterRelease()
        {
            if (mRelease)
                mController.SyncAppliedSlotsWithBridge();
        }
    } sync{*this, !inLock};
    const auto guard = [&](uint32_t inGuarded)
    {
        if (inGuarded >= engineSlots)
            return;
        SlotLockWord& word = mPlugInsManager->GetProcessLock(inGuarded);
        if (inLock)
            word.TakeOnOtherThread();
        else
            word.ReleaseFromOtherThread();
    };
    guard(inSlot);
    if (inSlot == 0 && engineSlots >= 2)
        for (uint32_t other = 1; other < engineSlots; ++other)
            guard(other);
    // A slot whose fade a load asked for sounds again once its engine holds the new values.
    if (!inLock && inSlot < mSlotNb)
        mFades.EndLoadFade(inSlot);
}

bool BaseController::ApplyPresetToEngines(uint32_t inSlot)
{
    // The deferred step's values reach the engines once the fade ends, as this step would have
    // given them: a restored state its own set without stopping the host's notes.
    if (mFades.NoteDeferredApplication(inSlot, mStateRestore))
        return true;
    if (mFades.IsFinishing())
        return ApplyValuesToEngines(inSlot, mFades.FinishingAppliesPresetSet(), mFades.FinishingStopsSounds());
    // A restored state applies its own set, and the host's held notes go on sounding through it;
    // a load applies the preset's set and stops every sound.
    return ApplyValuesToEngines(inSlot, !mStateRestore, !mStateRestore);
}

bool BaseController::ApplyValuesToEngines(uint32_t inSlot, bool inPresetSet, bool inStopSounds)
{
    if (!mPlugInsManager)
        return true;
    const bool bothParts = mSlotNb > 2 && mSlots[1].instrumentId != 0 && mSlots[2].instrumentId != 0;
    for (SlotRecord& record : mSlots)
        if (record.mPolyLimiter)
            record.mPolyLimiter->SetInstrument(record.instrumentId, bothParts);
    const auto engineSlots = static_cast<uint32_t>(std::min<size_t>(mSlotNb, mPlugInsManager->GetSlotCount()));
    const auto apply = [&](uint32_t inApplied)
    {
        // Every slot named is synchronised, an empty one too: the bridge stops the hardware's notes
        // and takes the tables once the caller releases the slots (SyncAppliedSlotsWithBridge).
        if (inApplied >= mSlotNb)
            return true;
        mBridgeSyncPending[inApplied] = true;
        if (inApplied >= engineSlots || mSlots[inApplied].instrumentId == 0)
            return true;
        return mPlugInsManager->ApplyParametersToSlot(mPlugInsManager->GetSlots()[inApplied], inPresetSet,
                                                      GetSlotContext(inApplied), {}, true, inStopSounds);
    };
    if (inSlot != 0)
        return apply(inSlot);
    bool applied = true;
    for (uint32_t slot = 0; slot < mSlotNb; ++slot)
        applied = apply(slot) && applied;
    return applied;
}

} // namespace Velmora::WrapperLib
