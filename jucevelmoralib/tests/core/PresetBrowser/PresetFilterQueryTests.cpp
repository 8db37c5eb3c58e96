// The browser's queries over a small database: the result list (statements, rows, re-entry,
// shuffling, the instruments query, the selection by path), and the bank, type, preset and
// characteristic lists.

#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"
#include "jucevelmoralib/tests/core/support/FilterViewFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

using Triple = PresetBrowserController::InstrumentTriple;

class FilterController : public PresetBrowserController
{
public:
    FilterController(const std::string& inPath) : PresetBrowserController(inPath, nullptr, {"Tessary V2"}) {}

    std::string GetCurrentTagName() const override { return mTagName; }
    void ReloadResultView(bool inReselectCurrent, bool inSelectionChanged) override
    {
        mReloads.push_back({inReselectCurrent, inSelectionChanged});
        if (mDuringReload)
            mDuringReload();
    }
    void OnResultInstrumentsListed(const std::set<Triple>& inInstruments) override { mInstruments = inInstruments; }
    void SelectResultRow(int32_t inRow, bool) override { mSelectedRow = inRow; }
    void RefreshActiveFilters() override { ++mActiveFilterRefreshes; }

    std::string mTagName;
    int mActiveFilterRefreshes = 0;
    std::vector<std::pair<bool, bool>> mReloads;
    std::function<void()> mDuringReload;
    std::set<Triple> mInstruments;
    int32_t mSelectedRow = -1;
};

// The Part's literal pieces, written out here so that a changed fragment shows.
const std::string kHead =
    "SELECT DISTINCT(pi.key_id), pi.name AS pName, t.name AS typeName, p.name AS pkName, pi.key_id AS pKey, "
    "pi.file_path AS pPath, sd.name AS sdName, p.name AS packName, st.name AS subtypeName, i.name AS iName, pi.key_id "
    "AS pID, pi.instrument_key, pi.favorite, p.factory, pi.mode, f.featured_idx, is_allowed.value, v.variation_idx, "
    "pi.instrument_key_part1, pi.instrument_key_part2, v1.variation_idx, v2.variation_idx, pi.instrument_version, "
    "pi.instrument_version_part1, pi.instrument_version_part2, pi.quillbay_factory, a.name AS artistName";
// The same without DISTINCT: where every join finds one row at most, the rows are distinct as they come.
const std::string kPlainHead = "SELECT pi.key_id," + kHead.substr(std::string("SELECT DISTINCT(pi.key_id),").size());
const std::string kJoins =
    " FROM Preset_Id pi INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON st.key_id = "
    "pi.subtype_v2 INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack "
    "INNER JOIN Variations v ON v.key_id = pi.instrument_variation_key_id LEFT OUTER JOIN Variations v1 ON v1.key_id "
    "= pi.instrument_variation_part1_key_id LEFT OUTER JOIN Variations v2 ON v2.key_id = "
    "pi.instrument_variation_part2_key_id LEFT JOIN Artists a ON a.key_id = pi.artist INNER JOIN Sound_Designers sd ON "
    "sd.key_id = pi.sound_designer LEFT OUTER JOIN Featured f ON f.preset_key = pi.key_id AND f.instrument_key = 13 "
    "LEFT OUTER JOIN Booleans is_allowed ON is_allowed.value = 1 ";
const std::string kByName = " ORDER BY is_allowed.value DESC, LOWER(pi.name) ASC , LOWER(sd.name) ASC ";
const std::string kVisible13 = " WHERE (pi.hide_in_browser = 0) AND (pi.instrument_key=13)";

class PresetFilterQuery : public DatabaseFixture
{
protected:
    PresetFilterQuery() : mController(DatabasePath())
    {
        mController.Initialize(false, false, false);
        mModel = mController.GetModel();
        Database& database = mModel->GetDatabase();
        for (uint32_t key : {5u, 13u, 26u})
            mModel->UpsertInstrument(key);
        EXPECT_EQ(database.execute(
                      "INSERT INTO Types_V2 VALUES (1, 'Lead'); INSERT INTO Subtypes_V2 VALUES (1, 'Mono', 1); "
                      "INSERT INTO Packs VALUES (1, 'Factory', 1), (2, 'Jo''s Bank', 0), (3, 'Empty Bank', 0), (4, "
                      "'Only26', 1); INSERT INTO Types_V2 VALUES (2, 'Pad'); INSERT INTO Sound_Designers "
                      "VALUES (1, 'Ann'), (2, 'Zed'); INSERT INTO Variations (key_id, variation_idx, instrument_id) "
                      "VALUES (101, 50, 13), (102, 51, 26), (103, 52, 5)"),
                  0);
        struct Preset
        {
            int mKey;
            const char* mName;
            int mPack;
            int mDesigner;
            int mInstrument;
            int mMode;
            int mVariation;
            int mFavorite;
            int mHidden;
            const char* mComment;
        };
        const Preset presets[] = {
            {1, "Warm Pad", 1, 1, 13, 0, 101, 1, 0, "after o'brien"},
            {2, "O'Brien Lead", 2, 2, 13, 0, 101, 0, 0, ""},
            {3, "100% Pad", 1, 1, 13, 0, 101, 0, 0, ""},
            {4, "100 Pads", 1, 1, 13, 0, 101, 0, 0, ""},
            {5, "a_b", 2, 2, 13, 0, 101, 0, 0, ""},
            {6, "axb", 1, 1, 13, 0, 101, 0, 0, ""},
            {7, "Hidden", 1, 1, 13, 0, 101, 0, 1, ""},
            {8, "Split", 1, 1, 26, 1, 102, 0, 0, ""},
            {9, "Single 26", 1, 1, 26, 0, 102, 0, 0, ""},
            {10, "Five", 1, 2, 5, 0, 103, 0, 0, ""},
            {11, "Tagged", 2, 2, 13, 0, 101, 0, 0, ""},
        };
        for (const Preset& preset : presets)
            EXPECT_EQ(database.execute(
                          "INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, sound_designer, "
                          "pack, comment, file_path, time_last_save, favorite, instrument_variation_key_id, mode, "
                          "hide_in_browser) VALUES (?, ?, 1, 1, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?)",
                          {preset.mKey, preset.mName, preset.mInstrument, preset.mDesigner, preset.mPack,
                           preset.mComment, "/p/" + std::string(preset.mName), preset.mFavorite, preset.mVariation,
                           preset.mMode, preset.mHidden}),
                      0);
        EXPECT_EQ(database.execute(
                      "INSERT INTO Featured (key_id, featured_idx, instrument_key, preset_key) VALUES (1, "
                      "3, 13, 6), (2, 9, 12, 1); INSERT INTO Tags_V2 (key_id, name, display_name) VALUES "
                      "(1, 'Rock''N', 'Rock''N'); INSERT INTO Preset_Tags_V2 VALUES (11, 1, '0'); UPDATE Preset_Id SET "
                      "pack = 4 WHERE key_id = 9; UPDATE Preset_Id SET type_v2 = 2 WHERE key_id IN (3, 5)"),
                  0);
        mModel->mInstrumentKeys = {"13"};
        mLayout = Query(database, "SELECT * FROM sqlite_master");
    }

