#include "VST3/FadeScheduler.h"

#include "VST3/BaseController.h"

#include "basictools/stlutils/FlagScope.h"

#include <utility>

namespace Velmora::WrapperLib {

namespace {

constexpr auto kFadeWaitLimit = std::chrono::milliseconds(100);

constexpr uint32_t SlotBit(uint32_t inSlot) noexcept
{
    return 1u << inSlot;
}

bool IsFadingOut(int32_t inFadeState) noexcept
{
    return inFadeState == SlotRecord::kFadeRequested || inFadeState == SlotRecord::kFading;
}

} // namespace

void FadeScheduler::WantLoadFade(uint32_t inSlot) noexcept
{
    mLoadFadeWanted.fetch_or(SlotBit(inSlot));
}

bool FadeScheduler::DeferEngineStep(uint32_t inSlot)
{
    std::atomic<int32_t>& fade = mHost.GetFadeState(inSlot);
    int32_t idle = SlotRecord::kFadeIdle;
    const bool loadStep = (mLoadFadeWanted.fetch_and(~SlotBit(inSlot)) & SlotBit(inSlot)) != 0;
    if (loadStep && mRestoreFadeHolds > 0 && mHost.AreHostBlocksComing() && fade.load() == SlotRecord::kFadeIdle)
    {
        // The slot keeps sounding its old values until the restore's end asks for the fade.
        mRestoreFadeSlots |= SlotBit(inSlot);
        mFadedApplySlots |= SlotBit(inSlot);
        mDeferredStepSlot = inSlot;
        return true;
    }
    if (loadStep && mHost.AreHostBlocksComing() && fade.compare_exchange_strong(idle, SlotRecord::kFadeRequested))
        mLoadFadeSlots |= SlotBit(inSlot);
    if (loadStep && IsFadingOut(fade.load()) && mHost.AreHostBlocksComing())
    {
        if (mFadedApplySlots == 0)
        {
            mFadedApplySince = std::chrono::steady_clock::now();
            mHost.StartWaitTimer();
        }
        mFadedApplySlots |= SlotBit(inSlot);
        mDeferredStepSlot = inSlot;
        return true;
    }
    return false;
}

bool FadeScheduler::TakeDeferredRelease(uint32_t inSlot) noexcept
{
    if (mDeferredStepSlot != inSlot)
        return false;
    mDeferredStepSlot.reset();
    return true;
}

void FadeScheduler::EndLoadFade(uint32_t inSlot) noexcept
{
    if ((mLoadFadeSlots & SlotBit(inSlot)) != 0)
    {
        mLoadFadeSlots &= ~SlotBit(inSlot);
        mHost.GetFadeState(inSlot).store(SlotRecord::kFadeIdle);
    }
}

bool FadeScheduler::NoteDeferredApplication(uint32_t inSlot, bool inStateRestore) noexcept
{
    if (mDeferredStepSlot != inSlot)
        return false;
    (inStateRestore ? mFadedApplyStateSet : mFadedApplyStopsSounds) = true;
    return true;
}

void FadeScheduler::HoldRestoreFades(bool inHold) noexcept
{
    if (inHold)
    {
        ++mRestoreFadeHolds;
        return;
    }
    if (mRestoreFadeHolds == 0 || --mRestoreFadeHolds > 0)
        return;
    const uint32_t waiting = std::exchange(mRestoreFadeSlots, 0u) & mFadedApplySlots;
    if (waiting == 0)
        return;
    // The fades start now, and the steps end once they silenced their slots; a host that stopped
    // playing meanwhile has its engines take the values at the next Finish.
    if (mHost.AreHostBlocksComing())
        for (uint32_t slot = 0; slot < mSlotCount; ++slot)
            if (int32_t idle = SlotRecord::kFadeIdle;
                (waiting & SlotBit(slot)) != 0 &&
                mHost.GetFadeState(slot).compare_exchange_strong(idle, SlotRecord::kFadeRequested))
                mLoadFadeSlots |= SlotBit(slot);
    mFadedApplySince = std::chrono::steady_clock::now();
    mHost.StartWaitTimer();
}

void FadeScheduler::Finish(bool inForce)
{
    if (mFadedApplySlots == 0 || mFinishingFadedApply)
        return;
    // A step whose fade waits for the restore's end is not silenced yet.
    if (!inForce && mRestoreFadeSlots != 0)
        return;
    mRestoreFadeSlots = 0;
    if (!inForce && mHost.AreHostBlocksComing() && std::chrono::steady_clock::now() - mFadedApplySince < kFadeWaitLimit)
        for (uint32_t slot = 0; slot < mSlotCount; ++slot)
            if ((mFadedApplySlots & SlotBit(slot)) != 0 && IsFadingOut(mHost.GetFadeState(slot).load()))
                return;
    const uint32_t slots = std::exchange(mFadedApplySlots, 0u);
    mHost.StopWaitTimer();
    const FlagScope finishing(mFinishingFadedApply);
    struct KindsReset
    {
        FadeScheduler& mScheduler;
        ~KindsReset() { mScheduler.mFadedApplyStateSet = mScheduler.mFadedApplyStopsSounds = false; }
    } kindsReset{*this};
    // Slot 0 stands for the whole instrument.
    for (uint32_t slot = 0; slot < mSlotCount; ++slot)
    {
        if ((slots & SlotBit(slot)) == 0 || (slot != 0 && (slots & SlotBit(0)) != 0))
            continue;
        mHost.RunWaitingStep(slot);
    }
    // A part's fade that the whole instrument's step covered ends too.
    for (uint32_t slot = 0; slot < mSlotCount; ++slot)
        if ((slots & mLoadFadeSlots & SlotBit(slot)) != 0)
        {
            mLoadFadeSlots &= ~SlotBit(slot);
            mHost.GetFadeState(slot).store(SlotRecord::kFadeIdle);
        }
}

void FadeScheduler::Drop()
{
    mFadedApplySlots = 0;
    mRestoreFadeSlots = 0;
    mDeferredStepSlot.reset();
    mHost.StopWaitTimer();
}

} // namespace Velmora::WrapperLib
