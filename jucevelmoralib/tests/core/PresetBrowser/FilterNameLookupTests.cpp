// The filter tiles' names by look-up against their names statements, on a library whose keys, names
// and links are out of step with each other: the same rows in the same order for the item pass, the
// same names for the matching pass, and the names statement whenever a look-up would read too much.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueryWorker.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

class LookupController : public PresetBrowserController
{
public:
    explicit LookupController(const std::string& inPath) : PresetBrowserController(inPath, nullptr, {"Tessary V2"}) {}

    std::string GetCurrentTagName() const override { return "Rock'N"; }
    void SetVariationKey(std::optional<int> inKey)
    {
        mHasVariationKey = inKey.has_value();
        mVariationKey = inKey.value_or(0);
    }
};

// A small deterministic generator, so that every attribute of a preset goes its own way.
struct Draw
{
    uint32_t mState;
    int operator()(int inCount)
    {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<int>((mState >> 8) % static_cast<uint32_t>(inCount));
    }
};

class FilterNameLookup : public DatabaseFixture
{
protected:
    FilterNameLookup() : mController(DatabasePath())
    {
        mController.Initialize(false, false, false);
        mModel = mController.GetModel();
        Database& database = mModel->GetDatabase();
        for (uint32_t key : {5u, 13u, 26u})
            mModel->UpsertInstrument(key);
        // Names that differ only in case, names shared by several rows, rows nothing points to, and
        // keys that presets point to without a row.
        EXPECT_EQ(database.execute(
                      "INSERT INTO Types_V2 VALUES (4, 'Pad'), (2, 'pad'), (7, 'Lead'), (1, 'Keys'); "
                      "INSERT INTO Subtypes_V2 VALUES (3, 'Soft', 4), (1, 'Soft', 7), (6, 'Hard', 7), (2, '', 1), "
                      "(9, 'Unused', 4); "
                      "INSERT INTO Packs VALUES (6, 'Factory', 1), (2, 'Shared', 1), (5, 'Shared', 0), "
                      "(3, 'Bank x', 0), (1, 'bank X', 0), (4, 'Zeta', 1), (8, 'Empty', 0); "
                      "INSERT INTO Sound_Designers VALUES (3, 'Ann'), (1, 'ann'), (2, 'Bob'), (4, 'Cy'); "
                      "INSERT INTO Artists VALUES (2, 'Art A'), (1, 'art a'), (3, 'Solo'); "
                      "INSERT INTO Variations (key_id, display_name, variation_idx, instrument_id) VALUES "
                      "(104, 'Tess', 1, 13), (101, 'Tess', 0, 13), (102, 'Multi', 0, 26), (103, 'Five', 0, 5); "
                      "INSERT OR IGNORE INTO Characteristics_Types (key_id, name) VALUES (1, 'Characteristics'), "
                      "(2, 'Genres'), (3, 'Styles'); "
                      "INSERT INTO Characteristics (key_id, name, type_key) VALUES (5, 'Dark', 1), (2, 'dark', 2), "
                      "(7, 'Warm', 1), (1, 'Rock', 3), (3, 'Lost', 9), (4, 'Bright', 2); "
                      "INSERT INTO Tags_V2 (key_id, name, display_name) VALUES (1, 'Rock''N', 'Rock''N'); "
                      "INSERT INTO Purchasable_Packs (product_id, name, baseline, description) VALUES "
                      "(11, 'Shared', '', ''), (12, 'Zeta', '', ''), (13, 'Missing', '', '')"),
                  0);
        Draw draw{7};
        const int types[] = {4, 2, 7, 1, 99};
        const int subtypes[] = {3, 1, 6, 2, 77};
        const int packs[] = {6, 2, 5, 3, 1, 4, 55};
        const int designers[] = {3, 1, 2, 4, 66};
        const int artists[] = {0, 2, 1, 3, 88};
        const int instruments[] = {13, 13, 13, 5, 26};
        const int variations[] = {101, 104, 101, 109};
        const char* words[] = {"Warm", "pad", "O'Brien", "50%", "Bass", "a_b"};
        // Keys given out of order: the first presets written are not the first by key.
        std::vector<int> keys;
        for (int i = 0; i < 240; ++i)
            keys.push_back(1 + (i * 97) % 240);
        for (const int key : keys)
        {
            const int instrument = instruments[draw(5)];
            const int variation = instrument == 13 ? variations[draw(4)] : instrument == 26 ? 102 : 103;
            EXPECT_EQ(
                database.execute("INSERT INTO Preset_Id (key_id, name, comment, type_v2, subtype_v2, instrument_key, "
                                 "sound_designer, pack, artist, file_path, time_last_save, favorite, "
                                 "instrument_variation_key_id, mode, hide_in_browser, instrument_key_part1, "
                                 "instrument_key_part2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?, ?)",
                                 {key, std::string(words[draw(6)]) + " " + std::to_string(key), words[draw(6)],
                                  types[draw(5)], subtypes[draw(5)], instrument, designers[draw(5)], packs[draw(7)],
                                  artists[draw(5)], "/p/" + std::to_string(key), draw(4) == 0 ? 1 : 0, variation,
                                  draw(3) == 0 ? 1 : 0, draw(9) == 0 ? 1 : 0,
                                  // Two-part presets, one part key read as 0 where it is missing.
                                  instrument == 26 ? (draw(4) == 0 ? SqlValue(nullptr) : SqlValue(13)) : SqlValue(0),
                                  instrument == 26 ? SqlValue(draw(2) == 0 ? 5 : 13) : SqlValue(0)}),
                0);
            // The links are written by a key of their own, out of step with the presets'.
            for (const int characteristic : {5, 2, 7, 1, 3, 4})
                if (draw(3) == 0)
                    EXPECT_EQ(database.execute("INSERT INTO Preset_Characteristics (key_id, preset_key, "
                                               "characteristic_key) VALUES (?, ?, ?)",
                                               {(key * 31 + characteristic * 7) % 10007, key, characteristic}),
                              0);
            if (draw(5) == 0)
                EXPECT_EQ(database.execute("INSERT INTO Preset_Tags_V2 VALUES (?, 1, '0')", {key}), 0);
        }
    }

