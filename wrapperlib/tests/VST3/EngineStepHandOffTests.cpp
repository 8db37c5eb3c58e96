// The hand-off of an engine step to the audio thread: when a step runs (its slots silent, what was
// queued before it delivered, every slot free at once), what it leaves (the slots sounding again,
// their queues flowing), and a step taken back before it ran.

#include "VST3/EngineStepHandOff.h"

#include "VST3/SlotTables.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;

namespace {

constexpr uint32_t kAllSlots = 0b111;

class FakeStepHost final : public EngineStepHandOff::Host
{
public:
    std::atomic<int32_t>& GetFadeState(uint32_t inSlot) noexcept override { return mFades[inSlot]; }
    bool IsSlotAudible(uint32_t inSlot) noexcept override { return mAudible[inSlot]; }
    bool HasReachedMarker(uint32_t inSlot, uint32_t inMarker) noexcept override
    {
        return inMarker == 0 || mMarkersMet[inSlot] >= inMarker;
    }
    bool TakeSlot(uint32_t inSlot) noexcept override { return !mHeldElsewhere[inSlot]; }
    void GiveSlot(uint32_t) noexcept override {}
    void RunPart(uint32_t inSlot, EngineStepHandOff::SlotPart& ioPart) noexcept override
    {
        mRuns.fetch_add(1);
        mRanSlots |= 1u << inSlot;
        mRanMarker[inSlot] = ioPart.mMarker;
    }
    void ReleaseHold(uint32_t inSlot) noexcept override { mReleased |= 1u << inSlot; }

    void FadeOut(uint32_t inSlot) { mFades[inSlot] = SlotRecord::kFadedOut; }

    std::array<std::atomic<int32_t>, 3> mFades{};
    std::array<bool, 3> mAudible{true, false, false};
    std::array<uint32_t, 3> mMarkersMet{};
    std::array<bool, 3> mHeldElsewhere{};
    std::atomic<int> mRuns{0};
    uint32_t mRanSlots = 0;
    std::array<uint32_t, 3> mRanMarker{};
    uint32_t mReleased = 0;
};

std::unique_ptr<EngineStepHandOff::Step> StepFor(uint32_t inSlots, uint32_t inMarker = 0)
{
    auto step = std::make_unique<EngineStepHandOff::Step>();
    step->mSlots = inSlots;
    for (EngineStepHandOff::SlotPart& part : step->mParts)
        part.mMarker = inMarker;
    return step;
}

class EngineStepHandOffTest : public testing::Test
{
protected:
    FakeStepHost mHost;
    EngineStepHandOff mHandOff{mHost};
};

} // namespace

// The step asks each of its slots to fade, waits for the audible ones to be silent and for the
// values queued before its mark, runs every part in one pass, and lets the slots sound again.
TEST_F(EngineStepHandOffTest, AStepRunsOnceItsAudibleSlotsAreSilentAndItsMarkReached)
{
    mHandOff.HandOver(StepFor(kAllSlots, 7));
    EXPECT_EQ(mHandOff.GetPendingSlots(), kAllSlots);
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(mHost.mFades[slot].load(), SlotRecord::kFadeRequested) << slot;

    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 0) << "slot 0 sounds and is not silent yet";
    mHost.FadeOut(0);
    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 0) << "the values queued before the step are still on their way";
    mHost.mMarkersMet = {7, 7, 7};
    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 3) << "slots 1 and 2 play nothing: their fades are not waited for";
    EXPECT_EQ(mHost.mRanSlots, kAllSlots);
    EXPECT_EQ(mHost.mReleased, kAllSlots);
    EXPECT_EQ(mHandOff.GetPendingSlots(), 0u);
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(mHost.mFades[slot].load(), SlotRecord::kFadeIdle) << "sounds again: " << slot;

    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 3) << "once";
}

// Every slot of the step is taken before any part runs: a slot another thread holds for a moment
// holds the whole step back to a later block, and a fade ended by someone else is asked again.
TEST_F(EngineStepHandOffTest, AStepWaitsWholeForItsSlotsAndAsksAgainForAnEndedFade)
{
    mHost.mAudible = {true, true, false};
    mHandOff.HandOver(StepFor(0b011));
    mHost.FadeOut(0);
    mHost.FadeOut(1);
    mHost.mHeldElsewhere[1] = true;
    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 0);
    EXPECT_EQ(mHandOff.GetPendingSlots(), 0b011u);

    mHost.mHeldElsewhere[1] = false;
    mHost.mFades[1] = SlotRecord::kFadeIdle;
    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 0);
    EXPECT_EQ(mHost.mFades[1].load(), SlotRecord::kFadeRequested) << "asked again";

    mHost.FadeOut(1);
    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 2);
    EXPECT_EQ(mHost.mRanSlots, 0b011u);
}

// A step not yet run is taken back whole, its slots' holds released; one already run is not given
// back but deleted, and a new step can follow either.
TEST_F(EngineStepHandOffTest, RevokingGivesBackOnlyAStepNotRun)
{
    mHandOff.HandOver(StepFor(0b010, 3));
    std::unique_ptr<EngineStepHandOff::Step> back = mHandOff.Revoke();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mSlots, 0b010u);
    EXPECT_EQ(back->mParts[1].mMarker, 3u);
    EXPECT_EQ(mHost.mReleased, 0b010u);
    EXPECT_EQ(mHandOff.GetPendingSlots(), 0u);
    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 0) << "nothing left to run";

    mHandOff.HandOver(StepFor(0b001));
    mHost.FadeOut(0);
    mHandOff.RunAudioPass();
    EXPECT_EQ(mHost.mRuns.load(), 1);
    EXPECT_EQ(mHandOff.Revoke(), nullptr) << "run: nothing to give back";
    mHandOff.HandOver(StepFor(0b001, 9));
    EXPECT_EQ(mHandOff.GetPendingSlots(), 0b001u) << "the run step was deleted and a new one handed over";
}

// An audio thread passing as fast as it can while the message thread hands steps over and takes
// them back: every step is run once or given back once, never both, never neither.
TEST_F(EngineStepHandOffTest, ThreadEachStepIsRunOrGivenBackExactlyOnce)
{
    mHost.mAudible = {false, false, false};
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            while (!stop.load())
                mHandOff.RunAudioPass();
        });
    constexpr int kSteps = 2000;
    int givenBack = 0;
    for (int i = 0; i < kSteps; ++i)
    {
        if (mHandOff.Revoke() != nullptr)
            ++givenBack;
        mHandOff.HandOver(StepFor(0b001));
    }
    while (mHandOff.GetPendingSlots() != 0)
        std::this_thread::yield();
    stop = true;
    audio.join();
    if (mHandOff.Revoke() != nullptr)
        ++givenBack;
    EXPECT_EQ(mHost.mRuns.load() + givenBack, kSteps);
}