    std::vector<std::string> ResultNames()
    {
        std::vector<std::string> names;
        for (const ResultRow& row : mModel->mResultRows)
            names.push_back(row.mId.mName);
        return names;
    }

    FilterController mController;
    PresetBrowserModel* mModel = nullptr;
    Rows mLayout;
};

} // namespace

TEST_F(PresetFilterQuery, StatementsAndTheirRowsFollowTheBrowseSettings)
{
    // LIKE ignores the case of ASCII letters as LOWER lowers them: the names are not lowered first.
    const std::string searchColumn = ", CASE WHEN CAST(pi.name AS TEXT) LIKE '%o''brien%' THEN 1 WHEN CAST(pi.comment "
                                     "AS TEXT) LIKE '%o''brien%' THEN 2 END search_found ";
    struct Case
    {
        const char* mName;
        std::function<void(PresetBrowserModel&, FilterController&)> mSet;
        std::string mStatement; // empty: not compared
        size_t mColumns;
        std::vector<std::string> mRows; // empty: the order is not fixed
        std::set<Triple> mInstruments;
    };
    const std::set<Triple> all{{5, 0, 0}, {13, 0, 0}, {26, 0, 0}};
    const std::vector<std::string> visible13{"100 Pads",     "100% Pad", "a_b",     "axb",
                                             "O'Brien Lead", "Tagged",   "Warm Pad"};
    const Case cases[] = {
        {"no filter", [](auto&, auto&) {}, kPlainHead + kJoins + kVisible13 + kByName, 27, visible13, all},
        {"a search",
         [](auto& model, auto&) { model.mSearchText = "O'Brien"; },
         kPlainHead + searchColumn + kJoins + kVisible13 +
             " AND  search_found  ORDER BY is_allowed.value DESC,  cast(search_found as text) ASC, LOWER(pi.name) "
             "ASC , LOWER(sd.name) ASC ",
         28,
         {"O'Brien Lead", "Warm Pad"},
         {{13, 0, 0}}},
        {"the tag scope with a quoted tag",
         [](auto& model, auto& controller)
         {
             model.mBrowsing.mBrowseScope = PresetBrowserController::kBrowseTag;
             controller.mTagName = "Rock'N";
         },
         kHead + kJoins +
             " LEFT JOIN Preset_Tags_V2 pt ON pt.preset_key = pi.key_id LEFT JOIN Tags_V2 tags ON tags.key_id = "
             "pt.tag_key  WHERE (pi.hide_in_browser = 0) AND  (tags.name = 'Rock''N')  AND (pi.instrument_key=13)" +
             kByName,
         27,
         {"Tagged"},
         {{13, 0, 0}}},
        {"keys 5 and 26",
         [](auto& model, auto&) {
             model.mInstrumentKeys = {"5", "26"};
         },
         "WITH insts_any AS (VALUES (5)) , insts_multi AS (VALUES (26)) " + kPlainHead + kJoins +
             " WHERE (pi.hide_in_browser = 0) AND (( (pi.instrument_key IN insts_any) OR (pi.mode=1 AND "
             "pi.instrument_key IN insts_multi) ))" +
             kByName,
         27,
         {"Five", "Split"},
         all},
        {"featured first",
         [](auto& model, auto&) { model.mBrowsing.mFeaturedFirst = true; },
         kPlainHead + kJoins + kVisible13 +
             " ORDER BY is_allowed.value DESC, f.featured_idx DESC, LOWER(pi.name) ASC , LOWER(sd.name) ASC ",
         27,
         {"axb", "100 Pads", "100% Pad", "a_b", "O'Brien Lead", "Tagged", "Warm Pad"},
         all},
        {"liked",
         [](auto& model, auto&) { model.mBrowsing.mBrowseScope = PresetBrowserController::kBrowseLiked; },
         kPlainHead + kJoins + " WHERE (pi.hide_in_browser = 0) AND  (pi.favorite = 1)  AND (pi.instrument_key=13)" +
             kByName,
         27,
         {"Warm Pad"},
         {{13, 0, 0}}},
        {"user banks, designer descending first",
         [](auto& model, auto&)
         {
             model.mBrowsing.mBrowseScope = PresetBrowserController::kBrowseUserBanks;
             model.mBrowsing.mSortKey = kSortSoundDesigner;
             model.mBrowsing.mSortDescending = true;
             model.mBrowsing.mSecondarySortKey = kSortPresetName;
         },
         "",
         27,
         {"a_b", "O'Brien Lead", "Tagged"},
         {{13, 0, 0}}},
        {"a variation key",
         [](auto& model, auto& controller)
         {
             model.mInstrumentKeys = {"26"};
             controller.mHasVariationKey = true;
             controller.mVariationKey = 102;
         },
         "",
         27,
         {"Split"},
         {{26, 0, 0}}},
        {"a superseded key only: every instrument",
         [](auto& model, auto&) { model.mInstrumentKeys = {"1"}; },
         "",
         27,
         {"100 Pads", "100% Pad", "a_b", "axb", "Five", "O'Brien Lead", "Single 26", "Split", "Tagged", "Warm Pad"},
         all},
        {"no sort key: no ORDER BY",
         [](auto& model, auto&) { model.mBrowsing.mSortKey = 0; },
         kPlainHead + kJoins + kVisible13,
         27,
         {},
         all},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mModel->mSearchText.clear();
        mModel->mBrowsing = BrowsingSettings();
        mModel->mInstrumentKeys = {"13"};
        mController.mHasVariationKey = false;
        mController.mTagName.clear();
        test.mSet(*mModel, mController);

        const auto built = mController.BuildFilterQuery();
        if (!test.mStatement.empty())
        {
            EXPECT_EQ(built.mResults.Render(), test.mStatement);
        }
        const Rows rendered = Query(mModel->GetDatabase(), built.mResults.Render());
        ASSERT_FALSE(rendered.empty());
        EXPECT_EQ(rendered.front().size(), test.mColumns);

        mController.filterPresetList(true, false);
        if (!test.mRows.empty())
        {
            EXPECT_EQ(ResultNames(), test.mRows);
        }
        EXPECT_EQ(ResultNames().size(), rendered.size());
        EXPECT_EQ(mController.mInstruments, test.mInstruments);
        EXPECT_EQ(mController.GetLastWhereClause(), built.mWhere);
    }
}

