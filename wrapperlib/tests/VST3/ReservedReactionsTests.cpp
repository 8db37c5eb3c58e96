// The controller's reactions to changes of its reserved parameters.

#include "HardwareReactionsFixture.h"

#include "GUI/JucedViewComp.h"
#include "Midi/OutputMidiManager.h"
#include "Remote/RemoteController.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/ReservedReactions.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9381;
constexpr float kCentre = 64.0f / 127.0f;

std::vector<TestParam> ReactionParams()
{
    std::vector<TestParam> params = {
        TestParam::Host("Select Preset Timeout").Default(kCentre),
        TestParam::Host("Browse Preset").Default(kCentre),
        TestParam::Host("Oct Plus").Default(0.0f),
        TestParam::Host("Select SorvikMk2 Filter").Default(0.0f),
        TestParam::Host("HW Controller Shift").Default(0.0f),
        TestParam::Internal("MIDI Assign").Default(0.0f),
        TestParam::Internal("MIDI Controller").ItemTexts({"None", "Keys A", "Keys B"}).Default(0.0f),
        TestParam::Internal("MidiControllerName").Default(ParamValue(nullptr, 16)),
        TestParam::Internal("MIDITakeOverMode").Items(4).Default(0.0f),
        TestParam::Internal("Hardware SorvikMk2 Filter Display").Items(4).Default(0.0f),
        TestParam::Internal("Hardware SorvikMk2 Filter Mode").Default(0.25f),
        TestParam::Internal("FrameLimiter").Items(4).Default(0.5f),
        TestParam::Internal("Anti-aliasing").Default(0.0f),
        TestParam::Internal("LatencyUpdated").Default(0.0f),
        TestParam::Internal("MultiCore").Default(0.0f),
        TestParam::Internal("MIDI Controller Lock").Default(0.0f),
        TestParam::Internal("HardwareReceiveSoftConnect").Default(0.0f),
        TestParam::Internal("HardwareSendSoftConnect").Default(0.0f),
        TestParam::Internal("GUI Size")
            .ItemTexts({"100%", "150%", "200%"})
            .Default(0.0f)
            .Behaviour(BehaviourFlag::kSavedInPrefFile),
        TestParam::Internal("Slot1_TransposeOctave").Items(9).Default(0.5f),
        TestParam::Internal("Slot2_TransposeOctave").Items(9).Default(0.5f),
    };
    for (TestParam& note : ParamRun("KeyboardNote1", "KeyboardNote", 128))
        params.push_back(std::move(note));
    return params;
}

class ReservedReactions : public HardwareReactionsFixture
{
protected:
    ReservedReactions() : HardwareReactionsFixture(kInstrument, ReactionParams()) {}
};

TEST_F(ReservedReactions, SourceSixIsIgnoredAndLearnLetsOnlyTheControllerChoiceThrough)
{
    Change("MIDI Assign", 1.0f, ChangeSource::kMidiCcRaw);
    EXPECT_FALSE(mController->IsMidiAssignModeOn());
    Change("Browse Preset", 1.0f, ChangeSource::kMidiCcRaw);
    EXPECT_TRUE(mLog.empty());

    Change("MIDI Assign", 1.0f, ChangeSource::kController);
    ASSERT_TRUE(mController->IsMidiAssignModeOn());
    Change("Browse Preset", 0.6f, ChangeSource::kMidiCcAfterTakeover);
    Change("KeyboardNote1", 1.0f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_TRUE(mLog.empty());
    EXPECT_TRUE(mHost.mMessages.empty());

    // The controller's choice still goes through: its name lands in "MidiControllerName".
    Change("MIDI Controller", 0.5f, ChangeSource::kController);
    const std::optional<std::string> name = mController->GetParamBytes(Id("MidiControllerName"));
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->size(), 16u);
    EXPECT_EQ(name->substr(0, name->find('\0')), "Keys A");
}

