// The controller's engines and audio path: buses from the first engine's information, display
// streams, engine feedback, the host's set-up with the unsupported-rate notice, the process call
// (in-place inputs, silence, note activity, safety clip) and the engine-swap and fade states.

#include "EngineControllerFixture.h"

#include "VST3/BaseControllerMessageListener.h"
#include "VST3/SafetyClip.h"
#include "VelmoraProcessor/PlugInsMixer.h"
#include "VelmoraProcessor/ReservedParamIds.h"
#include "jucevelmoralib/src/core/Performance/PerformanceManagerImpl.h"

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Velmora::Testing::LogCapture;
namespace Vst = Steinberg::Vst;

namespace {

using Record = EngineTransitionRecord;

struct BusView
{
    std::string mName;
    int32_t mChannels = 0;
    int32_t mType = 0;
    bool operator==(const BusView&) const = default;
};

std::vector<BusView> Buses(EngineController& ioController, Vst::MediaType inType, Vst::BusDirection inDirection)
{
    std::vector<BusView> buses;
    for (int32_t index = 0; index < ioController.getBusCount(inType, inDirection); ++index)
    {
        Vst::BusInfo info{};
        EXPECT_EQ(ioController.getBusInfo(inType, inDirection, index, info), kResultOk);
        buses.push_back({HostText(info.name), info.channelCount, info.busType});
    }
    return buses;
}

std::vector<int32_t> KeptEventKinds(const JuceVelmoraLib::StandaloneHostNotifier& inNotifier)
{
    std::vector<int32_t> kinds;
    for (const auto& [kind, payload] : inNotifier.GetPendingEvents())
        kinds.push_back(kind);
    return kinds;
}

int32_t KeptInt(const JuceVelmoraLib::StandaloneHostNotifier& inNotifier, int32_t inKind)
{
    for (const auto& [kind, payload] : inNotifier.GetPendingEvents())
        if (kind == inKind && payload.size() == sizeof(int32_t))
        {
            int32_t value = 0;
            std::memcpy(&value, payload.data(), sizeof(value));
            return value;
        }
    return -1;
}

const void* AddressIn(EngineController& ioController, ParamId inId)
{
    size_t size = 0;
    const void* data = ioController.GetParamData(inId, size);
    EXPECT_EQ(size, sizeof(void*));
    const void* address = nullptr;
    if (data != nullptr && size == sizeof(void*))
        std::memcpy(&address, data, sizeof(address));
    return address;
}

// An engine handler that counts the pre-processor hand-overs an engine swap gives it.
class PreProcessorHandOvers final : public PlugInHandler
{
public:
    PreProcessorHandOvers() : PlugInHandler("recorder", 0, nullptr, nullptr) {}
    void SetDrivesPreProcessor(bool inDrive) override { ++(inDrive ? mDrives : mLetsGo); }

    int mDrives = 0;
    int mLetsGo = 0;
};

} // namespace

// --- Buses and the first engine's information ----------------------------------------------------

// One test per case: the engine libraries' contents are read once per test process.
struct ControllerBusCase
{
    const char* mName;
    std::string mHost;
    uint32_t mInputs;
    uint32_t mSideChain;
    bool mMidiOut;
    std::vector<BusView> mAudioIn;
    std::vector<BusView> mEventOut;
};

void PrintTo(const ControllerBusCase& inCase, std::ostream* outStream)
{
    *outStream << inCase.mName;
}

const BusView kControllerStereoIn{"Stereo In", 2, Vst::kMain};

class ControllerBuses : public testing::TestWithParam<ControllerBusCase>
{
};

TEST_P(ControllerBuses, FollowTheFirstEngineAndTheHost)
{
    const ControllerBusCase& entry = GetParam();
    ScopedTestMessageThread messageThread;
    EngineControllerOptions options;
    options.mHostName = entry.mHost;
    options.mConfigure = [&](TestEngine::Config& ioConfig)
    {
        ioConfig.mInputChannels = entry.mInputs;
        ioConfig.mSideChainChannels = entry.mSideChain;
        ioConfig.mHasMidiOutput = entry.mMidiOut;
    };
    EngineControllerHost host(options);
    ASSERT_TRUE(host.InitResult());
    EngineController& controller = host.Controller();
    EXPECT_EQ(Buses(controller, Vst::kAudio, Vst::kOutput), (std::vector<BusView>{{"Stereo Out", 2, Vst::kMain}}));
    EXPECT_EQ(Buses(controller, Vst::kEvent, Vst::kInput), (std::vector<BusView>{{"Midi In", 16, Vst::kMain}}));
    EXPECT_EQ(Buses(controller, Vst::kAudio, Vst::kInput), entry.mAudioIn);
    EXPECT_EQ(Buses(controller, Vst::kEvent, Vst::kOutput), entry.mEventOut);

    // A second set-up declares the same buses, not a second set.
    ASSERT_TRUE(controller.InitProcessing());
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(controller.getBusCount(Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ(Buses(controller, Vst::kAudio, Vst::kInput), entry.mAudioIn);
}

INSTANTIATE_TEST_SUITE_P(
    EngineKinds, ControllerBuses,
    testing::Values(
        ControllerBusCase{"Plain", "", 0, 0, false, {}, {}},
        ControllerBusCase{"InputsSideChainMidiOut",
                          "",
                          2,
                          2,
                          true,
                          {kControllerStereoIn, {"Sidechain", 2, Vst::kAux}},
                          {{"Midi Out", 0, Vst::kMain}}},
        ControllerBusCase{"SideChainInVst2Wrapper", "VST2 Wrapper", 0, 2, false, {{"Sidechain", 2, Vst::kMain}}, {}},
        ControllerBusCase{"SideChainInAaxWrapper",
                          "Velmora AAX Wrapper",
                          2,
                          2,
                          false,
                          {kControllerStereoIn, {"Sidechain", 1, Vst::kAux}},
                          {}},
        ControllerBusCase{
            "StandaloneWithoutInputs", "Standalone Velmora", 0, 2, false, {{"Sidechain", 2, Vst::kMain}}, {}},
        ControllerBusCase{"StandaloneWithInputs",
                          "Standalone Velmora",
                          2,
                          2,
                          false,
                          {kControllerStereoIn, {"Sidechain", 2, Vst::kAux}},
                          {}}),
    [](const testing::TestParamInfo<ControllerBusCase>& inInfo) { return std::string(inInfo.param.mName); });

TEST(ControllerEngineSetUp, TakesTheRateRangeTellsTheStandaloneHostAndMeasuresTheCreation)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host(RateRangeOptions(44100.0f, 96000.0f));
    ASSERT_TRUE(host.InitResult());
    EngineController& controller = host.Controller();
    EXPECT_EQ(controller.GetMinSampleRate(), 44100.0f);
    EXPECT_EQ(controller.GetMaxSampleRate(), 96000.0f);
    EXPECT_EQ(KeptEventKinds(controller), (std::vector<int32_t>{17, 18}));
    EXPECT_EQ(KeptInt(controller, 17), 44100);
    EXPECT_EQ(KeptInt(controller, 18), 96000);

    const auto measure = controller.GetPerformanceManager().FindMeasure("Audio Engine Creation");
    ASSERT_TRUE(measure.has_value());
    EXPECT_EQ(measure->mUnit, "ms");
    EXPECT_GE(measure->mValue, 0.0);
    // The mixer publishes its load on slot 0's "CPU".
    EXPECT_EQ(
        controller.GetPlugInsMixer()->GetCpuPacket().mParamId,
        controller.GetReservedParamId(BaseController::ReservedFamily::kMandatoryInternal, MandatoryInternal::kCpu, 0));
}

TEST(ControllerEngineSetUp, WithoutAnEngineLibraryTheBusesAndTheBridgeStillExist)
{
    ScopedTestMessageThread messageThread;
    LogCapture log;
    EngineControllerOptions options;
    options.mContents = Velmora::Testing::EditedText(ControllerContents(), R"(libname="testsynth_v9")",
                                                     R"(libname="testsynth_missing")");
    EngineControllerHost host(options);
    EXPECT_FALSE(host.InitResult());
    EXPECT_TRUE(log.Contains("mPlugInsManager->LoadPlugInsFactories() failed: "));
    EngineController& controller = host.Controller();
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(controller.getBusCount(Vst::kAudio, Vst::kInput), 0);
    EXPECT_NE(controller.GetProcessDataManager(), nullptr);
    EXPECT_EQ(controller.GetMaxSampleRate(), 384000.0f) << "the range keeps its initial values";
    EXPECT_TRUE(KeptEventKinds(controller).empty());
}

// --- Display streams -----------------------------------------------------------------------------

TEST(ControllerEngineStreams, BindingHandsTheRingAddressAndUnbindingTakesItBack)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.InitResult());
    EngineController& controller = host.Controller();
    const ParamId envelope = EngineControllerHost::Id("Envelope");
    RecordingParamListener listener;
    controller.RegisterController(envelope, &listener);

    ASSERT_EQ(host.SetUp(48000.0), kResultOk);
    EXPECT_EQ(AddressIn(controller, envelope), &host.Bridge().GetFeedbackStream(0, 0));
    EXPECT_EQ(host.Bridge().GetFeedbackStream(0, 0).GetSampleRate(), 48000.0f);
    ASSERT_FALSE(listener.mChanges.empty()) << "the display learns its ring";
    EXPECT_EQ(listener.mChanges.back().mSource, ChangeSource::kEngine);

    controller.UnbindEngineStreams(EngineControllerHost::kKey, 0);
    EXPECT_EQ(AddressIn(controller, envelope), nullptr);
}

TEST(ControllerEngineStreams, NoOtherSourceWritesAnAddress)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.InitResult());
    EngineController& controller = host.Controller();
    const ParamId envelope = EngineControllerHost::Id("Envelope");
    ASSERT_EQ(host.SetUp(48000.0), kResultOk);
    const void* bound = AddressIn(controller, envelope);
    ASSERT_NE(bound, nullptr);

    const void* forged = &controller;
    for (const ParamChangeSource source :
         {ChangeSource::kHost, ChangeSource::kController, ChangeSource::kEngine, ChangeSource::kPresetLoading})
    {
        ParamValue value(&forged, sizeof(forged));
        EXPECT_FALSE(controller.SetParamValue(source, envelope, value)) << source;
    }
    SlotData data = controller.MakeSlotData(0, 0);
    const ParamDescriptor& descriptor = controller.GetParamDescriptor(envelope);
    EXPECT_FALSE(BaseController::SetCompatibleParamValue(data, descriptor, ChangeSource::kPresetLoading, envelope,
                                                         ParamValue(&forged, sizeof(forged))));
    EXPECT_EQ(AddressIn(controller, envelope), bound);
}