TEST_F(PresetFilterQuery, SearchTextsAreBoundWithWildcardsKept)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"O'Brien", {"O'Brien Lead", "Warm Pad"}}, // the quote matches itself; the comment ranks 2
        {"100%", {"100 Pads", "100% Pad"}},        // "%" is a wildcard
        {"a_b", {"a_b", "axb"}},                   // "_" is a wildcard
        {"'); DROP TABLE Preset_Id; --", {}},
    };
    for (const auto& [text, names] : cases)
    {
        mModel->mSearchText = text;
        mController.filterPresetList(true, false);
        EXPECT_EQ(ResultNames(), names) << text;
    }
    EXPECT_EQ(Query(mModel->GetDatabase(), "SELECT * FROM sqlite_master"), mLayout);
    EXPECT_EQ(Column(mModel->GetDatabase(), "SELECT count(*) FROM Preset_Id"), std::vector<std::string>{"11"});
}

// The browser's statements match without lowering every name and comment first: they must rank the
// same presets alike as the lowered form does, letter case, other letters, wildcards and a name
// stored as a blob included.
TEST_F(PresetFilterQuery, TheSearchColumnRanksAsTheLoweredFormDoes)
{
    Database& database = mModel->GetDatabase();
    ASSERT_EQ(database.execute("INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, "
                               "sound_designer, pack, comment, file_path, time_last_save) VALUES "
                               "(20, 'BRIGHT KEYS', 1, 1, 13, 1, 1, 'with a Bright tail', '/p/20', '0'), "
                               "(21, '\xC3\x84rger Bass', 1, 1, 13, 1, 1, '\xC3\xA4rger', '/p/21', '0'), "
                               "(22, X'4F6C64205061642042', 1, 1, 13, 1, 1, X'4B455953', '/p/22', '0')"),
              0);
    const char* texts[] = {"bright", "BRIGHT", "keys", "\xC3\xA4rger", "\xC3\x84RGER", "old pad", "o_d", "%a%", "b'r"};
    const auto rank = [&](const SqlClause& inColumn)
    {
        return Query(database, "SELECT pi.key_id" + inColumn.mText + "FROM Preset_Id pi WHERE search_found ORDER BY 1",
                     {inColumn.mValues.at(0), inColumn.mValues.at(1)});
    };
    for (const char* text : texts)
    {
        const SqlClause column = mModel->BuildSearchColumn(text);
        EXPECT_EQ(column.mText.find("LOWER("), std::string::npos) << "this library's LIKE ignores ASCII case";
        EXPECT_EQ(rank(column), rank(PresetBrowserModel::BuildSearchCondition(text))) << text;
    }
    EXPECT_EQ(rank(mModel->BuildSearchColumn("keys")),
              (Rows{{"20", "1"}, {"22", "2"}})); // the blob's comment still matches
    EXPECT_TRUE(mModel->BuildSearchColumn("").empty());
}

// The result rows go without DISTINCT only where the file makes them distinct: in a file whose
// featured rows may repeat, a preset featured twice alike is still listed once.
TEST_F(PresetFilterQuery, RepeatedFeaturedRowsOfAFileWithoutTheirUniqueIndexAreListedOnce)
{
    Database& database = mModel->GetDatabase();
    ASSERT_EQ(database.execute("CREATE TABLE Loose (key_id INTEGER NOT NULL, featured_idx INTEGER NOT NULL, "
                               "instrument_key INTEGER NOT NULL, preset_key INTEGER NOT NULL, PRIMARY KEY(key_id)); "
                               "INSERT INTO Loose SELECT * FROM Featured; DROP TABLE Featured; ALTER TABLE Loose "
                               "RENAME TO Featured; INSERT INTO Featured VALUES (3, 3, 13, 6), (4, 5, 13, 6)"),
              0);
    FilterController reopened(DatabasePath());
    reopened.Initialize(false, false, false);
    PresetBrowserModel& model = *reopened.GetModel();
    EXPECT_FALSE(model.HasDistinctFeaturedRows());
    model.mInstrumentKeys = {"13"};
    model.mBrowsing.mFeaturedFirst = true;
    EXPECT_EQ(reopened.BuildFilterQuery().mResults.Render().rfind("SELECT DISTINCT(pi.key_id),", 0), 0u);
    reopened.filterPresetList(true, false);
    std::vector<std::string> names;
    for (const ResultRow& row : model.mResultRows)
        names.push_back(row.mId.mName);
    // Featured at 3 (twice) and at 5: two distinct rows, the higher index first.
    EXPECT_EQ(names, (std::vector<std::string>{"axb", "axb", "100 Pads", "100% Pad", "a_b", "O'Brien Lead", "Tagged",
                                               "Warm Pad"}));
}

