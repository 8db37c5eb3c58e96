#include "VST3/PresetLoadSteps.h"

#include "Params/ParamDescriptor.h"
#include "VST3/BaseController.h"
#include "VST3/FadeScheduler.h"
#include "VST3/SlotEngineSwaps.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/PlugInsMixer.h"
#include "VelmoraProcessor/ProcessDataManager.h"
#include "VelmoraProcessor/ReservedParamIds.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

using ReservedFamily = IBaseController::ReservedFamily;

constexpr ParamChangeSource kPresetLoadingSource = 8;
// "MultiCore" among the reserved internal parameters.
constexpr uint32_t kMultiCoreNumber = 18;

} // namespace

void PresetLoadSteps::SwapSlotTables(uint32_t inSlot, bool inCommit)
{
    if (inSlot >= kSlotCount || !inCommit)
        return;
    SlotRecord& live = mTables.Live()[inSlot];
    SlotRecord& loading = mTables.Loading()[inSlot];

    // Slot 0's host-visible parameters live in two containers; they follow the slot.
    const bool exchangeHostLists = inSlot == 0;
    if (live.instrumentId != loading.instrumentId)
        mController.GetParamMappingMgr().ClearSlot(inSlot, false);

    // Changes queued for the old tables would reach the new ones.
    mController.GetParamListenerRegistry().ForgetPendingNotifications(inSlot);
    mController.IParametersModifier::SwapSlotTables(inSlot, true);

    // The parameter tables and the instrument change places; what the slot built around them (its
    // voice budget, GUI name) belongs to the live record and stays.
    mTables.ExchangeParameterTables(inSlot);
    // The loading tables still hold the values of the load before: what presets do not hold (the
    // editor's page, its views) stays as the user left it.
    if (live.instrumentId == loading.instrumentId)
        KeepValuesPresetsDoNotHold(live.mInternalParameters, loading.mInternalParameters);
    // A part's actions go with the tables the load made for its instrument: built now that the
    // loader is done with them and they are live, in place of the old ones.
    if (std::optional<std::string> actions = std::exchange(loading.mActionsAtExchange, std::nullopt);
        actions && inSlot != 0)
        mController.BuildLoadedPartActions(inSlot, *actions);
    // The flags the load set on the loading record now stand in the live one.
    std::swap(live.engineChangePending, loading.engineChangePending);
    std::swap(live.mMappingExchangePending, loading.mMappingExchangePending);
    if (exchangeHostLists)
    {
        mTables.LiveHostParameters().Exchange(mTables.LoadingHostParameters());
        // A list rebuilt for the load holds parameters made with the root unit.
        mController.PlaceHostParameterUnits(mTables.LiveHostParameters());
    }

    // The engine exchange already happened in the swap wait. The live tables are the loaded ones
    // now, which never held the display rings' addresses: the streams are bound to them again (with
    // a new engine, after the slot's rings took its stream count and the host's rate).
    const bool engineChanged = std::exchange(live.engineChangePending, false);
    RebindSlotStreams(inSlot, engineChanged);
    // A part says whether it now plays an instrument.
    if (inSlot != 0)
        mController.SetSlotActive(inSlot + 1, live.instrumentId);
    if (live.mMappingExchangePending)
    {
        live.mMappingExchangePending = false;
        mController.GetParamMappingMgr().ActivateStagingSet(inSlot);
    }
}

void PresetLoadSteps::KeepValuesPresetsDoNotHold(std::deque<InternalParam>& ioLoaded,
                                                 const std::deque<InternalParam>& inBefore) const
{
    // The hardware controller in use is the controller's choice, never a preset's: a load ignores
    // "MIDI Controller", yet applying a preset gives it the preset's value or its default. A preset
    // load keeps it; a state being restored brings its own, which the saved controller name selects.
    const std::optional<ParamId> controllerChoice =
        mController.IsRestoringState() ? std::nullopt
                                       : mController.GetReservedInternalParamId(MandatoryInternal::kMidiController, 0);
    const size_t count = std::min(ioLoaded.size(), inBefore.size());
    for (size_t i = 0; i < count; ++i)
    {
        InternalParam& loaded = ioLoaded[i];
        const InternalParam& before = inBefore[i];
        // A state being restored brings its own values of what it holds.
        const uint32_t flags = mController.GetParamDescriptor(loaded.GetId()).mBehaviourFlags;
        const bool ignored = (flags & BehaviourFlag::kIgnoreOnLoad) != 0 && controllerChoice != loaded.GetId();
        if (loaded.GetId() != before.GetId() || (flags & BehaviourFlag::kSavedInPreset) != 0 || ignored ||
            (mController.IsRestoringState() && (flags & BehaviourFlag::kSavedInState) != 0))
            continue;
        loaded.SetValue(before.GetValue(), kPresetLoadingSource, false);
    }
}

