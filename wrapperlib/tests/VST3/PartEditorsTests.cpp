// The part GUIs' own refusals: only parts 1 and 2 are built, torn down, opened or rebuilt; anything
// else leaves slot 0 and the busy marks alone, over a controller without an editor.

#include "ControllerTestSupport.h"

#include "VST3/PartEditors.h"

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class PartEditorsFixture : public testing::Test
{
protected:
    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    // The test's own part editors over the controller, which has no root.
    PartEditors mEditors{*mController};
};

TEST_F(PartEditorsFixture, OnlyPartsOneAndTwoAreServed)
{
    mController->GetSlot(0).mInstrumentUI = "Main";
    for (uint32_t slot : {0u, 3u, 7u})
    {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(mEditors.Build(slot, "PartA", false, false));
        mEditors.Destroy(slot, true);
        EXPECT_NO_THROW(mEditors.Open(slot));
        mEditors.Rebuild(slot);
        EXPECT_FALSE(mEditors.IsOpening());
        EXPECT_FALSE(mController->IsBusy());
    }
    EXPECT_EQ(mController->GetSlot(0).mInstrumentUI, "Main") << "slot 0's GUI is the editor's, never a part's";
}

// Without the editor's root a part's build fails and gives its busy mark back; a tear-down only
// forgets which instrument the part showed; an opening without a preset manager does nothing.
TEST_F(PartEditorsFixture, WithoutTheRootAPartIsNeitherBuiltNorOpened)
{
    for (uint32_t part : {1u, 2u})
    {
        SCOPED_TRACE(part);
        SlotRecord& slot = mController->GetSlot(part);
        slot.mInstrumentUI = "PartA";
        EXPECT_FALSE(mEditors.Build(part, "PartA", false, false));
        EXPECT_FALSE(slot.mBusy);
        mEditors.Rebuild(part);
        EXPECT_EQ(slot.mInstrumentUI, "PartA") << "a rebuild without a root keeps the name";
        mEditors.Destroy(part, true);
        EXPECT_EQ(slot.mInstrumentUI, "");
        mEditors.Open(part);
        EXPECT_FALSE(mEditors.IsOpening());
    }
}

} // namespace
