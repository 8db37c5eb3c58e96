// The browser controller's current preset, selection step, load requests, hardware menu walks,
// favourites and previous/next stepping.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"
#include "jucevelmoralib/tests/core/support/HardwareManagerFakes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace Velmora::JuceVelmoraLib::Testing {
namespace {

class SelectionLoader : public PresetLoader
{
public:
    using PresetLoader::PresetLoader;
    void RequestLoad(const PresetToLoadInfo& inInfo) override { mRequests.push_back(inInfo); }
    std::vector<PresetToLoadInfo> mRequests;
};

// Records what the controller asks of its views; the types filter's choice sets the subtypes listed.
class SelectionController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void SelectResultRow(int32_t inRow, bool) override { mSelectedRows.push_back(inRow); }
    void ReloadResultView(bool, bool) override { ++mReloads; }
    bool PressButtonIfOff(const std::string& inButton) override
    {
        mPressed.push_back(inButton);
        return true;
    }
    void MarkResultRowsLiked(const PresetDataId& inId, bool inLiked) override
    {
        mMarked.push_back(inId.mName + (inLiked ? " liked" : " unliked"));
    }
    void HoverBrowseView(const std::string& inButton, bool inHovered) override
    {
        mHovers.push_back(inButton + (inHovered ? " in" : " out"));
    }
    void ShowControllerNameLabel(const std::string& inName, bool inVisible) override
    {
        mLabels.push_back("name " + inName + (inVisible ? " shown" : " hidden"));
    }
    void ShowHardwareIndicatorView(int32_t inIndicator) override
    {
        mLabels.push_back("indicator " + std::to_string(inIndicator));
    }
    void EmitFlashMidiLed(int32_t inValue) override { mLabels.push_back("flash " + std::to_string(inValue)); }
    void OnPresetLoadRequested(const std::string& inPath) override { mHookedLoads.push_back(inPath); }
    std::vector<std::string> mHookedLoads;
    std::vector<int32_t> mSelectedRows;
    std::vector<std::string> mPressed;
    std::vector<std::string> mMarked;
    std::vector<std::string> mHovers;
    std::vector<std::string> mLabels;
    int mReloads = 0;
};

// Entries named "#Song" are song headers, the others presets; what the browser asks is recorded.
class SongPlaylist : public NeutralPlaylistSide
{
public:
    explicit SongPlaylist(std::vector<std::string> inEntries) : mEntries(std::move(inEntries)) {}
    bool IsPlaying() const override { return mPlaying; }
    int GetEntryCount() const override { return static_cast<int>(mEntries.size()); }
    bool IsSongHeader(int inIndex) const override { return mEntries[static_cast<size_t>(inIndex)].starts_with('#'); }
    int GetCurrentEntryIndex() const override { return mCurrent; }
    void SetCurrentEntryIndex(int inIndex) override { mCurrent = inIndex; }
    int GetLoadedEntryIndex() const override { return mLoadedEntry; }
    void SelectEntryAt(int inIndex, bool inSelectOnly) override
    {
        mCurrent = inIndex;
        if (!inSelectOnly)
        {
            mLoadedEntry = inIndex;
            mLoads.push_back(mEntries[static_cast<size_t>(inIndex)]);
        }
    }
    std::string GetEntryText(int inIndex) const override { return mEntries[static_cast<size_t>(inIndex)]; }
    void NotifyCurrentEntryChanged() override { ++mNotified; }
    int GetCurrentSongIndex() const override { return mSong; }
    void SetCurrentSongIndex(int inIndex) override { mSong = inIndex; }
    std::string GetCurrentSongName() const override
    {
        const int header = HeaderAtOrBefore(mCurrent);
        return header < 0 ? std::string() : mEntries[static_cast<size_t>(header)].substr(1);
    }
    void SelectNextSong(bool) override
    {
        for (int index = mCurrent + 1; index < GetEntryCount(); ++index)
            if (IsSongHeader(index))
            {
                mCurrent = index;
                return;
            }
    }
    void SelectPreviousSong(bool) override
    {
        const int header = HeaderAtOrBefore(HeaderAtOrBefore(mCurrent) - 1);
        if (header >= 0)
            mCurrent = header;
    }
    void StepSong(bool inForward) override
    {
        mCalls.push_back(inForward ? "StepSong next" : "StepSong previous");
        const int step = inForward ? 1 : -1;
        for (int index = HeaderAtOrBefore(mLoadedEntry) + step; index >= 0 && index < GetEntryCount(); index += step)
            if (IsSongHeader(index) && index + 1 < GetEntryCount() && !IsSongHeader(index + 1))
            {
                SelectEntryAt(index + 1, false);
                return;
            }
    }
    void StopPlaying() override
    {
        mPlaying = false;
        mCalls.push_back("StopPlaying");
    }
    void HighlightMenuRow(int inRow) override { mMenuRows.push_back(inRow); }
    std::vector<std::string> GetPlaylistNames() const override { return mNames; }
    void OpenPlaylistByName(const std::string& inName) override { mOpened = inName; }

    int HeaderAtOrBefore(int inIndex) const
    {
        for (int index = std::min(inIndex, GetEntryCount() - 1); index >= 0; --index)
            if (IsSongHeader(index))
                return index;
        return -1;
    }

    std::vector<std::string> mEntries;
    bool mPlaying = true;
    int mCurrent = -1;
    int mLoadedEntry = -1;
    int mSong = -1;
    int mNotified = 0;
    std::vector<std::string> mLoads;
    std::vector<std::string> mCalls;
    std::vector<int> mMenuRows;
    std::vector<std::string> mNames;
    std::string mOpened;
};

// The hardware-controller manager as the browser reaches it.
class FakeHardware : public NeutralHardwareManager
{
public:
    void ShowPreset(const PresetData& inPreset) override { mCalls.push_back("show " + inPreset.mId.mName); }
    void ResendCurrentPreset(bool inFlag) override { mCalls.push_back(std::string("resend ") + (inFlag ? "1" : "0")); }
    void WriteBrowseDisplay(const BrowseDisplay& inDisplay) override { mDisplays.push_back(inDisplay); }
    void OnFilterBrowsingEnded() override { mCalls.push_back("filter browsing ended"); }
    std::string GetLikedMarker() const override { return "F "; }
    void SelectPart(int32_t inPart) override { mCalls.push_back("part " + std::to_string(inPart)); }
    void SelectMappingSlot() override { mCalls.push_back("mapping slot"); }
    void StartPresetBrowsing() override { mCalls.push_back("preset browsing"); }
    bool BrowsesFromCategoryList() const override { return mFromCategoryList; }
    void SetLikedMode(bool inOn) override { mCalls.push_back(std::string("liked ") + (inOn ? "on" : "off")); }
    bool mFromCategoryList = false;
    std::vector<std::string> mCalls;
    std::vector<BrowseDisplay> mDisplays;
};

