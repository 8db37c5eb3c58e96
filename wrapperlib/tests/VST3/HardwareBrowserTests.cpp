// A hardware controller's browsing through the edit controller's hardware host, its real preset
// browser over a database of real preset files, and the real hardware-controller manager.

#include "ControllerTestSupport.h"
#include "InstrumentFixture.h"

#include "Midi/OutputHWManager.h"
#include "VST3/BaseControllerHardwareHost.h"
#include "VST3/StateStream.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistComponent.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/src/presets/UserPresets/TagsController.h"

#include "wrapperlib/src/Midi/Controllers/Sorvik3/SV3Browser.h"

#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

using namespace Velmora;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;

namespace {

constexpr uint32_t kInstrument = 9391;
constexpr float kCentre = 64.0f / 127.0f;

std::vector<TestParam> BrowsingParams()
{
    return {
        // As the content loader makes them: not kept in the state.
        TestParam::Host("Browse Preset")
            .Default(kCentre)
            .Behaviour(BehaviourFlag::kIgnoreOnLoad | BehaviourFlag::kMidiAssignable),
        TestParam::Host("Validate Preset").Default(0.0f),
        TestParam::Internal("Hardware Display").Default(ParamValue(nullptr, 64)),
        TestParam::Host("Cutoff"),
    };
}

// The preset manager of the plug-in; what its loader hands over is recorded. The hardware-controller
// manager is the edit controller's.
class LoadingPresets : public JuceVelmoraLib::PresetManager
{
public:
    LoadingPresets(BaseController& ioController, Options inOptions)
        : PresetManager(&ioController, std::move(inOptions)), mController(ioController)
    {
    }
    bool Load(const JuceVelmoraLib::PresetData& inPreset,
              const JuceVelmoraLib::PresetLoader::PresetToLoadInfo& inInfo) override
    {
        const std::lock_guard lock(mMutex);
        mLoaded.push_back(inPreset.mId.mName + " " + inInfo.mPresetPath);
        return true;
    }
    JuceVelmoraLib::IOutputHWManager* GetHardwareManager() const override { return mController.GetOutputHWManager(); }
    std::vector<std::string> Loaded()
    {
        const std::lock_guard lock(mMutex);
        return mLoaded;
    }

private:
    BaseController& mController;
    std::mutex mMutex;
    std::vector<std::string> mLoaded;
};

class HardwareBrowser : public testing::Test
{
protected:
    HardwareBrowser()
    {
        DefineInstrument(kInstrument, BrowsingParams());
        for (uint8_t set : {0, 1})
        {
            SlotData data = mController->MakeSlotData(0, set);
            BaseController::CreateSlotParameters(data, &mController->GetReservedParamIds(set), kInstrument);
        }
        mController->mInitialized = 1;
        mPresets = std::make_unique<LoadingPresets>(*mController, TestPresetManagerOptions(mFolder.Path().string()));
        mController->SetPresetManager(mPresets.get());
        // As the product makes it: the browser with its tags and playlists sides, populated in place.
        mController->CreatePresetBrowser((mFolder / "db.db3").string(), {"Tessary V2"}, false);
        mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
        // The start-up's end, which the first browsing command runs, before the presets arrive.
        Browser().CheckInitializationDone();
        Model().InsertCharacteristics({{"Genre", {"Techno"}}, {"Mood", {"Dark"}}});
        for (const char* name : {"Alpha", "Bravo", "Charlie"})
            mPaths.push_back(Store(name));
        Browser().UpdateSmartFilledControllers(true);
    }
    ~HardwareBrowser() override
    {
        mController->SetOutputHWManager(nullptr);
        mController->SetPresetManager(nullptr);
        mPresets.reset();
    }

