// The connection to the preset database: loading the library, WAL, bound values, busy files,
// transactions, thread connections, emptying, and the row callbacks.

#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

extern char** environ;

namespace {

class DatabaseTest : public DatabaseFixture
{
};

constexpr std::string_view kCreateItems = "CREATE TABLE Items (name TEXT NOT NULL)";

std::string JournalMode(Database& ioDatabase)
{
    std::string mode;
    ioDatabase.execute("PRAGMA journal_mode", ReadSingleText, &mode);
    return mode;
}

} // namespace

TEST_F(DatabaseTest, NewFileOpensInWalMode)
{
    Database database(DatabasePath(), 1000);
    ASSERT_TRUE(database.IsLoaded());
    EXPECT_EQ(JournalMode(database), "wal");
    EXPECT_TRUE(std::filesystem::exists(DatabasePath()));
    const auto messages = mLog.Messages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0], "openDatabase");
    EXPECT_EQ(messages[1], "[execute] PRAGMA journal_mode");
    EXPECT_EQ(messages[2], "[execute] PRAGMA journal_mode=WAL");
    EXPECT_EQ(messages[3], "[execute] PRAGMA cache_size=-20000");
}

// Commits flush nothing to disk (the checkpoints do), on the default connection and on a thread's:
// an instance's start commits a few times, and each flush was a wait. A killed process still keeps
// what it committed (CommittedTransactionSurvivesAKilledProcess).
TEST_F(DatabaseTest, EveryConnectionCommitsWithoutWaitingForAFlush)
{
    Database database(DatabasePath(), 1000);
    const auto synchronous = [&database]
    {
        std::string mode;
        database.execute("PRAGMA synchronous", ReadSingleText, &mode);
        return mode;
    };
    EXPECT_EQ(synchronous(), "1");
    std::string threadMode;
    std::thread(
        [&]
        {
            ThreadConnectionScope connection(database);
            threadMode = synchronous();
        })
        .join();
    EXPECT_EQ(threadMode, "1");
    EXPECT_EQ(JournalMode(database), "wal");
}

TEST_F(DatabaseTest, DeleteModeFileIsSwitchedAndWalFileIsLeftAlone)
{
    {
        Database database(DatabasePath(), 1000);
        std::string mode;
        database.execute("PRAGMA journal_mode=DELETE", ReadSingleText, &mode);
        ASSERT_EQ(mode, "delete");
    }
    {
        mLog.Clear();
        Database database(DatabasePath(), 1000);
        EXPECT_EQ(JournalMode(database), "wal");
        EXPECT_EQ(CountMessages(mLog, "[execute] PRAGMA journal_mode=WAL"), 1u);
    }
    mLog.Clear();
    Database database(DatabasePath(), 1000);
    EXPECT_EQ(mLog.Messages(), (std::vector<std::string>{"openDatabase", "[execute] PRAGMA journal_mode",
                                                         "[execute] PRAGMA cache_size=-20000"}));
}

TEST_F(DatabaseTest, UnusableLibraryLeavesEveryOperationFailingQuietly)
{
    const std::string missing = (mFolder / "nowhere" / "libsqlite3.so.0").string();
    const std::string textFile = (mFolder / "libsqlite-text.so").string();
    std::ofstream(textFile) << "not a library\n";

    struct Case
    {
        std::string mLibrary;
        std::vector<std::string> mExpected; // the error text, line by line (the file line by prefix)
    };
    const Case cases[] = {
        {missing, {"Failed to find sqlite dynamic library " + missing}},
        {textFile,
         {"Condition failed  => loadLibrarySuccess = mSharedSQLite.Load(sqlite_lib_path, false)",
          "in file : Database.cpp:", "Failed to load sqlite dynamic library from " + textFile}},
        {VELMORA_INCOMPLETE_SQLITE, {"Failed to load sqlite functions"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mLibrary);
        mLog.Clear();
        Database database(DatabasePath(), 1000, test.mLibrary);
        EXPECT_FALSE(database.IsLoaded());
        const auto errors = mLog.Messages();
        ASSERT_EQ(errors.size(), 1u);
        std::vector<std::string> lines;
        std::string line;
        for (std::istringstream text(errors[0]); std::getline(text, line);)
            lines.push_back(line);
        ASSERT_EQ(lines.size(), test.mExpected.size()) << errors[0];
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].starts_with(test.mExpected[i])) << lines[i];

        mLog.Clear();
        EXPECT_EQ(database.execute("SELECT 1"), kDatabaseNotLoaded);
        EXPECT_EQ(database.execute("SELECT ?", {SqlValue(1)}), kDatabaseNotLoaded);
        EXPECT_EQ(database.GetUserVersion(), 0);
        EXPECT_FALSE(database.EmptyDatabase());
        EXPECT_FALSE(database.BeginTransaction()) << "a BEGIN that gave 57005 did not begin anything";
        EXPECT_FALSE(database.Commit());
        database.OpenThreadConnection();
        database.CloseThreadConnection();
        database.Checkpoint(1);
        EXPECT_TRUE(mLog.Lines().empty()) << "an unusable database fails without logging";
        EXPECT_FALSE(std::filesystem::exists(DatabasePath()));
    }
}