void PresetLoadSteps::RebindSlotStreams(uint32_t inSlot, bool inEngineChanged)
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    ProcessDataManager* bridge = mController.GetProcessDataManager();
    if (!bridge || inSlot >= kSlotCount || (inSlot != 0 && mTables.Live()[inSlot].instrumentId == 0))
        return;
    if (inEngineChanged && plugIns && inSlot < plugIns->GetSlotCount())
    {
        size_t streams = 0;
        {
            // The audio thread exchanges the slot's records under this guard.
            const OtherThreadSlotLock swapLock(plugIns->GetSwapLock(inSlot));
            if (const PlugInHandler* handler = plugIns->GetSlots()[inSlot].mHandler.get())
                streams = handler->GetInfo().mFeedbackStreamNumber;
        }
        bridge->SetFeedbackStreamCount(inSlot, streams);
        bridge->SetFeedbackSampleRate(inSlot, plugIns->GetSampleRate());
    }
    // A content error in the streams leaves the slot without displays, not the load unfinished.
    try
    {
        mController.BindEngineStreams(mTables.Live()[inSlot].instrumentId, inSlot);
    }
    catch (const std::exception& inError)
    {
        VLOG("parameters", CLog::kError, "Engine streams of slot ", inSlot, " not bound: ", inError.what());
    }
}

void PresetLoadSteps::SyncAppliedSlotsWithBridge() noexcept
{
    ProcessDataManager* bridge = mController.GetProcessDataManager();
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if (std::exchange(mBridgeSyncPending[slot], false) && bridge)
            // Runs as the slots' guards are released: a failure is logged, the bridge keeps its tables.
            try
            {
                bridge->SyncSlotWithController(slot);
            }
            catch (const std::exception& inError)
            {
                VLOG("parameters", CLog::kError, "The bridge did not take slot ", slot, ": ", inError.what());
            }
}

void PresetLoadSteps::PrepareEnginesForLoad(uint32_t inSlot)
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    if (!plugIns || inSlot >= kSlotCount)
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

uint32_t PresetLoadSteps::WaitEndOfEngineSwap(const std::array<uint32_t, 3>& inInstruments, int32_t inTableSet)
{
    const auto& records = inTableSet == 1 ? mTables.Loading() : mTables.Live();
    std::array<bool, 3> pending{};
    bool any = false;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        pending[slot] = records[slot].engineChangePending;
        any = any || pending[slot];
    }
    if (any)
        mEngineSwaps.WaitForSwaps(pending, inInstruments);
    return 0;
}

uint32_t PresetLoadSteps::WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inInstrumentId, int32_t inTableSet)
{
    if (inSlot >= kSlotCount)
        return 0;
    const auto& records = inTableSet == 1 ? mTables.Loading() : mTables.Live();
    if (!records[inSlot].engineChangePending)
        return 0;
    std::array<bool, 3> pending{};
    std::array<uint32_t, 3> instruments{};
    pending[inSlot] = true;
    instruments[inSlot] = inInstrumentId;
    mEngineSwaps.WaitForSwaps(pending, instruments);
    return 0;
}

void PresetLoadSteps::ReleaseSpareEngines()
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    if (!plugIns)
        return;
    for (uint32_t slot = 0; slot < plugIns->GetSlotCount(); ++slot)
    {
        ProcessorInstance spare;
        {
            // The audio thread exchanges current and spare records under the same guard.
            OtherThreadSlotLock swapLock(plugIns->GetSwapLock(slot));
            ProcessorInstance& record = plugIns->GetPreloadedSlots()[slot];
            if (!record.HasEngine())
                continue;
            spare = std::move(record);
            record = ProcessorInstance();
        }
        plugIns->AddToCacheOrDestroy(std::move(spare));
    }
}