TEST_F(PresetFilterQuery, ANestedCallDoesNothingAndNoQueryOnlyRefreshes)
{
    int nested = 0;
    mController.mDuringReload = [&]
    {
        ++nested;
        mModel->mSearchText = "Five";
        mController.filterPresetList(true, true);
    };
    mModel->mSelectedRows = {0, 1};
    mController.filterPresetList(true, true);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(mController.mReloads, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(ResultNames().size(), 7u) << "the nested call ran no query";

    // Without a query the rows stay and the view reloads; the guard was released.
    mController.mDuringReload = nullptr;
    mModel->mSelectedRows = {0};
    mController.filterPresetList(false, false);
    EXPECT_EQ(ResultNames().size(), 7u);
    EXPECT_EQ(mController.mReloads.back(), (std::pair<bool, bool>{false, false}));
}

TEST_F(PresetFilterQuery, ShuffledResultsKeepTheirRowsInANewOrder)
{
    mController.filterPresetList(true, false);
    const auto sorted = ResultNames();
    mController.mShuffleResults = true;
    mModel->mShuffle.seed(7);
    std::set<std::vector<std::string>> orders;
    for (int run = 0; run < 4; ++run)
    {
        mController.filterPresetList(true, false);
        auto names = ResultNames();
        orders.insert(names);
        std::sort(names.begin(), names.end());
        auto expected = sorted;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
    EXPECT_GT(orders.size(), 1u) << "each run draws a new order";

    mModel->mSearchText = "Five";
    mModel->mInstrumentKeys = {"5"};
    mController.filterPresetList(true, false);
    EXPECT_EQ(ResultNames(), std::vector<std::string>{"Five"});
}

TEST_F(PresetFilterQuery, SelectingByPathTakesTheFirstRowOrResetsTheCurrentPreset)
{
    mController.filterPresetList(true, false);
    ASSERT_TRUE(mController.SelectResultByPath("/p/axb"));
    EXPECT_EQ(mModel->mCurrentRow, 3);
    EXPECT_EQ(mModel->mCurrentPreset.mName, "axb");
    EXPECT_EQ(mController.mSelectedRow, 3);

    mModel->mResultRows.push_back(mModel->mResultRows[3]);
    ASSERT_TRUE(mController.SelectResultByPath("/p/axb"));
    EXPECT_EQ(mModel->mCurrentRow, 3) << "the first of two rows of one path";

    EXPECT_FALSE(mController.SelectResultByPath("/p/unknown"));
    EXPECT_EQ(mModel->mCurrentRow, -1);
    EXPECT_EQ(mModel->mCurrentPreset.mName, "");
    EXPECT_EQ(mModel->mCurrentPresetPath, "");
}

// Clearing the filters selects the current preset's row; several presets the list had selected are
// selected again afterwards, found by their keys among the new rows.
TEST_F(PresetFilterQuery, ClearingTheFiltersSelectsSeveralSelectedPresetsAgain)
{
    FakeBrowserView view;
    view.Add("List Packs Filter");
    view.Add("List Types Filter");
    view.mHasResultList = true;
    mController.setBrowserComponent(&view);
    mModel->mSearchText = "pad";
    mController.filterPresetList(true, false);
    ASSERT_EQ(ResultNames(), (std::vector<std::string>{"100 Pads", "100% Pad", "Warm Pad"}));

    mModel->mSelectedRows = {2, 0};
    view.mSteps.clear();
    mController.ClearAllFilters(true);
    ASSERT_EQ(ResultNames(),
              (std::vector<std::string>{"100 Pads", "100% Pad", "a_b", "axb", "O'Brien Lead", "Tagged", "Warm Pad"}));
    ASSERT_FALSE(view.mSteps.empty());
    EXPECT_EQ(view.mSteps.back(), "restore 6 0") << "Warm Pad, then 100 Pads, in the order they were selected";

    // Without a query the rows stay; one selected row is the current row's selection alone.
    mModel->mSelectedRows = {4, 1};
    mController.ClearAllFilters(false);
    EXPECT_EQ(view.mSteps.back(), "restore 4 1");
    mModel->mSelectedRows = {4};
    view.mSteps.clear();
    mController.ClearAllFilters(false);
    EXPECT_EQ(std::count_if(view.mSteps.begin(), view.mSteps.end(),
                            [](const std::string& inStep) { return inStep.starts_with("restore"); }),
              0);
}

TEST(PresetInstrumentScope, KeysBecomeAConditionAndAValuesTable)
{
    PresetBrowserController controller("unused.db3", nullptr, {});
    struct Case
    {
        std::vector<std::string> mKeys;
        bool mSkipSuperseded;
        std::string mPrefix;
        std::string mCondition;
    };
    const Case cases[] = {
        {{}, true, "", "(0=0)"},
        {{"5"}, true, "", "(pi.instrument_key=5)"},
        {{"26"}, true, "", "(pi.mode=1 AND pi.instrument_key=26)"},
        {{"1"}, true, "", "(0=0)"},
        {{"1"}, false, "", "(pi.instrument_key=1)"},
        {{"1", "3"}, true, "", "(0=0)"},
        {{"5", "26"},
         true,
         "WITH insts_any AS (VALUES (5)) , insts_multi AS (VALUES (26)) ",
         "(( (pi.instrument_key IN insts_any) OR (pi.mode=1 AND pi.instrument_key IN insts_multi) ))"},
        {{"26", "1", "13", "5"},
         true,
         "WITH insts_any AS (VALUES (13),(5)) , insts_multi AS (VALUES (26)) ",
         "(( (pi.instrument_key IN insts_any) OR (pi.mode=1 AND pi.instrument_key IN insts_multi) ))"},
        {{"26", "26"},
         true,
         "WITH insts_multi AS (VALUES (26),(26)) ",
         "(( (pi.mode=1 AND pi.instrument_key IN insts_multi) ))"},
        {{"5", "1) OR (1=1"}, true, "WITH insts_any AS (VALUES (5)) ", "(( (pi.instrument_key IN insts_any) ))"},
    };
    for (const Case& test : cases)
    {
        const auto [prefix, condition] = controller.BuildInstrumentScope(test.mKeys, test.mSkipSuperseded);
        EXPECT_EQ(prefix, test.mPrefix) << test.mKeys.size();
        EXPECT_EQ(condition, test.mCondition) << test.mKeys.size();
    }
}

TEST_F(PresetFilterQuery, BankAndTypeListsFollowTheirSelectors)
{
    using Names = std::vector<std::string>;
    EXPECT_EQ(mController.GetBankNames(1), (Names{"Jo's Bank", "Empty Bank"})) << "banks without presets too";
    EXPECT_EQ(mController.GetBankNames(0), Names{"Factory"}) << "a bank of mode-0 presets of 26 only is left out";
    EXPECT_EQ(mController.GetBankNames(2), (Names{"Factory", "Jo's Bank", "Empty Bank"}));
    EXPECT_EQ(mController.GetVisibleBankNames(2, 2, PresetBrowserController::kAllInstruments),
              (Names{"Factory", "Jo's Bank", "Only26"}));
    EXPECT_EQ(mController.GetVisibleBankNames(1, 2, 13), Names{"Jo's Bank"});
    EXPECT_EQ(mController.GetVisibleBankNames(0, 1, PresetBrowserController::kAllInstruments), Names{"Factory"});
    EXPECT_EQ(mController.GetTypeNames(2, "Jo's Bank", 1, 13), (Names{"Lead", "Pad"})) << "a quoted bank name";
    EXPECT_EQ(mController.GetTypeNames(2, "", 0, 26), Names{"Lead"});
    EXPECT_EQ(mController.GetTypeNames(2, "Nobody's", 2, PresetBrowserController::kAllInstruments), Names{});
    EXPECT_TRUE(mController.IsExistingBank("Jo's Bank"));
    EXPECT_TRUE(mController.IsExistingBank("Empty Bank"));
    EXPECT_FALSE(mController.IsExistingBank("Factory")) << "only a factory bank of that name";
    EXPECT_EQ(Query(mModel->GetDatabase(), "SELECT * FROM sqlite_master"), mLayout);
}

TEST_F(PresetFilterQuery, PresetListsGroupCharacteristicsByPresetNotByName)
{
    Database& database = mModel->GetDatabase();
    ASSERT_EQ(database.execute(
                  "INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                  "file_path, time_last_save, instrument_variation_key_id) VALUES (12, 'Warm Pad', 1, 1, 13, 2, 2, "
                  "'/p/Warm Pad 2', '0', 101); INSERT OR IGNORE INTO Characteristics_Types (name) VALUES "
                  "('Characteristics'); INSERT INTO Characteristics (key_id, name, type_key) SELECT 901, 'Dark', "
                  "key_id FROM Characteristics_Types WHERE name = 'Characteristics'; INSERT INTO Characteristics "
                  "(key_id, name, type_key) SELECT 902, 'Soft', key_id FROM Characteristics_Types WHERE name = "
                  "'Characteristics'; INSERT INTO Preset_Characteristics (key_id, preset_key, characteristic_key) "
                  "VALUES (1, 1, 901), (2, 1, 902), (3, 12, 901), (4, 12, 902), (5, 3, 901), (6, 4, 902)"),
              0);
    auto keysOf = [](const std::vector<PresetDataId>& inPresets)
    {
        std::vector<std::string> names;
        for (const PresetDataId& preset : inPresets)
            names.push_back(preset.mName + "/" + preset.mBank);
        return names;
    };
    using Names = std::vector<std::string>;
    const auto all = PresetBrowserController::kAllInstruments;
    EXPECT_EQ(keysOf(mController.GetPresetsByTypesAndPacks(2, "", 2, "", all, "", {"Dark", "Soft"}, false)),
              (Names{"Warm Pad/Factory", "Warm Pad/Jo's Bank"}))
        << "two presets of one name stay two; one characteristic is not enough";
    EXPECT_EQ(keysOf(mController.GetPresetsByTypesAndPacks(2, "", 2, "Pad", all, "", {}, false)),
              (Names{"100% Pad/Factory", "a_b/Jo's Bank"}));
    EXPECT_EQ(keysOf(mController.GetPresetsByTypesAndPacks(2, "Jo's Bank", 1, "", 13, "Mono", {"Soft"}, false)),
              Names{"Warm Pad/Jo's Bank"});
    EXPECT_EQ(keysOf(mController.GetPresetsByTypesAndPacks(2, "", 2, "", all, "", {"Dark') OR 1=1 --"}, false)),
              Names{});

    mModel->mInstrumentKeys = {"5", "26"};
    EXPECT_EQ(keysOf(mController.GetPresets(2, PresetBrowserController::kBrowserInstruments)),
              (Names{"Five/Factory", "Split/Factory"}));
    EXPECT_EQ(keysOf(mController.GetPresetsByTypesAndPacks(2, "", 2, "", PresetBrowserController::kBrowserInstruments,
                                                           "", {}, true)),
              (Names{"Five/Factory", "Split/Factory"}));
    EXPECT_EQ(mController.GetPresets(2, all).size(), 11u) << "every visible preset";
    mModel->mBrowsing.mSortKey = kSortSoundDesigner;
    mModel->mBrowsing.mSecondarySortKey = kSortPresetName;
    EXPECT_EQ(keysOf(mController.GetPresets(1, all)), Names{"Split/Factory"});
    const auto byDesigner = keysOf(mController.GetPresets(0, 13));
    ASSERT_EQ(byDesigner.size(), 8u);
    EXPECT_EQ(byDesigner.front(), "100 Pads/Factory");
    EXPECT_EQ(byDesigner.back(), "Warm Pad/Jo's Bank");
}

// The bank and type views list presets in the order the result list shows them, whichever column
// the musician sorts by: a split preset by its first part's variation, the preset player's factory
// presets as one bank named after it.
TEST_F(PresetFilterQuery, PresetListsSortLikeTheResultList)
{
    ASSERT_EQ(mModel->GetDatabase().execute(
                  "UPDATE Variations SET name = 'Aaa' WHERE key_id = 103; UPDATE Preset_Id SET instrument_key_part1 = "
                  "5, instrument_variation_part1_key_id = 103 WHERE key_id = 2; UPDATE Preset_Id SET quillbay_factory "
                  "= 1 WHERE key_id = 4; UPDATE Preset_Id SET favorite = 1 WHERE key_id = 6"),
              0);
    const std::pair<int32_t, bool> firsts[] = {{kSortInstrument, false}, {kSortPack, true}};
    const std::string expectedFirst[] = {"O'Brien Lead", "100 Pads"};
    for (int32_t key = kSortPresetName; key <= kSortInstrument + 1; ++key)
        for (const bool liked : {false, true})
            for (const bool descending : {false, true})
            {
                SCOPED_TRACE(std::to_string(key) + (liked ? " liked first" : "") + (descending ? " descending" : ""));
                mModel->mBrowsing = BrowsingSettings();
                mModel->mBrowsing.mSortKey = key;
                mModel->mBrowsing.mSortDescending = descending;
                mModel->mBrowsing.mFavoritesFirst = liked;
                mModel->mBrowsing.mSecondarySortKey = key == kSortPresetName ? kSortSoundDesigner : kSortPresetName;
                mController.filterPresetList(true, false);
                const std::vector<std::string> shown = ResultNames();
                ASSERT_EQ(shown.size(), 7u);
                std::vector<std::string> listed;
                for (const PresetDataId& id : mController.GetPresets(2, 13))
                    listed.push_back(id.mName);
                std::vector<std::string> byBank;
                for (const PresetDataId& id : mController.GetPresetsByTypesAndPacks(2, "", 2, "", 13, "", {}, false))
                    byBank.push_back(id.mName);
                EXPECT_EQ(listed, shown);
                EXPECT_EQ(byBank, shown);
                if (liked)
                {
                    EXPECT_EQ((std::set<std::string>(shown.begin(), shown.begin() + 2)),
                              (std::set<std::string>{"Warm Pad", "axb"}));
                    continue;
                }
                for (size_t i = 0; i < std::size(firsts); ++i)
                    if (firsts[i] == std::pair{key, descending})
                        EXPECT_EQ(shown.front(), expectedFirst[i]);
            }
}

TEST_F(PresetFilterQuery, CharacteristicsByTypePutTheDatabaseFirstAndMergeTheVocabulary)
{
    ASSERT_EQ(mModel->GetDatabase().execute(
                  "INSERT OR IGNORE INTO Characteristics_Types (name) VALUES ('Characteristics'); INSERT INTO "
                  "Characteristics (key_id, name, type_key) SELECT 900 + column1, column2, (SELECT key_id FROM "
                  "Characteristics_Types WHERE name = 'Characteristics') FROM (VALUES (1, 'Zesty'), (2, 'Calvenne "
                  "Factory'), (3, 'airy'), (4, 'Unused')); INSERT INTO Preset_Characteristics (key_id, preset_key, "
                  "characteristic_key) VALUES (1, 1, 901), (2, 1, 902), (3, 2, 903), (4, 10, 901)"),
              0);
    std::map<std::string, std::vector<std::string>> byType;
    mController.GetCharacteristicsByType(byType);
    const auto& list = byType["Characteristics"];
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(list.begin(), list.begin() + 3)),
              (std::vector<std::string>{"Calvenne Factory", "airy", "Zesty"}));
    EXPECT_EQ(std::count(list.begin(), list.end(), "Unused"), 0) << "no preset carries it";
    for (const auto& [type, names] : byType)
    {
        std::set<std::string> unique(names.begin(), names.end());
        EXPECT_EQ(unique.size(), names.size()) << type;
    }
    std::vector<std::string> all;
    mController.GetAllCharacteristicNames(all);
    size_t total = 0;
    for (const auto& [type, names] : byType)
        total += names.size();
    EXPECT_EQ(all.size(), total);
}