// The tags side: what hardware browsing highlights.
class FakeTags : public NeutralTagsSide
{
public:
    const std::string& GetCurrentTag() const noexcept override { return mCurrent; }
    void SetCurrentTag(const std::string& inName) override { mCurrent = inName; }
    void HighlightTag(const std::string& inName) override { mHighlighted.push_back(inName); }
    void RefreshViews() override {}
    std::string mCurrent;
    std::vector<std::string> mHighlighted;
};

// A played playlist of entries; a skip flag per entry.
class FakePlaylist : public NeutralPlaylistSide
{
public:
    bool IsPlaying() const override { return true; }
    int GetEntryCount() const override { return static_cast<int>(mSkipped.size()); }
    bool IsSkipped(int inIndex) const override { return mSkipped[static_cast<size_t>(inIndex)]; }
    int GetCurrentEntryIndex() const override { return mCurrent; }
    void SetCurrentEntryIndex(int inIndex) override { mCurrent = inIndex; }
    void SelectEntryAt(int inIndex, bool inSelectOnly) override
    {
        mCurrent = inIndex;
        if (!inSelectOnly)
            mLoaded.push_back(inIndex);
    }
    std::vector<bool> mSkipped;
    int mCurrent = -1;
    std::vector<int> mLoaded;
};

// A preset manager whose file writes can be made to throw.
class SelectionManager : public IPresetManager
{
public:
    bool WritePresetFile(const std::string& inPath, const PresetData& inPreset) override
    {
        if (mThrowOnWrite)
            throw std::runtime_error("disk gone");
        return IPresetManager::WritePresetFile(inPath, inPreset);
    }
    IOutputHWManager* GetHardwareManager() const override { return mHardware; }
    bool mThrowOnWrite = false;
    IOutputHWManager* mHardware = nullptr;
};

class PresetSelectionTest : public DatabaseFixture
{
protected:
    PresetSelectionTest()
    {
        auto loader = std::make_unique<SelectionLoader>(mManager);
        mLoader = loader.get();
        mManager.SetPresetLoader(std::move(loader));
        mController.Initialize(false, false, false);
        mController.SetAnnouncer([this](const std::string& inText) { mSpoken.push_back(inText); });
    }

    PresetBrowserModel& Model() { return *mController.GetModel(); }
    std::string Library() { return Model().mPresetsFolder; }

    // Result rows named "P0".."Pn"; instrument key 0 marks a row to be skipped, an empty path a row
    // without a file.
    void SetRows(const std::vector<int32_t>& inKeys, const std::set<size_t>& inWithoutFile = {})
    {
        Model().mResultRows.clear();
        for (size_t i = 0; i < inKeys.size(); ++i)
        {
            ResultRow row;
            row.mId = PresetDataId("P" + std::to_string(i), "Bank", 0);
            row.mId.mInstrumentKey = inKeys[i];
            row.mPresetKey = static_cast<int32_t>(i + 1);
            if (!inWithoutFile.contains(i))
            {
                row.mFilePath = Library() + "/P" + std::to_string(i);
                std::filesystem::create_directories(Library());
                std::ofstream(row.mFilePath) << "x";
            }
            Model().mResultRows.push_back(row);
        }
    }
    void MakeCurrent(int32_t inRow)
    {
        const ResultRow& row = Model().mResultRows[static_cast<size_t>(inRow)];
        Model().SetCurrentPreset(row.mId, row.mFilePath, inRow);
    }

    // A preset written to its file and stored in the database; its path and key.
    std::pair<std::string, std::string> StorePreset(const std::string& inName, bool inFactory,
                                                    const std::string& inType = "Pad",
                                                    const std::string& inSubtype = "Warm")
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, "Mine", 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mFactory = inFactory;
        preset.mId.mType = inType;
        preset.mId.mSubtype = inSubtype;
        preset.mId.mSoundDesigner = "Jo";
        const std::string path = mController.GetPresetFilePath(preset.mId);
        EXPECT_TRUE(WritePresetFile(path, preset)) << path;
        Model().UpsertInstrument(13);
        const int32_t key = Model().AddOrUpdatePreset(preset.mId, path, 0);
        EXPECT_GT(key, 0);
        return {Model().FindPresetFilePath(preset.mId, true), std::to_string(key)};
    }
    std::string FavoriteColumn(const std::string& inKey)
    {
        return Column(Model().GetDatabase(), "SELECT favorite FROM Preset_Id WHERE key_id = " + inKey).at(0);
    }
    static bool LikedInFile(const std::string& inPath)
    {
        PresetDataId id;
        EXPECT_TRUE(ReadPresetId(inPath, id, 0)) << inPath;
        return id.mLiked;
    }
    static std::string FileText(const std::string& inPath)
    {
        std::ifstream file(inPath, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // A tree of "Types" (Bass: two subtypes; Keys: one) and "My Favorites", over presets in the database.
    void BuildTypesTree()
    {
        StorePreset("Deep", false, "Bass", "Sub");
        StorePreset("Wide", false, "Bass", "Synth");
        StorePreset("Hall", false, "Keys", "Grand");
        EXPECT_EQ(Model().GetDatabase().execute(
                      "INSERT OR IGNORE INTO Variations (key_id, name, display_name, variation_idx, instrument_id) "
                      "VALUES (101, 'Tessary V2', 'Tessary', 0, 13); "
                      "UPDATE Preset_Id SET instrument_variation_key_id = 101"),
                  0);
        mController.mVariationsFilter.mEnabled = false;
        mController.mCharacteristicsFilter.mEnabled = false;
        mController.mBanksFilter.mEnabled = false;
        mController.mArtistsFilter.mEnabled = false;
        for (SmartFilledController* filter : {static_cast<SmartFilledController*>(&mController.mTypesFilter),
                                              static_cast<SmartFilledController*>(&mController.mSubtypesFilter)})
        {
            filter->SetAllOption(false, false);
            filter->SetExpanded(true);
            filter->mAllActive = true;
        }
        mController.CheckInitializationDone();
        mController.UpdateSmartFilledControllers(true);
        EXPECT_EQ(mController.mTypesFilter.GetItems(), (std::vector<std::string>{"Bass", "Keys"}));
        mController.BuildBrowseTree();
    }
    std::pair<std::string, std::string> Shown()
    {
        const auto display = mController.GetBrowseDisplay();
        return {display.mTitle, display.mItem};
    }

    // Gives the controller a played playlist of songs; the fixture keeps it.
    SongPlaylist& PlaySongs(std::vector<std::string> inEntries)
    {
        auto owned = std::make_unique<SongPlaylist>(std::move(inEntries));
        SongPlaylist& playlist = *owned;
        mController.SetPlaylistController(std::move(owned));
        return playlist;
    }

    FakeHardware mHardware;
    SelectionManager mManager;
    SelectionLoader* mLoader = nullptr;
    SelectionController mController{DatabasePath(), &mManager, {"Tessary V2"}};
    std::vector<std::string> mSpoken;
};

TEST(BrowseStepTest, PacksStepsInTheLowHalfAndTheFractionInTheHighHalf)
{
    for (const auto& step :
         {PresetBrowserController::BrowseStep{-3, 0.25f}, PresetBrowserController::BrowseStep{7, -0.5f},
          PresetBrowserController::BrowseStep{0, 0.0f}})
    {
        const auto packed = step.Pack();
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(packed & 0xFFFFFFFF)), step.mSteps);
        const auto back = PresetBrowserController::BrowseStep::FromPacked(packed);
        EXPECT_EQ(back.mSteps, step.mSteps);
        EXPECT_EQ(back.mFraction, step.mFraction);
    }
    EXPECT_EQ(PresetBrowserController::WrapIndex(-1000, 3), 2);
    EXPECT_EQ(PresetBrowserController::WrapIndex(5, 0), 0) << "no rows divide nothing";
}

