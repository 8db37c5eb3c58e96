// A preset load through the test engine, and the engine-swap waits and processing guards of the
// load's second step.

#include "ControllerTestSupport.h"
#include "EngineControllerFixture.h"

#include "Params/InstrumentParamDescArray.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/PlugInsManager.h"
#include "VelmoraProcessor/ProcessDataManager.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

// The test synth with the switch the processing guard's release reads.
EngineControllerOptions WithMultiCore()
{
    EngineControllerOptions options;
    options.mContents =
        Velmora::Testing::EditedText(ControllerContents(), R"(<param name="PresetLoading")",
                                     R"(<param name="MultiCore" transmittedtoprocessor="0" savedinpreset="0"/>
    <param name="PresetLoading")");
    return options;
}

class PresetLoadEngine : public testing::Test
{
public:
    PresetLoadEngine()
    {
        // The loading set holds the instrument too, as initialisation leaves it.
        SlotData loading = Controller().MakeSlotData(0, 1);
        BaseController::CreateSlotParameters(loading, &Controller().GetReservedParamIds(1), EngineControllerHost::kKey);
        mHost.ApplyFirstState();

        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mFolder.Path().string();
        mPresets = std::make_unique<JuceVelmoraLib::PresetManager>(&Controller(), std::move(options));
        mPresets->SetPresetParamWrapper(std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mPresets, Controller()));
        mPresets->SetPresetBrowserController(
            std::make_unique<JuceVelmoraLib::PresetBrowserController>("", mPresets.get(), std::vector<std::string>{}));
        Controller().SetPresetManager(mPresets.get());
    }
    ~PresetLoadEngine() override
    {
        mPresets->GetAsyncLoader().Stop();
        Controller().SetPresetManager(nullptr);
    }

    EngineController& Controller() { return mHost.Controller(); }
    float EngineValue(const char* inName)
    {
        PlugInHandler& handler = *mHost.Manager().GetSlots()[0].mHandler;
        float value = -1.0f;
        EXPECT_TRUE(handler.GetParameterValue(*handler.FindParamId(inName), value)) << inName;
        return value;
    }

    ScopedTestMessageThread mMessageThread;
    EngineControllerHost mHost{WithMultiCore()};
    Velmora::Testing::TempFolder mFolder{"preset-load-engine"};
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
};

TEST_F(PresetLoadEngine, ThreadALoadReachesTheEngineAsOneUndoStep)
{
    JuceVelmoraLib::PresetData preset;
    preset.mId = JuceVelmoraLib::PresetDataId("Bright", "Bank", 0);
    preset.mId.mInstrumentKey = static_cast<int32_t>(EngineControllerHost::kKey);
    preset.mFloatValues = {{"Release", 0.5f}};
    const std::string path = (mFolder / "Bright.preset").string();
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(path, preset));
    const float releaseBefore = EngineValue("Release");

    JuceVelmoraLib::PresetLoader::PresetToLoadInfo info;
    info.mPresetPath = path;
    info.mInstrumentKey = 13;
    info.mReadOptions = 0;
    mPresets->RequestPresetLoad(info);
    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return mPresets->mCurrentPresetId.mName == "Bright" && !Controller().IsPresetLoadingFlagSet(); }));

    // The engine holds the live values: the preset's, and bringing it up to the live set again
    // changes nothing.
    EXPECT_FLOAT_EQ(Controller().GetParamValue(EngineControllerHost::Id("Release")), 0.5f);
    const float releaseAfter = EngineValue("Release");
    EXPECT_NE(releaseAfter, releaseBefore);
    mHost.ApplyFirstState();
    EXPECT_FLOAT_EQ(EngineValue("Release"), releaseAfter);
    EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree) << "the guard is given back";

    auto& history = static_cast<JuceVelmoraLib::UndoSystem&>(Controller().GetUndoSystem());
    ASSERT_EQ(history.GetTransactionCount(), 1u);
    history.Undo();
    EXPECT_FLOAT_EQ(Controller().GetParamValue(EngineControllerHost::Id("Release")), 0.01f);

    // The parameters that no preset may drive are in neither list the bulk update applies.
    const ParameterDescriptors& descriptors = InstrumentParamDescArray::GetInstance().Get(EngineControllerHost::kKey);
    const ParamId presetLoading = *descriptors.FindParamIdByName("PresetLoading");
    for (const ApplicationSet* set : {&descriptors.GetStateSet(), &descriptors.GetPresetSet()})
        for (const auto* list : {&set->mInternalFloatParams, &set->mInternalDataParams, &set->mHostParams})
            for (const IndexedDescriptor& entry : *list)
                EXPECT_NE(entry.mLocalId, presetLoading);
}