TEST_F(DatabaseTest, FileThatCannotBeOpenedThrowsDatabaseError)
{
    const std::string path = (mFolder / "missing-folder" / "db.db3").string();
    try
    {
        Database database(path, 1000);
        FAIL() << "no exception";
    }
    catch (const DatabaseError& error)
    {
        EXPECT_EQ(error.GetCode(), 14); // SQLITE_CANTOPEN
        EXPECT_EQ(std::string(error.what()),
                  "Failed to open/create database : " + path + " : unable to open database file");
    }
}

// A log set for notices (a user's log.conf asking for more) holds no statement and no value: the
// statements are a trace at debug level.
TEST_F(DatabaseTest, StatementsAndTheirValuesAreLoggedOnlyAtDebugLevel)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    CLog::GetInstance().SetCategoryLevel("database", CLog::kNotice);
    mLog.Clear();
    ASSERT_EQ(database.execute("INSERT INTO Items (name) VALUES (?)", {SqlValue("My Private Bank")}), 0);
    EXPECT_EQ(Column(database, "SELECT name FROM Items WHERE name = ?", {SqlValue("My Private Bank")}),
              (std::vector<std::string>{"My Private Bank"}));
    EXPECT_FALSE(mLog.Contains("My Private Bank"));
    EXPECT_FALSE(mLog.Contains("[execute] "));

    CLog::GetInstance().SetCategoryLevel("database", CLog::kDebug);
    ASSERT_EQ(database.execute("INSERT INTO Items (name) VALUES (?)", {SqlValue("Traced")}), 0);
    const std::vector<std::string> lines = mLog.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("| debug "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("| [execute] INSERT INTO Items (name) VALUES ('Traced')"), std::string::npos) << lines[0];
}

TEST_F(DatabaseTest, ValuesAreBoundInOrderAndRenderedIntoTheTrace)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    mLog.Clear();
    const std::string hostile = "x'); DROP TABLE Items; --";
    EXPECT_EQ(database.execute("INSERT INTO Items (name) VALUES (?), (?), (?)",
                               {SqlValue(hostile), SqlValue("O'Brien"), SqlValue(42)}),
              0);
    EXPECT_EQ(mLog.Messages().at(0),
              "[execute] INSERT INTO Items (name) VALUES ('x''); DROP TABLE Items; --'), ('O''Brien'), (42)");
    EXPECT_EQ(Column(database, "SELECT name FROM Items ORDER BY rowid"),
              (std::vector<std::string>{hostile, "O'Brien", "42"}));
    EXPECT_EQ(Column(database, "SELECT name FROM Items WHERE name = ?", {SqlValue("O'Brien")}),
              (std::vector<std::string>{"O'Brien"}));
    // Several statements take their values in turn; a "?" inside a literal is no placeholder.
    EXPECT_EQ(database.execute("INSERT INTO Items VALUES (?); INSERT INTO Items VALUES ('?' || ?)",
                               {SqlValue("a"), SqlValue("b")}),
              0);
    EXPECT_EQ(Column(database, "SELECT name FROM Items WHERE rowid > 3 ORDER BY rowid"),
              (std::vector<std::string>{"a", "?b"}));
    EXPECT_EQ(Query(database, "SELECT ?, ?", {SqlValue(), SqlValue(int64_t{-7})}), (Rows{{"NULL", "-7"}}));
}

TEST_F(DatabaseTest, HostileTextsRoundTripBound)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    const auto layout = Query(database, "SELECT * FROM sqlite_master");
    const std::string texts[] = {"'",
                                 "''",
                                 "\\",
                                 "%",
                                 "_",
                                 ";--",
                                 "\"",
                                 "../x",
                                 "a/b",
                                 "\xFF\xFE invalid",
                                 "\xF0\x9F\x8E\xB9",
                                 "x'); DROP TABLE Items; --",
                                 "?",
                                 ""};
    for (const std::string& text : texts)
    {
        SCOPED_TRACE(text);
        ASSERT_EQ(database.execute("INSERT INTO Items VALUES (?)", {SqlValue(text)}), 0);
        EXPECT_EQ(Column(database, "SELECT name FROM Items WHERE name = ?", {SqlValue(text)}),
                  (std::vector<std::string>{text}));
        EXPECT_EQ(database.execute("DELETE FROM Items WHERE name = ?", {SqlValue(text)}), 0);
    }
    EXPECT_EQ(database.execute("INSERT INTO Items VALUES (?)", {SqlValue(std::string("a\0b", 3))}), kSqliteMisuse);
    EXPECT_TRUE(Query(database, "SELECT * FROM Items").empty());
    EXPECT_EQ(Query(database, "SELECT * FROM sqlite_master"), layout);
}