TEST_F(PresetSelectionTest, StepTableWrapsSkipsKeyZeroAndCarriesFractions)
{
    const struct
    {
        const char* mName;
        std::vector<int32_t> mKeys;
        int32_t mCurrent; // -1: none
        std::vector<std::pair<int32_t, float>> mSteps;
        int32_t mPending;
        float mAccumulator;
    } cases[] = {
        {"+1 from the last row", {13, 13, 13}, 2, {{1, 0.0f}}, 0, 0.0f},
        {"-1 from row 0", {13, 13, 13}, 0, {{-1, 0.0f}}, 2, 0.0f},
        {"+1 with nothing current", {13, 13, 13}, -1, {{1, 0.0f}}, 1, 0.0f},
        {"key 0 skipped", {13, 0, 13}, 0, {{1, 0.0f}}, 2, 0.0f},
        {"-1000 on three rows", {13, 13, 13}, 0, {{-1000, 0.0f}}, 2, 0.0f},
        {"0.3 and 0.3 move once", {13, 13, 13}, 0, {{0, 0.3f}, {0, 0.3f}}, 1, -0.4f},
        {"0.5 moves nothing", {13, 13, 13}, 0, {{0, 0.5f}}, 0, 0.5f},
        {"-0.55 moves back one", {13, 13, 13}, 1, {{0, -0.55f}}, 0, 0.45f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SetRows({});
        mController.ResetCurrentPreset();
        mController.MoveSelectionAndLoad({0, 0.0f}); // zeroes the accumulator, moves and loads nothing
        SetRows(c.mKeys);
        if (c.mCurrent >= 0)
            MakeCurrent(c.mCurrent);
        Model().mPendingRow = -1;
        PresetDataId selected;
        std::vector<int32_t> pendings;
        for (const auto& [steps, fraction] : c.mSteps)
        {
            selected = mController.MoveSelection(PresetBrowserController::BrowseStep{steps, fraction});
            pendings.push_back(mController.GetPendingRow());
        }
        EXPECT_EQ(mController.GetPendingRow(), c.mPending);
        EXPECT_EQ(selected.mName, "P" + std::to_string(c.mPending));
        EXPECT_NEAR(mController.GetBrowseAccumulator(), c.mAccumulator, 1e-5f);
        if (c.mSteps.size() == 2)
        {
            EXPECT_EQ(pendings.front(), c.mCurrent) << "the first 0.3 moves nothing";
        }
    }

    SetRows({});
    Model().mPendingRow = -1;
    const PresetDataId blank = mController.MoveSelection(PresetBrowserController::BrowseStep{1, 0.0f});
    EXPECT_EQ(blank, PresetDataId());
    EXPECT_EQ(blank.mLegacyType, "Unknown");
    EXPECT_EQ(blank.mInstrumentKey, 0);
    mLoader->mRequests.clear();
    mController.LoadSelectedResult();
    EXPECT_TRUE(mLoader->mRequests.empty());
}

TEST_F(PresetSelectionTest, AStepTakenOnTheHomePageBringsTheLibraryPage)
{
    FakeBrowserView view;
    view.Add("Grid Packs Filter");
    view.Add("List Types Filter");
    mController.setBrowserComponent(&view);
    SetRows({13, 13, 13});
    MakeCurrent(0);
    for (const bool home : {false, true})
    {
        SCOPED_TRACE(home ? "home page shown" : "library page shown");
        view.mSteps.clear();
        view.mHomePageShown = home;
        Model().mPendingRow = -1;
        mController.MoveSelection(PresetBrowserController::BrowseStep{1, 0.0f});
        EXPECT_EQ(mController.GetPendingRow(), 1);
        const std::vector<std::string> expected =
            home ? std::vector<std::string>{"library", "visibility"} : std::vector<std::string>{};
        EXPECT_EQ(view.mSteps, expected);
    }
}

TEST_F(PresetSelectionTest, LoadResultAsksForTheWholePresetAndRefusesBadRows)
{
    SetRows({13, 13, 13}, {2});
    for (const int32_t row : {-1, 2, 3})
        EXPECT_FALSE(mController.LoadResult(row)) << row;
    EXPECT_TRUE(mLoader->mRequests.empty());

    ASSERT_TRUE(mController.LoadResult(1));
    ASSERT_EQ(mLoader->mRequests.size(), 1u);
    const auto& request = mLoader->mRequests[0];
    EXPECT_EQ(request.mPresetPath, Model().mResultRows[1].mFilePath);
    EXPECT_EQ(request.mSlot, 0u);
    EXPECT_EQ(request.mInstrumentKey, 13u);
    EXPECT_EQ(request.mReadOptions, 1);
    EXPECT_TRUE(request.mAsync);
    EXPECT_EQ(mController.GetCurrentResultRow(), 1);
}

// Whatever asks for it (the results, the toolbar, a picker), a whole preset's load passes the load
// hook once and leaves no playlist entry current; a part's load keeps the entry.
TEST_F(PresetSelectionTest, AWholePresetLoadedByPathLeavesNoPlaylistEntryCurrent)
{
    SetRows({13, 13});
    auto owned = std::make_unique<FakePlaylist>();
    FakePlaylist& playlist = *owned;
    playlist.mSkipped = {false, false, false};
    mController.SetPlaylistController(std::move(owned));
    const std::string path = Model().mResultRows[0].mFilePath;

    playlist.mCurrent = 2;
    ASSERT_TRUE(mController.LoadPresetFromPath(true, 1, path, 1, 0));
    EXPECT_EQ(playlist.mCurrent, 2) << "a part's load";
    ASSERT_TRUE(mController.LoadPresetFromPath(true, 0, path, 1, 0));
    EXPECT_EQ(playlist.mCurrent, -1);
    EXPECT_TRUE(playlist.mLoaded.empty());

    playlist.mCurrent = 1;
    mController.mHookedLoads.clear();
    ASSERT_TRUE(mController.LoadResult(1));
    EXPECT_EQ(playlist.mCurrent, -1);
    EXPECT_EQ(mController.mHookedLoads, (std::vector<std::string>{Model().mResultRows[1].mFilePath}));
    EXPECT_EQ(mLoader->mRequests.size(), 3u);
}

TEST_F(PresetSelectionTest, ALoadedPresetAmongTheResultsBecomesCurrentByItsCanonicalPath)
{
    SetRows({13, 13, 13});
    const auto& rows = Model().mResultRows;
    const struct
    {
        const char* mName;
        std::string mLoadedPath;
        int32_t mPlaylistPreset;
        int32_t mCurrentRow;
    } cases[] = {
        {"through a dot element", Library() + "/./P2", 0, 2},
        {"not among the results", Library() + "/Elsewhere", 0, -1},
        {"a playlist's copy", rows[1].mFilePath, 4, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        MakeCurrent(0);
        mManager.mCurrentPresetFilePath = c.mLoadedPath;
        mManager.mCurrentPresetId = rows[1].mId;
        mManager.mCurrentPresetId.SetPlaylistPreset(c.mPlaylistPreset);
        mController.NotifyPresetLoaded(0);
        EXPECT_EQ(mController.GetCurrentResultRow(), c.mCurrentRow);
    }
    MakeCurrent(0);
    mController.NotifyPresetLoaded(1);
    EXPECT_EQ(mController.GetCurrentResultRow(), 0) << "a part load leaves the current preset";
}

TEST_F(PresetSelectionTest, SwitchingToTheScopeInForceDoesNothing)
{
    const int reloads = mController.mReloads;
    mController.SetBrowsingMode(PresetBrowserController::kBrowseAll, true);
    EXPECT_EQ(mController.mReloads, reloads);

    Model().mSearchText = "warm";
    mController.mTypesFilter.SetSelectedItems({"Pad"}, false);
    mController.SetBrowsingMode(PresetBrowserController::kBrowseLiked, true);
    EXPECT_EQ(mController.GetBrowsingMode(), PresetBrowserController::kBrowseLiked);
    EXPECT_GT(mController.mReloads, reloads);
    Model().mSearchText = "warm";
    mController.mTypesFilter.SetSelectedItems({"Pad"}, false);
    mController.SetBrowsingMode(PresetBrowserController::kBrowseAll, true);
    EXPECT_EQ(Model().mSearchText, "");
    EXPECT_TRUE(mController.mTypesFilter.GetSelection().empty());
}

// The connected controller's liked indicator follows every scope change into or out of the liked
// presets, and only those.
TEST_F(PresetSelectionTest, TheHardwareLikedIndicatorFollowsTheLikedScope)
{
    mManager.mHardware = &mHardware;
    using Scope = PresetBrowserController::BrowseScope;
    using Names = std::vector<std::string>;
    const std::pair<Scope, Names> steps[] = {
        {PresetBrowserController::kBrowseLiked, {"liked on"}}, {PresetBrowserController::kBrowseTag, {"liked off"}},
        {PresetBrowserController::kBrowseUserBanks, {}},       {PresetBrowserController::kBrowseLiked, {"liked on"}},
        {PresetBrowserController::kBrowseAll, {"liked off"}},  {PresetBrowserController::kBrowseAll, {}},
    };
    for (const auto& [scope, expected] : steps)
    {
        SCOPED_TRACE(scope);
        mHardware.mCalls.clear();
        mController.SetBrowsingMode(scope, false);
        Names liked;
        std::copy_if(mHardware.mCalls.begin(), mHardware.mCalls.end(), std::back_inserter(liked),
                     [](const std::string& inCall) { return inCall.rfind("liked ", 0) == 0; });
        EXPECT_EQ(liked, expected);
    }
}

TEST_F(PresetSelectionTest, HardwareWalksShowBackAndPassOneSubtypeTypesStraightToThePresets)
{
    BuildTypesTree();
    mController.mBrowseOptions.BackItem = true;
    mController.mBrowseOptions.PresetListAtLeaf = true;

    mController.StartBrowsing();
    EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{"Root", "Types"}));
    EXPECT_EQ(mSpoken.back(), "Browsing Root, Types");
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>> walk = {
        {"validate", {"Types", "Bass"}}, {"validate", {"Bass", "Sub"}},
        {"turn -1", {"Bass", "Back"}},   {"validate", {"Types", "Bass"}},
        {"turn +1", {"Types", "Keys"}},  {"validate", {"Grand", "Hall"}}, // one subtype: straight to the preset list
    };
    for (const auto& [action, shown] : walk)
    {
        SCOPED_TRACE(action);
        const auto display = action == "validate" ? mController.BrowseValidate(0, true)
                                                  : mController.BrowseTurn(action == "turn -1" ? -1 : 1, false);
        EXPECT_EQ(std::make_pair(display.mTitle, display.mItem), shown);
    }
    ASSERT_NE(mController.GetCurrentBrowseNode(), nullptr);
    EXPECT_TRUE(mController.GetCurrentBrowseNode()->mChildren.empty());
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Keys"}));

    mController.BrowseBack(true);
    EXPECT_EQ(mController.GetCurrentBrowseNode()->mKind, BrowseNodeKind::Types)
        << "the level entered on its own is left on its own";
    EXPECT_EQ(mController.mPressed.front(), "Types Filter Button");
}

