// The preset manager over the real controller: the load state, the undo history, parameters by name,
// number and identifier, the wrapper's capture and apply, and the slot preferences.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "Params/ISamplesManager.h"
#include "VST3/MessageThread.h"

#include "jucevelmoralib/src/Preset/PresetManager.h"
#include "jucevelmoralib/src/Preset/PresetParamWrapper.h"

#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9141;
constexpr uint32_t kPartInstrument = 9142;
const std::string kBlob("\x01\x00\x02", 3);

class PresetControllerFace : public testing::Test
{
protected:
    PresetControllerFace()
    {
        using namespace BehaviourFlag;
        DefineInstrument(kInstrument, {
                                          TestParam::Host("Cutoff").Default(0.7f),
                                          TestParam::Host("Gain").Default(0.3f),
                                          TestParam::Internal("PresetLoading").Default(0.0f),
                                          TestParam::Internal("Blob").Default(ParamValue(kBlob.data(), 3)),
                                          TestParam::Internal("Reset").Default(0.4f).Behaviour(kResetOnLoad),
                                          TestParam::Internal("Hardware SorvikMk2 Filter Display")
                                              .Default(0.0f)
                                              .Items(5),
                                      });
        DefineInstrument(kPartInstrument, {TestParam::Host("Cutoff").Default(0.2f)});
        Build(0, kInstrument);

        JuceVelmoraLib::PresetManager::Options options;
        options.mPoster = [](JuceVelmoraLib::IPresetManager::Task inTask) { PostToMessageThread(std::move(inTask)); };
        options.mIsMessageThread = [] { return IsOnMessageThread(); };
        options.mMarkerFolder = mMarkers.Path().string();
        mManager = std::make_unique<JuceVelmoraLib::PresetManager>(mController.get(), std::move(options));
        mManager->SetPresetParamWrapper(
            std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mManager, *mController.get()));
    }

    void Build(uint32_t inSlot, uint32_t inInstrument)
    {
        SlotData data = mController->MakeSlotData(inSlot, 0);
        BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(0), inInstrument);
    }

    ScopedTestMessageThread mMessageThread;
    Steinberg::IPtr<TestController> mController = MakeController();
    Velmora::Testing::TempFolder mMarkers;
    std::unique_ptr<JuceVelmoraLib::PresetManager> mManager;
};

TEST_F(PresetControllerFace, PresetLoadingHoldsTheControllersFlagAndParameter)
{
    const std::optional<uint32_t> presetLoading = mController->FindParamIdByName("PresetLoading", 0);
    ASSERT_TRUE(presetLoading);
    mManager->SetPresetLoading(true, 0);
    EXPECT_TRUE(mController->IsBusy());
    EXPECT_TRUE(mManager->IsPresetLoading());
    EXPECT_EQ(mController->GetParamValue(*presetLoading), 1.0f);
    mManager->SetPresetLoading(false, 0);
    EXPECT_FALSE(mController->IsBusy());
    EXPECT_EQ(mController->GetParamValue(*presetLoading), 0.0f);

    mController->mStateRestore = true;
    EXPECT_TRUE(mManager->IsLoading());
    EXPECT_TRUE(mManager->IsRestoringState());
    mController->mStateRestore = false;
    EXPECT_EQ(mManager->GetUndoSystem(), &mController->GetUndoSystem());
    EXPECT_NE(mManager->GetUndoSystemGetter(), nullptr);
}

TEST_F(PresetControllerFace, TheFilterDisplayTakesItsItemOverFourSteps)
{
    mManager->SetHardwareFilterDisplay(2);
    const std::optional<uint32_t> display = mController->FindParamIdByName("Hardware SorvikMk2 Filter Display", 0);
    ASSERT_TRUE(display);
    EXPECT_EQ(mController->GetParamValue(*display), 0.5f);
}

