#include "VST3/EngineStepHandOff.h"

#include "VST3/SlotTables.h"

#include <thread>
#include <utility>

namespace Velmora::WrapperLib {

namespace {

constexpr uint32_t SlotBit(uint32_t inSlot) noexcept
{
    return 1u << inSlot;
}

} // namespace

EngineStepHandOff::~EngineStepHandOff()
{
    // The audio thread has stopped by now.
    delete mStep;
}

void EngineStepHandOff::HandOver(std::unique_ptr<Step> inStep)
{
    Reclaim();
    if (inStep == nullptr || mState.load(std::memory_order_acquire) != kEmpty)
        return;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if ((inStep->mSlots & SlotBit(slot)) != 0)
        {
            int32_t idle = SlotRecord::kFadeIdle;
            mHost.GetFadeState(slot).compare_exchange_strong(idle, SlotRecord::kFadeRequested);
        }
    mPendingSlots.store(inStep->mSlots, std::memory_order_release);
    mStep = inStep.release();
    mState.store(kPublished, std::memory_order_release);
}

std::unique_ptr<EngineStepHandOff::Step> EngineStepHandOff::Revoke()
{
    for (;;)
    {
        int32_t state = mState.load(std::memory_order_acquire);
        if (state == kEmpty)
            return nullptr;
        if (state == kRun)
        {
            Reclaim();
            return nullptr;
        }
        if (state == kPublished && mState.compare_exchange_strong(state, kEmpty, std::memory_order_acquire))
        {
            std::unique_ptr<Step> step(std::exchange(mStep, nullptr));
            mPendingSlots.store(0, std::memory_order_release);
            for (uint32_t slot = 0; slot < kSlotCount; ++slot)
                if ((step->mSlots & SlotBit(slot)) != 0)
                    mHost.ReleaseHold(slot);
            return step;
        }
        // The audio thread looks at the step for a few instructions, or runs it.
        std::this_thread::yield();
    }
}

void EngineStepHandOff::Reclaim()
{
    if (mState.load(std::memory_order_acquire) != kRun)
        return;
    delete std::exchange(mStep, nullptr);
    mState.store(kEmpty, std::memory_order_release);
}

bool EngineStepHandOff::IsReady(Step& ioStep) noexcept
{
    bool ready = true;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if ((ioStep.mSlots & SlotBit(slot)) == 0)
            continue;
        if (!mHost.HasReachedMarker(slot, ioStep.mParts[slot].mMarker))
            ready = false;
        if (!mHost.IsSlotAudible(slot))
            continue;
        std::atomic<int32_t>& fade = mHost.GetFadeState(slot);
        int32_t idle = SlotRecord::kFadeIdle;
        // A transition or a deactivation may have ended the fade the step asked for: asked again.
        if (fade.compare_exchange_strong(idle, SlotRecord::kFadeRequested) || fade.load() != SlotRecord::kFadedOut)
            ready = false;
    }
    return ready;
}

bool EngineStepHandOff::RunStep(Step& ioStep) noexcept
{
    uint32_t taken = 0;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if ((ioStep.mSlots & SlotBit(slot)) != 0)
        {
            if (!mHost.TakeSlot(slot))
                break;
            taken |= SlotBit(slot);
        }
    if (taken != ioStep.mSlots)
    {
        // Another thread holds a slot for a moment: the step waits for a later block, whole.
        for (uint32_t slot = 0; slot < kSlotCount; ++slot)
            if ((taken & SlotBit(slot)) != 0)
                mHost.GiveSlot(slot);
        return false;
    }
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if ((taken & SlotBit(slot)) != 0)
            mHost.RunPart(slot, ioStep.mParts[slot]);
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        if ((taken & SlotBit(slot)) != 0)
        {
            mHost.GiveSlot(slot);
            // The slot sounds again, with its new values.
            mHost.GetFadeState(slot).store(SlotRecord::kFadeIdle);
            mHost.ReleaseHold(slot);
        }
    return true;
}

void EngineStepHandOff::RunAudioPass() noexcept
{
    int32_t published = kPublished;
    if (mState.load(std::memory_order_acquire) != kPublished ||
        !mState.compare_exchange_strong(published, kAudioLooks, std::memory_order_acquire))
        return;
    Step& step = *mStep;
    if (IsReady(step) && RunStep(step))
    {
        mPendingSlots.store(0, std::memory_order_release);
        mState.store(kRun, std::memory_order_release);
        return;
    }
    mState.store(kPublished, std::memory_order_release);
}

} // namespace Velmora::WrapperLib
