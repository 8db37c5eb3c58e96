// The edit controller drives the MIDI output to the hardware controller: descriptions from the
// MIDI assignments file, parameter changes reaching the hardware, control actions following the
// learned controllers, the bridge's pointer, shut-down, and the echo of an assigned controller.

#include "ControllerTestSupport.h"
#include "EngineControllerFixture.h"
#include "InstrumentFixture.h"

#include "../Midi/FeedbackTestSupport.h"

#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWiring = 9362;
constexpr ParamId kCutoff = 0;
constexpr ParamId kShape = 1;
constexpr ParamId kResonance = 2;
constexpr uint32_t kHelpers = 3;
constexpr ParamId kSelected = kInternalParamBit | 1;
constexpr int kPerChannel = 130;

Steinberg::Vst::ParamID HelperOf(int inChannel, int inController)
{
    return kHelpers + static_cast<uint32_t>(inChannel * kPerChannel + inController);
}

class WiringController : public TestController
{
public:
    using BaseController::ConnectMidiConfiguration;
    using BaseController::mMidiAssignmentsXML;

    void RefreshSlotEditors() override { ++mEditorRefreshes; }
    int mEditorRefreshes = 0;
};

class RecordingHardware : public OutputHWManager
{
public:
    explicit RecordingHardware(std::vector<std::string>& ioLog) : mLog(ioLog) {}
    void UpdateUndoRedoLEDs() override { mLog.push_back("undo LEDs"); }
    void ResetPemBrin3Display() override { mLog.push_back("reset display"); }
    void DisplayParameterChange(uint32_t inParamId, int inControlNumber, bool inHardwareMode, bool inApplied,
                                float inValue) override
    {
        mLog.push_back("echo " + std::to_string(inParamId) + " cc " + std::to_string(inControlNumber) +
                       (inHardwareMode ? " mode 4" : "") + (inApplied ? " applied " : " kept ") +
                       std::to_string(std::lround(inValue * 100.0f)));
    }
    std::vector<std::string>& mLog;
};

class MidiOutputWiring : public testing::Test
{
protected:
    MidiOutputWiring()
    {
        DefineInstrument(kWiring,
                         {
                             TestParam::Host("Cutoff"),
                             TestParam::Host("Shape").Items(4),
                             TestParam::Host("Resonance"),
                             TestParam::Host("Helper 0 0").Default(-1.0f),
                             TestParam::Internal("MIDI Assign").Default(0.0f),
                             TestParam::Internal("CurrentParamIdSelectedForMidiCCAssignment").Default(-1.0f),
                             TestParam::Internal("ParamIdMidiAssignmentChanged").Default(ParamValue(nullptr, 24)),
                         });
        InstrumentParamDescArray::GetInstance().Find(kWiring)->SetFirstMidiCcHelperIndex(kHelpers);
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kWiring);
        mController->mInitialized = 1;

        OutputMidiManager::Seams seams;
        seams.mService = std::make_shared<SharedMidiOutputService>(mSequencer);
        seams.mMakeTimer = [this](std::function<void()>) { return std::make_unique<ManualTimer>(mTimerRunning); };
        auto manager = std::make_unique<OutputMidiManager>(MidiRPN::Unsigned14Bit, std::move(seams));
        manager->SetProductFile(std::string());
        mManager = manager.get();
        mController->SetMidiOutputManager(std::move(manager));
    }

    // A description file whose default controller is "Keys", read as initialisation reads it.
    void LoadDescriptions(const std::string& inNodes)
    {
        const std::string path = (mFolder.Path() / "controllers.prefmidi.xml").string();
        std::ofstream(path) << "<rootnode><defaultcontroller name=\"Keys\"/>" << inNodes << "</rootnode>";
        mController->mMidiAssignmentsXML = path;
        mController->LoadMidiControllerDescriptions();
    }

    std::vector<Bytes> Tick()
    {
        for (int i = 0; i < 100 && mTimerRunning; ++i)
            mManager->timerCallback();
        return Sent();
    }

    std::vector<Bytes> Sent()
    {
        std::vector<Bytes> sent;
        for (const VirtualMidiSequencer::Sent& entry : mSequencer->TakeSent())
            sent.push_back(entry.mBytes);
        return sent;
    }

    const HWAction& ControlAction(uint32_t inCC) { return mManager->FindController("Keys").mControlActions.at(inCC); }

    ScopedTestMessageThread mMessageThread;
    TempFolder mFolder{"wiring"};
    std::shared_ptr<VirtualMidiSequencer> mSequencer =
        std::make_shared<VirtualMidiSequencer>(std::vector<MidiDestination>{{20, 0, "Keys Out"}});
    bool mTimerRunning = false;
    Steinberg::IPtr<WiringController> mController{new WiringController(), false};
    OutputMidiManager* mManager = nullptr;
};