TEST_F(PresetControllerFace, CaptureAndApplyGoThroughTheLiveParameters)
{
    Build(1, kPartInstrument);
    const uint32_t cutoff = *mController->FindParamIdByName("Cutoff", 0);
    const uint32_t partCutoff = *mController->FindParamIdByName("Cutoff", 1);
    ASSERT_TRUE(mController->SetParamFloat(cutoff, 0.25f, 2));
    EXPECT_FALSE(mController->SetParamFloat(*mController->FindParamIdByName("Blob", 0), 1.0f, 2))
        << "a float never replaces a data block";

    mManager->mCurrentPreset.mId = JuceVelmoraLib::PresetDataId("Multi", "Bank", 1);
    mManager->mCurrentPreset.mChildren = {JuceVelmoraLib::PresetDataId("Part", "Bank", 0)};
    const JuceVelmoraLib::PresetData captured = mManager->GetCurrentPresetData();
    // Host values always; internal ones but those at 0 ("PresetLoading", the display) and bit 8 ("Reset").
    EXPECT_EQ(captured.mFloatValues,
              (std::map<std::string, float>{{"Cutoff", 0.25f}, {"Gain", 0.3f}, {"_Slot1_Cutoff", 0.2f}}));
    EXPECT_EQ(captured.mId.mName, "Multi");
    EXPECT_EQ(captured.mStringValues, (std::map<std::string, std::string>{{"Blob", kBlob}}));

    ASSERT_TRUE(mController->SetParamFloat(*mController->FindParamIdByName("Gain", 0), 0.6f, 2));
    JuceVelmoraLib::PresetData preset;
    preset.mFloatValues = {{"Cutoff", 0.9f}};
    preset.mStringValues = {{"Blob", std::string("\x05\x06", 2)}};
    mManager->EnsurePresetParamWrapper();
    EXPECT_TRUE(mManager->GetPresetParamWrapper()->ApplyPreset(preset, 0, false));
    EXPECT_EQ(mController->GetParamValue(cutoff), 0.9f);
    EXPECT_EQ(mController->GetParamValue(*mController->FindParamIdByName("Gain", 0)), 0.3f)
        << "a parameter the preset does not name takes its default";
    EXPECT_EQ(mController->GetParamBytes(*mController->FindParamIdByName("Blob", 0)), std::string("\x05\x06", 2));
    EXPECT_EQ(mController->GetParamValue(partCutoff), 0.2f) << "slot 1 is not slot 0's business";
}

TEST_F(PresetControllerFace, EveryPreferenceNameReachesTheSlotsPreferences)
{
    mManager->SetStringPref("SoundDesign_export_folder_path", "/exports", false, 0);
    std::string text;
    EXPECT_TRUE(mController->GetSlot(0).mPreferences.GetStringPref("SoundDesign_export_folder_path", text));
    EXPECT_EQ(text, "/exports");
    EXPECT_TRUE(mManager->GetSlotStringPreference("SoundDesign_export_folder_path", text, 0));
    mManager->SetSlotStringPreference("__SKIN__", "Dark", false, 0);
    EXPECT_TRUE(mManager->GetPreferenceString("__SKIN__", text, 0));
    EXPECT_EQ(text, "Dark");

    mManager->SetNamedValue("Zoom", false, 0, 0.75f);
    float number = 0.0f;
    EXPECT_TRUE(mController->GetSlot(0).mPreferences.GetFloatPref("Zoom", number));
    EXPECT_EQ(number, 0.75f);
    EXPECT_TRUE(mManager->GetFloatValue("Zoom", number, 0));
    EXPECT_FALSE(mManager->GetFloatValue("Zoom", number, 3)) << "no slot 3";
}

// The sound designer's reports read a sample choice's stored bytes through the preset manager.
TEST_F(PresetControllerFace, ASampleChoiceReadsAsItsPathAndNumbers)
{
    std::string text = "old";
    int32_t first = 0;
    int32_t second = 0;
    ASSERT_TRUE(mManager->DescribeSampleValue(
        ISamplesManager::SerializeAudioSample(ISamplesManager::AudioSample("Pads/a.wav", 3, -1)), text, first, second));
    EXPECT_EQ(text, "Pads/a.wav");
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, -1);
    const std::string none = ISamplesManager::SerializeAudioSample(ISamplesManager::EmptyAudioSample());
    EXPECT_FALSE(mManager->DescribeSampleValue(none, text, first, second))
        << "no sample chosen";
    EXPECT_FALSE(mManager->DescribeSampleValue("broken", text, first, second));
    EXPECT_TRUE(text.empty());
}

TEST_F(PresetControllerFace, EventsFromAWorkerThreadArriveThroughTheControllersMessageThread)
{
    struct Listener : JuceVelmoraLib::IPresetManager::IListener
    {
        void OnPresetManagerChanged() override {}
        void OnCurrentPresetChanged() override { mOnMessageThread = IsOnMessageThread(); ++mCalls; }
        int mCalls = 0;
        bool mOnMessageThread = false;
    } listener;
    mManager->AddListener(&listener);
    std::thread worker([&] { mManager->NotifyListeners(1); });
    worker.join();
    EXPECT_TRUE(PumpMessagesUntil([&] { return listener.mCalls == 1; }));
    EXPECT_TRUE(listener.mOnMessageThread);
    mManager->RemoveListener(&listener);
}

} // namespace
