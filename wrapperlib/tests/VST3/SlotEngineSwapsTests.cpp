// The engine swaps' fade arithmetic and their message-thread steps on records of the test's own: a
// fade loses its step per sample and ends silent, a load's end that lands during the mixer leaves
// the slot sounding, a part's silence ends its transition unless a swap waits, and without an engine
// host nothing is swapped or unloaded.

#include "ControllerTestSupport.h"

#include "VST3/SlotEngineSwaps.h"
#include "VelmoraProcessor/EngineTransitionRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

using Record = EngineTransitionRecord;

class SlotEngineSwapsFixture : public testing::Test
{
protected:
    SlotEngineSwapsFixture()
    {
        mTransition.mFastStep = 0.01f;
        mTransition.mSlowStep = 0.001f;
    }

    // The slot fades from full gain with the kind, its state as given.
    void StartFade(uint32_t inSlot, int32_t inKind, int32_t inState)
    {
        mTransition.mFadeKind[inSlot] = inKind;
        mTransition.mGain[inSlot] = 1.0f;
        mSlots[inSlot].fadeState.store(inState);
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    std::array<SlotRecord, 3> mSlots;
    Record mTransition;
    std::atomic<bool> mEngineBusy{true};
    SlotEngineSwaps mSwaps{*mController, mSlots, mTransition, mEngineBusy};
};

TEST_F(SlotEngineSwapsFixture, AFadeLosesItsStepPerSampleAndEndsSilent)
{
    struct Case
    {
        int32_t mKind;
        int32_t mState;
        int32_t mSamples;
        float mGain;
        int32_t mStateAfter;
    };
    const Case cases[] = {
        {Record::kFastFade, SlotRecord::kFading, 50, 0.5f, SlotRecord::kFading},
        {Record::kSlowFade, SlotRecord::kFading, 500, 0.5f, SlotRecord::kFading},
        {Record::kFastFade, SlotRecord::kFading, 100, 0.0f, SlotRecord::kFadedOut},
        {Record::kFastFade, SlotRecord::kFading, 4096, 0.0f, SlotRecord::kFadedOut},
        // A fade asked for while the request pass had already run starts in this block.
        {Record::kFastFade, SlotRecord::kFadeRequested, 25, 0.75f, SlotRecord::kFading},
        // A fading slot of no kind fades at the slow step.
        {Record::kNoFade, SlotRecord::kFading, 100, 0.9f, SlotRecord::kFading},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << entry.mKind << " state " << entry.mState << " samples " << entry.mSamples);
        StartFade(1, entry.mKind, entry.mState);
        mSwaps.AdvanceFades(entry.mSamples);
        EXPECT_NEAR(mTransition.mGain[1], entry.mGain, 1e-5f);
        EXPECT_EQ(mSlots[1].fadeState.load(), entry.mStateAfter);
        // The other slots neither fade nor move.
        EXPECT_EQ(mSlots[2].fadeState.load(), SlotRecord::kFadeIdle);
    }
    // Busy while any slot loads, and only then.
    EXPECT_FALSE(mEngineBusy.load());
    mTransition.mLoading[2] = true;
    mSwaps.AdvanceFades(1);
    EXPECT_TRUE(mEngineBusy.load());
}

// The load's end writes idle at any moment: landing after the request pass, it must not restart the
// fade, or the slot would stay silent with nobody waiting on it.
TEST_F(SlotEngineSwapsFixture, ALoadsEndDuringTheMixerLeavesTheSlotSounding)
{
    StartFade(1, Record::kSlowFade, SlotRecord::kFadeIdle);
    mTransition.mGain[1] = 0.4f;
    mSwaps.AdvanceFades(512);
    EXPECT_EQ(mTransition.mFadeKind[1], Record::kNoFade);
    EXPECT_EQ(mSlots[1].fadeState.load(), SlotRecord::kFadeIdle);
    EXPECT_FLOAT_EQ(mTransition.mGain[1], 0.4f);
}

TEST_F(SlotEngineSwapsFixture, APartsSilenceEndsItsTransitionUnlessASwapWaits)
{
    struct Case
    {
        int32_t mFirstSwap;
        int32_t mPartSwap;
        int32_t mPartSwapAfter;
    };
    const Case cases[] = {
        {SlotRecord::kSwapped, SlotRecord::kSwapped, SlotRecord::kSwapFinished},
        {SlotRecord::kSwapRequested, SlotRecord::kSwapped, SlotRecord::kSwapped},
        {SlotRecord::kSwapIdle, SlotRecord::kSwapRequested, SlotRecord::kSwapRequested},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(::testing::Message() << entry.mFirstSwap << " " << entry.mPartSwap);
        mTransition.mKind = Record::kPlayBoth;
        mTransition.mState[2] = Record::kSecondRuns;
        mSlots[0].swapState.store(entry.mFirstSwap);
        mSlots[2].swapState.store(entry.mPartSwap);
        StartFade(2, Record::kFastFade, SlotRecord::kFading);
        mSwaps.AdvanceFades(100);
        EXPECT_EQ(mSlots[2].fadeState.load(), SlotRecord::kFadedOut);
        EXPECT_EQ(mTransition.mState[2], Record::kCurrentRuns);
        EXPECT_EQ(mTransition.mFadeKind[2], Record::kNoFade);
        EXPECT_EQ(mSlots[2].swapState.load(), entry.mPartSwapAfter);
    }
}

TEST_F(SlotEngineSwapsFixture, WithoutAnEngineHostNothingIsSwappedOrUnloaded)
{
    ASSERT_EQ(mController->GetPlugInsManager(), nullptr);
    mSlots[1].swapState.store(SlotRecord::kSwapFinished);
    mSlots[2].swapState.store(SlotRecord::kSwapRequested);
    EXPECT_FALSE(mSwaps.UnloadFinishedSwaps());
    EXPECT_EQ(mSlots[1].swapState.load(), SlotRecord::kSwapFinished);

    mSwaps.WaitForSwaps({true, true, false}, {7, 8, 0});
    EXPECT_EQ(mSlots[0].swapState.load(), SlotRecord::kSwapIdle);
    EXPECT_EQ(mSlots[0].requestedInstrumentId, 0);
    EXPECT_EQ(mSlots[2].swapState.load(), SlotRecord::kSwapRequested);
}

} // namespace