    Rows Run(const SqlClause& inQuery)
    {
        Rows rows;
        EXPECT_EQ(mModel->GetDatabase().execute(inQuery, CollectRows, &rows), 0) << inQuery.Render();
        return rows;
    }
    // The rows the item readers take: a name that a left join did not find is NULL, and skipped.
    Rows Taken(const SqlClause& inQuery)
    {
        Rows rows = Run(inQuery);
        std::erase_if(rows, [](const std::vector<std::string>& inRow)
                      { return std::find(inRow.begin(), inRow.end(), "NULL") != inRow.end(); });
        return rows;
    }
    std::set<std::string> Names(const SqlClause& inQuery)
    {
        std::set<std::string> names;
        for (const auto& row : Run(inQuery))
            if (!row.empty() && row[0] != "NULL")
                names.insert(row[0]);
        return names;
    }

    LookupController mController;
    PresetBrowserModel* mModel = nullptr;
};

} // namespace

TEST_F(FilterNameLookup, ItemLookUpsGiveTheNamesStatementsRowsInTheirOrder)
{
    struct Scope
    {
        const char* mName;
        std::vector<std::string> mKeys;
        std::optional<int> mVariation;
        bool mLookedUp;
    };
    const Scope scopes[] = {
        {"one instrument", {"13"}, std::nullopt, true},
        {"every instrument", {}, std::nullopt, true},
        {"the multi-part instrument", {"26"}, std::nullopt, true},
        {"one variation", {"13"}, 104, true},
        // Over several instruments the names statements read instrument by instrument.
        {"two instruments", {"5", "13"}, std::nullopt, false},
    };
    for (const Scope& scope : scopes)
    {
        SCOPED_TRACE(scope.mName);
        mModel->mInstrumentKeys = scope.mKeys;
        mController.SetVariationKey(scope.mVariation);
        size_t categories = 0;
        size_t lookedUp = 0;
        mController.ForEachItemsQuery(
            [&](SmartFilledController& ioController, const SqlClause& inQuery, const std::optional<SqlClause>& inLookup,
                bool)
            {
                ++categories;
                if (!inLookup)
                    return;
                ++lookedUp;
                std::vector<SqlClause> plain;
                std::vector<SqlClause> lookups;
                ioController.AppendItemQueries(inQuery, plain);
                ioController.AppendItemQueries(*inLookup, lookups);
                ASSERT_EQ(plain.size(), lookups.size());
                for (size_t i = 0; i < plain.size(); ++i)
                {
                    const Rows expected = Taken(plain[i]);
                    EXPECT_EQ(Run(lookups[i]), expected) << plain[i].Render() << "\nagainst\n" << lookups[i].Render();
                    // Each statement lists something here, so an empty look-up cannot pass.
                    if (plain[i].mText.find("Purchasable_Packs") == std::string::npos)
                        EXPECT_FALSE(expected.empty()) << plain[i].Render();
                }
            });
        EXPECT_EQ(categories, 8u);
        EXPECT_EQ(lookedUp, scope.mLookedUp ? 8u : 0u);
    }

    // The pass itself takes the look-ups' rows.
    mModel->mInstrumentKeys = {"13"};
    mController.SetVariationKey(std::nullopt);
    mController.CheckInitializationDone();
    mController.UpdateSmartFilledControllers(false);
    const std::vector<std::string>& banks = mController.mBanksFilter.GetItems();
    EXPECT_EQ(std::set<std::string>(banks.begin(), banks.end()),
              (std::set<std::string>{"Zeta", "bank X", "Bank x", "Shared", "Factory"}));
    EXPECT_EQ(banks.back(), "Factory");
    EXPECT_EQ(mController.mSubtypesFilter.GetItemsOfGroup("Lead"), (std::vector<std::string>{"", "Hard", "Soft"}));
}