// The editor's own write of the size (the builder's resolution choice, which has resized the editor
// already) is the size the next opening starts from; the host or a MIDI controller moves nothing and
// is not kept.
TEST_F(ReservedReactions, TheEditorsSizeChoiceIsKeptForTheNextOpeningAndOtherSourcesAreNot)
{
    constexpr ParamChangeSource kEditorWidget = 13;
    Change("GUI Size", 0.5f, kEditorWidget);
    float size = -1.0f;
    ASSERT_TRUE(mController->GetFloatPreference("GUI Size", size, 0));
    EXPECT_FLOAT_EQ(size, 0.5f);

    // Through the value path itself: a write of the controller's own would keep its value.
    for (const ParamChangeSource source : {ChangeSource::kHost, ChangeSource::kMidiCcAfterTakeover})
    {
        SCOPED_TRACE(source);
        ParamValue larger(1.0f);
        mController->SetParamValue(source, Id("GUI Size"), larger);
        EXPECT_FLOAT_EQ(mController->GetParamValue(Id("GUI Size")), 1.0f);
        ASSERT_TRUE(mController->GetFloatPreference("GUI Size", size, 0));
        EXPECT_FLOAT_EQ(size, 0.5f);
    }
}

TEST_F(ReservedReactions, KeyboardNotesReachTheNKSHostAndTheConsoleFollowsTheEngineSource)
{
    mController->OnStandaloneHostEvent(2, nullptr);
    ASSERT_NE(mController->GetRemoteController(), nullptr);
    struct Case
    {
        ParamChangeSource mSource;
        std::string mHeld;
    };
    for (const Case& entry : {Case{ChangeSource::kMidiCcAfterTakeover, "[]"}, Case{ChangeSource::kEngine, "[60]"}})
    {
        SCOPED_TRACE(entry.mSource);
        mHost.mMessages.clear();
        mController->ParamChanged(Id("KeyboardNote1") + 60, ParamValue(0.8f), entry.mSource);
        EXPECT_EQ(mHost.mMessages, (std::vector<FakeNKSHost::Message>{{0x4B490013u, {60, 1}}}));
        EXPECT_EQ(mController->GetRemoteController()->RunCommand("noteplayed"), entry.mHeld);
    }
    mController->ParamChanged(Id("KeyboardNote1") + 60, ParamValue(0.0f), ChangeSource::kEngine);
    EXPECT_EQ(mHost.mMessages.back(), (FakeNKSHost::Message{0x4B490013u, {60, 0}}));
    EXPECT_EQ(mController->GetRemoteController()->RunCommand("noteplayed"), "[]");
}

TEST_F(ReservedReactions, SelectPresetTimeoutStepsOnceAndReturnsToTheCentre)
{
    struct Case
    {
        float mValue;
        std::vector<std::string> mCalls;
    };
    const std::vector<Case> cases = {
        {kCentre, {}},
        {0.0f, {}},
        {1.0f, {"StepSelection 1 65"}},
        {0.4f, {"StepSelection -1 51"}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mValue);
        mLog.clear();
        Change("Select Preset Timeout", entry.mValue, ChangeSource::kMidiCcAfterTakeover);
        EXPECT_EQ(mLog, entry.mCalls);
        if (!entry.mCalls.empty())
        {
            EXPECT_FLOAT_EQ(Value("Select Preset Timeout"), kCentre);
        }
    }
    // A source the browsing buttons ignore does nothing.
    Change("Select Preset Timeout", 1.0f, ChangeSource::kEngine);
    EXPECT_EQ(mLog.size(), 1u);
}

