// Parameter feedback to the controller: which changes go out, when (the 1 ms timer, the 50 ms
// hold-off after a learned CC) and how often, and the controller's open and close actions.

#include "FeedbackTestSupport.h"

#include "Midi/OutputMidiManager.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Velmora::WrapperLib;
using Velmora::Testing::LogCapture;
using Velmora::WrapperLib::Testing::ManualTimer;
using Velmora::WrapperLib::Testing::SetValueV1;
namespace Src = Velmora::WrapperLib::ChangeSource;

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

HWAction ValueAction(uint32_t inParamId, int32_t inItem)
{
    HWAction action;
    action.mType = static_cast<uint64_t>(HWActionType::SetValue);
    action.mVersion = 1;
    action.mParamId = inParamId;
    action.mItemId = inItem;
    return action;
}

class Feedback : public testing::Test
{
protected:
    Feedback()
    {
        OutputMidiManager::Seams seams;
        seams.mService = std::make_shared<SharedMidiOutputService>(mSequencer);
        seams.mClock = [this] { return mNow; };
        seams.mMakeTimer = [this](std::function<void()>) { return std::make_unique<ManualTimer>(mTimerRunning); };
        mManager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        OutputMidiManager::FeedbackHooks hooks;
        hooks.mHostAutomating = [this] { return mAutomating; };
        hooks.mCurrentValue = [](uint32_t inId)
        { return std::optional<ParamValue>(static_cast<float>(inId) / 100.0f); };
        hooks.mListen = [this](uint32_t inId) { mListened.push_back(inId); };
        mManager->SetFeedbackHooks(std::move(hooks));

        mKeys.mName = "Keys";
        mKeys.mOutputNames = {"Keys"};
        mKeys.mSleepBetweenMessages = false;
        mKeys.mParamActions.emplace(10, ValueAction(10, 5));
    }

    // Makes the description current with its port open.
    void Open(const MidiControllerDesc& inDescription)
    {
        mManager->AddController(inDescription);
        std::string input;
        std::string output;
        ASSERT_EQ(
            mManager->SetCurrentController(mManager->FindController(inDescription.mName), {"Keys"}, input, output), 1);
        mSequencer->TakeSent();
    }

    HWAction& Action(uint32_t inParamId)
    {
        return const_cast<MidiControllerDesc&>(mManager->FindController("Keys")).mParamActions.at(inParamId);
    }

    // The timer fires while it runs (at most inTicks times); the bytes sent meanwhile.
    std::vector<Bytes> Tick(int inTicks = 100)
    {
        for (int i = 0; i < inTicks && mTimerRunning; ++i)
            mManager->timerCallback();
        std::vector<Bytes> sent;
        for (const VirtualMidiSequencer::Sent& entry : mSequencer->TakeSent())
            sent.push_back(entry.mBytes);
        return sent;
    }

    std::shared_ptr<VirtualMidiSequencer> mSequencer =
        std::make_shared<VirtualMidiSequencer>(std::vector<MidiDestination>{{20, 0, "Keys"}});
    std::chrono::steady_clock::time_point mNow = std::chrono::steady_clock::time_point{} + 1h;
    bool mTimerRunning = false;
    bool mAutomating = false;
    std::vector<uint32_t> mListened;
    MidiControllerDesc mKeys;
    std::unique_ptr<OutputMidiManager> mManager;
};

} // namespace

