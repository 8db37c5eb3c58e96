// The host's MIDI mapping: channel filter, MPE zones, fixed bindings and the helper parameters.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "../Macros/MappingTestSupport.h"
#include "GUI/JucedGuiParamController.h"

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/MidiAssignable.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kWithHelpers = 9351;
constexpr uint32_t kWithoutHelpers = 9352;
// One of the instruments whose own preset parameters keep their controllers in single mode.
constexpr uint32_t kKeepsControllers = 50;
constexpr uint32_t kFirstHelper = 1000;
constexpr int kPerChannel = 130;

// Host parameters, in this order.
enum : ParamId
{
    kCutoff,
    kExpression,
    kModWheel,
    kModWheelChannel1,
    kModWheelChannel2,
    kMpeGlobalBend,
    kMpeBend14,
    kMpeSlide14,
    kMpeGlobalSlide,
};

void DefineTestInstrument(uint32_t inKey, bool inHelpers)
{
    const ParameterDescriptors& defined = DefineInstrument(
        inKey, {
                   TestParam::Host("Cutoff"),
                   TestParam::Host("VST3_CtrlExpression"),
                   TestParam::Host("VST3_CtrlModWheel"),
                   TestParam::Host("Channel1_VST3_CtrlModWheel"),
                   TestParam::Host("Channel2_VST3_CtrlModWheel"),
                   TestParam::Host("VST3_PitchBend"),
                   TestParam::Host("MPE_PitchBend_14"),
                   TestParam::Host("MPE_Brightness_14"),
                   TestParam::Host("MPE_GlobalBrightness"),
                   // Where an assignment leaves its notice.
                   TestParam::Internal("ParamIdMidiAssignmentChanged").Default(ParamValue(nullptr, 24)),
               });
    auto& set = const_cast<ParameterDescriptors&>(defined);
    if (!set.GetMidiControllerParamIds(11).empty())
        return; // bound by an earlier fixture
    set.AddMidiControllerBinding("VST3_CtrlExpression", 11);
    set.AddMidiControllerBinding("VST3_CtrlModWheel", 1);
    set.SetChannelControllerBinding("VST3_PitchBend", -1, 129);
    set.SetChannelControllerBinding("MPE_PitchBend_14", 14, 129);
    set.SetChannelControllerBinding("MPE_Brightness_14", 14, 74);
    set.SetChannelControllerBinding("MPE_GlobalBrightness", -1, 74);
    if (inHelpers)
        set.SetFirstMidiCcHelperIndex(kFirstHelper);
}

using MappingController = TestController;

class MidiMapping : public testing::Test
{
protected:
    void Load(uint32_t inKey)
    {
        DefineTestInstrument(inKey, inKey != kWithoutHelpers);
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), inKey);
    }

    std::optional<Steinberg::Vst::ParamID> Ask(int inChannel, int inController, int inBus = 0)
    {
        Steinberg::Vst::ParamID id = 0xDEADu;
        const auto result = mController->getMidiControllerAssignment(inBus, static_cast<Steinberg::int16>(inChannel),
                                                                     static_cast<Steinberg::int16>(inController), id);
        if (result == Steinberg::kResultOk)
            return id;
        EXPECT_EQ(id, 0xDEADu) << "a refused pair must leave the identifier alone";
        return std::nullopt;
    }

    static std::optional<Steinberg::Vst::ParamID> Helper(int inChannel, int inController)
    {
        return kFirstHelper + static_cast<uint32_t>(inChannel * kPerChannel + inController);
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<MappingController> mController{new MappingController(), false};
};

TEST_F(MidiMapping, TheSelectedChannelAndTheControllerRangeDecideWhichPairsReachAHelper)
{
    Load(kWithHelpers);
    struct Case
    {
        const char* mName;
        int32_t mSelected;
        int mChannel;
        int mController;
        std::optional<Steinberg::Vst::ParamID> mExpected;
    };
    const std::vector<Case> cases = {
        {"every channel accepted", 0, 9, 20, Helper(9, 20)},
        {"channel 3 selected, channel 0 refused", 3, 0, 20, std::nullopt},
        {"channel 3 selected, channel 2 maps", 3, 2, 20, Helper(2, 20)},
        {"last control change", 0, 0, 127, Helper(0, 127)},
        {"aftertouch", 0, 1, 128, Helper(1, 128)},
        {"pitch bend without MPE or binding", 0, 15, 129, Helper(15, 129)},
        {"controller 130", 0, 0, 130, std::nullopt},
        {"channel 16", 0, 16, 20, std::nullopt},
        {"negative channel", 0, -1, 20, std::nullopt},
        {"negative controller", 0, 0, -3, std::nullopt},
        {"fixed binding without channel copies", 0, 7, 11, kExpression},
        {"fixed binding, first channel's copy", 0, 0, 1, kModWheelChannel1},
        {"fixed binding, second channel's copy", 0, 1, 1, kModWheelChannel2},
        {"fixed binding, a channel without a copy reaches a helper", 0, 2, 1, Helper(2, 1)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mController->GetMidiLearn().HostMidi().SetSelectedChannel(test.mSelected);
        EXPECT_EQ(Ask(test.mChannel, test.mController), test.mExpected);
    }
}

TEST_F(MidiMapping, OtherBusesSkipTheFixedBindingsButStillReachTheHelpers)
{
    Load(kWithHelpers);
    EXPECT_EQ(Ask(7, 11, 0), kExpression);
    EXPECT_EQ(Ask(7, 11, 1), Helper(7, 11));
    EXPECT_EQ(Ask(7, 130, 1), std::nullopt);
}

TEST_F(MidiMapping, MpeZonesBoundTheNoteChannelsAndMapTheirExpressions)
{
    Load(kWithHelpers);
    mController->GetMidiLearn().HostMidi().Mpe().mEnabled = true;
    mController->GetMidiLearn().HostMidi().Mpe().mSlideController = 74;
    struct Case
    {
        const char* mName;
        int32_t mGlobal;
        int32_t mNoteChannels;
        int32_t mSelected;
        int mChannel;
        int mController;
        std::optional<Steinberg::Vst::ParamID> mExpected;
    };
    const std::vector<Case> cases = {
        {"upper zone: below the note channels", 15, 5, 0, 9, 74, std::nullopt},
        {"upper zone: lowest note channel", 15, 5, 0, 10, 20, Helper(10, 20)},
        {"upper zone: slide through the MPE map", 15, 5, 0, 14, 74, kMpeSlide14},
        {"upper zone: bend through the MPE map", 15, 5, 0, 14, 129, kMpeBend14},
        {"upper zone: the global channel's bend", 15, 5, 0, 15, 129, kMpeGlobalBend},
        {"upper zone: the global channel's slide", 15, 5, 0, 15, 74, kMpeGlobalSlide},
        {"upper zone: no MPE entry, helper", 15, 5, 0, 13, 129, Helper(13, 129)},
        {"lower zone: above the note channels", 0, 5, 0, 6, 20, std::nullopt},
        {"lower zone: last note channel", 0, 5, 0, 5, 20, Helper(5, 20)},
        {"lower zone: the global channel's bend", 0, 5, 0, 0, 129, kMpeGlobalBend},
        {"no zone check for another global channel", 7, 1, 0, 12, 20, Helper(12, 20)},
        {"MPE ignores the selected channel", 15, 15, 3, 9, 20, Helper(9, 20)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mController->GetMidiLearn().HostMidi().Mpe().mGlobalChannel = test.mGlobal;
        mController->GetMidiLearn().HostMidi().Mpe().mNoteChannels = test.mNoteChannels;
        mController->GetMidiLearn().HostMidi().SetSelectedChannel(test.mSelected);
        EXPECT_EQ(Ask(test.mChannel, test.mController), test.mExpected);
    }
}

TEST_F(MidiMapping, WithoutHelpersOnlyTheFixedBindingsAnswer)
{
    Load(kWithoutHelpers);
    EXPECT_EQ(Ask(0, 11), kExpression);
    for (const int controller : {0, 20, 127, 128, 129})
        EXPECT_EQ(Ask(3, controller), std::nullopt) << controller;
}

TEST_F(MidiMapping, AUserAssignmentOfAPresetParameterKeepsItsControllerFromTheHostInSingleMode)
{
    Load(kKeepsControllers);
    JuceVelmoraLib::IPresetManager presets;
    mController->SetPresetManager(&presets);
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 2, false, false));

    EXPECT_EQ(Ask(2, 20), std::nullopt);
    EXPECT_EQ(Ask(2, 21), Helper(2, 21)) << "an unassigned pair";

    presets.mSingleMultiState = 1;
    EXPECT_EQ(Ask(2, 20), Helper(2, 20)) << "multi mode";
    presets.mSingleMultiState = 0;

    mController->GetMidiLearn().Learn().SetActive(true);
    EXPECT_EQ(Ask(2, 20), Helper(2, 20)) << "while learning";
    mController->GetMidiLearn().Learn().SetActive(false);

    mController->SetPresetManager(nullptr);
    EXPECT_EQ(Ask(2, 20), Helper(2, 20)) << "no preset manager";
}