TEST_F(PresetSelectionTest, NextAtTheLastResultWrapsAndLoadsTheFirst)
{
    SetRows({13, 13, 13});
    MakeCurrent(2);
    mController.BrowseNext(true);
    EXPECT_EQ(mController.GetCurrentResultRow(), 0);
    ASSERT_EQ(mLoader->mRequests.size(), 1u);
    EXPECT_EQ(mLoader->mRequests[0].mPresetPath, Model().mResultRows[0].mFilePath);
    mController.BrowsePrevious(true);
    EXPECT_EQ(mController.GetCurrentResultRow(), 2);
}

TEST_F(PresetSelectionTest, AMissingCategoryIsLoggedAndAFavouritesRebuildKeepsAValidNode)
{
    BuildTypesTree();
    mController.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::SoundBanks), false);
    EXPECT_TRUE(mLog.Contains("[SetCurrentFilterCategory] : Subvisitable not found - 3"));

    mController.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::MyFavorites), false);
    EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{"My Favorites", "Liked Sounds"}));
    mController.BrowseValidate(0, true);
    ASSERT_NE(mController.GetCurrentBrowseNode(), nullptr);
    EXPECT_EQ(mController.GetCurrentBrowseNode()->mKind, BrowseNodeKind::LikedSounds);
    EXPECT_EQ(mController.mPressed.back(), "Liked Sounds Button");

    mController.BuildFavoritesBranch(); // deletes the node being browsed
    EXPECT_EQ(mController.GetCurrentBrowseNode(), &mController.GetBrowseRoot());
    EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{"Root", "Types"}));
    mController.BuildBrowseTree();
    EXPECT_EQ(mController.GetCurrentBrowseNode(), &mController.GetBrowseRoot());
}