const std::string kKeys = R"(<controller name="Keys" midiname="Keys Out" sleep_between_messages="0">
      <action type="set_value" version="1" param="Cutoff" itemid="5"/>
      <action type="set_value" version="1" param="Shape" itemid="6" senddiscreteval="1"/>
      <actions type="set_value" version="1"><control control="20" itemid="7"/><control control="21" itemid="8"/></actions>
      <action type="set_value" version="1" on_close="1" itemid="9"/>
    </controller>
    <controller name="Pads" midiname="Pads Out">
      <action type="set_value" version="1" on_close="1" itemid="10"/>
    </controller>)";

} // namespace

TEST_F(MidiOutputWiring, EditorChangesOfTheParametersADescriptionNamesReachTheHardware)
{
    LoadDescriptions(kKeys);
    ASSERT_EQ(mManager->GetCurrentControllerName(), "Keys");
    ASSERT_NE(mManager->GetControllerPort(), nullptr) << "the default controller's device is present";
    EXPECT_EQ(mManager->FindController("Keys").mParamActions.at(kShape).mNbDiscreteValues, 4)
        << "the item count comes from the parameter's descriptor";
    Sent();

    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));
    EXPECT_EQ(Tick(), std::vector<Bytes>{SetValueV1(5, 64)});

    // The host's automation is the host's business: nothing goes back.
    mController->SetParamValue(ChangeSource::kHost, kCutoff, ParamValue(0.25f));
    EXPECT_TRUE(Tick().empty());
}

// The product's own file of controllers in the shared folder (the one the output manager reads
// beside the instrument's descriptions) brings layouts too: every layout load appends them, so the
// start-up connection must name that file to the configurations.
TEST_F(MidiOutputWiring, TheProductsControllerFileBringsItsLayoutsAtStartUp)
{
    const std::string product = (mFolder.Path() / "Product.xml").string();
    std::ofstream(product) << R"(<rootnode><midiconfig name="Orbelline">
        <assignment controller="20" param="Resonance" channel="0"/></midiconfig></rootnode>)";
    mManager->SetProductFile(product);
    const std::string layouts = (mFolder.Path() / "controllers.prefmidi.xml").string();
    std::ofstream(layouts) << R"(<rootnode><defaultcontroller name="Keys"/><midiconfig name="Keys">
        <assignment controller="21" param="Cutoff" channel="0"/></midiconfig></rootnode>)";
    mController->mMidiAssignmentsXML = layouts;
    mController->ConnectMidiConfiguration();
    EXPECT_TRUE(mController->HasFallbackMidiConfig("Keys"));
    ASSERT_TRUE(mController->HasFallbackMidiConfig("Orbelline"));
    mController->SetCurrentFallbackMidiConfigName("Orbelline");
    const JuceVelmoraLib::CCAssignment* entry = mController->GetCurrentMidiConfig(true).FindCC(20, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mParamId, kResonance);
}

