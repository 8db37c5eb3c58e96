#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace Velmora::WrapperLib {

// When a load's engine step gives its slot the new values: while host blocks come, the slot first
// fades out (the audio thread moves the slot's fade state), and the step, deferred between its lock
// and its release, runs once the fade has silenced the slot, the host stopped playing or the wait's
// time is up; the slot then sounds again. A restore holds the fades of its steps until its end.
// Message thread, except WantLoadFade.
class FadeScheduler
{
public:
    // What the scheduler works on.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The slot's fade state, as the audio thread moves it.
        virtual std::atomic<int32_t>& GetFadeState(uint32_t inSlot) = 0;
        // Whether host blocks are coming: a fade then ends within a few blocks.
        virtual bool AreHostBlocksComing() const noexcept = 0;
        // The timer that asks again whether the waiting steps may run (Finish).
        virtual void StartWaitTimer() = 0;
        virtual void StopWaitTimer() = 0;
        // Runs the slot's waiting step: its lock, the application of its values and its release.
        virtual void RunWaitingStep(uint32_t inSlot) = 0;
    };

    FadeScheduler(Host& ioHost, uint32_t inSlotCount) : mHost(ioHost), mSlotCount(inSlotCount) {}

    // A load's first step ran for the slot (the loader's thread): its engine step may fade.
    void WantLoadFade(uint32_t inSlot) noexcept;
    // A load ended without its engine step: it leaves no fade behind.
    void DropWantedFades() noexcept { mLoadFadeWanted.store(0); }

    // The lock of the slot's engine step: true when the step waits for a fade and takes no guard
    // (the fade is asked for unless a restore holds it).
    bool DeferEngineStep(uint32_t inSlot);
    // The release of an engine step: true for the deferred one, whose guard was never taken.
    bool TakeDeferredRelease(uint32_t inSlot) noexcept;
    // The release of an engine step that ran: the slot whose fade a load asked for sounds again.
    void EndLoadFade(uint32_t inSlot) noexcept;

    // The deferred step's application notes what it was instead (a restored state's or a load's);
    // true for that step.
    bool NoteDeferredApplication(uint32_t inSlot, bool inStateRestore) noexcept;
    // While the waiting steps run: what they were. A restored state's set wins over the preset's,
    // a load's stopping of the sounds over keeping them.
    bool IsFinishing() const noexcept { return mFinishingFadedApply; }
    bool FinishingAppliesPresetSet() const noexcept { return !mFadedApplyStateSet; }
    bool FinishingStopsSounds() const noexcept { return mFadedApplyStopsSounds; }

    // Runs the waiting steps once their fades have silenced their slots, the host stopped playing,
    // or the wait's time is up (inForce: now, whatever the fade). Slot 0's step stands for the
    // whole instrument.
    void Finish(bool inForce);
    // Nested holds of a restore; the outermost release asks for the fades that waited.
    void HoldRestoreFades(bool inHold) noexcept;
    // The engines go: what waited for a fade is dropped.
    void Drop();

private:
    Host& mHost;
    uint32_t mSlotCount;
    // The slots (bit per slot) whose engine step waits for their fade, since when, and the step
    // being deferred between its lock and its release.
    uint32_t mFadedApplySlots = 0;
    // The slots whose fade an engine step asked for (bit per slot), until the step ends it.
    uint32_t mLoadFadeSlots = 0;
    // The slots whose load's first step ran (the loader's thread): their engine step may fade.
    std::atomic<uint32_t> mLoadFadeWanted{0};
    std::chrono::steady_clock::time_point mFadedApplySince;
    std::optional<uint32_t> mDeferredStepSlot;
    // The deferred steps (bit per slot) whose fade waits for the end of the restore, and the
    // restore's holds.
    uint32_t mRestoreFadeSlots = 0;
    int mRestoreFadeHolds = 0;
    bool mFinishingFadedApply = false;
    // What the deferred steps were: a restored state's (its own set, the host's notes kept) or a
    // load's (the preset's set, every sound stopped). Both: the state's set, the sounds stopped.
    bool mFadedApplyStateSet = false;
    bool mFadedApplyStopsSounds = false;
};

} // namespace Velmora::WrapperLib