TEST_F(Feedback, ChangesGoOutByTheirSourceOnTheNextTick)
{
    Open(mKeys);
    const struct
    {
        const char* mName;
        ParamChangeSource mSource;
        bool mAutomating;
        bool mSent;
    } cases[] = {
        {"a change in the editor", Src::kController, false, true},
        {"host automation", Src::kHost, false, false},
        {"the takeover's value", Src::kMidiCcRaw, false, false},
        {"anything while the host automates", Src::kController, true, false},
        {"a learned CC, not sent back by default", Src::kMidiCcAfterTakeover, false, false},
        {"a learned RPN, not sent back by default", Src::kRpnNrpn, false, false},
    };
    for (const auto& c : cases)
    {
        mAutomating = c.mAutomating;
        mManager->ParamChanged(10, ParamValue(0.5f), c.mSource);
        EXPECT_TRUE(mSequencer->TakeSent().empty()) << c.mName << ": nothing inside the change";
        EXPECT_EQ(Tick(), c.mSent ? std::vector<Bytes>{SetValueV1(5, 0x40)} : std::vector<Bytes>{}) << c.mName;
        mNow += 1s;
    }
    mAutomating = false;
    mManager->ParamChanged(11, ParamValue(0.5f), Src::kController);
    EXPECT_TRUE(Tick().empty()) << "a parameter without action";
}

TEST_F(Feedback, AChangeRightAfterALearnedCCIsDropped)
{
    Open(mKeys);
    mManager->ParamChanged(10, ParamValue(0.2f), Src::kMidiCcAfterTakeover);
    mNow += 50ms;
    mManager->ParamChanged(10, ParamValue(0.5f), Src::kController);
    EXPECT_TRUE(Tick().empty()) << "50 ms after the CC";
    mNow += 1ms;
    mManager->ParamChanged(10, ParamValue(0.5f), Src::kController);
    EXPECT_EQ(Tick(), std::vector<Bytes>{SetValueV1(5, 0x40)}) << "51 ms after the CC";
}

TEST_F(Feedback, AsyncActionsKeepOnePendingChangeAndOnlyIfChangedSkipsWhatIsShown)
{
    mKeys.mParamActions.at(10).mAsync = true;
    mKeys.mParamActions.emplace(12, ValueAction(12, 6));
    Open(mKeys);
    for (const float value : {0.1f, 0.2f, 0.5f})
    {
        mManager->ParamChanged(10, ParamValue(value), Src::kController);
        mManager->ParamChanged(12, ParamValue(value), Src::kController);
    }
    EXPECT_EQ(mManager->GetPendingChanges().size(), 4u);
    EXPECT_EQ(Tick(),
              (std::vector<Bytes>{SetValueV1(5, 0x40), SetValueV1(6, 12), SetValueV1(6, 25), SetValueV1(6, 64)}));

    Action(10).mOnlyIfChanged = true;
    mManager->ParamChanged(10, ParamValue(0.5f), Src::kController);
    EXPECT_TRUE(Tick().empty()) << "the controller shows it already";
    mManager->ParamChanged(10, ParamValue(0.6f), Src::kController);
    EXPECT_EQ(Tick(), std::vector<Bytes>{SetValueV1(5, 76)});
}

TEST_F(Feedback, WithPausesBetweenMessagesEachTickSendsOneParameter)
{
    mKeys.mSleepBetweenMessages = true;
    for (uint32_t id = 11; id <= 13; ++id)
        mKeys.mParamActions.emplace(id, ValueAction(id, static_cast<int32_t>(id)));
    Open(mKeys);
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kDebug);
    for (uint32_t id = 10; id <= 13; ++id)
        mManager->ParamChanged(id, ParamValue(0.5f), Src::kController);
    for (int tick = 1; tick <= 4; ++tick)
        EXPECT_EQ(Tick(1).size(), 1u) << tick;
    EXPECT_TRUE(Tick().empty()) << "the fifth tick finds nothing and stops the timer";
    EXPECT_FALSE(mTimerRunning);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& inMessage)
                            { return inMessage.starts_with("[OutputMidi] Processing ASYNC param "); }),
              4);
    EXPECT_TRUE(log.Contains("[OutputMidi] Processing ASYNC param 10 with value 0.500000"));
}