// A host asks for every pair when it sets up (16 channels x 130 controllers): each answer costs no
// allocation, so no log line is built for it, even with the category's debug lines on.
TEST_F(MidiMapping, ASetUpsTwoThousandQuestionsBuildNothingEvenWithDebugLinesOn)
{
    Load(kKeepsControllers);
    JuceVelmoraLib::IPresetManager presets;
    mController->SetPresetManager(&presets);
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 2, false, false));
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kDebug);
    const Velmora::Testing::AllocationCounter allocations;
    int answered = 0;
    for (int channel = 0; channel < 16; ++channel)
        for (int controller = 0; controller < kPerChannel; ++controller)
        {
            Steinberg::Vst::ParamID id = 0;
            answered += mController->getMidiControllerAssignment(0, static_cast<Steinberg::int16>(channel),
                                                                 static_cast<Steinberg::int16>(controller),
                                                                 id) == Steinberg::kResultOk;
        }
    EXPECT_EQ(allocations.GetAllocations(), 0u);
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(answered, 16 * kPerChannel - 1) << "all but the user's assignment of a preset parameter";
    mController->SetPresetManager(nullptr);
}

// The host asks on its own thread while the message thread changes the MPE zone and the single or
// multi mode: the answers read what is safe to read there (the sanitizer job checks it).
TEST_F(MidiMapping, AnsweredOnTheHostsThreadWhileTheMessageThreadChangesTheSettings)
{
    Load(kKeepsControllers);
    JuceVelmoraLib::IPresetManager presets;
    mController->SetPresetManager(&presets);
    std::atomic<int> rounds{0};
    std::thread host(
        [&]
        {
            for (; rounds.load() < 200; ++rounds)
                for (int channel = 0; channel < 16; ++channel)
                {
                    // Controller 20: a helper of the channel, or refused outside the zone.
                    Steinberg::Vst::ParamID id = 0;
                    mController->getMidiControllerAssignment(0, static_cast<Steinberg::int16>(channel), 20, id);
                }
        });
    for (int change = 0; rounds.load() < 200; ++change)
    {
        mController->GetMidiLearn().HostMidi().Mpe().mEnabled = change % 2 == 0;
        mController->GetMidiLearn().HostMidi().Mpe().mGlobalChannel = change % 3 == 0 ? 0 : 15;
        mController->GetMidiLearn().HostMidi().Mpe().mNoteChannels = 1 + change % 15;
        presets.mSingleMultiState = change % 2;
    }
    host.join();
    mController->GetMidiLearn().HostMidi().Mpe().mEnabled = false;
    mController->SetPresetManager(nullptr);
}

// --- Learn: the assignment notice, the host's restart and the selection -------------------------

constexpr uint32_t kLearning = 9353;
constexpr ParamId kAssign = kInternalParamBit | 0;
constexpr ParamId kSelected = kInternalParamBit | 1;
constexpr ParamId kChanged = kInternalParamBit | 2;
constexpr ParamId kVoiceMemory = kInternalParamBit | 3;
constexpr ParamId kProgramChange1 = 2;
constexpr ParamId kWaveform = 3;
constexpr ParamId kNotLearnable = 4;
// Only the first helper has a parameter: the others need none to be routed.
constexpr uint32_t kLearningHelpers = 5;

Steinberg::Vst::ParamID HelperOf(int inChannel, int inController)
{
    return kLearningHelpers + static_cast<uint32_t>(inChannel * kPerChannel + inController);
}

// The browser's selections and the manager's usage events, as text.
class RecordingBrowser : public JuceVelmoraLib::PresetBrowserController
{
public:
    explicit RecordingBrowser(std::vector<std::string>& ioLog) : PresetBrowserController("", nullptr, {}), mLog(ioLog)
    {
    }
    void SelectPlaylistAt(int32_t inIndex) override { mLog.push_back("playlist " + std::to_string(inIndex)); }
    void SelectSongAt(int32_t inIndex) override { mLog.push_back("song " + std::to_string(inIndex)); }
    void SelectPresetAt(int32_t inIndex) override { mLog.push_back("preset " + std::to_string(inIndex)); }
    std::vector<std::string>& mLog;
};

class RecordingPresets : public JuceVelmoraLib::IPresetManager
{
public:
    RecordingPresets() { SetPresetBrowserController(std::make_unique<RecordingBrowser>(mLog)); }
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                          int inRevision) override
    {
        mLog.push_back(std::string(inCategory) + " " + std::string(inEvent) + " " +
                       std::to_string(std::lround(inContent.get<float>())) + " " + std::to_string(inRevision));
    }
    std::vector<std::string> mLog;
};

// The notice's fields read at their byte offsets, as the editor reads them.
struct Notice
{
    int32_t mParamId;
    int32_t mCC;
    int32_t mChannel;
    float mMin;
    float mMax;
    uint8_t mTakeoverOne;
    uint8_t mFallback;

    bool operator==(const Notice&) const = default;
};

