// How the browser's statements are built and run, alone: the clauses a WHERE text takes, the rows
// fetched ahead replayed only while their scope lives, the look-up or its statement, the streamed rows taken within a
// tick's budget, and a record still coming in cancelled with its job.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserQueries.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserPending.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

const std::vector<std::string> kInstruments{"Tessary V2"};

class BrowserQueriesOnALibrary : public DatabaseFixture
{
protected:
    BrowserQueriesOnALibrary()
    {
        mController.Initialize(false, false, false);
        Database& database = mController.GetModel()->GetDatabase();
        database.execute("CREATE TABLE Words (word TEXT)");
        database.execute("INSERT INTO Words VALUES ('early')");
    }
    std::vector<std::string> Read(const SqlClause& inQuery)
    {
        std::vector<std::string> words;
        mQueries.Run(inQuery, CollectFirstColumn, &words);
        return words;
    }
    Database& GetDatabase() { return mController.GetModel()->GetDatabase(); }

    PresetBrowserController mController{DatabasePath(), nullptr, kInstruments};
    BrowserQueries mQueries{mController};
};

ResultRow MakeRow(int inKey, bool inAllowed)
{
    ResultRow row;
    row.mPresetKey = inKey;
    row.mFilePath = "/presets/" + std::to_string(inKey) + ".preset";
    row.mAllowed = inAllowed;
    return row;
}

} // namespace

TEST(BrowserQueries, WithoutAModelNothingRunsAndTheLibraryCountsAsEmpty)
{
    PresetBrowserController controller("", nullptr, kInstruments);
    BrowserQueries queries(controller);
    std::vector<std::string> read;
    EXPECT_EQ(queries.Run(SqlClause{"SELECT 1", {}}, CollectFirstColumn, &read), 0);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(queries.LargestPresetKey(), 0u);
    EXPECT_FALSE(queries.UsesWorker());
    EXPECT_FALSE(queries.HasPending());
}

TEST_F(BrowserQueriesOnALibrary, RowsFetchedAheadAreReplayedOnlyWhileTheirScopeLives)
{
    const SqlClause words{"SELECT word FROM Words ORDER BY rowid", {}};
    const SqlClause other{"SELECT word FROM Words WHERE word <> ? ORDER BY rowid", {SqlValue("none")}};
    PrefetchedRows ahead;
    ahead.Fetch(GetDatabase(), words);
    GetDatabase().execute("INSERT INTO Words VALUES ('late')");
    {
        const BrowserQueries::Replay replay = mQueries.Replaying(&ahead);
        EXPECT_EQ(Read(words), (std::vector<std::string>{"early"})) << "the rows as they were fetched";
        EXPECT_EQ(Read(other), (std::vector<std::string>{"early", "late"})) << "a statement not fetched runs";
    }
    EXPECT_EQ(Read(words), (std::vector<std::string>{"early", "late"})) << "the replay ended with its scope";
    EXPECT_EQ(mQueries.LargestPresetKey(), 0u) << "no preset yet";
}