TEST_F(Feedback, ASendCurrentValuesChangeQueuesTheValuesForTheFollowingTicks)
{
    // The tick that runs it adds to the very list it is walking.
    HWAction resend = ValueAction(20, -1);
    resend.mType = static_cast<uint64_t>(HWActionType::SendCurrentValues);
    mKeys.mParamActions.emplace(20, resend);
    mKeys.mParamActions.emplace(11, ValueAction(11, 7));
    mKeys.mSleepBetweenMessages = true;
    Open(mKeys);
    mManager->ParamChanged(20, ParamValue(1.0f), Src::kController);
    EXPECT_TRUE(Tick(1).empty()) << "the resend itself has no message";
    EXPECT_EQ(mManager->GetPendingChanges().size(), 2u);
    std::vector<Bytes> sent = Tick();
    std::sort(sent.begin(), sent.end());
    // Parameter 10 at 0.1 on item 5, parameter 11 at 0.11 on item 7.
    EXPECT_EQ(sent, (std::vector<Bytes>{SetValueV1(5, 12), SetValueV1(7, 14)}));
    EXPECT_TRUE(mManager->GetPendingChanges().empty());
}

TEST_F(Feedback, ActionsWithoutAMessageAreLoggedAndRemembered)
{
    HWAction lcd = ValueAction(20, -1);
    lcd.mType = static_cast<uint64_t>(HWActionType::Lcd);
    lcd.mOnlyIfChanged = true;
    Open(mKeys);
    LogCapture log;
    mManager->ExecuteAction(lcd, ParamValue(0.5f));
    EXPECT_TRUE(log.Contains("OutputMidiManager: No action lcd for protocol version 1"));
    EXPECT_FALSE(mManager->ExecuteActionIfChanged(lcd, ParamValue(0.5f))) << "the value counts as sent";
    HWAction future = ValueAction(21, 1);
    future.mVersion = 4;
    mManager->ExecuteAction(future, ParamValue(0.5f));
    EXPECT_TRUE(log.Contains("OutputMidiManager: Unknown protocol version '4'"));
    EXPECT_TRUE(mSequencer->TakeSent().empty());
}

TEST_F(Feedback, SendAllCurrentValuesSendsValueActionsWithAParameter)
{
    HWAction led = ValueAction(11, 7);
    led.mType = static_cast<uint64_t>(HWActionType::SetLed);
    HWAction colour = ValueAction(12, 8);
    colour.mType = static_cast<uint64_t>(HWActionType::SetLedColor);
    colour.mVersion = 2;
    mKeys.mParamActions.emplace(11, led);
    mKeys.mParamActions.emplace(12, colour);
    mKeys.mControlActions.emplace(30, ValueAction(HWAction::kNone, 9));
    Open(mKeys);
    mManager->SendAllCurrentValues();
    std::vector<Bytes> sent = Tick();
    std::sort(sent.begin(), sent.end());
    // Parameter 10 at 0.1 on item 5, parameter 11 at 0.11 (LED off) on item 7.
    EXPECT_EQ(sent, (std::vector<Bytes>{SetValueV1(5, 12), {0xF0, 0, 0, 0, 0x02, 0x08, 0x03, 7, 0, 0xF7}}));
}

TEST_F(Feedback, ClosingSendsPendingChangesThenCloseActionsOnTheOldPort)
{
    HWAction hello = ValueAction(HWAction::kNone, 1);
    hello.mOnValue = 127;
    HWAction bye = ValueAction(HWAction::kNone, 1);
    bye.mOnValue = 0;
    mKeys.mInitActions = {hello};
    mKeys.mCloseActions = {bye};
    mManager->AddController(mKeys);
    std::string input;
    std::string output;
    ASSERT_EQ(mManager->SetCurrentController(mManager->FindController("Keys"), {"Keys"}, input, output), 1);
    EXPECT_EQ(Tick(), std::vector<Bytes>{SetValueV1(1, 127)}) << "init actions at once";

    Action(10).mOnlyIfChanged = true;
    mManager->ParamChanged(10, ParamValue(0.5f), Src::kController);
    MidiControllerDesc other;
    other.mName = "Other";
    mManager->AddController(other);
    input.clear();
    output.clear();
    EXPECT_EQ(mManager->SetCurrentController(mManager->FindController("Other"), {"Keys"}, input, output), 2);
    const std::vector<VirtualMidiSequencer::Sent> sent = mSequencer->TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].mBytes, SetValueV1(5, 0x40));
    EXPECT_EQ(sent[1].mBytes, SetValueV1(1, 0));
    EXPECT_EQ(sent[0].mConnection, sent[1].mConnection);

    // Back to Keys: remembered values were forgotten, so the same value goes out again.
    input.clear();
    output.clear();
    ASSERT_EQ(mManager->SetCurrentController(mManager->FindController("Keys"), {"Keys"}, input, output), 1);
    Tick();
    mManager->ParamChanged(10, ParamValue(0.5f), Src::kController);
    EXPECT_EQ(Tick(), std::vector<Bytes>{SetValueV1(5, 0x40)});
}

