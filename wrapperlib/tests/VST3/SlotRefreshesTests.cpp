// The slot refreshes on their own, beside the controller's member: a request marks the slots and
// runs each pending one through the controller's SetPresetLoadingParam (slot 0's walk over every slot skips
// those without an instrument); the MIDI settings' reload takes a loaded record's MIDI
// configuration only for slot 0, while a record is applied as the state, and outside the host's
// own state road.

#include "ControllerTestSupport.h"

#include "VST3/ControllerConstants.h"
#include "VST3/SlotRefreshes.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class RefreshController : public TestController
{
public:
    bool SetCurrentMidiConfigFromXml(std::string_view inText) override
    {
        mAppliedConfigs.emplace_back(inText);
        return true;
    }
    std::vector<std::string> mAppliedConfigs;
};

class SlotRefreshesAlone : public testing::Test
{
protected:
    SlotRefreshesAlone()
    {
        for (uint32_t slot = 0; slot < BaseController::mSlotNb; ++slot)
            mController->GetSlot(slot).instrumentId = slot == 2 ? 0 : 13;
    }

    std::vector<uint32_t> RefreshedSlots() const
    {
        std::vector<uint32_t> slots;
        for (const TestController::Refresh& refresh : mController->mRefreshes)
            slots.push_back(refresh.mSlot);
        return slots;
    }

    std::vector<bool> Pending()
    {
        std::vector<bool> pending;
        for (uint32_t slot = 0; slot < BaseController::mSlotNb; ++slot)
            pending.push_back(mController->GetSlot(slot).mRefreshPending.load());
        return pending;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<RefreshController> mController{new RefreshController(), false};
    SlotRefreshes mRefreshes{*mController, mController->mSlotTables};
};

TEST_F(SlotRefreshesAlone, ARequestMarksItsSlotsAndRefreshesThemThroughTheController)
{
    struct Case
    {
        uint32_t mSlot;
        std::vector<uint32_t> mRefreshed;
        std::vector<bool> mPendingAfter;
    };
    const std::vector<Case> cases = {
        {0, {0, 1}, {false, false, true}},
        {1, {1}, {false, false, false}},
        // Named, a slot is refreshed even without an instrument.
        {2, {2}, {false, false, false}},
        {3, {}, {false, false, false}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mSlot);
        for (uint32_t slot = 0; slot < BaseController::mSlotNb; ++slot)
            mController->GetSlot(slot).mRefreshPending = false;
        mController->mRefreshes.clear();
        mRefreshes.Request(test.mSlot, 1);
        EXPECT_EQ(RefreshedSlots(), test.mRefreshed);
        EXPECT_EQ(Pending(), test.mPendingAfter);
        for (const TestController::Refresh& refresh : mController->mRefreshes)
            EXPECT_EQ(refresh.mSource, 1);
    }
}

TEST_F(SlotRefreshesAlone, OnlySlotZerosReloadOfARecordAppliedAsTheStateTakesItsMidiConfiguration)
{
    Velmora::Testing::TempFolder folder{"slotrefreshes"};
    auto presets = MakeTestPresetManager(*mController, folder.Path().string());
    mController->SetPresetManager(presets.get());
    presets->mCurrentPreset.mStringValues[std::string(kStateMidiConfigKey)] = "<config/>";

    struct Case
    {
        uint32_t mSlot;
        bool mRestoring;
        bool mApplyingStateRecord;
        bool mApplied;
    };
    // Outside a state's application the load is a preset's: the musician's configuration stays.
    for (const Case test : {Case{0, true, false, true}, Case{0, true, true, false}, Case{1, true, false, false},
                            Case{0, false, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "slot " << test.mSlot << " restoring " << test.mRestoring << " state "
                                        << test.mApplyingStateRecord);
        mController->mAppliedConfigs.clear();
        mController->GetParamMappingMgr().SetAssignMode(true);
        mController->mStateRestore = test.mRestoring;
        mRefreshes.ReloadMidiSettings(test.mSlot, test.mApplyingStateRecord);
        mController->mStateRestore = false;
        EXPECT_EQ(mController->mAppliedConfigs,
                  test.mApplied ? std::vector<std::string>{"<config/>"} : std::vector<std::string>{});
        EXPECT_FALSE(mController->GetParamMappingMgr().IsAssignMode()) << "the assign mode ends in every case";
    }

    // A record without a configuration leaves the current one.
    presets->mCurrentPreset.mStringValues.clear();
    mController->mAppliedConfigs.clear();
    mController->mStateRestore = true;
    mRefreshes.ReloadMidiSettings(0, false);
    mController->mStateRestore = false;
    EXPECT_TRUE(mController->mAppliedConfigs.empty());
    mController->SetPresetManager(nullptr);
}

} // namespace
