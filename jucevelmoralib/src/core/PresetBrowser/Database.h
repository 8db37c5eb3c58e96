#pragma once

#include "basictools/DynamicLibrary.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <pthread.h>
#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

namespace Velmora::JuceVelmoraLib {

// The system's SQLite, loaded at run time by its soname.
inline constexpr std::string_view kSqliteLibraryName = "libsqlite3.so.0";
// Result of every statement of a Database whose library could not be loaded.
inline constexpr int32_t kDatabaseNotLoaded = 57005;
inline constexpr int32_t kSqliteBusy = 5;
inline constexpr int32_t kSqliteFull = 13;
inline constexpr int32_t kSqliteMisuse = 21;
inline constexpr std::string_view kDatabaseLogCategory = "database";

// A file that cannot be opened or created: the text names the path and the library's message.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const std::string& inText, int32_t inCode, int32_t inSystemError = 0)
        : std::runtime_error(inText), mCode(inCode), mSystemError(inSystemError)
    {
    }
    int32_t GetCode() const noexcept { return mCode; }
    // The operating system's error number behind the failure, 0 when unknown.
    int32_t GetSystemError() const noexcept { return mSystemError; }

private:
    int32_t mCode;
    int32_t mSystemError;
};

// How the default connection and every thread's connection open the file.
enum class DatabaseAccess : uint8_t
{
    kReadWrite, // created when missing
    kReadOnly,  // as it is; never written, and nothing is made beside it
};

// What SQLite's failures said of the file, as far as the system acts on it.
enum class DatabaseTrouble : uint8_t
{
    kNone,
    kDamaged,    // "database disk image is malformed", "file is not a database"
    kOutOfSpace, // the disk (or the file's size limit) is full
};
// The trouble a result code (primary or extended) and the system's error number tell of.
DatabaseTrouble ClassifyDatabaseFailure(int32_t inCode, int32_t inSystemError) noexcept;

// Whether the disk holding the database, or the size this process may give a file, leaves no room for
// the file and its log to grow.
bool LeavesNoRoom(const std::string& inDatabasePath) noexcept;

// POSIX record locks belong to a process and a file, not to a descriptor: closing any descriptor of
// a file drops every lock the process holds on it, those of its SQLite connections included, and
// another process may then take the file for unused and remove its log while it is being written.
// While this object lives no connection of the process opens or lets go of a file, and IsOpenHere
// tells whether one holds the file already; only a file none holds may be opened by other means.
class DatabaseFilesGuard
{
public:
    DatabaseFilesGuard();
    bool IsOpenHere(const std::string& inPath) const;

private:
    std::unique_lock<std::mutex> mLock;
};

// "file:" and the path with every byte outside the unreserved ones and "/" written as "%HH": a
// path from outside cannot add a parameter to the URI.
std::string MakeFileUri(std::string_view inPath);

// One value bound to a "?" of a statement: none (SQL NULL), an integer or a text. Text is owned, so a
// built clause can carry its values.
class SqlValue
{
public:
    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(std::string inText) : mValue(std::move(inText)) {}
    SqlValue(std::string_view inText) : mValue(std::string(inText)) {}
    SqlValue(const char* inText) : mValue(std::string(inText)) {}
    template <class Integer>
    requires std::is_integral_v<Integer> SqlValue(Integer inNumber) : mValue(static_cast<int64_t>(inNumber)) {}

    bool IsNull() const noexcept { return std::holds_alternative<std::monostate>(mValue); }
    const int64_t* GetInteger() const noexcept { return std::get_if<int64_t>(&mValue); }
    const std::string* GetText() const noexcept { return std::get_if<std::string>(&mValue); }
    // As SQL text: NULL, the decimal number, or a quoted literal with its quotes doubled.
    std::string Render() const;

    bool operator==(const SqlValue&) const = default;

private:
    std::variant<std::monostate, int64_t, std::string> mValue;
};

// A piece of SQL with "?" where values go, and those values in order.
struct SqlClause
{
    std::string mText;
    std::vector<SqlValue> mValues;

    bool empty() const noexcept { return mText.empty(); }
    // The text with each "?" (outside quoted literals and names) replaced by its rendered value.
    std::string Render() const;
    bool operator==(const SqlClause&) const = default;
};

// The template with its values rendered into it, as logged. Surplus "?" stay as they are.
std::string RenderSql(std::string_view inTemplate, std::span<const SqlValue> inValues);

