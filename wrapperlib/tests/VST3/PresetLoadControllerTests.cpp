// The controller's side of a preset load: step 1 fills the loading tables while the host is kept
// out, step 2 exchanges them, announces the values and closes one undo step; slot refreshes and
// the controller's event entry.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "GUI/JucedViewComp.h"
#include "Params/ISamplesManager.h"
#include "Params/InstrumentTable.h"
#include "Samples/SampleExportHelper.h"
#include "VST3/BaseControllerMessageListener.h"
#include "VST3/EditorHost.h"
#include "VelmoraProcessor/ProcessorDescriptors.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/declarative/UIBuilder.h"
#include "jucevelmoralib/src/widgets/dialogs/SampleMissingPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9321;
constexpr uint32_t kPartInstrument = 9322;

// Holds step 1 open at its start until the test lets it go.
class LoadController : public TestController
{
public:
    void PrepareEnginesForLoad(uint32_t inSlot) override
    {
        BaseController::PrepareEnginesForLoad(inSlot);
        mInStepOne = true;
        while (mHold.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::atomic<bool> mHold{false};
    std::atomic<bool> mInStepOne{false};
};

class PresetLoadController : public testing::Test
{
public:
    static constexpr ParamId kCutoff = 0;
    static constexpr ParamId kLevel = kInternalParamBit | 0;

    PresetLoadController()
    {
        using namespace BehaviourFlag;
        DefineInstrument(kInstrument,
                         {TestParam::Host("Cutoff").Default(0.5f).Behaviour(kSavedInState | kSavedInPreset),
                          TestParam::Internal("Level").Default(0.25f).Behaviour(kSavedInPreset)});
        DefineInstrument(kPartInstrument,
                         {TestParam::Host("Drive").Default(0.5f).Behaviour(kSavedInPreset),
                          TestParam::Internal("PresetLoading").Default(0.0f).Behaviour(kIgnoreOnLoad)});
        // Both table sets hold the instrument, as initialisation leaves them.
        for (uint8_t set : {0, 1})
        {
            SlotData data = mController->MakeSlotData(0, set);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(set), kInstrument);
        }
        mController->mInitialized = 1;

        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mFolder.Path().string();
        mPresets = std::make_unique<JuceVelmoraLib::PresetManager>(mController.get(), std::move(options));
        mPresets->SetPresetParamWrapper(
            std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mPresets, *mController.get()));
        mPresets->SetPresetBrowserController(
            std::make_unique<JuceVelmoraLib::PresetBrowserController>("", mPresets.get(), std::vector<std::string>{}));
        mController->SetPresetManager(mPresets.get());
        mController->RegisterController(kCutoff, &mListener);
    }
    ~PresetLoadController() override
    {
        mController->mHold = false;
        mPresets->GetAsyncLoader().Stop();
        mController->SetPresetManager(nullptr);
    }

    std::string WritePreset(const std::string& inName, float inCutoff, float inLevel)
    {
        JuceVelmoraLib::PresetData preset;
        preset.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 0);
        preset.mId.mInstrumentKey = static_cast<int32_t>(kInstrument);
        preset.mFloatValues = {{"Cutoff", inCutoff}, {"Level", inLevel}};
        const std::string path = (mFolder / (inName + ".preset")).string();
        EXPECT_TRUE(JuceVelmoraLib::WritePresetFile(path, preset));
        return path;
    }
    static JuceVelmoraLib::PresetLoader::PresetToLoadInfo Request(const std::string& inPath)
    {
        JuceVelmoraLib::PresetLoader::PresetToLoadInfo info;
        info.mPresetPath = inPath;
        info.mInstrumentKey = 13;
        info.mReadOptions = 0;
        return info;
    }
    float Live(ParamId inId) { return mController->GetParamValue(inId); }
    float Loading(ParamId inId)
    {
        ParamInterface* param = BaseController::FindParameter(inId, mController->MakeSlotData(0, 1));
        return param != nullptr ? param->GetValue().TryGetFloat().value_or(-1.0f) : -1.0f;
    }
    JuceVelmoraLib::UndoSystem& History()
    {
        return static_cast<JuceVelmoraLib::UndoSystem&>(mController->GetUndoSystem());
    }

    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder{"preset-load-controller"};
    Steinberg::IPtr<LoadController> mController = MakeController<LoadController>();
    std::unique_ptr<JuceVelmoraLib::PresetManager> mPresets;
    RecordingParamListener mListener;
};