TEST_F(MidiOutputWiring, TheSelectedControllerIsRememberedAndChosenAgainNextSession)
{
    Preferences& preferences = mController->GetSlot(0).mPreferences;
    LoadDescriptions(kKeys);
    std::string remembered;
    ASSERT_TRUE(preferences.GetStringPref("MidiController", remembered));
    EXPECT_EQ(remembered, "Keys") << "the default controller, stored on its selection";

    preferences.SetStringPref("MidiController", "Pads");
    LoadDescriptions(kKeys);
    EXPECT_EQ(mManager->GetCurrentControllerName(), "Pads") << "the remembered one wins over the default";
    ASSERT_TRUE(preferences.GetStringPref("MidiController", remembered));
    EXPECT_EQ(remembered, "Pads");
}

TEST_F(MidiOutputWiring, EachControllerChangeClosesTheOldOneAndClearsTheHardwareDisplay)
{
    std::vector<std::string> log;
    mController->SetOutputHWManager(std::make_unique<RecordingHardware>(log));
    LoadDescriptions(kKeys);
    EXPECT_EQ(std::count(log.begin(), log.end(), "reset display"), 1);
    Sent();

    mManager->SelectController("Pads");
    EXPECT_EQ(Sent(), std::vector<Bytes>{SetValueV1(9, 0)}) << "the close action of Keys, on its port";
    EXPECT_EQ(std::count(log.begin(), log.end(), "reset display"), 2);
    std::string remembered;
    ASSERT_TRUE(mController->GetSlot(0).mPreferences.GetStringPref("MidiController", remembered));
    EXPECT_EQ(remembered, "Pads");
}

TEST_F(MidiOutputWiring, ABadDescriptionFileLeavesThePlugInWithoutHardwareFeedback)
{
    LogCapture log;
    EXPECT_NO_THROW(LoadDescriptions(R"(<controller name="Keys" midiname="Keys Out">
        <action type="set_value" version="1" param="Volume" itemid="1"/></controller>)"));
    EXPECT_TRUE(log.Contains("MIDI controller descriptions not loaded: "));
    EXPECT_TRUE(log.Contains("bad parameter name: Volume"));
    EXPECT_TRUE(mManager->GetControllers().empty());
    EXPECT_TRUE(mManager->GetListenedParamIds().empty());

    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));
    EXPECT_TRUE(Tick().empty());
}

TEST_F(MidiOutputWiring, ControlActionsFollowTheControllersLearnedOnTheFirstChannel)
{
    LoadDescriptions(kKeys);
    EXPECT_EQ(ControlAction(20).mParamId, HWAction::kNone);

    ASSERT_TRUE(mController->SetMIDICCAssigned(kResonance, 20, 0, false, false));
    EXPECT_EQ(ControlAction(20).mParamId, kResonance);
    EXPECT_EQ(ControlAction(21).mParamId, HWAction::kNone);
    EXPECT_EQ(mController->FindAssignmentByCC(20, 0, false).mTakeover, 4) << "the hardware shows the value";
    ASSERT_TRUE(mController->SetMIDICCAssigned(kShape, 21, 3, false, false));
    EXPECT_EQ(ControlAction(21).mParamId, HWAction::kNone) << "another channel";

    // The manager now listens to the learned parameter, which no action of its own names.
    EXPECT_TRUE(mManager->GetListenedParamIds().contains(kResonance));
    Sent();
    mController->SetParamValue(ChangeSource::kController, kResonance, ParamValue(1.0f));
    EXPECT_EQ(Tick(), std::vector<Bytes>{SetValueV1(7, 127)});

    ASSERT_TRUE(mController->SetMIDICCAssigned(kResonance, -1, -1, false, false));
    EXPECT_EQ(ControlAction(20).mParamId, HWAction::kNone);
    EXPECT_EQ(mController->FindAssignmentByCC(20, 0, false).mFound, false);

    // A change of the whole configuration binds every control again.
    ASSERT_TRUE(mController->SetMIDICCAssigned(kShape, 21, 0, false, false));
    EXPECT_EQ(ControlAction(21).mParamId, kShape);
    mController->SetTakeoverModeOnAllChannels(0, 21);
    mController->NotifyConfigChanged();
    EXPECT_EQ(mController->FindAssignmentByCC(21, 0, false).mTakeover, 4);
}

