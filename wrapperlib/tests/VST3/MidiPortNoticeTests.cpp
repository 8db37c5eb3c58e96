// The notice for a hardware controller's output port that does not open, its retry, and the
// delayed release of the port.

#include "ControllerTestSupport.h"
#include "EngineControllerFixture.h"

#include "Midi/OutputMidiManager.h"
#include "VST3/IMessagePopup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

// What the fakes saw; shared so that it outlives the controller.
struct PortLog
{
    std::set<std::string> mOpenable;
    std::vector<std::string> mAttempts;
    int mReleases = 0;
};

const std::vector<std::string> kDevices{"Port A", "Port B"};

class FakePort : public IMidiOutputPort
{
public:
    explicit FakePort(std::shared_ptr<PortLog> inLog) : mLog(std::move(inLog)) {}
    bool LockPort() override { return true; }
    bool UnlockPort() override
    {
        ++mLog->mReleases;
        return true;
    }
    bool SendMessageNow(const juce::MidiMessage&) override { return true; }
    bool SendBlockOfMessagesNow(const juce::MidiBuffer&) override { return true; }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    int32_t GetLockState() override { return 0; }
    std::shared_ptr<PortLog> mLog;
};

class FakeFactory : public IMidiOutputPortFactory
{
public:
    explicit FakeFactory(std::shared_ptr<PortLog> inLog) : mLog(std::move(inLog)) {}
    std::string GetOpenFailureMessage(const std::string& inPortName) const override
    {
        return "Please free " + inPortName + ", then click Retry.";
    }
    std::unique_ptr<IMidiOutputPort> CreatePort(int32_t inIndex) override
    {
        const std::string& name = kDevices.at(static_cast<size_t>(inIndex));
        mLog->mAttempts.push_back(name);
        if (mLog->mOpenable.count(name) == 0)
            return nullptr;
        return std::make_unique<FakePort>(mLog);
    }
    std::unique_ptr<IMidiOutputPort> CreatePortByIdentifier(const std::string&) override { return nullptr; }
    std::shared_ptr<PortLog> mLog;
};

class PortController : public TestController
{
public:
    using BaseController::mDeferredEditorTasks;

    bool mHasEditor = false;
    RecordingPopup mPopup;

protected:
    bool HasMainUIBuilder() const override { return mHasEditor; }
    IMessagePopup* FindMessagePopup() override { return &mPopup; }
};

constexpr const char* kController = "PemBrin 3";

class MidiPortNotice : public testing::Test
{
protected:
    MidiPortNotice() { Install(*mController, MidiControllerDesc::kNoticeOnPortFailure); }

    void Install(PortController& ioController, uint64_t inFlags, bool inSubstr = false)
    {
        OutputMidiManager::Seams seams;
        seams.mFactory = std::make_unique<FakeFactory>(mLog);
        seams.mDevices = [] { return kDevices; };
        auto manager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        MidiControllerDesc description;
        description.mName = kController;
        description.mFlags = inFlags;
        description.mSubstr = inSubstr;
        manager->AddController(std::move(description));
        manager->SetCurrentControllerName(kController);
        ioController.SetMidiOutputManager(std::move(manager));
    }

    // Delivers the message thread's work for a while.
    static void Pump(std::chrono::milliseconds inFor)
    {
        PumpMessagesUntil([] { return false; }, inFor);
    }

    ScopedTestMessageThread mMessageThread;
    std::shared_ptr<PortLog> mLog = std::make_shared<PortLog>();
    Steinberg::IPtr<PortController> mController{new PortController(), false};
};