// The text with every single quote doubled, for a single-quoted SQL literal. Nothing else changes.
std::string EscapeSqlString(std::string_view inText);
inline std::string EscapeSqlString(const char* inText, size_t inLength)
{
    return EscapeSqlString(std::string_view(inText, inLength));
}

// A text to be matched literally inside a LIKE pattern with ESCAPE '\': "%", "_" and "\" escaped.
std::string EscapeLikeWildcards(std::string_view inText);

// The name as a double-quoted SQL identifier, inner double quotes doubled.
std::string QuoteSqlIdentifier(std::string_view inName);

// Row callbacks: (context, column count, column texts, column names); a text is null for SQL NULL.
using RowCallback = int (*)(void*, int, char**, char**);
// Context std::string: the single column of the last row.
int ReadSingleText(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context RowTexts: the first mColumns columns of every row, NULLs skipped; a negative count is
// first set from the row.
struct RowTexts
{
    std::vector<std::string> mTexts;
    int mColumns = -1;
};
int CollectRowTexts(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context uint64_t: the single column of the last row as an unsigned decimal (0 when it is not one).
int ReadSingleNumber(void* ioContext, int inColumns, char** inTexts, char** inNames);
// Context std::vector<std::string>: column 0 of every row (NULL gives an empty text).
int CollectFirstColumn(void* ioContext, int inColumns, char** inTexts, char** inNames);

// The most values one statement binds: the smallest limit SQLite builds have had (999 before 3.32);
// longer lists are split over several statements.
inline constexpr size_t kMaxBoundValues = 999;

// The only door to the preset database file. Loads SQLite at run time, keeps a default connection
// and one connection for each thread that opened its own, runs statements with bound values and a
// retry while the file is busy, and tracks which connections are inside a transaction.
// Lock order: transactions mutex, then connections mutex. No lock is held while SQL runs: a thread
// waiting for the file's write lock must not keep the lock's holder from committing.
class Database
{
public:
    // Opens (creating it when missing) the file at inPath; throws DatabaseError when it cannot. When the
    // library or one of its functions is missing the object is unusable: everything fails with 57005.
    Database(std::string inPath, int32_t inBusyTimeoutMs, std::string inLibraryPath = std::string(kSqliteLibraryName));
    // Nothing is loaded or opened yet: Open does it, on the thread that prepares the file.
    struct Deferred
    {
    };
    Database(std::string inPath, int32_t inBusyTimeoutMs, Deferred,
             std::string inLibraryPath = std::string(kSqliteLibraryName));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    //--- Deferred opening. Until Publish, only the thread that called Open may run statements (others
    // fail quietly with 57005), so that a file found damaged can be set aside before anyone reads it.
    // Loads the library (once) and opens the default connection; throws DatabaseError. A read-only
    // file that SQLite cannot share read-only (no "-shm" beside it, and none may be made) is opened
    // immutable: what its write-ahead log holds beyond the file is then not seen.
    void Open(DatabaseAccess inAccess);
    // Closes every connection again (before the file is set aside); the opening thread only.
    void Close();
    // Every thread may use the file from now on.
    void Publish();
    bool IsPublished() const noexcept { return mPublished.load(std::memory_order_acquire); }
    bool IsReadOnly() const noexcept { return mAccess == DatabaseAccess::kReadOnly; }
    // The first trouble SQLite reported since the file was opened; any thread.
    DatabaseTrouble GetTrouble() const noexcept { return mTrouble.load(std::memory_order_relaxed); }

    // Loaded, and usable from the calling thread.
    bool IsLoaded() const noexcept { return MayUse() && mLoaded; }
    const std::string& GetPath() const noexcept { return mPath; }

    // Runs the statements of inSql on the calling thread's connection, binding the values to the "?"
    // in order. 0 on success, else SQLite's result code (5: still busy after three reruns), 57005 when
    // not loaded, 21 (misuse) when a text value holds a NUL byte or the values do not match the "?".
    int32_t execute(std::string_view inSql, RowCallback inCallback = nullptr, void* ioContext = nullptr);
    int32_t execute(std::string_view inSql, std::span<const SqlValue> inValues, RowCallback inCallback = nullptr,
                    void* ioContext = nullptr);
    int32_t execute(std::string_view inSql, std::initializer_list<SqlValue> inValues, RowCallback inCallback = nullptr,
                    void* ioContext = nullptr)
    {
        return execute(inSql, std::span<const SqlValue>(inValues.begin(), inValues.size()), inCallback, ioContext);
    }
    int32_t execute(const SqlClause& inClause, RowCallback inCallback = nullptr, void* ioContext = nullptr)
    {
        return execute(inClause.mText, inClause.mValues, inCallback, ioContext);
    }

    // The same, stopped (result 9, as an interrupted statement, logged at debug level only) once
    // SQLite has run about inMostSteps steps of its program for it; a library without the means runs it
    // to its end. The rows read before the stop have gone to the callback.
    int32_t executeBounded(const SqlClause& inClause, int64_t inMostSteps, RowCallback inCallback = nullptr,
                           void* ioContext = nullptr);
    static constexpr int32_t kStopped = 9;

    int32_t GetUserVersion();
    void SetUserVersion(int32_t inVersion);
    // Drops every index and table in one transaction, then compacts the file; false when not loaded
    // or when the drops could not be committed.
    bool EmptyDatabase();
    // 0 passive, 1 full; on the calling thread's connection.
    void Checkpoint(uint8_t inMode);
    // Finalizes the statements the shared connection and the calling thread's own keep between runs of
    // a text (those of runs under way stay); each is prepared again when its text next runs. Another
    // thread's own connection keeps its statements until that thread closes it.
    void ReleaseKeptStatements();

    // The calling thread's own connection, until CloseThreadConnection. Prefer ThreadConnectionScope.
    void OpenThreadConnection();
    void CloseThreadConnection();
    // Stops the statement that thread's own connection runs (its execute returns 9, logged at debug
    // level only); any thread. False when that thread has no connection or the library cannot.
    bool InterruptThread(pthread_t inThread);

    // Lowers the values a statement of the calling thread's connection may bind, as an older SQLite
    // has it; false when the library cannot.
    bool LimitBoundValues(int32_t inLimit);

    // Write transactions ("BEGIN IMMEDIATE"); true only when the transaction really began.
    bool BeginTransaction();
    bool Commit();
    // Commits and begins again; true when both succeeded.
    bool CommitAndBegin();
    void Rollback();

private:
    struct Api;

    bool LoadLibrary(const std::string& inLibraryPath);
    void openDatabase();
    // inOwnThread: the connection serves only the thread that opens it (see OpenThreadConnection).
    void OpenConnection(const std::string& inPath, sqlite3** outHandle, int32_t inBusyTimeoutMs,
                        bool inOwnThread = false);
    // Closes a connection and drops it from the files this process holds open.
    void CloseConnection(sqlite3* inConnection);
    // The name and flags sqlite3_open_v2 takes for the access.
    void ChooseOpening(DatabaseAccess inAccess, bool inImmutable);
    bool MayUse() const noexcept
    {
        return mPublished.load(std::memory_order_acquire) ||
               mOpener.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    void NoteTrouble(int32_t inCode, sqlite3* inConnection) noexcept;
    sqlite3* SelectConnection();
    // One run of the whole text; the message of a failure goes to outError.
    int32_t RunOnce(sqlite3* inConnection, std::string_view inSql, std::span<const SqlValue> inValues,
                    RowCallback inCallback, void* ioContext, std::string& outError);
    int32_t LogFailure(int32_t inCode, const std::string& inMessage, std::string_view inSql,
                       std::span<const SqlValue> inValues);

    // Statements of one-statement texts, kept per connection once run, so that a text run again is
    // not parsed again. A statement is taken out while it runs (another thread sharing the
    // connection, or a callback running the same text, prepares its own) and goes back reset and
    // without bindings.
    struct CachedStatement
    {
        sqlite3_stmt* mStatement = nullptr;
        // Runs holding this entry: it is not evicted while one does.
        int mHolders = 0;
        // Its place in the order of use (the key's text).
        std::list<const std::string*>::iterator mUse;
    };
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view inText) const noexcept { return std::hash<std::string_view>{}(inText); }
    };
    struct StatementCache
    {
        std::unordered_map<std::string, CachedStatement, TextHash, std::equal_to<>> mEntries;
        // Least recently used first.
        std::list<const std::string*> mUses;
    };
    // The kept statement of the text, if any; outEntry is set (and held) when the text has an entry.
    sqlite3_stmt* TakeCachedStatement(sqlite3* inConnection, std::string_view inSql, CachedStatement*& outEntry);
    // Puts a statement that completed its run back (none: only lets go of the entry).
    void KeepStatement(sqlite3* inConnection, std::string_view inSql, sqlite3_stmt* inStatement,
                       CachedStatement* inEntry);
    // Finalizes the connection's kept statements: a connection closes only without any.
    void DropCachedStatements(sqlite3* inConnection);

    std::unique_ptr<Api> mApi;
    DynamicLibrary mSharedSQLite;
    sqlite3* mDefaultConnection = nullptr;
    std::mutex mConnectionsMutex;
    std::unordered_map<pthread_t, sqlite3*> mThreadConnections;
    // The file each connection holds, for the process's count of held files (none: counted apart).
    // Guarded by that count's mutex.
    std::unordered_map<sqlite3*, std::optional<std::pair<dev_t, ino_t>>> mHeldFiles;
    std::string mPath;
    int32_t mBusyTimeoutMs = 0;
    std::string mLibraryPath;
    // What every connection opens: the path, or a "file:" URI with its mode, and the open flags.
    std::string mOpenName;
    int32_t mOpenFlags = 0;
    DatabaseAccess mAccess = DatabaseAccess::kReadWrite;
    // Written before the database is published; read after it (or by the opening thread).
    bool mLoaded = false;
    std::atomic<bool> mPublished{false};
    std::atomic<std::thread::id> mOpener{};
    std::atomic<DatabaseTrouble> mTrouble{DatabaseTrouble::kNone};
    std::mutex mTransactionsMutex;
    std::unordered_map<sqlite3*, bool> mTransactions;
    // Taken alone, never while waiting for SQLite.
    std::mutex mStatementsMutex;
    std::unordered_map<sqlite3*, StatementCache> mStatements;
};

// A statement over a list of rows: mHead, then mRow once for each row with mSeparator between two
// rows, then mTail. Each "?" of mRow takes one value of its row.
struct SqlRowList
{
    std::string_view mHead;
    std::string_view mRow;
    std::string_view mSeparator = ",";
    std::string_view mTail = {};
};

// Whether the statements of a list still run after one of them failed.
enum class AfterFailedPart
{
    kStop,
    kGoOn,
};

// Runs the list's statement over inValues, whole rows in their order, in as few statements as binding
// at most kMaxBoundValues values each allows; none runs for no values. 0 when every one succeeded,
// else the code of the first that failed: with kStop none runs after it, with kGoOn the others still
// do. 21 (misuse) with nothing run when mRow holds no "?" or more than kMaxBoundValues, or when the
// values are not whole rows.
int32_t ExecuteRowList(Database& ioDatabase, const SqlRowList& inList, std::span<const SqlValue> inValues,
                       AfterFailedPart inAfterFailure = AfterFailedPart::kStop, RowCallback inCallback = nullptr,
                       void* ioContext = nullptr);

// "<head> VALUES (?, ...),(?, ...)..." over the values, inColumns to a row, through ExecuteRowList;
// true when every statement succeeded.
bool InsertRows(Database& ioDatabase, std::string_view inHead, size_t inColumns, std::span<const SqlValue> inValues,
                AfterFailedPart inAfterFailure = AfterFailedPart::kStop);

// The calling thread's own connection for the life of the object: every thread but the message
// thread works through one, so that its transactions are its own.
class ThreadConnectionScope
{
public:
    explicit ThreadConnectionScope(Database& ioDatabase) : mDatabase(ioDatabase) { mDatabase.OpenThreadConnection(); }
    ~ThreadConnectionScope() { mDatabase.CloseThreadConnection(); }
    ThreadConnectionScope(const ThreadConnectionScope&) = delete;
    ThreadConnectionScope& operator=(const ThreadConnectionScope&) = delete;

private:
    Database& mDatabase;
};

// A transaction of the calling thread's connection that rolls back unless committed. On a connection
// already inside a transaction it does not begin, and then neither commits nor rolls back.
class ScopedTransaction
{
public:
    explicit ScopedTransaction(Database& ioDatabase) : mDatabase(ioDatabase), mBegan(ioDatabase.BeginTransaction()) {}
    ~ScopedTransaction()
    {
        if (mBegan && !mCommitted)
            mDatabase.Rollback();
    }
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    bool Commit()
    {
        if (mBegan)
            mCommitted = mDatabase.Commit();
        return mCommitted;
    }
    bool HasBegun() const noexcept { return mBegan; }

private:
    Database& mDatabase;
    bool mCommitted = false;
    bool mBegan = false;
};

} // namespace Velmora::JuceVelmoraLib
