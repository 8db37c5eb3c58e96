#include "VST3/PresetLoadSteps.h"

#include "Params/ParamDescriptor.h"
#include "VST3/BaseController.h"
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
    // The slot's fade-out, while the host plays, comes with the load's engine step, right before
    // the engine takes the new values, so that the slot is silent no longer than that.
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

uint32_t PresetLoadSteps::SlotsOfStep(uint32_t inSlot) noexcept
{
    if (inSlot >= kSlotCount)
        return 0;
    return inSlot == 0 ? (1u << kSlotCount) - 1 : 1u << inSlot;
}

void PresetLoadSteps::SetSlotProcessingLock(bool inLock, uint32_t inSlot)
{
    if (inLock)
    {
        mUnguardedStep.reset();
        // While the host processes the audio thread gives the values, at the bottom of the slots'
        // fade: the step holds no guard, which would silence the slots for a block.
        if (inSlot < kSlotCount && mController.IsProcessing() && mController.GetPlugInsMixer() &&
            mController.GetPlugInsManager())
            mUnguardedStep = inSlot;
        else
            TakeSlotGuards(SlotsOfStep(inSlot));
        return;
    }

    if (inSlot == 0)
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
    if (mUnguardedStep == inSlot)
        mUnguardedStep.reset();
    else
        ReleaseSlotGuards(SlotsOfStep(inSlot));
}

void PresetLoadSteps::TakeSlotGuards(uint32_t inSlots)
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    if (!mController.GetPlugInsMixer() || !plugIns)
        return;
    const auto engineSlots = static_cast<uint32_t>(std::min<size_t>(kSlotCount, plugIns->GetSlotCount()));
    for (uint32_t slot = 0; slot < engineSlots; ++slot)
        if ((inSlots & (1u << slot)) != 0)
            plugIns->GetProcessLock(slot).TakeOnOtherThread();
}

void PresetLoadSteps::ReleaseSlotGuards(uint32_t inSlots)
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    if (!mController.GetPlugInsMixer() || !plugIns)
        return;
    const auto engineSlots = static_cast<uint32_t>(std::min<size_t>(kSlotCount, plugIns->GetSlotCount()));
    for (uint32_t slot = 0; slot < engineSlots; ++slot)
        if ((inSlots & (1u << slot)) != 0)
            plugIns->GetProcessLock(slot).ReleaseFromOtherThread();
    // The bridge takes every slot's guard to resize its tables: it learns the applied slots once
    // they are released.
    SyncAppliedSlotsWithBridge();
}

bool PresetLoadSteps::ApplyPresetToEngines(uint32_t inSlot)
{
    // A restored state applies its own set, and the host's held notes go on sounding through it;
    // a load applies the preset's set and stops every sound.
    bool presetSet = !mController.IsRestoringState();
    bool stopSounds = presetSet;
    // A swap the audio thread has not done yet brings an engine that this step cannot reach: its
    // step follows the swap (RunStepsAfterLateSwaps).
    uint32_t lateSlots = 0;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if ((SlotsOfStep(inSlot) & (1u << slot)) != 0 &&
            mTables.Live()[slot].swapState.load() == SlotRecord::kSwapRequested)
        {
            mLateSwapPresetSet = (mLateSwapSlots == 0 || mLateSwapPresetSet) && presetSet;
            mLateSwapStopSounds = (mLateSwapSlots != 0 && mLateSwapStopSounds) || stopSounds;
            mLateSwapSlots |= 1u << slot;
            lateSlots |= 1u << slot;
        }
    if (mUnguardedStep != inSlot)
        return ApplyValuesToEngines(inSlot, presetSet, stopSounds);

    // A step the audio thread has not run yet is written again with this one: its slots take the
    // values they hold now. A restored state's set wins over the preset's, a load's stopping of
    // the sounds over keeping them.
    uint32_t slots = SlotsOfStep(inSlot);
    uint32_t revokedSlots = 0;
    if (std::unique_ptr<EngineStepHandOff::Step> pending = mHandOff.Revoke())
    {
        revokedSlots = pending->mSlots;
        slots |= pending->mSlots;
        presetSet = presetSet && pending->mPresetSet;
        stopSounds = stopSounds || pending->mStopSounds;
    }
    // A slot whose swap is still to come is left out: the swap cancels the fade such a step waits
    // for, and the step would hold the slot's notes for good, while its values go to the new engine
    // once the swap is done anyway.
    slots &= ~lateSlots;
    if (slots == 0 || HandOverStep(slots, presetSet, stopSounds))
    {
        EndStepFades(revokedSlots & lateSlots);
        return true;
    }
    // An engine to bind, or tables to resize: the values go at once, under the slots' guards; the
    // release that follows has nothing left to give back.
    TakeSlotGuards(slots);
    const bool applied = ApplySlotsToEngines(slots, presetSet, stopSounds);
    ReleaseSlotGuards(slots);
    // No step ends the fade the revoked one asked for: its slots would stay silent.
    EndStepFades(revokedSlots);
    return applied;
}

void PresetLoadSteps::EndStepFades(uint32_t inSlots) noexcept
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if ((inSlots & (1u << slot)) != 0)
            mTables.Live()[slot].fadeState.store(SlotRecord::kFadeIdle);
}