TEST_F(MidiPortNotice, AFailedPortIsNoticedOnlyWhenTheDescriptionAndTheHostAllowIt)
{
    struct Case
    {
        const char* mName;
        uint64_t mFlags;
        int32_t mHostKind;
        bool mOpens;
        bool mNotice;
    };
    // The notice's flag is the second flag byte's bit 2 (512); the first byte's bit 2 (2, choosing
    // the filtering mode) is no notice.
    const std::vector<Case> cases = {
        {"flag 512", 512, 0, false, true},
        {"flag 512 among others", 512 | 256 | 7, 3, false, true},
        {"the first byte's bits only", 255, 0, false, false},
        {"host kind 7", 512, 7, false, false},
        {"host kind 11", 512, 11, false, false},
        {"the port opens", 512, 0, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        Steinberg::IPtr<PortController> controller{new PortController(), false};
        Install(*controller, test.mFlags);
        controller->mHasEditor = true;
        controller->GetValuePath().SetHostFamily(test.mHostKind);
        mLog->mOpenable = test.mOpens ? std::set<std::string>{"Port A"} : std::set<std::string>{};
        controller->TryOpenMidiPort("Port A");
        EXPECT_EQ(controller->mPopup.mShown, test.mNotice ? 1 : 0);
    }

    // Off the message thread the port is not tried: no notice, nothing queued for the editor.
    for (const bool editor : {true, false})
    {
        SCOPED_TRACE(editor ? "another thread, editor open" : "another thread, no editor");
        Steinberg::IPtr<PortController> controller{new PortController(), false};
        Install(*controller, MidiControllerDesc::kNoticeOnPortFailure);
        controller->mHasEditor = editor;
        mLog->mAttempts.clear();
        std::thread([&] { controller->TryOpenMidiPort("Port A"); }).join();
        EXPECT_EQ(controller->mPopup.mShown, 0);
        EXPECT_EQ(controller->mDeferredEditorTasks.Size(), 0u);
        EXPECT_TRUE(mLog->mAttempts.empty());
    }

    // Without a MIDI output manager nothing is tried.
    Steinberg::IPtr<PortController> bare{new PortController(), false};
    bare->mHasEditor = true;
    mLog->mAttempts.clear();
    bare->TryOpenMidiPort("Port A");
    EXPECT_EQ(bare->mPopup.mShown, 0);
    EXPECT_TRUE(mLog->mAttempts.empty());
}

TEST_F(MidiPortNotice, TheNoticeWordsThePortAndOffersRetryAndCancel)
{
    mController->mHasEditor = true;
    mController->TryOpenMidiPort("Port A");
    const RecordingPopup& popup = mController->mPopup;
    EXPECT_EQ(popup.mKind, 4);
    EXPECT_EQ(popup.mTitle, "Information");
    EXPECT_TRUE(popup.mTextVisible);
    EXPECT_EQ(popup.mMessages, std::vector<std::string>{"Please free Port A, then click Retry."});
    EXPECT_EQ(popup.mButtons.at(0).mLabel, "Retry");
    EXPECT_EQ(popup.mButtons.at(1).mLabel, "Cancel");
    for (const auto& entry : popup.mButtons)
    {
        EXPECT_TRUE(entry.second.mVisible);
        EXPECT_TRUE(entry.second.mCloses);
    }
    EXPECT_TRUE(popup.mButtons.at(1).mAction());

    // The stand-alone application words it itself, with the output the manager tried last.
    mLog->mOpenable = {"Port B"};
    mController->TryOpenMidiPort("Port B");
    mLog->mOpenable.clear();
    mController->mHostName = "Standalone Velmora";
    mController->TryOpenMidiPort("Port A");
    EXPECT_EQ(popup.mMessages.back(), "Couldn't open port Port A.");
}

// Choosing the controller opens its device, then asks for its port by the controller's name: the
// open port is kept as it is (its lock with it), also where the name is only part of the device's
// (a description matching by substring); another port replaces it.
TEST_F(MidiPortNotice, TheOpenPortIsKeptAndAnotherReplacesIt)
{
    for (const bool substr : {false, true})
    {
        SCOPED_TRACE(substr ? "by substring" : "by name");
        Steinberg::IPtr<PortController> controller{new PortController(), false};
        Install(*controller, MidiControllerDesc::kNoticeOnPortFailure, substr);
        controller->mHasEditor = true;
        mLog->mOpenable = {"Port A", "Port B"};
        mLog->mAttempts.clear();
        mLog->mReleases = 0;
        controller->TryOpenMidiPort("Port A");
        controller->TryOpenMidiPort(substr ? "Port" : "Port A");
        EXPECT_EQ(mLog->mAttempts, std::vector<std::string>{"Port A"});
        EXPECT_EQ(mLog->mReleases, 0);
        controller->TryOpenMidiPort("Port B");
        EXPECT_EQ(mLog->mAttempts, (std::vector<std::string>{"Port A", "Port B"}));
        EXPECT_EQ(mLog->mReleases, 1);
        EXPECT_EQ(controller->mPopup.mShown, 0);
    }
}

TEST_F(MidiPortNotice, FailuresBeforeTheEditorExistsAreShownInOrderWhenItRunsItsQueue)
{
    mController->TryOpenMidiPort("Port A");
    mController->TryOpenMidiPort("Port B");
    EXPECT_EQ(mController->mPopup.mShown, 0);
    EXPECT_EQ(mController->mDeferredEditorTasks.Size(), 2u);

    mController->mHasEditor = true;
    mController->RunDeferredEditorTasks();
    EXPECT_EQ(mController->mPopup.mMessages, (std::vector<std::string>{"Please free Port A, then click Retry.",
                                                                       "Please free Port B, then click Retry."}));
    EXPECT_EQ(mController->mPopup.mShown, 2);
}

TEST_F(MidiPortNotice, RetryTriesTheSamePortAgainLaterAndNoticesAgainOnFailure)
{
    mController->mHasEditor = true;
    mController->TryOpenMidiPort("Port A");
    // The manager's state may change in between; the retry still names the first port.
    mController->GetMidiOutputManager()->SetCurrentControllerName(kController);
    mLog->mAttempts.clear();

    const auto clicked = std::chrono::steady_clock::now();
    EXPECT_TRUE(mController->mPopup.mButtons[0].mAction());
    EXPECT_TRUE(mLog->mAttempts.empty()) << "not at once";
    EXPECT_TRUE(PumpMessagesUntil([&] { return !mLog->mAttempts.empty(); }, std::chrono::seconds(2)));
    // The user gets the time to free the port.
    EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(200));
    EXPECT_EQ(mLog->mAttempts, std::vector<std::string>{"Port A"});
    EXPECT_EQ(mController->mPopup.mShown, 2);
}