TEST_F(MidiOutputWiring, ShutDownSendsTheCurrentControllersCloseActionsAndStopsListening)
{
    LoadDescriptions(kKeys);
    const IParamListener& listener = *mManager;
    EXPECT_EQ(listener.GetRegistrationCount(), 2u) << "Cutoff and Shape";
    Sent();

    mController->ReleaseMidiOutputManager();
    EXPECT_EQ(mController->GetMidiOutputManager(), nullptr);
    EXPECT_EQ(mController->GetOutputMidiManager(), nullptr);
    // The open port is the current controller's: another description's close action is not
    // written to it.
    EXPECT_EQ(Sent(), std::vector<Bytes>{SetValueV1(9, 0)});
    // The registry no longer knows the manager (ASan would catch the call otherwise).
    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));
}

TEST_F(MidiOutputWiring, AnAssignedControllersMoveRefreshesTheEditorsWhenAskedAndIsEchoed)
{
    std::vector<std::string> log;
    mController->SetOutputHWManager(std::make_unique<RecordingHardware>(log));
    MidiControllerDesc shows;
    shows.mName = "Shows Values";
    shows.mFlags = MidiControllerDesc::kRefreshOnChange;
    MidiControllerDesc plain;
    plain.mName = "Plain";
    plain.mFlags = MidiControllerDesc::kLockInCategory;
    mManager->AddController(shows);
    mManager->AddController(plain);
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));

    struct Case
    {
        const char* mName;
        const char* mController;
        int mTakeover;
        double mValue;
        int mRefreshes;
        std::vector<std::string> mLog;
    };
    // Each move is an undo step, which the hardware's undo lights follow; the last one leaves the
    // value as it was.
    const std::vector<Case> cases = {
        {"a controller that shows values", "Shows Values", 0, 0.25, 1, {"undo LEDs", "echo 0 cc 20 applied 25"}},
        {"a controller that does not", "Plain", 0, 0.75, 0, {"undo LEDs", "echo 0 cc 20 applied 75"}},
        {"no controller", "", 0, 0.5, 0, {"undo LEDs", "echo 0 cc 20 applied 50"}},
        {"takeover mode 4", "Shows Values", 4, 0.5, 1, {"echo 0 cc 20 mode 4 applied 50"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        log.clear();
        mController->mEditorRefreshes = 0;
        mManager->SetCurrentControllerName(test.mController);
        mController->SetTakeoverModeOnAllChannels(test.mTakeover, 20);
        EXPECT_EQ(mController->setParamNormalized(HelperOf(1, 20), test.mValue), Steinberg::kResultOk);
        EXPECT_FLOAT_EQ(mController->GetParamValue(kCutoff), static_cast<float>(test.mValue));
        EXPECT_EQ(mController->mEditorRefreshes, test.mRefreshes);
        EXPECT_EQ(log, test.mLog);
    }

    // Nothing moved, nothing echoed: an unassigned pair, and learning.
    log.clear();
    mController->mEditorRefreshes = 0;
    mManager->SetCurrentControllerName("Shows Values");
    EXPECT_EQ(mController->setParamNormalized(HelperOf(1, 21), 0.9), Steinberg::kResultOk);
    mController->GetMidiLearn().Learn().SetActive(true);
    EXPECT_EQ(mController->setParamNormalized(HelperOf(1, 20), 0.1), Steinberg::kResultOk);
    mController->GetMidiLearn().Learn().SetActive(false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(mController->mEditorRefreshes, 0);
}

TEST_F(MidiOutputWiring, ALearnModeChangeResendsTheValuesOnlyToAControllerThatAsksForIt)
{
    LoadDescriptions(kKeys);
    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));
    Tick();

    mManager->RefreshController();
    EXPECT_TRUE(Sent().empty()) << "Keys does not display values";

    const_cast<MidiControllerDesc&>(mManager->FindController("Keys")).mFlags |= MidiControllerDesc::kRefreshOnChange;
    mManager->RefreshController();
    const std::vector<Bytes> sent = Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), SetValueV1(5, 64)), sent.end()) << "Cutoff's current value";
}

