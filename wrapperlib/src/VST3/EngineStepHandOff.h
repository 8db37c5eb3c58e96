#pragma once

#include "VelmoraProcessor/EngineUpdate.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Velmora::WrapperLib {

// An engine step handed to the audio thread while the host processes. The message thread writes
// the step down (each slot's engine update and the values the bridge keeps for it), marks the
// slots' parameter queues, asks for the slots' fades and hands the step over; the audio thread's
// blocks fade the slots out, run the step as soon as every slot it covers is silent and the values
// queued before it have reached the engines, and let the slots sound again. The new sound thus
// comes after the fade's own length of audio, however fast or slowly the blocks come, with nothing
// waiting for a timer or for the other thread.
//
// One step at a time: the message thread takes back a step the audio thread has not run (Revoke)
// and folds its slots into the next one. The hand-over word says who owns the step: nobody, the
// message thread's published step, the audio thread looking at it, a step run and waiting to be
// deleted on the message thread. The audio thread never allocates, frees, locks or logs here.
class EngineStepHandOff
{
public:
    static constexpr uint32_t kSlotCount = 3;

    struct SlotPart
    {
        // Null: the slot has no engine to give values to (the bridge still takes its values).
        std::unique_ptr<EngineUpdate> mUpdate;
        // The values the audio path holds for the slot from the step on; none for an empty slot.
        ProcessDataManager::SlotValues mValues;
        bool mHasValues = false;
        // The slot's parameter queue mark: what was queued after it waits for the step.
        uint32_t mMarker = 0;
    };

    struct Step
    {
        // Bit per slot.
        uint32_t mSlots = 0;
        // The state's set (false) or the preset's, and whether the sounds stop: what the step was
        // written for, so that a step taken back can be written again for more slots.
        bool mPresetSet = true;
        bool mStopSounds = true;
        std::array<SlotPart, kSlotCount> mParts;
    };

    // What the hand-off works on. Audio thread, except where said.
    class Host
    {
    public:
        virtual ~Host() = default;
        // Any thread: the slot's fade state (the audio thread's passes move it).
        virtual std::atomic<int32_t>& GetFadeState(uint32_t inSlot) noexcept = 0;
        // The slot has an engine that sounds: only such a slot waits for its fade.
        virtual bool IsSlotAudible(uint32_t inSlot) noexcept = 0;
        // Every value queued for the slot before the marker has reached its engine.
        virtual bool HasReachedMarker(uint32_t inSlot, uint32_t inMarker) noexcept = 0;
        // The slot's process lock, taken without waiting (false while another thread holds it).
        virtual bool TakeSlot(uint32_t inSlot) noexcept = 0;
        virtual void GiveSlot(uint32_t inSlot) noexcept = 0;
        // Under the slot's lock: the part's update, when the slot still holds the engine it was
        // written for, and its values into the bridge.
        virtual void RunPart(uint32_t inSlot, SlotPart& ioPart) noexcept = 0;
        // Either thread, by the step's owner: the slot's queue and events flow again.
        virtual void ReleaseHold(uint32_t inSlot) noexcept = 0;
    };

    explicit EngineStepHandOff(Host& ioHost) noexcept : mHost(ioHost) {}
    ~EngineStepHandOff();
    EngineStepHandOff(const EngineStepHandOff&) = delete;
    EngineStepHandOff& operator=(const EngineStepHandOff&) = delete;

    //--- Message thread.
    // Hands the step over and asks for the fades of its slots; a step must not be pending (Revoke).
    void HandOver(std::unique_ptr<Step> inStep);
    // The step the audio thread has not run, taken back with its slots' holds released (null when
    // none); a step run meanwhile is deleted.
    std::unique_ptr<Step> Revoke();
    // Deletes a step the audio thread has run (the bridge's drain asks every tick).
    void Reclaim();
    // The slots of the step handed over and not yet run (0: none). Any thread.
    uint32_t GetPendingSlots() const noexcept { return mPendingSlots.load(std::memory_order_acquire); }

    //--- Audio thread, at the start of each block.
    // Runs the step when its slots are silent; a slot that sounds and does not fade is asked to.
    void RunAudioPass() noexcept;

private:
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kPublished = 1;
    static constexpr int32_t kAudioLooks = 2;
    static constexpr int32_t kRun = 3;

    bool IsReady(Step& ioStep) noexcept;
    bool RunStep(Step& ioStep) noexcept;

    Host& mHost;
    std::atomic<int32_t> mState{kEmpty};
    // Written by the message thread while it owns the word, read by the audio thread once it took it.
    Step* mStep = nullptr;
    std::atomic<uint32_t> mPendingSlots{0};
};

} // namespace Velmora::WrapperLib