TEST_F(PresetSelectionTest, LikingWritesFileRowsAndViewsAndTheDatabaseOnlyWhenAsked)
{
    EXPECT_FALSE(mController.SetFavorite("", true, false, -1, true));

    const auto [user, userKey] = StorePreset("Mine", false);
    SetRows({13});
    Model().mResultRows[0].mPresetKey = std::stoi(userKey);
    ASSERT_TRUE(mController.SetFavorite(userKey, true, false, -1, false));
    EXPECT_TRUE(LikedInFile(user));
    EXPECT_TRUE(Model().mResultRows[0].mId.mLiked);
    EXPECT_EQ(mController.mMarked, std::vector<std::string>{"Mine liked"});
    EXPECT_EQ(FavoriteColumn(userKey), "0") << "writeDatabase false";

    const auto [factory, factoryKey] = StorePreset("Shipped", true);
    const std::string shipped = FileText(factory);
    ASSERT_TRUE(mController.SetFavorite(factoryKey, true, false, -1, true));
    EXPECT_EQ(FileText(factory), shipped) << "the factory file stays as shipped";
    const std::string record = GetFactoryEditPath(factory);
    ASSERT_FALSE(record.empty());
    EXPECT_TRUE(std::filesystem::exists(record)) << record;
    EXPECT_EQ(FavoriteColumn(factoryKey), "1");

    mManager.mThrowOnWrite = true;
    EXPECT_FALSE(mController.SetFavorite(userKey, false, false, 0, true));
    EXPECT_TRUE(mLog.Contains("disk gone")) << "an error stops at the operation";
    EXPECT_TRUE(LikedInFile(user));
    mManager.mThrowOnWrite = false;

    std::filesystem::remove(user);
    EXPECT_FALSE(mController.SetFavorite(userKey, false, false, 0, true));
    EXPECT_TRUE(mLog.Contains("[PresetBrowserController::SetFavorite] Cannot read preset " + user));
    EXPECT_TRUE(Model().mResultRows[0].mId.mLiked) << "a failure changes no row";
}

// A query that leaves the current preset out of the list keeps its row number, which another preset
// may hold in the next list: toggling likes the current preset's own row, wherever it is now.
TEST_F(PresetSelectionTest, TogglingLikesTheCurrentPresetsOwnRowWhereverItIsNow)
{
    const auto [alpha, alphaKey] = StorePreset("Alpha", false);
    const auto [bravo, bravoKey] = StorePreset("Bravo", false);
    const auto row = [&](const std::string& inName, const std::string& inPath, const std::string& inKey)
    {
        ResultRow made;
        made.mId = mController.GetPresetInfoByPath(inPath);
        made.mFilePath = inPath;
        made.mPresetKey = std::stoi(inKey);
        EXPECT_EQ(made.mId.mName, inName);
        return made;
    };
    Model().mResultRows = {row("Alpha", alpha, alphaKey)};
    MakeCurrent(0);
    Model().mResultRows = {row("Bravo", bravo, bravoKey), row("Alpha", alpha, alphaKey)};
    ASSERT_EQ(Model().mCurrentRow, 0) << "the row number from before";

    EXPECT_TRUE(mController.ToggleCurrentPresetLiked());
    EXPECT_TRUE(LikedInFile(alpha));
    EXPECT_FALSE(LikedInFile(bravo));
    EXPECT_TRUE(Model().mResultRows[1].mId.mLiked) << "Alpha's row";
    EXPECT_FALSE(Model().mResultRows[0].mId.mLiked) << "Bravo's row";
}

// A preset saved without a type has no type row to join: the heart still reads its stored like, so
// a liked one is unliked by the toggle instead of being liked again.
TEST_F(PresetSelectionTest, TogglingUnlikesALikedPresetSavedWithoutAType)
{
    const auto [plain, plainKey] = StorePreset("Plain", false, "", "");
    ASSERT_EQ(Column(Model().GetDatabase(), "SELECT type_v2 FROM Preset_Id WHERE key_id = " + plainKey).at(0), "0");
    ASSERT_TRUE(mController.SetFavorite(plainKey, true, false, -1, true));
    PresetDataId id;
    ASSERT_TRUE(ReadPresetId(plain, id, 0));
    Model().SetCurrentPreset(id, plain, -1);

    EXPECT_FALSE(mController.ToggleCurrentPresetLiked());
    EXPECT_FALSE(LikedInFile(plain));
    EXPECT_EQ(FavoriteColumn(plainKey), "0");
    EXPECT_TRUE(mController.ToggleCurrentPresetLiked());
    EXPECT_TRUE(LikedInFile(plain));
}

TEST_F(PresetSelectionTest, TheLoaderThreadStampsTheLastOpeningOnItsOwnConnection)
{
    const auto [path, key] = StorePreset("Opened", false);
    PresetLoader::PresetToLoadInfo request;
    request.mPresetPath = path;
    std::thread loader([&] { mController.UpdateTimeLastOpen(request); });
    loader.join();
    const std::string stamp =
        Column(Model().GetDatabase(), "SELECT time_last_open FROM Preset_Id WHERE key_id = " + key).at(0);
    EXPECT_GT(std::stoll(stamp), 0) << stamp;
}

TEST_F(PresetSelectionTest, TheLoadedSinglePresetOfThePlayerLikesItsFirstPart)
{
    const auto [part, partKey] = StorePreset("Layer", false);
    PresetDataId partId;
    ASSERT_TRUE(ReadPresetId(part, partId, 1));
    mManager.mCurrentPresetId = PresetDataId("Stage", "Player", 0);
    mManager.mCurrentPresetId.mInstrumentKey = 60;
    mManager.mCurrentParts = {partId};
    mController.SetCurrentPresetLiked(true);
    EXPECT_TRUE(LikedInFile(part));
    EXPECT_EQ(FavoriteColumn(partKey), "1");
    EXPECT_TRUE(mManager.mCurrentPresetId.mLiked);
}