TEST_F(PresetLoadController, ThreadStepOneFillsOnlyTheLoadingSetAndStepTwoMakesItLiveAsOneUndoStep)
{
    mController->mHold = true;
    mPresets->RequestPresetLoad(Request(WritePreset("Night", 0.8f, 0.6f)));
    ASSERT_TRUE(WaitUntil([&] { return mController->mInStepOne.load(); }));

    // The host is kept out while the load runs; the live values stay as they are.
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.1), Steinberg::kResultFalse);
    EXPECT_FLOAT_EQ(Live(kCutoff), 0.5f);
    mController->mHold = false;

    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return mPresets->mCurrentPresetId.mName == "Night" && !mController->IsPresetLoadingFlagSet(); }));
    EXPECT_FLOAT_EQ(Live(kCutoff), 0.8f);
    EXPECT_FLOAT_EQ(Live(kLevel), 0.6f);
    EXPECT_FLOAT_EQ(Loading(kCutoff), 0.5f) << "the loading set holds the previous live values";
    EXPECT_EQ(mController->setParamNormalized(kCutoff, 0.3), Steinberg::kResultOk);

    // The refresh that ends the load announced the preset's value with source 4.
    bool announced = false;
    for (const auto& change : mListener.mChanges)
        announced = announced || (change.mId == kCutoff && change.mValue == 0.8f && change.mSource == 4);
    EXPECT_TRUE(announced);

    ASSERT_EQ(History().GetTransactionCount(), 1u);
    History().Undo();
    EXPECT_FLOAT_EQ(Live(kCutoff), 0.5f);
    EXPECT_FLOAT_EQ(Live(kLevel), 0.25f);
}

// What a load's undo gives back is the preset as it was when the load started: values and identity.
TEST_F(PresetLoadController, UndoingALoadBringsBackThePresetFromItsStart)
{
    mPresets->SetCurrentPresetId(JuceVelmoraLib::PresetDataId("Day", "Bank", 0), kInstrument);
    ASSERT_EQ(mController->setParamNormalized(kCutoff, 0.4), Steinberg::kResultOk);
    mPresets->RequestPresetLoad(Request(WritePreset("Night", 0.8f, 0.6f)));
    ASSERT_TRUE(PumpMessagesUntil(
        [&] { return mPresets->mCurrentPresetId.mName == "Night" && !mController->IsPresetLoadingFlagSet(); }));
    ASSERT_GE(History().GetTransactionCount(), 1u);
    History().Undo();
    EXPECT_EQ(mPresets->mCurrentPresetId.mName, "Day");
    EXPECT_FLOAT_EQ(Live(kCutoff), 0.4f);
    EXPECT_FLOAT_EQ(Live(kLevel), 0.25f);
}