TEST_F(MidiPortNotice, ReleaseLetsGoOfTheOpenPortLater)
{
    mController->ReleaseMidiController();
    // A later call runs after the release's: until then the release may still be pending (a loaded
    // machine fires timers late) and would let go of the port opened below.
    bool releaseRan = false;
    mController->CallLater(150, [&](BaseController&) { releaseRan = true; });
    ASSERT_TRUE(PumpMessagesUntil([&] { return releaseRan; }, std::chrono::seconds(10)));
    EXPECT_EQ(mLog->mReleases, 0) << "no port open";

    mLog->mOpenable = {"Port A"};
    mController->TryOpenMidiPort("Port A");
    const auto released = std::chrono::steady_clock::now();
    mController->ReleaseMidiController();
    EXPECT_EQ(mLog->mReleases, 0) << "not at once";
    EXPECT_TRUE(PumpMessagesUntil([&] { return mLog->mReleases == 1; }, std::chrono::seconds(2)));
    EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(50));
}

TEST_F(MidiPortNotice, ThreadDelayedCallsDoNothingOnceTheControllerIsGone)
{
    mController->mHasEditor = true;
    mLog->mOpenable = {"Port B"};
    mController->TryOpenMidiPort("Port B");
    mLog->mOpenable.clear();
    mController->TryOpenMidiPort("Port A");
    const IMessagePopup::ButtonAction retry = mController->mPopup.mButtons[0].mAction;
    mLog->mAttempts.clear();
    // Port B was let go of before Port A was tried.
    EXPECT_EQ(mLog->mReleases, 1);
    mLog->mReleases = 0;

    retry();
    mController->ReleaseMidiController();
    mController = nullptr;
    Pump(std::chrono::milliseconds(400));
    EXPECT_TRUE(mLog->mAttempts.empty());
    EXPECT_EQ(mLog->mReleases, 0);

    // A popup that outlives the controller: its Retry is harmless.
    EXPECT_TRUE(retry());
    Pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(mLog->mAttempts.empty());
}

} // namespace
