// The output port's notice on its own: without a port factory (the direct family) it words the
// failure itself, and it shows nothing until the editor's GUI is built.

#include "ControllerTestSupport.h"
#include "EngineControllerFixture.h"

#include "VST3/OutputPortNotice.h"

#include "Midi/OutputMidiManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

class NoticeController : public TestController
{
public:
    bool HasMainUIBuilder() const override { return mHasEditor; }
    IMessagePopup* FindMessagePopup() override { return &mPopup; }

    bool mHasEditor = false;
    RecordingPopup mPopup;
};

class OutputPortNoticeAlone : public testing::Test
{
protected:
    OutputPortNoticeAlone()
    {
        OutputMidiManager::Seams seams;
        seams.mDevices = [] { return std::vector<std::string>{}; };
        auto manager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        MidiControllerDesc description;
        description.mName = "PemBrin 3";
        description.mFlags = MidiControllerDesc::kNoticeOnPortFailure;
        manager->AddController(std::move(description));
        manager->SetCurrentControllerName("PemBrin 3");
        mController->SetMidiOutputManager(std::move(manager));
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<NoticeController> mController{new NoticeController(), false};
};

TEST_F(OutputPortNoticeAlone, WithoutAPortFactoryTheNoticeNamesThePortItself)
{
    OutputPortNotice notice(*mController);
    ASSERT_EQ(mController->GetMidiOutputManager()->GetPortFactory(), nullptr);

    // No GUI yet: shown directly, it shows nothing; through the open it waits for the editor.
    notice.ShowMidiPortNotice("Port C");
    EXPECT_EQ(mController->mPopup.mShown, 0);
    notice.TryOpenMidiPort("Port C");
    EXPECT_EQ(mController->mPopup.mShown, 0);
    EXPECT_EQ(mController->GetDeferredEditorTaskCount(), 1u);

    mController->mHasEditor = true;
    mController->RunDeferredEditorTasks();
    notice.TryOpenMidiPort("Port D");
    EXPECT_EQ(mController->mPopup.mMessages,
              (std::vector<std::string>{"Couldn't open port Port C.", "Couldn't open port Port D."}));
    EXPECT_EQ(mController->mPopup.mShown, 2);
}

} // namespace