// The preset a new instance starts with is loaded before the browser has listed a row, by its file
// or, the default preset, by its name alone: once a list holds it, it is current, so next and
// previous step to its neighbours, not to the first row. A preset the list does not hold, or one of
// another bank, is not made current.
TEST_F(PresetSelectionTest, APresetLoadedBeforeTheFirstListStepsToItsNeighbours)
{
    StorePreset("Alpha", true);
    const std::string init = StorePreset("Init", true).first;
    StorePreset("Omega", true);
    ASSERT_TRUE(BrowseStoredPresetsAsInstrument13(Model()));
    PresetDataId initId;
    ASSERT_TRUE(ReadPresetId(init, initId, 0));
    PresetDataId otherBank = initId;
    otherBank.mBank = "Elsewhere";
    const struct
    {
        const char* mName;
        std::string mPath;
        PresetDataId mId;
        const char* mCurrent; // after the list
        const char* mNext;
    } cases[] = {
        {"by its file", init, initId, "Init", "Omega"},
        {"by its name", "", initId, "Init", "Omega"},
        {"a file the list does not hold", Library() + "/Elsewhere", initId, "", "Alpha"},
        {"a name of another bank", "", otherBank, "", "Alpha"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Model().mResultRows.clear();
        mController.ResetCurrentPreset();
        mManager.mCurrentPresetFilePath = c.mPath;
        mManager.mCurrentPresetId = c.mId;
        mController.NotifyPresetLoaded(0);
        EXPECT_EQ(mController.GetCurrentResultRow(), -1) << "nothing listed yet";
        mController.filterPresetList(true, false);
        ASSERT_EQ(Model().mResultRows.size(), 3u);
        EXPECT_EQ(Model().mCurrentPreset.mName, c.mCurrent);
        EXPECT_GE(mController.SelectNextPreset(true), 0);
        EXPECT_EQ(Model().mCurrentPreset.mName, c.mNext);
    }
    mManager.mCurrentPresetFilePath = init;
    mManager.mCurrentPresetId = initId;
    mController.ResetCurrentPreset();
    mController.filterPresetList(true, false);
    EXPECT_EQ(mController.SelectPreviousPreset(true), 0);
    EXPECT_EQ(Model().mCurrentPreset.mName, "Alpha");
    EXPECT_TRUE(mLoader->mRequests.empty()) << "binding and stepping load nothing";
}

TEST_F(PresetSelectionTest, NextAndPreviousStepTheRowsWithAndWithoutWrap)
{
    SetRows({13, 13, 13}, {0});
    MakeCurrent(2);
    EXPECT_EQ(mController.SelectNextPreset(false), -1);
    EXPECT_EQ(mController.GetCurrentResultRow(), 2);
    EXPECT_EQ(mController.SelectNextPreset(true), 1) << "the first row with a file";

    MakeCurrent(1);
    mController.mSelectedRows.clear();
    EXPECT_EQ(mController.SelectPreviousPreset(false), 1) << "row 0 has no file";
    Model().mResultRows[0].mFilePath = Library() + "/P1";
    MakeCurrent(0);
    EXPECT_EQ(mController.SelectPreviousPreset(false), 0);
    EXPECT_EQ(mController.mSelectedRows.back(), -1) << "the view's selection is cleared";
    EXPECT_EQ(mController.SelectPreviousPreset(true), 2);
    EXPECT_TRUE(mLoader->mRequests.empty()) << "stepping loads nothing";
}

TEST_F(PresetSelectionTest, APlaylistWhoseNextEntriesAreAllSkippedStaysOnTheLast)
{
    auto owned = std::make_unique<FakePlaylist>();
    FakePlaylist& playlist = *owned;
    mController.SetPlaylistController(std::move(owned));
    playlist.mSkipped = {false, false, true, true};
    playlist.mCurrent = 1;
    EXPECT_EQ(mController.SelectNextPreset(true), -1);
    EXPECT_EQ(playlist.mCurrent, 3);
    EXPECT_TRUE(playlist.mLoaded.empty());
    EXPECT_EQ(mController.SelectPreviousPreset(true), -1);
    EXPECT_EQ(playlist.mLoaded, std::vector<int>{1});

    playlist.mLoaded.clear();
    EXPECT_FALSE(mController.HandlePlaylistKey('a'));
    EXPECT_TRUE(mController.HandlePlaylistKey(0xF701));
    EXPECT_EQ(playlist.mLoaded, std::vector<int>{2}) << "the arrows pass over nothing but song headers";
}

TEST_F(PresetSelectionTest, InstrumentCategoriesSelectOneTypeOrTheMultiVariation)
{
    const struct
    {
        uint32_t mPrevious;
        uint32_t mCategory;
        std::set<std::string> mTypes;
        std::set<std::string> mVariations;
        const char* mSpoken;
    } cases[] = {
        {0, 4, {"Pad"}, {}, "Select Pad"},
        {4, 9, {}, {"Multi"}, "Select Multi"},
        {9, 9, {}, {}, nullptr}, // the same button again: nothing
        {0, 8, {"Keys"}, {}, "Select Keys"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCategory);
        mSpoken.clear();
        EXPECT_TRUE(mController.SelectInstrumentCategory(c.mPrevious, c.mCategory));
        EXPECT_EQ(mController.mTypesFilter.GetSelection(), c.mTypes);
        EXPECT_EQ(mController.mVariationsFilter.GetSelection(), c.mVariations);
        EXPECT_EQ(mSpoken, c.mSpoken != nullptr ? std::vector<std::string>{c.mSpoken} : std::vector<std::string>());
    }
}

TEST_F(PresetSelectionTest, AnnouncementsSpeakACategoryPrefixOnce)
{
    mController.AnnounceBrowsing("Bass", "Types");
    mController.AnnounceBrowsing("Keys", "Types");
    mController.AnnounceBrowsing("Warm", "Characteristics");
    EXPECT_EQ(mSpoken, (std::vector<std::string>{"Browsing Types, Bass", "Keys", "Browsing Characteristics, Warm"}));
}

TEST_F(PresetSelectionTest, LikedPresetsAreShownOnlyInAnInstrument)
{
    FakeBrowserView view;
    view.Add("Grid Packs Filter");
    view.Add("List Types Filter");
    mController.setBrowserComponent(&view);
    mController.mIsEffectProduct = true;
    mController.ShowLikedPresets();
    EXPECT_TRUE(mController.mPressed.empty());
    EXPECT_EQ(mController.GetBrowsingMode(), PresetBrowserController::kBrowseAll);

    mController.mIsEffectProduct = false;
    mController.ShowLikedPresets();
    EXPECT_EQ(mController.mPressed, std::vector<std::string>{"Toolbar_Preset_Lib"});
    EXPECT_EQ(mController.GetBrowsingMode(), PresetBrowserController::kBrowseLiked);
}

// Three songs: headers at entries 0, 3 and 5.
const std::vector<std::string> kSongs = {"#Intro", "1 Piano", "2 Pad", "#Verse", "3 Bass", "#Outro", "4 Lead"};

TEST_F(PresetSelectionTest, TheEncoderStepsSongsOfAPlaylistOfSeveralAndEntriesOfOneSong)
{
    SongPlaylist& songs = PlaySongs(kSongs);
    const std::vector<std::pair<int32_t, std::pair<std::string, std::string>>> walk = {
        {1, {"Intro", ""}}, {1, {"Verse", ""}}, {1, {"Outro", ""}}, {1, {"Outro", ""}}, {-1, {"Verse", ""}}};
    for (const auto& [steps, shown] : walk)
    {
        const auto display = mController.BrowseTurn(steps, false);
        EXPECT_EQ(std::make_pair(display.mTitle, display.mItem), shown) << steps;
    }
    EXPECT_EQ(mSpoken, (std::vector<std::string>{"Intro", "Verse", "Outro", "Outro", "Verse"}))
        << "the song's name is spoken";
    EXPECT_TRUE(songs.mLoads.empty()) << "turning loads nothing";

    SongPlaylist& one = PlaySongs({"#Only", "1 A", "2 B", "3 C"});
    one.mCurrent = 1;
    EXPECT_EQ(mController.BrowseTurn(PresetBrowserController::BrowseStep{0, 0.3f}, false).mItem, "1 A");
    EXPECT_EQ(mController.BrowseTurn(PresetBrowserController::BrowseStep{0, 0.3f}, false).mItem, "2 B")
        << "the second +0.3 moves one entry on";
    EXPECT_EQ(mController.BrowseTurn(PresetBrowserController::BrowseStep{0, 0.3f}, false).mItem, "2 B");
    EXPECT_EQ(mController.GetBrowseDisplay().mTitle, "Only");
    EXPECT_EQ(mController.BrowseValidate(0, true).mItem, "2 B");
    EXPECT_EQ(one.mLoads, std::vector<std::string>{"2 B"}) << "validate loads the highlighted entry";
}

TEST_F(PresetSelectionTest, PreviousAndNextLoadFromTheLoadedEntryOrStepWholeSongsWhileBrowsing)
{
    SongPlaylist& songs = PlaySongs(kSongs);
    songs.mLoadedEntry = 1;
    songs.mCurrent = 6; // the cursor elsewhere
    for (int i = 0; i < 4; ++i)
        mController.BrowseNext(false);
    EXPECT_EQ(songs.mLoads, (std::vector<std::string>{"2 Pad", "3 Bass", "4 Lead"}))
        << "from the loaded entry, not the cursor; song headers passed over, nothing after the last";
    EXPECT_EQ(songs.mNotified, 4);
    EXPECT_TRUE(mController.HandlePlaylistKey(0xF700));
    EXPECT_EQ(songs.mLoads.back(), "3 Bass");

    mController.SetBrowsingActive(true);
    mController.BrowsePrevious(false);
    EXPECT_EQ(songs.mCalls, std::vector<std::string>{"StepSong previous"});
    EXPECT_EQ(songs.mLoads.back(), "1 Piano");
    EXPECT_EQ(songs.mCurrent, 1);
    mController.BrowseNext(true);
    EXPECT_EQ(songs.mLoads.back(), "2 Pad") << "stepping presets while browsing goes entry by entry";

    SongPlaylist& one = PlaySongs({"#Only", "1 A", "2 B"});
    one.mLoadedEntry = 1;
    mController.BrowseNext(false);
    EXPECT_TRUE(one.mCalls.empty()) << "one song: entries even while browsing";
    EXPECT_EQ(one.mLoads, std::vector<std::string>{"2 B"});
}

TEST_F(PresetSelectionTest, BrowsingAgainOrAnInstrumentCategoryLeavesPlayMode)
{
    SongPlaylist& songs = PlaySongs(kSongs);
    mController.StartBrowsing();
    EXPECT_TRUE(mController.IsBrowsingActive());
    EXPECT_EQ(songs.mCurrent, 1) << "the first preset entry becomes current";
    EXPECT_TRUE(songs.mCalls.empty());
    EXPECT_TRUE(mController.IsPlaylistActive());

    mController.StartBrowsing();
    EXPECT_EQ(songs.mCalls, std::vector<std::string>{"StopPlaying"});
    EXPECT_FALSE(mController.IsPlaylistActive());
    EXPECT_TRUE(songs.mLoads.empty());

    songs.mPlaying = true;
    songs.mCalls.clear();
    mController.SelectInstrumentCategory(0, 4);
    EXPECT_EQ(songs.mCalls, std::vector<std::string>{"StopPlaying"});
    EXPECT_EQ(mController.mTypesFilter.GetSelection(), (std::set<std::string>{"Pad"}));
}

TEST_F(PresetSelectionTest, MidiSelectsAPresetOfTheCurrentSongAPlaylistOrASong)
{
    EXPECT_FALSE(mController.SelectPresetOfCurrentSong(0)) << "a playlist side without entries";
    EXPECT_FALSE(mController.OpenPlaylistAt(0));
    EXPECT_FALSE(mController.SetCurrentPlaylistSong(0));

    SongPlaylist& songs = PlaySongs(kSongs);
    const struct
    {
        int mSong;
        int32_t mIndex;
        const char* mLoaded; // nullptr: refused
        int mSongAfter;
    } cases[] = {
        {-1, 0, "1 Piano", 0},                      // no current song counts as the first
        {1, 0, "3 Bass", 1},   {0, 2, "3 Bass", 0}, // presets only are counted, on into the next song
        {1, 1, "4 Lead", 1},   {1, 2, nullptr, 1},  // past the entries
        {0, -1, nullptr, 0},   {3, 0, nullptr, 3},  // no such song
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mSong) + " " + std::to_string(c.mIndex));
        songs.mSong = c.mSong;
        songs.mLoads.clear();
        EXPECT_EQ(mController.SelectPresetOfCurrentSong(c.mIndex), c.mLoaded != nullptr);
        EXPECT_EQ(songs.mLoads,
                  c.mLoaded != nullptr ? std::vector<std::string>{c.mLoaded} : std::vector<std::string>());
        EXPECT_EQ(songs.mSong, c.mSongAfter);
    }

    songs.mNames = {"Gig", "Rehearsal"};
    songs.mSong = 2;
    for (const int32_t outside : {-1, 2})
        EXPECT_FALSE(mController.OpenPlaylistAt(outside)) << outside;
    EXPECT_EQ(songs.mSong, 2);
    EXPECT_TRUE(mController.OpenPlaylistAt(1));
    EXPECT_EQ(songs.mOpened, "Rehearsal");
    EXPECT_EQ(songs.mSong, -1) << "no song current in the opened playlist";
    for (const int32_t outside : {-1, 3})
        EXPECT_FALSE(mController.SetCurrentPlaylistSong(outside)) << outside;
    EXPECT_TRUE(mController.SetCurrentPlaylistSong(2));
    EXPECT_EQ(songs.mSong, 2);

    // The MIDI reactions' entry points.
    mController.SelectPlaylistAt(0);
    EXPECT_EQ(songs.mOpened, "Gig");
    mController.SelectSongAt(1);
    songs.mLoads.clear();
    mController.SelectPresetAt(1);
    EXPECT_EQ(songs.mLoads, std::vector<std::string>{"4 Lead"});
}

