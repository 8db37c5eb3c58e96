// The result query over a generated library: the bound statement gives the same rows, in the same
// order, as its literal text run plainly, for a table of browse settings; and a timing run by hand.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/SyntheticPresets.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

// Type and bank conditions as the filter selections give them, through the subclass hook.
class ScaleController : public PresetBrowserController
{
public:
    explicit ScaleController(const std::string& inPath) : PresetBrowserController(inPath, nullptr, {"Tessary V2"}) {}
    void ExtendFilterClauses(std::ostringstream& ioConditions, const std::string&, const std::string&) override
    {
        for (const std::string& condition : mExtraConditions)
            AppendWhereOrAnd(ioConditions, condition);
    }
    std::string GetCurrentTagName() const override { return mTagName; }
    // Every list streams in from the worker, one batch of rows a tick.
    void StreamABatchATick()
    {
        mQueryWait = {};
        mQueryTickBudget = {};
    }

    void SetQueryWait(std::chrono::microseconds inWait) { mQueryWait = inWait; }
    // Every list streams in from the worker, each tick taking what came within the usual budget.
    void StreamWithTheUsualBudget()
    {
        mQueryWait = {};
        mQueryTickBudget = kQueryTickBudget;
    }

    std::vector<std::string> mExtraConditions;
    std::string mTagName;
};

class PresetFilterScale : public DatabaseFixture
{
protected:
    void Fill(int inCount)
    {
        mController.Initialize(false, false, false);
        mModel = mController.GetModel();
        ASSERT_NE(mModel, nullptr);
        ASSERT_EQ(FillSyntheticPresets(*mModel, inCount), 0);
        mModel->mInstrumentKeys = {"13"};
    }

    // One tick of the results timer, a little after the last, as the message loop gives it.
    void TickResults()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        mController.timerCallback(PresetBrowserController::kQueryResultsTimer);
    }

    // Ticks the results timer until the worker's rows are all in.
    void CompleteQueries()
    {
        for (int tick = 0; tick < 4000 && mController.HasPendingQueries(); ++tick)
            TickResults();
        ASSERT_FALSE(mController.HasPendingQueries());
    }

    // The browse settings of a case, from the defaults on.
    void Set(const std::function<void(PresetBrowserModel&, ScaleController&)>& inSet)
    {
        mModel->mSearchText.clear();
        mModel->mBrowsing = BrowsingSettings();
        mController.mExtraConditions.clear();
        mController.mTagName.clear();
        inSet(*mModel, mController);
    }

    // The keys the result statement gives when run plainly, in its order.
    std::vector<std::string> PlainKeys()
    {
        std::vector<std::string> keys;
        for (const auto& row : Query(mModel->GetDatabase(), mController.BuildFilterQuery().mResults.Render()))
            keys.push_back(row.at(0));
        return keys;
    }

    std::vector<std::string> ResultKeys()
    {
        std::vector<std::string> keys;
        for (const ResultRow& row : mModel->mResultRows)
            keys.push_back(std::to_string(row.mPresetKey));
        return keys;
    }

    ScaleController mController{DatabasePath()};
    PresetBrowserModel* mModel = nullptr;
};

using Setting = std::function<void(PresetBrowserModel&, ScaleController&)>;

struct SettingCase
{
    const char* mName;
    Setting mSet;
};

} // namespace