TEST_F(ReservedReactions, OctaveButtonsStepEveryRoutedPartOnlyFromTheHardware)
{
    mController->SetHardwarePartRouting(true, true);
    Change("Oct Plus", 1.0f, ChangeSource::kController);
    EXPECT_FLOAT_EQ(Value("Slot1_TransposeOctave"), 0.5f);
    EXPECT_TRUE(Events().empty());

    Change("Oct Plus", 1.0f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_GT(Value("Slot1_TransposeOctave"), 0.5f);
    EXPECT_GT(Value("Slot2_TransposeOctave"), 0.5f);
    EXPECT_EQ(Events(), std::vector<std::string>{"HW/Oct Plus"});
    EXPECT_EQ(mSpoken, (std::vector<std::string>{"Octave Part 1 5", "Octave Part 2 5"}));

    // Only part 2 routed: part 1 stays.
    mController->SetHardwarePartRouting(false, true);
    const float part1 = Value("Slot1_TransposeOctave");
    Change("Oct Plus", 1.0f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_EQ(Value("Slot1_TransposeOctave"), part1);
    EXPECT_GT(Value("Slot2_TransposeOctave"), part1);
}

TEST_F(ReservedReactions, OnlyOddSnapshotCodesShowASnapshot)
{
    Change("Select SorvikMk2 Filter", 0.5f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_TRUE(mLog.empty());
    Set("Hardware SorvikMk2 Filter Display", 0.6f);
    Change("Select SorvikMk2 Filter", 3.0f / 128.0f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_EQ(mLog, (std::vector<std::string>{"StopBrowsing refresh", "HW/Snapshot/2", "ShowSnapshotFilter 2 2"}));
}

TEST_F(ReservedReactions, TheShiftKeyIsLoggedWhenPressedOrReleasedNotWhenItsValueComesAgain)
{
    Velmora::Testing::LogCapture capture;
    const auto shifts = [&]
    {
        const std::vector<std::string> lines = capture.Lines();
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(),
            [](const std::string& inLine) { return inLine.find("[MidiController] SHIFT ") != std::string::npos; }));
    };
    const struct
    {
        float mValue;
        size_t mLines;
        bool mFilterMode;
    } steps[] = {{0.0f, 0, false}, {1.0f, 1, true}, {1.0f, 1, true}, {0.0f, 2, false}, {0.0f, 2, false}};
    for (const auto& step : steps)
    {
        Change("HW Controller Shift", step.mValue, ChangeSource::kMidiCcAfterTakeover);
        EXPECT_EQ(shifts(), step.mLines) << step.mValue;
        EXPECT_EQ(mPresets->GetPresetBrowserController()->GetHardwareFlags().mFilterMode, step.mFilterMode);
    }
}

TEST_F(ReservedReactions, TakeOverModeFrameLimitAndLatency)
{
    Change("MIDITakeOverMode", 0.6f, ChangeSource::kController);
    EXPECT_EQ(mController->GetGlobalTakeoverMode(), 2);
    // Index 3 of four items is no mode: the mode stays.
    Change("MIDITakeOverMode", 0.9f, ChangeSource::kController);
    EXPECT_EQ(mController->GetGlobalTakeoverMode(), 2);

    // Only the controller's own changes set the frame limit; index 0 counts as 1. The main view
    // swaps its frames by it.
    mController->GetEditorHost().CreateViewComp();
    JucedViewComp* view = mController->GetViewComp();
    ASSERT_NE(view, nullptr);
    Change("FrameLimiter", 0.8f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_EQ(mController->GetFrameLimit(), 1);
    EXPECT_EQ(view->GetFrameLimit(), 1);
    Change("FrameLimiter", 0.8f, ChangeSource::kController);
    EXPECT_EQ(mController->GetFrameLimit(), 3);
    EXPECT_EQ(view->GetFrameLimit(), 3);
    Change("FrameLimiter", 0.0f, ChangeSource::kController);
    EXPECT_EQ(mController->GetFrameLimit(), 1);
    EXPECT_EQ(view->GetFrameLimit(), 1);
    // The view of a reopened editor takes the limit chosen before.
    Change("FrameLimiter", 0.8f, ChangeSource::kController);
    mController->GetEditorHost().CreateViewComp();
    EXPECT_EQ(mController->GetViewComp()->GetFrameLimit(), 3);

    // The multi-core switch follows the value; a data value says so and switches it off.
    Change("MultiCore", 1.0f, ChangeSource::kController);
    EXPECT_TRUE(mController->GetMultiCore());
    {
        Velmora::Testing::LogCapture capture;
        mController->ParamChanged(Id("MultiCore"), ParamValue("on", 2), ChangeSource::kController);
        EXPECT_FALSE(mController->GetMultiCore());
        EXPECT_TRUE(capture.Contains("GetFloat called on a ParamValue containing data."));
    }

    // A rise restarts the component once; the next rise needs a fall first.
    Change("LatencyUpdated", 1.0f, ChangeSource::kController);
    Change("LatencyUpdated", 1.0f, ChangeSource::kController);
    EXPECT_EQ(mHandler->CountOf("restart 8"), 1u);
    Change("LatencyUpdated", 0.0f, ChangeSource::kController);
    Change("LatencyUpdated", 1.0f, ChangeSource::kController);
    EXPECT_EQ(mHandler->CountOf("restart 8"), 2u);
}

// The switch is the main view's multisampling, set by the controller's own writes only.
TEST_F(ReservedReactions, AntiAliasingSwitchesTheMainViewsMultisampling)
{
    // Without a main view there is nothing to switch.
    Change("Anti-aliasing", 1.0f, ChangeSource::kController);
    mController->GetEditorHost().CreateViewComp();
    JucedViewComp* view = mController->GetViewComp();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->IsMultisampling());

    Change("Anti-aliasing", 1.0f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_FALSE(view->IsMultisampling());
    Change("Anti-aliasing", 1.0f, ChangeSource::kController);
    EXPECT_TRUE(view->IsMultisampling());
    Change("Anti-aliasing", 0.4f, ChangeSource::kController);
    EXPECT_FALSE(view->IsMultisampling());
}

// The chosen controller's description flags: bits 2 to 64 of the first byte and both bits of the
// second (256, 512) give the browser's seven capabilities; 128 or 256 offers "All" among the
// subtypes (256 hides it from the screen); 2 sets the filter mode's parameter; a port that does not
// open is noticed for 512 only (no device here: the notice waits for the editor).
TEST_F(ReservedReactions, TheChosenControllersFlagsGiveTheBrowsersCapabilitiesTheNoticeAndTheFilterMode)
{
    struct Case
    {
        uint64_t mFlags;
        std::array<bool, 7> mCapabilities;
        std::string mSubtypesAll;
        float mFilterMode;
        size_t mNotices;
    };
    const Case cases[] = {
        {0, {}, "SubtypesAll", 0.25f, 0},
        {2, {true, false, false, false, false, false, false}, "SubtypesAll", 1.0f, 0},
        {8 | 16 | 32 | 64, {false, true, true, true, true, false, false}, "SubtypesAll", 0.25f, 0},
        {128, {}, "SubtypesAll offered", 0.25f, 0},
        {256, {false, false, false, false, false, true, false}, "SubtypesAll offered hidden", 0.25f, 0},
        {512, {false, false, false, false, false, false, true}, "SubtypesAll", 0.25f, 1},
        // The first byte's bits 1 and 4 are no capability.
        {1 | 4, {}, "SubtypesAll", 0.25f, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mFlags);
        OutputMidiManager::Seams seams;
        seams.mDevices = [] { return std::vector<std::string>{}; };
        auto output = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        MidiControllerDesc description;
        description.mName = "Keys A";
        description.mOutputNames = {"Keys A"};
        description.mFlags = test.mFlags;
        output->AddController(std::move(description));
        mController->SetMidiOutputManager(std::move(output));
        Set("Hardware SorvikMk2 Filter Mode", 0.25f);
        mController->RunDeferredEditorTasks(); // the cases before: no editor shows them
        mLog.clear();

        Change("MIDI Controller", 0.5f, ChangeSource::kController);
        EXPECT_EQ(mController->GetMidiOutputManager()->GetCurrentControllerName(), "Keys A");
        EXPECT_EQ(mBrowser->GetHardwareFlags().mCapabilities, test.mCapabilities);
        EXPECT_NE(std::find(mLog.begin(), mLog.end(), test.mSubtypesAll), mLog.end());
        EXPECT_FLOAT_EQ(Value("Hardware SorvikMk2 Filter Mode"), test.mFilterMode);
        EXPECT_EQ(mController->GetDeferredEditorTaskCount(), test.mNotices);
    }
    mController->SetMidiOutputManager(nullptr);
}

// A port whose lock is free (another instance let go of it); it counts the locks asked of it.
class FreePort : public IMidiOutputPort
{
public:
    explicit FreePort(std::shared_ptr<int> ioLocks) : mLocks(std::move(ioLocks)) {}
    bool LockPort() override
    {
        ++*mLocks;
        return true;
    }
    bool UnlockPort() override { return true; }
    bool SendMessageNow(const juce::MidiMessage&) override { return true; }
    bool SendBlockOfMessagesNow(const juce::MidiBuffer&) override { return true; }
    bool SendSoftDisconnect() override { return true; }
    bool CanSpeak() override { return true; }
    int32_t GetLockState() override { return 1; }
    std::shared_ptr<int> mLocks;
};

class FreePortFactory : public IMidiOutputPortFactory
{
public:
    explicit FreePortFactory(std::shared_ptr<int> ioLocks) : mLocks(std::move(ioLocks)) {}
    std::unique_ptr<IMidiOutputPort> CreatePort(int32_t) override { return std::make_unique<FreePort>(mLocks); }
    std::unique_ptr<IMidiOutputPort> CreatePortByIdentifier(const std::string&) override { return nullptr; }
    std::string GetOpenFailureMessage(const std::string&) const override { return {}; }
    std::shared_ptr<int> mLocks;
};

// The controller's soft connect with the port's lock free: the instance shows itself as the
// controller's again (the browser mode 2, "MIDI Controller Lock" on) and answers the connection,
// without taking the lock.
TEST_F(ReservedReactions, ASoftConnectOnAFreePortShowsTheControllerAsThisInstancesWithoutLockingIt)
{
    const auto locks = std::make_shared<int>(0);
    OutputMidiManager::Seams seams;
    seams.mFactory = std::make_unique<FreePortFactory>(locks);
    seams.mDevices = [] { return std::vector<std::string>{"Keys A"}; };
    auto output = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
    MidiControllerDesc description;
    description.mName = "Keys A";
    description.mOutputNames = {"Keys A"};
    output->AddController(std::move(description));
    output->SetCurrentControllerName("Keys A");
    ASSERT_TRUE(output->OpenControllerPort("Keys A"));
    mController->SetMidiOutputManager(std::move(output));
    mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
    Set("MIDI Controller Lock", 0.0f);
    Set("HardwareSendSoftConnect", 0.0f);
    const int locksBefore = *locks;

    Change("HardwareReceiveSoftConnect", 0.0f, ChangeSource::kMidiCcAfterTakeover);
    EXPECT_FLOAT_EQ(Value("MIDI Controller Lock"), 1.0f);
    EXPECT_FLOAT_EQ(Value("HardwareSendSoftConnect"), 1.0f);
    EXPECT_EQ(*locks, locksBefore);
    mController->SetOutputHWManager(nullptr);
    mController->SetMidiOutputManager(nullptr);
}

TEST_F(ReservedReactions, BrowsingWithoutABrowserControllerFailsClearly)
{
    mPresets->SetPresetBrowserController(nullptr);
    EXPECT_THROW(Change("Select Preset Timeout", 1.0f, ChangeSource::kMidiCcAfterTakeover), std::runtime_error);
}

// The steps on their own, over the fixture's controller: each row family belongs to one step (the
// dispatch's order would otherwise hide a row), and the state a step keeps is its own object's.
TEST_F(ReservedReactions, EachRowBelongsToOneStepAndTheStepsKeepTheirOwnState)
{
    WrapperLib::ReservedReactions steps(*mController);
    using Step = bool (WrapperLib::ReservedReactions::*)(ParamId, const ParamValue&, ParamChangeSource);
    const std::array<Step, 5> order = {
        &WrapperLib::ReservedReactions::ReactToInternalAndGui, &WrapperLib::ReservedReactions::ReactToBrowsing,
        &WrapperLib::ReservedReactions::ReactToParts, &WrapperLib::ReservedReactions::ReactToHardwareButtons,
        &WrapperLib::ReservedReactions::ReactToSettings};
    struct Row
    {
        std::string mName;
        int mStep; // -1: no step takes it
    };
    const std::vector<Row> rows = {
        {"FrameLimiter", 0}, {"MIDITakeOverMode", 0}, {"Browse Preset", 1},  {"HW Controller Shift", 1},
        {"Oct Plus", 2},     {"LatencyUpdated", 4},   {"KeyboardNote1", -1}, {"Slot1_TransposeOctave", -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mName);
        // A source no step acts on for these rows beyond answering: the rows are still theirs.
        for (size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ((steps.*order[k])(Id(row.mName), ParamValue(0.0f), ChangeSource::kEngine),
                      static_cast<int>(k) == row.mStep);
    }

    EXPECT_EQ(steps.GetFrameLimit(), 1);
    EXPECT_TRUE(steps.ReactToInternalAndGui(Id("FrameLimiter"), ParamValue(0.8f), ChangeSource::kController));
    EXPECT_EQ(steps.GetFrameLimit(), 3);
    EXPECT_EQ(mController->GetFrameLimit(), 1);

    // Only the validate timer is a long press of the browsing; another timer leaves it.
    mController->GetHardwareBrowsing().SetValidateLongPressConsumed(false);
    steps.OnLongPressTimer(BaseControllerMessageListener::kHardwareStartTimer);
    EXPECT_FALSE(mController->GetHardwareBrowsing().IsValidateLongPressConsumed());
    steps.OnLongPressTimer(BaseControllerMessageListener::kValidateLongPressTimer);
    EXPECT_TRUE(mController->GetHardwareBrowsing().IsValidateLongPressConsumed());
}

} // namespace