// While blocks come (from an audio thread of the test's), a load's bulk update reaches the engine
// once the fade has silenced the slot, and the slot sounds again then; nothing waits for the blocks.
TEST_F(PresetLoadEngine, ThreadALoadWhileBlocksComeReachesTheEngineOnceItsFadeSilencedTheSlot)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 64), Steinberg::kResultOk);
    // The engine is read under the slot's guard: the audio thread skips the slot meanwhile.
    const auto engineValue = [&]
    {
        const OtherThreadSlotLock guard(mHost.Manager().GetProcessLock(0));
        return EngineValue("Release");
    };

    // The furthest the slot's fade went, and the longest pause between the starts of two blocks, as
    // the audio thread saw them: the controller stamps a block as its call starts, so a long call
    // followed by a short sleep is a pause to it, though the ends of the calls come close together.
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    std::atomic<int> fadeSeen{SlotRecord::kFadeIdle};
    std::atomic<Clock::rep> longestPause{0};
    std::atomic<Clock::rep> lastStart{Clock::now().time_since_epoch().count()};
    // Each load starts both afresh while the audio thread raises them: a raise must not bring back
    // what the audio thread read before the reset.
    const auto raise = [](auto& ioMost, auto inValue)
    {
        auto most = ioMost.load();
        while (most < inValue && !ioMost.compare_exchange_weak(most, inValue))
        {
        }
    };
    // The bridge's synchronisation after the update holds every slot's guard, and a block that finds
    // it taken is silent: it must come while the slot is still faded out, not once it sounds again.
    // Its first act wakes the hardware's sender (which the audio thread also wakes while notes wait).
    FakeOutputMidiManager hardware;
    hardware.mState = IOutputMidiManager::kSendsAllNotesOffOnPreset;
    std::atomic<int> fadeAtSync{-1};
    std::atomic<std::thread::id> audioThread{};
    hardware.mOnWakeSender = [&]
    {
        if (std::this_thread::get_id() != audioThread.load())
            fadeAtSync = Controller().GetSlot(0).fadeState.load();
    };
    mHost.Bridge().FollowOutputMidiManager(&hardware);
    std::thread audio(
        [&]
        {
            audioThread = std::this_thread::get_id();
            while (!stop.load())
            {
                mHost.Host().Start(64);
                const Clock::rep start = Clock::now().time_since_epoch().count();
                raise(longestPause, start - lastStart.exchange(start));
                mHost.Process();
                raise(fadeSeen, Controller().GetSlot(0).fadeState.load());
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });

    // A host whose blocks pause for 20 ms has stopped, for the controller, and a load then takes its
    // values at once without a fade: a loaded machine may pause the test's audio thread that long,
    // for seconds at times. The load is made again, with another value, until the blocks came
    // throughout one, or one faded the slot out all the same (a pause after the fade had ended). A
    // pause still running when the load ended counts: the whole load may have passed inside it.
    const ParamId release = EngineControllerHost::Id("Release");
    float value = 0.0f;
    int attempt = 0;
    Clock::duration pause{};
    bool judged = false;
    std::string pauses;
    for (const float wanted : {0.5f, 0.25f, 0.75f, 0.375f, 0.625f})
    {
        value = wanted;
        JuceVelmoraLib::PresetData preset;
        const std::string name = "Bright " + std::to_string(++attempt);
        preset.mId = JuceVelmoraLib::PresetDataId(name, "Bank", 0);
        preset.mId.mInstrumentKey = static_cast<int32_t>(EngineControllerHost::kKey);
        preset.mFloatValues = {{"Release", value}};
        const std::string path = (mFolder / (name + ".preset")).string();
        ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(path, preset));
        ASSERT_GT(std::fabs(engineValue() - value), 1e-6f);
        fadeSeen = SlotRecord::kFadeIdle;
        longestPause = 0;
        fadeAtSync = -1;

        JuceVelmoraLib::PresetLoader::PresetToLoadInfo info;
        info.mPresetPath = path;
        info.mInstrumentKey = 13;
        info.mReadOptions = 0;
        mPresets->RequestPresetLoad(info);
        EXPECT_TRUE(PumpMessagesUntil([&] { return Controller().GetParamValue(release) == value; }));
        // The bulk update comes once the slot is silent, and the slot then sounds again.
        EXPECT_TRUE(PumpMessagesUntil(
            [&]
            {
                return std::fabs(engineValue() - value) < 1e-6f &&
                       Controller().GetSlot(0).fadeState.load() == SlotRecord::kFadeIdle;
            }));
        const Clock::rep now = Clock::now().time_since_epoch().count();
        pause = Clock::duration(std::max(longestPause.load(), now - lastStart.load()));
        pauses += " " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(pause).count()) + " ms;";
        judged = pause < std::chrono::milliseconds(20) || fadeSeen.load() == SlotRecord::kFadedOut;
        if (judged)
            break;
    }
    stop = true;
    audio.join();
    mHost.Bridge().FollowOutputMidiManager(nullptr);
    if (!judged)
        GTEST_SKIP() << "starved: the blocks paused for 20 ms or more in every load and no load faded, none to "
                        "judge; the longest pauses:"
                     << pauses;
    EXPECT_EQ(fadeSeen.load(), SlotRecord::kFadedOut) << "the slot faded out for the update";
    EXPECT_NE(fadeAtSync.load(), -1) << "the bridge took the applied slot";
    EXPECT_NE(fadeAtSync.load(), SlotRecord::kFadeIdle) << "the bridge held the guards after the slot sounded again";
    EXPECT_FLOAT_EQ(engineValue(), value);
    EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree) << "the guard is given back";
}