TEST_F(PresetFilterScale, BoundQueriesGiveThePlainStatementsRowsInOrder)
{
    Fill(3000);
    EXPECT_EQ(Column(mModel->GetDatabase(), "SELECT count(*) FROM Preset_Id"), std::vector<std::string>{"3000"});
    const SettingCase cases[] = {
        {"no filter", [](auto&, auto&) {}},
        {"search with hits", [](auto& model, auto&) { model.mSearchText = "preset 12"; }},
        {"search in comments", [](auto& model, auto&) { model.mSearchText = "COMMENT 7"; }},
        {"search without hits", [](auto& model, auto&) { model.mSearchText = "o'x"; }},
        {"wildcards", [](auto& model, auto&) { model.mSearchText = "1_3%"; }},
        {"liked, favourites first",
         [](auto& model, auto&)
         {
             model.mBrowsing.mBrowseScope = PresetBrowserValues::Liked;
             model.mBrowsing.mFavoritesFirst = true;
         }},
        {"user banks by bank",
         [](auto& model, auto&)
         {
             model.mBrowsing.mBrowseScope = PresetBrowserValues::UserBanks;
             model.mBrowsing.mSortKey = kSortPack;
         }},
        {"a tag",
         [](auto& model, auto& controller)
         {
             model.mBrowsing.mBrowseScope = PresetBrowserValues::Tag;
             controller.mTagName = "Tag 3";
         }},
        {"featured first, descending",
         [](auto& model, auto&)
         {
             model.mBrowsing.mFeaturedFirst = true;
             model.mBrowsing.mSortDescending = true;
         }},
        {"type then instrument",
         [](auto& model, auto&)
         {
             model.mBrowsing.mSortKey = kSortType;
             model.mBrowsing.mSecondarySortKey = kSortInstrument;
             model.mBrowsing.mSecondarySortDescending = true;
         }},
        {"search, one type, one bank",
         [](auto& model, auto& controller)
         {
             model.mSearchText = "preset 1";
             controller.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
         }},
    };
    for (const SettingCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        Set(test.mSet);
        const std::vector<std::string> expected = PlainKeys();
        mController.filterPresetList(true, false);
        EXPECT_EQ(ResultKeys(), expected);
        EXPECT_FALSE(expected.empty() && std::string(test.mName) != "search without hits")
            << "a case that shows nothing";
    }
}

// With characteristics chosen, their links lead: the type and the instrument are only checked, in
// the result list (grouped by preset, so in key order whatever index is read) and in the matching
// names; the rows are those of the statements that may read the type's and the instrument's indexes.
TEST_F(PresetFilterScale, WithCharacteristicsChosenTheTypeAndInstrumentAreOnlyCheckedForTheSameRows)
{
    Fill(3000);
    Database& database = mModel->GetDatabase();
    mModel->mSearchText = "1"; // names, comments and neither
    mController.mTypesFilter.SetSelectedItems({"Type 3"}, false);
    mController.mSubtypesFilter.SetSelectedItems({"Sub 18"}, false);
    const auto indexed = [](std::string inSql)
    {
        for (const std::string checked : {"+pi.instrument_key", "+type_v2", "+subtype_v2"})
            for (size_t at = 0; (at = inSql.find(checked, at)) != std::string::npos;)
                inSql.erase(at, 1);
        return inSql;
    };
    const auto sorted = [](Rows inRows)
    {
        std::sort(inRows.begin(), inRows.end());
        return inRows;
    };
    const std::vector<std::string> selections[] = {{}, {"Char 38"}, {"Char 38", "Char 78"}};
    for (const std::vector<std::string>& characteristics : selections)
    {
        SCOPED_TRACE(characteristics.size());
        mController.mCharacteristicsFilter.SetSelectedItems(characteristics, false);
        const bool lead = !characteristics.empty();
        const std::string results = mController.BuildFilterQuery().mResults.Render();
        EXPECT_EQ(results.find("(+type_v2=3 OR +subtype_v2=18)") != std::string::npos, lead) << results;
        EXPECT_EQ(results.find("+pi.instrument_key=13") != std::string::npos, lead) << results;
        const Rows rows = Query(database, results);
        EXPECT_FALSE(rows.empty());
        EXPECT_EQ(rows, Query(database, indexed(results)));

        size_t statements = 0;
        mController.ForEachMatchingNamesQuery(
            [&](SmartFilledController&, const SqlClause& inQuery, const std::optional<SqlClause>&)
            {
                const std::string text = inQuery.Render();
                ++statements;
                EXPECT_EQ(text.find("sub+"), std::string::npos) << text;
                EXPECT_EQ(sorted(Query(database, text)), sorted(Query(database, indexed(text)))) << text;
            });
        EXPECT_GT(statements, 4u);
    }
}

