// The controller's side of a preset load: step 1 fills the loading tables while the host is kept
// out, step 2 exchanges them, announces the values and closes one undo step; slot refreshes and
// the controller's event entry.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "VST3/BaseControllerMessageListener.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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

} // namespace