TEST_F(BrowserQueriesOnALibrary, ALookUpGivesItsRowsUnlessItRunsTooLongOrWasNotFetchedAhead)
{
    const SqlClause statement{"SELECT word FROM Words", {}};
    const SqlClause lookup{"SELECT 'looked up'", {}};
    const SqlClause endless{"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n "
                            "WHERE i < 0",
                            {}};
    struct Case
    {
        const char* mName;
        std::optional<SqlClause> mLookup;
        // Rows fetched ahead: none, or these statements'.
        std::optional<std::vector<SqlClause>> mAhead;
        std::vector<std::string> mExpected;
    };
    const Case cases[] = {
        {"no look-up", std::nullopt, std::nullopt, {"early"}},
        {"a look-up within its bound", lookup, std::nullopt, {"looked up"}},
        {"a look-up past its bound", endless, std::nullopt, {"early"}},
        {"a look-up fetched ahead", lookup, std::vector<SqlClause>{lookup}, {"looked up"}},
        {"a look-up the worker gave up on", lookup, std::vector<SqlClause>{}, {"early"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        PrefetchedRows ahead;
        if (c.mAhead)
            for (const SqlClause& fetched : *c.mAhead)
                ahead.Fetch(GetDatabase(), fetched);
        // No rows fetched ahead is what a pass on the message thread has.
        const BrowserQueries::Replay replay = mQueries.Replaying(c.mAhead ? &ahead : nullptr);
        std::vector<std::string> read;
        EXPECT_EQ(mQueries.RunLookupOrStatement(statement, c.mLookup, CollectFirstColumn, &read), 0);
        EXPECT_EQ(read, c.mExpected);
    }
}

TEST_F(BrowserQueriesOnALibrary, StreamedRowsAreTakenABatchPastTheBudgetAndInTheOrderTheyCame)
{
    BrowserQueries::PendingFilter pending;
    for (int key = 1; key <= 600; ++key)
        pending.mArrived.push_back(MakeRow(key, key % 3 != 0));
    PresetBrowserModel& model = *mController.GetModel();

    // A spent budget still takes one batch: a tick always moves the list on.
    EXPECT_EQ(mQueries.TakeArrivedRows(pending, std::chrono::steady_clock::duration::zero()), 256u);
    EXPECT_TRUE(BrowserQueries::HasArrivedRows(pending));
    // Rows the worker hands meanwhile come after those it handed before.
    {
        std::lock_guard lock(pending.mMutex);
        pending.mArrived.push_back(MakeRow(601, false));
    }
    EXPECT_EQ(mQueries.TakeArrivedRows(pending, std::nullopt), 345u);
    EXPECT_FALSE(BrowserQueries::HasArrivedRows(pending));
    EXPECT_EQ(mQueries.TakeArrivedRows(pending, std::nullopt), 0u);

    ASSERT_EQ(model.mResultRows.size(), 601u);
    for (size_t at = 0; at < model.mResultRows.size(); ++at)
        ASSERT_EQ(model.mResultRows[at].mPresetKey, static_cast<int32_t>(at + 1));
    // The rows the user may not load are listed by path as well.
    ASSERT_EQ(model.mListedPresetPaths.size(), 201u);
    EXPECT_EQ(model.mListedPresetPaths.front(), "/presets/3.preset");
    EXPECT_EQ(model.mListedPresetPaths.back(), "/presets/601.preset");
}

TEST_F(BrowserQueriesOnALibrary, ACancelledListStopsItsJobAndIsLetGo)
{
    std::atomic<bool> running{false};
    auto pending = std::make_shared<BrowserQueries::PendingFilter>();
    pending->mJob = mQueries.Worker().Submit(
        [&](Database&, const BrowserQueryWorker::Job& inJob)
        {
            running.store(true);
            while (!inJob.IsCancelled())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    const std::shared_ptr<BrowserQueryWorker::Job> job = pending->mJob;
    const std::weak_ptr<BrowserQueries::PendingFilter> record = pending;
    mQueries.PendingList() = std::move(pending);
    EXPECT_TRUE(mQueries.HasPending());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!running.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(running.load());

    mQueries.CancelList();
    EXPECT_FALSE(mQueries.HasPending());
    EXPECT_TRUE(record.expired());
    EXPECT_TRUE(job->IsCancelled());
    EXPECT_TRUE(job->WaitFor(std::chrono::seconds(20))) << "the job saw the cancel and ended";
    mQueries.CancelPass();
    mQueries.Release();
}

TEST(BrowserQueries, TheChosenClausesJoinInTheResultQuerysOrderWithTheirValuesAndOnlySelectionsNarrow)
{
    using Part = PresetBrowserController::FilterClausePart;
    PresetBrowserController::FilterClauses clauses;
    clauses.mBankClause = "(bank)";
    clauses.mCharacteristicsClause = SqlClause{"(c.name IN (?, ?))", {SqlValue("Warm"), SqlValue("Dark")}};
    clauses.mInstrumentCondition = "(pi.instrument_key=13)";
    clauses.mSearchClause = " search_found ";
    struct Case
    {
        unsigned mParts;
        const char* mWhere;
        size_t mValues;
        bool mNarrows;
    };
    const Case cases[] = {
        {0, "", 0, false},
        {Part::kInstrumentPart | Part::kSearchPart, " WHERE (pi.instrument_key=13) AND  search_found ", 0, false},
        {Part::kEveryPart, " WHERE (bank) AND (c.name IN (?, ?)) AND (pi.instrument_key=13) AND  search_found ", 2,
         true},
        {Part::kCharacteristicsPart, " WHERE (c.name IN (?, ?))", 2, true},
        // An empty clause adds nothing, and a category without a selection does not narrow.
        {Part::kTypePart | Part::kArtistPart, "", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mParts);
        std::ostringstream where;
        std::vector<SqlValue> values{SqlValue("tag")};
        BrowserQueries::AppendClauses(where, values, clauses, c.mParts);
        EXPECT_EQ(where.str(), c.mWhere);
        ASSERT_EQ(values.size(), 1 + c.mValues) << "the values come after those bound before";
        if (c.mValues > 0)
            EXPECT_EQ(values[1], SqlValue("Warm"));
        EXPECT_EQ(BrowserQueries::Narrows(clauses, c.mParts), c.mNarrows);
    }
}