TEST_F(FilterNameLookup, MatchingLookUpsGiveTheNamesStatementsNames)
{
    mModel->mInstrumentKeys = {"13"};
    mController.CheckInitializationDone();
    struct Case
    {
        const char* mName;
        std::function<void()> mSet;
        // The categories whose WHERE text no other category's selection narrows.
        std::set<std::string> mLookedUp;
        // The instruments' statement leaves out the instrument, artist and designer clauses.
        bool mInstrumentsLookedUp = true;
    };
    // The instruments' category takes no part for this product.
    const std::set<std::string> every{"Styles", "Subtypes", "Types", "Banks", "Sound Designers", "Artists"};
    const Case cases[] = {
        {"nothing chosen", [] {}, every},
        {"a search", [&] { mModel->mSearchText = "a"; }, every},
        {"a search with wildcards", [&] { mModel->mSearchText = "50%"; }, every},
        {"a search nothing matches", [&] { mModel->mSearchText = "zzz"; }, every},
        {"liked", [&] { mModel->mBrowsing.mBrowseScope = PresetBrowserController::kBrowseLiked; }, every},
        {"a tag", [&] { mModel->mBrowsing.mBrowseScope = PresetBrowserController::kBrowseTag; }, every},
        {"a type", [&] { mController.mTypesFilter.SetSelectedItems({"Pad"}, false); }, {"Types", "Subtypes"}, false},
        // The artists leave out the designers' clause as well as their own.
        {"a designer",
         [&] { mController.mDesignersFilter.SetSelectedItems({"Ann"}, false); },
         {"Sound Designers", "Artists"}},
        {"a bank and a search",
         [&]
         {
             mController.mBanksFilter.SetSelectedItems({"Shared"}, false);
             mModel->mSearchText = "o";
         },
         {"Banks"},
         false},
        {"characteristics",
         [&] {
             mController.mCharacteristicsFilter.SetSelectedItems({"Dark", "Warm"}, false);
         },
         {},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mModel->mSearchText.clear();
        mModel->mBrowsing.mBrowseScope = PresetBrowserController::kBrowseAll;
        for (SmartFilledController* controller : mController.AllFilterControllers())
            controller->SetSelectedItems({}, false);
        c.mSet();
        // The characteristics' matching names read the WHERE text of the list.
        mController.filterPresetList(true, false);
        std::set<std::string> lookedUp;
        mController.ForEachMatchingNamesQuery(
            [&](SmartFilledController& ioController, const SqlClause& inQuery, const std::optional<SqlClause>& inLookup)
            {
                if (!inLookup)
                    return;
                lookedUp.insert(ioController.GetDisplayName());
                EXPECT_EQ(Names(*inLookup), Names(inQuery)) << inQuery.Render() << "\nagainst\n" << inLookup->Render();
            });
        EXPECT_EQ(lookedUp, c.mLookedUp);

        // The instruments' triples: the variation's instrument and the part keys.
        const PresetBrowserController::FilterQuery query = mController.BuildFilterQuery();
        ASSERT_EQ(query.mInstrumentsLookup.has_value(), c.mInstrumentsLookedUp);
        if (query.mInstrumentsLookup)
        {
            std::set<std::vector<std::string>> expected;
            for (std::vector<std::string> row : Run(query.mInstruments))
            {
                row.resize(3);
                expected.insert(row);
            }
            const Rows lookup = Run(*query.mInstrumentsLookup);
            EXPECT_EQ(std::set<std::vector<std::string>>(lookup.begin(), lookup.end()), expected)
                << query.mInstruments.Render() << "\nagainst\n"
                << query.mInstrumentsLookup->Render();
        }
    }
}

TEST_F(FilterNameLookup, ALookUpThatReadsTooMuchGivesWayToTheNamesStatement)
{
    Database& database = mModel->GetDatabase();
    // A statement of many steps, and one of few.
    const SqlClause endless{"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000000) "
                            "SELECT 'look-up' FROM n WHERE i = 5000000",
                            {}};
    const SqlClause names{"SELECT name FROM Types_V2 WHERE key_id IN (?, ?) ORDER BY key_id",
                          {SqlValue(2), SqlValue(4)}};
    std::vector<std::string> read;
    EXPECT_EQ(database.executeBounded(endless, PresetBrowserController::kLookupMostSteps, CollectFirstColumn, &read),
              Database::kStopped);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(database.executeBounded(names, PresetBrowserController::kLookupMostSteps, CollectFirstColumn, &read), 0);
    EXPECT_EQ(read, (std::vector<std::string>{"pad", "Pad"}));

    PrefetchedRows rows;
    EXPECT_FALSE(rows.FetchWithin(database, endless, PresetBrowserController::kLookupMostSteps));
    EXPECT_FALSE(rows.Contains(endless));
    EXPECT_TRUE(rows.FetchWithin(database, names, PresetBrowserController::kLookupMostSteps));
    EXPECT_TRUE(rows.Contains(names));

    // The passes take the statement's rows then.
    std::vector<std::string> matching;
    EXPECT_EQ(mController.RunLookupOrStatement(names, endless, CollectFirstColumn, &matching), 0);
    EXPECT_EQ(matching, (std::vector<std::string>{"pad", "Pad"}));
}

TEST_F(FilterNameLookup, TheInstrumentsLookUpSkipsThroughTheKeysOfManyPresets)
{
    // Many presets of few variation and part keys: the look-up steps from one key to the next,
    // where reading every preset's keys would take several steps a preset.
    constexpr int kPresets = 6000;
    Database& database = mModel->GetDatabase();
    ASSERT_EQ(database.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO Preset_Id (key_id, name, comment, type_v2, subtype_v2, instrument_key, "
                               "sound_designer, pack, artist, file_path, time_last_save, favorite, "
                               "instrument_variation_key_id, mode, hide_in_browser, instrument_key_part1, "
                               "instrument_key_part2) SELECT 1000 + i, 'Many ' || i, '', 4, 3, 13, 3, 2, 2, "
                               "'/many/' || i, '0', 0, 104, 0, 0, 0, 0 FROM n",
                               {SqlValue(kPresets)}),
              0);
    mModel->mInstrumentKeys = {"13"};
    mController.CheckInitializationDone();
    const PresetBrowserController::FilterQuery query = mController.BuildFilterQuery();
    ASSERT_TRUE(query.mInstrumentsLookup.has_value());
    Rows lookup;
    EXPECT_NE(database.executeBounded(*query.mInstrumentsLookup, kPresets, CollectRows, &lookup), Database::kStopped)
        << query.mInstrumentsLookup->Render();
    std::set<std::vector<std::string>> expected;
    for (std::vector<std::string> row : Run(query.mInstruments))
    {
        row.resize(3);
        expected.insert(row);
    }
    EXPECT_EQ(std::set<std::vector<std::string>>(lookup.begin(), lookup.end()), expected);
}