TEST_F(PresetLoadEngine, SwapWaitsByHostState)
{
    using Clock = std::chrono::steady_clock;
    SlotRecord& live = Controller().GetSlot(0);
    SlotRecord& loading = Controller().GetSlot(0, 1);

    // Same instruments: nothing is pending, the wait returns at once.
    {
        Controller().mProcessCalled = true;
        const auto start = Clock::now();
        Controller().WaitEndOfEngineSwap({EngineControllerHost::kKey, 0, 0}, 1);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_EQ(live.swapState.load(), SlotRecord::kSwapIdle);
    }
    // The audio thread stopped mid-swap: the wait ends after 500 ms with the time-out line.
    {
        LogCapture log;
        loading.engineChangePending = true;
        const auto start = Clock::now();
        Controller().WaitEndOfEngineSwap({77, 0, 0}, 1);
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(499));
        EXPECT_LT(waited, std::chrono::milliseconds(1500));
        EXPECT_TRUE(log.Contains("Timeout before end of engine swap"));
        EXPECT_EQ(live.swapState.load(), SlotRecord::kSwapRequested) << "it stays requested until processing resumes";
        EXPECT_EQ(live.requestedInstrumentId, 77);
        live.swapState = SlotRecord::kSwapIdle;
    }
    // The host does not process, or processed and was deactivated since: the engines change places
    // at once, without waiting.
    for (const bool deactivated : {false, true})
    {
        SCOPED_TRACE(deactivated);
        Controller().mProcessCalled = deactivated;
        if (deactivated)
        {
            ASSERT_EQ(Controller().setActive(false), Steinberg::kResultOk);
        }
        loading.engineChangePending = true;
        const int32_t instrument = deactivated ? 79 : 78;
        const auto start = Clock::now();
        Controller().WaitEndOfEngineSwap({static_cast<uint32_t>(instrument), 0, 0}, 1);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
        // A deactivation marks every slot's swap finished.
        EXPECT_EQ(live.swapState.load(), deactivated ? SlotRecord::kSwapFinished : SlotRecord::kSwapIdle);
        EXPECT_EQ(live.currentInstrumentId, instrument);
        mHost.Manager().GetProcessLock(0).SetRequest(false);
        loading.engineChangePending = false;
    }
}