    JuceVelmoraLib::PresetBrowserController& Browser() { return *mPresets->GetPresetBrowserController(); }
    JuceVelmoraLib::PresetBrowserModel& Model() { return *Browser().GetModel(); }
    IHardwareBrowser& Hardware() { return *mController->GetHardwareHost()->GetBrowser(); }
    std::string Store(const std::string& inName)
    {
        JuceVelmoraLib::PresetData preset;
        preset.mId = JuceVelmoraLib::PresetDataId(inName, "Mine", 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mType = "Pad";
        preset.mId.mSubtype = "Warm";
        preset.mId.mSoundDesigner = "Jo";
        preset.mId.mCharacteristics = {{"Genre", {"Techno"}}, {"Mood", {"Dark"}}};
        const std::string path = Browser().GetPresetFilePath(preset.mId);
        EXPECT_TRUE(JuceVelmoraLib::WritePresetFile(path, preset)) << path;
        Model().UpsertInstrument(13);
        const int32_t key = Model().AddOrUpdatePreset(preset.mId, path, 0);
        EXPECT_GT(key, 0);
        JuceVelmoraLib::CharacteristicKeys keys = Model().LoadCharacteristicKeys();
        Model().LinkPresetToCharacteristics(preset.mId.mCharacteristics, std::to_string(key), keys);
        return JuceVelmoraLib::GetCanonicalPath(path, true);
    }
    ParamId Id(const std::string& inName) { return mController->GetFunParamNameToId(0)(inName); }
    void Change(const std::string& inName, float inValue)
    {
        ParamValue value(inValue);
        mController->SetParamValue(ChangeSource::kController, Id(inName), value);
        mController->ParamChanged(Id(inName), ParamValue(inValue), ChangeSource::kMidiCcAfterTakeover);
    }
    std::string Display()
    {
        const std::optional<std::string> bytes = mController->GetParamBytes(Id("Hardware Display"));
        return bytes ? *bytes : std::string();
    }

    ScopedTestMessageThread mMessageThread;
    Velmora::Testing::TempFolder mFolder{"hardware-browser"};
    Steinberg::IPtr<TestController> mController = MakeController();
    std::unique_ptr<LoadingPresets> mPresets;
    std::vector<std::string> mPaths;
};

} // namespace

TEST_F(HardwareBrowser, BrowseAndValidateParametersStepTheBrowserAndLoadThePreset)
{
    ASSERT_EQ(Browser().GetResultCount(), 3);
    // One detent right, two more: the highlighted row follows, nothing loads yet.
    Change("Browse Preset", 65.0f / 127.0f);
    EXPECT_EQ(Browser().GetSelectedPresetId().mName, "Bravo");
    Change("Browse Preset", 65.0f / 127.0f);
    Change("Browse Preset", 63.0f / 127.0f);
    EXPECT_EQ(Browser().GetSelectedPresetId().mName, "Bravo");
    EXPECT_TRUE(mPresets->Loaded().empty());

    Change("Validate Preset", 1.0f);
    Change("Validate Preset", 0.0f);
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mPresets->Loaded().empty(); }));
    EXPECT_EQ(mPresets->Loaded(), std::vector<std::string>{"Bravo " + mPaths[1]});
    EXPECT_EQ(Model().mCurrentPresetPath, mPaths[1]);
    EXPECT_EQ(Browser().GetCurrentResultRow(), 1);
}

