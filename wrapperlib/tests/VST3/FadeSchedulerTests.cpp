// When a load's engine step runs around its slot's fade: deferred while the slot fades out, run
// once it is silent, the host stopped or the wait is over; held until a restore's end.

#include "VST3/FadeScheduler.h"

#include "VST3/BaseController.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;

namespace {

class FakeFadeHost final : public FadeScheduler::Host
{
public:
    std::atomic<int32_t>& GetFadeState(uint32_t inSlot) override { return mFades[inSlot]; }
    bool AreHostBlocksComing() const noexcept override { return mBlocksComing; }
    void StartWaitTimer() override { mTimer.push_back("start"); }
    void StopWaitTimer() override { mTimer.push_back("stop"); }
    void RunWaitingStep(uint32_t inSlot) override
    {
        mRuns.push_back(inSlot);
        if (mOnRun)
            mOnRun(inSlot);
    }

    std::array<std::atomic<int32_t>, 3> mFades{};
    bool mBlocksComing = true;
    std::vector<std::string> mTimer;
    std::vector<uint32_t> mRuns;
    std::function<void(uint32_t)> mOnRun;
};

class FadeSchedulerTest : public testing::Test
{
public:
    // A load's first step, then its engine step's lock: true when the step was deferred.
    bool LoadStep(uint32_t inSlot)
    {
        mScheduler.WantLoadFade(inSlot);
        return mScheduler.DeferEngineStep(inSlot);
    }

    FakeFadeHost mHost;
    FadeScheduler mScheduler{mHost, 3};
};

} // namespace

TEST_F(FadeSchedulerTest, WithoutHostBlocksOrALoadTheStepRunsAtOnce)
{
    mHost.mBlocksComing = false;
    EXPECT_FALSE(LoadStep(1));
    EXPECT_EQ(mHost.mFades[1].load(), SlotRecord::kFadeIdle) << "nothing to fade while the host sends no blocks";

    mHost.mBlocksComing = true;
    EXPECT_FALSE(mScheduler.DeferEngineStep(1)) << "no load asked for the fade";
    mScheduler.WantLoadFade(1);
    mScheduler.DropWantedFades();
    EXPECT_FALSE(mScheduler.DeferEngineStep(1)) << "the load ended without its engine step";
    EXPECT_TRUE(mHost.mTimer.empty());
    EXPECT_FALSE(mScheduler.TakeDeferredRelease(1));
}

