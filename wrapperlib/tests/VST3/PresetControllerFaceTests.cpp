// The preset manager over the real controller: the load state, the undo history, parameters by name,
// number and identifier, the wrapper's capture and apply, and the slot preferences.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "Midi/OutputHWManager.h"
#include "Midi/OutputMidiManager.h"
#include "Params/ISamplesManager.h"
#include "Params/InstrumentTable.h"
#include "VST3/MessageThread.h"

#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/testing/ResourcesFolderScope.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
        DefineInstrument(kInstrument,
                         {
                             TestParam::Host("Cutoff").Default(0.7f),
                             TestParam::Host("Gain").Default(0.3f).Display("Output Gain"),
                             TestParam::Internal("PresetLoading").Default(0.0f),
                             TestParam::Internal("Blob").Default(ParamValue(kBlob.data(), 3)),
                             TestParam::Internal("Reset").Default(0.4f).Behaviour(kResetOnLoad),
                             TestParam::Internal("Hardware SorvikMk2 Filter Display").Default(0.0f).Items(5),
                             TestParam::Internal("HardwareSaveLEDControl").Default(0.0f).Behaviour(kNotSetModified),
                             TestParam::Internal("Macro Memory")
                                 .Default(0.6f)
                                 .Behaviour(kSavedInPresetIfUserChangeMacro)
                                 .Display("Memory"),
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

    JuceVelmoraLib::PresetData part;
    part.mFloatValues = {{"_Slot1_Cutoff", 0.55f}, {"Cutoff", 0.1f}};
    EXPECT_TRUE(mManager->GetPresetParamWrapper()->ApplyPreset(part, 1, false));
    EXPECT_EQ(mController->GetParamValue(partCutoff), 0.55f) << "slot 1's values carry its prefix";
    EXPECT_EQ(mController->GetParamValue(cutoff), 0.9f);
}

// A preset load reads each parameter's key, kind and default without the whole information: the
// same answers, into a string whose earlier text is replaced, for every slot.
TEST_F(PresetControllerFace, PresetKeysAnswerAsTheParameterInformation)
{
    Build(1, kPartInstrument);
    const JuceVelmoraLib::IPresetController& face = *mController;
    std::string key(40, '#');
    for (const auto& [name, slot] : std::vector<std::pair<std::string, uint32_t>>{
             {"Cutoff", 0}, {"Gain", 0}, {"Blob", 0}, {"Macro Memory", 0}, {"Cutoff", 1}})
    {
        SCOPED_TRACE(name + " in slot " + std::to_string(slot));
        const uint32_t id = *mController->FindParamIdByName(name, slot);
        const std::optional<JuceVelmoraLib::PresetParamInfo> info = face.GetParamInfo(id);
        ASSERT_TRUE(info);
        bool isData = !info->mIsData;
        float fallback = -5.0f;
        ASSERT_TRUE(face.GetParamPresetKey(id, key, isData, fallback));
        EXPECT_EQ(key, info->mName);
        EXPECT_EQ(key, slot == 0 ? name : "_Slot1_" + name);
        EXPECT_EQ(isData, info->mIsData);
        EXPECT_EQ(fallback, info->mDefaultValue);
    }
    bool isData = false;
    float fallback = 0.0f;
    EXPECT_FALSE(face.GetParamPresetKey(MakeParamId(0, 999), key, isData, fallback));
    EXPECT_FALSE(face.GetParamPresetKey(MakeParamId(2, 0), key, isData, fallback)) << "an empty slot";
    EXPECT_FALSE(face.GetParamPresetKey(MakeParamId(60, 0), key, isData, fallback)) << "beyond the slots";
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
    EXPECT_FALSE(mManager->DescribeSampleValue(none, text, first, second)) << "no sample chosen";
    EXPECT_FALSE(mManager->DescribeSampleValue("broken", text, first, second));
    EXPECT_TRUE(text.empty());
}

TEST_F(PresetControllerFace, EventsFromAWorkerThreadArriveThroughTheControllersMessageThread)
{
    struct Listener : JuceVelmoraLib::IPresetManager::IListener
    {
        void OnPresetManagerChanged() override {}
        void OnCurrentPresetChanged() override
        {
            mOnMessageThread = IsOnMessageThread();
            ++mCalls;
        }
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

// Internal values marked to follow the macros go into a preset only once a mapping changed.
TEST_F(PresetControllerFace, MarkedInternalsAreCapturedOnlyAfterAMappingChanged)
{
    EXPECT_FALSE(mController->IsMappingChanged());
    EXPECT_EQ(mManager->GetCurrentPresetData().mFloatValues.count("Macro Memory"), 0u);
    mController->GetParamMappingMgr().PropagateParamChange(ChangeSource::kController,
                                                           *mController->FindParamIdByName("Cutoff", 0), 0.5f);
    EXPECT_TRUE(mController->IsMappingChanged());
    const JuceVelmoraLib::PresetData captured = mManager->GetCurrentPresetData();
    ASSERT_EQ(captured.mFloatValues.count("Macro Memory"), 1u);
    EXPECT_FLOAT_EQ(captured.mFloatValues.at("Macro Memory"), 0.6f);
}

// Names by display name (host parameters first, then internal ones) and the slots' instruments.
TEST_F(PresetControllerFace, NamesFromDisplayNamesAndTheSlotsInstrumentNames)
{
    struct Case
    {
        const char* mDisplayName;
        const char* mName;
    };
    for (const Case& c : {Case{"Output Gain", "Gain"}, Case{"Memory", "Macro Memory"}, Case{"Cutoff", "Cutoff"},
                          Case{"Gain", ""}, Case{"", ""}})
    {
        SCOPED_TRACE(c.mDisplayName);
        EXPECT_EQ(mManager->GetParamNameFromDisplayName(c.mDisplayName), c.mName);
    }

    constexpr uint32_t kCatalogued = 23;
    DefineInstrument(kCatalogued, {TestParam::Host("Level")});
    EXPECT_EQ(mManager->GetSlotInstrumentName(1), "") << "an empty part";
    Build(1, kCatalogued);
    mController->GetSlot(1).instrumentId = kCatalogued;
    EXPECT_EQ(mManager->GetSlotInstrumentName(1), GetInstrumentNameFromKey(kCatalogued, true));
    EXPECT_FALSE(mManager->GetSlotInstrumentName(1).empty());
    EXPECT_EQ(mManager->GetSlotInstrumentName(5), "");
}

// The hardware manager the controller holds is the preset manager's; what the save checks answer.
TEST_F(PresetControllerFace, TheHardwareManagerAndTheSaveChecks)
{
    mController->SetPresetManager(mManager.get());
    EXPECT_EQ(mManager->GetHardwareManager(), nullptr);
    mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
    EXPECT_EQ(mManager->GetHardwareManager(), mController->GetOutputHWManager());
    mController->SetPresetManager(nullptr);
    mController->SetPresetManager(mManager.get());
    EXPECT_EQ(mManager->GetHardwareManager(), mController->GetOutputHWManager()) << "either order";

    JuceVelmoraLib::PresetData user;
    user.mId = JuceVelmoraLib::PresetDataId("Mine", "My Bank", 0);
    JuceVelmoraLib::PresetData factory = user;
    factory.mId.mFactory = true;
    EXPECT_TRUE(mManager->CanSaveCurrentPreset(user));
    EXPECT_FALSE(mManager->CanSaveCurrentPreset(factory));

    // Over a file: only a user preset whose file exists.
    // The preset files go to the resources' "preset" folder, in the test's own folder.
    Velmora::Testing::TempFolder presets;
    std::filesystem::create_directories(presets / "preset");
    Velmora::Testing::ResourcesFolderScope resources(presets.Path());
    mManager->mCurrentPreset = user;
    EXPECT_FALSE(mManager->CanOverwritePreset()) << "no file yet";
    const std::string path = mManager->GetPresetFilePathOfId(user.mId);
    ASSERT_TRUE(path.starts_with(presets.Path().string())) << path;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(mManager->WritePresetFile(path, user));
    EXPECT_TRUE(mManager->CanOverwritePreset());
    mManager->mCurrentPreset.mId.mFactory = true;
    EXPECT_FALSE(mManager->CanOverwritePreset());

    mController->SetOutputHWManager(nullptr);
    EXPECT_EQ(mManager->GetHardwareManager(), nullptr);
    mController->SetPresetManager(nullptr);
}

// A "SorVik mk3" connected: its save light is lit while the current preset, which a save could write
// over, is modified; a new current preset and a save (the modified mark cleared) dim it.
TEST_F(PresetControllerFace, TheHardwareSaveLightFollowsTheModifiedMarkOfAPresetThatCanBeSaved)
{
    mController->SetPresetManager(mManager.get());
    mManager->AddListener(mController.get());
    auto output = std::make_unique<OutputMidiManager>();
    output->SetCurrentControllerName("SorVik mk3");
    mController->SetMidiOutputManager(std::move(output));
    mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
    // The preset files go to the resources' "preset" folder, in the test's own folder.
    Velmora::Testing::TempFolder presets;
    std::filesystem::create_directories(presets / "preset");
    Velmora::Testing::ResourcesFolderScope resources(presets.Path());
    mManager->mCurrentPreset.mId = JuceVelmoraLib::PresetDataId("Mine", "My Bank", 0);
    mManager->SetCurrentPresetId(mManager->mCurrentPreset.mId, 0);
    const std::string path = mManager->GetPresetFilePathOfId(mManager->mCurrentPreset.mId);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(mManager->WritePresetFile(path, mManager->mCurrentPreset));
    const uint32_t light = *mController->FindParamIdByName("HardwareSaveLEDControl", 0);
    const auto lightValue = [&] { return mController->GetParamValue(light); };

    ASSERT_TRUE(mController->SetParamFloat(light, 0.25f, 2));
    mManager->NotifyListeners(JuceVelmoraLib::IPresetManager::kEventCurrentPresetChanged);
    EXPECT_EQ(lightValue(), 0.0f) << "a new current preset, unmodified";
    mManager->MarkCurrentPresetModified(0);
    EXPECT_EQ(lightValue(), 0.5f) << "an edit lights it";
    mManager->SetPresetModified(false);
    mManager->NotifyPresetModifiedChanged();
    EXPECT_EQ(lightValue(), 0.0f) << "a save dims it";

    // A factory preset cannot be written over: an edit leaves the light dim.
    mManager->mCurrentPreset.mId.mFactory = true;
    mManager->SetCurrentPresetId(mManager->mCurrentPreset.mId, 0);
    mManager->NotifyListeners(JuceVelmoraLib::IPresetManager::kEventCurrentPresetChanged);
    mManager->MarkCurrentPresetModified(0);
    EXPECT_EQ(lightValue(), 0.0f);

    mManager->RemoveListener(mController.get());
    mController->SetOutputHWManager(nullptr);
    mController->SetMidiOutputManager(nullptr);
    mController->SetPresetManager(nullptr);
}

// After the browser's database changed (an import, a pack), the preset manager tells the controller,
// which has the browser recompute its filters and their results.
TEST_F(PresetControllerFace, ADatabaseChangeRecomputesTheBrowsersFilters)
{
    class RefilterRecorder : public JuceVelmoraLib::PresetBrowserController
    {
    public:
        using PresetBrowserController::PresetBrowserController;
        void UpdateSmartFilledControllers(bool inRefilter) override { mRefilters.push_back(inRefilter); }
        std::vector<bool> mRefilters;
    };
    auto browser = std::make_unique<RefilterRecorder>("", mManager.get(), std::vector<std::string>{});
    RefilterRecorder& recorder = *browser;
    mManager->SetPresetBrowserController(std::move(browser));
    mController->SetPresetManager(mManager.get());
    mManager->NotifyPresetDatabaseChanged();
    EXPECT_EQ(recorder.mRefilters, std::vector<bool>{true});
    // Without a browser there is nothing to recompute, and nothing fails.
    mManager->SetPresetBrowserController(nullptr);
    EXPECT_NO_THROW(mManager->NotifyPresetDatabaseChanged());
    mController->SetPresetManager(nullptr);
}

} // namespace
