// A preset load through the test engine, and the engine-swap waits and processing guards of the
// load's second step.

#include "ControllerTestSupport.h"
#include "EngineControllerFixture.h"

#include "Params/InstrumentParamDescArray.h"
#include "VST3/BaseControllerMessageListener.h"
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Testing::LogCapture;

namespace {

// The test synth with the switch the processing guard's release reads, and with "MidiEcho", a value
// the interface sends through the queues, among what a preset holds.
EngineControllerOptions WithMultiCore()
{
    EngineControllerOptions options;
    options.mContents =
        Velmora::Testing::EditedText(ControllerContents(), R"(<param name="PresetLoading")",
                                     R"(<param name="MultiCore" transmittedtoprocessor="0" savedinpreset="0"/>
    <param name="PresetLoading")");
    options.mContents = Velmora::Testing::EditedText(
        options.mContents, R"(processor_paramname="MidiEcho" savedinpreset="0")", R"(processor_paramname="MidiEcho")");
    return options;
}

// An audio thread of the test's: it plays 512-sample blocks of the host, with this pause between
// them, until it is stopped.
class PlayingAudioThread
{
public:
    PlayingAudioThread(EngineControllerHost& ioHost, std::chrono::microseconds inPause)
        : mThread(
              [this, &ioHost, inPause]
              {
                  while (!mStop.load())
                  {
                      ioHost.Host().Start(512);
                      ioHost.Process();
                      mBlocks.fetch_add(1);
                      if (inPause.count() > 0)
                          std::this_thread::sleep_for(inPause);
                  }
              })
    {
    }
    PlayingAudioThread(const PlayingAudioThread&) = delete;
    PlayingAudioThread& operator=(const PlayingAudioThread&) = delete;
    ~PlayingAudioThread() { Stop(); }

    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }
    int Blocks() const { return mBlocks.load(); }

private:
    std::atomic<bool> mStop{false};
    std::atomic<int> mBlocks{0};
    // Last: it starts once the flags exist.
    std::thread mThread;
};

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
    // A preset of the test instrument with these values.
    static JuceVelmoraLib::PresetData PresetWith(const std::string& inName, std::map<std::string, float> inValues)
    {
        JuceVelmoraLib::PresetData preset;
        preset.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 0);
        preset.mId.mInstrumentKey = static_cast<int32_t>(EngineControllerHost::kKey);
        preset.mFloatValues = std::move(inValues);
        return preset;
    }
    // A block with a note-on at sample 10, then four more blocks.
    void PlayNote(int16_t inPitch)
    {
        mHost.Host().Start(512);
        mHost.Host().Input().AddNoteOn(0, inPitch, 0.8f, 10);
        mHost.Host().Data().inputEvents = &mHost.Host().Input();
        ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
        mHost.Host().Data().inputEvents = nullptr;
        for (int i = 0; i < 4; ++i)
        {
            mHost.Host().Start(512);
            ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
        }
    }
    // Both steps of a load, the second on the test's thread, as a host's call ends it.
    void LoadNow(const JuceVelmoraLib::PresetData& inPreset)
    {
        ASSERT_TRUE(mPresets->Load(inPreset, JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
        mPresets->RunPendingLoadStep2();
    }
    // A load whose first step placed a new engine for slot 0, both steps, while the host plays.
    void LoadWithNewEngine(float inRelease)
    {
        ASSERT_TRUE(mPresets->Load(PresetWith("Engine", {{"Release", inRelease}}),
                                   JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
        Controller().GetSlot(0, 1).engineChangePending = true;
        LogCapture log;
        mPresets->RunPendingLoadStep2();
        Controller().GetSlot(0, 1).engineChangePending = false;
        EXPECT_FALSE(log.Contains("Timeout before end of engine swap"));
    }
    // The host stops playing: no engine was called from two threads at once, and the next note
    // sounds on slot 0's engine.
    void StopAndPlayANote(PlayingAudioThread& ioAudio)
    {
        ioAudio.Stop();
        PlugInsManager& engines = mHost.Manager();
        EXPECT_EQ(engines.GetProcessLock(0).GetValue(), SlotLockWord::kFree);
        EXPECT_EQ(mHost.Hooks().mConcurrentEntries.load(), 0u) << "no engine was called from two threads at once";
        ASSERT_NO_FATAL_FAILURE(PlayNote(60));
        float voices = 0.0f;
        ASSERT_TRUE(engines.GetSlots()[0].mHandler->GetParameterValue(TestEngine::kVoiceCount, voices));
        EXPECT_EQ(voices, 1.0f) << "the note sounds";
    }
    float EngineValue(const char* inName)
    {
        PlugInHandler& handler = *mHost.Manager().GetSlots()[0].mHandler;
        float value = -1.0f;
        EXPECT_TRUE(handler.GetParameterValue(*handler.FindParamId(inName), value)) << inName;
        return value;
    }

    // A block played on another thread, as a host whose audio thread then stops in the middle of a
    // load's swap: its last call was long, so the next one is not overdue while the load waits.
    void ProcessElsewhereAndStall() { ProcessElsewhere(true); }
    // A block played on another thread, as a host's audio thread plays it; with inStall its call
    // is noted as a long one.
    void ProcessElsewhere(bool inStall = false)
    {
        std::thread audio(
            [&]
            {
                mHost.Host().Start(512);
                mHost.Process();
                if (inStall)
                    Controller().HostBlocks().NoteProcessCall(48000 * 10, 48000.0);
            });
        audio.join();
    }

    // A load whose swap the audio thread finishes late, after the load stopped waiting for it, with
    // an engine of more feedback streams than the one it replaces: once the swap is done the next
    // note is heard on the new engine with the load's values, and the slot's displays take the new
    // engine's streams, the envelope display showing its signal.
    void CheckALoadWhoseSwapEndsLate(int32_t inKind)
    {
        PlugInsManager& engines = mHost.Manager();
        ProcessDataManager& bridge = mHost.Bridge();
        engines.SetTransitionSettings(inKind, false);
        ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
        ProcessElsewhereAndStall();
        ASSERT_EQ(bridge.GetFeedbackStreamCount(0), 1u);
        mHost.Hooks().mConfig.mFeedbackStreams = 2;
        ASSERT_TRUE(engines.PlaceNextEngine(0, 0, EngineControllerHost::kKey));
        PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
        ASSERT_NE(incoming, nullptr);
        ASSERT_EQ(incoming->GetInfo().mFeedbackStreamNumber, 2u);

        ASSERT_TRUE(
            mPresets->Load(PresetWith("Late", {{"Release", 0.65f}}), JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
        Controller().GetSlot(0, 1).engineChangePending = true;
        {
            LogCapture log;
            mPresets->RunPendingLoadStep2();
            ASSERT_TRUE(log.Contains("Timeout before end of engine swap"));
        }
        Controller().GetSlot(0, 1).engineChangePending = false;
        // Processing resumes; the engine-unload timer ticks.
        ProcessElsewhere();
        ASSERT_EQ(engines.GetSlots()[0].mHandler.get(), incoming);
        Controller().OnControllerTimer(BaseControllerMessageListener::kEngineUnloadTimer);
        ProcessDataManager::FeedbackStream& envelope = bridge.GetFeedbackStream(0, 0);
        std::vector<float> drained(envelope.GetCapacity());
        envelope.Pop(drained.data(), drained.size());

        float peak = 0.0f;
        for (int block = 0; block < 8; ++block)
        {
            mHost.Host().Start(512);
            if (block == 0)
                mHost.Host().Input().AddNoteOn(0, 60, 0.8f, 10);
            mHost.Host().Data().inputEvents = block == 0 ? &mHost.Host().Input() : nullptr;
            ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
            for (const float sample : mHost.Host().OutputChannel(0))
                peak = std::max(peak, std::fabs(sample));
        }
        mHost.Host().Data().inputEvents = nullptr;
        EXPECT_GT(peak, 0.01f) << "the note is heard";
        EXPECT_EQ(Controller().GetHandedOffSlots(), 0u) << "no step holds the slot's notes back";
        float voices = 0.0f;
        ASSERT_TRUE(incoming->GetParameterValue(TestEngine::kVoiceCount, voices));
        EXPECT_EQ(voices, 1.0f) << "on the new engine";
        EXPECT_FLOAT_EQ(EngineValue("Release"), 0.65f) << "with the load's values";
        // Switching at the note ends the transition; playing both, the replaced engine fades out once
        // the note it does not hold ends, slowly.
        Controller().OnControllerTimer(BaseControllerMessageListener::kEngineUnloadTimer);
        if (inKind == EngineTransitionRecord::kSwitchAtFirstNote)
        {
            EXPECT_FALSE(engines.GetPendingSlots()[0].HasEngine()) << "the replaced engine was handed back";
            EXPECT_EQ(Controller().GetSlot(0).swapState.load(), SlotRecord::kSwapIdle);
        }

        EXPECT_EQ(bridge.GetFeedbackStreamCount(0), 2u) << "the displays take the new engine's streams";
        EXPECT_GT(envelope.GetAvailable(), 0u) << "the envelope display shows the new engine's signal";
        size_t size = 0;
        const void* data = Controller().GetParamData(EngineControllerHost::Id("Envelope"), size);
        const void* address = nullptr;
        ASSERT_EQ(size, sizeof(address));
        std::memcpy(&address, data, sizeof(address));
        EXPECT_EQ(address, &envelope) << "the display parameter holds the ring";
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

// While the host processes, a load's values reach the engine on the audio thread at the end of the
// slot's fade: inside the block in which the fade ends, however long the blocks, whether the next
// block comes at once or after a pause, with nothing pumping the message thread (the test's thread
// is both). Before the fade's end the engine still plays the old values; after it, the slot sounds.
TEST_F(PresetLoadEngine, ALoadWhileTheHostProcessesReachesTheEngineAtTheFadesEnd)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 4096), Steinberg::kResultOk);
    // 200 / 48000 of the gain a sample: 240 samples from full gain to silence.
    constexpr int32_t kFadeSamples = 240;
    struct Case
    {
        int32_t mBlock;
        int mPauseMs;
    };
    const Case cases[] = {{32, 0}, {64, 0}, {240, 0}, {512, 0}, {512, 30}, {4096, 0}, {100, 120}};
    float value = 0.1f;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << test.mBlock << ", a pause of " << test.mPauseMs << " ms");
        for (int i = 0; i < 3; ++i)
        {
            mHost.Host().Start(test.mBlock);
            ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
        }
        value += 0.1f;
        ASSERT_NO_FATAL_FAILURE(LoadNow(PresetWith("Paced", {{"Release", value}})));
        EXPECT_EQ(Controller().GetHandedOffSlots(), 0b111u) << "the whole instrument's step waits for its fade";
        EXPECT_GT(std::fabs(EngineValue("Release") - value), 1e-6f) << "the old sound plays until the fade's end";
        EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree) << "no guard held: no drop-out";
        if (test.mPauseMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(test.mPauseMs));

        int32_t played = 0;
        while (std::fabs(EngineValue("Release") - value) > 1e-6f && played < 20 * kFadeSamples)
        {
            mHost.Host().Start(test.mBlock);
            ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
            played += test.mBlock;
        }
        EXPECT_FLOAT_EQ(EngineValue("Release"), value);
        EXPECT_GE(played, kFadeSamples) << "not before the fade has silenced the slot";
        EXPECT_LE(played - test.mBlock, kFadeSamples) << "in the block in which the fade ends, or at its end";
        EXPECT_EQ(Controller().GetHandedOffSlots(), 0u);
        EXPECT_EQ(Controller().GetSlot(0).fadeState.load(), SlotRecord::kFadeIdle) << "the slot sounds again";
        EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree);
    }
}