// The step waits for the slot to go silent; the slot sounds again once the step ran.
TEST_F(FadeSchedulerTest, ADeferredStepRunsOnceTheFadeHasSilencedItsSlot)
{
    ASSERT_TRUE(LoadStep(2));
    EXPECT_EQ(mHost.mFades[2].load(), SlotRecord::kFadeRequested);
    EXPECT_EQ(mHost.mTimer, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(mScheduler.TakeDeferredRelease(2));
    EXPECT_FALSE(mScheduler.TakeDeferredRelease(2)) << "one release per deferred step";

    mHost.mFades[2] = SlotRecord::kFading;
    mScheduler.Finish(false);
    EXPECT_TRUE(mHost.mRuns.empty()) << "still fading";

    mHost.mFades[2] = SlotRecord::kFadedOut;
    mScheduler.Finish(false);
    EXPECT_EQ(mHost.mRuns, (std::vector<uint32_t>{2}));
    EXPECT_EQ(mHost.mFades[2].load(), SlotRecord::kFadeIdle);
    EXPECT_EQ(mHost.mTimer, (std::vector<std::string>{"start", "stop"}));
    mScheduler.Finish(true);
    EXPECT_EQ(mHost.mRuns.size(), 1u) << "nothing waits any more";
}

TEST_F(FadeSchedulerTest, AStoppedHostForceOrTheWaitsEndRunsTheStepWhateverTheFade)
{
    struct Case
    {
        const char* mWhat;
        std::function<void(FadeSchedulerTest&)> mThen;
    };
    const std::vector<Case> cases = {
        {"forced", [](FadeSchedulerTest& t) { t.mScheduler.Finish(true); }},
        {"host stopped",
         [](FadeSchedulerTest& t)
         {
             t.mHost.mBlocksComing = false;
             t.mScheduler.Finish(false);
         }},
        {"wait over",
         [](FadeSchedulerTest& t)
         {
             std::this_thread::sleep_for(std::chrono::milliseconds(110));
             t.mScheduler.Finish(false);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mHost.mBlocksComing = true;
        mHost.mRuns.clear();
        ASSERT_TRUE(LoadStep(1));
        mScheduler.TakeDeferredRelease(1);
        mHost.mFades[1] = SlotRecord::kFading;
        c.mThen(*this);
        EXPECT_EQ(mHost.mRuns, (std::vector<uint32_t>{1}));
        mHost.mFades[1] = SlotRecord::kFadeIdle;
    }
}

// A restore's steps keep their slots sounding until its end; then the fades start together.
TEST_F(FadeSchedulerTest, ARestoreHoldsItsStepsFadesUntilItsOutermostRelease)
{
    mScheduler.HoldRestoreFades(true);
    mScheduler.HoldRestoreFades(true);
    ASSERT_TRUE(LoadStep(0));
    mScheduler.TakeDeferredRelease(0);
    EXPECT_EQ(mHost.mFades[0].load(), SlotRecord::kFadeIdle);
    EXPECT_TRUE(mHost.mTimer.empty());
    mScheduler.Finish(false);
    EXPECT_TRUE(mHost.mRuns.empty()) << "not silenced yet";

    mScheduler.HoldRestoreFades(false);
    EXPECT_EQ(mHost.mFades[0].load(), SlotRecord::kFadeIdle) << "an inner release";
    mScheduler.HoldRestoreFades(false);
    EXPECT_EQ(mHost.mFades[0].load(), SlotRecord::kFadeRequested);
    EXPECT_EQ(mHost.mTimer, (std::vector<std::string>{"start"}));
    mScheduler.HoldRestoreFades(false);
    EXPECT_EQ(mHost.mTimer.size(), 1u) << "a release without a hold does nothing";

    mHost.mFades[0] = SlotRecord::kFadedOut;
    mScheduler.Finish(false);
    EXPECT_EQ(mHost.mRuns, (std::vector<uint32_t>{0}));
    EXPECT_EQ(mHost.mFades[0].load(), SlotRecord::kFadeIdle);
}

// Slot 0's step covers the parts: it runs alone, and every covered fade ends.
TEST_F(FadeSchedulerTest, TheWholeInstrumentsStepStandsForItsParts)
{
    ASSERT_TRUE(LoadStep(1));
    mScheduler.TakeDeferredRelease(1);
    ASSERT_TRUE(LoadStep(0));
    mScheduler.TakeDeferredRelease(0);
    EXPECT_EQ(mHost.mTimer.size(), 1u) << "one wait for both";
    mHost.mFades[0] = SlotRecord::kFadedOut;
    mHost.mFades[1] = SlotRecord::kFadedOut;
    mScheduler.Finish(false);
    EXPECT_EQ(mHost.mRuns, (std::vector<uint32_t>{0}));
    EXPECT_EQ(mHost.mFades[0].load(), SlotRecord::kFadeIdle);
    EXPECT_EQ(mHost.mFades[1].load(), SlotRecord::kFadeIdle);
}

// The deferred step's own application only notes what it was; the run applies that, a restored
// state's set winning over the preset's and a load's stopping of the sounds over keeping them.
TEST_F(FadeSchedulerTest, TheRunAppliesWhatTheDeferredStepsWere)
{
    struct Seen
    {
        bool mFinishing;
        bool mPresetSet;
        bool mStopsSounds;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    mHost.mOnRun = [&](uint32_t)
    {
        seen.push_back(
            Seen{mScheduler.IsFinishing(), mScheduler.FinishingAppliesPresetSet(), mScheduler.FinishingStopsSounds()});
    };
    struct Case
    {
        const char* mWhat;
        std::vector<bool> mStateRestores;
        Seen mExpected;
    };
    const std::vector<Case> cases = {
        {"a load", {false}, {true, true, true}},
        {"a restored state", {true}, {true, false, false}},
        {"both", {true, false}, {true, false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        seen.clear();
        ASSERT_TRUE(LoadStep(1));
        EXPECT_FALSE(mScheduler.NoteDeferredApplication(2, false)) << "another slot's application runs";
        for (const bool restore : c.mStateRestores)
            EXPECT_TRUE(mScheduler.NoteDeferredApplication(1, restore));
        mScheduler.TakeDeferredRelease(1);
        mScheduler.Finish(true);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front(), c.mExpected);
        EXPECT_FALSE(mScheduler.IsFinishing());
        mHost.mFades[1] = SlotRecord::kFadeIdle;
    }
}

TEST_F(FadeSchedulerTest, DroppingForgetsTheWaitingSteps)
{
    ASSERT_TRUE(LoadStep(2));
    mScheduler.Drop();
    EXPECT_EQ(mHost.mTimer, (std::vector<std::string>{"start", "stop"}));
    EXPECT_FALSE(mScheduler.TakeDeferredRelease(2));
    mScheduler.Finish(true);
    EXPECT_TRUE(mHost.mRuns.empty());
}
