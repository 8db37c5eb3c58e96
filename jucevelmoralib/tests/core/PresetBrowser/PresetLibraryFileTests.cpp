// The preset database file as the library meets it: what its header tells, a damaged file set aside
// and a new one made, a read-only folder read as it is, and the lock one instance of any process holds
// while it opens, repairs and fills the file.

#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include "basictools/testing/PermissionOverride.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInstruments{"Tessary V2"};
using Outcome = PresetBrowserModel::Opening::Outcome;

std::string Read(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void Overwrite(const fs::path& inPath, size_t inOffset, const std::string& inBytes)
{
    std::fstream stream(inPath, std::ios::binary | std::ios::in | std::ios::out);
    stream.seekp(static_cast<std::streamoff>(inOffset));
    stream.write(inBytes.data(), static_cast<std::streamsize>(inBytes.size()));
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Every entry of the folder by name, with its contents ("/" for a folder).
std::map<std::string, std::string> Entries(const fs::path& inFolder)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(inFolder))
        entries[entry.path().filename().string()] = entry.is_directory() ? "/" : Read(entry.path());
    return entries;
}

class PresetLibraryFile : public DatabaseFixture
{
protected:
    // A database in the current layout holding one preset row, written out whole (no -wal left).
    void MakeLibrary()
    {
        PresetBrowserModel model(DatabasePath(), mFolder.Path().string(), kInstruments);
        ASSERT_EQ(model.GetDatabase().execute(
                      "INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, time_last_save, "
                      "favorite) VALUES ('Kept', 13, 0, 0, '/p/kept', '1', 1)"),
                  0);
    }

    std::unique_ptr<PresetBrowserModel> Deferred()
    {
        return std::make_unique<PresetBrowserModel>(DatabasePath(), mFolder.Path().string(), kInstruments,
                                                    PresetBrowserModel::Deferred{});
    }

    static size_t TableCount(Database& ioDatabase)
    {
        return Column(ioDatabase, "SELECT name FROM sqlite_master WHERE type = 'table'").size();
    }

    // The folder and its files readable by anyone, writable by nobody.
    void MakeReadOnly()
    {
        constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        constexpr fs::perms kRead = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        constexpr fs::perms kEnter = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.Path()))
            fs::permissions(entry.path(), kRead, fs::perm_options::replace);
        fs::permissions(mFolder.Path(), kRead | kEnter, fs::perm_options::replace);
        mRestore = [this] { fs::permissions(mFolder.Path(), kWrite, fs::perm_options::add); };
    }

    ~PresetLibraryFile() override
    {
        if (mRestore)
            mRestore();
    }

    std::function<void()> mRestore;
};

// The header against the size: a file SQLite made is whole; one cut short, one whose header was
// written over and one of other bytes are not; no file and an empty file are a new database.
TEST_F(PresetLibraryFile, TheHeaderTellsAWholeFileFromADamagedOne)
{
    MakeLibrary();
    const std::string whole = Read(DatabasePath());
    ASSERT_GT(whole.size(), 8192u);
    struct Case
    {
        const char* mName;
        std::function<void()> mMake;
        DatabaseFileState mState;
    };
    const Case cases[] = {
        {"missing", [&] { fs::remove(DatabasePath()); }, DatabaseFileState::kMissing},
        {"empty", [&] { std::ofstream(DatabasePath(), std::ios::trunc); }, DatabaseFileState::kEmpty},
        {"whole", [&] { std::ofstream(DatabasePath(), std::ios::binary) << whole; }, DatabaseFileState::kWhole},
        {"cut to half", [&] { fs::resize_file(DatabasePath(), whole.size() / 2); }, DatabaseFileState::kTruncated},
        {"cut to 60 bytes", [&] { fs::resize_file(DatabasePath(), 60); }, DatabaseFileState::kTruncated},
        {"header written over", [&] { Overwrite(DatabasePath(), 0, std::string(100, 'x')); },
         DatabaseFileState::kNotADatabase},
        {"page size written over", [&] { Overwrite(DatabasePath(), 16, std::string("\x03\x00", 2)); },
         DatabaseFileState::kNotADatabase},
        {"some text", [&] { std::ofstream(DatabasePath(), std::ios::trunc) << "not a database"; },
         DatabaseFileState::kNotADatabase},
        {"a folder",
         [&]
         {
             fs::remove(DatabasePath());
             fs::create_directory(DatabasePath());
         },
         DatabaseFileState::kNotAFile},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        fs::remove_all(DatabasePath());
        std::ofstream(DatabasePath(), std::ios::binary | std::ios::trunc) << whole;
        c.mMake();
        const DatabaseFileCheck check = InspectDatabaseFile(DatabasePath());
        EXPECT_EQ(check.mState, c.mState);
        const bool damaged = c.mState == DatabaseFileState::kTruncated ||
                             c.mState == DatabaseFileState::kNotADatabase || c.mState == DatabaseFileState::kNotAFile;
        EXPECT_EQ(check.Describe().empty(), !damaged);
    }
}