TEST_F(PresetLoadController, RefreshOfAllSlotsAndThePartSlotsLoadingBracket)
{
    for (uint8_t set : {0, 1})
    {
        SlotData part = mController->MakeSlotData(1, set);
        BaseController::CreateSlotParameters(part, &mController->GetReservedParamIds(set), kPartInstrument);
    }
    const ParamId presetLoading =
        *mController->GetReservedParamId(BaseController::ReservedFamily::kReservedInternal, 4, 1);
    RecordingParamListener partListener;
    mController->RegisterController(presetLoading, &partListener);
    mController->mRefreshes.clear();

    // Slot 0 refreshes every slot with an instrument whose flag it raised.
    mController->RequestSlotRefresh(0, 1);
    ASSERT_EQ(mController->mRefreshes.size(), 2u);
    EXPECT_EQ(mController->mRefreshes[0].mSlot, 0u);
    EXPECT_EQ(mController->mRefreshes[1].mSlot, 1u);
    for (uint32_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(mController->GetSlot(slot).mRefreshPending.load(), slot == 2) << "slot 2 has no instrument";
    }

    // Slot 1 goes to 1 and back to 0 around its refresh; slot 0's never touches it.
    std::vector<float> values;
    for (const auto& change : partListener.mChanges)
        if (change.mId == presetLoading)
            values.push_back(change.mValue);
    EXPECT_EQ(values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_FLOAT_EQ(Live(presetLoading), 0.0f);
}

TEST_F(PresetLoadController, ThreadEventEntryPostsFromOtherThreadsAndRunsAtOnceOnTheMessageThread)
{
    mController->mRefreshes.clear();
    std::thread worker([&]
                       { mController->PostControllerEvent(BaseControllerMessageListener::eRefreshSlots, 1, 0.0f); });
    worker.join();
    EXPECT_TRUE(mController->mRefreshes.empty()) << "from another thread the event waits for the message thread";
    EXPECT_TRUE(mController->GetSlot(0).mRefreshPending.load());
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mController->mRefreshes.empty(); }));
    EXPECT_EQ(mController->mRefreshes[0].mSource, 1);

    mController->mRefreshes.clear();
    mController->PostControllerEvent(BaseControllerMessageListener::eRefreshSlots, 1, 0.0f);
    EXPECT_EQ(mController->mRefreshes.size(), 1u) << "on the message thread it is handled before it returns";
}

TEST_F(PresetLoadController, SwappingExchangesTablesInstrumentAndFlagsOfTheSlot)
{
    SlotData loading = mController->MakeSlotData(0, 1);
    const float loaded = 0.9f;
    BaseController::FindParameter(kCutoff, loading)->SetValue(&loaded, sizeof loaded, 0);
    mController->GetSlot(0, 1).engineChangePending = true;
    mController->GetSlot(0).mInstrumentUI = "Main";
    VstParam* liveHostParam = mController->HostParameters().Find(kCutoff);

    mController->SwapSlotTables(0, true);

    EXPECT_FLOAT_EQ(Live(kCutoff), 0.9f);
    EXPECT_FLOAT_EQ(Loading(kCutoff), 0.5f);
    // The pending engine change reached the live record and ended there.
    EXPECT_FALSE(mController->GetSlot(0).engineChangePending);
    EXPECT_FALSE(mController->GetSlot(0, 1).engineChangePending);
    EXPECT_EQ(mController->GetSlot(0).mInstrumentUI, "Main") << "what the slot built stays live";
    EXPECT_NE(mController->HostParameters().Find(kCutoff), liveHostParam) << "the host's container follows";
    EXPECT_EQ(mController->mSlotTables.LoadingHostParameters().Find(kCutoff), liveHostParam);

    // Without commit nothing moves.
    mController->SwapSlotTables(0, false);
    EXPECT_FLOAT_EQ(Live(kCutoff), 0.9f);
}

// Keeps what its parameter's listeners were told, and what the live tables held at that moment.
class LiveCheckingListener : public IParamListener
{
public:
    explicit LiveCheckingListener(LoadController& inController) : mController(inController) {}
    void ParamChanged(ParamId inId, const ParamValue& inValue, ParamChangeSource /*inSource*/) override
    {
        const ParamInterface* live = BaseController::FindParameter(inId, mController.MakeSlotData(0, 0));
        mTold.push_back(inValue.TryGetFloat().value_or(-1.0f));
        mLive.push_back(live != nullptr ? live->GetValue().TryGetFloat().value_or(-1.0f) : -1.0f);
    }

    LoadController& mController;
    std::vector<float> mTold;
    std::vector<float> mLive;
};

// Writes the preset's values, then reports that it could not.
class ValuesThenFailure : public JuceVelmoraLib::PresetParamWrapper
{
public:
    using PresetParamWrapper::PresetParamWrapper;
    bool ApplyPreset(const JuceVelmoraLib::PresetData& inPreset, uint32_t inSlot, bool inAsync) override
    {
        PresetParamWrapper::ApplyPreset(inPreset, inSlot, inAsync);
        return false;
    }
};

