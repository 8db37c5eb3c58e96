// The store's filter controllers and its catalogue controller over a real database, with the store
// view faked.

#include "basictools/testing/LogCapture.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/ActiveFilterList.h"
#include "jucevelmoralib/src/core/Store/LumaketController.h"
#include "jucevelmoralib/tests/core/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

using Names = std::vector<std::string>;

class FakePresetList : public IStorePresetList
{
public:
    void SetRows(std::vector<StoreResultListRow> inRows) override
    {
        mRows = std::move(inRows);
        ++mRefills;
    }
    int GetRowCount() const override { return static_cast<int>(mRows.size()); }
    int GetCurrentRow() const override { return mCurrent; }
    int GetFirstSelectedRow() const override { return mCurrent; }
    const StoreResultListRow& GetRow(int inIndex) const override
    {
        return inIndex >= 0 && inIndex < GetRowCount() ? mRows[static_cast<size_t>(inIndex)] : mEmpty;
    }
    void SelectRow(int inIndex, bool inNotify) override
    {
        mCurrent = inIndex;
        mSelections.push_back(std::to_string(inIndex) + (inNotify ? " notified" : ""));
    }

    std::vector<StoreResultListRow> mRows;
    StoreResultListRow mEmpty;
    int mCurrent = -1;
    int mRefills = 0;
    std::vector<std::string> mSelections;
};

class FakeStoreView : public IStoreView
{
public:
    void EmitStoreInitializing(int inValue) override
    {
        mSignals.push_back("StoreInitializing " + std::to_string(inValue));
    }
    void EmitShowPromos(int inValue) override { mSignals.push_back("ShowPromos " + std::to_string(inValue)); }
    void EmitShowCollection(int inValue) override { mSignals.push_back("ShowCollection " + std::to_string(inValue)); }
    void EmitCollectionTitle(const std::string& inTitle) override { mSignals.push_back("CollectionTitle " + inTitle); }
    void EmitOpenStore() override { mSignals.push_back("OpenStore"); }
    bool IsShowing() const override { return mShowing; }
    void UpdateNewPacksBadges() override { mSignals.push_back("Badges"); }
    void UpdateNoResultsMessage(bool inNoResults, const std::string& inText) override
    {
        mSignals.push_back("NoResults " + std::to_string(inNoResults) + " " + inText);
    }
    void ResetPackPage() override { mSignals.push_back("ResetPackPage"); }
    void SelectFirstPreset() override { mSignals.push_back("SelectFirstPreset"); }
    void onRowHovered(int inRow) override { mSignals.push_back("Hovered " + std::to_string(inRow)); }
    ISmartFilledView* FindStoreList(const std::string& inName) override
    {
        const auto found = mLists.find(inName);
        return found != mLists.end() ? found->second.get() : nullptr;
    }
    void HideFreeCaption(ISmartFilledView* inList) override
    {
        mFreeCaptionsHidden.push_back(inList->GetComponentName());
    }
    IStorePresetList* GetPresetList() override { return &mPresetList; }
    bool ClearSearchBar() override
    {
        mSignals.push_back("ClearSearchBar");
        return true;
    }
    void OnStoreControllerDestroyed() override {}

    RecordingView& Add(const std::string& inName)
    {
        auto& list = mLists[inName];
        list = std::make_unique<RecordingView>(inName);
        return *list;
    }
    size_t Count(const std::string& inSignal) const
    {
        return static_cast<size_t>(std::count(mSignals.begin(), mSignals.end(), inSignal));
    }

    bool mShowing = true;
    std::map<std::string, std::unique_ptr<RecordingView>> mLists;
    std::vector<std::string> mSignals;
    std::vector<std::string> mFreeCaptionsHidden;
    FakePresetList mPresetList;
};

class StoreManager : public UsageRecorder
{
public:
    void UpdatePurchasablePacks() override { ++mCatalogueRequests; }
    void SetDemoSongUrl(std::string_view inUrl) override { mDemoSongs.emplace_back(inUrl); }
    int mCatalogueRequests = 0;
    std::vector<std::string> mDemoSongs;
};