class MidiControl : public testing::Test
{
protected:
    MidiControl()
    {
        DefineInstrument(kLearning,
                         {
                             TestParam::Host("Cutoff"),
                             TestParam::Internal("MIDI Assign").Default(0.0f),
                             TestParam::Internal("CurrentParamIdSelectedForMidiCCAssignment").Default(-1.0f),
                             TestParam::Internal("ParamIdMidiAssignmentChanged").Default(ParamValue(nullptr, 24)),
                             TestParam::Host("VST_ProgramChange_0").HostFlags(HostFlag::kIsProgramChange),
                             TestParam::Host("VST_ProgramChange_1").HostFlags(HostFlag::kIsProgramChange),
                             TestParam::Host("Waveform").Items(4),
                             TestParam::Host("Not Learnable").Behaviour(BehaviourFlag::kSavedInState),
                             TestParam::Host("Helper 0 0").Default(-1.0f),
                             TestParam::Internal("Voice Memory"),
                         });
        auto& set = *InstrumentParamDescArray::GetInstance().Find(kLearning);
        set.SetFirstMidiCcHelperIndex(kLearningHelpers);
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), kLearning);
        mController->mInitialized = 1;
        mController->setComponentHandler(mHandler);
    }
    ~MidiControl() override { mController->setComponentHandler(nullptr); }

    Notice LastNotice()
    {
        const ParamInterface* parameter = BaseController::FindParameter(kChanged, mController->MakeSlotData(0, 0));
        const ParamValue& value = parameter->GetValue();
        EXPECT_EQ(value.GetSize(), 24u);
        const std::byte* bytes = value.GetBytes();
        Notice notice{};
        std::memcpy(&notice.mParamId, bytes + 0, 4);
        std::memcpy(&notice.mCC, bytes + 4, 4);
        std::memcpy(&notice.mChannel, bytes + 8, 4);
        std::memcpy(&notice.mMin, bytes + 12, 4);
        std::memcpy(&notice.mMax, bytes + 16, 4);
        notice.mTakeoverOne = static_cast<uint8_t>(bytes[20]);
        notice.mFallback = static_cast<uint8_t>(bytes[21]);
        return notice;
    }

    std::vector<std::string> Restarts() const
    {
        std::vector<std::string> restarts;
        for (const std::string& call : mHandler->mCalls)
            if (call.starts_with("restart"))
                restarts.push_back(call);
        return restarts;
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<MappingController> mController{new MappingController(), false};
    Steinberg::IPtr<RecordingComponentHandler> mHandler{new RecordingComponentHandler(), false};
};

TEST_F(MidiControl, EveryAssignmentLeavesItsNoticeInTheReservedParameter)
{
    const auto cutoff = static_cast<int32_t>(kCutoff);
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 2, false, false));
    EXPECT_EQ(LastNotice(), (Notice{cutoff, 20, 2, 0.0f, 1.0f, 0, 0}));
    EXPECT_EQ(mController->FindAssignmentByCC(20, 2, false).mParamId, kCutoff);
    EXPECT_TRUE(mController->GetCurrentMidiConfig(false).mModified);

    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 7, 0, true, false));
    EXPECT_EQ(LastNotice(), (Notice{cutoff, 7, 0, 0.0f, 1.0f, 0, 1})) << "the fallback configuration";

    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, -1, 5, false, false));
    EXPECT_EQ(LastNotice(), (Notice{cutoff, -1, -1, 0.0f, 1.0f, 0, 0})) << "removal";
    EXPECT_FALSE(mController->FindAssignmentByCC(20, 2, false).mFound);

    const Notice before = LastNotice();
    EXPECT_FALSE(mController->SetMIDICCAssigned(kCutoff, -1, -1, false, true)) << "nothing left to remove";
    EXPECT_EQ(LastNotice(), before);
    EXPECT_TRUE(Restarts().empty());
}

// One control of a parameter driven by two taken off: the notice names that control, which now
// drives nothing, and the host rereads its mapping when asked to.
TEST_F(MidiControl, TakingOneControlOffLeavesItsNoticeAndKeepsTheOther)
{
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 2, false, false));
    ASSERT_TRUE(mController->SetCCNonExclusive(true, 20, 2, false));
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 21, 2, false, false));
    ASSERT_TRUE(mController->UnassignCC(20, 2, false, true));
    EXPECT_EQ(LastNotice(), (Notice{-1, 20, 2, 0.0f, 1.0f, 0, 0}));
    EXPECT_EQ(mController->FindAssignmentByCC(21, 2, false).mParamId, kCutoff);
    EXPECT_EQ(mController->FindAssignmentByCC(20, 2, false).mParamId, 0xFFFFFFFFu) << "kept blank, as non-exclusive";
    EXPECT_EQ(Restarts().size(), 1u);

    const Notice before = LastNotice();
    EXPECT_FALSE(mController->UnassignCC(20, 2, false, true)) << "nothing left on that control";
    EXPECT_FALSE(mController->UnassignCC(-1, 2, false, true));
    EXPECT_EQ(LastNotice(), before);
    EXPECT_EQ(Restarts().size(), 1u);
}

TEST_F(MidiControl, TheHostRereadsItsMappingUnlessToldNotToOrAPlainFamilyOneHost)
{
    struct Case
    {
        const char* mHost;
        int32_t mFamily;
        bool mNotify;
        bool mRestart;
    };
    const std::vector<Case> cases = {
        {"Some Host", 0, false, false},
        {"Some Host", 0, true, true},
        {"Some Host", 2, true, true},
        {"Some Host", 1, true, false},
        {"VST2 Wrapper", 1, true, true},
        {"VST3-AU Wrapper", 1, true, true},
        {"Standalone Velmora", 1, true, true},
        {"Velmora AAX Wrapper", 1, true, true},
        {"Velmora AAX Wrapper", 1, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.mHost) + " family " + std::to_string(test.mFamily));
        mController->mHostName = test.mHost;
        mController->GetValuePath().SetHostFamily(test.mFamily);
        mHandler->mCalls.clear();
        ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 30, 1, false, test.mNotify));
        EXPECT_EQ(Restarts(), test.mRestart ? std::vector<std::string>{"restart 32"} : std::vector<std::string>{});
    }
}

TEST_F(MidiControl, TheSelectionAndTheModeLiveInTheirReservedParameters)
{
    mController->SetParamIdSelectedForMidiCCAssignment(kCutoff, false);
    EXPECT_EQ(mController->GetParamValue(kSelected), static_cast<float>(kCutoff));
    EXPECT_EQ(mController->GetParamIdSelectedForMidiCCAssignment(), kCutoff);
    mController->SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
    EXPECT_EQ(mController->GetParamValue(kSelected), -1.0f);
    EXPECT_EQ(mController->GetParamIdSelectedForMidiCCAssignment(), kNoParamId);

    mController->SetUpSelfListening();
    EXPECT_FALSE(mController->IsMidiAssignModeOn());
    mController->SetMidiAssignMode(true);
    EXPECT_EQ(mController->GetParamValue(kAssign), 1.0f);
    EXPECT_TRUE(PumpMessagesUntil([&] { return mController->IsMidiAssignModeOn(); }));
    mController->SetMidiAssignMode(false);
    EXPECT_TRUE(PumpMessagesUntil([&] { return !mController->IsMidiAssignModeOn(); }));
}

TEST(MidiLearnControllers, OnlyChannelSixteenWithOneHundredThirtyIsProgramChange)
{
    EXPECT_TRUE(MidiLearnMapping::IsProgramChangeController(16, 130));
    for (const auto& [channel, cc] : {std::pair{0, 130}, std::pair{15, 130}, std::pair{16, 129}, std::pair{16, 0}})
        EXPECT_FALSE(MidiLearnMapping::IsProgramChangeController(channel, cc)) << channel << " " << cc;
}

// --- What a moved helper does -------------------------------------------------------------------