TEST_F(PresetSelectionTest, TheHighlightedNodeHoversItsButtonAndItsTagOrPlaylist)
{
    auto ownedTags = std::make_unique<FakeTags>();
    FakeTags& tags = *ownedTags;
    mController.SetTagsSide(std::move(ownedTags));
    SongPlaylist& playlists = PlaySongs({});
    playlists.mPlaying = false;
    playlists.mNames = {"Gig", "Rehearsal"};
    ASSERT_EQ(Model().GetDatabase().execute("INSERT INTO Tags_V2 (name, display_name, idx, show_in_menu, color) "
                                            "VALUES ('dark', 'Dark Side', -100, 1, 'ff000000')"),
              0);
    BuildTypesTree();

    const struct
    {
        BrowseNodeKind mKind;
        const char* mSecondItem;
        const char* mButton; // hovered on the first item only
    } levels[] = {
        {BrowseNodeKind::MyFavorites, "Dark Side", "Liked Sounds Button"},
        {BrowseNodeKind::Types, "Keys", "Types Filter Button"}, // one button for every item
    };
    for (const auto& level : levels)
    {
        SCOPED_TRACE(level.mButton);
        mController.SetCurrentFilterCategory(static_cast<int32_t>(level.mKind), false);
        mController.mHovers.clear();
        tags.mHighlighted.clear();
        EXPECT_EQ(mController.BrowseTurn(1, false).mItem, level.mSecondItem);
        EXPECT_EQ(mController.mHovers, std::vector<std::string>{std::string(level.mButton) + " out"});
        mController.mHovers.clear();
        mController.BrowseTurn(-1, false);
        EXPECT_EQ(mController.mHovers, std::vector<std::string>{std::string(level.mButton) + " in"});
        if (level.mKind == BrowseNodeKind::MyFavorites)
        {
            EXPECT_EQ(tags.mHighlighted, (std::vector<std::string>{"", "dark", ""})) << "the tag by its name";
        }
    }

    mController.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::MyPlaylists), false);
    playlists.mMenuRows.clear();
    EXPECT_EQ(mController.BrowseTurn(1, false).mItem, "Rehearsal");
    EXPECT_EQ(playlists.mMenuRows, (std::vector<int>{-1, 1}));
    mController.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::MyFavorites), false);
    mController.mHovers.clear();
    mController.ForgetBrowsePosition();
    EXPECT_EQ(mController.mHovers, std::vector<std::string>{"Liked Sounds Button out"});
}