TEST_F(HardwareBrowser, TheHostsBrowserAnswersFromTheBrowsersListsAndMenuTree)
{
    using FilterList = IHardwareBrowser::FilterList;
    IHardwareBrowser& hardware = Hardware();
    EXPECT_FALSE(hardware.IsPlaylistActive());
    EXPECT_TRUE(hardware.GetPlaylistNames().empty());
    EXPECT_FALSE(hardware.HasBrowserView()) << "no editor is open";
    EXPECT_EQ(hardware.GetFilterItemNames(FilterList::kTypes), std::vector<std::string>{"Pad"});
    EXPECT_EQ(hardware.GetFilterItemNames(FilterList::kPacks), std::vector<std::string>{"Mine"});
    EXPECT_EQ(hardware.GetSubtypesOfType("Pad"), std::vector<std::string>{"Warm"});
    EXPECT_EQ(hardware.GetFilterItemIndex(FilterList::kTypes, "Pad"), 0);
    EXPECT_EQ(hardware.GetFilterItemIndex(FilterList::kTypes, "Bass"), -1);
    // The genres answer 0 for a name they do not show: the filter page then steps nowhere.
    EXPECT_EQ(hardware.GetFilterItemIndex(FilterList::kCharacteristics, "Ambient"), 0);
    // The genres show every characteristic until a type is browsed, then that type's alone.
    EXPECT_EQ(hardware.GetFilterItemNames(FilterList::kCharacteristics), (std::vector<std::string>{"Techno", "Dark"}));
    Browser().mCharacteristicsFilter.SetCurrentGroup("Mood");
    EXPECT_EQ(hardware.GetFilterItemNames(FilterList::kCharacteristics), std::vector<std::string>{"Dark"});
    EXPECT_EQ(hardware.GetFilterItemIndex(FilterList::kCharacteristics, "Dark"), 0);
    Browser().mCharacteristicsFilter.SetCurrentGroup("");

    // The types level of the menu tree, as the hardware's filter page steps it.
    hardware.SetCurrentFilterCategory(static_cast<int32_t>(JuceVelmoraLib::BrowseNodeKind::Types), false);
    const std::optional<std::pair<std::string, int32_t>> category = hardware.GetCurrentFilterCategory();
    ASSERT_TRUE(category.has_value());
    EXPECT_EQ(*category, std::make_pair(std::string("Types"), int32_t(JuceVelmoraLib::BrowseNodeKind::Types)));
    EXPECT_EQ(hardware.GetCurrentFilterInfo().mItem, "Pad");
    EXPECT_EQ(hardware.MoveFilterSelection(1, 0.0f, true).mItem, "Pad") << "one type: the turn wraps onto it";
    hardware.StopFilterBrowsing(false);
    EXPECT_FALSE(hardware.GetCurrentFilterCategory().has_value());

    // The selection: a first result when none is current, stepped, liked through the loaded preset.
    hardware.EnsureSelection();
    EXPECT_EQ(hardware.GetSelectedPresetId().mName, "Alpha");
    EXPECT_EQ(hardware.MoveSelection(2).mName, "Charlie");
    EXPECT_EQ(hardware.GetSelectedPresetId().mName, "Charlie");
    hardware.LoadSelectedResult();
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mPresets->Loaded().empty(); }));
    EXPECT_EQ(mPresets->Loaded().back(), "Charlie " + mPaths[2]);
    hardware.ClearCurrentPreset();
    EXPECT_EQ(Browser().GetCurrentResultRow(), -1);
    EXPECT_TRUE(Model().mCurrentPresetPath.empty());

    // This system has no part slots.
    EXPECT_EQ(hardware.GetTargetPart(), 0);
    EXPECT_TRUE(hardware.SyncPartSelection(2));
    EXPECT_FALSE(hardware.UsesPartSlots());
    EXPECT_EQ(hardware.GetHotswappedSlot(), 0);
}

// The backup the hardware's part page asks for is the current state, in a file of its own below
// the presets' "tmp" folder, which a load then reads back.
TEST_F(HardwareBrowser, APresetBackupForTheHardwareIsTheCurrentStateInAFileOfItsOwn)
{
    mPresets->SetPresetParamWrapper(std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mPresets, *mController));
    mPresets->SetPresetsFolder((mFolder / "presets").string());
    Change("Cutoff", 0.75f);
    IHardwareControllerHost& host = *mController->GetHardwareHost();
    const std::string first = host.SaveCurrentPresetBackup();
    const std::string second = host.SaveCurrentPresetBackup();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::path(first).parent_path(), mFolder.Path() / "presets" / "tmp");
    JuceVelmoraLib::PresetData read;
    ASSERT_TRUE(mPresets->ReadPresetFile(first, read, 0));
    EXPECT_EQ(read.mFloatValues.at("Cutoff"), 0.75f);

    // Without a folder to write in, nothing is written and no path is given.
    mPresets->SetPresetsFolder((mFolder / "blocked" / "presets").string());
    std::ofstream(mFolder.Path() / "blocked") << "a file where the folder would be";
    EXPECT_EQ(host.SaveCurrentPresetBackup(), "");
}