// The slot is silent before a load's values reach its playing note, whatever transition kind the
// instrument swaps its engines with: a load that keeps the engine fades it as one without a
// transition does, so the held note never jumps to the new sound (nor is it cut at full level).
TEST_F(PresetLoadEngine, ALoadOnTheSameEngineFadesThePlayingNoteOutUnderEveryTransitionKind)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    constexpr int32_t kBlock = 64;
    float value = 0.1f;
    for (const int32_t kind : {EngineTransitionRecord::kNoTransition, EngineTransitionRecord::kSwitchAtFirstNote,
                               EngineTransitionRecord::kPlayBoth})
    {
        SCOPED_TRACE(testing::Message() << "transition kind " << kind);
        mHost.Manager().SetTransitionSettings(kind, false);
        ASSERT_NO_FATAL_FAILURE(PlayNote(60));
        float loudest = 0.0f;
        for (const float sample : mHost.Host().OutputChannel(0))
            loudest = std::max(loudest, std::fabs(sample));
        ASSERT_GT(loudest, 0.1f) << "the note sounds";

        value += 0.1f;
        ASSERT_NO_FATAL_FAILURE(LoadNow(PresetWith("Held", {{"Release", value}})));
        // What the slot plays until the values have reached the engine, that block included.
        std::vector<float> heard;
        while (std::fabs(EngineValue("Release") - value) > 1e-6f && heard.size() < 40 * kBlock)
        {
            mHost.Host().Start(kBlock);
            ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
            const auto& left = mHost.Host().OutputChannel(0);
            heard.insert(heard.end(), left.begin(), left.begin() + kBlock);
        }
        ASSERT_FLOAT_EQ(EngineValue("Release"), value);
        // Where the slot falls silent (16 samples in a row), and how loud it was just before: a
        // tenth of the note's level at most, 24 samples before the end of a 240-sample fade.
        std::optional<size_t> silentFrom;
        for (size_t i = 0, quiet = 0; i < heard.size() && !silentFrom; ++i)
        {
            quiet = std::fabs(heard[i]) < 1e-4f ? quiet + 1 : 0;
            if (quiet == 16)
                silentFrom = i + 1 - quiet;
        }
        ASSERT_TRUE(silentFrom.has_value()) << "the slot was silent when the values changed";
        ASSERT_GE(*silentFrom, 24u) << "the note still sounded when the load came";
        float beforeSilence = 0.0f;
        for (size_t i = *silentFrom - 24; i < *silentFrom; ++i)
            beforeSilence = std::max(beforeSilence, std::fabs(heard[i]));
        EXPECT_LT(beforeSilence, 0.15f * loudest) << "the note faded out instead of stopping at full level";
        // The note ends with the load; the next kind's note starts afresh.
        for (int i = 0; i < 4; ++i)
        {
            mHost.Host().Start(512);
            ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
        }
        PumpMessagesUntil([&] { return !Controller().IsPresetLoadingFlagSet(); });
    }
    mHost.Manager().SetTransitionSettings(EngineTransitionRecord::kNoTransition, false);
}