// A damaged file is kept under a dated name with its log; a second one that day takes the next name;
// its shared-memory index, which describes the old file, goes.
TEST_F(PresetLibraryFile, ADamagedFileIsKeptBesideUnderADatedName)
{
    const std::string path = DatabasePath();
    for (const char* suffix : {"", "-wal", "-shm"})
        std::ofstream(path + suffix) << "first" << suffix;
    std::error_code error;
    const std::string first = SetDatabaseFileAside(path, error);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(first, path + ".damaged-" + Today());
    EXPECT_EQ(Read(first), "first");
    EXPECT_EQ(Read(first + "-wal"), "first-wal");
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(path + suffix)) << suffix;

    std::ofstream(path) << "second";
    EXPECT_EQ(SetDatabaseFileAside(path, error), path + ".damaged-" + Today() + "-2");
    EXPECT_EQ(Read(path + ".damaged-" + Today() + "-2"), "second");
    EXPECT_EQ(Read(first), "first") << "the first one is kept";
    EXPECT_EQ(SetDatabaseFileAside(path, error), "") << "nothing left to set aside";
    EXPECT_TRUE(error);
}

// A file damaged at every start leaves no more than the three newest copies, by their dated names
// (the numbered ones of a day after its first); files of other names stay.
TEST_F(PresetLibraryFile, OnlyTheNewestDamagedCopiesAreKept)
{
    const std::string path = DatabasePath();
    const std::string stem = path + ".damaged-";
    for (const char* older : {"2019-12-31", "2020-01-02", "2020-01-02-2", "2020-01-02-10", "2020-01-03"})
    {
        std::ofstream(stem + older) << older;
        std::ofstream(stem + older + "-wal") << older;
    }
    for (const char* other : {"db.db3.damaged-notes.txt", "db.db3.damaged-2020-01-04-x", "my.db3.damaged-2020-01-05"})
        std::ofstream(mFolder / other) << "someone's";
    std::ofstream(path) << "damaged today";
    std::error_code error;
    const std::string aside = SetDatabaseFileAside(path, error);
    ASSERT_EQ(aside, stem + Today()) << error.message();

    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.Path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"db.db3.damaged-2020-01-02-10", "db.db3.damaged-2020-01-02-10-wal",
                                            "db.db3.damaged-2020-01-03", "db.db3.damaged-2020-01-03-wal",
                                            "db.db3.damaged-" + Today(), "db.db3.damaged-notes.txt",
                                            "db.db3.damaged-2020-01-04-x", "my.db3.damaged-2020-01-05"}));
    EXPECT_EQ(Read(aside), "damaged today");
}