TEST(ControllerEngineStreams, AStreamTooSmallForAnAddressIsLeftAlone)
{
    ScopedTestMessageThread messageThread;
    EngineControllerOptions options;
    // The stream as a plain 4-byte value: an address would overrun it.
    options.mContents =
        Velmora::Testing::EditedText(ControllerContents(), R"( datasize="8" datainittype="byte" datainitval="0")", "");
    EngineControllerHost host(options);
    ASSERT_TRUE(host.InitResult());
    const ParamId envelope = EngineControllerHost::Id("Envelope");
    const float before = host.Controller().GetParamValue(envelope);
    ASSERT_EQ(host.SetUp(48000.0), kResultOk);
    EXPECT_EQ(host.Controller().GetParamValue(envelope), before);
}

TEST(ControllerEngineStreams, TwoParametersOnOneStreamAreRefused)
{
    ScopedTestMessageThread messageThread;
    EngineControllerOptions options;
    options.mContents = Velmora::Testing::EditedText(
        ControllerContents(), R"(<param name="MidiEvent")",
        R"(<param name="Envelope2" transmittedtoprocessor="0" stream="0" datasize="8" datainittype="byte" datainitval="0"/>
    <param name="MidiEvent")");
    EngineControllerHost host(options);
    ASSERT_TRUE(host.InitResult());
    EXPECT_THROW(host.Controller().BindEngineStreams(EngineControllerHost::kKey, 0), CException);
    // The host's set-up reports it and fails instead of throwing, and still sets the rest up.
    LogCapture log;
    EXPECT_EQ(host.SetUp(48000.0), kResultFalse);
    EXPECT_TRUE(log.Contains("Multiple streams define the same id"));
    EXPECT_FLOAT_EQ(host.Controller().GetTransitionRecord().mSlowStep, 0.5f / 48000.0f);
}

// --- Engine feedback -----------------------------------------------------------------------------

class ControllerEngineFeedback : public testing::Test
{
protected:
    ControllerEngineFeedback()
    {
        EXPECT_TRUE(mHost.Start());
        mController.RegisterController(mAttack, &mListener);
        mController.RegisterController(mVoices, &mListener);
    }

    // Blocks until the mixer read the engine's parameters back (every 30 ms), then the timer's call.
    void RunUntilReadBack()
    {
        for (int block = 0; block < 8; ++block)
        {
            mHost.Host().Start(256);
            ASSERT_EQ(mHost.Process(), kResultOk);
        }
        mController.UpdateFromEngineOutputs();
    }

    std::vector<RecordingParamListener::Change> ChangesOf(ParamId inId) const
    {
        std::vector<RecordingParamListener::Change> changes;
        for (const auto& change : mListener.mChanges)
            if (change.mId == inId)
                changes.push_back(change);
        return changes;
    }

    ScopedTestMessageThread mMessageThread;
    EngineControllerHost mHost;
    EngineController& mController = mHost.Controller();
    const ParamId mAttack = EngineControllerHost::Id("Attack");
    const ParamId mVoices = EngineControllerHost::Id("VoiceCount");
    RecordingParamListener mListener;
};

TEST_F(ControllerEngineFeedback, AnEqualValueChangesNothingADifferentOneChangesOnce)
{
    RunUntilReadBack();
    EXPECT_TRUE(ChangesOf(mAttack).empty()) << "the engine reports the value the controller holds";

    // The engine's own value moves (as an engine-side modulation would).
    PlugInHandler& engine = *mHost.Manager().GetSlots()[0].mHandler;
    ASSERT_TRUE(engine.SetParameterValue(mController.GetParamDescriptor(mAttack), 0.5f));
    RunUntilReadBack();
    mController.UpdateFromEngineOutputs();
    const auto changes = ChangesOf(mAttack);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].mSource, ChangeSource::kEngine);
    EXPECT_FLOAT_EQ(changes[0].mValue, 0.5f);
    EXPECT_FLOAT_EQ(mController.GetParamValue(mAttack), 0.5f);
}

TEST_F(ControllerEngineFeedback, InternalOutputsReachTheControllerOnlyWhileTheEditorShowsTheSlot)
{
    const auto playNote = [&]
    {
        mHost.Host().Start(256);
        mHost.Host().Input().AddNoteOn(0, 60, 1.0f, 0);
        ASSERT_EQ(mHost.Process(), kResultOk);
    };
    playNote();
    RunUntilReadBack();
    EXPECT_TRUE(ChangesOf(mVoices).empty());

    mController.SetEditorVisible(0, true);
    playNote();
    RunUntilReadBack();
    const auto changes = ChangesOf(mVoices);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().mSource, ChangeSource::kEngine);
    EXPECT_GT(mController.GetParamValue(mVoices), 0.0f);
}

TEST_F(ControllerEngineFeedback, WaitsWhileAPresetLoads)
{
    PlugInHandler& engine = *mHost.Manager().GetSlots()[0].mHandler;
    ASSERT_TRUE(engine.SetParameterValue(mController.GetParamDescriptor(mAttack), 0.5f));
    mController.mPresetLoading = true;
    RunUntilReadBack();
    EXPECT_TRUE(ChangesOf(mAttack).empty());
    mController.mPresetLoading = false;
    mController.UpdateFromEngineOutputs();
    EXPECT_EQ(ChangesOf(mAttack).size(), 1u) << "the outputs stayed for the first call after the load";
}

// --- Set-up, silence and the unsupported-rate notice ---------------------------------------------

TEST(ControllerAudioPath, AnUnsupportedRateRunsTheEnginesAtTheLowestAndKeepsSilent)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host(RateRangeOptions(44100.0f, 384000.0f));
    ASSERT_TRUE(host.InitResult());
    host.ApplyFirstState();
    EngineController& controller = host.Controller();
    RecordingPopup popup;
    controller.mHasBuilder = true;
    controller.mPopup = &popup;
    Steinberg::IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler(), false);
    controller.setComponentHandler(handler);

    ASSERT_EQ(host.SetUp(22050.0), kResultOk);
    EXPECT_EQ(host.Hooks().mLastSampleRate.load(), 44100.0f);
    EXPECT_FALSE(controller.IsSampleRateSupported());
    ASSERT_TRUE(PumpMessagesUntil([&] { return popup.mShown > 0; }));
    EXPECT_EQ(popup.mKind, IMessagePopup::kErrorKind);
    EXPECT_EQ(popup.mTitle, "Unsupported Sample Rate");
    const std::string expected =
        "This sample rate is not supported. Please select a sample rate between 44100 Hz and 384000 Hz.";
    EXPECT_EQ(popup.mMessage, expected);
    EXPECT_EQ(popup.mText, expected);
    EXPECT_TRUE(popup.mTextVisible);
    EXPECT_EQ(popup.mButtonLabel, "Ok");
    EXPECT_TRUE(popup.mButtonCloses);
    ASSERT_TRUE(popup.mButtonAction);
    EXPECT_TRUE(popup.mButtonAction()) << "outside the stand-alone host Ok only closes";
    EXPECT_EQ(handler->mCalls, (std::vector<std::string>{"restart 8"}));

    for (int block = 0; block < 4; ++block)
    {
        host.Host().Start(256);
        host.Host().Input().AddNoteOn(0, 60, 1.0f, 0);
        host.Host().InputChannel(0, 0).assign(256, 0.5f);
        ASSERT_EQ(host.Process(), kResultOk);
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_EQ(host.Host().OutputChannel(0)[static_cast<size_t>(i)], 0.0f) << block << ":" << i;
    }

    // A supported rate closes the notice and brings the sound back.
    ASSERT_EQ(host.SetUp(48000.0), kResultOk);
    EXPECT_TRUE(controller.IsSampleRateSupported());
    EXPECT_EQ(popup.mClosed, 1);
    EXPECT_EQ(host.Hooks().mLastSampleRate.load(), 48000.0f);
    controller.setComponentHandler(nullptr);
}

TEST(ControllerAudioPath, TheNoticeTruncatesTheRatesAndNeedsTheEditorsPopup)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host(RateRangeOptions(44100.7f, 96000.2f));
    EngineController& controller = host.Controller();
    Steinberg::IPtr<RecordingComponentHandler> handler(new RecordingComponentHandler(), false);
    controller.setComponentHandler(handler);

    // Supported: nothing at all.
    controller.NotifySamplerateUnsupported();
    EXPECT_TRUE(handler->mCalls.empty());

    // Without an editor only the host is asked to read the latency again.
    ASSERT_EQ(host.SetUp(22050.0), kResultOk);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !handler->mCalls.empty(); }));
    EXPECT_EQ(handler->mCalls, (std::vector<std::string>{"restart 8"}));

    RecordingPopup popup;
    controller.mHasBuilder = true;
    controller.mPopup = &popup;
    controller.NotifySamplerateUnsupported();
    EXPECT_EQ(popup.mMessage,
              "This sample rate is not supported. Please select a sample rate between 44100 Hz and 96000 Hz.");

    // An editor without its popup is an error of its description, reported where it was asked.
    controller.mPopup = nullptr;
    EXPECT_THROW(controller.NotifySamplerateUnsupported(), std::runtime_error);
    LogCapture log;
    controller.PostControllerEvent(BaseControllerMessageListener::eSampleRateUnsupported, 3, 0.0f);
    EXPECT_TRUE(log.Contains("Mandatory component MessagePopup not found"));
    controller.setComponentHandler(nullptr);
}

TEST(ControllerAudioPath, TheStandaloneHostLearnsTheRangeFromOk)
{
    ScopedTestMessageThread messageThread;
    EngineControllerOptions options;
    options.mHostName = "Standalone Velmora";
    EngineControllerHost host(options);
    EngineController& controller = host.Controller();
    RecordingPopup popup;
    controller.mHasBuilder = true;
    controller.mPopup = &popup;
    controller.mHasGuiRoot = true;
    ASSERT_EQ(host.SetUp(8000.0), kResultOk);
    ASSERT_TRUE(PumpMessagesUntil([&] { return popup.mShown > 0; }));

    std::vector<std::pair<int32_t, int32_t>> received;
    struct Receiver : JuceVelmoraLib::IStandaloneHostReceiver
    {
        std::vector<std::pair<int32_t, int32_t>>& mReceived;
        explicit Receiver(std::vector<std::pair<int32_t, int32_t>>& ioReceived) : mReceived(ioReceived) {}
        void OnHostNotification(int32_t inKind, const void* inPayload, size_t inSize) override
        {
            int32_t value = 0;
            if (inPayload != nullptr && inSize == sizeof(value))
                std::memcpy(&value, inPayload, sizeof(value));
            mReceived.emplace_back(inKind, value);
        }
    } receiver(received);
    controller.SetListener(&receiver);
    received.clear(); // what was kept at set-up
    EXPECT_TRUE(popup.mButtonAction());
    EXPECT_EQ(received, (std::vector<std::pair<int32_t, int32_t>>{{17, 22050}, {18, 192000}}));
    controller.ClearListener();
}