// A widget or an action hears of a load's values once they are the live ones, whichever road the
// load takes; a load that fails tells them nothing of the values it did not bring.
TEST_F(PresetLoadController, ThreadListenersHearALoadsValuesOnlyOnceTheyAreLive)
{
    LiveCheckingListener listener(*mController);
    mController->RegisterController(kCutoff, &listener);
    const auto idle = [&]
    {
        const JuceVelmoraLib::AsyncPresetLoader& loader = mPresets->GetAsyncLoader();
        return loader.GetQueuedCount() == 0 && !loader.IsBusy() && !mPresets->HasPendingLoadStep2() &&
               !mController->IsPresetLoadingFlagSet();
    };

    mPresets->RequestPresetLoad(Request(WritePreset("Night", 0.8f, 0.6f)));
    ASSERT_TRUE(PumpMessagesUntil([&] { return mPresets->mCurrentPresetId.mName == "Night" && idle(); }));
    ASSERT_FLOAT_EQ(Live(kCutoff), 0.8f);
    EXPECT_EQ(listener.mTold, listener.mLive) << "the browser's load";
    EXPECT_NE(std::find(listener.mTold.begin(), listener.mTold.end(), 0.8f), listener.mTold.end());

    listener.mTold.clear();
    listener.mLive.clear();
    JuceVelmoraLib::PresetData state;
    state.mId = JuceVelmoraLib::PresetDataId("Day", "Bank", 0);
    state.mId.mInstrumentKey = static_cast<int32_t>(kInstrument);
    state.mFloatValues = {{"Cutoff", 0.3f}, {"Level", 0.6f}};
    ASSERT_EQ(mController->setStateFromPresetData(state, false), 1);
    ASSERT_FLOAT_EQ(Live(kCutoff), 0.3f);
    EXPECT_EQ(listener.mTold, listener.mLive) << "the host's state";
    EXPECT_NE(std::find(listener.mTold.begin(), listener.mTold.end(), 0.3f), listener.mTold.end());

    listener.mTold.clear();
    listener.mLive.clear();
    mPresets->SetPresetParamWrapper(std::make_unique<ValuesThenFailure>(*mPresets, *mController.get()));
    mPresets->RequestPresetLoad(Request(WritePreset("Broken", 0.9f, 0.1f)));
    ASSERT_TRUE(PumpMessagesUntil(idle));
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_FLOAT_EQ(Live(kCutoff), 0.3f) << "the failed load changed nothing";
    EXPECT_TRUE(listener.mTold.empty()) << testing::PrintToString(listener.mTold);
    mController->UnregisterController(kCutoff, &listener);
}

// A part's instrument that a preset brings: its parameters come from its parameter file, its actions
// from "<name>_actions.xml", both in the resource folders.
class PartInstrumentLoad : public PresetLoadController
{
public:
    // Internal parameters of every part instrument here, in this order.
    static constexpr ParamId kSelector = kInternalParamBit | (1'000'000 + 0);
    static constexpr ParamId kLevel = kInternalParamBit | (1'000'000 + 1);
    static constexpr ParamId kSample = kInternalParamBit | (1'000'000 + 2);

    PartInstrumentLoad()
    {
        Resources::GetInstance().AddNewResourcesPath(mFolder.Path().string());
        ProcessorDescriptors& processors = ProcessorDescriptors::GetInstance();
        if (!processors.HasInstanceName("PartSynth"))
            processors.Add("/engines/libpartsynth.so", "PartSynth", true);
    }
    ~PartInstrumentLoad() override
    {
        mController->GetEditorHost().ReleaseGui();
        for (uint8_t set : {0, 1})
            ClearActions(mController->GetSlot(1, set).mActions);
    }

