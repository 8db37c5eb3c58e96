// The fade scheduler's view of the controller: each slot's own fade state, the message listener's
// wait timer, and the host's blocks as the controller sees them.

#include "ControllerTestSupport.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ControllerFadeHost.h"
#include "VST3/FadeScheduler.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class ControllerFadeHostFixture : public testing::Test
{
protected:
    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    ControllerFadeHost mHost{*mController};
};

TEST_F(ControllerFadeHostFixture, EachSlotsFadeStateIsItsLiveRecordsOwn)
{
    for (uint32_t slot = 0; slot < BaseController::mSlotNb; ++slot)
    {
        SCOPED_TRACE(slot);
        mHost.GetFadeState(slot).store(SlotRecord::kFading);
        EXPECT_EQ(mController->GetSlot(slot).fadeState.load(), SlotRecord::kFading);
        EXPECT_EQ(mController->GetSlot(slot, 1).fadeState.load(), SlotRecord::kFadeIdle) << "not the loading set's";
        for (uint32_t other = 0; other < BaseController::mSlotNb; ++other)
            if (other != slot)
                EXPECT_EQ(mController->GetSlot(other).fadeState.load(), SlotRecord::kFadeIdle) << other;
        mController->GetSlot(slot).fadeState.store(SlotRecord::kFadeIdle);
    }
}

TEST_F(ControllerFadeHostFixture, TheWaitTimerIsTheListenersFadedApplyTimer)
{
    const BaseControllerMessageListener& listener = mController->GetMessageListener();
    mHost.StartWaitTimer();
    EXPECT_TRUE(listener.IsTimerRunning(BaseControllerMessageListener::kFadedApplyTimer));
    EXPECT_FALSE(listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer));
    mHost.StopWaitTimer();
    EXPECT_FALSE(listener.IsTimerRunning(BaseControllerMessageListener::kFadedApplyTimer));
}

// A controller whose host never processed sends no blocks: a scheduler over it fades nothing, and
// an engine step runs at once, under the restore's hold too.
TEST_F(ControllerFadeHostFixture, WithoutHostBlocksAnEngineStepNeverWaitsForAFade)
{
    EXPECT_FALSE(mHost.AreHostBlocksComing());
    FadeScheduler scheduler(mHost, BaseController::mSlotNb);
    for (bool held : {false, true})
    {
        SCOPED_TRACE(held);
        if (held)
            scheduler.HoldRestoreFades(true);
        scheduler.WantLoadFade(1);
        EXPECT_FALSE(scheduler.DeferEngineStep(1));
        EXPECT_EQ(mController->GetSlot(1).fadeState.load(), SlotRecord::kFadeIdle);
        if (held)
            scheduler.HoldRestoreFades(false);
    }
}

} // namespace