TEST_F(DatabaseTest, RefusedValuesAndFailedStatementsAreLoggedWithTheirCode)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    struct Case
    {
        std::string_view mSql;
        std::vector<SqlValue> mValues;
        int32_t mCode;
        std::string mMessage;
    };
    const Case cases[] = {
        {"INSERT INTO Items VALUES (?)",
         {SqlValue(std::string("a\0b", 3))},
         kSqliteMisuse,
         "[execute] query failed with error code 21 (a text value holds a NUL byte): INSERT INTO Items VALUES (?)"},
        {"INSERT INTO Items VALUES (?)",
         {},
         kSqliteMisuse,
         "[execute] query failed with error code 21 (fewer values than placeholders): INSERT INTO Items VALUES (?)"},
        {"INSERT INTO Items VALUES ('x')",
         {SqlValue(1)},
         kSqliteMisuse,
         "[execute] query failed with error code 21 (more values than placeholders): INSERT INTO Items VALUES ('x')"},
        {"SELECT * FROM Nope",
         {},
         1,
         "[execute] query failed with error code 1 (no such table: Nope): SELECT * FROM Nope"},
        {"INSERT INTO Items VALUES (?)",
         {SqlValue()},
         19,
         "[execute] query failed with error code 19 (NOT NULL constraint failed: Items.name): INSERT INTO Items VALUES "
         "(?)"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mSql);
        mLog.Clear();
        EXPECT_EQ(database.execute(test.mSql, std::span<const SqlValue>(test.mValues)), test.mCode);
        const auto messages = mLog.Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(messages[1].starts_with(test.mMessage)) << messages[1];
    }
    EXPECT_EQ(Column(database, "SELECT name FROM Items ORDER BY rowid"), (std::vector<std::string>{"x"}))
        << "the surplus value was found only after the statement ran";
}

TEST_F(DatabaseTest, BusyFileIsRetriedThreeTimesThenReported)
{
    Database holder(DatabasePath(), 1000);
    ASSERT_EQ(holder.execute(kCreateItems), 0);
    Database waiter(DatabasePath(), 10);
    ASSERT_EQ(holder.execute("BEGIN IMMEDIATE"), 0);

    mLog.Clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(waiter.execute("INSERT INTO Items VALUES (?)", {SqlValue("late")}), kSqliteBusy);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(150 + 4 * 10)) << "four runs, three sleeps of 50 ms";
    const auto messages = mLog.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "[execute] query failed with error code 5 (database is locked): INSERT INTO Items VALUES "
                           "(?)")
        << "a failed statement's values are not told above the debug level";
    const auto lines = mLog.Lines();
    EXPECT_NE(lines[0].find("debug"), std::string::npos) << lines[0];
    EXPECT_EQ(messages[0], "[execute] INSERT INTO Items VALUES ('late')");

    // A write transaction that cannot take the lock does not count as begun.
    {
        ScopedTransaction transaction(waiter);
        EXPECT_FALSE(transaction.HasBegun());
        EXPECT_FALSE(transaction.Commit());
    }
    ASSERT_EQ(holder.execute("COMMIT"), 0);
    ScopedTransaction transaction(waiter);
    EXPECT_TRUE(transaction.HasBegun());
    EXPECT_EQ(waiter.execute("INSERT INTO Items VALUES ('now')"), 0);
    EXPECT_TRUE(transaction.Commit());
    EXPECT_EQ(Column(holder, "SELECT name FROM Items"), (std::vector<std::string>{"now"}));
}

TEST_F(DatabaseTest, NestedScopedTransactionsShareTheOuterOne)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    {
        ScopedTransaction outer(database);
        ASSERT_TRUE(outer.HasBegun());
        database.execute("INSERT INTO Items VALUES ('outer')");
        {
            mLog.Clear();
            ScopedTransaction inner(database);
            EXPECT_EQ(mLog.Messages(), (std::vector<std::string>{
                                           "ScopedTransaction: could not begin a transaction on this connection."}));
            database.execute("INSERT INTO Items VALUES ('inner')");
            EXPECT_FALSE(inner.Commit());
        }
        EXPECT_EQ(CountMessages(mLog, "[execute] ROLLBACK"), 0u) << "the inner end rolls nothing back";
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(Column(database, "SELECT name FROM Items ORDER BY rowid"), (std::vector<std::string>{"outer", "inner"}));

    {
        ScopedTransaction unfinished(database);
        database.execute("INSERT INTO Items VALUES ('dropped')");
    }
    EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM Items"), (std::vector<std::string>{"2"}));
    ScopedTransaction again(database);
    EXPECT_TRUE(again.HasBegun()) << "a rolled-back transaction leaves the connection free";
}