TEST_F(PresetFilterQuery, LookUpsFindPresetsByKeyPathNameAndBank)
{
    Database& database = mModel->GetDatabase();
    const std::filesystem::path file = mFolder.Path() / "Warm Pad 2.preset";
    {
        std::ofstream(file) << "x";
    }
    const std::string canonical = GetCanonicalPath(file.string(), true);
    ASSERT_EQ(
        database.execute("INSERT INTO Preset_Id (key_id, name, type_v2, subtype_v2, instrument_key, "
                         "sound_designer, pack, file_path, time_last_save, instrument_variation_key_id) VALUES "
                         "(12, 'Warm Pad', 1, 1, 13, 2, 2, ?, '0', 101); INSERT OR IGNORE INTO "
                         "Characteristics_Types (name) VALUES ('Genres'); INSERT INTO Characteristics (key_id, "
                         "name, type_key) SELECT 901, 'Ambient', key_id FROM Characteristics_Types WHERE name = "
                         "'Genres'; INSERT INTO Preset_Characteristics (key_id, preset_key, characteristic_key) "
                         "VALUES (1, 2, 901); INSERT INTO Preset_Metadata (key_id, preset_key, name, value) VALUES "
                         "(1, 2, 'Tempo', '120')",
                         {canonical}),
        0);

    const PresetDataId lead = mController.GetPresetInfoByKey(2);
    EXPECT_EQ(lead.mName, "O'Brien Lead");
    EXPECT_EQ(lead.mBank, "Jo's Bank");
    EXPECT_EQ(lead.mVariation, 50) << "the variation's index, not its key";
    EXPECT_EQ(lead.mCharacteristics, (std::map<std::string, std::vector<std::string>>{{"Genres", {"Ambient"}}}));
    EXPECT_EQ(lead.mMetadata, (std::map<std::string, std::string>{{"Tempo", "120"}}));
    // A metadata table without unique names (a temporary one of this connection stands in for it,
    // leaving the file's layout as it is): the first row of a name holds.
    ASSERT_EQ(mModel->GetDatabase().execute(
                  "CREATE TEMP TABLE Preset_Metadata AS SELECT * FROM main.Preset_Metadata; INSERT INTO "
                  "temp.Preset_Metadata (key_id, preset_key, name, value) VALUES (2, 2, 'Tempo', '90'), "
                  "(3, 2, 'Key', NULL), (4, 2, 'Key', 'C')"),
              0);
    EXPECT_EQ(mController.GetPresetInfoByKey(2).mMetadata,
              (std::map<std::string, std::string>{{"Key", "C"}, {"Tempo", "120"}}))
        << "a NULL value is no row of its name";
    ASSERT_EQ(mModel->GetDatabase().execute("DROP TABLE temp.Preset_Metadata"), 0);
    EXPECT_EQ(mController.GetPresetInfoByKey(999).mName, "");
    EXPECT_EQ(mController.GetPresetInfoByPath(file.string()).mBank, "Jo's Bank");
    EXPECT_EQ(mController.GetPresetInfoByPath((mFolder.Path() / "missing").string()).mName, "");

    PresetDataId id("O'Brien Lead", "Jo's Bank", 0);
    id.mInstrumentKey = 13;
    EXPECT_TRUE(mController.PresetExists(id, true));
    id.mFactory = true;
    EXPECT_FALSE(mController.PresetExists(id, true)) << "the bank is a user bank";
    EXPECT_TRUE(mController.PresetExists(id, false));
    EXPECT_FALSE(mController.PresetExists(PresetDataId("Hidden", "Factory", 0), false));
    EXPECT_TRUE(mController.PresetNameExists("O'Brien Lead"));
    EXPECT_FALSE(mController.PresetNameExists("O'Brien"));
    EXPECT_TRUE(mController.BankNameExists("Factory"));
    EXPECT_TRUE(mController.BankNameExists("Empty Bank"));
    EXPECT_FALSE(mController.BankNameExists("Nobody's"));

    using Files = std::vector<std::pair<std::string, unsigned>>;
    Files files;
    mController.FindPresetFiles(files, "Warm Pad", "", 0);
    EXPECT_EQ(files, (Files{{"/p/Warm Pad", 13}, {canonical, 13}})) << "one name in two banks";
    mController.FindPresetFiles(files, "Warm Pad", "Jo's Bank", 13);
    EXPECT_EQ(files, (Files{{canonical, 13}}));
    mController.FindPresetFiles(files, "Split", "", 26);
    EXPECT_EQ(files, Files{}) << "an instrument outside the browser's";
    EXPECT_EQ(Query(database, "SELECT * FROM sqlite_master"), mLayout);
}