// Each damage makes a new file, in the current layout and empty, beside the kept one; a file that can
// serve keeps its rows, and an older layout is emptied in place, as a layout change always was.
TEST_F(PresetLibraryFile, PrepareSetsAsideAFileThatCannotServeAndMakesANewOne)
{
    struct Case
    {
        const char* mName;
        std::function<void()> mDamage;
        Outcome mOutcome;
        bool mRowKept;
    };
    const Case cases[] = {
        {"no file", [&] { fs::remove(DatabasePath()); }, Outcome::kReady, false},
        {"whole", [] {}, Outcome::kReady, true},
        {"cut to half", [&] { fs::resize_file(DatabasePath(), fs::file_size(DatabasePath()) / 2); }, Outcome::kRebuilt,
         false},
        {"header written over", [&] { Overwrite(DatabasePath(), 0, std::string(100, '\0')); }, Outcome::kRebuilt,
         false},
        {"a table's page written over",
         [&]
         {
             // The header and the layout read well; only the pages of the presets' table do not.
             uint64_t root = 0;
             {
                 Database database(DatabasePath(), 1000);
                 database.execute("SELECT rootpage FROM sqlite_master WHERE name = 'Preset_Id'", ReadSingleNumber,
                                  &root);
             }
             ASSERT_GT(root, 1u);
             Overwrite(DatabasePath(), (root - 1) * 4096, std::string(4096, '\x7f'));
         },
         Outcome::kRebuilt, false},
        {"a newer layout",
         [&]
         {
             Database database(DatabasePath(), 1000);
             database.SetUserVersion(kPresetDatabaseVersion + 1);
         },
         Outcome::kRebuilt, false},
        {"a table missing",
         [&]
         {
             Database database(DatabasePath(), 1000);
             database.execute("DROP TABLE Featured");
         },
         Outcome::kRebuilt, false},
        {"tables of another program",
         [&]
         {
             fs::remove(DatabasePath());
             Database database(DatabasePath(), 1000);
             database.execute("CREATE TABLE notes (text TEXT)");
         },
         Outcome::kRebuilt, false},
        {"an older layout",
         [&]
         {
             Database database(DatabasePath(), 1000);
             database.SetUserVersion(kPresetDatabaseVersion - 1);
         },
         Outcome::kReady, false},
        // Nothing is lost with an empty folder: it goes, and no copy is kept.
        {"an empty folder in its place",
         [&]
         {
             fs::remove(DatabasePath());
             fs::create_directory(DatabasePath());
         },
         Outcome::kReady, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.Path()))
            fs::remove_all(entry.path());
        MakeLibrary();
        c.mDamage();
        const std::string before = fs::is_regular_file(DatabasePath()) ? Read(DatabasePath()) : std::string();

        auto model = Deferred();
        const PresetBrowserModel::Opening opening = model->Prepare(true);
        EXPECT_EQ(opening.mOutcome, c.mOutcome) << opening.mReason;
        Database& database = model->GetDatabase();
        database.Publish();
        EXPECT_EQ(database.GetUserVersion(), kPresetDatabaseVersion);
        EXPECT_EQ(TableCount(database), GetPresetTables().size());
        EXPECT_EQ(Column(database, "SELECT name FROM Preset_Id"),
                  c.mRowKept ? std::vector<std::string>{"Kept"} : std::vector<std::string>{});
        EXPECT_EQ(Column(database, "SELECT key_id FROM Instruments"), (std::vector<std::string>{"13"}));
        const std::string aside = DatabasePath() + ".damaged-" + Today();
        EXPECT_EQ(fs::exists(aside), c.mOutcome == Outcome::kRebuilt);
        if (c.mOutcome == Outcome::kRebuilt)
        {
            EXPECT_EQ(opening.mSetAside, aside);
            EXPECT_EQ(Read(aside), before) << "the damaged file is kept as it was";
            EXPECT_FALSE(opening.mReason.empty());
        }
    }
}

// A folder that holds anything, where the database or its lock belongs, is met at every start unless
// moved: it is kept as "<name>.invalid", whole, and the file is made again.
TEST_F(PresetLibraryFile, AFolderInTheFilesPlaceIsKeptAsideAndTheFileMade)
{
    for (const std::string& path : {DatabasePath(), DatabaseFileLock::LockPath(DatabasePath())})
    {
        SCOPED_TRACE(path);
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.Path()))
            fs::remove_all(entry.path());
        fs::create_directory(path);
        std::ofstream(fs::path(path) / "note.txt") << "mine";

        const std::atomic<bool> never{false};
        DatabaseFileLock lock;
        ASSERT_EQ(lock.Acquire(DatabasePath(), never), DatabaseFileLock::Result::kLocked) << lock.GetError().message();
        EXPECT_EQ(lock.GetSetAside(), path == DatabasePath() ? "" : path + ".invalid");
        auto model = Deferred();
        const PresetBrowserModel::Opening opening = model->Prepare(true);
        if (path == DatabasePath())
        {
            EXPECT_EQ(opening.mOutcome, Outcome::kRebuilt) << opening.mReason;
            EXPECT_EQ(opening.mSetAside, path + ".invalid");
            EXPECT_TRUE(opening.mSetAsideFolder);
            EXPECT_EQ(opening.mReason, "it is a folder, not a file");
        }
        else
            EXPECT_EQ(opening.mOutcome, Outcome::kReady) << opening.mReason;
        model->GetDatabase().Publish();
        EXPECT_EQ(TableCount(model->GetDatabase()), GetPresetTables().size());
        EXPECT_TRUE(fs::is_regular_file(path));
        EXPECT_EQ(Read(fs::path(path + ".invalid") / "note.txt"), "mine") << "what the folder held is kept";
    }
}