    // The instrument's parameter file and its actions file.
    void WritePart(uint32_t inKey, const std::string& inActions)
    {
        const std::string name = GetInstrumentNameFromKey(inKey, true);
        ASSERT_FALSE(name.empty());
        std::ofstream(mFolder / (name + ".xml"))
            << R"(<rootnode version="1.0.0"><vst><param name="Volume" processor_instance="PartSynth" )"
               R"(processor_paramname="Volume" defaultvalnorm="0.5"/></vst><internal>)"
               R"(<param name="Selector" transmittedtoprocessor="0"><item text="Set"/><item text="Own"/></param>)"
               R"(<param name="Level" transmittedtoprocessor="0" defaultvalnorm="0.5"/>)"
               R"(<param name="Sample" transmittedtoprocessor="0" datasize="512"/>)"
               R"(<param name="Path" transmittedtoprocessor="0" datasize="512"/></internal></rootnode>)";
        std::ofstream(mFolder / (name + "_actions.xml")) << "<rootnode>" << inActions << "</rootnode>";
    }
    // The selector's first item sets Level to inLevel.
    static std::string LevelPreset(std::string_view inLevel)
    {
        return R"(<customablepresetparam><preset_param name="Selector"/><param name="Level"/><preset values=")" +
               std::string(inLevel) + R"("/></customablepresetparam>)";
    }
    // A multi-part preset of the main instrument whose first part plays inPartKey.
    std::string WriteMultiPartPreset(const std::string& inName, uint32_t inPartKey)
    {
        JuceVelmoraLib::PresetData preset;
        preset.mId = JuceVelmoraLib::PresetDataId(inName, "Bank", 1);
        preset.mId.mInstrumentKey = static_cast<int32_t>(kInstrument);
        JuceVelmoraLib::PresetDataId part(inName + " part", "Bank", 0);
        part.mInstrumentKey = static_cast<int32_t>(inPartKey);
        preset.mChildren = {part};
        const std::string path = (mFolder / (inName + ".preset")).string();
        EXPECT_TRUE(JuceVelmoraLib::WritePresetFile(path, preset));
        return path;
    }
    // Loads the preset and waits for the load's end, whatever it is.
    void Load(const std::string& inPath)
    {
        mPresets->RequestPresetLoad(Request(inPath));
        const JuceVelmoraLib::AsyncPresetLoader& loader = mPresets->GetAsyncLoader();
        ASSERT_TRUE(PumpMessagesUntil(
            [&]
            {
                return loader.GetQueuedCount() == 0 && !loader.IsBusy() && !mPresets->HasPendingLoadStep2() &&
                       !mController->IsPresetLoadingFlagSet();
            }));
    }

    // The part's Level after its selector went to its last item and back to its first.
    float LevelAfterSelecting()
    {
        EXPECT_TRUE(mController->SetParamFloat(kSelector, 1.0f, 2));
        EXPECT_TRUE(mController->SetParamFloat(kSelector, 0.0f, 2));
        return Live(kLevel);
    }
    size_t ListenersOf(ParamId inId)
    {
        const auto* entry = mController->GetParamListenerRegistry().FindEntry(inId);
        return entry != nullptr ? entry->Size() : 0;
    }
};

// What is loaded into a part works as a part switched by hand does: the actions of its instrument
// follow its parameters, in the live record, whatever the part played before.
TEST_F(PartInstrumentLoad, ThreadTheActionsOfAPartsLoadedInstrumentWorkAfterTheLoad)
{
    constexpr uint32_t kBefore = 36;
    constexpr uint32_t kLoaded = 24;
    WritePart(kBefore, LevelPreset("0.25"));
    WritePart(kLoaded, LevelPreset("0.75"));
    const std::string preset = WriteMultiPartPreset("Duo", kLoaded);

    struct Case
    {
        const char* mWhat;
        uint32_t mPartBefore;
    };
    for (const Case& entry : {Case{"an empty part", 0}, Case{"a part playing another instrument", kBefore}})
    {
        SCOPED_TRACE(entry.mWhat);
        mController->SetSlotInstrument(1, entry.mPartBefore);
        Load(preset);
        ASSERT_EQ(mController->GetSlot(1).instrumentId.Load(), kLoaded);
        EXPECT_FLOAT_EQ(LevelAfterSelecting(), 0.75f) << "the loaded instrument's link follows";
        EXPECT_EQ(mController->GetSlot(1).mActions.mActions.size(), 1u);
        EXPECT_TRUE(mController->GetSlot(1, 1).mActions.mActions.empty()) << "nothing is left in the loading record";
        EXPECT_EQ(ListenersOf(kSelector), 1u) << "only the live action listens";
    }
}