TEST_F(PresetFilterQuery, CompletionsKeepWildcardsAndStayInTheBrowsersInstruments)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        const char* mPrefix;
        const char* mBank;
        unsigned mKey;
        Names mExpected;
    };
    const Case presetCases[] = {
        {"", "", 0, {"100 Pads", "100% Pad", "Hidden", "O'Brien Lead", "Tagged", "Warm Pad", "a_b", "axb"}},
        {"100%", "", 13, {"100 Pads", "100% Pad"}},
        {"a_", "", 0, {"a_b", "axb"}},
        {"o'b", "Jo's Bank", 0, {"O'Brien Lead"}},
        {"o'b", "Factory", 0, {}},
        {"S", "", 26, {}}, // instrument 26 is not the browser's
    };
    Names names{"left over"};
    for (const Case& test : presetCases)
    {
        mController.CompletePresetNames(names, test.mPrefix, test.mBank, test.mKey);
        EXPECT_EQ(names, test.mExpected) << test.mPrefix << " " << test.mBank;
    }
    mController.CompleteBankNames(names, "j", "", 0);
    EXPECT_EQ(names, Names{"Jo's Bank"});
    mController.CompleteBankNames(names, "", "axb", 13);
    EXPECT_EQ(names, Names{"Factory"});
    mController.CompleteInstrumentNames(names, "", "", "");
    EXPECT_EQ(names, Column(mModel->GetDatabase(), "SELECT name FROM Instruments WHERE key_id = 13"));
    mController.CompleteInstrumentNames(names, "", "Five", "");
    EXPECT_EQ(names, Names{});

    EXPECT_EQ(MakeLikePattern("Rock'N").Render() + " ", "'%rock''n%' ");
    EXPECT_EQ(
        mController
            .BuildNameCompletionQuery(PresetBrowserController::NameCompletionTable::kTypes, MakeLikePattern("Rock'N"))
            .Render(),
        "SELECT DISTINCT(t.name) FROM Types_V2 t LEFT JOIN Preset_Id pi ON pi.type_v2 = t.key_id WHERE "
        "pi.hide_in_browser = 0  AND pi.instrument_key = 13 AND LOWER(t.name) LIKE '%rock''n%' ");
    using Table = PresetBrowserController::NameCompletionTable;
    const std::tuple<Table, const char*, Names> runs[] = {
        {Table::kTypes, "PA", {"Pad"}},
        {Table::kBanks, "jo's", {"Jo's Bank"}},
        {Table::kSoundDesigners, "z", {"Zed"}},
        {Table::kBanks, "only", {}}, // its one preset is instrument 26
    };
    for (const auto& [table, text, expected] : runs)
    {
        Names found;
        for (const auto& row :
             [&, &table = table, &text = text]
             {
                 Rows rows;
                 EXPECT_EQ(mModel->GetDatabase().execute(
                               mController.BuildNameCompletionQuery(table, MakeLikePattern(text)), CollectRows, &rows),
                           0);
                 return rows;
             }())
            found.push_back(row.at(0));
        EXPECT_EQ(found, expected) << text;
    }
}

