#pragma once

#include "Params/InternalParam.h"
#include "VST3/EngineStepHandOff.h"
#include "VST3/SlotTables.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace Velmora::WrapperLib {

class BaseController;
class SlotEngineSwaps;

// The controller's steps of a preset load, as the preset manager runs them: the engines prepared
// on the loader's thread (spare engines to the cache), the wait for the engine swaps, the exchange
// of a slot's live and loading tables, and the engine step. While the host processes, the engine
// step is written down and handed to the audio thread (EngineStepHandOff), which fades the slots
// out and gives the engines the values at the bottom of the fade: the step takes no guard and
// nothing waits. Otherwise, or for an engine that still has to be bound, the step takes the slots'
// guards and gives the values at once. It keeps which slots the bridge must learn once their guards
// are released.
class PresetLoadSteps
{
public:
    PresetLoadSteps(BaseController& ioController, SlotTables& ioTables, EngineStepHandOff& ioHandOff,
                    SlotEngineSwaps& ioEngineSwaps, const std::atomic<bool>& inProcessCalled) noexcept
        : mController(ioController),
          mTables(ioTables),
          mHandOff(ioHandOff),
          mEngineSwaps(ioEngineSwaps),
          mProcessCalled(inProcessCalled)
    {
    }
    PresetLoadSteps(const PresetLoadSteps&) = delete;
    PresetLoadSteps& operator=(const PresetLoadSteps&) = delete;

    // Step 1, on the loader's thread: spare engines back to the cache (while the host processes)
    // and the unload of finished swaps.
    void PrepareEnginesForLoad(uint32_t inSlot);
    // The engine swaps of the slots whose engine change is pending in the table set (1 loading).
    // The result only says that the call ended.
    uint32_t WaitEndOfEngineSwap(const std::array<uint32_t, 3>& inInstruments, int32_t inTableSet);
    uint32_t WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inInstrumentId, int32_t inTableSet);
    // Engines left in the spare records go to the engine cache, each under its slot's swap guard.
    void ReleaseSpareEngines();

    // With commit, the exchange of the slot's live and loading tables (slot 0 also exchanges the
    // host's parameter containers); queued notifications of the old tables are dropped, the streams
    // bound again and the load's pending flags end.
    void SwapSlotTables(uint32_t inSlot, bool inCommit);
    // After the exchange: the loaded internal parameters that presets do not hold (nor a state being
    // restored) take the values they had before the load; so does "MIDI Controller" after a preset
    // load.
    void KeepValuesPresetsDoNotHold(std::deque<InternalParam>& ioLoaded,
                                    const std::deque<InternalParam>& inBefore) const;
    // With a new engine, the slot's display rings take its stream count and the engine host's rate;
    // then the slot's instrument is bound to them (errors logged). Nothing for an empty part.
    void RebindSlotStreams(uint32_t inSlot, bool inEngineChanged);

    // The engine step's guard (slot 0: every slot). While the host processes the step takes none:
    // its values go to the audio thread (ApplyPresetToEngines), and the release only refreshes the
    // multi-core switch.
    void SetSlotProcessingLock(bool inLock, uint32_t inSlot);
    // The engine step's values: handed to the audio thread, or given at once under the guard.
    bool ApplyPresetToEngines(uint32_t inSlot);
    // The bulk update itself: the preset's set or the state's, with or without stopping the sounds,
    // for the slot's step (slot 0: every slot) or the slots named (bit per slot).
    bool ApplyValuesToEngines(uint32_t inSlot, bool inPresetSet, bool inStopSounds);
    bool ApplySlotsToEngines(uint32_t inSlots, bool inPresetSet, bool inStopSounds);
    // The slots given their values since the last call: the bridge takes their instruments and
    // values. Needs every slot free.
    void SyncAppliedSlotsWithBridge() noexcept;
    // The host stopped processing (deactivation): a step the audio thread has not run is given
    // here, at once, for its slots.
    void ApplyHandedOffStepNow();
    // The engines go: a step the audio thread has not run is dropped.
    void DropHandedOffStep();
    // The engine-unload timer's tick: the engine step of slots whose swap the audio thread finished
    // after the load stopped waiting for it (their new engine waits behind its stop request), once
    // the swap is done, their displays bound for the new engine first. True while such a slot still
    // waits for its swap.
    bool RunStepsAfterLateSwaps();

private:
    static constexpr uint32_t kSlotCount = SlotTables::kSlotCount;

    // The slots a step for inSlot gives values: slot 0 stands for the whole instrument.
    static uint32_t SlotsOfStep(uint32_t inSlot) noexcept;
    // The step written down for the slots (bit per slot) and handed over; false, with nothing
    // handed over, when a slot's engine must first be bound or the bridge's tables change, or a
    // queue had no room for its mark.
    bool HandOverStep(uint32_t inSlots, bool inPresetSet, bool inStopSounds);
    std::unique_ptr<EngineStepHandOff::Step> WriteStep(uint32_t inSlots, bool inPresetSet, bool inStopSounds);
    // The guards of the slots named (bit per slot) by the other-thread rule, slot 0 first; and their
    // release, after which the bridge learns the applied slots.
    void TakeSlotGuards(uint32_t inSlots);
    void ReleaseSlotGuards(uint32_t inSlots);
    // The slots (bit per slot) whose handed-over step's values went at once sound again: the fade
    // that step asked for ends.
    void EndStepFades(uint32_t inSlots) noexcept;
    // Each slot's voice budget follows the instruments the slots play.
    void UpdatePolyLimiters();

    BaseController& mController;
    SlotTables& mTables;
    EngineStepHandOff& mHandOff;
    SlotEngineSwaps& mEngineSwaps;
    const std::atomic<bool>& mProcessCalled;
    // Slots whose values reached their engines; the bridge learns them (SyncAppliedSlotsWithBridge).
    std::array<bool, kSlotCount> mBridgeSyncPending{};
    // The slot whose engine step runs without a guard (its values go to the audio thread), between
    // the step's lock and its release.
    std::optional<uint32_t> mUnguardedStep;
    // The slots whose engine step waits for a swap still requested when the step ran (bit per slot),
    // with what that step was.
    uint32_t mLateSwapSlots = 0;
    bool mLateSwapPresetSet = true;
    bool mLateSwapStopSounds = true;
};

} // namespace Velmora::WrapperLib