class TestStore : public LumaketController
{
public:
    using LumaketController::LumaketController;
    bool LoadPresetFromPath(bool, int32_t inSlot, const std::string& inPath, int32_t inReadOptions, int32_t) override
    {
        mLoads.push_back(std::to_string(inSlot) + " " + inPath + " " + std::to_string(inReadOptions));
        return true;
    }
    void RequestRememberedLoad(const PresetLoader::PresetToLoadInfo& inRequest) override
    {
        mLoads.push_back("remembered " + inRequest.mPresetPath + " " + std::to_string(inRequest.mReadOptions));
    }
    std::vector<std::string> mLoads;
};

// Packs of instrument 13: Alpha (owned, newest), Beta (discounted), Gamma (free), O'Neil Keys, and
// Delta whose description mentions O'Neil. Genres: Electronic {Ambient, Techno}, Rock {Indie}.
class StoreController : public DatabaseFixture
{
protected:
    StoreController()
    {
        CLog::GetInstance().SetCategoryLevel("lumaket", CLog::kDebug);
        mStore.SetTimerDriver([this](int inId, int inInterval) { mTimers[inId] = inInterval; });
        mStore.Initialize(false, false, false);
        PresetPackInfo alpha = MakePack(1, "Alpha");
        alpha.owned = true;
        alpha.issued_on = boost::gregorian::date(2023, 1, 1);
        PresetPackInfo beta = MakePack(2, "Beta");
        beta.price = "$5";
        beta.genres = {{"Rock", {"Indie"}}};
        beta.issued_on = boost::gregorian::date(2022, 1, 1);
        PresetPackInfo gamma = MakePack(3, "Gamma");
        gamma.is_free = true;
        gamma.issued_on = boost::gregorian::date(2021, 1, 1);
        PresetPackInfo oneil = MakePack(4, "O'Neil Keys");
        oneil.issued_on = boost::gregorian::date(2019, 1, 1);
        PresetPackInfo delta = MakePack(5, "Delta");
        delta.description = "Played by o'neil";
        delta.issued_on = boost::gregorian::date(2020, 1, 1);
        std::vector<PresetPackInfo> packs{alpha, beta, gamma, oneil, delta};
        for (PresetPackInfo& pack : packs)
            Rehash(pack);
        mStore.UpdateCatalogue(packs);
    }

    // The view goes first and, as a real one does, forgets itself.
    ~StoreController() override { mStore.ForgetStoreView(&mView); }

    Database& Db() { return mStore.GetModel()->GetDatabase(); }
    void Open()
    {
        for (const char* name : {"Sound Banks Promos List", "Sound Banks List", "My Library List", "Free Banks List",
                                 "Store Genres Filter", "Store Subgenres Filter"})
            mView.Add(name);
        mStore.RegisterStoreView(&mView);
        mStore.SetStoreShown(true);
    }
    Names Items(const std::string& inList) { return mView.mLists.at(inList)->mItems; }
    std::string Key(const std::string& inTable, const std::string& inName)
    {
        return Column(Db(), "SELECT key_id FROM " + inTable + " WHERE name=?", {inName}).at(0);
    }

    Velmora::Testing::TempFolder mTemporary{"storetmp"};
    // Before the store, whose destructor stops its timers.
    std::map<int, int> mTimers;
    StoreManager mManager;
    TestStore mStore{DatabasePath(), &mManager, {"Tessary V2"}, mTemporary / "tmp"};
    FakeStoreView mView;
};