TEST_F(MidiControl, BankSelectChoosesAPlaylistOrASongOnTheSelectedChannelOnly)
{
    RecordingPresets presets;
    mController->SetPresetManager(&presets);
    struct Case
    {
        const char* mName;
        int mController;
        int mChannel;
        int32_t mSelected;
        std::vector<std::string> mLog;
    };
    const std::vector<Case> cases = {
        {"MSB selects a playlist", 0, 0, 0, {"Preset CC MSB 3 1", "playlist 3"}},
        {"LSB selects a song", 32, 4, 0, {"Preset CC LSB 3 1", "song 3"}},
        {"the selected channel", 0, 2, 3, {"Preset CC MSB 3 1", "playlist 3"}},
        {"another channel than the selected one", 0, 1, 3, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        presets.mLog.clear();
        mController->GetMidiLearn().HostMidi().SetSelectedChannel(test.mSelected);
        EXPECT_EQ(mController->setParamNormalized(HelperOf(test.mChannel, test.mController), 3.0 / 127.0),
                  Steinberg::kResultOk);
        EXPECT_EQ(presets.mLog, test.mLog);
    }
    mController->SetPresetManager(nullptr);
}

TEST_F(MidiControl, ProgramChangeSelectsAPresetOnlyOnTheSelectedChannel)
{
    RecordingPresets presets;
    mController->SetPresetManager(&presets);
    EXPECT_EQ(mController->setParamNormalized(kProgramChange1, 10.0 / 127.0), Steinberg::kResultOk);
    EXPECT_EQ(presets.mLog, (std::vector<std::string>{"Preset CC Program Change 10 1", "preset 10"}));

    presets.mLog.clear();
    EXPECT_TRUE(mController->GetMidiLearn().SelectProgramFromMidi(kProgramChange1, 2, 4.0f / 127.0f));
    EXPECT_FALSE(mController->GetMidiLearn().SelectProgramFromMidi(kProgramChange1, 1, 4.0f / 127.0f))
        << "channel 1 selected";
    EXPECT_FALSE(mController->GetMidiLearn().SelectProgramFromMidi(kCutoff, 0, 4.0f / 127.0f))
        << "not a program change";
    EXPECT_EQ(presets.mLog, (std::vector<std::string>{"Preset CC Program Change 4 1", "preset 4"}));
    mController->SetPresetManager(nullptr);

    // Without a browser the selection cannot happen; the host hears of the failure.
    EXPECT_THROW(mController->GetMidiLearn().SelectProgramFromMidi(kProgramChange1, 0, 0.5f), std::runtime_error);
    JuceVelmoraLib::IPresetManager bare;
    mController->SetPresetManager(&bare);
    EXPECT_EQ(mController->setParamNormalized(HelperOf(0, 0), 0.5), Steinberg::kResultFalse);
    EXPECT_EQ(mController->setParamNormalized(HelperOf(0, 20), 0.5), Steinberg::kResultFalse);
    mController->SetPresetManager(nullptr);
}

TEST_F(MidiControl, AProgramChangeTheProcessorReportsSelectsAPresetInTheFamilyThatRoutesItThere)
{
    RecordingPresets presets;
    mController->SetPresetManager(&presets);
    const float before = mController->GetParamValue(kProgramChange1);
    struct Case
    {
        int32_t mHostFamily;
        uint32_t mSource;
        bool mSelected;
    };
    for (const Case entry : {Case{7, ChangeSource::kEngine, true}, Case{7, ChangeSource::kController, false},
                             Case{0, ChangeSource::kEngine, false}})
    {
        SCOPED_TRACE(entry.mHostFamily);
        SCOPED_TRACE(entry.mSource);
        presets.mLog.clear();
        mController->GetValuePath().SetHostFamily(entry.mHostFamily);
        ParamValue value(6.0f / 127.0f);
        EXPECT_TRUE(mController->SetParamValue(entry.mSource, kProgramChange1, value));
        EXPECT_EQ(!presets.mLog.empty(), entry.mSelected);
        if (entry.mSelected)
        {
            EXPECT_EQ(presets.mLog, (std::vector<std::string>{"Preset CC Program Change 6 1", "preset 6"}));
            EXPECT_EQ(mController->GetParamValue(kProgramChange1), before) << "the parameter stays";
        }
        else
            EXPECT_FLOAT_EQ(mController->GetParamValue(kProgramChange1), 6.0f / 127.0f);
        ParamValue reset(before);
        mController->SetParamValue(ChangeSource::kOther, kProgramChange1, reset);
    }
    mController->GetValuePath().SetHostFamily(0);
    mController->SetPresetManager(nullptr);
}

TEST_F(MidiControl, AnAssignedControllerMovesItsParameterAbsoluteOrRelative)
{
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
    struct Case
    {
        const char* mName;
        bool mRelative;
        float mStart;
        double mValue;
        float mExpected;
    };
    const std::vector<Case> cases = {
        {"absolute", false, 0.5f, 0.25, 0.25f},
        {"relative at rest", true, 0.5f, 64.0 / 127.0, 0.5f},
        {"relative one step up", true, 0.5f, 65.0 / 127.0, 0.5f + 1.0f / 127.0f},
        {"relative clamped at the bottom", true, 0.25f, 0.0, 0.0f},
        {"relative clamped at the top", true, 0.75f, 1.0, 1.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mController->SetCCRelative(test.mRelative, 20, 1, false);
        mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(test.mStart));
        EXPECT_EQ(mController->setParamNormalized(HelperOf(1, 20), test.mValue), Steinberg::kResultOk);
        EXPECT_NEAR(mController->GetParamValue(kCutoff), test.mExpected, 1e-6f);
    }

    // An unassigned pair changes nothing and is no failure.
    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));
    EXPECT_EQ(mController->setParamNormalized(HelperOf(1, 21), 0.9), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetParamValue(kCutoff), 0.5f);
}

// An assignment whose take-over is "global" moves its parameter by the global mode, whichever it is
// (the layouts' assignments say "global"): the legacy relative mode reads the control as an encoder.
TEST_F(MidiControl, AGlobalTakeOverMovesItsParameterByTheGlobalMode)
{
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
    mController->SetTakeoverModeOnAllChannels(JuceVelmoraLib::kTakeoverGlobal, 20);
    struct Case
    {
        const char* mName;
        int mGlobalMode;
        double mValue;
        float mExpected;
    };
    const Case cases[] = {
        {"none: the value", JuceVelmoraLib::kTakeoverNone, 0.25, 0.25f},
        {"legacy relative: one step up", JuceVelmoraLib::kTakeoverLegacyRelative, 1.0 / 127.0, 0.5f + 1.0f / 127.0f},
        {"legacy relative: at rest", JuceVelmoraLib::kTakeoverLegacyRelative, 0.0, 0.5f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mController->SetGlobalTakeoverMode(test.mGlobalMode);
        mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));
        EXPECT_EQ(mController->setParamNormalized(HelperOf(1, 20), test.mValue), Steinberg::kResultOk);
        EXPECT_NEAR(mController->GetParamValue(kCutoff), test.mExpected, 1e-6f);
    }
    mController->SetGlobalTakeoverMode(JuceVelmoraLib::kTakeoverNone);
}

// A hooked control far from its parameter: the parameter, the host's view of it and the preset stay
// as they are until the control crosses the parameter's value, while the editor is shown where the
// control is at every step.
TEST_F(MidiControl, AHookedControlOnlyShowsWhereItIsUntilItReachesTheParameter)
{
    RecordingPresets presets;
    mController->SetPresetManager(&presets);
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
    mController->SetGlobalTakeoverMode(JuceVelmoraLib::kTakeoverHook);
    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.8f));
    presets.SetPresetModified(false);
    RecordingParamListener listener;
    mController->RegisterController(kCutoff, &listener);
    struct Step
    {
        double mKnob;
        float mCutoff;
        bool mModified;
    };
    const std::vector<Step> steps = {
        {0.2, 0.8f, false},  {0.21, 0.8f, false}, {0.22, 0.8f, false}, {0.5, 0.8f, false},
        {0.79, 0.8f, false}, {0.81, 0.81f, true}, {0.85, 0.85f, true}, {0.6, 0.6f, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mKnob);
        listener.mChanges.clear();
        EXPECT_EQ(mController->setParamNormalized(HelperOf(1, 20), step.mKnob), Steinberg::kResultOk);
        EXPECT_FLOAT_EQ(mController->GetParamValue(kCutoff), step.mCutoff);
        EXPECT_FLOAT_EQ(static_cast<float>(mController->getParamNormalized(kCutoff)), step.mCutoff);
        EXPECT_EQ(presets.IsPresetModified(), step.mModified);
        ASSERT_FALSE(listener.mChanges.empty());
        const auto knob = static_cast<float>(step.mKnob);
        EXPECT_EQ(listener.mChanges.front(), (RecordingParamListener::Change{kCutoff, knob, ChangeSource::kMidiCcRaw}));
    }
    mController->UnregisterController(kCutoff, &listener);
    mController->SetPresetManager(nullptr);
}