TEST(ControllerAudioPath, BlockSizeAndFadeStepsFollowTheSetUp)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    // The host's largest block is no promise of its blocks: the engines are given no fixed size.
    ASSERT_EQ(host.SetUp(48000.0, 4095), kResultOk);
    EXPECT_EQ(host.Manager().GetHostBlockSize(), std::nullopt);
    EXPECT_FLOAT_EQ(host.Controller().GetTransitionRecord().mFastStep, static_cast<float>(200.00000447 / 48000.0));
    EXPECT_FLOAT_EQ(host.Controller().GetTransitionRecord().mSlowStep, static_cast<float>(0.5 / 48000.0));
    ASSERT_EQ(host.SetUp(48000.0, 4096), kResultOk);
    EXPECT_EQ(host.Manager().GetHostBlockSize(), std::nullopt);
    EXPECT_EQ(host.Controller().GetPlugInsMixer()->GetSampleRate(), 48000.0f);

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    Vst::SpeakerArrangement none = 0;
    EngineController& controller = host.Controller();
    EXPECT_EQ(controller.setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    EXPECT_EQ(controller.setBusArrangements(nullptr, 0, &stereo, 1), kResultOk);
    EXPECT_EQ(controller.setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(controller.setBusArrangements(&stereo, 1, &none, 1), kResultFalse);
}

// The set-up logs under its own name and place: where it starts, a sample size it refuses, a
// controller without its mixer (terminated).
TEST(ControllerAudioPath, TheSetUpLogsWhereItRuns)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.InitResult());
    EngineController& controller = host.Controller();
    LogCapture log;
    CLog::GetInstance().SetCategoryLevel("init", CLog::kNotice);
    const auto located = [&]
    {
        std::vector<std::string> lines;
        for (const std::string& message : log.Messages())
            if (const size_t at = message.find(" [setupProcessing] "); at != std::string::npos)
                lines.push_back(message.substr(0, message.find(':')) + message.substr(at));
        log.Clear();
        return lines;
    };
    const std::string where = "BaseControllerProcessing.cpp [setupProcessing] ";

    ASSERT_EQ(host.SetUp(48000.0), kResultOk);
    EXPECT_EQ(located(), std::vector<std::string>{where});
    Vst::ProcessSetup doubles{Vst::kRealtime, Vst::kSample64, 512, 48000.0};
    EXPECT_EQ(controller.setupProcessing(doubles), kResultFalse);
    EXPECT_EQ(located(), (std::vector<std::string>{where, where + "AudioEffect::setupProcessing failed "}));
    ASSERT_EQ(controller.terminate(), kResultOk);
    EXPECT_EQ(host.SetUp(48000.0), kResultOk);
    EXPECT_EQ(located(), (std::vector<std::string>{where, where + "No plugin mixer at this stage "}));
}

// --- The process call ----------------------------------------------------------------------------

TEST(ControllerSafetyClip, PassesTheKneeAndBendsAboveIt)
{
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 0.0f},         {1.0f, 1.0f},     {2.0f, 2.0f},       {-2.5f, -2.5f},           {2.5118864f, 2.5118864f},
        {3.0f, 2.95946f},     {4.0f, 3.62318f}, {-3.0f, -2.95946f}, {5.4502573f, 3.9810717f}, {-6.0f, -3.9810717f},
        {100.0f, 3.9810717f},
    };
    for (const auto& [in, out] : cases)
        EXPECT_NEAR(SafetyClip::Apply(in), out, 1e-5f) << in;
    // The curve joins the line at the knee and the ceiling without a step.
    EXPECT_NEAR(SafetyClip::Apply(2.5119f), 2.5119f, 1e-4f);
    EXPECT_NEAR(SafetyClip::Apply(5.45f), 3.9810717f, 1e-4f);
}

// The channel pass checks a whole block before it touches one sample: a single sample over the knee
// or not finite, wherever it lies (the vector steps' first lane, last lane or the scalar tail), still
// goes through the curve or silences the channel from there, and a block at or under the knee comes
// back bit for bit.
TEST(ControllerSafetyClip, OneSampleAnywhereInABlockIsCaught)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float aboveKnee = std::nextafter(SafetyClip::kKnee, 10.0f);
    const std::vector<float> oddSamples = {3.0f, -6.0f, aboveKnee, -aboveKnee, nan, inf, -inf};
    for (const int32_t count : {1, 3, 4, 5, 8, 17, 64, 65})
    {
        // Quiet samples up to the knee itself, both signs.
        std::vector<float> quiet(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            quiet[static_cast<size_t>(i)] = i % 5 == 4 ? (i % 2 == 0 ? SafetyClip::kKnee : -SafetyClip::kKnee)
                                                       : 0.4f * static_cast<float>((i % 7) - 3);
        std::vector<float> untouched = quiet;
        EXPECT_FALSE(SafetyClip::ApplyToChannel(untouched.data(), count));
        EXPECT_EQ(std::memcmp(untouched.data(), quiet.data(), quiet.size() * sizeof(float)), 0) << count;

        for (int32_t at = 0; at < count; ++at)
            for (const float odd : oddSamples)
            {
                std::vector<float> block = quiet;
                block[static_cast<size_t>(at)] = odd;
                const bool finite = std::isfinite(odd);
                EXPECT_EQ(SafetyClip::ApplyToChannel(block.data(), count), !finite) << count << ", " << at;
                for (int32_t i = 0; i < count; ++i)
                {
                    float expected = quiet[static_cast<size_t>(i)];
                    if (i == at)
                        expected = finite ? SafetyClip::Apply(odd) : 0.0f;
                    else if (i > at && !finite)
                        expected = 0.0f;
                    ASSERT_EQ(block[static_cast<size_t>(i)], expected)
                        << "block of " << count << ", " << odd << " at " << at << ", sample " << i;
                }
            }
    }
}

class ControllerProcess : public testing::Test
{
protected:
    ControllerProcess() { EXPECT_TRUE(mHost.Start()); }

    ScopedTestMessageThread mMessageThread;
    EngineControllerHost mHost;
    EngineController& mController = mHost.Controller();
};

TEST_F(ControllerProcess, ClipsEveryOutputSample)
{
    for (int block = 0; block < 4; ++block)
    {
        mHost.Host().Start(256);
        mHost.Host().InputChannel(0, 0).assign(256, 3.0f);
        mHost.Host().InputChannel(0, 1).assign(256, -6.0f);
        ASSERT_EQ(mHost.Process(), kResultOk);
    }
    EXPECT_NEAR(mHost.Host().OutputChannel(0)[100], 2.95946f, 1e-5f);
    EXPECT_NEAR(mHost.Host().OutputChannel(1)[100], -3.9810717f, 1e-6f);
}

// An engine's NaN and infinity never reach the host: from that sample on the channel is silent to
// the end of the block, the next block sounds again, and the guard counts the block.
TEST_F(ControllerProcess, ANonFiniteSampleSilencesTheRestOfItsBlockAndIsCounted)
{
    constexpr int32_t kBlock = 256;
    const auto render = [&]
    {
        mHost.Host().Start(kBlock);
        for (int32_t channel = 0; channel < 2; ++channel)
            mHost.Host().InputChannel(0, channel).assign(kBlock, 0.5f);
        EXPECT_EQ(mHost.Process(), kResultOk);
        return std::array<std::vector<float>, 2>{
            std::vector<float>(mHost.Host().OutputChannel(0).begin(), mHost.Host().OutputChannel(0).begin() + kBlock),
            std::vector<float>(mHost.Host().OutputChannel(1).begin(), mHost.Host().OutputChannel(1).begin() + kBlock)};
    };
    render();
    render();
    mHost.Hooks().mNonFiniteSample = 10;
    mHost.Hooks().mNonFiniteBlocks = 1;
    int poisonedBlocks = 0;
    for (int block = 0; block < 4; ++block)
    {
        const auto outputs = render();
        const auto silentFrom = [](const std::vector<float>& inChannel)
        {
            const auto first =
                std::find_if(inChannel.begin(), inChannel.end(), [](float inSample) { return inSample != 0.5f; });
            return first - inChannel.begin();
        };
        const auto left = silentFrom(outputs[0]);
        for (const std::vector<float>& channel : outputs)
        {
            for (size_t i = 0; i < channel.size(); ++i)
                ASSERT_TRUE(std::isfinite(channel[i])) << "block " << block << ", sample " << i;
            const auto from = silentFrom(channel);
            EXPECT_EQ(from, left) << "both channels went silent at the same sample";
            EXPECT_TRUE(
                std::all_of(channel.begin() + from, channel.end(), [](float inSample) { return inSample == 0.0f; }))
                << "block " << block;
        }
        poisonedBlocks += left < kBlock ? 1 : 0;
    }
    EXPECT_EQ(poisonedBlocks, 1);
    EXPECT_EQ(mController.GetNonFiniteOutputBlocks(), 1u);
}

TEST_F(ControllerProcess, AnInPlaceInputReachesTheEnginesIntact)
{
    Vst::ProcessData& data = mHost.Host().Data();
    Vst::AudioBusBuffers& input = data.inputs[0];
    float** hostInputs = input.channelBuffers32;
    // The host hands the output buffers as the input.
    input.channelBuffers32 = data.outputs[0].channelBuffers32;
    float** shared = input.channelBuffers32;
    constexpr int32_t kBlock = 256;
    const uint32_t lag = mHost.Manager().GetSlots()[0].mHandler->GetInfo().mBlockSize;
    for (int block = 0; block < 4; ++block)
    {
        mHost.Host().Start(kBlock);
        const float value = 0.01f * static_cast<float>(block + 1);
        for (int32_t channel = 0; channel < 2; ++channel)
            std::fill_n(shared[channel], kBlock, value);
        ASSERT_EQ(mHost.Process(), kResultOk);
        EXPECT_EQ(input.channelBuffers32, shared) << "the host's own pointer array is back";
        if (block == 0)
            continue;
        // The engines heard this block's input, one engine block late.
        const float previous = 0.01f * static_cast<float>(block);
        EXPECT_FLOAT_EQ(shared[0][lag - 1], previous);
        EXPECT_FLOAT_EQ(shared[0][lag], value);
        EXPECT_FLOAT_EQ(shared[1][kBlock - 1], value);
    }
    input.channelBuffers32 = hostInputs;
}