// The same with a host's audio thread playing the held note in 64-sample blocks while the test's
// thread loads, several times: each load's values reach the engine after the note has faded out.
TEST_F(PresetLoadEngine, ThreadALoadOnTheSameEngineFadesThePlayingNoteOutWhileTheHostPlays)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 64), Steinberg::kResultOk);
    constexpr int32_t kBlock = 64;
    float value = 0.1f;
    for (const int32_t kind : {EngineTransitionRecord::kNoTransition, EngineTransitionRecord::kSwitchAtFirstNote,
                               EngineTransitionRecord::kPlayBoth})
        for (int run = 0; run < 3; ++run)
        {
            SCOPED_TRACE(testing::Message() << "transition kind " << kind << ", run " << run);
            mHost.Manager().SetTransitionSettings(kind, false);
            // Room for 4 s of blocks, taken before the thread starts.
            std::vector<float> heard(48000 * 4);
            std::atomic<size_t> played{0};
            std::atomic<bool> stop{false};
            std::thread audio(
                [&]
                {
                    for (size_t at = 0; !stop.load() && at + kBlock <= heard.size(); at += kBlock)
                    {
                        mHost.Host().Start(kBlock);
                        if (at == 0)
                        {
                            mHost.Host().Input().AddNoteOn(0, 60, 0.8f, 0);
                            mHost.Host().Data().inputEvents = &mHost.Host().Input();
                        }
                        mHost.Process();
                        mHost.Host().Data().inputEvents = nullptr;
                        const auto& left = mHost.Host().OutputChannel(0);
                        std::copy(left.begin(), left.begin() + kBlock, heard.begin() + static_cast<ptrdiff_t>(at));
                        played.store(at + kBlock);
                        std::this_thread::sleep_for(std::chrono::microseconds(1333));
                    }
                });
            const bool started = WaitUntil([&] { return played.load() >= 4800; });
            const size_t loadAt = played.load();
            value += 0.05f;
            bool ran = false;
            if (started)
            {
                LoadNow(PresetWith("Held", {{"Release", value}}));
                // Watched without the slot's guard, which would silence the blocks that meet it; a few
                // blocks more show what follows the step.
                ran = WaitUntil([&] { return Controller().GetHandedOffSlots() == 0; }, std::chrono::seconds(20));
                const size_t ranAt = played.load();
                WaitUntil([&] { return played.load() >= ranAt + 4 * kBlock; });
            }
            stop = true;
            audio.join();
            ASSERT_TRUE(started && ran);
            ASSERT_FLOAT_EQ(EngineValue("Release"), value);

            float loudest = 0.0f;
            for (size_t i = 0; i < loadAt; ++i)
                loudest = std::max(loudest, std::fabs(heard[i]));
            ASSERT_GT(loudest, 0.1f) << "the note sounds";
            std::optional<size_t> silentFrom;
            for (size_t i = loadAt, quiet = 0; i < played.load() && !silentFrom; ++i)
            {
                quiet = std::fabs(heard[i]) < 1e-4f ? quiet + 1 : 0;
                if (quiet == 16)
                    silentFrom = i + 1 - quiet;
            }
            ASSERT_TRUE(silentFrom.has_value()) << "the load silenced the slot";
            float beforeSilence = 0.0f;
            for (size_t i = *silentFrom - 24; i < *silentFrom; ++i)
                beforeSilence = std::max(beforeSilence, std::fabs(heard[i]));
            EXPECT_LT(beforeSilence, 0.15f * loudest) << "the note faded out instead of stopping at full level";
            EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree);
            EXPECT_EQ(mHost.Hooks().mConcurrentEntries.load(), 0u) << "no engine was called from two threads at once";
            PumpMessagesUntil([&] { return !Controller().IsPresetLoadingFlagSet(); });
        }
    mHost.Manager().SetTransitionSettings(EngineTransitionRecord::kNoTransition, false);
}