TEST_F(Feedback, ControlActionsFollowWhatIsLearnedOnTheirNumbers)
{
    mKeys.mControlActions.emplace(20, ValueAction(HWAction::kNone, 3));
    mKeys.mControlActions.emplace(21, ValueAction(55, 4));
    Open(mKeys);
    Velmora::JuceVelmoraLib::MidiConfigManager configs;
    ASSERT_TRUE(configs.SetCurrentMidiConfigFromXml(R"(<rootnode><midiconfig name="Live" factory="0">
        <assignment controller="20" paramid="100" channel="0"/></midiconfig></rootnode>)"));
    mManager->BindControlActionsToMidiConfig(configs, -1);
    const MidiControllerDesc& keys = mManager->FindController("Keys");
    EXPECT_EQ(keys.mControlActions.at(20).mParamId, 100u);
    EXPECT_EQ(keys.mControlActions.at(21).mParamId, HWAction::kNone);
    EXPECT_EQ(configs.GetCurrentMidiConfig(false).FindCC(20, 0)->mTakeover, 4);
    EXPECT_EQ(mListened, std::vector<uint32_t>{100});

    mManager->ParamChanged(100, ParamValue(1.0f), Src::kController);
    EXPECT_EQ(Tick(), std::vector<Bytes>{SetValueV1(3, 0x7F)});

    mManager->RegisterParamListeners();
    EXPECT_EQ(mListened, (std::vector<uint32_t>{100, 10})) << "every parameter action of every controller";
}

TEST_F(Feedback, RpnAndNrpnAssignmentsOfTheLayoutGetActions)
{
    mKeys.mParamActions.emplace(12, ValueAction(12, 1));
    Open(mKeys);
    Velmora::JuceVelmoraLib::MidiConfigManager configs;
    Velmora::JuceVelmoraLib::MidiConfig layout;
    layout.mName = "Keys";
    layout.mFactory = true;
    using Velmora::JuceVelmoraLib::AssignmentKind;
    layout.AssignNrpn(300, 0, AssignmentKind::kNrpn, {true, 11});
    layout.AssignNrpn(7, 0, AssignmentKind::kRpn, {true, 12});
    layout.AssignNrpn(8, 0, AssignmentKind::kRpn, {false, 13});
    configs.StoreMidiConfig({layout.mName, true}, layout, true);
    configs.SetCurrentFallbackMidiConfigName(layout.mName);
    mManager->AddRpnNrpnActions(configs);
    const MidiControllerDesc& keys = mManager->FindController("Keys");
    const HWAction& nrpn = keys.mParamActions.at(11);
    EXPECT_EQ(nrpn.GetType(), HWActionType::Nrpn);
    EXPECT_EQ(nrpn.mItemId, 300);
    EXPECT_EQ(keys.mParamActions.at(12).GetType(), HWActionType::SetValue) << "an existing action stays";
    EXPECT_EQ(keys.mParamActions.count(13), 0u) << "a disabled assignment";

    // RPN feedback is off for good in the system.
    mManager->ParamChanged(11, ParamValue(1.0f), Src::kController);
    EXPECT_TRUE(Tick().empty());
    mManager->SetSkipRpnNrpnFeedback(false);
    mManager->ParamChanged(11, ParamValue(0.5f), Src::kController);
    EXPECT_EQ(Tick().size(), 4u);
}