// A block whose output bus brings no channel array is silent: the engines write nothing, not into
// the buffers the host gave the block before, which it may already use for something else; the
// next block with its channels sounds again.
TEST_F(ControllerProcess, AnOutputBusWithoutChannelsLeavesTheLastBlocksBuffersAlone)
{
    Vst::AudioBusBuffers& output = mHost.Host().Data().outputs[0];
    float** hostOutputs = output.channelBuffers32;
    constexpr int32_t kBlock = 256;
    constexpr float kInput = 0.25f;
    constexpr float kElsewhere = 5.0f;
    const auto play = [&]
    {
        mHost.Host().Start(kBlock);
        for (int32_t channel = 0; channel < 2; ++channel)
            mHost.Host().InputChannel(0, channel).assign(kBlock, kInput);
        return mHost.Process();
    };
    for (int block = 0; block < 2; ++block)
        ASSERT_EQ(play(), kResultOk);
    ASSERT_FLOAT_EQ(hostOutputs[0][kBlock - 1], kInput) << "the engines play the input";

    for (int block = 0; block < 2; ++block)
    {
        // The host hands the last block's buffers on, and this block's bus without them.
        for (int32_t channel = 0; channel < 2; ++channel)
            std::fill_n(hostOutputs[channel], kBlock, kElsewhere);
        output.channelBuffers32 = nullptr;
        const Steinberg::tresult result = play();
        output.channelBuffers32 = hostOutputs;
        EXPECT_EQ(result, kResultOk);
        for (int32_t channel = 0; channel < 2; ++channel)
            EXPECT_TRUE(std::all_of(hostOutputs[channel], hostOutputs[channel] + kBlock,
                                    [](float inSample) { return inSample == kElsewhere; }))
                << "block " << block << ", channel " << channel;
    }
    ASSERT_EQ(play(), kResultOk);
    EXPECT_FLOAT_EQ(hostOutputs[0][kBlock - 1], kInput);
    EXPECT_FLOAT_EQ(hostOutputs[1][kBlock - 1], kInput);
}

TEST_F(ControllerProcess, ANoteSoundsWhereTheProbePredicts)
{
    const ParamId probe = EngineControllerHost::Id("Probe");
    const ParamId midiEvent = EngineControllerHost::Id("MidiEvent");
    RecordingParamListener listener;
    mController.RegisterController(midiEvent, &listener);
    const uint32_t lag = mHost.Manager().GetSlots()[0].mHandler->GetInfo().mBlockSize;
    constexpr int32_t kBlock = 256;
    constexpr int32_t kOffset = 37;
    std::vector<float> left;
    for (int block = 0; block < 3; ++block)
    {
        mHost.Host().Start(kBlock);
        if (block == 0)
            mHost.Host().Changes().Add(probe, 0, 1.0);
        if (block == 1)
            mHost.Host().Input().AddNoteOn(0, 60, 1.0f, kOffset);
        ASSERT_EQ(mHost.Process(), kResultOk);
        left.insert(left.end(), mHost.Host().OutputChannel(0).begin(), mHost.Host().OutputChannel(0).begin() + kBlock);
    }
    const size_t expected = static_cast<size_t>(kBlock + kOffset) + lag;
    ASSERT_LT(expected, left.size());
    EXPECT_EQ(left[expected], 1.0f);
    for (size_t i = 0; i < left.size(); ++i)
        if (i != expected)
        {
            ASSERT_EQ(left[i], 0.0f) << i;
        }

    // The note becomes "MidiEvent" on the message thread, not on the audio thread.
    EXPECT_TRUE(listener.mChanges.empty());
    mController.UpdateFromEngineOutputs();
    ASSERT_EQ(listener.mChanges.size(), 1u);
    EXPECT_EQ(listener.mChanges[0].mValue, 1.0f);
    EXPECT_EQ(listener.mChanges[0].mSource, ChangeSource::kMidiCcAfterTakeover);
}

// A state being restored goes the way of a preset load: the engines keep sounding (and take the
// host's notes and releases) until the load's fade takes them down.
TEST_F(ControllerProcess, SilentBeforeInitialisationButNotWhileAStateIsRestored)
{
    const auto renderInput = [&]
    {
        for (int block = 0; block < 3; ++block)
        {
            mHost.Host().Start(256);
            mHost.Host().InputChannel(0, 0).assign(256, 0.5f);
            EXPECT_EQ(mHost.Process(), kResultOk);
        }
        return mHost.Host().OutputChannel(0)[200];
    };
    EXPECT_EQ(renderInput(), 0.5f);
    mController.mStateRestore = true;
    EXPECT_EQ(renderInput(), 0.5f);
    mController.mStateRestore = false;
    mController.mInitialized = 0;
    EXPECT_EQ(renderInput(), 0.0f);
}

// The engines get normalised values; a continuous and a discrete parameter set by the host must
// both reach the sound. One note is rendered with the defaults, then again after each change.
TEST_F(ControllerProcess, TheHostsContinuousAndDiscreteChangesReachTheSound)
{
    constexpr int32_t kBlock = 256;
    const auto renderNote = [&](ParamId inChanged, double inValue)
    {
        std::vector<float> left;
        for (int block = 0; block < 24; ++block)
        {
            mHost.Host().Start(kBlock);
            if (block == 0 && inChanged != kNoParamId)
                mHost.Host().Changes().Add(inChanged, 0, inValue);
            if (block == 1)
                mHost.Host().Input().AddNoteOn(0, 60, 1.0f, 0);
            if (block == 12)
                mHost.Host().Input().AddNoteOff(0, 60, 0.0f, 0);
            EXPECT_EQ(mHost.Process(), kResultOk);
            const std::vector<float>& out = mHost.Host().OutputChannel(0);
            left.insert(left.end(), out.begin(), out.begin() + kBlock);
        }
        return left;
    };
    const auto distance = [](const std::vector<float>& inA, const std::vector<float>& inB)
    {
        double sum = 0.0;
        for (size_t i = 0; i < inA.size(); ++i)
            sum += std::abs(inA[i] - inB[i]);
        return sum / static_cast<double>(inA.size());
    };
    const ParamId cutoff = EngineControllerHost::Id("Cutoff");
    const ParamId wave = EngineControllerHost::Id("Wave");

    const std::vector<float> plain = renderNote(kNoParamId, 0.0);
    EXPECT_LT(distance(renderNote(kNoParamId, 0.0), plain), 1e-6) << "the same note renders the same";
    // 0.01 is about 220 Hz: most of a 262 Hz sine goes.
    EXPECT_GT(distance(renderNote(cutoff, 0.01), plain), 0.05) << "Cutoff";
    renderNote(cutoff, 1.0);
    // Item 1 of Sine, Square, Noise.
    EXPECT_GT(distance(renderNote(wave, 0.5), plain), 0.05) << "Wave";
}

TEST_F(ControllerProcess, ABlockWithoutSamplesStillDeliversTheHostsChanges)
{
    const ParamId volume = EngineControllerHost::Id("Volume");
    mHost.Host().Start(0);
    mHost.Host().Changes().Add(volume, 0, 0.25);
    const auto before = mHost.Hooks().mCalls[static_cast<size_t>(TestEngine::Op::SetParameterValue)].load();
    ASSERT_EQ(mHost.Process(), kResultOk);
    EXPECT_GT(mHost.Hooks().mCalls[static_cast<size_t>(TestEngine::Op::SetParameterValue)].load(), before);
    EXPECT_FLOAT_EQ(mHost.Hooks().mLastParamValue.load(), 0.25f);
}

// A host's flush or transport stop may send the release of a held note in a block that plays
// nothing: without samples, or without the output bus. The note still ends, its release starting
// with the next block that plays (at its start, after the engine block every note waits).
TEST_F(ControllerProcess, AReleaseInABlockThatPlaysNothingEndsTheNote)
{
    struct Case
    {
        const char* mName;
        int32_t mSamples;
        bool mOutputBus;
    };
    constexpr int32_t kBlock = 256;
    const uint32_t lag = mHost.Manager().GetSlots()[0].mHandler->GetInfo().mBlockSize;
    Vst::ProcessData& data = mHost.Host().Data();
    const auto peak = [&](size_t inFrom, size_t inTo)
    {
        const std::vector<float>& left = mHost.Host().OutputChannel(0);
        float level = 0.0f;
        for (size_t i = inFrom; i < inTo; ++i)
            level = std::max(level, std::abs(left[i]));
        return level;
    };
    const auto play = [&]
    {
        mHost.Host().Start(kBlock);
        EXPECT_EQ(mHost.Process(), kResultOk);
    };
    for (const Case& row : {Case{"no samples", 0, true}, Case{"no output bus", kBlock, false}})
    {
        SCOPED_TRACE(row.mName);
        mHost.Host().Start(kBlock);
        mHost.Host().Input().AddNoteOn(0, 60, 1.0f, 0);
        ASSERT_EQ(mHost.Process(), kResultOk);
        for (int block = 0; block < 4; ++block)
            play();
        ASSERT_GT(peak(0, kBlock), 0.1f) << "the note sounds";

        mHost.Host().Start(row.mSamples);
        mHost.Host().Input().AddNoteOff(0, 60, 0.0f, 0);
        const int32_t outputs = data.numOutputs;
        if (!row.mOutputBus)
            data.numOutputs = 0;
        const Steinberg::tresult result = mHost.Process();
        data.numOutputs = outputs;
        ASSERT_EQ(result, kResultOk);

        play();
        EXPECT_GT(peak(0, lag), 0.1f) << "the release starts after the engine block";
        // The release (20 ms, 960 samples) is over well within ten blocks.
        for (int block = 0; block < 9; ++block)
            play();
        EXPECT_EQ(peak(0, kBlock), 0.0f) << "the note ended";
    }
}