TEST_F(PresetFilterQuery, StoringARowTakesNowForAMissingFileAndLinksItsCharacteristics)
{
    PresetDataId id("New One", "Jo's Bank", 0);
    id.mInstrumentKey = 13;
    id.mType = "Lead";
    id.mSubtype = "Mono";
    id.mSoundDesigner = "Ann";
    id.mCharacteristics = {{"Genres", {"Ambient"}}};
    const std::string path = (mFolder.Path() / "missing" / "New One").string();
    const int64_t before = NowSeconds();
    mLog.Clear();
    const unsigned key = mController.StorePresetInDatabase(id, path, 0, true);
    ASSERT_GT(key, 0u);
    EXPECT_FALSE(mLog.Contains("could not begin a transaction")) << "linking stays inside the save's transaction";
    const Rows row = Query(mModel->GetDatabase(), "SELECT time_last_save, file_path FROM Preset_Id WHERE key_id = ?",
                           {static_cast<int64_t>(key)});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_GE(std::stoll(row[0][0]), before);
    EXPECT_LE(std::stoll(row[0][0]), NowSeconds());
    EXPECT_EQ(mController.GetPresetInfoByKey(static_cast<int>(key)).mCharacteristics, id.mCharacteristics);
    EXPECT_EQ(mController.StorePresetInDatabase(id, path, 1234, true), key) << "the same row again";
    EXPECT_EQ(Column(mModel->GetDatabase(), "SELECT time_last_save FROM Preset_Id WHERE key_id = ?",
                     {static_cast<int64_t>(key)}),
              std::vector<std::string>{"1234"});
}

TEST_F(PresetFilterQuery, CopiesGoToTheBankOnceAndPathsCountsAndNamesAnswer)
{
    // A source preset where its file's place names it.
    const std::string sourceRoot = (mFolder.Path() / "elsewhere").string();
    auto writeSource = [&](const std::string& inName)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, "Elsewhere", 0);
        preset.mId.mInstrumentKey = 13;
        preset.mId.mType = "Lead";
        preset.mId.mSubtype = "Mono";
        preset.mId.mSoundDesigner = "Ann";
        const std::string path = GetPresetPath(preset.mId, sourceRoot, false);
        EXPECT_TRUE(WritePresetFile(path, preset));
        return path;
    };
    const std::string fresh = writeSource("Fresh");
    const std::string present = writeSource("O'Brien Lead"); // already in "Jo's Bank"
    const int before = mController.GetPresetCount();

    mController.CopyPresetsToBank("Jo's Bank", {fresh, present, (mFolder.Path() / "none").string()});
    PresetDataId copied("Fresh", "Jo's Bank", 0);
    copied.mInstrumentKey = 13;
    const std::string target = mController.GetPresetFilePath(copied);
    EXPECT_EQ(target, (mFolder.Path() / "Tessary V2" / "User" / "Jo's Bank" / "Fresh").string());
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path() / "Tessary V2" / "User" / "Jo's Bank" / "O'Brien Lead"));
    EXPECT_EQ(mController.GetPresetCount(), before + 1);
    EXPECT_TRUE(mController.PresetExists(copied, true));
    EXPECT_EQ(mController.mReloads.size(), 1u) << "the result list was rebuilt";
    EXPECT_EQ(mController.mActiveFilterRefreshes, 1) << "the strip of active filters follows the new lists";

    mController.CopyPresetsToBank("Jo's Bank", {fresh});
    EXPECT_EQ(mController.GetPresetCount(), before + 1) << "a preset already there is skipped";
    mController.CopyPresetsToBank("Factory", {fresh});
    copied.mBank = "Factory";
    copied.mFactory = true;
    EXPECT_TRUE(mController.PresetExists(copied, true)) << "not a user bank: a factory copy";
    mController.CopyPresetsToBank("../x", {fresh});
    EXPECT_EQ(mController.GetPresetCount(), before + 2) << "a bank that is not one path component";

    EXPECT_EQ(mController.GetPresetPathByKey("2"), "/p/O'Brien Lead");
    EXPECT_EQ(mController.GetPresetPathByKey("999"), "");
    EXPECT_EQ(mController.GetPresetPathByKey("2 OR 1=1"), "");
    EXPECT_EQ(mController.GetInstrumentPresetCount(), 8 + 2) << "instrument 13, hidden ones too";
    mModel->mInstrumentKeys = {"1"};
    EXPECT_EQ(mController.GetInstrumentPresetCount(), mController.GetPresetCount()) << "only superseded: all";

    EXPECT_EQ(mController.GetInstrumentName(200), "");
    EXPECT_EQ(mController.GetInstrumentName(13), std::string(GetInstrumentTableName(13)));
    EXPECT_FALSE(mController.GetInstrumentName(13).empty());
    const auto& [displayKey, displayName] = InstrumentDisplayNames.front();
    EXPECT_EQ(mController.GetInstrumentName(displayKey), displayName);
    PresetDataId five("Five", "Factory", 0);
    five.mInstrumentKey = 5;
    EXPECT_EQ(mController.GetInstrumentNameOfPreset(five), std::string(GetInstrumentDisplayName(5)));

    const std::filesystem::path folder = mController.GetDefaultPresetFolder();
    EXPECT_EQ(folder.filename(), "Default");
    EXPECT_EQ(folder.parent_path().filename(), "Factory");
    EXPECT_EQ(folder.parent_path().parent_path().filename(), "Factory");

    try
    {
        mController.SetToolbar(nullptr);
        ADD_FAILURE() << "no throw";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Failed to load toolbar browser");
    }
}