// A whole file that another connection keeps locked cannot be read for a while: that says nothing of
// the file, which stays where it is, rows and all, and is not reported as damaged.
TEST_F(PresetLibraryFile, AFileLockedByAnotherConnectionIsNotSetAside)
{
    MakeLibrary();
    Database holder(DatabasePath(), 1000);
    std::string mode;
    ASSERT_EQ(holder.execute("PRAGMA journal_mode=DELETE", ReadSingleText, &mode), 0);
    ASSERT_EQ(mode, "delete");
    // The rollback journal's exclusive lock keeps every other connection from reading.
    ASSERT_EQ(holder.execute("BEGIN EXCLUSIVE"), 0);
    const std::string before = Read(DatabasePath());

    auto model = Deferred();
    const PresetBrowserModel::Opening opening = model->Prepare(true);
    EXPECT_EQ(opening.mOutcome, Outcome::kUnavailable) << opening.mReason;
    EXPECT_EQ(opening.mReason, "its version cannot be read");
    EXPECT_TRUE(opening.mSetAside.empty());
    EXPECT_FALSE(fs::exists(DatabasePath() + ".damaged-" + Today()));
    EXPECT_TRUE(Read(DatabasePath()) == before) << "the file is left as it was";
    ASSERT_EQ(holder.execute("COMMIT"), 0);
    EXPECT_EQ(Column(holder, "SELECT name FROM Preset_Id"), std::vector<std::string>{"Kept"});
}