void PresetLoadSteps::SetSlotProcessingLock(bool inLock, uint32_t inSlot)
{
    if (inLock && !mFades.IsFinishing() && inSlot < kSlotCount)
    {
        // What waited for a fade that has ended goes first. While the host plays, the slot fades
        // out in the blocks that come before its engine takes the new values; a host that sends no
        // blocks (stopped, suspended, between the calls of a slow host) sounds nothing that could
        // click, and its engines take the values at once.
        mController.FinishFadedApplications(false);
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
                mController.GetReservedParamId(ReservedFamily::kReservedInternal, kMultiCoreNumber, 0))
        {
            if (ParamInterface* param = BaseController::FindParameter(*id, mController.MakeSlotData(0, 0)))
            {
                if (param->GetValue().IsFloat())
                    multiCore = param->GetValue().TryGetFloat().value_or(0.0f) > 0.5f;
                else
                    VLOG("internal", CLog::kError, "GetFloat called on a ParamValue containing data.");
            }
        }
        mController.SetMultiCore(multiCore);
    }
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    if (!mController.GetPlugInsMixer() || !plugIns)
        return;
    const auto engineSlots = static_cast<uint32_t>(plugIns->GetSlotCount());
    const auto guard = [&](uint32_t inGuarded)
    {
        if (inGuarded >= engineSlots)
            return;
        SlotLockWord& word = plugIns->GetProcessLock(inGuarded);
        if (inLock)
            word.TakeOnOtherThread();
        else
            word.ReleaseFromOtherThread();
    };
    guard(inSlot);
    if (inSlot == 0 && engineSlots >= 2)
        for (uint32_t other = 1; other < engineSlots; ++other)
            guard(other);
    if (inLock)
        return;
    // The bridge takes every slot's guard to resize its tables: it learns the applied slots once
    // they are released, and before the slot sounds again, since a block that finds a guard taken
    // is silent: after the fade's end that would be a drop-out in the new sound.
    SyncAppliedSlotsWithBridge();
    // A slot whose fade a load asked for sounds again once its engine holds the new values.
    if (inSlot < kSlotCount)
        mFades.EndLoadFade(inSlot);
}

bool PresetLoadSteps::ApplyPresetToEngines(uint32_t inSlot)
{
    // The deferred step's values reach the engines once the fade ends, as this step would have
    // given them: a restored state its own set without stopping the host's notes.
    if (mFades.NoteDeferredApplication(inSlot, mController.IsRestoringState()))
        return true;
    if (mFades.IsFinishing())
        return ApplyValuesToEngines(inSlot, mFades.FinishingAppliesPresetSet(), mFades.FinishingStopsSounds());
    // A restored state applies its own set, and the host's held notes go on sounding through it;
    // a load applies the preset's set and stops every sound.
    return ApplyValuesToEngines(inSlot, !mController.IsRestoringState(), !mController.IsRestoringState());
}

bool PresetLoadSteps::ApplyValuesToEngines(uint32_t inSlot, bool inPresetSet, bool inStopSounds)
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    if (!plugIns)
        return true;
    const bool bothParts = kSlotCount > 2 && mTables.Live()[1].instrumentId != 0 && mTables.Live()[2].instrumentId != 0;
    for (SlotRecord& record : mTables.Live())
        if (record.mPolyLimiter)
            record.mPolyLimiter->SetInstrument(record.instrumentId, bothParts);
    const auto engineSlots = static_cast<uint32_t>(std::min<size_t>(kSlotCount, plugIns->GetSlotCount()));
    const auto apply = [&](uint32_t inApplied)
    {
        // Every slot named is synchronised, an empty one too: the bridge stops the hardware's notes
        // and takes the tables once the caller releases the slots (SyncAppliedSlotsWithBridge).
        if (inApplied >= kSlotCount)
            return true;
        mBridgeSyncPending[inApplied] = true;
        if (inApplied >= engineSlots || mTables.Live()[inApplied].instrumentId == 0)
            return true;
        return plugIns->ApplyParametersToSlot(plugIns->GetSlots()[inApplied], inPresetSet,
                                              mController.GetSlotContext(inApplied), {}, true, inStopSounds);
    };
    if (inSlot != 0)
        return apply(inSlot);
    bool applied = true;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        applied = apply(slot) && applied;
    return applied;
}

} // namespace Velmora::WrapperLib