// By hand: --gtest_also_run_disabled_tests --gtest_filter='*Bench*'. SQLite is the system's optimised
// library, so the statement's time means the same in any build of this program.
TEST_F(PresetFilterScale, DISABLED_BenchFilteredSearchOnAHundredThousandPresets)
{
    Fill(100000);
    CLog::GetInstance().SetCategoryLevel("database", CLog::kError);
    mModel->mSearchText = "preset 1";
    mController.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
    auto median = [](const std::function<void()>& inRun)
    {
        std::vector<double> times;
        for (int run = 0; run < 5; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            inRun();
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(times.begin(), times.end());
        return times[2];
    };
    const std::string plain = mController.BuildFilterQuery().mResults.Render();
    auto measure = [&](const char* inLayout)
    {
        mModel->mSearchText = "preset 1";
        mController.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
        const double filtered = median(
            [&]
            {
                mController.filterPresetList(true, false);
                CompleteQueries();
            });
        const size_t rows = mModel->mResultRows.size();
        const double statement = median([&] { Query(mModel->GetDatabase(), plain); });
        mModel->mSearchText.clear();
        mController.mExtraConditions.clear();
        const double unfiltered = median(
            [&]
            {
                mController.filterPresetList(true, false);
                CompleteQueries();
            });
        std::printf("%s: filtered search (%zu rows): %.2f ms; its plain statement: %.2f ms; no filter (%zu rows): "
                    "%.2f ms\n",
                    inLayout, rows, filtered, statement, mModel->mResultRows.size(), unfiltered);
    };
    measure("with the bank and type indexes");
    ASSERT_EQ(mModel->GetDatabase().execute("DROP INDEX pid_pack; DROP INDEX pid_type"), 0);
    measure("without them");
}

TEST_F(PresetFilterScale, AFilteredSearchReadsTheBanksRowsThroughAnIndexAndOldFilesGetIt)
{
    Fill(3000);
    mModel->mSearchText = "preset 1";
    mController.mExtraConditions = {"(pi.type_v2 = 3)", "(pi.pack = 13)"};
    auto plan = [&]
    {
        std::string text;
        for (const auto& row :
             Query(mModel->GetDatabase(), "EXPLAIN QUERY PLAN " + mController.BuildFilterQuery().mResults.Render()))
            text += row.back() + "\n";
        return text;
    };
    // Both at once: the type alone would be a fifteenth of the library to read for the bank's few rows.
    const std::string used = plan();
    EXPECT_NE(used.find("INDEX pid_pack_type (pack=? AND type_v2=?)"), std::string::npos) << used;

    // A file made before the indexes existed gets them when it is opened.
    ASSERT_EQ(mModel->GetDatabase().execute("DROP INDEX pid_pack; DROP INDEX pid_type; DROP INDEX pid_pack_type"), 0);
    PresetBrowserModel reopened(DatabasePath(), mFolder.Path().string(), {"Tessary V2"});
    EXPECT_EQ(Column(reopened.GetDatabase(), "SELECT name FROM sqlite_master WHERE type = 'index' AND name IN "
                                             "('pid_pack', 'pid_type', 'pid_pack_type') ORDER BY name"),
              (std::vector<std::string>{"pid_pack", "pid_pack_type", "pid_type"}));
}

// In a library past the worker's threshold the statements run on the browser's query thread: what
// comes in (at once or over the ticks that follow) is what the same statements give on this thread,
// the matching names and the tiles' items included, and a newer list or pass replaces an older one.
TEST_F(PresetFilterScale, ALargeLibrarysResultsFromTheQueryThreadAreTheStatementsRows)
{
    Fill(PresetBrowserController::kWorkerLibrarySize + 1000);
    const SettingCase cases[] = {
        {"no filter", [](auto&, auto&) {}},
        {"a search", [](auto& model, auto&) { model.mSearchText = "preset 12"; }},
        {"a tag",
         [](auto& model, auto& controller)
         {
             model.mBrowsing.mBrowseScope = PresetBrowserValues::Tag;
             controller.mTagName = "Tag 3";
         }},
    };
    for (const SettingCase& test : cases)
    {
        SCOPED_TRACE(test.mName);
        Set(test.mSet);
        const std::vector<std::string> expected = PlainKeys();
        mController.filterPresetList(true, false);
        ASSERT_NO_FATAL_FAILURE(CompleteQueries());
        EXPECT_EQ(ResultKeys(), expected);
        EXPECT_FALSE(expected.empty());
    }

    // The banks that still match a search: those of the rows found.
    Set([](auto& model, auto&) { model.mSearchText = "preset 4"; });
    mController.filterPresetList(true, false);
    ASSERT_NO_FATAL_FAILURE(CompleteQueries());
    std::set<std::string> banks;
    for (const ResultRow& row : mModel->mResultRows)
        banks.insert(row.mId.mBank);
    std::set<std::string> matching = mController.mBanksFilter.GetMatchingNames();
    matching.erase(std::string(kAllItemName));
    EXPECT_EQ(matching, banks);

    // Two lists asked for in a row: the first never shows.
    mModel->mSearchText = "preset 1";
    mController.filterPresetList(true, false);
    mModel->mSearchText = "preset 77";
    const std::vector<std::string> second = PlainKeys();
    mController.filterPresetList(true, false);
    ASSERT_NO_FATAL_FAILURE(CompleteQueries());
    EXPECT_EQ(ResultKeys(), second);

    // The item pass (from the start-up's end on): every name of each category of the library, however the
    // rows came.
    mModel->mSearchText.clear();
    mController.CheckInitializationDone();
    ASSERT_NO_FATAL_FAILURE(CompleteQueries());
    mController.UpdateSmartFilledControllers(false);
    mController.UpdateSmartFilledControllers(false);
    ASSERT_NO_FATAL_FAILURE(CompleteQueries());
    // The generated library's names (artist 0 is none).
    const std::pair<const SmartFilledController*, size_t> categories[] = {
        {&mController.mSubtypesFilter, 45u},
        {&mController.mCharacteristicsFilter, 120u},
        {&mController.mArtistsFilter, 49u},
        {&mController.mBanksFilter, 200u},
    };
    for (const auto& [category, count] : categories)
    {
        std::set<std::string> names(category->GetItems().begin(), category->GetItems().end());
        names.erase(std::string(kAllItemName));
        EXPECT_EQ(names.size(), count) << "category of " << count << " names";
    }
}

// Rows that stream in from the query thread are the rows the statement gives read in one go, field
// for field and in order, over a library with ties (in name, in case only, in name and designer),
// empty names, rows without subtype or artist, rows an inner join drops, hidden and liked rows: whether
// the message thread takes each batch as it comes or falls behind.
TEST_F(PresetFilterScale, RowsFromTheQueryThreadAreTheStatementsRowsFieldForField)
{
    Fill(PresetBrowserController::kWorkerLibrarySize + 3000);
    for (const char* odd : {
             "UPDATE Preset_Id SET name = 'Tie ' || (key_id % 7) WHERE key_id % 11 = 0",
             "UPDATE Preset_Id SET name = 'tie ' || (key_id % 7) WHERE key_id % 13 = 0",
             "UPDATE Preset_Id SET name = 'TIE 3', sound_designer = 5 WHERE key_id % 17 = 0",
             "UPDATE Preset_Id SET name = '' WHERE key_id % 101 = 0",
             "UPDATE Sound_Designers SET name = 'designer 5' WHERE key_id = 6",
             "UPDATE Preset_Id SET subtype_v2 = 0 WHERE key_id % 19 = 0",
             "UPDATE Preset_Id SET artist = 777 WHERE key_id % 23 = 0",
             "UPDATE Preset_Id SET type_v2 = 999 WHERE key_id % 103 = 0",
             "UPDATE Preset_Id SET hide_in_browser = 1 WHERE key_id % 29 = 0",
             "UPDATE Preset_Id SET favorite = 1, comment = 'a tie here' WHERE key_id % 31 = 0",
         })
        ASSERT_EQ(mModel->GetDatabase().execute(odd), 0) << odd;
    const auto readInOneGo = [this]
    {
        std::pair<std::vector<ResultRow>, std::string_view> rows{{}, mModel->mPresetsFolder};
        EXPECT_EQ(mModel->GetDatabase().execute(
                      mController.BuildFilterQuery().mResults,
                      [](void* ioRows, int inColumns, char** inTexts, char**)
                      {
                          auto& [list, folder] =
                              *static_cast<std::pair<std::vector<ResultRow>, std::string_view>*>(ioRows);
                          if (!PresetBrowserModel::ReadResultRowValues(list.emplace_back(), inColumns, inTexts, folder))
                              list.pop_back();
                          return 0;
                      },
                      &rows),
                  0);
        return rows.first;
    };
    const SettingCase cases[] = {
        {"by name", [](auto&, auto&) {}},
        {"a search", [](auto& model, auto&) { model.mSearchText = "tie"; }},
        {"by name, descending", [](auto& model, auto&) { model.mBrowsing.mSortDescending = true; }},
        {"by designer", [](auto& model, auto&) { model.mBrowsing.mSortKey = kSortSoundDesigner; }},
        {"favourites first", [](auto& model, auto&) { model.mBrowsing.mFavoritesFirst = true; }},
    };
    for (const bool behind : {false, true})
    {
        if (behind)
            mController.StreamABatchATick();
        else
            mController.StreamWithTheUsualBudget();
        // Falling behind, the first two orders: a tick at a time is slow under the sanitizers.
        for (const SettingCase& test : std::span(cases).first(behind ? 2 : std::size(cases)))
        {
            SCOPED_TRACE(std::string(test.mName) + (behind ? ", a batch a tick" : ", as they come"));
            Set(test.mSet);
            const std::vector<ResultRow> expected = readInOneGo();
            ASSERT_GT(expected.size(), 300u);
            // A worker that ends before the message thread looks hands its rows over at once; else
            // they come in at the ticks. Either way they are the worker's.
            mController.filterPresetList(true, false);
            ASSERT_NO_FATAL_FAILURE(CompleteQueries());
            const std::vector<ResultRow>& rows = mModel->mResultRows;
            ASSERT_EQ(rows.size(), expected.size());
            for (size_t row = 0; row < rows.size(); ++row)
            {
                const ResultRow& got = rows[row];
                const ResultRow& want = expected[row];
                ASSERT_TRUE(got.mId == want.mId && got.mPresetKey == want.mPresetKey &&
                            got.mFilePath == want.mFilePath && got.mAllowed == want.mAllowed &&
                            got.mFeatured == want.mFeatured && got.mQuillbayFactory == want.mQuillbayFactory)
                    << "row " << row << ": " << got.mPresetKey << " \"" << got.mId.mName << "\", expected "
                    << want.mPresetKey << " \"" << want.mId.mName << "\"";
            }
        }
    }
}

// Rows that stream in a batch a tick, while the query thread still reads, come into the list once
// each and in the statement's order; a list asked for while another streams in replaces it whole.
TEST_F(PresetFilterScale, RowsStreamedFromTheQueryThreadComeInOnceEachInOrderABatchATick)
{
    Fill(PresetBrowserController::kWorkerLibrarySize + 1000);
    mController.StreamABatchATick();
    // A worker that ended before the message thread looked gave its rows at once; a list still
    // pending has none until a tick takes them in.
    const auto expectStreamed = [this](const std::vector<std::string>& inExpected)
    {
        if (mController.HasPendingQueries())
            EXPECT_TRUE(ResultKeys().empty());
        size_t previous = 0;
        for (int tick = 0; tick < 4000 && mController.HasPendingQueries(); ++tick)
        {
            TickResults();
            const std::vector<std::string> keys = ResultKeys();
            ASSERT_LE(keys.size(), inExpected.size());
            ASSERT_TRUE(std::equal(keys.begin(), keys.end(), inExpected.begin())) << "tick " << tick;
            ASSERT_LE(keys.size() - previous, 256u) << "tick " << tick;
            previous = keys.size();
        }
        ASSERT_FALSE(mController.HasPendingQueries());
        EXPECT_EQ(ResultKeys(), inExpected);
    };

    const std::vector<std::string> all = PlainKeys();
    ASSERT_GT(all.size(), 5u * 256u);
    mController.filterPresetList(true, false);
    ASSERT_NO_FATAL_FAILURE(expectStreamed(all));

    // Half in, a search replaces the list.
    mModel->mSearchText = "preset 1";
    const std::vector<std::string> found = PlainKeys();
    mModel->mSearchText.clear();
    mController.filterPresetList(true, false);
    // Three ticks take at most three batches of a list pending after the call: it is still half in.
    const bool pending = mController.HasPendingQueries();
    for (int tick = 0; tick < 3; ++tick)
        TickResults();
    if (pending)
        ASSERT_TRUE(mController.HasPendingQueries());
    mModel->mSearchText = "preset 1";
    mController.filterPresetList(true, false);
    ASSERT_NO_FATAL_FAILURE(expectStreamed(found));
}

// An item pass that asks for the list and comes in later than the wait, at a tick of the results
// timer, leaves that list to the next ticks: the tick that took the items in does not also wait for
// the list, however long the wait.
TEST_F(PresetFilterScale, AnItemPassTakenInAtATickLeavesItsListToTheNextTicks)
{
    Fill(PresetBrowserController::kWorkerLibrarySize + 1000);
    mController.CheckInitializationDone();
    ASSERT_NO_FATAL_FAILURE(CompleteQueries());
    // A bank only the new pass knows, so that the tick that takes the items in shows.
    Database& database = mModel->GetDatabase();
    ASSERT_EQ(database.execute("INSERT INTO Packs (key_id, name, factory) VALUES (999, 'Bank New', 0)"), 0);
    ASSERT_EQ(database.execute("UPDATE Preset_Id SET pack = 999 WHERE key_id = 3"), 0);
    const auto hasNewBank = [this]
    {
        const std::vector<std::string>& banks = mController.mBanksFilter.GetItems();
        return std::find(banks.begin(), banks.end(), "Bank New") != banks.end();
    };
    ASSERT_FALSE(hasNewBank());
    const std::vector<std::string> all = PlainKeys();

    mController.SetQueryWait({});
    mController.UpdateSmartFilledControllers(true);
    ASSERT_TRUE(mController.HasPendingQueries());
    mController.SetQueryWait(std::chrono::seconds(60));
    for (int tick = 0; tick < 4000 && !hasNewBank(); ++tick)
        TickResults();
    ASSERT_TRUE(hasNewBank());
    EXPECT_TRUE(mController.HasPendingQueries()) << "the tick that took the items in waited for the list";
    ASSERT_NO_FATAL_FAILURE(CompleteQueries());
    EXPECT_EQ(ResultKeys(), all);
}

// A list that streams in from the query thread has room for the whole library from its start: no
// tick moves the rows already in, however many more come than in any list before (here the first).
TEST_F(PresetFilterScale, AStreamedListNeverMovesTheRowsAlreadyIn)
{
    Fill(PresetBrowserController::kWorkerLibrarySize + 10000);
    mController.StreamABatchATick();
    const std::vector<std::string> all = PlainKeys();
    ASSERT_GT(all.size(), mModel->mResultRows.capacity());

    mController.filterPresetList(true, false);
    const ResultRow* rows = nullptr;
    for (int tick = 0; tick < 4000 && mController.HasPendingQueries(); ++tick)
    {
        TickResults();
        if (mModel->mResultRows.empty())
            continue;
        if (rows == nullptr)
            rows = mModel->mResultRows.data();
        ASSERT_EQ(mModel->mResultRows.data(), rows) << "tick " << tick << ", " << mModel->mResultRows.size() << " rows";
    }
    ASSERT_FALSE(mController.HasPendingQueries());
    EXPECT_EQ(ResultKeys(), all);
}

// A controller that goes while its query thread reads stops the statement and joins the thread.
TEST_F(PresetFilterScale, AControllerGoingWhileItsQueryThreadReadsStopsIt)
{
    Fill(PresetBrowserController::kWorkerLibrarySize + 1000);
    std::vector<std::unique_ptr<ScaleController>> controllers;
    for (int i = 0; i < 3; ++i)
    {
        auto controller = std::make_unique<ScaleController>(DatabasePath());
        controller->Initialize(false, false, false);
        controller->GetModel()->mInstrumentKeys = {"13"};
        controller->GetModel()->mSearchText = "comment";
        controller->filterPresetList(true, false);
        controller->UpdateSmartFilledControllers(true);
        controllers.push_back(std::move(controller));
    }
    const auto start = std::chrono::steady_clock::now();
    controllers.clear();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The statements a pack's validation and the tiles' categories ask once per preset or per name use an
// index of their own, not every preset of the instrument.
TEST_F(PresetFilterScale, NameAndCategoryLookUpsUseTheirIndexes)
{
    Fill(3000);
    const auto plan = [&](const std::string& inSql)
    {
        std::string text;
        for (const auto& row : Query(mModel->GetDatabase(), "EXPLAIN QUERY PLAN " + inSql))
            text += row.back() + "\n";
        return text;
    };
    struct Case
    {
        std::string mSql;
        const char* mIndex;
    };
    const Case cases[] = {
        {"SELECT file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = +pi.pack  WHERE pi.name = 'Preset 9'  "
         "AND pi.instrument_key = 13 AND p.name = 'Bank 154'  AND pi.hide_in_browser = 0",
         "pid_name"},
        {"SELECT pi.key_id FROM Preset_Id pi WHERE pi.artist = 7", "pid_artist"},
        {"SELECT pi.key_id FROM Preset_Id pi WHERE pi.sound_designer = 7", "pid_designer"},
        {"SELECT pi.key_id FROM Preset_Id pi WHERE pi.subtype_v2 = 7", "pid_subtype"},
        {"SELECT pc.preset_key FROM Preset_Characteristics pc WHERE pc.characteristic_key = 7", "pchar_characteristic"},
        {"SELECT pt.preset_key FROM Preset_Tags_V2 pt WHERE pt.tag_key = 3", "ptags_tag"},
    };
    for (const Case& c : cases)
        EXPECT_NE(plan(c.mSql).find(c.mIndex), std::string::npos) << c.mSql << "\n" << plan(c.mSql);
}