std::unique_ptr<EngineStepHandOff::Step> PresetLoadSteps::WriteStep(uint32_t inSlots, bool inPresetSet,
                                                                    bool inStopSounds)
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    ProcessDataManager* bridge = mController.GetProcessDataManager();
    if (!plugIns)
        return nullptr;
    auto step = std::make_unique<EngineStepHandOff::Step>();
    step->mSlots = inSlots;
    step->mPresetSet = inPresetSet;
    step->mStopSounds = inStopSounds;
    const auto engineSlots = static_cast<uint32_t>(std::min<size_t>(kSlotCount, plugIns->GetSlotCount()));
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if ((inSlots & (1u << slot)) == 0)
            continue;
        // An engine a swap holds back behind its stop request is let go only by a thread that takes
        // the slot's guard: the audio thread cannot take the slot to run the step.
        if (slot < engineSlots && plugIns->GetProcessLock(slot).IsRequested())
            return nullptr;
        EngineStepHandOff::SlotPart& part = step->mParts[slot];
        if (slot < engineSlots && mTables.Live()[slot].instrumentId != 0 && plugIns->GetSlots()[slot].HasEngine())
        {
            part.mUpdate = plugIns->PrepareEngineUpdate(plugIns->GetSlots()[slot], inPresetSet,
                                                        mController.GetSlotContext(slot), inStopSounds);
            if (part.mUpdate == nullptr)
                return nullptr;
        }
        if (bridge)
        {
            if (!bridge->ReadSlotValues(slot, part.mValues))
                return nullptr;
            part.mHasValues = !part.mValues.mHost.empty() || !part.mValues.mInternal.empty();
        }
    }
    return step;
}

bool PresetLoadSteps::HandOverStep(uint32_t inSlots, bool inPresetSet, bool inStopSounds)
{
    UpdatePolyLimiters();
    std::unique_ptr<EngineStepHandOff::Step> step = WriteStep(inSlots, inPresetSet, inStopSounds);
    if (step == nullptr)
        return false;
    ProcessDataManager* bridge = mController.GetProcessDataManager();
    if (bridge)
    {
        // The values queued before this point reach the old sound; those queued after it wait for
        // the step, whose values were read just now.
        uint32_t marked = 0;
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        {
            EngineStepHandOff::SlotPart& part = step->mParts[slot];
            if (part.mUpdate == nullptr)
                continue;
            part.mMarker = bridge->HoldSlotAfterMarker(slot);
            if (part.mMarker == 0)
            {
                for (uint32_t each = 0; each < kSlotCount; ++each)
                    if ((marked & (1u << each)) != 0)
                        bridge->ReleaseSlotHold(each);
                return false;
            }
            marked |= 1u << slot;
        }
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
            if ((inSlots & (1u << slot)) != 0)
                bridge->SyncSlotExceptValues(slot);
    }
    mHandOff.HandOver(std::move(step));
    return true;
}

void PresetLoadSteps::ApplyHandedOffStepNow()
{
    mUnguardedStep.reset();
    std::unique_ptr<EngineStepHandOff::Step> pending = mHandOff.Revoke();
    if (pending == nullptr)
        return;
    // No block comes to fade the slots: their values go now.
    TakeSlotGuards(pending->mSlots);
    ApplySlotsToEngines(pending->mSlots, pending->mPresetSet, pending->mStopSounds);
    ReleaseSlotGuards(pending->mSlots);
    EndStepFades(pending->mSlots);
}

bool PresetLoadSteps::RunStepsAfterLateSwaps()
{
    uint32_t swapped = 0;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if ((mLateSwapSlots & (1u << slot)) != 0 && mTables.Live()[slot].swapState.load() != SlotRecord::kSwapRequested)
            swapped |= 1u << slot;
    if (swapped != 0)
    {
        mLateSwapSlots &= ~swapped;
        // The table exchange sized the displays for the engine that still played then: they take
        // the new engine's streams now (before the guards, which the rings' rebuild takes itself).
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
            if ((swapped & (1u << slot)) != 0)
                RebindSlotStreams(slot, true);
        TakeSlotGuards(swapped);
        ApplySlotsToEngines(swapped, mLateSwapPresetSet, mLateSwapStopSounds);
        ReleaseSlotGuards(swapped);
    }
    return mLateSwapSlots != 0;
}

void PresetLoadSteps::DropHandedOffStep()
{
    mUnguardedStep.reset();
    mLateSwapSlots = 0;
    mHandOff.Revoke();
    mHandOff.Reclaim();
}

void PresetLoadSteps::UpdatePolyLimiters()
{
    const bool bothParts = kSlotCount > 2 && mTables.Live()[1].instrumentId != 0 && mTables.Live()[2].instrumentId != 0;
    for (SlotRecord& record : mTables.Live())
        if (record.mPolyLimiter)
            record.mPolyLimiter->SetInstrument(record.instrumentId, bothParts);
}

bool PresetLoadSteps::ApplyValuesToEngines(uint32_t inSlot, bool inPresetSet, bool inStopSounds)
{
    return ApplySlotsToEngines(SlotsOfStep(inSlot), inPresetSet, inStopSounds);
}

bool PresetLoadSteps::ApplySlotsToEngines(uint32_t inSlots, bool inPresetSet, bool inStopSounds)
{
    PlugInsManager* plugIns = mController.GetPlugInsManager();
    if (!plugIns)
        return true;
    UpdatePolyLimiters();
    const auto engineSlots = static_cast<uint32_t>(std::min<size_t>(kSlotCount, plugIns->GetSlotCount()));
    bool applied = true;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if ((inSlots & (1u << slot)) == 0)
            continue;
        // Every slot named is synchronised, an empty one too: the bridge stops the hardware's notes
        // and takes the tables once the caller releases the slots (SyncAppliedSlotsWithBridge).
        mBridgeSyncPending[slot] = true;
        if (slot >= engineSlots || mTables.Live()[slot].instrumentId == 0)
            continue;
        applied = plugIns->ApplyParametersToSlot(plugIns->GetSlots()[slot], inPresetSet,
                                                 mController.GetSlotContext(slot), {}, true, inStopSounds) &&
                  applied;
    }
    return applied;
}

} // namespace Velmora::WrapperLib
