// The controller's editor host on its own: the views and builders it keeps and lets go, the host's
// destroy notice, the busy marks of a rebuild and the focus timer's stop, over a controller without
// an instrument or a GUI description.

#include "ControllerTestSupport.h"

#include "GUI/JucedViewComp.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/EditorHost.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include <gtest/gtest.h>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

class EditorHostFixture : public testing::Test
{
protected:
    EditorHostFixture() { mController->SetPresetManager(mPresets.get()); }
    ~EditorHostFixture() override { mController->SetPresetManager(nullptr); }

    EditorHost& Host() { return mController->GetEditorHost(); }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    TempFolder mFolder;
    // The builders are made for the controller's kind of preset manager.
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets =
        MakeTestPresetManager(*mController, mFolder.Path().string());
};

TEST_F(EditorHostFixture, KeepsTheRootAndEachSlotsBuilderUntilTerminationLetsThemGo)
{
    EditorHost& host = Host();
    EXPECT_FALSE(host.HasGuiRoot());
    EXPECT_EQ(host.GetGuiRootNotifier(), nullptr);

    host.CreateViewComp();
    juce::Component::SafePointer<JucedViewComp> first(host.GetViewComp());
    ASSERT_NE(first.getComponent(), nullptr);
    EXPECT_TRUE(host.HasGuiRoot());
    EXPECT_EQ(mController->GetViewComp(), first.getComponent());
    // No editor view shows the root yet: nobody to notify.
    EXPECT_EQ(host.GetGuiRootNotifier(), nullptr);
    host.CreateViewComp();
    EXPECT_EQ(first.getComponent(), nullptr) << "a new root replaces the one before";
    juce::Component::SafePointer<JucedViewComp> root(host.GetViewComp());
    ASSERT_NE(root.getComponent(), nullptr);

    // Builders by slot; a slot beyond the three has none.
    EXPECT_FALSE(host.HasMainUIBuilder());
    for (uint32_t slot : {2u, 1u, 0u})
    {
        std::unique_ptr<DeclarativeUI::UIBuilder> builder =
            mController->MakeUIBuilder(static_cast<int>(slot), {}, root.getComponent());
        DeclarativeUI::UIBuilder* kept = builder.get();
        host.SetUIBuilder(slot, std::move(builder));
        EXPECT_EQ(host.GetUIBuilder(slot), kept);
        EXPECT_EQ(mController->GetUIBuilder(slot), kept);
    }
    EXPECT_EQ(host.GetUIBuilder(3), nullptr);
    EXPECT_TRUE(host.HasMainUIBuilder());
    // A GUI without a "MessagePopup" has no popup to hand out.
    EXPECT_EQ(host.FindMessagePopup(), nullptr);
    host.ResetUIBuilder(1);
    EXPECT_EQ(host.GetUIBuilder(1), nullptr);
    EXPECT_NE(host.GetUIBuilder(2), nullptr);

    // A view the host holds that is not ours is only forgotten.
    auto* view = new Steinberg::Vst::EditorView(nullptr);
    host.SetPlugView(view);
    EXPECT_EQ(mController->GetPlugView(), view);
    host.ForgetView();
    EXPECT_EQ(host.GetPlugView(), nullptr);
    view->release();

    host.ReleaseGui();
    for (uint32_t slot = 0; slot < EditorHost::kSlotCount; ++slot)
        EXPECT_EQ(host.GetUIBuilder(slot), nullptr) << "slot " << slot;
    EXPECT_EQ(root.getComponent(), nullptr);
    EXPECT_FALSE(host.HasGuiRoot());
    EXPECT_FALSE(host.HasMainUIBuilder());
}

// The host's destroy notice forgets the view the controller holds, whatever view it names; a notice
// with nothing held is an error and changes nothing.
TEST_F(EditorHostFixture, TheDestroyNoticeForgetsTheHeldViewAndReportsWhatDoesNotAddUp)
{
    struct Case
    {
        const char* mName;
        bool mHeld;
        bool mNamed;
        const char* mReport;
    };
    const Case cases[] = {
        {"the held view", true, true, nullptr},
        {"no view named", true, false, "mPlugView != null but inView == null"},
        {"nothing held", false, true, "mPlugView already destroyed and null"},
        {"nothing at all", false, false, "mPlugView already destroyed and null"},
    };
    Host().CreateViewComp();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        LogCapture log;
        CLog::GetInstance().SetCategoryLevel("gui", CLog::kWarning);
        auto* view = new Steinberg::Vst::EditorView(nullptr);
        if (test.mHeld)
            Host().SetPlugView(view);
        mController->editorDestroyed(test.mNamed ? view : nullptr);
        EXPECT_EQ(mController->GetPlugView(), nullptr);
        EXPECT_EQ(Host().GetViewComp()->GetBaseView(), nullptr);
        if (test.mReport != nullptr)
            EXPECT_TRUE(log.Contains(test.mReport)) << test.mReport;
        else
            EXPECT_FALSE(log.Contains("mPlugView"));
        view->release();
    }
}

// The editor view's own rebuild takes the GUI's busy mark only while nothing else holds the GUI or a
// load; it gives it back at its end.
TEST_F(EditorHostFixture, ARebuildIsRefusedWhileTheGuiOrALoadIsBusy)
{
    struct Case
    {
        const char* mName;
        bool mGuiBusy;
        bool mLoading;
        bool mRestoring;
        bool mTaken;
    };
    const Case cases[] = {
        {"idle", false, false, false, true},
        {"GUI busy", true, false, false, false},
        {"preset loading", false, true, false, false},
        {"state restoring", false, false, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        SlotRecord& slot = mController->GetSlot(0);
        slot.mBusy = test.mGuiBusy;
        mController->mPresetLoading = test.mLoading;
        mController->mStateRestore = test.mRestoring;
        EXPECT_EQ(mController->BeginEditorRebuild(), test.mTaken);
        EXPECT_TRUE(mController->IsBusy());
        if (test.mTaken)
        {
            EXPECT_TRUE(slot.mBusy);
            mController->EndEditorRebuild();
            EXPECT_FALSE(slot.mBusy);
            EXPECT_FALSE(mController->IsBusy());
        }
        else
            EXPECT_EQ(slot.mBusy, test.mGuiBusy) << "a refused rebuild leaves the marks as they were";
        slot.mBusy = false;
        mController->mPresetLoading = false;
        mController->mStateRestore = false;
    }
    // Without an open editor there is nothing to rebuild, and no mark is taken.
    EXPECT_FALSE(mController->RebuildGUI());
    EXPECT_FALSE(mController->IsBusy());
}

// The focus timer stops once there is no root to focus; a root that is not on the screen keeps it
// asking, without taking the focus.
TEST_F(EditorHostFixture, TheFocusTimerStopsWithoutARootAndKeepsAskingForAHiddenOne)
{
    BaseControllerMessageListener& listener = mController->GetMessageListener();
    listener.StartTimer(BaseControllerMessageListener::kEditorFocusTimer);
    Host().OnFocusTimer();
    EXPECT_FALSE(listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer));

    Host().CreateViewComp();
    listener.StartTimer(BaseControllerMessageListener::kEditorFocusTimer);
    Host().OnFocusTimer();
    EXPECT_TRUE(listener.IsTimerRunning(BaseControllerMessageListener::kEditorFocusTimer));
    EXPECT_FALSE(Host().GetViewComp()->hasKeyboardFocus(true));
    listener.StopTimer(BaseControllerMessageListener::kEditorFocusTimer);
}

} // namespace