// A folder nobody may write into: a whole file is read as it is (no -wal, -shm or journal made beside
// it, nothing written), a damaged one stays as it is, and without a file there is no database.
TEST_F(PresetLibraryFile, AReadOnlyFolderIsReadAsItIsAndNothingIsWritten)
{
    MakeLibrary();
    const std::string whole = Read(DatabasePath());
    struct Case
    {
        const char* mName;
        std::function<void()> mMake;
        Outcome mOutcome;
    };
    const Case cases[] = {
        {"whole", [] {}, Outcome::kReadOnly},
        {"cut to half", [&] { fs::resize_file(DatabasePath(), whole.size() / 2); }, Outcome::kDamagedReadOnly},
        {"a newer layout",
         [&]
         {
             Database database(DatabasePath(), 1000);
             database.SetUserVersion(kPresetDatabaseVersion + 1);
         },
         Outcome::kDamagedReadOnly},
        {"no file", [&] { fs::remove(DatabasePath()); }, Outcome::kUnavailable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        if (mRestore)
            mRestore();
        for (const fs::directory_entry& entry : fs::directory_iterator(mFolder.Path()))
            fs::remove(entry.path());
        std::ofstream(DatabasePath(), std::ios::binary) << whole;
        c.mMake();
        MakeReadOnly();
        const std::map<std::string, std::string> before = Entries(mFolder.Path());

        std::vector<std::string> names;
        Outcome outcome = Outcome::kReady;
        bool readOnly = false;
        Velmora::Testing::RunWithoutPermissionOverride(
            [&]
            {
                auto model = Deferred();
                outcome = model->Prepare(false).mOutcome;
                if (outcome != Outcome::kReadOnly)
                    return;
                Database& database = model->GetDatabase();
                database.Publish();
                readOnly = database.IsReadOnly();
                names = Column(database, "SELECT name FROM Preset_Id WHERE favorite = 1");
                EXPECT_NE(database.execute("UPDATE Preset_Id SET favorite = 0"), 0) << "a write is refused";
            });
        EXPECT_EQ(outcome, c.mOutcome);
        if (c.mOutcome == Outcome::kReadOnly)
        {
            EXPECT_TRUE(readOnly);
            EXPECT_EQ(names, (std::vector<std::string>{"Kept"})) << "every row reads";
        }
        EXPECT_EQ(Entries(mFolder.Path()), before) << "nothing written, nothing made";
    }
}

// A database file nobody may write, in a folder that may be written: it is read as it is. SQLite's
// log files made beside it took the file's read-only rights and stayed, so that once the file could
// be written again every write was refused.
TEST_F(PresetLibraryFile, AReadOnlyFileIsReadAndLeavesNothingThatKeepsItUnwritable)
{
    MakeLibrary();
    const fs::perms kAll = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
    const fs::perms kReadAll = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms kWriteAll = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const fs::perms folderRights = fs::status(mFolder.Path()).permissions();
    mRestore = [this, folderRights] { fs::permissions(mFolder.Path(), folderRights, fs::perm_options::replace); };
    fs::permissions(mFolder.Path(), kAll, fs::perm_options::replace);
    fs::permissions(DatabasePath(), kReadAll, fs::perm_options::replace);
    const auto names = [this]
    {
        std::set<std::string> found;
        for (const auto& [name, contents] : Entries(mFolder.Path()))
            found.insert(name);
        return found;
    };
    const std::string whole = Read(DatabasePath());

    Velmora::Testing::RunWithoutPermissionOverride(
        [&]
        {
            auto model = Deferred();
            const PresetBrowserModel::Opening opening = model->Prepare(true);
            EXPECT_EQ(opening.mOutcome, Outcome::kReadOnly) << opening.mReason;
            Database& database = model->GetDatabase();
            database.Publish();
            EXPECT_TRUE(database.IsReadOnly());
            EXPECT_EQ(Column(database, "SELECT name FROM Preset_Id WHERE favorite = 1"),
                      std::vector<std::string>{"Kept"});
            EXPECT_NE(database.execute("UPDATE Preset_Id SET favorite = 0"), 0) << "a write is refused";
        });
    EXPECT_EQ(names(), std::set<std::string>{"db.db3"}) << "nothing made beside the file";
    EXPECT_TRUE(Read(DatabasePath()) == whole);

    fs::permissions(DatabasePath(), kWriteAll, fs::perm_options::add);
    Velmora::Testing::RunWithoutPermissionOverride(
        [&]
        {
            auto model = Deferred();
            EXPECT_EQ(model->Prepare(true).mOutcome, Outcome::kReady);
            Database& database = model->GetDatabase();
            database.Publish();
            EXPECT_FALSE(database.IsReadOnly());
            EXPECT_EQ(database.execute("UPDATE Preset_Id SET favorite = 0"), 0) << "writable again, it is written";
        });
    Database check(DatabasePath(), 1000);
    EXPECT_EQ(Column(check, "SELECT favorite FROM Preset_Id"), std::vector<std::string>{"0"});
}

// The lock excludes a second holder, in this process as in another; a waiter stops when asked, and a
// folder that cannot take the lock file says why.
TEST_F(PresetLibraryFile, ThreadTheLockHasOneHolderAndAWaiterCanBeStopped)
{
    const std::atomic<bool> never{false};
    DatabaseFileLock first;
    ASSERT_EQ(first.Acquire(DatabasePath(), never), DatabaseFileLock::Result::kLocked);
    EXPECT_TRUE(fs::exists(DatabaseFileLock::LockPath(DatabasePath())));

    std::atomic<bool> stop{false};
    DatabaseFileLock second;
    std::thread stopper(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            stop.store(true);
        });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Acquire(DatabasePath(), stop), DatabaseFileLock::Result::kStopped);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50)) << "it waited";
    stopper.join();
    EXPECT_FALSE(second.IsHeld());

    std::atomic<bool> acquired{false};
    std::thread waiter(
        [&]
        {
            DatabaseFileLock third;
            acquired.store(third.Acquire(DatabasePath(), never) == DatabaseFileLock::Result::kLocked);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_FALSE(acquired.load());
    first.Release();
    waiter.join();
    EXPECT_TRUE(acquired.load()) << "released, the waiter has it";

    fs::remove(DatabaseFileLock::LockPath(DatabasePath()));
    MakeReadOnly();
    DatabaseFileLock refused;
    DatabaseFileLock::Result result = DatabaseFileLock::Result::kLocked;
    Velmora::Testing::RunWithoutPermissionOverride([&] { result = refused.Acquire(DatabasePath(), never); });
    EXPECT_EQ(result, DatabaseFileLock::Result::kUnavailable);
    EXPECT_EQ(refused.GetError(), std::errc::permission_denied);
}

constexpr const char* kWriterFileVariable = "VELMORA_DATABASE_WRITER_FILE";
constexpr const char* kWriterRowVariable = "VELMORA_DATABASE_WRITER_ROW";

// Run only as a child of the tests below: another process (another host) that adds its row to the
// file and closes it, as an instance that saves a preset and is removed.
TEST(PresetLibraryOtherProcess, DISABLED_AddsItsRowAndCloses)
{
    const char* file = std::getenv(kWriterFileVariable);
    const char* row = std::getenv(kWriterRowVariable);
    ASSERT_TRUE(file != nullptr && row != nullptr) << "run by the tests of two processes on one file";
    Database database(file, 5000);
    ASSERT_EQ(database.execute("INSERT INTO Items (name) VALUES (?)", {SqlValue(std::string(row))}), 0);
}

// The child above on inFile; its exit code.
int RunOtherProcess(const fs::path& inFile, const std::string& inRow)
{
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
        variables.emplace_back(*entry);
    variables.push_back(std::string(kWriterFileVariable) + "=" + inFile.string());
    variables.push_back(std::string(kWriterRowVariable) + "=" + inRow);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=PresetLibraryOtherProcess.DISABLED_AddsItsRowAndCloses";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::string quiet = "--gtest_brief=1";
    char* arguments[] = {program.data(), filter.data(), disabled.data(), quiet.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// SQLite's locks on a file belong to the process: closing any descriptor of the file drops them
// all. A header read through a descriptor of its own, by a second instance while the first has the
// file open, used to leave the first without its lock: another process that closed the file then
// took it for the last user and removed the log the first was still writing, and the first later
// wrote its stale pages over the other's ("database disk image is malformed", rows lost).
TEST_F(PresetLibraryFile, TheHeaderReadWhileTheFileIsOpenHereLeavesOtherProcessesNothingToBreak)
{
    const fs::path file = DatabasePath();
    std::set<std::string> expected{"mine"};
    {
        Database mine(file.string(), 5000);
        ASSERT_EQ(mine.execute("CREATE TABLE Items (id INTEGER PRIMARY KEY, name TEXT NOT NULL)"), 0);
        ASSERT_EQ(mine.execute("INSERT INTO Items (name) VALUES ('mine')"), 0);
        for (int round = 0; round < 3; ++round)
        {
            const std::string suffix = " " + std::to_string(round);
            EXPECT_EQ(InspectDatabaseFile(file.string()).mState, DatabaseFileState::kWhole);
            for (const std::string other : {"first", "second"})
            {
                ASSERT_EQ(RunOtherProcess(file, other + suffix), 0) << other << suffix;
                expected.insert(other + suffix);
            }
            ASSERT_EQ(mine.execute("INSERT INTO Items (name) VALUES (?)", {SqlValue("mine" + suffix)}), 0);
            expected.insert("mine" + suffix);
        }
    }
    Database check(file.string(), 5000);
    EXPECT_EQ(Column(check, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    const std::vector<std::string> names = Column(check, "SELECT name FROM Items");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
}

TEST(PresetLibraryTexts, FailuresAreSortedAndPathsBecomeUrisThatAddNothing)
{
    const std::tuple<int32_t, int32_t, DatabaseTrouble> failures[] = {
        {11, 0, DatabaseTrouble::kDamaged},
        {26, 0, DatabaseTrouble::kDamaged},
        {11 | (1 << 8), 0, DatabaseTrouble::kDamaged},
        {13, 0, DatabaseTrouble::kOutOfSpace},
        {10, ENOSPC, DatabaseTrouble::kOutOfSpace},
        {10 | (3 << 8), EFBIG, DatabaseTrouble::kOutOfSpace},
        {10, EDQUOT, DatabaseTrouble::kOutOfSpace},
        {10, EIO, DatabaseTrouble::kNone},
        {14, ENOSPC, DatabaseTrouble::kOutOfSpace},
        {14, EACCES, DatabaseTrouble::kNone},
        {5, 0, DatabaseTrouble::kNone},
        {8, 0, DatabaseTrouble::kNone},
        {1, ENOSPC, DatabaseTrouble::kNone},
    };
    for (const auto& [code, systemError, trouble] : failures)
        EXPECT_EQ(ClassifyDatabaseFailure(code, systemError), trouble) << code << " " << systemError;

    EXPECT_EQ(MakeFileUri("/home/me/Velmora/Presets/db.db3"), "file:/home/me/Velmora/Presets/db.db3");
    EXPECT_EQ(MakeFileUri("/a b/c?mode=rw&immutable=0#x%"), "file:/a%20b/c%3Fmode%3Drw%26immutable%3D0%23x%25");
    EXPECT_EQ(MakeFileUri("/\xC3\xA9t\xC3\xA9"), "file:/%C3%A9t%C3%A9");
}

} // namespace