// The audio path reads the same assignments the host's mapping and learn change.
TEST_F(MidiControl, TheAudioPathSeesTheControllersAssignments)
{
    IMidiAssignments* audio = mController->GetMidiAssignments();
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->FindAssignmentByCC(20, 1).mEnabled);

    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
    mController->SetCCRange(20, 1, false, 0.0f, 0.5f);
    const CCAssignment assignment = audio->FindAssignmentByCC(20, 1);
    EXPECT_TRUE(assignment.mEnabled);
    EXPECT_EQ(assignment.mTarget, kCutoff);
    EXPECT_NEAR(assignment.mMax, 0.5f, 1.0f / 127.0f);
    // A "global" take-over reaches it as the mode it stands for.
    mController->SetTakeoverModeOnAllChannels(JuceVelmoraLib::kTakeoverGlobal, 20);
    mController->SetGlobalTakeoverMode(JuceVelmoraLib::kTakeoverLegacyRelative);
    EXPECT_EQ(audio->FindAssignmentByCC(20, 1).mTakeoverMode, IMidiAssignments::kLegacyRelativeMode);
    mController->SetGlobalTakeoverMode(JuceVelmoraLib::kTakeoverNone);

    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, -1, -1, false, false));
    EXPECT_FALSE(audio->FindAssignmentByCC(20, 1).mEnabled) << "a removed pair drives nothing";
}

TEST_F(MidiControl, WhileLearningAMovedControllerIsAssignedToTheSelectionInsteadOfApplied)
{
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));
    mController->SetParamIdSelectedForMidiCCAssignment(kCutoff, false);
    mController->GetMidiLearn().Learn().SetActive(true);

    EXPECT_EQ(mController->setParamNormalized(HelperOf(3, 40), 0.9), Steinberg::kResultOk);
    EXPECT_EQ(mController->FindAssignmentByCC(40, 3, false).mParamId, kCutoff);
    EXPECT_FALSE(mController->FindAssignmentByCC(20, 1, false).mFound) << "the parameter's earlier pair moved";
    EXPECT_EQ(mController->GetParamValue(kCutoff), 0.5f);
    EXPECT_EQ(Restarts(), std::vector<std::string>{"restart 32"});

    // The same pair again is no new assignment.
    EXPECT_EQ(mController->setParamNormalized(HelperOf(3, 40), 0.2), Steinberg::kResultOk);
    EXPECT_EQ(Restarts().size(), 1u);
    mController->GetMidiLearn().Learn().SetActive(false);
}

// Learning a controller another knob holds: that knob loses it, and its widget stops showing it at
// once (no two knobs marked as taking one controller); a knob that only shares the controller keeps
// its own one. The host rereads its mapping once.
TEST_F(MidiControl, LearningAControllerAnotherKnobHoldsTakesItFromThatKnob)
{
    struct Case
    {
        const char* mName;
        bool mShared;
        std::vector<std::pair<int, int>> mWaveformKeeps;
        std::pair<int32_t, int32_t> mWaveformShows;
    };
    const std::vector<Case> cases = {
        {"held alone", false, {}, {-1, -1}},
        {"shared beside its own", true, {{41, 3}}, {41, 3}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        DeclarativeUI::SmartComponent owner("owner");
        std::vector<std::unique_ptr<JucedGuiParamController>> widgets;
        std::vector<std::unique_ptr<DeclarativeUI::MidiAssignable>> marks;
        for (const ParamId id : {ParamId{kCutoff}, kWaveform})
        {
            widgets.push_back(std::make_unique<JucedGuiParamController>(*mController, id, 77, nullptr, nullptr,
                                                                        &mController->GetParamMappingMgr()));
            marks.push_back(std::make_unique<DeclarativeUI::MidiAssignable>());
            marks.back()->Init(nullptr, &owner, widgets.back().get());
            widgets.back()->SetMidiAssignable(marks.back().get());
        }
        const DeclarativeUI::MidiAssignable& cutoff = *marks[0];
        const DeclarativeUI::MidiAssignable& waveform = *marks[1];

        ASSERT_TRUE(mController->SetMIDICCAssigned(kWaveform, 40, 3, false, false));
        if (test.mShared)
        {
            ASSERT_TRUE(mController->SetCCNonExclusive(true, 40, 3, false));
            ASSERT_TRUE(mController->SetMIDICCAssigned(kWaveform, 41, 3, false, false));
        }
        mController->SetParamIdSelectedForMidiCCAssignment(kCutoff, false);
        mController->GetMidiLearn().Learn().SetActive(true);
        mHandler->mCalls.clear();

        EXPECT_EQ(mController->setParamNormalized(HelperOf(3, 40), 0.9), Steinberg::kResultOk);
        EXPECT_EQ(mController->FindAssignmentByCC(40, 3, false).mParamId, kCutoff);
        EXPECT_EQ(mController->GetCurrentMidiConfig(false).GetAssignmentsOfParam(kWaveform, false),
                  test.mWaveformKeeps);
        EXPECT_EQ((std::pair{cutoff.GetAssignedCc(), cutoff.GetAssignedChannel()}), (std::pair{40, 3}));
        EXPECT_EQ((std::pair{waveform.GetAssignedCc(), waveform.GetAssignedChannel()}), test.mWaveformShows);
        EXPECT_EQ(Restarts(), std::vector<std::string>{"restart 32"});

        mController->GetMidiLearn().Learn().SetActive(false);
        for (auto& widget : widgets)
            widget->SetMidiAssignable(nullptr);
        for (const ParamId id : {ParamId{kCutoff}, kWaveform})
            mController->SetMIDICCAssigned(id, -1, -1, false, false);
    }
}

TEST_F(MidiControl, AConfigurationKeepsTheAssignmentsOfPartsThatPlayNoInstrumentYet)
{
    // Parts 1 and 2 get their instruments from presets and the host's state, after the files are
    // read at start: their assignments stay, and the next save keeps them.
    Velmora::Testing::TempFolder folder("midiparts");
    const std::string path = (folder.Path() / "plugin.prefmidi.xml").string();
    const ParamId partOne = MakeParamId(1, 3);
    const ParamId partTwoInternal = MakeParamId(2, 1, true);
    {
        std::ofstream file(path);
        file << R"(<rootnode><midiconfig name="Parts">)"
             << R"(<assignment controller="20" paramid="0" channel="0"/>)"
             << R"(<assignment controller="21" paramid=")" << partOne << R"(" channel="0"/>)"
             << R"(<assignment controller="22" paramid=")" << static_cast<int32_t>(partTwoInternal)
             << R"(" channel="1"/>)"
             << R"(<assignment controller="23" paramid="999" channel="0"/>)"
             << R"(<assignment controller="24" paramid="3000000" channel="0"/>)"
             << R"(</midiconfig></rootnode>)";
    }
    ASSERT_EQ(mController->GetSlot(1).instrumentId.Load(), 0u);
    ASSERT_TRUE(mController->LoadMIDIConfigs(path, false));

    const JuceVelmoraLib::MidiConfig& config = mController->GetMidiConfig({"Parts", false});
    const auto paramOf = [&](int inCC, int inChannel)
    {
        const JuceVelmoraLib::CCAssignment* entry = config.FindCC(inCC, inChannel);
        return entry != nullptr ? std::optional<uint32_t>(entry->mParamId) : std::nullopt;
    };
    EXPECT_EQ(paramOf(20, 0), std::optional<uint32_t>(kCutoff));
    EXPECT_EQ(paramOf(21, 0), std::optional<uint32_t>(partOne));
    EXPECT_EQ(paramOf(22, 1), std::optional<uint32_t>(partTwoInternal));
    EXPECT_EQ(paramOf(23, 0), std::nullopt) << "part 0 plays its instrument: an unknown parameter is refused";
    EXPECT_EQ(paramOf(24, 0), std::nullopt) << "no part 3";

    const std::string saved = (folder.Path() / "saved.prefmidi.xml").string();
    ASSERT_TRUE(mController->SaveMIDIConfigs(saved, false));
    std::ifstream file(saved);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("paramid=\"" + std::to_string(partOne) + "\""), std::string::npos) << text;

    // Learn still needs a parameter that exists.
    mController->SetParamValue(ChangeSource::kController, kAssign, ParamValue(1.0f));
    mController->GetMidiLearn().Learn().SetActive(true);
    mController->SetParamIdSelectedForMidiCCAssignment(partOne, false);
    EXPECT_EQ(mController->setParamNormalized(HelperOf(3, 40), 0.9), Steinberg::kResultOk);
    EXPECT_FALSE(mController->FindAssignmentByCC(40, 3, false).mFound);
    mController->GetMidiLearn().Learn().SetActive(false);
}