TEST_F(DatabaseTest, CommittedTransactionSurvivesAKilledProcess)
{
    // The child run of this test writes and kills itself; the parent checks what the file kept.
    if (const char* childPath = std::getenv("VELMORA_DB_KILL_CHILD"))
    {
        Database database(childPath, 1000);
        database.execute(kCreateItems);
        {
            ScopedTransaction transaction(database);
            database.execute("INSERT INTO Items VALUES ('committed')");
            transaction.Commit();
        }
        ScopedTransaction open(database);
        database.execute("INSERT INTO Items VALUES ('uncommitted')");
        std::filesystem::remove_all(mFolder.Path()); // this run's own folder, unused
        std::raise(SIGKILL);
    }

    const std::string env = "VELMORA_DB_KILL_CHILD=" + DatabasePath();
    std::vector<std::string> environment{env};
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=DatabaseTest.CommittedTransactionSurvivesAKilledProcess";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    Database database(DatabasePath(), 1000);
    EXPECT_EQ(Column(database, "SELECT name FROM Items"), (std::vector<std::string>{"committed"}));
    EXPECT_EQ(JournalMode(database), "wal");
}

TEST_F(DatabaseTest, ThreadConnectionKeepsItsOwnTransactions)
{
    Database database(DatabasePath(), 50);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    ScopedTransaction mainTransaction(database);
    ASSERT_TRUE(mainTransaction.HasBegun());
    database.execute("INSERT INTO Items VALUES ('main')");

    bool workerBegan = true;
    std::vector<std::string> workerSees;
    std::thread worker(
        [&]
        {
            ThreadConnectionScope connection(database);
            // Its own connection: it neither joins the main thread's transaction nor reads its rows.
            workerBegan = database.BeginTransaction();
            workerSees = Column(database, "SELECT name FROM Items");
        });
    worker.join();
    EXPECT_FALSE(workerBegan) << "the write lock is the main thread's";
    EXPECT_TRUE(workerSees.empty());
    EXPECT_EQ(CountMessages(mLog, "ScopedTransaction: could not begin"), 0u);
    EXPECT_TRUE(mainTransaction.Commit());

    // A thread that never opened a connection closes nothing; one that closes inside a transaction
    // rolls it back and frees its entry.
    std::thread(
        [&]
        {
            database.CloseThreadConnection();
            ThreadConnectionScope connection(database);
            EXPECT_TRUE(database.BeginTransaction());
            database.execute("INSERT INTO Items VALUES ('worker')");
        })
        .join();
    EXPECT_TRUE(mLog.Contains("A thread connection was closed inside a transaction: it is rolled back."));
    EXPECT_EQ(Column(database, "SELECT name FROM Items"), (std::vector<std::string>{"main"}));
    ScopedTransaction free(database);
    EXPECT_TRUE(free.HasBegun());
}