TEST_F(HardwareBrowser, TheBrowsersForwardsReachTheHardwareManagersDisplay)
{
    JuceVelmoraLib::PresetBrowserController& browser = Browser();
    EXPECT_EQ(browser.GetHardwareFavoriteMarker(), "F ");
    EXPECT_FALSE(browser.BrowsesFromCategoryList()) << "no controller selected";

    browser.SendBrowseDisplayToHardware({"Warm Keys", "Types", "", false});
    EXPECT_NE(Display().find("Warm Keys"), std::string::npos) << Display();
    EXPECT_NE(Display().find("Types"), std::string::npos);

    // Preset browsing starts on the first result.
    browser.StartHardwarePresetBrowsing();
    EXPECT_EQ(browser.GetSelectedPresetId().mName, "Alpha");
    EXPECT_EQ(browser.GetPendingRow(), 0);
}

// A knob learned on a parameter of the first slot shows it on the controller's display only when the
// parameter is kept in the state: the browsing parameters the hardware's own encoder and buttons move
// leave the browsing page in place.
TEST_F(HardwareBrowser, OnlyFirstSlotParametersKeptInTheStatePopUpOnTheControllersDisplay)
{
    struct Case
    {
        const char* mParam;
        bool mShown;
    };
    for (const Case& entry : {Case{"Browse Preset", false}, Case{"Cutoff", true}})
    {
        SCOPED_TRACE(entry.mParam);
        // A manager of its own: the popup's 200 ms lock of the previous case does not hold.
        mController->SetOutputHWManager(std::make_unique<OutputHWManager>(mController->GetHardwareHost()));
        const std::string before = Display();
        mController->GetOutputHWManager()->DisplayParameterChange(Id(entry.mParam), 20, false, true, 0.25f);
        if (entry.mShown)
            EXPECT_NE(Display().find(entry.mParam), std::string::npos) << Display();
        else
            EXPECT_EQ(Display(), before);
    }
}

// The browser's liked scope lights the connected controller's liked indicator through the real
// hardware manager and the browser screen registered with it.
TEST_F(HardwareBrowser, TheLikedScopeReachesTheControllersLikedIndicator)
{
    OutputHWManager& manager = *mController->GetOutputHWManager();
    SV3Browser screen("Browser", manager);
    std::vector<int> lit;
    screen.mLikedModeChanged.connect([&](int inOn) { lit.push_back(inOn); });
    Browser().SetBrowsingMode(JuceVelmoraLib::PresetBrowserController::kBrowseLiked, false);
    Browser().SetBrowsingMode(JuceVelmoraLib::PresetBrowserController::kBrowseUserBanks, false);
    Browser().SetBrowsingMode(JuceVelmoraLib::PresetBrowserController::kBrowseAll, false);
    EXPECT_EQ(lit, (std::vector<int>{1, 0}));
    manager.RegisterBrowser(nullptr);
}

TEST_F(HardwareBrowser, ALikeFromTheHardwareMarksTheHighlightedPreset)
{
    Hardware().MoveSelection(1);
    ASSERT_EQ(Hardware().GetSelectedPresetId().mName, "Bravo");
    mController->GetHardwareHost()->ToggleLikedFromHardware(false);
    EXPECT_TRUE(Browser().GetPresetInfoByPath(mPaths[1]).mLiked);
    EXPECT_FALSE(Browser().GetPresetInfoByPath(mPaths[0]).mLiked);
    JuceVelmoraLib::PresetData stored;
    ASSERT_TRUE(mPresets->ReadPresetFile(mPaths[1], stored, 3));
    EXPECT_TRUE(stored.mId.mLiked) << "the file keeps the mark";
    mController->GetHardwareHost()->ToggleLikedFromHardware(false);
    EXPECT_FALSE(Browser().GetPresetInfoByPath(mPaths[1]).mLiked);

    // Not while a filter level is browsed.
    Browser().SetCurrentFilterCategory(static_cast<int32_t>(JuceVelmoraLib::BrowseNodeKind::Types), false);
    mController->GetHardwareHost()->ToggleLikedFromHardware(false);
    EXPECT_FALSE(Browser().GetPresetInfoByPath(mPaths[1]).mLiked);
}

