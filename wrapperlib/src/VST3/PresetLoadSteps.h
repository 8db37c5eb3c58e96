#pragma once

#include "Params/InternalParam.h"
#include "VST3/SlotTables.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>

namespace Velmora::WrapperLib {

class BaseController;
class FadeScheduler;
class SlotEngineSwaps;

// The controller's steps of a preset load, as the preset manager runs them: the engines prepared
// on the loader's thread (spare engines to the cache, the slot's fade wanted), the wait for the
// engine swaps, the exchange of a slot's live and loading tables, and the engine step with its
// fade hand-off: while host blocks come, the slot fades out and the step's lock, application and
// release run once the fade has silenced it (FadeScheduler); no step waits for the audio thread.
// It keeps which slots the bridge must learn once their guards are released.
class PresetLoadSteps
{
public:
    PresetLoadSteps(BaseController& ioController, SlotTables& ioTables, FadeScheduler& ioFades,
                    SlotEngineSwaps& ioEngineSwaps, const std::atomic<bool>& inProcessCalled) noexcept
        : mController(ioController),
          mTables(ioTables),
          mFades(ioFades),
          mEngineSwaps(ioEngineSwaps),
          mProcessCalled(inProcessCalled)
    {
    }
    PresetLoadSteps(const PresetLoadSteps&) = delete;
    PresetLoadSteps& operator=(const PresetLoadSteps&) = delete;

    // Step 1, on the loader's thread: spare engines back to the cache (while the host processes)
    // and the unload of finished swaps; the slot's fade is wanted for its engine step.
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

    // The engine step's guard (slot 0: every slot), deferred while the slot fades out.
    void SetSlotProcessingLock(bool inLock, uint32_t inSlot);
    // The engine step's values, or what the deferred step notes instead.
    bool ApplyPresetToEngines(uint32_t inSlot);
    // The bulk update itself: the preset's set or the state's, with or without stopping the sounds.
    bool ApplyValuesToEngines(uint32_t inSlot, bool inPresetSet, bool inStopSounds);
    // The slots given their values since the last call: the bridge takes their instruments and
    // values. Needs every slot free.
    void SyncAppliedSlotsWithBridge() noexcept;

private:
    static constexpr uint32_t kSlotCount = SlotTables::kSlotCount;

    BaseController& mController;
    SlotTables& mTables;
    FadeScheduler& mFades;
    SlotEngineSwaps& mEngineSwaps;
    const std::atomic<bool>& mProcessCalled;
    // Slots whose values reached their engines; the bridge learns them (SyncAppliedSlotsWithBridge).
    std::array<bool, kSlotCount> mBridgeSyncPending{};
};

} // namespace Velmora::WrapperLib