TEST_F(StoreController, PackListQueriesReadAsWrittenForEveryKind)
{
    struct Case
    {
        int32_t mKind;
        const char* mWhere;
        const char* mPrefix;
        const char* mTail;
    };
    const std::string head = "SELECT DISTINCT pp.name  FROM Purchasable_Packs pp LEFT JOIN Purchasable_Packs_SubGenres "
                             "ppg ON ppg.product_id = pp.product_id LEFT JOIN Subgenres sg ON sg.key_id = "
                             "ppg.subgenre_id LEFT JOIN Genres g ON g.key_id = sg.genre_id ";
    const Case cases[] = {
        {kLibraryPacks, "", "", " WHERE  pp.instrument_id = 13 AND  owned=1  ORDER BY date(pp.issued_on) DESC"},
        {kPacksOnOffer, "", "",
         " WHERE  pp.instrument_id = 13 AND  (is_currently_free=1 OR NOT discount='' OR price != base_price) ORDER BY "
         "date(pp.issued_on) DESC"},
        {kPacksAtFullPrice, "WHERE pp.name != 'x'", " pp.name ASC",
         " WHERE pp.name != 'x' AND pp.instrument_id = 13 AND  (is_currently_free=0 AND discount='' AND price == "
         "base_price) ORDER BY  pp.name ASC, date(pp.issued_on) DESC"},
        {kFreePacks, "", "", " WHERE  pp.instrument_id = 13 AND  is_free=1  ORDER BY date(pp.issued_on) DESC"},
        {kAllPacks, "", "", " WHERE  pp.instrument_id = 13 ORDER BY date(pp.issued_on) DESC"},
    };
    PurchasablePacksController& list = mStore.GetFreeList();
    for (const Case& c : cases)
    {
        list.SetListKind(c.mKind);
        list.SetOrderPrefix(c.mPrefix);
        const SqlClause query = list.BuildNamesQuery("ignored joins", SqlClause{c.mWhere, {}}, "pp", {}, "");
        EXPECT_EQ(query.Render(), head + c.mTail) << c.mKind;
        EXPECT_EQ(Db().execute(query), 0) << c.mKind;
    }
}

TEST_F(StoreController, ListsHoldTheirPacksNewestFirstAndOfferSplitsFromFullPrice)
{
    Open();
    EXPECT_EQ(Items("Sound Banks List"), (Names{"Alpha", "Beta", "Gamma", "Delta", "O'Neil Keys"}));
    EXPECT_EQ(Items("My Library List"), (Names{"Alpha"}));
    EXPECT_EQ(Items("Free Banks List"), (Names{"Gamma"}));
    EXPECT_EQ(Items("Sound Banks Promos List"), (Names{"Beta"}));
    mStore.GetFreeList().SetListKind(kPacksAtFullPrice);
    mStore.ReloadPackLists(true);
    EXPECT_EQ(Items("Free Banks List"), (Names{"Alpha", "Gamma", "Delta", "O'Neil Keys"}));
    EXPECT_EQ(mStore.GetAllPacksList().GetStorePacks().at("Beta"), 2);
    EXPECT_EQ(Items("Store Genres Filter"), (Names{"Electronic", "Rock"}));
    EXPECT_EQ(mView.mFreeCaptionsHidden.back(), "Free Banks List");
    EXPECT_EQ(mStore.GetPresetPackShortInfo("Beta").price, "$5");
    mLog.Clear();
    EXPECT_EQ(mStore.GetPresetPackShortInfo("Nope"), PresetPackShortInfo());
    EXPECT_TRUE(mLog.Contains("No short info found for the preset pack Nope"));
}

TEST_F(StoreController, ABrowserRefreshReachesThePanelFirstAndThenReloadsThePackLists)
{
    Open();
    Names seenByThePanel;
    mStore.SetBrowserPanelRefresh([this, &seenByThePanel](bool, bool) { seenByThePanel = Items("Sound Banks List"); });
    ASSERT_EQ(Db().execute("DELETE FROM `Purchasable_Packs` WHERE name='Gamma'"), 0);
    mStore.RefreshBrowserView();
    EXPECT_EQ(seenByThePanel, (Names{"Alpha", "Beta", "Gamma", "Delta", "O'Neil Keys"}));
    EXPECT_EQ(Items("Sound Banks List"), (Names{"Alpha", "Beta", "Delta", "O'Neil Keys"}));
    EXPECT_EQ(Items("Free Banks List"), Names{});
}