// A typed preset always has a sub-type row, the empty name standing for none, so the information
// lists join the sub-type with an inner join and still list it; only a visible preset exists for the
// save and copy checks, and a copy never replaces the file of a preset the browser does not show.
TEST_F(PresetFilterQuery, PresetsWithoutASubtypeAreListedAndOnlyVisiblePresetsExist)
{
    PresetDataId plain("Plain", "Factory", 0);
    plain.mInstrumentKey = 13;
    plain.mType = "Lead";
    plain.mSoundDesigner = "Ann";
    plain.mFactory = true;
    ASSERT_NE(mModel->AddOrUpdatePreset(plain, "/p/Plain", 1), 0);
    EXPECT_EQ(Column(mModel->GetDatabase(),
                     "SELECT st.name FROM Preset_Id pi INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 WHERE "
                     "pi.name = 'Plain'"),
              std::vector<std::string>{""});
    const auto find = [](const std::vector<PresetDataId>& inPresets) -> const PresetDataId*
    {
        const auto found = std::find_if(inPresets.begin(), inPresets.end(),
                                        [](const PresetDataId& inId) { return inId.mName == "Plain"; });
        return found != inPresets.end() ? &*found : nullptr;
    };
    const auto all = PresetBrowserController::kAllInstruments;
    const std::vector<PresetDataId> listed = mController.GetPresets(2, all);
    ASSERT_NE(find(listed), nullptr);
    EXPECT_EQ(find(listed)->mSubtype, "");
    EXPECT_EQ(find(listed)->mType, "Lead");
    EXPECT_NE(find(mController.GetPresetsByTypesAndPacks(2, "Factory", 2, "Lead", 13, "", {}, false)), nullptr);
    EXPECT_EQ(find(mController.GetPresetsByTypesAndPacks(2, "Factory", 2, "Lead", 13, "Mono", {}, false)), nullptr);

    const struct
    {
        const char* mName;
        const char* mBank;
        bool mFactory;
        bool mExists;
    } cases[] = {
        {"Warm Pad", "Factory", true, true},   {"Hidden", "Factory", true, false},  {"Plain", "Factory", true, true},
        {"Hidden", "Jo's Bank", false, false}, {"Nowhere", "Factory", true, false},
    };
    for (const auto& entry : cases)
    {
        PresetDataId id(entry.mName, entry.mBank, 0);
        id.mInstrumentKey = 13;
        id.mFactory = entry.mFactory;
        EXPECT_EQ(mController.PresetExists(id, true), entry.mExists) << entry.mName << " in " << entry.mBank;
    }

    // A hidden preset's file where a copy would go: the copy is skipped and the file stays.
    PresetData source;
    source.mId = PresetDataId("Hidden", "Elsewhere", 0);
    source.mId.mInstrumentKey = 13;
    source.mId.mType = "Lead";
    const std::string sourcePath = GetPresetPath(source.mId, (mFolder.Path() / "elsewhere").string(), false);
    ASSERT_TRUE(WritePresetFile(sourcePath, source));
    PresetDataId hidden("Hidden", "Jo's Bank", 0);
    hidden.mInstrumentKey = 13;
    const std::string target = mController.GetPresetFilePath(hidden);
    std::filesystem::create_directories(std::filesystem::path(target).parent_path());
    std::ofstream(target) << "kept";
    const int before = mController.GetPresetCount();
    mController.CopyPresetsToBank("Jo's Bank", {sourcePath});
    EXPECT_EQ(mController.GetPresetCount(), before);
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

// A library whose population met no preset of an instrument has no variation row for it: the first
// preset saved for that instrument (here the product's, in an empty library, and an effect's with its
// variation) is listed all the same, and its row points at the variation it was saved with.
TEST(PresetFirstSave, TheFirstPresetOfAnInstrumentIsListed)
{
    Velmora::Testing::TempFolder folder{"firstsave"};
    FilterController controller((folder.Path() / "db.db3").string());
    controller.Initialize(false, false, false);
    PresetBrowserModel& model = *controller.GetModel();
    model.mInstrumentKeys = {"13", "30"};
    ASSERT_EQ(Column(model.GetDatabase(), "SELECT count(*) FROM Variations"), std::vector<std::string>{"0"});

    PresetDataId product("First", "Mine", 0);
    product.mInstrumentKey = 13;
    product.mType = "Lead";
    product.mSoundDesigner = "Ann";
    PresetDataId effect("Wide", "Mine", 0);
    effect.mInstrumentKey = 30;
    effect.mVariation = 1;
    effect.mType = "Delay";
    effect.mSoundDesigner = "Ann";
    for (const PresetDataId* id : {&product, &effect})
        ASSERT_GT(controller.StorePresetInDatabase(*id, (folder.Path() / id->mName).string(), 1, true), 0u);

    controller.filterPresetList(true, false);
    std::vector<std::pair<std::string, int32_t>> listed;
    for (const ResultRow& row : model.mResultRows)
        listed.emplace_back(row.mId.mName, row.mId.mVariation);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int32_t>>{{"First", 0}, {"Wide", 1}}));
    EXPECT_EQ(Query(model.GetDatabase(), "SELECT pi.name, v.name FROM Preset_Id pi INNER JOIN Variations v ON "
                                         "v.key_id = pi.instrument_variation_key_id ORDER BY pi.name"),
              (Rows{{"First", "Tessary"}, {"Wide", "Mono"}}));
}