// With the host not processing, the prepared engine takes the slot at once: the slot is never left
// without an engine, the replaced one is handed back, and releasing the spare engines keeps the new one.
TEST_F(PresetLoadEngine, WithoutProcessingTheNewEngineTakesTheSlotAndNoSpareIsLeft)
{
    PlugInsManager& engines = mHost.Manager();
    Controller().mProcessCalled = false;
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(engines.GetPendingSlots()[0], 0, EngineControllerHost::kKey));
    PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
    ASSERT_NE(incoming, nullptr);
    ASSERT_NE(engines.GetSlots()[0].mHandler.get(), incoming);
    SlotRecord& loading = Controller().GetSlot(0, 1);
    loading.engineChangePending = true;
    Controller().WaitEndOfEngineSwap({EngineControllerHost::kKey, 0, 0}, 1);
    loading.engineChangePending = false;

    EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), incoming);
    EXPECT_FALSE(engines.GetPreloadedSlots()[0].HasEngine()) << "nothing waits in the spare record";
    EXPECT_FALSE(engines.GetPendingSlots()[0].HasEngine()) << "the replaced engine was handed back";
    EXPECT_EQ(Controller().GetSlot(0).currentInstrumentId, static_cast<int32_t>(EngineControllerHost::kKey));
    EXPECT_TRUE(engines.GetProcessLock(0).IsRequested()) << "the slot stays silent until its guard is taken";
    Controller().ReleaseSpareEngines();
    EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), incoming);
    engines.GetProcessLock(0).SetRequest(false);
}

// A host that does not process (not started yet, or deactivated after it played) advances no fade:
// a load does not wait for one, whatever the host did before.
TEST_F(PresetLoadEngine, TheFadeBeforeALoadIsSkippedWhileTheHostDoesNotProcess)
{
    using Clock = std::chrono::steady_clock;
    for (const bool playedBefore : {false, true})
    {
        SCOPED_TRACE(playedBefore);
        Controller().mProcessCalled = playedBefore;
        Controller().mProcessing = false;
        const auto start = Clock::now();
        Controller().PrepareEnginesForLoad(0);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
        EXPECT_EQ(Controller().GetSlot(0).fadeState.load(), SlotRecord::kFadeIdle);
    }
}

TEST_F(PresetLoadEngine, ReleasingTheWholeInstrumentRefreshesTheMultiCoreSwitch)
{
    const ParamId multiCore = EngineControllerHost::Id("MultiCore");
    struct Case
    {
        float mValue;
        bool mSwitch;
    };
    for (const Case c : {Case{0.7f, true}, Case{0.5f, false}, Case{0.51f, true}})
    {
        SCOPED_TRACE(c.mValue);
        Controller().SetParamValue(ChangeSource::kController, multiCore, ParamValue(c.mValue));
        Controller().SetSlotProcessingLock(true, 0);
        EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kOtherThread);
        Controller().SetSlotProcessingLock(false, 0);
        EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree);
        EXPECT_EQ(Controller().GetMultiCore(), c.mSwitch);
    }
}