TEST_F(StoreController, ASearchRanksNameHitsFirstAndKeepsQuotesAndWildcardsAsOneRule)
{
    const auto [condition, rank] = LumaketController::BuildSearchParts("O'Neil");
    EXPECT_EQ(condition, " WHERE search_found ");
    EXPECT_EQ(rank.Render(), ", CASE WHEN LOWER(pp.name) LIKE '%o''neil%' THEN 1 WHEN LOWER(pp.baseline) LIKE "
                             "'%o''neil%' THEN 2 WHEN LOWER(pp.sound_designer) LIKE '%o''neil%' THEN 3 WHEN "
                             "LOWER(pp.description) LIKE '%o''neil%' THEN 4 WHEN LOWER(pp.parents) LIKE '%o''neil%' "
                             "THEN 5 END search_found ");
    EXPECT_EQ(LumaketController::BuildSearchParts(""), (std::pair<std::string, SqlClause>{}));

    Open();
    mStore.mSearchText = "O'Neil";
    mView.mSignals.clear();
    mStore.ReloadPackLists(false);
    EXPECT_EQ(Items("Sound Banks List"), (Names{"O'Neil Keys", "Delta"}));
    EXPECT_EQ(mStore.GetAllPacksList().GetOrderPrefix(), " search_found ASC");
    EXPECT_EQ(mStore.GetPromotionsList().GetOrderPrefix(), "");
    EXPECT_EQ(mView.Count("CollectionTitle SEARCH RESULTS"), 1u);
    EXPECT_EQ(mView.Count("ShowPromos 0"), 1u);

    mStore.mSearchText = "abc";
    mView.mSignals.clear();
    mStore.ReloadPackLists(false);
    EXPECT_TRUE(Items("Sound Banks List").empty());
    EXPECT_EQ(mView.Count("NoResults 1 abc"), 1u);
    EXPECT_EQ(mView.Count("ShowCollection 0"), 1u);
    // The search's wildcards stay wildcards, as in the browser's own search.
    mStore.mSearchText = "g_mma";
    mStore.ReloadPackLists(false);
    EXPECT_EQ(Items("Sound Banks List"), (Names{"Gamma"}));
}

TEST_F(StoreController, GenreAndSubgenreSelectionsMergeIntoOneDisjunction)
{
    Open();
    const std::string electronic = Key("Genres", "Electronic");
    const std::string ambient = Key("SubGenres", "Ambient");
    const std::string indie = Key("SubGenres", "Indie");
    struct Case
    {
        const char* mName;
        Names mGenres;
        Names mSubgenres;
        std::string mClause;
        Names mShown;
    };
    const Case cases[] = {
        {"nothing selected", {}, {}, "", {}},
        {"a genre alone", {"Electronic"}, {}, "(sg.genre_id=" + electronic + ")", {"Ambient", "Techno"}},
        {"a genre and one of its subgenres",
         {"Electronic"},
         {"Ambient"},
         "(ppg.subgenre_id=" + ambient + ")",
         {"Ambient", "Techno"}},
        {"a genre and another genre's subgenre",
         {"Electronic"},
         {"Indie"},
         "(sg.genre_id=" + electronic + " OR ppg.subgenre_id=" + indie + ")",
         {"Ambient", "Techno", "Indie"}},
        {"a subgenre whose genre is not selected",
         {},
         {"Ambient"},
         "(ppg.subgenre_id=" + ambient + ")",
         {"Ambient", "Techno"}},
    };
    for (const Case& c : cases)
    {
        mStore.GetSubgenreFilter().SetSelectedItems(c.mSubgenres, false);
        mStore.GetGenreFilter().SetSelectedItems(c.mGenres, false);
        SqlClause clause;
        std::string joins;
        mStore.GetGenreFilter().BuildSelectionCondition(" AND ", clause, joins);
        EXPECT_EQ(clause.mText, c.mClause) << c.mName;
        EXPECT_EQ(Items("Store Subgenres Filter"), c.mShown) << c.mName;
    }
    // A genre chosen anew drops the subgenre selection; the genre selection narrows the packs.
    mStore.GetGenreFilter().SetSelectedItems({}, false);
    mStore.GetSubgenreFilter().SetSelectedItems({"Indie"}, false);
    mStore.GetGenreFilter().SelectItem("Electronic", false, true, false);
    EXPECT_TRUE(mStore.GetSubgenreFilter().GetSelection().empty());
    EXPECT_EQ(Items("Sound Banks List"), (Names{"Alpha", "Gamma", "Delta", "O'Neil Keys"}));
    mStore.GetGenreFilter().ClearSelection(true);
    EXPECT_EQ(Items("Sound Banks List").size(), 5u);
}