TEST(MidiRpnValues, FormatZeroIsSignedAroundTheCentreAndFormatOneIsPlain)
{
    struct Case
    {
        uint16_t mValue;
        std::optional<float> mSigned;
    };
    for (const Case& test : {Case{0, 0.0f}, Case{4096, 0.5f}, Case{8191, 8191.0f / 8192.0f}, Case{8192, -1.0f},
                             Case{12288, -0.5f}, Case{16383, 16383.0f / 8192.0f - 2.0f}, Case{16384, std::nullopt}})
        EXPECT_EQ(HostMidiMapping::SignedRpnValue(test.mValue), test.mSigned) << test.mValue;

    ParamDescriptor bipolar;
    bipolar.mMapping.SetRange(-1.0f, 1.0f);
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(0, 8192, bipolar), 0.0f);
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(0, 0, bipolar), 0.5f);
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(0, 16384, bipolar), std::nullopt);
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(1, 16383, bipolar), 1.0f);
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(1, 20000, bipolar), 1.0f) << "capped";
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(2, 0, bipolar), std::nullopt);
    bipolar.mRpnScaleFactor = 2.0f;
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(0, 8192, bipolar), 0.25f);
    bipolar.mRpnScaleFactor = 0.0f;
    EXPECT_EQ(HostMidiMapping::RpnToNormalised(0, 8192, bipolar), std::nullopt);
}

TEST_F(MidiControl, AnUnassignedRpnFindsNoParameter)
{
    ParamId id = 77;
    ParamValue value(0.3f);
    EXPECT_FALSE(mController->HandleRpnNrpn(id, value, {7, 8192, false, 0}));
    EXPECT_EQ(id, 77u);
}

// --- RPN/NRPN through the helpers -----------------------------------------------------------------

TEST_F(MidiControl, RpnPartsReachTheirParameterOnlyAsAWholeMessage)
{
    JuceVelmoraLib::MidiConfig layout;
    layout.mName = "Layout";
    layout.mFactory = true;
    JuceVelmoraLib::NrpnAssignment cutoff;
    cutoff.mParamId = kCutoff;
    layout.AssignNrpn(7, 1, JuceVelmoraLib::AssignmentKind::kRpn, cutoff);
    mController->StoreMidiConfig({"Layout", true}, layout, true);
    mController->SetCurrentFallbackMidiConfigName("Layout");
    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.5f));

    struct Step
    {
        int mController;
        int mByte;
        Steinberg::tresult mResult;
        float mCutoff;
    };
    const std::vector<Step> steps = {
        {101, 0, Steinberg::kResultOk, 0.5f},
        {100, 7, Steinberg::kResultOk, 0.5f},
        {6, 10, Steinberg::kResultOk, 0.5f},
        {38, 5, Steinberg::kResultOk, 1285.0f / 16383.0f},
        // A message for a number nobody holds is a failure the host hears of.
        {100, 8, Steinberg::kResultOk, 1285.0f / 16383.0f},
        {101, 0, Steinberg::kResultOk, 1285.0f / 16383.0f},
        {6, 1, Steinberg::kResultOk, 1285.0f / 16383.0f},
        {38, 0, Steinberg::kResultFalse, 1285.0f / 16383.0f},
    };
    for (size_t at = 0; at < steps.size(); ++at)
    {
        const Step& step = steps[at];
        SCOPED_TRACE("step " + std::to_string(at));
        EXPECT_EQ(mController->setParamNormalized(HelperOf(1, step.mController), step.mByte / 127.0), step.mResult);
        EXPECT_FLOAT_EQ(mController->GetParamValue(kCutoff), step.mCutoff);
    }
}

// --- A host change, the assignment edits and the hand-over to the MIDI output ----------------------

TEST_F(MidiControl, AHostChangeMakesTheParametersHelpersForgetTheHardwarePosition)
{
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 0, 0, false, false));
    mController->SetParamValue(ChangeSource::kController, kLearningHelpers, ParamValue(0.7f));

    EXPECT_EQ(mController->setParamNormalized(kWaveform, 0.25), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetParamValue(kLearningHelpers), 0.7f) << "another parameter's change";

    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("midi", CLog::kInfo);
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.25), Steinberg::kResultOk);
    EXPECT_EQ(mController->GetParamValue(kLearningHelpers), -1.0f);
    EXPECT_EQ(mController->GetParamValue(kCutoff), 0.25f);
    // The reset is logged under the host call that caused it.
    const std::string expected =
        " [setParamNormalized] Unassigned param id " + std::to_string(kCutoff) + " cc 0 chan 0";
    EXPECT_TRUE(log.Contains(expected)) << (log.Lines().empty() ? "no line" : log.Lines().front());
}