// A playlist preset is current, shown by the playlist's editor; another MIDI controller is chosen: the
// playlist keeps its rows but no entry is current any more, on screen or in the state saved next.
TEST_F(HardwareBrowser, AnotherMidiControllerLeavesNoPlaylistEntryCurrent)
{
    auto* playlists = dynamic_cast<JuceVelmoraLib::PlaylistController*>(Browser().GetPlaylistController());
    ASSERT_NE(playlists, nullptr);
    std::string name = "Gig";
    std::string error;
    ASSERT_TRUE(playlists->CreatePlaylist(name, error, false, {})) << error;
    ASSERT_TRUE(playlists->AddSong("Gig", "Opening", error, false)) << error;
    ASSERT_EQ(playlists->AppendPresets({{mPaths[0], {}}, {mPaths[1], {}}}, "Gig", -1).size(), 2u);
    playlists->SetPlaylist("Gig");
    ASSERT_EQ(playlists->GetRows().size(), 3u);
    JuceVelmoraLib::PlaylistComponent editor("PL", playlists);
    editor.RebuildItems();
    const auto shownCurrent = [&]
    {
        std::vector<int> rows;
        for (size_t i = 0; i < editor.GetItems().size(); ++i)
            if (dynamic_cast<JuceVelmoraLib::Button&>(*editor.GetItems()[i]).IsToggled())
                rows.push_back(static_cast<int>(i));
        return rows;
    };
    // The host's state is captured through the wrapper of the preset manager.
    mPresets->SetPresetParamWrapper(std::make_unique<JuceVelmoraLib::PresetParamWrapper>(*mPresets, *mController));
    const auto saved = [&]
    {
        Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
        EXPECT_EQ(mController->componentFace()->getState(stream), Steinberg::kResultOk);
        stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
        JuceVelmoraLib::PresetData record;
        EXPECT_EQ(readState(stream, record, std::nullopt), Steinberg::kResultOk);
        return record.mStringValues;
    };

    ASSERT_TRUE(playlists->SelectRow(2, false));
    ASSERT_TRUE(PumpMessagesUntil([&] { return !mPresets->Loaded().empty(); }));
    EXPECT_TRUE(
        mPresets->Loaded().back().starts_with("Bravo " + (mFolder / "Tessary V2" / "Playlists" / "Gig").string()))
        << mPresets->Loaded().back();
    EXPECT_EQ(shownCurrent(), std::vector<int>{2});
    const std::string entry = playlists->GetCurrentPresetUuid();
    ASSERT_FALSE(entry.empty());
    std::map<std::string, std::string> texts = saved();
    EXPECT_EQ(texts["__STATE__RESERVED__PL"], "Gig");
    EXPECT_EQ(texts["__STATE__RESERVED__PL__UUID"], entry);

    mController->OnMidiControllerChanged("Keys 49");
    EXPECT_EQ(playlists->GetCurrentRow(), -1);
    EXPECT_TRUE(playlists->GetCurrentPresetUuid().empty());
    EXPECT_TRUE(shownCurrent().empty());
    EXPECT_EQ(editor.GetItems().size(), 3u) << "the playlist stays open";
    EXPECT_EQ(playlists->GetCurrentPlaylist(), "Gig");
    EXPECT_EQ(playlists->GetSelectedRow(), 2) << "the highlight stays";
    texts = saved();
    EXPECT_EQ(texts.count("__STATE__RESERVED__PL"), 0u);
    EXPECT_EQ(texts.count("__STATE__RESERVED__PL__UUID"), 0u);
    EXPECT_EQ(Browser().GetHardwareControllerName(), "Keys 49");
    EXPECT_EQ(mPresets->Loaded().size(), 1u) << "nothing is loaded";
}