TEST_F(StoreController, TheFirstOpeningMakesTheTemporaryFolderAndAsksForOneRefresh)
{
    EXPECT_FALSE(std::filesystem::exists(mStore.GetTemporaryFolder()));
    EXPECT_EQ(mStore.GetTemporaryFolder().parent_path(), mTemporary / "tmp");
    EXPECT_EQ(mStore.GetTemporaryFolder().filename().string().size(), 19u);
    Open();
    EXPECT_TRUE(std::filesystem::is_directory(mStore.GetTemporaryFolder()));
    EXPECT_EQ(mManager.mCatalogueRequests, 1);
    EXPECT_EQ(mView.Count("StoreInitializing 0"), 2u);
    mStore.SetStoreShown(false);
    mStore.timerCallback(LumaketController::kStoreClosingTimer);
    mStore.SetStoreShown(true);
    EXPECT_EQ(mManager.mCatalogueRequests, 1);
    // Presets written under the temporary folder are listed while the store shows.
    EXPECT_NE(mStore.GetVisibilityCondition(false).find("OR pi.file_path LIKE '"), std::string::npos);
    EXPECT_EQ(mStore.GetVisibilityCondition(true), "(pi.hide_in_browser = 0)");
}

TEST_F(StoreController, HidingAndShowingWithinTheDelayKeepsTheSearchAndClosingClearsIt)
{
    Open();
    mStore.mSearchText = "Alpha";
    mStore.SetStoreShown(false);
    EXPECT_EQ(mTimers[LumaketController::kStoreClosingTimer], LumaketController::kStoreClosingDelayMs);
    mStore.SetStoreShown(true);
    EXPECT_EQ(mTimers[LumaketController::kStoreClosingTimer], 0);
    EXPECT_EQ(mStore.mSearchText, "Alpha");
    EXPECT_TRUE(mStore.mLoads.empty());

    mStore.SetStoreShown(false);
    mStore.timerCallback(LumaketController::kStoreClosingTimer);
    EXPECT_FALSE(mStore.IsStoreShown());
    EXPECT_EQ(mStore.mSearchText, "");
    EXPECT_EQ(mView.Count("ClearSearchBar"), 1u);
    // Every pack of every instrument is no longer new.
    EXPECT_EQ(Column(Db(), "SELECT DISTINCT is_new FROM Purchasable_Packs"), Names{"0"});
}

TEST_F(StoreController, ClosingReloadsTheRememberedCopyAndKeepsItForTheLoader)
{
    mManager.SetPresetModified(true);
    Open();
    const std::string remembered = mStore.GetRememberedPreset();
    ASSERT_FALSE(remembered.empty());
    EXPECT_EQ(std::filesystem::path(remembered).parent_path(), mStore.GetTemporaryFolder());
    EXPECT_TRUE(std::filesystem::exists(remembered));
    const std::filesystem::path other = mStore.GetTemporaryFolder() / "other.preset";
    std::ofstream(other) << "x";
    mStore.SetStoreShown(false);
    mStore.timerCallback(LumaketController::kStoreClosingTimer);
    EXPECT_EQ(mStore.mLoads, Names{"remembered " + remembered + " 2"});
    // The loader reads the request on its own thread after the close: the user's unsaved state must
    // still be there to read.
    PresetData kept;
    EXPECT_TRUE(ReadPresetFile(remembered, kept, 0));
    EXPECT_TRUE(std::filesystem::exists(other));
}