TEST_F(MidiControl, EveryAssignmentEditMarksTheConfigurationModifiedFirst)
{
    struct Case
    {
        const char* mName;
        std::function<void(BaseController&)> mEdit;
    };
    const std::vector<Case> cases = {
        {"relative", [](BaseController& ioC) { ioC.SetCCRelative(true, 20, 1, false); }},
        {"range", [](BaseController& ioC) { ioC.SetCCRange(20, 1, false, 0.25f, 0.75f); }},
        {"editable", [](BaseController& ioC) { EXPECT_FALSE(ioC.SetCCEditable(true, 20, 1, false)); }},
        {"non-exclusive", [](BaseController& ioC) { EXPECT_FALSE(ioC.SetCCNonExclusive(true, 20, 1, false)); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        Steinberg::IPtr<MappingController> controller{new MappingController(), false};
        ASSERT_FALSE(controller->GetCurrentMidiConfig(false).mModified);
        test.mEdit(*controller);
        EXPECT_TRUE(controller->GetCurrentMidiConfig(false).mModified);
    }
}

// The MIDI output manager's hand-overs and refreshes, and the listeners' notices, in one log.
class RecordingOutput : public OutputMidiManager
{
public:
    explicit RecordingOutput(std::vector<std::string>& ioLog) : mLog(ioLog) {}
    void HandOverMidiConfig(const JuceVelmoraLib::MidiConfig& inConfig, int inCC) override
    {
        OutputMidiManager::HandOverMidiConfig(inConfig, inCC);
        mLog.push_back("output cc " + std::to_string(inCC));
    }
    void RefreshController() override { mLog.push_back("output refresh"); }
    std::vector<std::string>& mLog;
};

class RecordingListener : public JuceVelmoraLib::MidiConfigManager::IListener
{
public:
    explicit RecordingListener(std::vector<std::string>& ioLog) : mLog(ioLog) {}
    void OnMidiConfigChanged() override { mLog.push_back("listener config"); }
    void OnParamSelectedForMidiCCAssignment(uint32_t inParamId, bool) override
    {
        mLog.push_back("listener selected " + std::to_string(static_cast<int32_t>(inParamId)));
    }
    void OnMidiAssignmentChanged(uint32_t, int inCC, int, bool, float, float) override
    {
        mLog.push_back("listener cc " + std::to_string(inCC));
    }
    void OnMidiAssignmentRangeChanged(int, int, bool, float, float) override {}
    void OnMidiAssignmentRelativeChanged(int, bool) override {}
    void OnFallbackMidiConfigChanged() override {}
    std::vector<std::string>& mLog;
};

TEST_F(MidiControl, TheMidiOutputTakesTheConfigurationAfterTheListeners)
{
    std::vector<std::string> log;
    RecordingListener listener(log);
    mController->AddListener(&listener);
    mController->SetMidiOutputManager(std::make_unique<RecordingOutput>(log));

    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
    EXPECT_EQ(log, (std::vector<std::string>{"listener cc 20", "output cc 20"}));
    EXPECT_NE(mController->GetMidiOutputManager()->GetMidiConfig().FindCC(20, 1), nullptr)
        << "the configuration as it is after the change";

    log.clear();
    mController->NotifyConfigChanged();
    EXPECT_EQ(log, (std::vector<std::string>{"listener config", "output cc -1"}));
    mController->RemoveListener(&listener);
}

// --- Selecting a parameter for MIDI learn -------------------------------------------------------

TEST_F(MidiControl, SelectingAParameterForLearnFollowsTheLearnStateAndTheParameterKind)
{
    Velmora::Testing::LogCapture capture;
    ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
    struct Case
    {
        const char* mName;
        bool mLearning;
        ParamId mId;
        bool mRemove;
        bool mSwitch;
        float mSelection;   // the stored selection afterwards
        float mLearnSwitch; // "MIDI Assign" afterwards
        bool mCutoffStillAssigned;
    };
    const auto cutoff = static_cast<float>(kCutoff);
    const std::vector<Case> cases = {
        {"learning: the parameter is selected", true, kCutoff, false, false, cutoff, 1.0f, true},
        {"not learning: nothing", false, kCutoff, false, false, -1.0f, 0.0f, true},
        {"the switch turns learn on and selects", false, kCutoff, false, true, cutoff, 1.0f, true},
        {"learning: removal drops the assignments", true, kCutoff, true, false, -1.0f, 1.0f, false},
        {"the switch turns learn off, nothing removed", true, kCutoff, true, true, -1.0f, 0.0f, true},
        {"not MIDI-learnable", true, kNotLearnable, false, true, -1.0f, 1.0f, true},
        {"internal parameter", true, kVoiceMemory, false, true, -1.0f, 1.0f, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mController->SetParamIdSelectedForMidiCCAssignment(kNoParamId, false);
        mController->SetParamValue(ChangeSource::kController, kAssign, ParamValue(test.mLearning ? 1.0f : 0.0f));
        if (!mController->FindAssignmentByCC(20, 1, false).mFound)
        {
            ASSERT_TRUE(mController->SetMIDICCAssigned(kCutoff, 20, 1, false, false));
        }
        mController->GetMidiLearn().Learn().SetActive(test.mLearning);

        mController->SetLastSelectedParameterId(test.mId, test.mRemove, test.mSwitch);
        EXPECT_EQ(mController->GetParamValue(kSelected), test.mSelection);
        EXPECT_EQ(mController->GetParamValue(kAssign), test.mLearnSwitch);
        EXPECT_EQ(mController->FindAssignmentByCC(20, 1, false).mFound, test.mCutoffStillAssigned);
    }
    mController->GetMidiLearn().Learn().SetActive(false);
    EXPECT_TRUE(capture.Contains("SetLastSelectedParameterId::Framework does not allow to perform MIDI assignment "
                                 "on a internal parameter Voice Memory"));
    EXPECT_FALSE(capture.Contains("Not Learnable"));
}

TEST_F(MidiControl, SelectingTheLearnSwitchWhileLearningClearsTheSelectionAndRefreshesTheHardware)
{
    std::vector<std::string> log;
    RecordingListener listener(log);
    mController->AddListener(&listener);
    mController->SetMidiOutputManager(std::make_unique<RecordingOutput>(log));
    mController->SetParamIdSelectedForMidiCCAssignment(kCutoff, false);
    mController->GetMidiLearn().Learn().SetActive(true);
    log.clear();

    mController->SetLastSelectedParameterId(kAssign, false, true);
    EXPECT_EQ(mController->GetParamIdSelectedForMidiCCAssignment(), kNoParamId);
    EXPECT_EQ(log, (std::vector<std::string>{"listener selected -1", "output refresh"}));
    mController->GetMidiLearn().Learn().SetActive(false);
    mController->RemoveListener(&listener);
}

// --- Selecting a parameter while macros are assigned ----------------------------------------------

// The controller's own macro manager over an instrument of two macros, in assign mode on the second.
class MacroAssignSelection : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(mFolder / "mapping.pref.xml", AssignModeMappingFile());
        mKey = ReadInstrument(mFolder, AssignModeInstrumentContents(2));
        SlotData data = mController->MakeSlotData(0, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), mKey);
        ParamMappingMgr& manager = mController->GetParamMappingMgr();
        ASSERT_TRUE(manager.Init(&mPresets, mKey));
        const uint32_t instruments[] = {mKey};
        ASSERT_TRUE(manager.InitializeSlot(0, mKey, instruments));
        manager.ActivateStagingSet(0);
        manager.SetReady(true);
    }
    void TearDown() override { mController->GetParamMappingMgr().Terminate(); }

    ParamId Id(std::string_view inName) const { return *mController->FindParamIdByName(inName, 0); }
    int32_t Target(std::string_view inName) const
    {
        return BaseController::FindParameter(Id(inName), mController->MakeSlotData(0, 0))->GetValue().GetInt32();
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Velmora::Testing::TempFolder mFolder{"macroassignselection"};
    ResourcesFolderScope mResources{mFolder.Path()};
    UndoPresetManager mPresets;
    uint32_t mKey = 0;
};

TEST_F(MacroAssignSelection, OnlyAutomatableParametersThatAreNoMacroJoinTheEditedMacro)
{
    ParamMappingMgr& manager = mController->GetParamMappingMgr();
    manager.SelectEditedMacro(1);
    manager.SetAssignMode(true);
    ASSERT_TRUE(manager.IsAssignMode());

    for (const char* name : {"Macro 1", "Level Meter", "Voice Memory", "MapAssignModeOn"})
    {
        SCOPED_TRACE(name);
        mController->SetLastSelectedParameterId(Id(name), false, false);
        EXPECT_EQ(Target("Macro2_Mapped0"), -1);
        EXPECT_TRUE(manager.IsAssignMode());
    }
    mController->SetLastSelectedParameterId(Id("Cutoff"), false, false);
    mController->SetLastSelectedParameterId(Id("Resonance"), false, false);
    EXPECT_EQ(Target("Macro2_Mapped0"), static_cast<int32_t>(Id("Cutoff")));
    EXPECT_EQ(Target("Macro2_Mapped1"), static_cast<int32_t>(Id("Resonance"))) << "the macro keeps its first mapping";
    EXPECT_TRUE(manager.IsAssignMode());

    // A single mapping target takes the next selection and ends assign mode.
    manager.SelectAssignTarget(Id("Sweep"), true);
    mController->SetLastSelectedParameterId(Id("Cutoff"), false, false);
    ParamId sweep = kNoParamId;
    EXPECT_TRUE(manager.GetMappedParamTarget(Id("Sweep"), sweep, 0));
    EXPECT_EQ(sweep, Id("Cutoff"));
    EXPECT_FALSE(manager.IsAssignMode());
}

// --- The hardware controller's input conversions --------------------------------------------------

TEST_F(MidiControl, EncoderValuesBecomeStepsByTheControllersKind)
{
    mController->SetMidiOutputManager(std::make_unique<OutputMidiManager>());
    using Steps = HardwareInputConversions::EncoderSteps;
    struct Case
    {
        const char* mController;
        std::vector<float> mValues;
        // Whole steps, and the part of a step held.
        std::vector<std::pair<int32_t, float>> mDecoded;
    };
    const float centre = 64.0f / 127.0f;
    const float up = 65.0f / 127.0f;
    const std::vector<Case> cases = {
        // Absolute values: the direction from the last value, else the half the value lies in.
        {"Generic 9 Knobs",
         {0.3f, 0.4f, 0.2f, 0.2f, 0.8f, 0.8f},
         {{-1, 0.0f}, {1, 0.0f}, {-1, 0.0f}, {-1, 0.0f}, {1, 0.0f}, {1, 0.0f}}},
        // Around 64: the distance's sign, nothing at rest or at 0.
        {"Some Encoder", {66.0f / 127.0f, centre, 60.0f / 127.0f, 0.0f}, {{1, 0.0f}, {0, 0.0f}, {-1, 0.0f}, {0, 0.0f}}},
        // Five detents one way make a step, each a fifth of it until then; turning back starts again.
        {"PemBrin mkII",
         {up, up, up, up, up, up, 63.0f / 127.0f, up},
         {{0, 0.2f}, {0, 0.4f}, {0, 0.6f}, {0, 0.8f}, {1, 0.0f}, {0, 0.2f}, {0, -0.2f}, {0, 0.2f}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mController);
        mController->GetMidiOutputManager()->SetCurrentControllerName(test.mController);
        std::vector<std::pair<int32_t, float>> decoded;
        for (const float value : test.mValues)
        {
            const Steps steps = mController->DecodeEncoderSteps(kWaveform, value);
            decoded.emplace_back(steps.mSteps, steps.mFraction);
        }
        ASSERT_EQ(decoded.size(), test.mDecoded.size());
        for (size_t i = 0; i < decoded.size(); ++i)
        {
            EXPECT_EQ(decoded[i].first, test.mDecoded[i].first) << "move " << i;
            EXPECT_FLOAT_EQ(decoded[i].second, test.mDecoded[i].second) << "move " << i;
        }
    }

    // A relative control is put back to its centre after a step.
    mController->GetMidiOutputManager()->SetCurrentControllerName("Some Encoder");
    mController->SetParamValue(ChangeSource::kController, kCutoff, ParamValue(0.9f));
    EXPECT_EQ(mController->DecodeEncoderSteps(kCutoff, 0.9f).mSteps, 1);
    EXPECT_EQ(mController->GetParamValue(kCutoff), centre);
}

TEST_F(MidiControl, AnEncoderIncrementMovesAtLeastOneItemAndStaysInRange)
{
    struct Case
    {
        ParamId mId;
        float mStart;
        int32_t mSteps;
        float mFraction;
        float mExpected;
    };
    const std::vector<Case> cases = {
        {kCutoff, 0.5f, 2, 0.0f, 0.5f + 2.0f / 127.0f},
        {kCutoff, 0.5f, -1, 0.5f, 0.5f - 0.5f / 127.0f},
        {kCutoff, 0.99f, 5, 0.0f, 1.0f},
        {kCutoff, 0.01f, -5, 0.0f, 0.0f},
        {kWaveform, 0.25f, 1, 0.0f, 0.5f},
        {kWaveform, 0.25f, -1, 0.0f, 0.0f},
        {kWaveform, 0.25f, 0, 0.0f, 0.25f},
        // From the last item a step down reaches the one before it.
        {kWaveform, 1.0f, -1, 0.0f, 0.625f},
        {kWaveform, 1.0f, 1, 0.0f, 1.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.mId) + " " + std::to_string(test.mSteps));
        mController->SetParamValue(ChangeSource::kController, test.mId, ParamValue(test.mStart));
        mController->IncrementParamFromController(test.mId, test.mSteps, test.mFraction);
        EXPECT_NEAR(mController->GetParamValue(test.mId), test.mExpected, 1e-6f);
    }
}

TEST_F(MidiControl, MomentaryButtonsToggleOnlyForTheirControllerInItsHost)
{
    constexpr int32_t kItsHost = 10;
    // The toggles live for the whole process: each run takes buttons no run has pressed.
    static ParamId sNextButton = 4242;
    const ParamId kButton = sNextButton;
    sNextButton += 2;
    mController->SetMidiOutputManager(std::make_unique<OutputMidiManager>());
    OutputMidiManager* output = mController->GetMidiOutputManager();
    struct Case
    {
        const char* mController;
        int32_t mHost;
        float mValue;
        float mDecoded;
    };
    for (const Case& test :
         {Case{"Other", kItsHost, 1.0f, 1.0f}, Case{"DrovaNex", 9, 1.0f, 1.0f}, Case{"DrovaNex", 9, 0.0f, 0.0f}})
    {
        SCOPED_TRACE(std::string(test.mController) + " in host " + std::to_string(test.mHost));
        output->SetCurrentControllerName(test.mController);
        mController->GetValuePath().SetHostFamily(test.mHost);
        EXPECT_EQ(mController->DecodeButtonValue(output, kButton, test.mValue), test.mDecoded);
    }

    // Its presses flip the parameter's toggle; a release keeps it.
    output->SetCurrentControllerName("DrovaNex");
    mController->GetValuePath().SetHostFamily(kItsHost);
    std::vector<float> values;
    for (const float pressed : {1.0f, 0.0f, 1.0f, 0.0f, 1.0f})
        values.push_back(mController->DecodeButtonValue(output, kButton, pressed));
    EXPECT_EQ(values, (std::vector<float>{1.0f, 1.0f, 0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(mController->DecodeButtonValue(output, kButton + 1, 1.0f), 1.0f) << "each parameter has its own toggle";
    // Without the MIDI output manager no controller is named: the value as it came.
    EXPECT_EQ(mController->DecodeButtonValue(nullptr, kButton, 0.7f), 0.7f);
}

} // namespace