// Another thread stops the statement a thread's own connection runs: it ends at once with 9, which
// is no failure to report; a thread without a connection of its own cannot be stopped.
TEST_F(DatabaseTest, AThreadConnectionsStatementIsInterruptedQuietly)
{
    Database database(DatabasePath(), 50);
    EXPECT_FALSE(database.InterruptThread(pthread_self()));
    std::atomic<bool> running{false};
    std::atomic<pthread_t> worker{};
    std::atomic<int32_t> result{0};
    std::thread reader(
        [&]
        {
            ThreadConnectionScope connection(database);
            worker = pthread_self();
            running = true;
            // Counts for minutes unless it is stopped.
            result = database.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n");
        });
    while (!running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    while (result == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    {
        database.InterruptThread(worker.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reader.join();
    EXPECT_EQ(result.load(), 9);
    EXPECT_EQ(CountMessages(mLog, "[execute] query failed"), 0u);
    EXPECT_TRUE(mLog.Contains("[execute] query interrupted: WITH RECURSIVE"));
}

TEST_F(DatabaseTest, ParallelWritersOnTheirOwnConnectionsLoseNothing)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    constexpr int kThreads = 4;
    constexpr int kBatches = 10;
    std::atomic<int> committed{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back(
            [&, t]
            {
                ThreadConnectionScope connection(database);
                for (int batch = 0; batch < kBatches; ++batch)
                {
                    ScopedTransaction transaction(database);
                    if (!transaction.HasBegun())
                        continue;
                    for (int row = 0; row < 5; ++row)
                        database.execute("INSERT INTO Items VALUES (?)",
                                         {SqlValue(std::to_string(t * 1000 + batch * 10 + row))});
                    if (transaction.Commit())
                        ++committed;
                }
            });
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(committed.load(), kThreads * kBatches);
    EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM Items"),
              (std::vector<std::string>{std::to_string(committed * 5)}));
}

TEST_F(DatabaseTest, EmptyDatabaseDropsEverythingWhateverTheNames)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute("CREATE TABLE A (x UNIQUE); CREATE INDEX ia ON A(x); "
                               "CREATE TABLE \"B\"\"; DROP TABLE A; --\" (y); CREATE INDEX \"i b\" ON \"B\"\"; DROP "
                               "TABLE A; --\"(y); INSERT INTO A VALUES (1)"),
              0);
    database.SetUserVersion(7);
    mLog.Clear();
    EXPECT_TRUE(database.EmptyDatabase());
    EXPECT_EQ(mLog.Messages().back(), "[execute] VACUUM");
    EXPECT_EQ(CountMessages(mLog, "DROP INDEX "), 2u);
    EXPECT_EQ(CountMessages(mLog, "DROP TABLE "), 2u);
    EXPECT_TRUE(mLog.Contains("DROP TABLE \"B\"\"; DROP TABLE A; --\""));
    EXPECT_TRUE(Query(database, "SELECT name FROM sqlite_master").empty());
    EXPECT_EQ(database.GetUserVersion(), 7) << "the version is the model's to rewrite";
}

// Inside a transaction the caller holds, the emptying cannot begin its own: it reports false and must
// then have dropped nothing, or the caller's commit would make the drops durable behind that false.
TEST_F(DatabaseTest, EmptyDatabaseThatCannotBeginItsTransactionDropsNothing)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute("CREATE TABLE Items (name TEXT NOT NULL); CREATE INDEX ItemNames ON Items(name); "
                               "INSERT INTO Items VALUES ('kept')"),
              0);
    {
        ScopedTransaction caller(database);
        ASSERT_TRUE(caller.HasBegun());
        mLog.Clear();
        EXPECT_FALSE(database.EmptyDatabase());
        EXPECT_TRUE(mLog.Contains("Database was not cleaned correctly."));
        EXPECT_EQ(CountMessages(mLog, "DROP "), 0u);
        EXPECT_TRUE(caller.Commit());
    }
    EXPECT_EQ(Column(database, "SELECT name FROM sqlite_master ORDER BY name"),
              (std::vector<std::string>{"ItemNames", "Items"}));
    EXPECT_EQ(Column(database, "SELECT name FROM Items"), std::vector<std::string>{"kept"});
}

// A text run again reuses what its first run prepared: it must still see the values of its own call,
// the table as it is now, and leave nothing running behind it.
TEST_F(DatabaseTest, TextRunAgainSeesItsOwnValuesAndTheCurrentTables)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    constexpr std::string_view insert = "INSERT INTO Items VALUES (?)";
    for (const char* name : {"b", "a", "c"})
        ASSERT_EQ(database.execute(insert, {SqlValue(name)}), 0);
    constexpr std::string_view select = "SELECT name FROM Items WHERE name = ?";
    for (const char* name : {"a", "c", "zz", "b"})
        EXPECT_EQ(Column(database, select, {SqlValue(name)}),
                  std::string_view(name) == "zz" ? std::vector<std::string>{} : std::vector<std::string>{name});
    EXPECT_EQ(database.execute(select, {}), kSqliteMisuse) << "no value is left bound from the last call";
    EXPECT_EQ(Column(database, select, {SqlValue("a")}), (std::vector<std::string>{"a"}));

    // The callback runs the same text while the outer run is still stepping.
    static constexpr std::string_view all = "SELECT name FROM Items ORDER BY name";
    struct Nested
    {
        Database& mDatabase;
        std::vector<std::string> mOuter;
        size_t mInner = 0;
    } nested{database, {}, 0};
    ASSERT_EQ(database.execute(
                  all,
                  [](void* ioNested, int, char** inTexts, char**)
                  {
                      auto& state = *static_cast<Nested*>(ioNested);
                      state.mOuter.emplace_back(inTexts[0]);
                      state.mInner += Column(state.mDatabase, all).size();
                      return 0;
                  },
                  &nested),
              0);
    EXPECT_EQ(nested.mOuter, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(nested.mInner, 9u);
    // A run its callback stopped leaves nothing running either.
    EXPECT_EQ(database.execute(
                  all, [](void*, int, char**, char**) { return 1; }, nullptr),
              4);

    constexpr std::string_view star = "SELECT * FROM Items ORDER BY name LIMIT 1";
    EXPECT_EQ(Query(database, star), (Rows{{"a"}}));
    ASSERT_EQ(database.execute("ALTER TABLE Items ADD COLUMN extra TEXT DEFAULT 'e'"), 0);
    EXPECT_EQ(Query(database, star), (Rows{{"a", "e"}}));
    ASSERT_EQ(database.execute("DROP TABLE Items"), 0);
    mLog.Clear();
    EXPECT_EQ(database.execute(star), 1);
    EXPECT_TRUE(mLog.Contains("[execute] query failed with error code 1 (no such table: Items): " + std::string(star)));
    ASSERT_EQ(database.execute(kCreateItems), 0);
    ASSERT_EQ(database.execute(insert, {SqlValue("new")}), 0);
    EXPECT_EQ(Query(database, star), (Rows{{"new"}}));
    database.ReleaseKeptStatements();
    EXPECT_EQ(Query(database, star), (Rows{{"new"}})) << "a released text is prepared again";

    // VACUUM refuses to run while any statement of the connection is still running.
    mLog.Clear();
    EXPECT_TRUE(database.EmptyDatabase());
    EXPECT_EQ(CountMessages(mLog, "[execute] query failed"), 0u);
}