// A change in a block without samples comes after the automation of the blocks before it: the engine
// keeps it, whatever the engine block still held of that automation (the engine blocks are 64
// samples; the host's blocks end inside one, or on its end).
TEST_F(ControllerProcess, AChangeWithoutSamplesOutlastsTheAutomationBeforeIt)
{
    const ParamId volume = EngineControllerHost::Id("Volume");
    for (const int32_t size : {32, 64, 100, 128, 300})
    {
        mHost.Host().Start(size);
        mHost.Host().Changes().Add(volume, 0, 0.5);
        mHost.Host().Changes().Add(volume, size - 1, 0.8);
        ASSERT_EQ(mHost.Process(), kResultOk);
        mHost.Host().Start(0);
        mHost.Host().Changes().Add(volume, 0, 0.25);
        ASSERT_EQ(mHost.Process(), kResultOk);
        EXPECT_FLOAT_EQ(mHost.Hooks().mLastParamValue.load(), 0.25f) << size;
        for (int block = 0; block < 3; ++block)
        {
            mHost.Host().Start(size);
            ASSERT_EQ(mHost.Process(), kResultOk);
        }
        EXPECT_FLOAT_EQ(mHost.Hooks().mLastParamValue.load(), 0.25f) << size << ": three blocks later";
    }
}

// A host's volume step at one sample, in blocks of any size: the sound stays as without it up to the
// start of one engine block and is exactly at the new level from there on (the test engine takes an
// engine block's values at its first sample). That engine block holds the step or follows the one
// that does, and is heard one engine block (the latency) later: never before the step's own sample,
// never a second engine block late.
TEST_F(ControllerProcess, AVolumeStepIsHeardAtItsEngineBlockOneBlockLater)
{
    const ParamId volume = EngineControllerHost::Id("Volume");
    const int32_t lag = static_cast<int32_t>(mHost.Manager().GetSlots()[0].mHandler->GetInfo().mBlockSize);
    ASSERT_EQ(lag, 64);
    // Each render is a whole number of engine blocks, ending in silence, so that the next starts as this one did.
    constexpr int32_t kLength = 8192;
    constexpr int32_t kNoteOff = 4000;
    const auto render = [&](const std::vector<int32_t>& inBlocks, std::optional<int32_t> inStepAt)
    {
        std::vector<float> left;
        for (size_t index = 0; static_cast<int32_t>(left.size()) < kLength; ++index)
        {
            const auto start = static_cast<int32_t>(left.size());
            const int32_t block = std::min(inBlocks[index % inBlocks.size()], kLength - start);
            mHost.Host().Start(block);
            if (start == 0)
            {
                mHost.Host().Changes().Add(volume, 0, 0.8);
                mHost.Host().Input().AddNoteOn(0, 60, 1.0f, 0);
            }
            if (inStepAt && *inStepAt >= start && *inStepAt < start + block)
            {
                const int32_t at = *inStepAt - start;
                if (at > 0)
                    mHost.Host().Changes().Add(volume, at - 1, 0.8);
                mHost.Host().Changes().Add(volume, at, 0.4);
            }
            if (kNoteOff >= start && kNoteOff < start + block)
                mHost.Host().Input().AddNoteOff(0, 60, 0.0f, kNoteOff - start);
            EXPECT_EQ(mHost.Process(), kResultOk);
            const std::vector<float>& out = mHost.Host().OutputChannel(0);
            left.insert(left.end(), out.begin(), out.begin() + block);
        }
        return left;
    };

    const std::vector<std::vector<int32_t>> patterns = {{64}, {32}, {100}, {333}, {1000, 7, 61}, {4096}};
    for (const int32_t stepAt : {1500, 1504, 1536, 2047})
        for (const std::vector<int32_t>& blocks : patterns)
        {
            SCOPED_TRACE("step at " + std::to_string(stepAt) + ", blocks of " + std::to_string(blocks[0]));
            const std::vector<float> plain = render(blocks, std::nullopt);
            const std::vector<float> stepped = render(blocks, stepAt);
            ASSERT_EQ(plain.size(), stepped.size());
            const auto changed =
                static_cast<int32_t>(std::mismatch(plain.begin(), plain.end(), stepped.begin()).first - plain.begin());
            ASSERT_GT(std::abs(plain[static_cast<size_t>(changed)]), 0.01f) << "the note sounds at the change";
            EXPECT_EQ(changed % lag, 0) << changed;
            EXPECT_GT(changed, stepAt) << "not before the step's sample";
            EXPECT_LT(changed, stepAt + 2 * lag);
            for (int32_t t = changed; t < kNoteOff; ++t)
                ASSERT_NEAR(stepped[static_cast<size_t>(t)], 0.5f * plain[static_cast<size_t>(t)], 1e-6f) << t;
        }
}

// A host rendering in blocks longer than the mixer takes (an offline bounce) hears what it hears in
// short blocks: the notes where they are, the automation's ramp across the cuts, and the releases.
TEST(ControllerAudioPath, ABlockOfTenThousandSoundsAsInBlocksOf512)
{
    ScopedTestMessageThread messageThread;
    EngineControllerOptions options;
    options.mHostBlockSamples = 10000;
    EngineControllerHost host(options);
    ASSERT_TRUE(host.Start());
    constexpr int32_t kLong = 10000;
    constexpr int32_t kTail = 4096;
    const ParamId volume = EngineControllerHost::Id("Volume");
    struct Note
    {
        int32_t mOn;
        int32_t mOff;
        int16_t mPitch;
    };
    // In the block's second and third pieces of 4,096.
    const std::vector<Note> notes = {{4200, 6000, 60}, {7000, 9000, 67}, {8300, 9500, 72}};
    const auto ramp = [](int32_t inAt) { return 0.2 + 0.7 * static_cast<double>(inAt) / (kLong - 1.0); };
    // The host's long block (or its blocks of inBlock), then a tail in blocks of 512.
    const auto render = [&](int32_t inBlock)
    {
        EXPECT_EQ(host.SetUp(48000.0, kLong), kResultOk);
        std::array<std::vector<float>, 2> out;
        for (int32_t start = 0; start < kLong + kTail;)
        {
            const int32_t block = start < kLong ? std::min(inBlock, kLong - start) : 512;
            HostBlock& hostBlock = host.Host();
            hostBlock.Start(block);
            if (start < kLong)
            {
                hostBlock.Changes().Add(volume, 0, ramp(start));
                hostBlock.Changes().Add(volume, block - 1, ramp(start + block - 1));
            }
            for (const Note& note : notes)
            {
                if (note.mOn >= start && note.mOn < start + block)
                    hostBlock.Input().AddNoteOn(0, note.mPitch, 0.8f, note.mOn - start);
                if (note.mOff >= start && note.mOff < start + block)
                    hostBlock.Input().AddNoteOff(0, note.mPitch, 0.0f, note.mOff - start);
            }
            EXPECT_EQ(host.Process(), kResultOk);
            for (size_t channel = 0; channel < 2; ++channel)
                out[channel].insert(out[channel].end(), hostBlock.OutputChannel(channel).begin(),
                                    hostBlock.OutputChannel(channel).begin() + block);
            start += block;
        }
        EXPECT_EQ(host.Bridge().GetHeldNoteCount(0), 0) << "every note-off arrived";
        return out;
    };

    const auto shortBlocks = render(512);
    const auto longBlock = render(kLong);
    for (size_t channel = 0; channel < 2; ++channel)
    {
        const std::vector<float>& heard = longBlock[channel];
        ASSERT_EQ(heard.size(), shortBlocks[channel].size());
        EXPECT_TRUE(
            std::all_of(heard.begin(), heard.begin() + notes[0].mOn, [](float inSample) { return inSample == 0.0f; }))
            << "nothing sounds before the first note";
        const auto loudest = std::max_element(heard.begin(), heard.begin() + kLong,
                                              [](float inA, float inB) { return std::abs(inA) < std::abs(inB); });
        EXPECT_GT(std::abs(*loudest), 0.1f) << "the long block is heard";
        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_NEAR(heard[i], shortBlocks[channel][i], 1e-5f) << "channel " << channel << ", sample " << i;
        EXPECT_TRUE(std::all_of(heard.end() - 512, heard.end(), [](float inSample) { return inSample == 0.0f; }))
            << "no note hangs";
    }
}

// --- Engine swaps and fades, with the record set as the mixer leaves it --------------------------

class ControllerSwaps : public testing::Test
{
protected:
    ControllerSwaps()
    {
        EXPECT_TRUE(mHost.InitResult());
        EXPECT_EQ(mHost.Manager().GetSlotCount(), 3u);
        mHost.ApplyFirstState();
        EXPECT_EQ(mHost.SetUp(48000.0), kResultOk);
        // Presets change engines with both playing.
        mHost.Manager().SetCacheSettings({}, 0, Record::kPlayBoth, false);
    }

    void Block(int32_t inSamples)
    {
        mHost.Host().Start(inSamples);
        ASSERT_EQ(mHost.Process(), kResultOk);
    }

    ScopedTestMessageThread mMessageThread;
    EngineControllerHost mHost{ThreeSlotControllerOptions()};
    EngineController& mController = mHost.Controller();
    Record& mRecord = mController.mTransition;
};