TEST_F(MidiOutputWiring, DeletingAConfigurationClearsTheLearnSelectionFirst)
{
    const JuceVelmoraLib::MidiConfigId id{"Mine", false};
    JuceVelmoraLib::MidiConfig config;
    config.mName = id.mName;
    mController->StoreMidiConfig(id, config, false);
    ASSERT_TRUE(mController->HasMidiConfig(id));
    mController->SetParamIdSelectedForMidiCCAssignment(kCutoff, false);

    mController->DeleteMidiConfig(id);
    EXPECT_EQ(mController->GetParamValue(kSelected), -1.0f);
    EXPECT_FALSE(mController->HasMidiConfig(id));
}

TEST(MidiOutputAssignmentNotice, WithoutItsParameterTheNoticeIsAnOutOfRangeError)
{
    ScopedTestMessageThread messageThread;
    DefineInstrument(kWiring + 1, {TestParam::Host("Cutoff")});
    Steinberg::IPtr<TestController> controller{new TestController(), false};
    SlotData data = controller->MakeSlotData(0, 0);
    BaseController::CreateSlotParameters(data, &controller->GetReservedParamIds(0), kWiring + 1);
    try
    {
        controller->GetParamIdMidiAssignmentChangedParamId();
        ADD_FAILURE() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "ParamInterface for reserved internal ParamIdMidiAssignmentChanged not found");
    }
    // The assignment is made; the notice cannot be stored and the caller hears of it.
    EXPECT_THROW(controller->SetMIDICCAssigned(kCutoff, 20, 0, false, false), std::out_of_range);
    EXPECT_TRUE(controller->FindAssignmentByCC(20, 0, false).mFound);
}

// The bridge drains into the controller's manager (it used to get none), follows a replacement and
// lets go at shut-down.
TEST(MidiOutputBridge, TheBridgeUsesTheControllersOwnManager)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host(EngineControllerOptions{});
    ASSERT_TRUE(host.InitResult());
    EngineController& controller = host.Controller();
    ProcessDataManager& bridge = host.Bridge();

    for (int round = 0; round < 2; ++round)
    {
        controller.SetMidiOutputManager(std::make_unique<OutputMidiManager>());
        ASSERT_NE(controller.GetMidiOutputManager(), nullptr);
        EXPECT_EQ(controller.GetOutputMidiManager(), controller.GetMidiOutputManager());
        EXPECT_EQ(bridge.GetOutputMidiManager(), controller.GetMidiOutputManager()) << "round " << round;
    }
    controller.ReleaseMidiOutputManager();
    EXPECT_EQ(bridge.GetOutputMidiManager(), nullptr);
}

TEST_F(MidiOutputWiring, TheHardwareManagerFollowsTheUndoHistoryWhileInstalled)
{
    std::vector<std::string> first;
    std::vector<std::string> second;
    mController->SetOutputHWManager(std::make_unique<RecordingHardware>(first));
    EXPECT_EQ(first, std::vector<std::string>{"undo LEDs"});
    mController->GetUndoSystem().AddChange([] { return true; }, [] { return true; }, "step");
    EXPECT_EQ(first.size(), 2u);
    // A replaced manager hears nothing more.
    mController->SetOutputHWManager(std::make_unique<RecordingHardware>(second));
    mController->GetUndoSystem().AddChange([] { return true; }, [] { return true; }, "another step");
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(second.size(), 2u);
}