// Each load exchanges the slot's tables: the display parameters of the tables that come in are given
// the rings again, and the bridge takes the values the engine was given.
TEST_F(PresetLoadEngine, AfterEveryLoadTheDisplaysKeepTheirRingsAndTheBridgeTheValues)
{
    ASSERT_EQ(mHost.SetUp(48000.0), Steinberg::kResultOk);
    const ParamId envelope = EngineControllerHost::Id("Envelope");
    const ParamId release = EngineControllerHost::Id("Release");
    const auto addressOf = [&](ParamId inId)
    {
        size_t size = 0;
        const void* data = Controller().GetParamData(inId, size);
        const void* address = nullptr;
        if (data != nullptr && size == sizeof(void*))
            std::memcpy(&address, data, sizeof(address));
        return address;
    };
    const void* ring = &mHost.Bridge().GetFeedbackStream(0, 0);
    ASSERT_EQ(addressOf(envelope), ring);
    for (const float value : {0.5f, 0.25f, 0.75f})
    {
        SCOPED_TRACE(value);
        JuceVelmoraLib::PresetData preset;
        preset.mId = JuceVelmoraLib::PresetDataId("Load", "Bank", 0);
        preset.mId.mInstrumentKey = static_cast<int32_t>(EngineControllerHost::kKey);
        preset.mFloatValues = {{"Release", value}};
        ASSERT_TRUE(mPresets->Load(preset, JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
        mPresets->RunPendingLoadStep2();
        EXPECT_FLOAT_EQ(Controller().GetParamValue(release), value);
        EXPECT_EQ(addressOf(envelope), ring);
        ASSERT_TRUE(mHost.Bridge().GetShadowTables().Get(release).has_value());
        EXPECT_FLOAT_EQ(*mHost.Bridge().GetShadowTables().Get(release), value);
    }
    EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree);
}

// Applying a preset to the engines has the bridge stop the hardware controller's notes when it is
// set to: a load of the whole instrument sends all-notes-off on both channels once, an empty part
// sends nothing and applies nothing, and a controller that does not ask for it gets nothing.
TEST_F(PresetLoadEngine, ApplyingAPresetStopsTheHardwaresNotesWhenItAsks)
{
    FakeOutputMidiManager hardware;
    hardware.mState = IOutputMidiManager::kSendsAllNotesOffOnPreset;
    mHost.Bridge().FollowOutputMidiManager(&hardware);

    JuceVelmoraLib::PresetData preset;
    preset.mId = JuceVelmoraLib::PresetDataId("Load", "Bank", 0);
    preset.mId.mInstrumentKey = static_cast<int32_t>(EngineControllerHost::kKey);
    preset.mFloatValues = {{"Release", 0.25f}};
    ASSERT_TRUE(mPresets->Load(preset, JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
    mPresets->RunPendingLoadStep2();
    EXPECT_FLOAT_EQ(EngineValue("Release"), 0.25f);
    EXPECT_THAT(hardware.TakeNotes(), testing::ElementsAre(0x007BB0u, 0x007BB1u));

    struct Case
    {
        int32_t mState;
        uint32_t mSlot;
        std::vector<uint32_t> mNotes;
    };
    const Case cases[] = {
        {IOutputMidiManager::kSendsAllNotesOffOnPreset, 0, {0x007BB0u, 0x007BB1u}},
        {IOutputMidiManager::kSendsAllNotesOffOnPreset, 1, {}},
        {IOutputMidiManager::kSendsAllNotesOffOnPreset, 2, {}},
        {1, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.mState << " slot " << c.mSlot);
        hardware.mState = c.mState;
        Controller().SetSlotProcessingLock(true, c.mSlot);
        EXPECT_TRUE(Controller().ApplyPresetToEngines(c.mSlot));
        EXPECT_TRUE(hardware.TakeNotes().empty()) << "nothing while the slots are held";
        Controller().SetSlotProcessingLock(false, c.mSlot);
        EXPECT_EQ(hardware.TakeNotes(), c.mNotes);
    }
    EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree);
    mHost.Bridge().FollowOutputMidiManager(nullptr);
}

} // namespace