// Every row of a run comes with its statement's columns and their names: those of each statement of a
// text of several, and those of a kept statement that a change of its table had prepared again.
TEST_F(DatabaseTest, EveryRowComesWithItsStatementsColumnsAndNames)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute("CREATE TABLE Items (name TEXT NOT NULL, size INTEGER)"), 0);
    ASSERT_EQ(database.execute("INSERT INTO Items VALUES ('a', 1), ('b', NULL), ('c', 3)"), 0);
    // Each row as "name=text" pairs, NULL as "name=-".
    const auto rows = [&](std::string_view inSql)
    {
        std::vector<std::string> seen;
        EXPECT_EQ(database.execute(
                      inSql,
                      [](void* ioSeen, int inColumns, char** inTexts, char** inNames)
                      {
                          std::string row;
                          for (int column = 0; column < inColumns; ++column)
                              row += std::string(column > 0 ? " " : "") + inNames[column] + "=" +
                                     (inTexts[column] != nullptr ? inTexts[column] : "-");
                          static_cast<std::vector<std::string>*>(ioSeen)->push_back(row);
                          return 0;
                      },
                      &seen),
                  0)
            << inSql;
        return seen;
    };
    constexpr std::string_view star = "SELECT * FROM Items ORDER BY name";
    const struct
    {
        const char* mChange;
        std::string_view mSql;
        std::vector<std::string> mRows;
    } cases[] = {
        {"", star, {"name=a size=1", "name=b size=-", "name=c size=3"}},
        {"",
         "SELECT name AS n FROM Items WHERE size IS NOT NULL ORDER BY n; SELECT count(*) AS k, 7 AS s FROM Items",
         {"n=a", "n=c", "k=3 s=7"}},
        // The kept text of the first case, prepared again at its first step.
        {"ALTER TABLE Items ADD COLUMN extra TEXT DEFAULT 'e'",
         star,
         {"name=a size=1 extra=e", "name=b size=- extra=e", "name=c size=3 extra=e"}},
        {"ALTER TABLE Items RENAME COLUMN size TO weight",
         star,
         {"name=a weight=1 extra=e", "name=b weight=- extra=e", "name=c weight=3 extra=e"}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mChange);
        if (*test.mChange != 0)
        {
            ASSERT_EQ(database.execute(test.mChange), 0);
        }
        EXPECT_EQ(rows(test.mSql), test.mRows);
    }
}

// A connection keeps a bounded number of texts: many more texts than that evict the least recently
// used, but never the one a run still holds (here the outer run, while its callback runs the others).
TEST_F(DatabaseTest, ManyTextsEvictTheOldestButNotOneStillRunning)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    ASSERT_EQ(database.execute("INSERT INTO Items VALUES ('a'), ('b')"), 0);
    static constexpr std::string_view outer = "SELECT name FROM Items ORDER BY name";
    ASSERT_EQ(Column(database, outer), (std::vector<std::string>{"a", "b"}));
    struct Run
    {
        Database& mDatabase;
        int mWrong = 0;
        int mRows = 0;
    } run{database};
    ASSERT_EQ(database.execute(
                  outer,
                  [](void* ioRun, int, char**, char**)
                  {
                      auto& state = *static_cast<Run*>(ioRun);
                      ++state.mRows;
                      for (int text = 0; text < 600; ++text)
                      {
                          const std::string number = std::to_string(state.mRows * 1000 + text);
                          if (Column(state.mDatabase, "SELECT " + number) != std::vector<std::string>{number})
                              ++state.mWrong;
                      }
                      return 0;
                  },
                  &run),
              0);
    EXPECT_EQ(run.mRows, 2);
    EXPECT_EQ(run.mWrong, 0);
    EXPECT_EQ(Column(database, outer), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Column(database, "SELECT 1000"), (std::vector<std::string>{"1000"})) << "an evicted text runs again";
}