TEST_F(ControllerSwaps, ASwapWaitsWhileASlotStillPlaysBothEngines)
{
    mRecord.mState[0] = Record::kBothRun;
    mController.mSlotTables.Live()[1].swapState = 1;

    Block(64);
    EXPECT_EQ(mRecord.mFadeKind[0], Record::kFastFade) << "slot 0 fades out first, quickly";
    EXPECT_EQ(mController.mSlotTables.Live()[0].fadeState.load(), 2);
    EXPECT_NEAR(mRecord.mGain[0], 1.0f - 64.0f * 200.0f / 48000.0f, 1e-4f);
    EXPECT_EQ(mController.mSlotTables.Live()[1].swapState.load(), 1) << "the swap waits";
    EXPECT_FALSE(mRecord.mSwapped[1]);

    // 5 ms at 48 kHz: 240 samples in all.
    Block(128);
    Block(64);
    EXPECT_EQ(mController.mSlotTables.Live()[0].fadeState.load(), 3);
    EXPECT_EQ(mRecord.mState, (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(mController.mSlotTables.Live()[1].swapState.load(), 1) << "the waiting request survives the fade's end";

    Block(64);
    EXPECT_TRUE(mRecord.mSwapped[1]) << "now the swap happens";
    EXPECT_EQ(mRecord.mKind, Record::kPlayBoth);
    EXPECT_TRUE(mHost.Manager().GetProcessLock(1).IsRequested());
    EXPECT_EQ(mController.mSlotTables.Live()[1].swapState.load(), 2);
    EXPECT_EQ(mRecord.mState[1], Record::kSecondRuns);
    EXPECT_EQ(mController.mSlotTables.Live()[0].swapState.load(), 3) << "slot 0's fade ended its transition";
    mHost.Manager().GetProcessLock(1).SetRequest(false);
}

TEST_F(ControllerSwaps, ASwapOfSlotZeroExchangesTheEnginesAndHoldsTheNewOne)
{
    auto& current = mHost.Manager().GetSlots()[0];
    auto& next = mHost.Manager().GetPendingSlots()[0];
    PlugInHandler* playing = current.mHandler.get();
    ASSERT_TRUE(mHost.Manager().PutProcessorInstanceInSlot(next, 0, EngineControllerHost::kKey));
    PlugInHandler* prepared = next.mHandler.get();
    mController.mSlotTables.Live()[0].currentInstrumentId = 13;
    mController.mSlotTables.Live()[0].swapState = 1;

    Block(64);
    EXPECT_EQ(current.mHandler.get(), prepared);
    EXPECT_EQ(next.mHandler.get(), playing);
    EXPECT_TRUE(mRecord.mSwapped[0]);
    EXPECT_EQ(mController.mSlotTables.Live()[0].previousInstrumentId, 13);
    EXPECT_TRUE(mHost.Manager().GetProcessLock(0).IsRequested()) << "the new engine waits for the preset step";
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(mController.mSlotTables.Live()[slot].swapState.load(), 2) << slot;
    mHost.Manager().GetProcessLock(0).SetRequest(false);
}

// Another thread holds the slot's swap guard for a moment (a load placing the next engine, the spare
// engines handed back): the swap waits for a block in which the guard is free, and the slot never
// loses its engine to the empty spare record.
TEST_F(ControllerSwaps, ASwapWaitsWhileAnotherThreadHoldsTheSwapGuard)
{
    auto& current = mHost.Manager().GetSlots()[0];
    auto& next = mHost.Manager().GetPendingSlots()[0];
    PlugInHandler* playing = current.mHandler.get();
    ASSERT_NE(playing, nullptr);
    ASSERT_TRUE(mHost.Manager().PutProcessorInstanceInSlot(next, 0, EngineControllerHost::kKey));
    PlugInHandler* prepared = next.mHandler.get();
    mController.mSlotTables.Live()[0].currentInstrumentId = 13;
    mController.mSlotTables.Live()[0].requestedInstrumentId = 13;
    mController.mSlotTables.Live()[0].swapState = 1;

    {
        const OtherThreadSlotLock held(mHost.Manager().GetSwapLock(0));
        Block(64);
        EXPECT_EQ(current.mHandler.get(), playing) << "the slot keeps its engine";
        EXPECT_EQ(next.mHandler.get(), prepared);
        EXPECT_FALSE(mHost.Manager().GetPreloadedSlots()[0].HasEngine()) << "the spare record is not touched";
        EXPECT_FALSE(mRecord.mSwapped[0]);
        EXPECT_EQ(mController.mSlotTables.Live()[0].swapState.load(), 1) << "the swap waits";
        EXPECT_EQ(mRecord.mState[0], Record::kCurrentRuns);
    }

    Block(64);
    EXPECT_EQ(current.mHandler.get(), prepared) << "now the swap happens";
    EXPECT_EQ(next.mHandler.get(), playing);
    EXPECT_TRUE(mRecord.mSwapped[0]);
    EXPECT_EQ(mController.mSlotTables.Live()[0].swapState.load(), 2);
    mHost.Manager().GetProcessLock(0).SetRequest(false);

    // A part whose last swap is still new: its next request waits for the guard as well.
    auto& partCurrent = mHost.Manager().GetSlots()[1];
    auto& partSpare = mHost.Manager().GetPreloadedSlots()[1];
    PlugInHandler* partEngine = partCurrent.mHandler.get();
    mRecord.mState[1] = Record::kSecondRuns;
    mController.mSlotTables.Live()[1].swapState = 1;
    {
        const OtherThreadSlotLock held(mHost.Manager().GetSwapLock(1));
        Block(64);
        EXPECT_EQ(partCurrent.mHandler.get(), partEngine);
        EXPECT_FALSE(partSpare.HasEngine());
        EXPECT_EQ(mController.mSlotTables.Live()[1].swapState.load(), 1) << "the part's request waits";
    }
    Block(64);
    EXPECT_EQ(mController.mSlotTables.Live()[1].swapState.load(), 2) << "then it is taken";
    mHost.Manager().GetProcessLock(1).SetRequest(false);
}

// At the end of slot 0's fade the engine it took over from lets the pre-processor go, only while no
// other thread holds the slot's swap guard: that thread is placing the next engine in the record (a load
// during the fade) or unloading this one, and may have destroyed it already.
TEST_F(ControllerSwaps, TheFadesEndHandsTheOutgoingEngineOverOnlyUnderItsSwapGuard)
{
    auto& next = mHost.Manager().GetPendingSlots()[0];
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held ? "another thread holds the swap guard" : "the swap guard is free");
        auto recorder = std::make_unique<PreProcessorHandOvers>();
        const PreProcessorHandOvers& outgoing = *recorder;
        next.mHandler = std::move(recorder);
        mRecord.mState = {Record::kBothRun, Record::kCurrentRuns, Record::kCurrentRuns};
        mRecord.mFadeKind[0] = Record::kFastFade;
        mRecord.mGain[0] = 0.01f;
        mController.mSlotTables.Live()[0].fadeState = SlotRecord::kFading;
        mController.mSlotTables.Live()[0].swapState = SlotRecord::kSwapped;
        {
            std::optional<OtherThreadSlotLock> guard;
            if (held)
                guard.emplace(mHost.Manager().GetSwapLock(0));
            Block(64);
            EXPECT_EQ(mHost.Manager().GetSwapLock(0).GetValue(),
                      held ? SlotLockWord::kOtherThread : SlotLockWord::kFree);
        }
        EXPECT_EQ(mController.mSlotTables.Live()[0].fadeState.load(), SlotRecord::kFadedOut);
        EXPECT_EQ(mRecord.mState, (std::array<int32_t, 3>{0, 0, 0})) << "the transition ends all the same";
        EXPECT_EQ(mController.mSlotTables.Live()[0].swapState.load(), SlotRecord::kSwapFinished);
        EXPECT_EQ(outgoing.mDrives, 0);
        EXPECT_EQ(outgoing.mLetsGo, held ? 0 : 1);
        next.Clear();
    }
}

// Both engines play from the first note after the swap; until then the outgoing engine still takes
// the notes. What it holds when both start is what it still waits for: notes released before leave
// nothing to wait for, a key pressed before keeps the slow fade off until its release. The fade
// then ends the swap within its two seconds.
TEST_F(ControllerSwaps, PlayingBothWaitsForWhatTheOutgoingEngineHoldsWhenBothStart)
{
    struct Case
    {
        const char* mName;
        std::vector<int16_t> mHeldAtSwap;
        std::vector<int16_t> mPressedBefore; // after the swap, while the new engines wait
        std::vector<int16_t> mReleasedBefore;
        int32_t mHeldWhenBothStart;
    };
    const Case cases[] = {
        {"a chord released before the next note", {60, 64, 67}, {}, {60, 64, 67}, 0},
        {"a key pressed before the next note", {}, {64}, {}, 1},
        {"one released, another pressed", {60}, {64}, {60}, 1},
    };
    constexpr int32_t kBlock = 256;
    constexpr int16_t kNextNote = 62;
    const auto play = [&](const std::vector<int16_t>& inOn, const std::vector<int16_t>& inOff)
    {
        mHost.Host().Start(kBlock);
        for (const int16_t note : inOn)
            mHost.Host().Input().AddNoteOn(0, note, 0.8f, 0);
        for (const int16_t note : inOff)
            mHost.Host().Input().AddNoteOff(0, note, 0.0f, 0);
        ASSERT_EQ(mHost.Process(), kResultOk);
    };
    const auto runFor = [&](double inSeconds)
    {
        for (int block = 0; block < static_cast<int>(inSeconds * 48000.0 / kBlock); ++block)
            play({}, {});
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        play(c.mHeldAtSwap, {});
        for (uint32_t slot = 0; slot < 3; ++slot)
        {
            auto& next = mHost.Manager().GetPendingSlots()[slot];
            next.Clear();
            ASSERT_TRUE(mHost.Manager().PutProcessorInstanceInSlot(next, 0, EngineControllerHost::kKey));
            mController.mSlotTables.Live()[slot].swapState = SlotRecord::kSwapRequested;
        }
        play({}, {});
        ASSERT_EQ(mRecord.mState[0], Record::kSecondRuns);
        ASSERT_TRUE(mHost.Manager().GetProcessLock(0).IsRequested());

        play(c.mPressedBefore, c.mReleasedBefore);
        ASSERT_EQ(mRecord.mState[0], Record::kSecondRuns) << "the new engines still wait";
        for (uint32_t slot = 0; slot < 3; ++slot)
            mHost.Manager().GetProcessLock(slot).SetRequest(false);
        play({kNextNote}, {});
        ASSERT_EQ(mRecord.mState[0], Record::kBothRun);
        EXPECT_EQ(mRecord.mHeldNoteCount, c.mHeldWhenBothStart);

        play({}, {});
        if (c.mHeldWhenBothStart != 0)
        {
            runFor(0.5);
            EXPECT_EQ(mRecord.mFadeKind[0], Record::kNoFade) << "a key of the outgoing engine is still down";
            EXPECT_EQ(mRecord.mState[0], Record::kBothRun);
            play({}, c.mPressedBefore);
        }
        EXPECT_EQ(mRecord.mFadeKind[0], Record::kSlowFade);

        runFor(2.2);
        EXPECT_EQ(mRecord.mState, (std::array<int32_t, 3>{0, 0, 0}));
        EXPECT_EQ(mRecord.mFadeKind[0], Record::kNoFade);
        for (uint32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(mController.mSlotTables.Live()[slot].swapState.load(), SlotRecord::kSwapFinished) << slot;
        play({}, {kNextNote});
        if (HasFailure())
            return;
    }
}

// A second load before the first one's transition switched over: its engine waits in the next
// record as every load's does, and the new swap brings it in; the first load's engine becomes the
// outgoing one. A slot is never left with the empty spare record.
TEST_F(ControllerSwaps, ASwapRequestedWhileTheLastOneIsStillNewBringsTheNextEngineIn)
{
    PlugInsManager& engines = mHost.Manager();
    auto& current = engines.GetSlots()[0];
    auto& next = engines.GetPendingSlots()[0];
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(next, 0, EngineControllerHost::kKey));
    PlugInHandler* first = next.mHandler.get();
    mController.mSlotTables.Live()[0].swapState = 1;
    Block(64);
    ASSERT_EQ(current.mHandler.get(), first);
    ASSERT_EQ(mRecord.mState[0], Record::kSecondRuns);
    engines.GetProcessLock(0).SetRequest(false);

    // The second load's engine replaces the outgoing one in the next record.
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(next, -1, EngineControllerHost::kKey));
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(next, 0, EngineControllerHost::kKey));
    PlugInHandler* second = next.mHandler.get();
    ASSERT_NE(second, first);
    mController.mSlotTables.Live()[0].swapState = 1;
    Block(64);
    EXPECT_EQ(current.mHandler.get(), second) << "the second load's engine comes in";
    EXPECT_EQ(next.mHandler.get(), first);
    EXPECT_FALSE(engines.GetPreloadedSlots()[0].HasEngine());
    EXPECT_TRUE(mRecord.mSwapped[0]);
    EXPECT_TRUE(engines.GetProcessLock(0).IsRequested()) << "it waits for its preset step";
    EXPECT_EQ(mController.mSlotTables.Live()[0].swapState.load(), 2);
    engines.GetProcessLock(0).SetRequest(false);
}