// A whole load gives an instrument only to the parts its preset has: the others go on as they were,
// with their instrument, their values and their actions, however many loads come after.
TEST_F(PartInstrumentLoad, ThreadAPartTheLoadedPresetDoesNotHaveKeepsWhatItHolds)
{
    constexpr uint32_t kPart = 26;
    constexpr ParamId kSecondSelector = kInternalParamBit | (2'000'000 + 0);
    constexpr ParamId kSecondLevel = kInternalParamBit | (2'000'000 + 1);
    WritePart(kPart, LevelPreset("0.75"));
    mController->SetSlotInstrument(1, kPart);
    mController->SetSlotInstrument(2, kPart);
    ASSERT_TRUE(PumpMessagesUntil([&] { return ListenersOf(kSecondSelector) == 1; }));
    ASSERT_TRUE(mController->SetParamFloat(kSecondLevel, 0.375f, 2));
    const std::string single = WritePreset("Solo", 0.8f, 0.6f);
    const std::string duo = WriteMultiPartPreset("Duo", kPart);

    struct Case
    {
        const char* mWhat;
        const std::string& mPath;
        bool mSingle;
    };
    const Case cases[] = {{"a single preset", single, true},
                          {"a single preset again", single, true},
                          {"a multi-part preset without a second part", duo, false},
                          {"a single preset after it", single, true}};
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mWhat);
        if (entry.mSingle)
        {
            ASSERT_TRUE(mController->SetParamFloat(kLevel, 0.125f, 2));
        }
        Load(entry.mPath);
        for (uint32_t slot : {1u, 2u})
        {
            SCOPED_TRACE(slot);
            EXPECT_EQ(mController->GetSlot(slot).instrumentId.Load(), kPart);
            EXPECT_EQ(mController->GetSlot(slot).mActions.mActions.size(), 1u);
        }
        EXPECT_FLOAT_EQ(Live(kSecondLevel), 0.375f) << "the second part's own value";
        EXPECT_EQ(ListenersOf(kSecondSelector), 1u);
        if (entry.mSingle)
        {
            EXPECT_FLOAT_EQ(Live(kLevel), 0.125f) << "the first part's own value";
            EXPECT_FLOAT_EQ(Live(kCutoff), 0.8f) << "the main part takes the preset";
        }
    }
    // The second part's actions act on its live parameters.
    ASSERT_TRUE(mController->SetParamFloat(kSecondSelector, 1.0f, 2));
    ASSERT_TRUE(mController->SetParamFloat(kSecondSelector, 0.0f, 2));
    EXPECT_FLOAT_EQ(Live(kSecondLevel), 0.75f);
}

// A sample-based part brought by a load: its samples manager is the live part's, so the load's
// samples check, the editor's missing-sample popup and the preset export find it.
TEST_F(PartInstrumentLoad, ThreadTheSamplesManagerOfAPartsLoadedInstrumentServesTheLoadTheEditorAndTheExport)
{
    constexpr uint32_t kSampled = 34;
    ASSERT_TRUE(UsesSamples(kSampled));
    WritePart(kSampled, R"(<samplesmanager><sample param="Sample" processor_param="Path"/></samplesmanager>)");
    EditorHost& host = mController->GetEditorHost();
    host.CreateViewComp();
    JuceVelmoraLib::SampleMissingPopup popup("SampleMissingPopup");
    std::unique_ptr<DeclarativeUI::UIBuilder> builder = mController->MakeUIBuilder(0, {}, host.GetViewComp());
    builder->GetShared().mSampleMissingPopup = &popup;
    host.SetUIBuilder(0, std::move(builder));
    host.SetUIBuilder(1, mController->MakeUIBuilder(1, {}, host.GetViewComp()));

    Load(WriteMultiPartPreset("Sampled", kSampled));
    ASSERT_EQ(mController->GetSlot(1).instrumentId.Load(), kSampled);
    const SamplesManager* manager = mController->GetSlot(1).mActions.mSamplesManager.get();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(mController->GetSlot(1, 1).mActions.mSamplesManager, nullptr);
    EXPECT_EQ(manager->GetListeners().count(&popup), 1u);
    EXPECT_EQ(host.GetUIBuilder(1)->GetShared().mSamplesManager, static_cast<const ISamplesManager*>(manager))
        << "the part's editor makes its sample widgets with it";
    SampleExportHelper helper;
    EXPECT_TRUE(mController->GetSampleExportHelperForInstrument(kSampled, helper));

    // A sample that has gone is shown by the popup.
    ParamValue gone =
        ParamValue::FromText(ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("/gone/a.wav", 0, -1)));
    ASSERT_TRUE(mController->SetParamValue(2, kSample, gone));
    ASSERT_EQ(popup.GetRows().size(), 1u);
    EXPECT_NE(popup.GetRows()[0].mPath.find("a.wav"), std::string::npos);
}