// Threads without a connection of their own share the default one: each must get the result of its
// own values, also when they run the same text at once. A thread's connection that ran texts closes.
TEST_F(DatabaseTest, SameTextOnFourThreadsSharingAConnectionKeepsEachCallsValues)
{
    Database database(DatabasePath(), 1000);
    ASSERT_EQ(database.execute(kCreateItems), 0);
    constexpr int kThreads = 4;
    constexpr int kRuns = 300;
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kThreads; ++t)
        readers.emplace_back(
            [&, t]
            {
                for (int run = 0; run < kRuns; ++run)
                {
                    const std::string value = std::to_string(t * 100000 + run);
                    std::string echoed;
                    if (database.execute("SELECT ? || ''", {SqlValue(value)}, ReadSingleText, &echoed) != 0 ||
                        echoed != value)
                        ++wrong;
                }
            });
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);

    std::thread writer(
        [&]
        {
            ThreadConnectionScope connection(database);
            for (int row = 0; row < 3; ++row)
                database.execute("INSERT INTO Items VALUES (?)", {SqlValue(std::to_string(row))});
        });
    writer.join();
    EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM Items"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(CountMessages(mLog, "[execute] query failed"), 0u);
}

TEST_F(DatabaseTest, UserVersionRoundTrips)
{
    Database database(DatabasePath(), 1000);
    EXPECT_EQ(database.GetUserVersion(), 0);
    for (const int32_t version : {50, 7, -3, 2147483647})
    {
        database.SetUserVersion(version);
        EXPECT_EQ(database.GetUserVersion(), version);
    }
}

// Lists of rows go to a build that binds at most 999 values a statement: whole rows, in their order,
// in as few statements as fit, and nothing at all for a list the statement cannot carry.
TEST_F(DatabaseTest, RowListsAreCutIntoStatementsOfWholeRowsWithinTheValueLimit)
{
    Database database(DatabasePath(), 1000);
    ASSERT_TRUE(database.LimitBoundValues(999));
    struct Case
    {
        const char* mName;
        size_t mColumns;
        size_t mValues;
        int32_t mResult;
        size_t mStatements;
    };
    const Case cases[] = {
        {"no rows", 3, 0, 0, 0},
        {"one statement's worth", 3, 999, 0, 1},
        {"one row over", 3, 1002, 0, 2},
        {"one value a row, one over", 1, 1000, 0, 2},
        {"a short last statement", 2, 2400, 0, 3},
        {"rows as wide as the limit", 999, 1998, 0, 2},
        {"a partial last row", 3, 1000, kSqliteMisuse, 0},
        {"a row wider than the limit", 1000, 1000, kSqliteMisuse, 0},
        {"a row without values", 0, 0, kSqliteMisuse, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        std::string columns;
        std::string row = "(";
        for (size_t i = 0; i < std::max<size_t>(test.mColumns, 1); ++i)
        {
            columns += (i == 0 ? "c" : ", c") + std::to_string(i);
            row += i >= test.mColumns ? "1" : i == 0 ? "?" : ",?";
        }
        row += ")";
        ASSERT_EQ(database.execute("DROP TABLE IF EXISTS R"), 0);
        ASSERT_EQ(database.execute("CREATE TABLE R (" + columns + ")"), 0);
        std::vector<SqlValue> values;
        std::vector<std::string> expected;
        for (size_t i = 0; i < test.mValues; ++i)
        {
            values.push_back(i % 2 == 0 ? SqlValue(static_cast<int64_t>(i)) : SqlValue("t'" + std::to_string(i)));
            expected.push_back(i % 2 == 0 ? std::to_string(i) : "t'" + std::to_string(i));
        }
        mLog.Clear();
        EXPECT_EQ(ExecuteRowList(database, {"INSERT INTO R VALUES ", row}, values), test.mResult);
        EXPECT_EQ(CountMessages(mLog, "[execute] INSERT INTO R"), test.mStatements);
        EXPECT_EQ(CountMessages(mLog, "[execute] query failed"), 0u);
        std::vector<std::string> stored;
        for (const auto& storedRow : Query(database, "SELECT * FROM R ORDER BY rowid"))
            stored.insert(stored.end(), storedRow.begin(), storedRow.end());
        if (test.mResult == 0)
            EXPECT_EQ(stored, expected);
        else
            EXPECT_TRUE(stored.empty());
    }

    // A list with its own row text, separator and tail: every part's rows reach the callback.
    std::vector<SqlValue> keys;
    for (int64_t i = 0; i < 2500; ++i)
        keys.emplace_back(i);
    ASSERT_EQ(database.execute("CREATE TABLE K (k INTEGER)"), 0);
    ASSERT_EQ(database.execute("INSERT INTO K VALUES (5), (998), (999), (2499), (2500)"), 0);
    std::vector<std::string> found;
    EXPECT_EQ(ExecuteRowList(database, {"SELECT k FROM K WHERE k IN (", "?", ", ", ")"}, keys, AfterFailedPart::kStop,
                             CollectFirstColumn, &found),
              0);
    EXPECT_EQ(found, (std::vector<std::string>{"5", "998", "999", "2499"}));
    EXPECT_TRUE(InsertRows(database, "INSERT INTO K (k)", 1, keys));
    EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM K"), (std::vector<std::string>{"2505"}));
}

// A failing statement of a list stops the others, or not, as asked; the first failure is the result.
TEST_F(DatabaseTest, RowListStopsAtItsFirstFailingStatementOrGoesOn)
{
    Database database(DatabasePath(), 1000);
    ASSERT_TRUE(database.LimitBoundValues(999));
    // Four statements of 999, 999, 999 and 3 values: the second repeats a unique value of the first,
    // the fourth holds a NUL byte.
    std::vector<SqlValue> values;
    for (int64_t i = 0; i < 3000; ++i)
        values.emplace_back(i == 1500 ? 10 : i);
    values.back() = SqlValue(std::string("a\0b", 3));
    struct Case
    {
        AfterFailedPart mAfterFailure;
        std::string mStored;
        size_t mStatements;
    };
    const Case cases[] = {
        {AfterFailedPart::kStop, "999", 2},
        {AfterFailedPart::kGoOn, "1998", 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mStatements);
        ASSERT_EQ(database.execute("DROP TABLE IF EXISTS U"), 0);
        ASSERT_EQ(database.execute("CREATE TABLE U (x UNIQUE)"), 0);
        mLog.Clear();
        EXPECT_EQ(ExecuteRowList(database, {"INSERT INTO U VALUES ", "(?)"}, values, test.mAfterFailure), 19);
        EXPECT_EQ(CountMessages(mLog, "[execute] INSERT INTO U"), test.mStatements);
        EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM U"), std::vector<std::string>{test.mStored});
        EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM U WHERE x BETWEEN 1998 AND 2996"),
                  std::vector<std::string>{test.mStatements == 4 ? "999" : "0"});
        ASSERT_EQ(database.execute("DELETE FROM U"), 0);
        EXPECT_EQ(InsertRows(database, "INSERT INTO U (x)", 1, values, test.mAfterFailure), false);
        EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM U"), std::vector<std::string>{test.mStored});
    }
}