// An audio thread of the test's plays at every pace a host may keep (as fast as it can, real time
// for 512-sample blocks, a slow one) while the test's thread loads presets and never pumps its
// messages: each load reaches the engine, and the guards are free afterwards.
TEST_F(PresetLoadEngine, ThreadALoadReachesTheEngineWhileAnAudioThreadPlaysAtAnyPace)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    const auto engineValue = [&]
    {
        const OtherThreadSlotLock guard(mHost.Manager().GetProcessLock(0));
        return EngineValue("Release");
    };
    for (const int sleepUs : {0, 1000, 10667})
    {
        SCOPED_TRACE(testing::Message() << sleepUs << " us between blocks");
        PlayingAudioThread audio(mHost, std::chrono::microseconds(sleepUs));
        ASSERT_TRUE(WaitUntil([&] { return audio.Blocks() > 2; }));
        for (const float value : {0.25f, 0.625f, 0.375f})
        {
            ASSERT_NO_FATAL_FAILURE(LoadNow(PresetWith("Paced", {{"Release", value}})));
            EXPECT_TRUE(WaitUntil([&] { return std::fabs(engineValue() - value) < 1e-6f; }, std::chrono::seconds(20)))
                << value;
        }
        audio.Stop();
        EXPECT_EQ(Controller().GetHandedOffSlots(), 0u);
        EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree);
    }
}

// A note played in the block that follows a load is for the new sound: it reaches the engine after
// the load's all-sounds-off, so the step does not cut it, and it keeps sounding.
TEST_F(PresetLoadEngine, ANotePlayedRightAfterALoadSoundsWithTheNewValues)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    mHost.Host().Start(512);
    ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
    ASSERT_NO_FATAL_FAILURE(LoadNow(PresetWith("Note", {{"Release", 0.75f}})));

    TestEngine::Hooks& hooks = mHost.Hooks();
    hooks.mTraceSize = 0;
    hooks.mTraceEnabled = true;
    ASSERT_NO_FATAL_FAILURE(PlayNote(60));
    hooks.mTraceEnabled = false;

    std::optional<size_t> allSoundsOff;
    std::optional<size_t> noteOn;
    for (size_t i = 0; i < std::min(hooks.mTraceSize.load(), TestEngine::kTraceCapacity); ++i)
    {
        const TestEngine::TraceEntry& entry = hooks.mTrace[i];
        if (entry.mOp == TestEngine::Op::SetParameterValue && entry.mId == TestEngine::kAllSoundsOff &&
            entry.mValue == 1.0f)
            allSoundsOff = i;
        if (entry.mOp == TestEngine::Op::ProcessMidiEvent && (entry.mId & 0xF0u) == 0x90u && !noteOn)
            noteOn = i;
    }
    ASSERT_TRUE(allSoundsOff.has_value()) << "the load stops the old sound";
    ASSERT_TRUE(noteOn.has_value()) << "the note reached the engine";
    EXPECT_GT(*noteOn, *allSoundsOff) << "after the step, which would have cut it";
    EXPECT_FLOAT_EQ(EngineValue("Release"), 0.75f);
    float voices = 0.0f;
    PlugInHandler& handler = *mHost.Manager().GetSlots()[0].mHandler;
    ASSERT_TRUE(handler.GetParameterValue(TestEngine::kVoiceCount, voices));
    EXPECT_EQ(voices, 1.0f) << "the note still sounds";
}