TEST_F(StoreController, SelectingPacksMakesTheCurrentPackAsTheListsSay)
{
    Open();
    mStore.GetAllPacksList().SelectItem("Beta", false, true, false);
    EXPECT_EQ(mStore.GetCurrentPackName(), "Beta");
    EXPECT_EQ(mStore.GetCurrentPack().price, "$5");
    EXPECT_EQ(mStore.GetCurrentPack().preview_preset_names, Names{"Beta Preview"});
    EXPECT_EQ(FormatPackDate(mStore.GetCurrentPack().issued_on), "2022-01-01");
    EXPECT_EQ(mManager.mDemoSongs, Names{"https://example.invalid/2"});
    EXPECT_EQ(mView.Count("ResetPackPage"), 1u);
    const size_t events = mManager.mEvents.size();

    // The same pack again: no new record, no event.
    mStore.GetAllPacksList().SetSelectedItems({"Beta"}, true);
    EXPECT_EQ(mManager.mEvents.size(), events);
    EXPECT_EQ(mView.Count("ResetPackPage"), 2u);

    // Another list's selection clears this one silently and becomes the active list.
    mStore.GetLibraryList().SelectItem("Alpha", false, true, false);
    EXPECT_TRUE(mStore.GetAllPacksList().GetSelection().empty());
    EXPECT_EQ(mStore.GetActivePackList(), &mStore.GetLibraryList());
    EXPECT_EQ(mStore.GetCurrentPackName(), "Alpha");

    // An empty selection resets the current pack.
    mStore.GetLibraryList().ClearSelection(true);
    EXPECT_EQ(mStore.GetCurrentPackName(), "");
    EXPECT_FALSE(mStore.IsPackShown());

    // With the store hidden a selection is dropped and nothing else changes.
    mStore.SetStoreShown(false);
    mStore.timerCallback(LumaketController::kStoreClosingTimer);
    mStore.GetFreeList().SelectItem("Gamma", false, true, false);
    EXPECT_TRUE(mStore.GetFreeList().GetSelection().empty());
    EXPECT_EQ(mStore.GetCurrentPackName(), "");
}

// The store's chips: a genre chip takes its genre out of the filter, a preset chip its pack out of
// the active pack list, and the store view leaves the pack page.
TEST_F(StoreController, StoreChipsUndoTheirGenreAndTheirPresetsPack)
{
    Open();
    mStore.GetGenreFilter().SelectItem("Electronic", false, true, false);
    mStore.GetSubgenreFilter().SelectItem("Indie", true, true, false);
    ActiveFilter genre(5, "Electronic", &mStore, &mStore);
    genre.deselect(genre.label, genre.controller, genre.storeController);
    EXPECT_TRUE(mStore.GetGenreFilter().GetSelection().empty());
    EXPECT_EQ(mStore.GetSubgenreFilter().GetSelection(), (std::set<std::string>{"Indie"}));
    ActiveFilter subgenre(5, "Indie", &mStore, &mStore);
    subgenre.deselect(subgenre.label, subgenre.controller, subgenre.storeController);
    EXPECT_TRUE(mStore.GetSubgenreFilter().GetSelection().empty());

    mStore.GetAllPacksList().SelectItem("Beta", false, true, false);
    ASSERT_EQ(mStore.GetCurrentPackName(), "Beta");
    const size_t resets = mView.Count("ResetPackPage");
    // A preset of another pack changes nothing.
    ActiveFilter other(6, "Alpha One", &mStore, &mStore);
    other.deselect(other.label, other.controller, other.storeController);
    EXPECT_EQ(mStore.GetCurrentPackName(), "Beta");
    ActiveFilter preset(6, "Beta Two", &mStore, &mStore);
    preset.deselect(preset.label, preset.controller, preset.storeController);
    EXPECT_TRUE(mStore.GetAllPacksList().GetSelection().empty());
    EXPECT_EQ(mStore.GetCurrentPackName(), "");
    EXPECT_GT(mView.Count("ResetPackPage"), resets);
}

TEST_F(StoreController, OpeningAPackByNamePrefersTheAllPacksList)
{
    Open();
    mStore.OpenPackByName("Alpha");
    EXPECT_EQ(mView.Count("OpenStore"), 1u);
    EXPECT_EQ(mStore.GetActivePackList(), &mStore.GetAllPacksList());
    EXPECT_EQ(mStore.GetCurrentPackName(), "Alpha");
    mStore.OpenPackByName("Nowhere");
    EXPECT_EQ(mStore.GetCurrentPackName(), "Alpha");
}