TEST(DatabaseTexts, EscapingQuotingAndRendering)
{
    EXPECT_EQ(EscapeSqlString("rock'n'roll"), "rock''n''roll");
    EXPECT_EQ(EscapeSqlString("plain"), "plain");
    EXPECT_EQ(EscapeSqlString(""), "");
    EXPECT_EQ(EscapeSqlString(std::string("a\0'", 3)), std::string("a\0''", 4));
    EXPECT_EQ(QuoteSqlIdentifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(
        RenderSql("x = ? AND y = '?' AND \"?\" = ? AND z = ?", std::vector<SqlValue>{SqlValue("it's"), SqlValue(3)}),
        "x = 'it''s' AND y = '?' AND \"?\" = 3 AND z = ?");
    EXPECT_EQ(SqlValue().Render(), "NULL");
}

TEST(DatabaseRowCallbacks, EachKeepsItsContract)
{
    char one[] = "one";
    char two[] = "two";
    char name[] = "c";
    char* pair[] = {one, two};
    char* withNull[] = {one, nullptr, two};
    char* names[] = {name, name, name};

    std::string text = "before";
    ReadSingleText(&text, 2, pair, names);
    EXPECT_EQ(text, "before") << "two columns are not a single text";
    ReadSingleText(&text, 1, pair + 1, names);
    EXPECT_EQ(text, "two");

    RowTexts rows;
    CollectRowTexts(&rows, 3, withNull, names);
    CollectRowTexts(&rows, 3, withNull, names);
    EXPECT_EQ(rows.mColumns, 3);
    EXPECT_EQ(rows.mTexts, (std::vector<std::string>{"one", "two", "one", "two"}));

    char number[] = "1234";
    char notNumber[] = "12x";
    uint64_t count = 9;
    ReadSingleNumber(&count, 1, std::array<char*, 1>{number}.data(), names);
    EXPECT_EQ(count, 1234u);
    ReadSingleNumber(&count, 1, std::array<char*, 1>{notNumber}.data(), names);
    EXPECT_EQ(count, 0u);

    std::vector<std::string> first;
    CollectFirstColumn(&first, 2, pair, names);
    CollectFirstColumn(&first, 3, std::array<char*, 3>{nullptr, one, two}.data(), names);
    EXPECT_EQ(first, (std::vector<std::string>{"one", ""}));
}
