#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Velmora::WrapperLib {

class BaseController;
struct EngineTransitionRecord;
struct SlotRecord;

// The exchange of a slot's engine for the one a load prepared, and the slots' fades around it. The
// audio thread runs the passes of each block over the live slot records and the transition record
// the mixer reads; they never allocate, lock, log or throw of their own (a product's swap hook may
// throw, which ends the block). The message thread and the loader's thread wait for a load's swaps
// and unload the engines of finished ones. The slot records, the transition record and the two
// flags are the controller's; the engine host and the bridge are reached through its public face.
class SlotEngineSwaps
{
public:
    static constexpr uint32_t kSlotCount = 3;
    // The engine host's transition mode that chooses, per swap, between playing both engines and
    // switching at the first note.
    static constexpr int32_t kAutoTransition = 3;

    SlotEngineSwaps(BaseController& ioController, std::array<SlotRecord, kSlotCount>& ioSlots,
                    EngineTransitionRecord& ioTransition, std::atomic<bool>& ioEngineBusy) noexcept
        : mController(ioController), mSlots(ioSlots), mTransition(ioTransition), mEngineBusy(ioEngineBusy)
    {
    }
    SlotEngineSwaps(const SlotEngineSwaps&) = delete;
    SlotEngineSwaps& operator=(const SlotEngineSwaps&) = delete;

    //--- Audio thread, once per mixer block in this order around the mixer.
    // Swaps the engines of the slots whose swap was requested (a slot still playing both engines is
    // first faded out quickly, and the swap waits; it also waits while another thread holds the
    // swap guard of a slot it exchanges).
    void RunSwapPass(int32_t inMode);
    // Requested fades start; a slot that just got its new engine needs none.
    void RunFadeRequestPass() noexcept;
    // The fades move on by the block's samples; a fade that silenced its slot ends its transition.
    void AdvanceFades(int32_t inSamples) noexcept;

    //--- The message thread and the loader's thread.
    // Unloads the engines of slots whose swap finished; true while a swap is still running.
    bool UnloadFinishedSwaps();
    // Requests the swap of the slots of the mask and waits at most 500 ms for the audio thread
    // ("Timeout before end of engine swap"); the engine-unload timer finishes what remains. Without
    // host blocks, on the thread that made the host's last process call, or without a transition
    // (no swap pass runs), the engines are exchanged here. Nothing without an engine host.
    void WaitForSwaps(const std::array<bool, 3>& inSlots, const std::array<uint32_t, 3>& inInstruments);

private:
    void SwapSlotEngine(uint32_t inSlot);
    void ExchangeCurrentAndSpare(uint32_t inSlot) noexcept;
    // A cancelled fade request's exchange of the slot's current and spare records, under the slot's
    // swap guard, and only for a spare record that holds an engine.
    void TakeSpareEngine(uint32_t inSlot) noexcept;

    BaseController& mController;
    std::array<SlotRecord, kSlotCount>& mSlots;
    EngineTransitionRecord& mTransition;
    std::atomic<bool>& mEngineBusy;
};

} // namespace Velmora::WrapperLib