// The interface's values queued before a load reach the old sound, those queued after it the new
// one: a value from before the load never lands on top of the preset's, and one from after it is
// not lost under the step; a value and a data value alike.
TEST_F(PresetLoadEngine, ValuesQueuedBeforeALoadReachTheOldSoundAndThoseAfterItTheNew)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    const ParamId echo = EngineControllerHost::Id("MidiEcho");
    const ParamId routing = EngineControllerHost::Id("Routing");
    const auto routingOf = [](uint8_t inByte) { return std::vector<uint8_t>(TestEngine::kRoutingSize, inByte); };
    const auto engineRouting = [&]
    {
        PlugInHandler& handler = *mHost.Manager().GetSlots()[0].mHandler;
        std::vector<uint8_t> bytes(TestEngine::kRoutingSize, 0xEE);
        uint32_t size = TestEngine::kRoutingSize;
        EXPECT_TRUE(handler.GetParameterData(TestEngine::kRouting, bytes.data(), size));
        return bytes;
    };
    struct Case
    {
        const char* mName;
        bool mPushedAfterTheLoad;
    };
    for (const Case& test : {Case{"pushed before the load", false}, Case{"pushed after the load", true}})
    {
        SCOPED_TRACE(test.mName);
        mHost.Host().Start(512);
        ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
        const auto push = [&]
        {
            Controller().SetParamValue(ChangeSource::kController, echo, ParamValue(1.0f));
            const std::vector<uint8_t> pushed = routingOf(0x22);
            Controller().SetParamValue(ChangeSource::kController, routing, ParamValue(pushed.data(), pushed.size()));
        };
        if (!test.mPushedAfterTheLoad)
            push();
        JuceVelmoraLib::PresetData preset = PresetWith("Order", {{"MidiEcho", 0.0f}});
        preset.mStringValues = {{"Routing", std::string(TestEngine::kRoutingSize, '\x11')}};
        ASSERT_NO_FATAL_FAILURE(LoadNow(preset));
        if (test.mPushedAfterTheLoad)
            push();
        for (int i = 0; i < 3; ++i)
        {
            mHost.Host().Start(512);
            ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
        }
        float engineEcho = -1.0f;
        ASSERT_TRUE(mHost.Manager().GetSlots()[0].mHandler->GetParameterValue(TestEngine::kMidiEcho, engineEcho));
        EXPECT_FLOAT_EQ(engineEcho, test.mPushedAfterTheLoad ? 1.0f : 0.0f);
        EXPECT_EQ(engineRouting(), routingOf(test.mPushedAfterTheLoad ? 0x22 : 0x11));
        EXPECT_FLOAT_EQ(Controller().GetParamValue(echo), engineEcho) << "the engine plays what the controller holds";
    }
}

// A load whose step the audio thread has not run when the host deactivates, or that another load
// follows first: the deactivation gives the engine the values at once, and the second load's step
// takes the first one's place, which never runs.
TEST_F(PresetLoadEngine, AWaitingStepEndsWithADeactivationOrGivesWayToTheNextLoad)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    const auto load = [&](float inRelease) { LoadNow(PresetWith("Waiting", {{"Release", inRelease}})); };
    mHost.Host().Start(512);
    ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
    load(0.35f);
    ASSERT_EQ(Controller().GetHandedOffSlots(), 0b111u);
    ASSERT_EQ(Controller().setActive(false), Steinberg::kResultOk);
    EXPECT_EQ(Controller().GetHandedOffSlots(), 0u);
    EXPECT_FLOAT_EQ(EngineValue("Release"), 0.35f) << "no block comes: the values went at once";
    EXPECT_EQ(mHost.Manager().GetProcessLock(0).GetValue(), SlotLockWord::kFree);

    ASSERT_EQ(Controller().setActive(true), Steinberg::kResultOk);
    mHost.Host().Start(512);
    ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
    TestEngine::Hooks& hooks = mHost.Hooks();
    load(0.45f);
    hooks.mTraceSize = 0;
    hooks.mTraceEnabled = true;
    load(0.55f);
    for (int i = 0; i < 3; ++i)
    {
        mHost.Host().Start(512);
        ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
    }
    hooks.mTraceEnabled = false;
    EXPECT_FLOAT_EQ(EngineValue("Release"), 0.55f);
    int brackets = 0;
    for (size_t i = 0; i < std::min(hooks.mTraceSize.load(), TestEngine::kTraceCapacity); ++i)
        if (hooks.mTrace[i].mOp == TestEngine::Op::SetParameterValue &&
            hooks.mTrace[i].mId == TestEngine::kPresetLoading && hooks.mTrace[i].mValue == 1.0f)
            ++brackets;
    EXPECT_EQ(brackets, 1) << "one step ran, with the second load's values";
}