TEST_F(PresetSelectionTest, FilterQueriesTellASingleTypeFromOtherFilters)
{
    using Set = std::function<void(PresetBrowserController&)>;
    const struct
    {
        const char* mName;
        Set mSet;
        bool mBeyondSingleType;
        bool mBesidesType;
    } cases[] = {
        {"nothing", [](PresetBrowserController&) {}, false, false},
        {"one type", [](PresetBrowserController& c) { c.mTypesFilter.SetSelectedItems({"Pad"}, false); }, false, false},
        {"two types",
         [](PresetBrowserController& c) {
             c.mTypesFilter.SetSelectedItems({"Pad", "Bass"}, false);
         },
         true, false},
        {"a subtype", [](PresetBrowserController& c) { c.mSubtypesFilter.SetSelectedItems({"Warm"}, false); }, true,
         true},
        {"a designer", [](PresetBrowserController& c) { c.mDesignersFilter.SetSelectedItems({"Jo"}, false); }, true,
         true},
        {"a bank", [](PresetBrowserController& c) { c.mBanksFilter.SetSelectedItems({"Mine"}, false); }, true, true},
        {"a search text", [](PresetBrowserController& c) { c.GetModel()->mSearchText = "warm"; }, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mController.ClearAllFilters(false);
        c.mSet(mController);
        EXPECT_EQ(mController.HasFilterBeyondSingleType(), c.mBeyondSingleType);
        EXPECT_EQ(mController.HasFilterBesidesType(), c.mBesidesType);
    }
}

TEST_F(PresetSelectionTest, TheHardwareManagerGetsTheDisplaysMarkerAndForwards)
{
    BuildTypesTree();
    mController.ShowPresetOnHardware(PresetDataId("Lost", "Bank", 0)); // no manager: nothing
    mManager.mHardware = &mHardware;
    mController.mBrowseOptions.PresetListAtLeaf = true;

    mHardware.mFromCategoryList = true;
    mController.StartBrowsing();
    ASSERT_FALSE(mHardware.mDisplays.empty());
    EXPECT_EQ(mHardware.mDisplays.back().mTitle, "Root") << "this model chooses from the category list";
    mHardware.mFromCategoryList = false;
    mController.StartBrowsing();
    EXPECT_EQ(mHardware.mDisplays.back(), (BrowseDisplay{"Bass", "Types", "", false})) << "the first category entered";

    mController.BrowseValidate(0, true);
    const auto leaf = mController.BrowseValidate(0, true);
    EXPECT_EQ(leaf.mItem, "Deep");
    EXPECT_EQ(mHardware.mCalls, std::vector<std::string>{"filter browsing ended"});
    ASSERT_EQ(mController.GetResultCount(), 1);
    EXPECT_EQ(leaf.mExtra, "");
    Model().mResultRows[0].mId.mLiked = true;
    EXPECT_EQ(mController.GetBrowseDisplay().mExtra, "F ") << "the manager's marker for a liked preset";

    mHardware.mCalls.clear();
    mController.RefreshPresetOnHardware(true);
    mController.StartHardwarePresetBrowsing();
    mController.SetHardwarePart(2);
    mController.SelectHardwareMappingSlot();
    mController.ShowPresetOnHardware(PresetDataId("Shown", "Bank", 0));
    EXPECT_EQ(mHardware.mCalls,
              (std::vector<std::string>{"resend 1", "preset browsing", "part 2", "mapping slot", "show Shown"}));
}

TEST_F(PresetSelectionTest, TheViewShowsTheControllerNameOnlyWhenAskedAndTheMidiLight)
{
    mController.SetHardwareControllerName("Pad X");
    mController.SetHardwareIndicator(3);
    mController.FlashMidiLed(1);
    EXPECT_TRUE(mController.mLabels.empty()) << "without a view only the members change";
    EXPECT_EQ(mController.GetHardwareControllerName(), "Pad X");
    EXPECT_EQ(mController.GetHardwareIndicator(), 3);

    FakeBrowserView view;
    view.Add("Grid Packs Filter");
    view.Add("List Types Filter");
    mController.setBrowserComponent(&view);
    mController.SetHardwareControllerName("Pad Y");
    mController.mBrowseOptions.ShowControllerName = true;
    mController.SetHardwareControllerName("Pad Z");
    mController.SetHardwareIndicator(2);
    mController.FlashMidiLed(1);
    EXPECT_EQ(mController.mLabels,
              (std::vector<std::string>{"name Pad Y hidden", "name Pad Z shown", "indicator 2", "flash 1"}));
}

} // namespace
} // namespace Velmora::JuceVelmoraLib::Testing