// A load's engine step asks for a fade right after its swap, while the outgoing engine still plays
// in the new one's place: the request is cancelled, and every slot keeps the engine the swap gave
// it. Only an engine waiting in a spare record is exchanged in.
TEST_F(ControllerSwaps, AFadeRequestJustAfterASwapKeepsTheSwappedEngines)
{
    PlugInsManager& engines = mHost.Manager();
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(engines.GetPendingSlots()[0], 0, EngineControllerHost::kKey));
    PlugInHandler* outgoing = engines.GetSlots()[0].mHandler.get();
    PlugInHandler* prepared = engines.GetPendingSlots()[0].mHandler.get();
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(engines.GetSlots()[1], 0, EngineControllerHost::kKey));
    PlugInHandler* part = engines.GetSlots()[1].mHandler.get();
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(engines.GetPreloadedSlots()[2], 0, EngineControllerHost::kKey));
    PlugInHandler* waiting = engines.GetPreloadedSlots()[2].mHandler.get();
    PlugInHandler* third = engines.GetSlots()[2].mHandler.get();
    mController.mSlotTables.Live()[0].swapState = 1;
    Block(64);
    ASSERT_EQ(engines.GetSlots()[0].mHandler.get(), prepared);
    ASSERT_EQ(mRecord.mState[0], Record::kSecondRuns);

    mController.mSlotTables.Live()[0].fadeState = 1;
    Block(64);
    for (uint32_t slot = 0; slot < 3; ++slot)
        EXPECT_EQ(mController.mSlotTables.Live()[slot].fadeState.load(), 0) << slot;
    EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), prepared) << "the new engine stays";
    EXPECT_EQ(engines.GetPendingSlots()[0].mHandler.get(), outgoing);
    EXPECT_FALSE(engines.GetPreloadedSlots()[0].HasEngine());
    EXPECT_EQ(engines.GetSlots()[1].mHandler.get(), part) << "a part keeps its engine";
    EXPECT_EQ(engines.GetSlots()[2].mHandler.get(), waiting) << "the waiting engine comes in";
    EXPECT_EQ(engines.GetPreloadedSlots()[2].mHandler.get(), third);
    engines.GetProcessLock(0).SetRequest(false);
}

TEST_F(ControllerSwaps, AFadeRequestFadesSlowlyOrFastAndEndsSilent)
{
    mHost.Manager().SetCacheSettings({}, 0, Record::kNoTransition, false);
    mController.mSlotTables.Live()[2].fadeState = 1;
    Block(48);
    EXPECT_EQ(mController.mSlotTables.Live()[2].fadeState.load(), 2);
    EXPECT_EQ(mRecord.mFadeKind[2], Record::kFastFade);
    EXPECT_NEAR(mRecord.mGain[2], 1.0f - 48.0f * 200.0f / 48000.0f, 1e-5f);
    Block(256);
    EXPECT_EQ(mRecord.mGain[2], 0.0f);
    EXPECT_EQ(mController.mSlotTables.Live()[2].fadeState.load(), 3);
}

// A load's fade of a slot outside a transition, whatever the kind: the slot stays silent from the
// fade's end until the load's step has run (its end writes idle), however long the step waits for a
// guard another thread holds, and then sounds again. No transition ends with it.
TEST_F(ControllerSwaps, AFadedOutSlotStaysSilentUntilItsLoadEndsWhateverTheKind)
{
    const auto loudest = [&](int inBlocks)
    {
        float level = 0.0f;
        for (int i = 0; i < inBlocks; ++i)
        {
            Block(64);
            for (size_t sample = 0; sample < 64; ++sample)
                level = std::max(level, std::fabs(mHost.Host().OutputChannel(0)[sample]));
        }
        return level;
    };
    for (const int32_t kind : {Record::kNoTransition, Record::kSwitchAtFirstNote, Record::kPlayBoth})
    {
        SCOPED_TRACE(testing::Message() << "transition kind " << kind);
        mHost.Manager().SetCacheSettings({}, 0, kind, false);
        mHost.Host().Start(256);
        mHost.Host().Input().AddNoteOn(0, 60, 0.8f, 0);
        ASSERT_EQ(mHost.Process(), kResultOk);
        const float playing = loudest(4);
        ASSERT_GT(playing, 0.1f) << "the note sounds";

        for (uint32_t slot = 0; slot < 3; ++slot)
            mController.mSlotTables.Live()[slot].fadeState = SlotRecord::kFadeRequested;
        loudest(5); // 240 samples of fade
        for (uint32_t slot = 0; slot < 3; ++slot)
        {
            EXPECT_EQ(mController.mSlotTables.Live()[slot].fadeState.load(), SlotRecord::kFadedOut) << slot;
            EXPECT_EQ(mController.mSlotTables.Live()[slot].swapState.load(), SlotRecord::kSwapIdle) << slot;
        }
        EXPECT_LT(loudest(8), 1e-4f) << "the faded slot waits silent for its load's step";

        for (uint32_t slot = 0; slot < 3; ++slot)
            mController.mSlotTables.Live()[slot].fadeState = SlotRecord::kFadeIdle;
        EXPECT_GT(loudest(2), 0.5f * playing) << "the load's end lets the slot sound again";
        mHost.Host().Start(256);
        mHost.Host().Input().AddNoteOff(0, 60, 0.0f, 0);
        ASSERT_EQ(mHost.Process(), kResultOk);
        loudest(40);
    }
}

// The load's end writes idle from the message thread at any moment, also while the mixer runs in
// the middle of a block, after that block's request pass: the slot must come back, not fade anew and
// stay silent with nobody left waiting on it. Also when the load gave up waiting during the fade.
TEST_F(ControllerSwaps, ALoadEndingWhileTheMixerRunsLeavesTheSlotSounding)
{
    struct Probe
    {
        std::atomic<int32_t>* mFadeState;
        std::atomic<bool> mArmed{false};
    } probe{&mController.mSlotTables.Live()[2].fadeState};
    mHost.Hooks().mObserverContext = &probe;
    mHost.Hooks().mObserver = [](void* inContext, const TestEngine::TraceEntry& inEntry)
    {
        auto& of = *static_cast<Probe*>(inContext);
        if (inEntry.mOp == TestEngine::Op::GetInfo || inEntry.mOp == TestEngine::Op::GetParameterInfo)
            return;
        if (of.mArmed.exchange(false))
            of.mFadeState->store(SlotRecord::kFadeIdle);
    };
    mHost.Manager().SetCacheSettings({}, 0, Record::kNoTransition, false);

    for (const int32_t fadeBlock : {256, 64})
    {
        SCOPED_TRACE(fadeBlock == 256 ? "after the fade ended" : "the load gave up during the fade");
        mController.mSlotTables.Live()[2].fadeState = SlotRecord::kFadeRequested;
        Block(48);
        Block(fadeBlock);
        EXPECT_EQ(mController.mSlotTables.Live()[2].fadeState.load(),
                  fadeBlock == 256 ? SlotRecord::kFadedOut : SlotRecord::kFading);
        probe.mArmed = true;
        Block(64);
        EXPECT_FALSE(probe.mArmed) << "the engine ran no block";
        EXPECT_EQ(mController.mSlotTables.Live()[2].fadeState.load(), SlotRecord::kFadeIdle);
        EXPECT_EQ(mRecord.mFadeKind[2], Record::kNoFade) << "the slot stays faded";
        Block(64);
        EXPECT_EQ(mController.mSlotTables.Live()[2].fadeState.load(), SlotRecord::kFadeIdle);
        EXPECT_EQ(mRecord.mFadeKind[2], Record::kNoFade);
    }
    mHost.Hooks().mObserver = nullptr;
}

// Both engines of slot 0 play while another thread holds the current one for a block (a preset's
// values going in): the host hears the outgoing engine alone, silent here without a note, and not
// what its output buffers still held from before.
TEST_F(ControllerSwaps, WhileTheCurrentEngineIsHeldTheOutgoingOneAloneIsHeard)
{
    auto& outgoing = mHost.Manager().GetPendingSlots()[0];
    ASSERT_TRUE(mHost.Manager().PutProcessorInstanceInSlot(outgoing, 0, EngineControllerHost::kKey));
    mRecord.mKind = Record::kPlayBoth;
    mRecord.mState[0] = Record::kBothRun;
    mRecord.mHeldNoteCount = 1;
    Block(64);
    ASSERT_EQ(mRecord.mState[0], Record::kBothRun);

    constexpr float kLeftOver = 0.5f;
    {
        const OtherThreadSlotLock held(mHost.Manager().GetProcessLock(0));
        for (size_t channel = 0; channel < 2; ++channel)
            std::fill_n(mHost.Host().OutputChannel(channel).begin(), 64, kLeftOver);
        Block(64);
    }
    EXPECT_FALSE(mController.GetPlugInsMixer()->GetJob(0).mActive);
    EXPECT_TRUE(mController.GetPlugInsMixer()->GetJob(3).mActive) << "the outgoing engine played";
    for (size_t channel = 0; channel < 2; ++channel)
    {
        const std::vector<float>& heard = mHost.Host().OutputChannel(channel);
        EXPECT_EQ(std::count(heard.begin(), heard.begin() + 64, 0.0f), 64) << "channel " << channel << ": " << heard[0];
    }
}