// A load that brings a new engine before the audio thread ran the last load's step gives both
// loads' values at once, under the guards: the fade that the replaced step asked for ends with it,
// and the slot sounds again instead of staying faded out.
TEST_F(PresetLoadEngine, ALoadOfANewEngineOverAWaitingStepLetsTheSlotSoundAgain)
{
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    // The test synth mixes its input into its output: the level of the last sample played.
    const auto play = [&](int inBlocks)
    {
        float level = 0.0f;
        for (int i = 0; i < inBlocks; ++i)
        {
            mHost.Host().Start(512);
            mHost.Host().InputChannel(0, 0).assign(512, 0.5f);
            mHost.Host().InputChannel(0, 1).assign(512, 0.5f);
            EXPECT_EQ(mHost.Process(), Steinberg::kResultOk);
            level = mHost.Host().OutputChannel(0)[511];
        }
        return level;
    };
    ASSERT_NEAR(play(3), 0.5f, 1e-3f);
    ASSERT_NO_FATAL_FAILURE(LoadNow(PresetWith("Waiting", {{"Release", 0.45f}})));
    ASSERT_EQ(Controller().GetHandedOffSlots(), 0b111u);

    PlugInsManager& engines = mHost.Manager();
    {
        const OtherThreadSlotLock swapLock(engines.GetSwapLock(0));
        ASSERT_TRUE(engines.PutProcessorInstanceInSlot(engines.GetPendingSlots()[0], 0, EngineControllerHost::kKey));
    }
    PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
    ASSERT_TRUE(mPresets->Load(PresetWith("New engine", {{"Release", 0.55f}}),
                               JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
    Controller().GetSlot(0, 1).engineChangePending = true;
    mPresets->RunPendingLoadStep2();
    EXPECT_EQ(Controller().GetHandedOffSlots(), 0u);

    EXPECT_NEAR(play(6), 0.5f, 1e-3f) << "the slot sounds again";
    EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), incoming);
    EXPECT_FLOAT_EQ(EngineValue("Release"), 0.55f);
    EXPECT_EQ(Controller().GetSlot(0).fadeState.load(), SlotRecord::kFadeIdle);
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
    // The audio thread stopped mid-swap (its swap pass runs with a transition): the wait ends after
    // 500 ms with the time-out line.
    {
        LogCapture log;
        mHost.Manager().SetTransitionSettings(EngineTransitionRecord::kSwitchAtFirstNote, false);
        std::thread audio([&] { Controller().HostBlocks().NoteProcessCall(48000 * 10, 48000.0); });
        audio.join();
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
        mHost.Manager().SetTransitionSettings(EngineTransitionRecord::kNoTransition, false);
    }
    // A host that renders on the thread that loads sends no block while the load lasts: the engines
    // change places at once, without half a second of waiting for a block that cannot come.
    {
        LogCapture log;
        ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
        mHost.Host().Start(512);
        ASSERT_EQ(mHost.Process(), Steinberg::kResultOk);
        ASSERT_TRUE(Controller().mProcessCalled.load());
        loading.engineChangePending = true;
        const auto start = Clock::now();
        Controller().WaitEndOfEngineSwap({76, 0, 0}, 1);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
        EXPECT_FALSE(log.Contains("Timeout before end of engine swap"));
        EXPECT_EQ(live.swapState.load(), SlotRecord::kSwapIdle);
        EXPECT_EQ(live.currentInstrumentId, 76);
        mHost.Manager().GetProcessLock(0).SetRequest(false);
        loading.engineChangePending = false;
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

// An audio thread that stopped in the middle of a swap finishes it after the load stopped waiting
// for it: the engine-unload timer then gives the new engine the load's values and lets it play,
// where it would otherwise stay silent behind the swap's stop request.
TEST_F(PresetLoadEngine, AnEngineStepFollowsASwapTheAudioThreadFinishesLate)
{
    PlugInsManager& engines = mHost.Manager();
    // Engines change places in the audio thread's swap pass, which runs with a transition.
    engines.SetTransitionSettings(EngineTransitionRecord::kSwitchAtFirstNote, false);
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    ProcessElsewhereAndStall();
    ASSERT_TRUE(engines.PutProcessorInstanceInSlot(engines.GetPendingSlots()[0], 0, EngineControllerHost::kKey));
    PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
    ASSERT_NE(incoming, nullptr);

    ASSERT_TRUE(
        mPresets->Load(PresetWith("Late", {{"Release", 0.65f}}), JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
    Controller().GetSlot(0, 1).engineChangePending = true;
    {
        LogCapture log;
        mPresets->RunPendingLoadStep2();
        EXPECT_TRUE(log.Contains("Timeout before end of engine swap"));
    }
    ASSERT_EQ(Controller().GetSlot(0).swapState.load(), SlotRecord::kSwapRequested);

    // Processing resumes: the swap happens, and the new engine waits behind its stop request.
    ProcessElsewhere();
    ASSERT_EQ(engines.GetSlots()[0].mHandler.get(), incoming);
    EXPECT_TRUE(engines.GetProcessLock(0).IsRequested());
    Controller().OnControllerTimer(BaseControllerMessageListener::kEngineUnloadTimer);
    EXPECT_FALSE(engines.GetProcessLock(0).IsRequested()) << "the new engine plays";
    EXPECT_FLOAT_EQ(EngineValue("Release"), 0.65f) << "with the load's values";
    EXPECT_EQ(engines.GetProcessLock(0).GetValue(), SlotLockWord::kFree);
}

// A swap that ends late, under either transition: the slot is not left silent behind a step that
// waits for a fade the swap cancels, nor its displays sized for the engine it replaced.
TEST_F(PresetLoadEngine, AfterASwapSwitchingAtTheFirstNoteEndsLateTheNextNoteSoundsAndTheDisplaysFollow)
{
    CheckALoadWhoseSwapEndsLate(EngineTransitionRecord::kSwitchAtFirstNote);
}

TEST_F(PresetLoadEngine, AfterASwapPlayingBothEndsLateTheNextNoteSoundsAndTheDisplaysFollow)
{
    CheckALoadWhoseSwapEndsLate(EngineTransitionRecord::kPlayBoth);
}

// Without a transition no block swaps engines: a load that brings a new engine while the host plays
// exchanges it at once, under the slot's guard, instead of waiting half a second for a swap that
// never comes and leaving the old engine to play the new preset's tables.
TEST_F(PresetLoadEngine, ThreadWithoutATransitionANewEngineTakesThePlayingSlotAtOnce)
{
    using Clock = std::chrono::steady_clock;
    PlugInsManager& engines = mHost.Manager();
    ASSERT_EQ(engines.GetTransitionKind(), EngineTransitionRecord::kNoTransition);
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    PlayingAudioThread audio(mHost, std::chrono::milliseconds(1));
    ASSERT_TRUE(WaitUntil([&] { return audio.Blocks() > 2; }));
    {
        // As a load's first step places it, beside the engine that plays.
        const OtherThreadSlotLock swapLock(engines.GetSwapLock(0));
        ASSERT_TRUE(engines.PutProcessorInstanceInSlot(engines.GetPendingSlots()[0], 0, EngineControllerHost::kKey));
    }
    PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
    ASSERT_NE(incoming, nullptr);
    ASSERT_NE(engines.GetSlots()[0].mHandler.get(), incoming);

    ASSERT_TRUE(
        mPresets->Load(PresetWith("Switch", {{"Release", 0.45f}}), JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
    Controller().GetSlot(0, 1).engineChangePending = true;
    LogCapture log;
    const auto start = Clock::now();
    mPresets->RunPendingLoadStep2();
    const auto waited = Clock::now() - start;
    const int played = audio.Blocks();
    EXPECT_TRUE(WaitUntil([&] { return audio.Blocks() > played + 2; })) << "the host goes on playing";
    audio.Stop();

    EXPECT_FALSE(log.Contains("Timeout before end of engine swap"));
    EXPECT_LT(waited, std::chrono::milliseconds(450)) << "no wait for a swap that no block makes";
    EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), incoming) << "the new engine plays the slot";
    EXPECT_FALSE(engines.GetProcessLock(0).IsRequested()) << "and is not held back";
    EXPECT_EQ(engines.GetProcessLock(0).GetValue(), SlotLockWord::kFree);
    EXPECT_FALSE(engines.GetPendingSlots()[0].HasEngine()) << "the replaced engine was handed back";
    EXPECT_EQ(Controller().GetSlot(0).swapState.load(), SlotRecord::kSwapIdle);
    EXPECT_FLOAT_EQ(EngineValue("Release"), 0.45f) << "with the preset's values";
    EXPECT_EQ(mHost.Hooks().mConcurrentEntries.load(), 0u) << "no engine was called from two threads at once";
}

// Many hosts stop calling process while their transport is idle, without deactivating. A load that
// brings a new engine then finds no block to swap it in: under a transition too it exchanges the
// engine at once, as when the host does not process, and the next block the host sends sounds the
// new engine with the preset's values from its first sample.
TEST_F(PresetLoadEngine, ThreadALoadOfANewEngineWhileTheHostSendsNoBlocksTakesEffectAtOnce)
{
    using Clock = std::chrono::steady_clock;
    PlugInsManager& engines = mHost.Manager();
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    for (const int32_t kind : {EngineTransitionRecord::kSwitchAtFirstNote, EngineTransitionRecord::kPlayBoth})
    {
        SCOPED_TRACE(kind);
        engines.SetTransitionSettings(kind, false);
        {
            PlayingAudioThread audio(mHost, std::chrono::milliseconds(1));
            ASSERT_TRUE(WaitUntil([&] { return audio.Blocks() > 4; }));
        }
        // The transport stays idle for longer than a few of the host's blocks.
        std::this_thread::sleep_for(HostBlockClock::kShortestQuiet + std::chrono::milliseconds(50));
        ASSERT_TRUE(engines.PlaceNextEngine(0, 0, EngineControllerHost::kKey));
        PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
        ASSERT_NE(incoming, nullptr);
        ASSERT_NE(engines.GetSlots()[0].mHandler.get(), incoming);

        const float release = kind == EngineTransitionRecord::kPlayBoth ? 0.35f : 0.45f;
        ASSERT_TRUE(mPresets->Load(PresetWith("Idle transport", {{"Release", release}}),
                                   JuceVelmoraLib::PresetLoader::PresetToLoadInfo{}));
        Controller().GetSlot(0, 1).engineChangePending = true;
        LogCapture log;
        const auto start = Clock::now();
        mPresets->RunPendingLoadStep2();
        const auto waited = Clock::now() - start;
        EXPECT_LT(waited, std::chrono::milliseconds(250)) << "no wait for a block that does not come";
        EXPECT_FALSE(log.Contains("Timeout before end of engine swap"));
        EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), incoming) << "the new engine has the slot";
        EXPECT_EQ(Controller().GetSlot(0).swapState.load(), SlotRecord::kSwapIdle);
        EXPECT_EQ(Controller().GetHandedOffSlots(), 0u) << "no step waits for a block";
        EXPECT_FALSE(engines.GetProcessLock(0).IsRequested());

        // The host plays again: its first block sounds at once (the engine's own block of lag aside,
        // no fade dims the input it mixes in), and a note in the next plays on the new engine.
        std::vector<float> output;
        const auto playElsewhere = [&](bool inNote)
        {
            std::thread audio(
                [&]
                {
                    mHost.Host().Start(512);
                    mHost.Host().InputChannel(0, 0).assign(512, 0.5f);
                    mHost.Host().InputChannel(0, 1).assign(512, 0.5f);
                    if (inNote)
                        mHost.Host().Input().AddNoteOn(0, 60, 0.8f, 10);
                    mHost.Host().Data().inputEvents = inNote ? &mHost.Host().Input() : nullptr;
                    mHost.Process();
                    mHost.Host().Data().inputEvents = nullptr;
                    const std::vector<float>& channel = mHost.Host().OutputChannel(0);
                    output.assign(channel.begin(), channel.begin() + 512);
                });
            audio.join();
        };
        playElsewhere(false);
        ASSERT_EQ(output.size(), 512u);
        EXPECT_NEAR(output.back(), 0.5f, 1e-3f) << "the first block sounds";
        const auto dimmed = std::count_if(output.begin(), output.end(),
                                          [](float inSample) { return inSample > 0.01f && inSample < 0.49f; });
        EXPECT_EQ(dimmed, 0) << "at full level, without a fade";
        playElsewhere(true);
        float voices = 0.0f;
        ASSERT_TRUE(incoming->GetParameterValue(TestEngine::kVoiceCount, voices));
        EXPECT_EQ(voices, 1.0f) << "the note plays on the new engine";
        EXPECT_FLOAT_EQ(EngineValue("Release"), release) << "with the preset's values";
        EXPECT_EQ(mHost.Hooks().mConcurrentEntries.load(), 0u);
        Controller().GetSlot(0, 1).engineChangePending = false;
        Controller().OnControllerTimer(BaseControllerMessageListener::kEngineUnloadTimer);
    }
}

// Two loads in a row bring new engines while the host plays, without a transition; the second brings
// back the engine the first replaced, from the engine cache, still bound. Each new engine waits behind
// the swap's stop request until the load's step lets it go; the second's step must not go to the
// audio thread, which cannot take a held-back slot, or the slot would stay held back and without the
// preset's values for good.
TEST_F(PresetLoadEngine, ThreadWithoutATransitionAnEngineBackFromTheCacheTakesItsLoadsValues)
{
    PlugInsManager& engines = mHost.Manager();
    ASSERT_EQ(engines.GetTransitionKind(), EngineTransitionRecord::kNoTransition);
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    PlayingAudioThread audio(mHost, std::chrono::milliseconds(1));
    ASSERT_TRUE(WaitUntil([&] { return audio.Blocks() > 2; }));
    PlugInHandler* const first = engines.GetSlots()[0].mHandler.get();
    for (const float release : {0.55f, 0.35f})
    {
        SCOPED_TRACE(release);
        // As a load's first step places the next engine, beside the one that plays.
        ASSERT_TRUE(engines.PlaceNextEngine(0, 0, EngineControllerHost::kKey));
        PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
        ASSERT_NE(incoming, nullptr);
        if (release == 0.35f)
        {
            EXPECT_EQ(incoming, first) << "the engine the first load replaced";
            ASSERT_FALSE(engines.GetPendingSlots()[0].mBindingPending) << "still bound";
        }

        ASSERT_NO_FATAL_FAILURE(LoadWithNewEngine(release));
        const int played = audio.Blocks();
        EXPECT_TRUE(WaitUntil([&] { return audio.Blocks() > played + 2; })) << "the host goes on playing";
        EXPECT_FALSE(engines.GetProcessLock(0).IsRequested()) << "the new engine is let go";
        EXPECT_EQ(Controller().GetHandedOffSlots(), 0u) << "no step is left waiting";
        const OtherThreadSlotLock processLock(engines.GetProcessLock(0));
        EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), incoming);
        EXPECT_FLOAT_EQ(EngineValue("Release"), release) << "with the preset's values";
    }
    // The next note sounds on the engine the last load brought.
    ASSERT_NO_FATAL_FAILURE(StopAndPlayANote(audio));
}