TEST_F(StoreController, PreviousAndNextStepThePackPageAndLoadOnlyAfterTheDelay)
{
    Open();
    FakePresetList& list = mView.mPresetList;
    list.mRows = {{"One", "", "", "", "", "/p/one", 1}, {"Two", "", "", "", "", "/p/two", 2}};
    EXPECT_EQ(mStore.SelectNextPreset(false), -1);
    EXPECT_EQ(list.mCurrent, 0);
    EXPECT_EQ(mTimers[LumaketController::kPreviewLoadTimer], LumaketController::kPreviewLoadDelayMs);
    EXPECT_EQ(mStore.SelectNextPreset(false), -1);
    mTimers.clear();
    EXPECT_EQ(mStore.SelectNextPreset(false), -1);
    EXPECT_EQ(list.mCurrent, 1);
    EXPECT_FALSE(mTimers.contains(LumaketController::kPreviewLoadTimer));
    EXPECT_TRUE(mStore.mLoads.empty());
    mStore.timerCallback(LumaketController::kPreviewLoadTimer);
    EXPECT_EQ(mStore.mLoads, Names{"0 /p/two 3"});
    EXPECT_EQ(list.mSelections.back(), "1 notified");
    EXPECT_EQ(mStore.SelectPreviousPreset(false), -1);
    EXPECT_EQ(list.mCurrent, 0);
    EXPECT_EQ(mView.Count("Hovered 0"), 2u);
}

// The store front is the preset manager's browser: with its page open, the result list covers every
// preset in the plain order, and the user's browse settings are as they were afterwards.
TEST_F(StoreController, AnOpenStorePageListsEveryPresetInThePlainOrderAndKeepsTheSettings)
{
    auto owned = std::make_unique<TestStore>(DatabasePath(), &mManager, std::vector<std::string>{"Tessary V2"},
                                             mTemporary / "front");
    TestStore& front = *owned;
    front.SetTimerDriver([](int, int) {});
    front.Initialize(false, false, false);
    mManager.SetPresetBrowserController(std::move(owned));
    FakeStoreView view;
    for (const char* name : {"Sound Banks Promos List", "Sound Banks List", "My Library List", "Free Banks List",
                             "Store Genres Filter", "Store Subgenres Filter"})
        view.Add(name);
    BrowsingSettings& browsing = front.GetModel()->mBrowsing;
    const auto query = [&]
    {
        Velmora::Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("database", CLog::kDebug);
        browsing.mBrowseScope = PresetBrowserController::kBrowseLiked;
        browsing.mFavoritesFirst = true;
        browsing.mFeaturedFirst = true;
        front.filterPresetList(true, false);
        for (const std::string& line : log.Messages())
            if (line.find("[Filter Query]") != std::string::npos)
                return line;
        return std::string("no query logged");
    };
    EXPECT_FALSE(front.IsStorePageOpen());
    const std::string browsed = query();
    EXPECT_NE(browsed.find("(pi.favorite = 1)"), std::string::npos) << browsed;
    EXPECT_NE(browsed.find("favorite DESC"), std::string::npos) << browsed;

    front.RegisterStoreView(&view);
    front.SetStoreShown(true);
    ASSERT_TRUE(front.IsStorePageOpen());
    const std::string stored = query();
    EXPECT_EQ(stored.find("(pi.favorite = 1)"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("favorite DESC"), std::string::npos) << stored;
    EXPECT_EQ(stored.find("featured_idx DESC"), std::string::npos) << stored;
    EXPECT_EQ(browsing.mBrowseScope, PresetBrowserController::kBrowseLiked);
    EXPECT_TRUE(browsing.mFavoritesFirst);
    EXPECT_TRUE(browsing.mFeaturedFirst);
    front.ForgetStoreView(&view);
    EXPECT_FALSE(front.IsStorePageOpen());
}

} // namespace