TEST_F(ControllerSwaps, DeactivationEndsEverySwap)
{
    mRecord.mState = {1, 2, 1};
    mRecord.mFadeKind = {1, 2, 0};
    mController.mSlotTables.Live()[1].fadeState = 2;
    mController.mSlotTables.Live()[2].swapState = 1;
    ASSERT_EQ(mController.setActive(true), kResultOk);
    ASSERT_EQ(mController.setActive(false), kResultOk);
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(mController.mSlotTables.Live()[slot].swapState.load(), 3) << slot;
        EXPECT_EQ(mController.mSlotTables.Live()[slot].fadeState.load(), 0) << slot;
        EXPECT_EQ(mRecord.mState[slot], 0) << slot;
        EXPECT_EQ(mRecord.mFadeKind[slot], 0) << slot;
    }
    EXPECT_FALSE(mController.GetPlugInsMixer()->IsWorkerAlive());
}

// --- The audio thread beside the message thread --------------------------------------------------

TEST(ControllerAudioThread, ProcessRunsOnItsThreadWhileTheTimerBringsTheFeedback)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.Start());
    EngineController& controller = host.Controller();
    controller.SetEditorVisible(0, true);
    const ParamId midiEvent = EngineControllerHost::Id("MidiEvent");
    const ParamId voices = EngineControllerHost::Id("VoiceCount");
    RecordingParamListener listener;
    controller.RegisterController(midiEvent, &listener);
    controller.RegisterController(voices, &listener);
    ASSERT_EQ(controller.setActive(true), kResultOk);

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 300; ++block)
            {
                host.Host().Start(256);
                if (block % 8 == 0)
                    host.Host().Input().AddNoteOn(0, static_cast<int16_t>(60 + block % 12), 1.0f, 3);
                if (host.Process() != kResultOk)
                    ++failures;
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            done = true;
        });
    // The bridge's 20 ms timer runs on this thread meanwhile.
    const bool heard = PumpMessagesUntil(
        [&]
        {
            bool midi = false;
            bool voice = false;
            for (const auto& change : listener.mChanges)
            {
                midi = midi || change.mId == midiEvent;
                voice = voice || change.mId == voices;
            }
            return done.load() && midi && voice;
        });
    audio.join();
    EXPECT_TRUE(heard);
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(controller.setActive(false), kResultOk);
}

// "MIDI Channel" is set on the message thread while the audio thread filters the host's notes by
// it; once set, only notes of the selected channel reach the engine.
TEST(ControllerAudioThread, TheMidiChannelIsSetWhileTheAudioThreadFiltersNotes)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.Start());
    EngineController& controller = host.Controller();
    const std::optional<ParamId> channel = controller.GetReservedInternalParamId(MandatoryInternal::kMidiChannel, 0);
    ASSERT_TRUE(channel.has_value());

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            for (int block = 0; block < 200; ++block)
            {
                host.Host().Start(64);
                host.Host().Input().AddNoteOn(static_cast<int16_t>(block % 16), 60, 1.0f, 0);
                host.Host().Input().AddNoteOff(static_cast<int16_t>(block % 16), 60, 0.0f, 32);
                host.Process();
            }
            done = true;
        });
    for (int i = 0; !done.load(); ++i)
        controller.SetParamValue(ChangeSource::kController, *channel, ParamValue(static_cast<float>(i % 17) / 16.0f));
    audio.join();

    // Channel 4 (0.25): a note on MIDI channel 3 sounds, one on channel 0 does not (the probe marks
    // each note-on that reaches the engine with one sample of 1).
    controller.SetParamValue(ChangeSource::kController, *channel, ParamValue(0.25f));
    int impulses = 0;
    for (int block = 0; block < 4; ++block)
    {
        host.Host().Start(256);
        if (block == 0)
            host.Host().Changes().Add(EngineControllerHost::Id("Probe"), 0, 1.0);
        if (block == 1)
        {
            host.Host().Input().AddNoteOn(0, 60, 1.0f, 5);
            host.Host().Input().AddNoteOn(3, 62, 1.0f, 9);
        }
        ASSERT_EQ(host.Process(), kResultOk);
        if (block > 0)
            impulses += static_cast<int>(
                std::count(host.Host().OutputChannel(0).begin(), host.Host().OutputChannel(0).begin() + 256, 1.0f));
    }
    EXPECT_EQ(impulses, 1);
}

TEST(ControllerAudioPath, AnInPlaceBlockBeforeAnySetUpIsNotCopied)
{
    ScopedTestMessageThread messageThread;
    EngineControllerHost host;
    ASSERT_TRUE(host.InitResult());
    Vst::ProcessData& data = host.Host().Data();
    float** hostInputs = data.inputs[0].channelBuffers32;
    data.inputs[0].channelBuffers32 = data.outputs[0].channelBuffers32;
    // No scratch was sized: the block is processed from the host's own buffers, without copying
    // past the (empty) scratch.
    host.Host().Start(512);
    EXPECT_EQ(host.Process(), kResultOk);
    EXPECT_EQ(data.inputs[0].channelBuffers32, data.outputs[0].channelBuffers32);
    data.inputs[0].channelBuffers32 = hostInputs;
}

TEST(ControllerAudioPath, OkOfANoticeThatOutlivedItsControllerOnlyCloses)
{
    ScopedTestMessageThread messageThread;
    RecordingPopup popup;
    {
        EngineControllerOptions options;
        options.mHostName = "Standalone Velmora";
        EngineControllerHost host(options);
        host.Controller().mHasBuilder = true;
        host.Controller().mPopup = &popup;
        host.Controller().mHasGuiRoot = true;
        ASSERT_EQ(host.SetUp(8000.0), kResultOk);
        ASSERT_TRUE(PumpMessagesUntil([&] { return popup.mShown > 0; }));
    }
    ASSERT_TRUE(popup.mButtonAction);
    EXPECT_TRUE(popup.mButtonAction());
}

// A block that throws goes back to the host silent, whatever it left in the outputs; the audio thread
// only counts it, and the message thread's next tick logs it once, with the first one's text.
TEST_F(ControllerSwaps, WhatTheBlockThrowsEndsItSilentWithTheHostsInputsBackAndIsToldLater)
{
    Vst::ProcessData& data = mHost.Host().Data();
    float** hostInputs = data.inputs[0].channelBuffers32;
    data.inputs[0].channelBuffers32 = data.outputs[0].channelBuffers32;
    LogCapture log;
    for (const char* failure : {"swap hook failed", "second failure"})
    {
        mController.mSwapHookThrows = failure;
        mController.mSlotTables.Live()[0].swapState = 1;
        mHost.Host().Start(64);
        for (int32_t channel = 0; channel < 2; ++channel)
            std::fill_n(data.outputs[0].channelBuffers32[channel], 64, 3.0f);
        EXPECT_EQ(mHost.Process(), kResultFalse);
        EXPECT_EQ(data.inputs[0].channelBuffers32, data.outputs[0].channelBuffers32) << "the host's array is back";
        for (int32_t channel = 0; channel < 2; ++channel)
            EXPECT_EQ(std::count(data.outputs[0].channelBuffers32[channel],
                                 data.outputs[0].channelBuffers32[channel] + 64, 0.0f),
                      64)
                << failure;
        mHost.Manager().GetProcessLock(0).SetRequest(false);
    }
    EXPECT_EQ(mController.GetFailedBlocks(), 2u);
    EXPECT_FALSE(log.Contains("Error in BaseController process")) << "nothing written on the audio thread";
    mHost.Bridge().timerCallback();
    EXPECT_TRUE(log.Contains("Error in BaseController process : swap hook failed (2 block(s) sent back silent)"));
    EXPECT_TRUE(log.Contains("assert fail  => false\nat file : BaseControllerProcessing.cpp:"))
        << "located where process caught it";
    mHost.Bridge().timerCallback();
    size_t lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("Error in BaseController process") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u) << "told once";
    data.inputs[0].channelBuffers32 = hostInputs;
}

// An engine's exception ends the host's block as one thrown around the mixer does: the block answers
// kResultFalse and is silent, whatever the host's buffers held; a run of such blocks is told once on
// the message thread, however many ticks it lasts, and then how many blocks it lost once one plays.
TEST_F(ControllerSwaps, AnEnginesExceptionFailsTheBlockAndItsRunIsToldOnce)
{
    Vst::ProcessData& data = mHost.Host().Data();
    Block(64);
    LogCapture log;
    for (int block = 0; block < 5; ++block)
    {
        mHost.Hooks().mThrowingBlocks = 1;
        mHost.Host().Start(64);
        for (int32_t channel = 0; channel < 2; ++channel)
            std::fill_n(data.outputs[0].channelBuffers32[channel], 64, 3.0f);
        EXPECT_EQ(mHost.Process(), kResultFalse) << block;
        EXPECT_EQ(mHost.Hooks().mThrowingBlocks, 0u) << "an engine ran and threw";
        for (int32_t channel = 0; channel < 2; ++channel)
            EXPECT_EQ(std::count(data.outputs[0].channelBuffers32[channel],
                                 data.outputs[0].channelBuffers32[channel] + 64, 0.0f),
                      64)
                << block;
        mHost.Bridge().timerCallback();
    }
    EXPECT_EQ(mController.GetFailedBlocks(), 5u);
    Block(64);
    mHost.Bridge().timerCallback();
    const auto count = [&](const std::string& inText)
    {
        const std::vector<std::string> lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
    };
    EXPECT_EQ(count("Error in BaseController process : TestSynth: block failed (1 block(s) sent back silent)"), 1);
    EXPECT_EQ(count("BaseController process : 4 more block(s) sent back silent before one played"), 1);
    EXPECT_EQ(count("exception in an engine"), 0) << "nothing block by block";
}

TEST(ControllerAudioPath, ActivationInsideTheAaxWrapperPulsesPanic)
{
    ScopedTestMessageThread messageThread;
    EngineControllerOptions options;
    options.mHostName = "Velmora AAX Wrapper";
    EngineControllerHost host(options);
    ASSERT_TRUE(host.Start());
    EngineController& controller = host.Controller();
    const ParamId volume = EngineControllerHost::Id("Volume");
    controller.panicParamId = static_cast<int32_t>(volume);
    RecordingParamListener listener;
    controller.RegisterController(volume, &listener);
    ASSERT_EQ(controller.setActive(true), kResultOk);
    EXPECT_EQ(listener.mChanges,
              (std::vector<RecordingParamListener::Change>{{volume, 1.0f, ChangeSource::kController},
                                                           {volume, 0.0f, ChangeSource::kController}}));
    ASSERT_EQ(controller.setActive(false), kResultOk);
}