// Two loads in a row while the host plays, switching at the first note: no note comes between them,
// so the second load's engine is placed in the next record while the first load's outgoing engine
// still plays there. A placement that lasts a few blocks (an engine being made) keeps that engine from
// playing, which ends the first transition: its unload must not take the engine placed for the
// second swap, or that swap would leave the slot without one. Each swap gives the slot the engine
// its load placed, and the next note sounds on it with the last load's values.
TEST_F(PresetLoadEngine, ThreadTwoLoadsBeforeTheFirstNoteLeaveTheSlotItsEngine)
{
    PlugInsManager& engines = mHost.Manager();
    engines.SetTransitionSettings(EngineTransitionRecord::kSwitchAtFirstNote, false);
    ASSERT_EQ(mHost.SetUp(48000.0, 512), Steinberg::kResultOk);
    PlayingAudioThread audio(mHost, std::chrono::milliseconds(1));
    ASSERT_TRUE(WaitUntil([&] { return audio.Blocks() > 2; }));
    for (const float release : {0.55f, 0.35f})
    {
        SCOPED_TRACE(release);
        // As a load's first step places the next engine, beside the one that plays: the second
        // load keeps the first one's outgoing engine there, of the same processor.
        ASSERT_TRUE(engines.PlaceNextEngine(0, 0, EngineControllerHost::kKey));
        PlugInHandler* incoming = engines.GetPendingSlots()[0].mHandler.get();
        ASSERT_NE(incoming, nullptr);
        {
            const OtherThreadSlotLock placing(engines.GetSwapLock(0));
            const int before = audio.Blocks();
            ASSERT_TRUE(WaitUntil([&] { return audio.Blocks() > before + 2; }));
        }

        ASSERT_NO_FATAL_FAILURE(LoadWithNewEngine(release));
        const int played = audio.Blocks();
        EXPECT_TRUE(WaitUntil([&] { return audio.Blocks() > played + 2; })) << "the host goes on playing";
        EXPECT_FALSE(engines.GetProcessLock(0).IsRequested()) << "the new engine is let go";
        const OtherThreadSlotLock processLock(engines.GetProcessLock(0));
        ASSERT_TRUE(engines.GetSlots()[0].HasEngine()) << "the slot keeps an engine";
        EXPECT_EQ(engines.GetSlots()[0].mHandler.get(), incoming) << "the one the load placed";
        EXPECT_FLOAT_EQ(EngineValue("Release"), release) << "with the preset's values";
    }
    ASSERT_NO_FATAL_FAILURE(StopAndPlayANote(audio));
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
        ASSERT_NO_FATAL_FAILURE(LoadNow(PresetWith("Load", {{"Release", value}})));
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

    ASSERT_NO_FATAL_FAILURE(LoadNow(PresetWith("Load", {{"Release", 0.25f}})));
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