// A preset of a sample-based instrument loaded into a part: the load's samples check finds the
// part's manager, and reports the sample that has gone.
TEST_F(PartInstrumentLoad, ThreadTheLoadOfAPartsPresetChecksItsSamples)
{
    constexpr uint32_t kSampled = 35;
    ASSERT_TRUE(UsesSamples(kSampled));
    WritePart(kSampled, R"(<samplesmanager><sample param="Sample" processor_param="Path"/></samplesmanager>)");
    JuceVelmoraLib::PresetData preset;
    preset.mId = JuceVelmoraLib::PresetDataId("Kit", "Bank", 0);
    preset.mId.mInstrumentKey = static_cast<int32_t>(kSampled);
    preset.mStringValues = {
        {"Sample", ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("/gone/kick.wav", 0, -1))}};
    const std::string path = (mFolder / "Kit.preset").string();
    ASSERT_TRUE(JuceVelmoraLib::WritePresetFile(path, preset));
    JuceVelmoraLib::PresetLoader::PresetToLoadInfo request = Request(path);
    request.mSlot = 1;
    Velmora::Testing::LogCapture log;

    mPresets->RequestPresetLoad(request);
    ASSERT_TRUE(PumpMessagesUntil([&] { return log.Contains("Missing sample: "); }))
        << testing::PrintToString(log.Messages());
    EXPECT_EQ(mController->GetSlot(1).instrumentId.Load(), kSampled);
    EXPECT_TRUE(log.Contains("kick.wav"));
}

class FailingParamWrapper : public JuceVelmoraLib::PresetParamWrapper
{
public:
    using PresetParamWrapper::PresetParamWrapper;
    bool ApplyPreset(const JuceVelmoraLib::PresetData& /*inPreset*/, uint32_t /*inSlot*/, bool /*inAsync*/) override
    {
        if (mThrows)
            throw std::runtime_error("the values could not be written");
        return false;
    }
    bool mThrows = false;
};

// A load that fails after its first step gave the part another instrument changes nothing of the
// live part: its own actions go on alone, none of the loaded instrument's act on it.
TEST_F(PartInstrumentLoad, ThreadAFailedLoadLeavesThePartsOwnActionsAlone)
{
    constexpr uint32_t kBefore = 27;
    constexpr uint32_t kLoaded = 25;
    WritePart(kBefore, LevelPreset("0.25"));
    WritePart(kLoaded, LevelPreset("0.75"));
    const std::string preset = WriteMultiPartPreset("Broken", kLoaded);
    mController->SetSlotInstrument(1, kBefore);
    auto wrapper = std::make_unique<FailingParamWrapper>(*mPresets, *mController.get());
    FailingParamWrapper& failing = *wrapper;
    mPresets->SetPresetParamWrapper(std::move(wrapper));
    Velmora::Testing::LogCapture log;

    for (const bool throws : {false, true})
    {
        SCOPED_TRACE(throws ? "the values throw" : "the values fail");
        failing.mThrows = throws;
        Load(preset);
        ASSERT_EQ(mController->GetSlot(1).instrumentId.Load(), kBefore);
        EXPECT_FLOAT_EQ(LevelAfterSelecting(), 0.25f);
        EXPECT_EQ(ListenersOf(kSelector), 1u);
        EXPECT_TRUE(mController->GetSlot(1, 1).mActions.mActions.empty());
    }
}

} // namespace
