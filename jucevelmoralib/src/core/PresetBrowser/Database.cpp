#include "jucevelmoralib/src/core/PresetBrowser/Database.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr int kSqliteOk = 0;
constexpr int kSqliteAbort = 4;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteInterrupt = 9;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;
constexpr int kOpenReadOnly = 0x1;
constexpr int kOpenReadWrite = 0x2;
constexpr int kOpenCreate = 0x4;
constexpr int kOpenUri = 0x40;
constexpr int kOpenNoMutex = 0x8000;
constexpr const char* kMappedSizePragma = "PRAGMA mmap_size=268435456";
// 20 MB of pages; a sort that holds more writes its runs to temporary files of this size, so that a
// thread's own connection with the library's 2 MB wrote hundreds of them for the browser's result
// list at a million presets.
constexpr const char* kCacheSizePragma = "PRAGMA cache_size=-20000";
// In WAL mode a commit then waits for no disk flush; the checkpoints still flush. The file stays
// consistent after any crash, and a power loss may take back only the last commits, which the
// next population redoes from the preset files.
constexpr const char* kSynchronousPragma = "PRAGMA synchronous=NORMAL";
constexpr int kSqliteRow = 100;
constexpr int kSqliteDone = 101;
constexpr int kMaxReruns = 3;
constexpr auto kRerunDelay = std::chrono::milliseconds(50);
constexpr std::string_view kCategory = kDatabaseLogCategory;
// Kept statements per connection: the population's texts fit many times over; texts built with
// their own lists of keys come and go.
constexpr size_t kMaxCachedStatements = 256;
constexpr size_t kMaxCachedText = 4096;

// A connection that waits for the write lock looks again this often.
constexpr auto kBusyPoll = std::chrono::milliseconds(1);
// A writer that looked this recently still waits; a long transaction that commits between two of its
// parts pauses this long before it takes the lock again, so that the writer gets in.
constexpr auto kWriterWaitingWithin = std::chrono::milliseconds(5);
constexpr auto kLetWriterIn = std::chrono::milliseconds(5);

// When a connection of this process last waited for the write lock, and on which thread.
std::atomic<int64_t> gLastBusyWait{0};
std::atomic<uintptr_t> gLastBusyWaiter{0};

uintptr_t ThisThreadTag()
{
    thread_local const char tTag = 0;
    return reinterpret_cast<uintptr_t>(&tTag);
}

int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The library's handler of a busy write lock (inTimeoutMs: the connection's time-out): looks again
// every kBusyPoll until the time-out, and tells a long transaction of another thread that it waits.
int WaitForTheWriteLock(void* inTimeoutMs, int inCalls)
{
    thread_local std::chrono::steady_clock::time_point tStart;
    const auto now = std::chrono::steady_clock::now();
    if (inCalls == 0)
        tStart = now;
    if (now - tStart >= std::chrono::milliseconds(*static_cast<const int32_t*>(inTimeoutMs)))
        return 0;
    gLastBusyWaiter.store(ThisThreadTag());
    gLastBusyWait.store(SteadyNow());
    std::this_thread::sleep_for(kBusyPoll);
    return 1;
}

// Between two parts of a long transaction: a writer of another thread that waits gets the lock first.
void LetAWaitingWriterIn()
{
    const int64_t since = SteadyNow() - gLastBusyWait.load();
    if (gLastBusyWaiter.load() != ThisThreadTag() &&
        since < std::chrono::duration_cast<std::chrono::nanoseconds>(kWriterWaitingWithin).count())
        std::this_thread::sleep_for(kLetWriterIn);
}

// Nothing but blanks from inFrom to inEnd: the text held a single statement.
bool OnlyBlanks(const char* inFrom, const char* inEnd)
{
    for (; inFrom < inEnd; ++inFrom)
        if (*inFrom != ' ' && (*inFrom < '\t' || *inFrom > '\r'))
            return false;
    return true;
}

// The next "?" at or after inFrom that stands outside quoted literals and names; npos when none.
size_t FindPlaceholder(std::string_view inSql, size_t inFrom, char& ioQuote)
{
    for (size_t i = inFrom; i < inSql.size(); ++i)
    {
        const char c = inSql[i];
        if (ioQuote != 0)
        {
            if (c == ioQuote)
                ioQuote = 0; // a doubled quote closes and reopens: same state after both
        }
        else if (c == '\'' || c == '"' || c == '`')
            ioQuote = c;
        else if (c == '?')
            return i;
    }
    return std::string_view::npos;
}

bool HoldsNul(std::span<const SqlValue> inValues)
{
    for (const SqlValue& value : inValues)
        if (const std::string* text = value.GetText(); text != nullptr && text->find('\0') != std::string::npos)
            return true;
    return false;
}

// The files this process's connections hold open (device and inode: one file under any name), with
// how many hold each. A fixed table without allocation or destructor: an instance may close its
// connections while the process (or the plug-in's module) ends, after the static objects are gone.
// Connections beyond the table are counted apart, and every file then counts as held.
struct HeldFile
{
    dev_t mDevice = 0;
    ino_t mInode = 0;
    int mHolders = 0;
};

struct HeldFiles
{
    std::mutex mMutex;
    std::array<HeldFile, 64> mFiles{};
    int mUntracked = 0;

    HeldFile* Find(dev_t inDevice, ino_t inInode)
    {
        for (HeldFile& file : mFiles)
            if (file.mHolders > 0 && file.mDevice == inDevice && file.mInode == inInode)
                return &file;
        return nullptr;
    }
};

constinit HeldFiles gHeldFiles;

// A file this process may read but not write (its rights, or a read-only disk).
bool IsReadOnlyFile(const std::string& inPath)
{
    return ::faccessat(AT_FDCWD, inPath.c_str(), R_OK, AT_EACCESS) == 0 &&
           ::faccessat(AT_FDCWD, inPath.c_str(), W_OK, AT_EACCESS) != 0;
}

bool HasLogBeside(const std::string& inPath)
{
    struct stat status
    {
    };
    return ::lstat((inPath + "-wal").c_str(), &status) == 0 || ::lstat((inPath + "-shm").c_str(), &status) == 0;
}

// A few pages more than SQLite writes at once.
constexpr uint64_t kRoomNeeded = 4 * 1024 * 1024;

} // namespace

bool LeavesNoRoom(const std::string& inDatabasePath) noexcept
{
    const std::string folder = std::filesystem::path(inDatabasePath).parent_path().string();
    struct statvfs disk
    {
    };
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) == 0 &&
        static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize < kRoomNeeded)
        return true;
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    for (const char* suffix : {"", "-wal"})
    {
        struct stat status
        {
        };
        if (::stat((inDatabasePath + suffix).c_str(), &status) == 0 &&
            static_cast<uint64_t>(status.st_size) + 65536 >= static_cast<uint64_t>(limit.rlim_cur))
            return true;
    }
    return false;
}

DatabaseFilesGuard::DatabaseFilesGuard() : mLock(gHeldFiles.mMutex) {}

bool DatabaseFilesGuard::IsOpenHere(const std::string& inPath) const
{
    struct stat status
    {
    };
    if (::stat(inPath.c_str(), &status) != 0)
        return false;
    return gHeldFiles.mUntracked > 0 || gHeldFiles.Find(status.st_dev, status.st_ino) != nullptr;
}

DatabaseTrouble ClassifyDatabaseFailure(int32_t inCode, int32_t inSystemError) noexcept
{
    switch (inCode & 0xff)
    {
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return DatabaseTrouble::kDamaged;
    case kSqliteFull:
        return DatabaseTrouble::kOutOfSpace;
    case kSqliteIoError:
    case kSqliteCantOpen:
        // A write that found no room, or a file past its size limit, as a full disk tells it.
        return inSystemError == ENOSPC || inSystemError == EDQUOT || inSystemError == EFBIG
                   ? DatabaseTrouble::kOutOfSpace
                   : DatabaseTrouble::kNone;
    default:
        return DatabaseTrouble::kNone;
    }
}

std::string MakeFileUri(std::string_view inPath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    uri.reserve(uri.size() + inPath.size());
    for (const char c : inPath)
    {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/')
            uri += c;
        else
        {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xf];
        }
    }
    return uri;
}

std::string SqlValue::Render() const
{
    if (const int64_t* number = GetInteger())
        return std::to_string(*number);
    if (const std::string* text = GetText())
        return "'" + EscapeSqlString(*text) + "'";
    return "NULL";
}

std::string RenderSql(std::string_view inTemplate, std::span<const SqlValue> inValues)
{
    std::string rendered;
    rendered.reserve(inTemplate.size());
    char quote = 0;
    size_t from = 0;
    for (const SqlValue& value : inValues)
    {
        const size_t mark = FindPlaceholder(inTemplate, from, quote);
        if (mark == std::string_view::npos)
            break;
        rendered.append(inTemplate.substr(from, mark - from));
        rendered += value.Render();
        from = mark + 1;
    }
    rendered.append(inTemplate.substr(from));
    return rendered;
}

std::string SqlClause::Render() const
{
    return RenderSql(mText, mValues);
}

std::string EscapeLikeWildcards(std::string_view inText)
{
    std::string escaped;
    escaped.reserve(inText.size());
    for (const char c : inText)
    {
        if (c == '%' || c == '_' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string EscapeSqlString(std::string_view inText)
{
    std::string escaped;
    escaped.reserve(inText.size() + 2);
    for (const char c : inText)
    {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

std::string QuoteSqlIdentifier(std::string_view inName)
{
    std::string quoted = "\"";
    for (const char c : inName)
    {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

int ReadSingleText(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 1)
        *static_cast<std::string*>(ioContext) = inTexts[0] != nullptr ? inTexts[0] : "";
    return 0;
}

int CollectRowTexts(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    auto& rows = *static_cast<RowTexts*>(ioContext);
    if (rows.mColumns < 0)
        rows.mColumns = inColumns;
    for (int i = 0; i < rows.mColumns && i < inColumns; ++i)
        if (inTexts[i] != nullptr)
            rows.mTexts.emplace_back(inTexts[i]);
    return 0;
}

int ReadSingleNumber(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns != 1)
        return 0;
    *static_cast<uint64_t*>(ioContext) =
        inTexts[0] != nullptr ? WholeNumber<uint64_t>::Value(inTexts[0]).value_or(0) : 0;
    return 0;
}

int CollectFirstColumn(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns > 0)
        static_cast<std::vector<std::string>*>(ioContext)->emplace_back(inTexts[0] != nullptr ? inTexts[0] : "");
    return 0;
}

// The library's functions this class needs, looked up by name; all must be found.
struct Database::Api
{
    using Destructor = void (*)(void*);

    int (*close)(sqlite3*) = nullptr;
    int (*open)(const char*, sqlite3**) = nullptr;
    int (*open_v2)(const char*, sqlite3**, int, const char*) = nullptr;
    int (*busy_timeout)(sqlite3*, int) = nullptr;
    int (*exec)(sqlite3*, const char*, RowCallback, void*, char**) = nullptr;
    void (*free)(void*) = nullptr;
    int (*wal_checkpoint_v2)(sqlite3*, const char*, int, int*, int*) = nullptr;
    const char* (*errmsg)(sqlite3*) = nullptr;
    int (*prepare)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
    int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
    int (*bind_blob)(sqlite3_stmt*, int, const void*, int, Destructor) = nullptr;
    int (*step)(sqlite3_stmt*) = nullptr;
    int (*finalize)(sqlite3_stmt*) = nullptr;
    int (*column_bytes)(sqlite3_stmt*, int) = nullptr;
    const void* (*column_blob)(sqlite3_stmt*, int) = nullptr;
    int (*bind_parameter_count)(sqlite3_stmt*) = nullptr;
    int (*bind_text)(sqlite3_stmt*, int, const char*, int, Destructor) = nullptr;
    int (*bind_int64)(sqlite3_stmt*, int, int64_t) = nullptr;
    int (*bind_null)(sqlite3_stmt*, int) = nullptr;
    int (*column_count)(sqlite3_stmt*) = nullptr;
    const unsigned char* (*column_text)(sqlite3_stmt*, int) = nullptr;
    const char* (*column_name)(sqlite3_stmt*, int) = nullptr;
    int (*reset)(sqlite3_stmt*) = nullptr;
    int (*clear_bindings)(sqlite3_stmt*) = nullptr;
    // Optional: without it a long query cannot be stopped from another thread, only finished.
    void (*interrupt)(sqlite3*) = nullptr;
    // Optional as well: only the variable limit's check uses it.
    int (*limit)(sqlite3*, int, int) = nullptr;
    // Optional: without it a bounded statement runs to its end.
    void (*progress_handler)(sqlite3*, int, int (*)(void*), void*) = nullptr;
    // Optional: without them a file opened read-only by the system is taken as writable, and a
    // failed write's reason is not told apart from other input and output errors.
    int (*db_readonly)(sqlite3*, const char*) = nullptr;
    int (*system_errno)(sqlite3*) = nullptr;
    // Optional: without it a writer waits as the library's time-out has it, and a long transaction
    // of another connection lets it in only by chance.
    int (*busy_handler)(sqlite3*, int (*)(void*, int), void*) = nullptr;

    // Looks every function up in order; false at the first one missing (the optional ones aside).
    bool Resolve(DynamicLibrary& ioLibrary)
    {
        return Find(ioLibrary, close, "sqlite3_close") && Find(ioLibrary, open, "sqlite3_open") &&
               Find(ioLibrary, open_v2, "sqlite3_open_v2") && Find(ioLibrary, busy_timeout, "sqlite3_busy_timeout") &&
               Find(ioLibrary, exec, "sqlite3_exec") && Find(ioLibrary, free, "sqlite3_free") &&
               Find(ioLibrary, wal_checkpoint_v2, "sqlite3_wal_checkpoint_v2") &&
               Find(ioLibrary, errmsg, "sqlite3_errmsg") && Find(ioLibrary, prepare, "sqlite3_prepare") &&
               Find(ioLibrary, prepare_v2, "sqlite3_prepare_v2") && Find(ioLibrary, bind_blob, "sqlite3_bind_blob") &&
               Find(ioLibrary, step, "sqlite3_step") && Find(ioLibrary, finalize, "sqlite3_finalize") &&
               Find(ioLibrary, column_bytes, "sqlite3_column_bytes") &&
               Find(ioLibrary, column_blob, "sqlite3_column_blob") &&
               Find(ioLibrary, bind_parameter_count, "sqlite3_bind_parameter_count") &&
               Find(ioLibrary, bind_text, "sqlite3_bind_text") && Find(ioLibrary, bind_int64, "sqlite3_bind_int64") &&
               Find(ioLibrary, bind_null, "sqlite3_bind_null") &&
               Find(ioLibrary, column_count, "sqlite3_column_count") &&
               Find(ioLibrary, column_text, "sqlite3_column_text") &&
               Find(ioLibrary, column_name, "sqlite3_column_name") && Find(ioLibrary, reset, "sqlite3_reset") &&
               Find(ioLibrary, clear_bindings, "sqlite3_clear_bindings") &&
               (Find(ioLibrary, interrupt, "sqlite3_interrupt") || true) &&
               (Find(ioLibrary, limit, "sqlite3_limit") || true) &&
               (Find(ioLibrary, progress_handler, "sqlite3_progress_handler") || true) &&
               (Find(ioLibrary, db_readonly, "sqlite3_db_readonly") || true) &&
               (Find(ioLibrary, system_errno, "sqlite3_system_errno") || true) &&
               (Find(ioLibrary, busy_handler, "sqlite3_busy_handler") || true);
    }

private:
    template <class Function> static bool Find(DynamicLibrary& ioLibrary, Function*& outFunction, const char* inName)
    {
        outFunction = reinterpret_cast<Function*>(ioLibrary.GetFunction(inName));
        return outFunction != nullptr;
    }
};

Database::Database(std::string inPath, int32_t inBusyTimeoutMs, std::string inLibraryPath)
    : mApi(std::make_unique<Api>()),
      mPath(std::move(inPath)),
      mBusyTimeoutMs(inBusyTimeoutMs),
      mLibraryPath(std::move(inLibraryPath))
{
    mOpener.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (!LoadLibrary(mLibraryPath))
    {
        Publish();
        return;
    }
    ChooseOpening(DatabaseAccess::kReadWrite, false);
    openDatabase();
    Publish();
}

Database::Database(std::string inPath, int32_t inBusyTimeoutMs, Deferred, std::string inLibraryPath)
    : mApi(std::make_unique<Api>()),
      mPath(std::move(inPath)),
      mBusyTimeoutMs(inBusyTimeoutMs),
      mLibraryPath(std::move(inLibraryPath))
{
}

bool Database::LoadLibrary(const std::string& inLibraryPath)
{
    const std::string& sqlite_lib_path = inLibraryPath;
    // A bare soname is searched by the loader; a path must name a file.
    if (sqlite_lib_path.find('/') != std::string::npos)
    {
        std::error_code error;
        if (!std::filesystem::exists(sqlite_lib_path, error))
        {
            VLOG(kCategory, CLog::kError, "Failed to find sqlite dynamic library ", sqlite_lib_path);
            return false;
        }
    }
    bool loadLibrarySuccess = false;
    VLOG_CONDITION(loadLibrarySuccess = mSharedSQLite.Load(sqlite_lib_path, false), kCategory,
                   "Failed to load sqlite dynamic library from ", sqlite_lib_path);
    if (!loadLibrarySuccess)
        return false;
    if (!mApi->Resolve(mSharedSQLite))
    {
        VLOG(kCategory, CLog::kError, "Failed to load sqlite functions");
        return false;
    }
    mLoaded = true;
    return true;
}

void Database::ChooseOpening(DatabaseAccess inAccess, bool inImmutable)
{
    mAccess = inAccess;
    if (inAccess == DatabaseAccess::kReadWrite)
    {
        mOpenName = mPath;
        mOpenFlags = kOpenReadWrite | kOpenCreate;
        return;
    }
    // A URI, so that no "-journal", "-wal" or "-shm" file is ever made beside a read-only file.
    mOpenName = MakeFileUri(mPath) + (inImmutable ? "?immutable=1" : "?mode=ro");
    mOpenFlags = kOpenReadOnly | kOpenUri;
}

void Database::Open(DatabaseAccess inAccess)
{
    mOpener.store(std::this_thread::get_id(), std::memory_order_relaxed);
    if (IsPublished() || mDefaultConnection != nullptr)
        throw std::logic_error("The database is open already");
    if (!mLoaded && !LoadLibrary(mLibraryPath))
        return;
    mTrouble.store(DatabaseTrouble::kNone, std::memory_order_relaxed);
    ChooseOpening(inAccess, false);
    if (inAccess == DatabaseAccess::kReadWrite)
    {
        openDatabase();
        return;
    }
    OpenConnection(mPath, &mDefaultConnection, mBusyTimeoutMs);
    // SQLite shares a file read-only through its "-shm" beside it; without one (a clean close removes
    // it) and no right to make it, only the immutable form reads the file.
    std::string ignored;
    if (const int32_t probe =
            RunOnce(mDefaultConnection, "SELECT COUNT(*) FROM sqlite_master", {}, nullptr, nullptr, ignored);
        (probe & 0xff) == kSqliteReadOnly || (probe & 0xff) == kSqliteCantOpen)
    {
        Close();
        ChooseOpening(DatabaseAccess::kReadOnly, true);
        OpenConnection(mPath, &mDefaultConnection, mBusyTimeoutMs);
    }
    execute(kCacheSizePragma);
}

void Database::Close()
{
    if (!mLoaded)
        return;
    std::lock_guard transactionsLock(mTransactionsMutex);
    std::lock_guard connectionsLock(mConnectionsMutex);
    mTransactions.clear();
    if (mDefaultConnection != nullptr)
    {
        DropCachedStatements(mDefaultConnection);
        CloseConnection(std::exchange(mDefaultConnection, nullptr));
    }
    for (auto& [thread, connection] : mThreadConnections)
        if (connection != nullptr)
        {
            DropCachedStatements(connection);
            CloseConnection(std::exchange(connection, nullptr));
        }
    mThreadConnections.clear();
}

void Database::Publish()
{
    mPublished.store(true, std::memory_order_release);
}

void Database::NoteTrouble(int32_t inCode, sqlite3* inConnection) noexcept
{
    const int32_t systemError =
        mApi->system_errno != nullptr && inConnection != nullptr ? mApi->system_errno(inConnection) : 0;
    DatabaseTrouble trouble = ClassifyDatabaseFailure(inCode, systemError);
    // The library keeps the errno of its last system call, which a clean-up after the failed write
    // may have replaced: a write error is taken as a full disk when the disk, or the size a file may
    // have, leaves no room for the file and its log.
    if (trouble == DatabaseTrouble::kNone && (inCode & 0xff) == kSqliteIoError && LeavesNoRoom(mPath))
        trouble = DatabaseTrouble::kOutOfSpace;
    if (trouble == DatabaseTrouble::kNone)
        return;
    DatabaseTrouble none = DatabaseTrouble::kNone;
    mTrouble.compare_exchange_strong(none, trouble, std::memory_order_relaxed);
}

Database::~Database()
{
    if (!mLoaded)
        return;
    if (mDefaultConnection != nullptr)
    {
        DropCachedStatements(mDefaultConnection);
        CloseConnection(mDefaultConnection);
    }
    for (const auto& [thread, connection] : mThreadConnections)
        if (connection != nullptr)
        {
            DropCachedStatements(connection);
            CloseConnection(connection);
        }
}

sqlite3_stmt* Database::TakeCachedStatement(sqlite3* inConnection, std::string_view inSql, CachedStatement*& outEntry)
{
    outEntry = nullptr;
    std::lock_guard lock(mStatementsMutex);
    const auto cache = mStatements.find(inConnection);
    if (cache == mStatements.end())
        return nullptr;
    const auto found = cache->second.mEntries.find(inSql);
    if (found == cache->second.mEntries.end())
        return nullptr;
    outEntry = &found->second;
    ++outEntry->mHolders;
    cache->second.mUses.splice(cache->second.mUses.end(), cache->second.mUses, outEntry->mUse);
    return std::exchange(outEntry->mStatement, nullptr);
}

void Database::KeepStatement(sqlite3* inConnection, std::string_view inSql, sqlite3_stmt* inStatement,
                             CachedStatement* inEntry)
{
    std::lock_guard lock(mStatementsMutex);
    const auto keepIn = [&](CachedStatement& ioEntry)
    {
        if (inStatement == nullptr)
            return;
        // A second copy (the text ran twice at once) is not kept.
        if (ioEntry.mStatement != nullptr)
            mApi->finalize(inStatement);
        else
            ioEntry.mStatement = inStatement;
    };
    if (inEntry != nullptr)
    {
        --inEntry->mHolders;
        keepIn(*inEntry);
        return;
    }
    if (inStatement == nullptr)
        return;
    StatementCache& cache = mStatements[inConnection];
    const auto [entry, added] = cache.mEntries.try_emplace(std::string(inSql));
    keepIn(entry->second);
    if (!added)
        return;
    entry->second.mUse = cache.mUses.insert(cache.mUses.end(), &entry->first);
    if (cache.mEntries.size() <= kMaxCachedStatements)
        return;
    // The least recently used entry that no run holds goes.
    for (auto use = cache.mUses.begin(); use != cache.mUses.end(); ++use)
    {
        const auto oldest = cache.mEntries.find(**use);
        if (oldest == entry || oldest->second.mHolders != 0)
            continue;
        if (oldest->second.mStatement != nullptr)
            mApi->finalize(oldest->second.mStatement);
        cache.mUses.erase(use);
        cache.mEntries.erase(oldest);
        return;
    }
}

void Database::ReleaseKeptStatements()
{
    // Another thread's own connection takes no lock: its statements are not this thread's to touch.
    std::lock_guard connectionsLock(mConnectionsMutex);
    std::lock_guard lock(mStatementsMutex);
    for (auto& [connection, cache] : mStatements)
    {
        const bool foreign =
            std::any_of(mThreadConnections.begin(), mThreadConnections.end(),
                        [&, held = connection](const auto& inOwned)
                        { return inOwned.second == held && !pthread_equal(inOwned.first, pthread_self()); });
        if (foreign)
            continue;
        for (auto entry = cache.mEntries.begin(); entry != cache.mEntries.end();)
        {
            if (entry->second.mStatement != nullptr)
                mApi->finalize(std::exchange(entry->second.mStatement, nullptr));
            if (entry->second.mHolders != 0)
            {
                ++entry;
                continue;
            }
            cache.mUses.erase(entry->second.mUse);
            entry = cache.mEntries.erase(entry);
        }
    }
}

void Database::DropCachedStatements(sqlite3* inConnection)
{
    std::lock_guard lock(mStatementsMutex);
    const auto cache = mStatements.find(inConnection);
    if (cache == mStatements.end())
        return;
    for (const auto& [text, kept] : cache->second.mEntries)
        if (kept.mStatement != nullptr)
            mApi->finalize(kept.mStatement);
    mStatements.erase(cache);
}

void Database::openDatabase()
{
    if (!mLoaded)
        return;
    VLOG(kCategory, CLog::kNotice, "openDatabase");
    // Read through SQLite's log, a read-only file gets a "-wal" and a "-shm" beside it with its own
    // read-only rights, which stay and keep it from being written once its rights are given back.
    // Without a log beside it the file holds every commit: it is read as it is and nothing is made.
    if (IsReadOnlyFile(mPath) && !HasLogBeside(mPath))
        ChooseOpening(DatabaseAccess::kReadOnly, true);
    OpenConnection(mPath, &mDefaultConnection, mBusyTimeoutMs);
    // A file the system lets us read only opens read-only all the same: it is treated as such.
    if (mAccess == DatabaseAccess::kReadOnly ||
        (mApi->db_readonly != nullptr && mApi->db_readonly(mDefaultConnection, "main") == 1))
    {
        VLOG(kCategory, CLog::kWarning, "The database ", mPath, " can only be read");
        mAccess = DatabaseAccess::kReadOnly;
        execute(kCacheSizePragma);
        return;
    }

    std::string mode;
    if (execute("PRAGMA journal_mode", ReadSingleText, &mode) == 0 && mode != "wal" && mode != "WAL")
    {
        std::string newMode;
        execute("PRAGMA journal_mode=WAL", ReadSingleText, &newMode);
        // Readers on the message thread must not wait for the population's writes.
        if (newMode != "wal")
            VLOG(kCategory, CLog::kWarning, "The database could not switch to WAL, its journal stays ", newMode);
    }
    execute(kCacheSizePragma);
}

void Database::CloseConnection(sqlite3* inConnection)
{
    std::lock_guard lock(gHeldFiles.mMutex);
    // A connection that refuses to close keeps its descriptors, and its place.
    if (mApi->close(inConnection) != kSqliteOk)
        return;
    const auto held = mHeldFiles.find(inConnection);
    if (held == mHeldFiles.end())
        return;
    if (!held->second)
        --gHeldFiles.mUntracked;
    else if (HeldFile* file = gHeldFiles.Find(held->second->first, held->second->second); file != nullptr)
        --file->mHolders;
    mHeldFiles.erase(held);
}

void Database::OpenConnection(const std::string& inPath, sqlite3** outHandle, int32_t inBusyTimeoutMs, bool inOwnThread)
{
    sqlite3* handle = nullptr;
    std::unique_lock filesLock(gHeldFiles.mMutex);
    // A connection of one thread needs no lock of its own: the library's took one per call, per row
    // and column a tenth of the browser's result statement at a million presets. Stopping its
    // statement from another thread (InterruptThread) is made for that mode.
    const int result =
        mApi->open_v2(mOpenName.c_str(), &handle, mOpenFlags | (inOwnThread ? kOpenNoMutex : 0), nullptr);
    if (result != kSqliteOk)
    {
        const char* message = handle != nullptr ? mApi->errmsg(handle) : nullptr;
        const std::string text =
            "Failed to open/create database : " + inPath + " : " + (message != nullptr ? message : "out of memory");
        const int32_t systemError = handle != nullptr && mApi->system_errno != nullptr ? mApi->system_errno(handle) : 0;
        // The library hands out a handle even when opening fails; it must still be closed.
        if (handle != nullptr)
            mApi->close(handle);
        *outHandle = nullptr;
        throw DatabaseError(text, result, systemError);
    }
    // SQLite opened the file (creating it when missing) and keeps its descriptor until the close.
    if (struct stat status{}; ::stat(inPath.c_str(), &status) == 0)
    {
        HeldFile* file = gHeldFiles.Find(status.st_dev, status.st_ino);
        for (size_t i = 0; file == nullptr && i < gHeldFiles.mFiles.size(); ++i)
            if (gHeldFiles.mFiles[i].mHolders == 0)
                file = &(gHeldFiles.mFiles[i] = HeldFile{status.st_dev, status.st_ino, 0});
        if (file != nullptr)
        {
            ++file->mHolders;
            mHeldFiles[handle] = std::pair{status.st_dev, status.st_ino};
        }
        else
        {
            ++gHeldFiles.mUntracked;
            mHeldFiles[handle] = std::nullopt;
        }
    }
    filesLock.unlock();
    *outHandle = handle;
    // The member already holds the timeout; threads opening their connections only read it.
    if (mApi->busy_handler != nullptr)
        mApi->busy_handler(handle, WaitForTheWriteLock, &mBusyTimeoutMs);
    else
        mApi->busy_timeout(handle, inBusyTimeoutMs);
    // Pages are read through a mapping of the file, which every connection of every instance in the
    // process shares, rather than copied into each connection's own cache.
    mApi->exec(handle, kMappedSizePragma, nullptr, nullptr, nullptr);
    // Every instance's start commits to the file a few times: each flush was a wait of its own.
    mApi->exec(handle, kSynchronousPragma, nullptr, nullptr, nullptr);
}

bool Database::LimitBoundValues(int32_t inLimit)
{
    constexpr int kVariableNumberLimit = 9;
    sqlite3* connection = IsLoaded() ? SelectConnection() : nullptr;
    if (connection == nullptr || mApi->limit == nullptr)
        return false;
    mApi->limit(connection, kVariableNumberLimit, inLimit);
    return true;
}

sqlite3* Database::SelectConnection()
{
    std::lock_guard lock(mConnectionsMutex);
    const auto found = mThreadConnections.find(pthread_self());
    return found != mThreadConnections.end() && found->second != nullptr ? found->second : mDefaultConnection;
}

int32_t Database::execute(std::string_view inSql, RowCallback inCallback, void* ioContext)
{
    return execute(inSql, std::span<const SqlValue>(), inCallback, ioContext);
}

int32_t Database::execute(std::string_view inSql, std::span<const SqlValue> inValues, RowCallback inCallback,
                          void* ioContext)
{
    if (!IsLoaded())
        return kDatabaseNotLoaded;
    // Every statement with its values (names, tags, the user's texts): a developer's trace, never
    // a notice that a log file set for notices would fill with.
    VLOG(kCategory, CLog::kDebug, "[execute] ", RenderSql(inSql, inValues));
    // The library reads a text only up to a NUL: such a value would be stored cut short.
    if (HoldsNul(inValues))
        return LogFailure(kSqliteMisuse, "a text value holds a NUL byte", inSql, inValues);

    int32_t result = 1;
    std::string message;
    int run = 0;
    try
    {
        result = RunOnce(SelectConnection(), inSql, inValues, inCallback, ioContext, message);
        while (result == kSqliteBusy && run < kMaxReruns)
        {
            ++run;
            std::this_thread::sleep_for(kRerunDelay);
            message.clear();
            result = RunOnce(SelectConnection(), inSql, inValues, inCallback, ioContext, message);
        }
    }
    catch (...)
    {
        VLOG(kCategory, CLog::kNotice, "[execute] PREVIOUS CMD THROW");
        result = run == 0 ? 1 : kSqliteBusy;
    }
    if (result == kSqliteOk)
        return kSqliteOk;
    NoteTrouble(result, SelectConnection());
    return LogFailure(result, message.empty() ? "Unknown sqlite error" : message, inSql, inValues);
}

namespace {

// SQLite asks every so many steps of its program whether to go on.
constexpr int kStepsPerProgressCall = 1000;

int CountDownSteps(void* ioCallsLeft)
{
    int64_t& left = *static_cast<int64_t*>(ioCallsLeft);
    return --left < 0 ? 1 : 0;
}

} // namespace

int32_t Database::executeBounded(const SqlClause& inClause, int64_t inMostSteps, RowCallback inCallback,
                                 void* ioContext)
{
    if (!IsLoaded())
        return kDatabaseNotLoaded;
    sqlite3* connection = SelectConnection();
    if (mApi->progress_handler == nullptr || connection == nullptr)
        return execute(inClause, inCallback, ioContext);
    int64_t callsLeft = std::max<int64_t>(inMostSteps / kStepsPerProgressCall, 1);
    mApi->progress_handler(connection, kStepsPerProgressCall, &CountDownSteps, &callsLeft);
    struct Unbound
    {
        Api& mApi;
        sqlite3* mConnection;
        ~Unbound() { mApi.progress_handler(mConnection, 0, nullptr, nullptr); }
    } unbound{*mApi, connection};
    return execute(inClause, inCallback, ioContext);
}

int32_t Database::LogFailure(int32_t inCode, const std::string& inMessage, std::string_view inSql,
                             std::span<const SqlValue> inValues)
{
    // Stopped on purpose (InterruptThread, or a bounded statement's steps ran out): nothing went wrong.
    if (inCode == kSqliteInterrupt)
    {
        VLOG(kCategory, CLog::kDebug, "[execute] query interrupted: ", RenderSql(inSql, inValues));
        return inCode;
    }
    // The statement as written: its values (a user's preset names, paths) stay in the debug line
    // that announced it.
    VLOG(kCategory, CLog::kError, "[execute] query failed with error code ", inCode, " (", inMessage, "): ", inSql);
    return inCode;
}

int32_t Database::RunOnce(sqlite3* inConnection, std::string_view inSql, std::span<const SqlValue> inValues,
                          RowCallback inCallback, void* ioContext, std::string& outError)
{
    if (inSql.size() > static_cast<size_t>(INT_MAX))
    {
        outError = "statement too long";
        return kSqliteMisuse;
    }
    auto keepError = [&](int inResult)
    {
        const char* message = mApi->errmsg(inConnection);
        outError = message != nullptr ? message : "";
        return inResult;
    };

    const char* next = inSql.data();
    const char* const end = inSql.data() + inSql.size();
    size_t valueIndex = 0;
    std::vector<char*> texts;
    std::vector<char*> names;
    bool first = true;
    while (next < end)
    {
        // The statement is finalized on every path out of this block but a completed run of a text of
        // one statement, which keeps it for the next run of the same text.
        struct Finalizer
        {
            Database& mDatabase;
            sqlite3* mConnection;
            std::string_view mSql;
            sqlite3_stmt* mStatement = nullptr;
            CachedStatement* mEntry = nullptr;
            bool mCompleted = false;
            ~Finalizer()
            {
                if (!mCompleted && mStatement != nullptr)
                    mDatabase.mApi->finalize(std::exchange(mStatement, nullptr));
                if (mCompleted || mEntry != nullptr)
                    mDatabase.KeepStatement(mConnection, mSql, mStatement, mEntry);
            }
        } finalizer{*this, inConnection, inSql};

        // A text of one statement that ran before runs its kept statement.
        sqlite3_stmt* statement = first ? TakeCachedStatement(inConnection, inSql, finalizer.mEntry) : nullptr;
        bool keep = finalizer.mEntry != nullptr;
        if (statement != nullptr)
            next = end;
        else
        {
            const char* tail = nullptr;
            const int prepared = mApi->prepare_v2(inConnection, next, static_cast<int>(end - next), &statement, &tail);
            if (prepared != kSqliteOk)
                return keepError(prepared);
            next = tail != nullptr && tail > next ? tail : end;
            keep = keep || (first && statement != nullptr && inSql.size() <= kMaxCachedText && OnlyBlanks(next, end));
        }
        finalizer.mStatement = statement;
        first = false;
        if (statement == nullptr)
            continue; // blanks or a comment

        const int parameters = mApi->bind_parameter_count(statement);
        for (int index = 1; index <= parameters; ++index, ++valueIndex)
        {
            if (valueIndex >= inValues.size())
            {
                outError = "fewer values than placeholders";
                return kSqliteMisuse;
            }
            const SqlValue& value = inValues[valueIndex];
            int bound = kSqliteOk;
            if (const int64_t* number = value.GetInteger())
                bound = mApi->bind_int64(statement, index, *number);
            else if (const std::string* text = value.GetText())
            {
                if (text->size() > static_cast<size_t>(INT_MAX))
                {
                    outError = "text value too long";
                    return kSqliteMisuse;
                }
                // The values outlive the statement: no copy needed (a null destructor).
                bound = mApi->bind_text(statement, index, text->data(), static_cast<int>(text->size()), nullptr);
            }
            else
                bound = mApi->bind_null(statement, index);
            if (bound != kSqliteOk)
                return keepError(bound);
        }

        // The columns and their names are read once a run, at its first row: a statement is prepared
        // again, if at all, only within its first step. Each call takes the connection's lock, which
        // per row and column was a tenth of the result list's time at a million presets.
        int columns = -1;
        for (;;)
        {
            const int stepped = mApi->step(statement);
            if (stepped == kSqliteDone)
                break;
            if (stepped != kSqliteRow)
                return keepError(stepped);
            if (inCallback == nullptr)
                continue;
            if (columns < 0)
            {
                columns = mApi->column_count(statement);
                texts.assign(static_cast<size_t>(columns), nullptr);
                names.assign(static_cast<size_t>(columns), nullptr);
                for (int column = 0; column < columns; ++column)
                    names[static_cast<size_t>(column)] = const_cast<char*>(mApi->column_name(statement, column));
            }
            for (int column = 0; column < columns; ++column)
                texts[static_cast<size_t>(column)] =
                    const_cast<char*>(reinterpret_cast<const char*>(mApi->column_text(statement, column)));
            if (inCallback(ioContext, columns, texts.data(), names.data()) != 0)
            {
                outError = "query aborted";
                return kSqliteAbort;
            }
        }
        if (keep)
        {
            // Reset, the statement holds no lock; without bindings, no pointer into the values.
            mApi->reset(statement);
            mApi->clear_bindings(statement);
            finalizer.mCompleted = true;
        }
    }
    if (valueIndex != inValues.size())
    {
        outError = "more values than placeholders";
        return kSqliteMisuse;
    }
    return kSqliteOk;
}

int32_t Database::GetUserVersion()
{
    std::string text;
    execute("PRAGMA user_version", ReadSingleText, &text);
    // SQLite answers the pragma with an integer; 0 when it answers nothing.
    // As atoi reads it: nothing read is 0.
    return CNumber<int32_t>::Ato(text);
}

void Database::SetUserVersion(int32_t inVersion)
{
    execute("PRAGMA user_version = " + std::to_string(inVersion));
}

bool Database::EmptyDatabase()
{
    if (!IsLoaded())
        return false;
    VLOG(kCategory, CLog::kNotice, "EmptyDatabase");
    ScopedTransaction transaction(*this);
    // Without a transaction of its own the drops would stay (in the caller's transaction, or one by one)
    // while the result tells the caller that nothing was emptied.
    if (!transaction.HasBegun())
    {
        VLOG(kCategory, CLog::kWarning, "Database was not cleaned correctly.");
        return false;
    }

    for (const std::string_view kind : {std::string_view("index"), std::string_view("table")})
    {
        std::vector<std::string> names;
        execute("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY rootpage DESC",
                {SqlValue(kind)}, CollectFirstColumn, &names);
        const std::string drop = kind == "index" ? "DROP INDEX " : "DROP TABLE ";
        for (const std::string& name : names)
        {
            // The names come from the file: quoted, a name cannot become SQL.
            const std::string statement = drop + QuoteSqlIdentifier(name);
            VLOG(kCategory, CLog::kDebug, statement);
            execute(statement);
        }
    }

    const bool committed = transaction.Commit();
    if (!committed)
        VLOG(kCategory, CLog::kWarning, "Database was not cleaned correctly.");
    execute("VACUUM");
    return committed;
}

void Database::Checkpoint(uint8_t inMode)
{
    if (!IsLoaded() || IsReadOnly())
        return;
    int logFrames = 0;
    int checkpointedFrames = 0;
    mApi->wal_checkpoint_v2(SelectConnection(), nullptr, inMode, &logFrames, &checkpointedFrames);
}

void Database::OpenThreadConnection()
{
    // Before the file is published a thread has nothing to open: its statements fail quietly.
    if (!IsLoaded())
        return;
    {
        std::lock_guard lock(mConnectionsMutex);
        const auto found = mThreadConnections.find(pthread_self());
        if (found != mThreadConnections.end() && found->second != nullptr)
            return;
    }
    sqlite3* connection = nullptr;
    OpenConnection(mPath, &connection, mBusyTimeoutMs, true);
    mApi->exec(connection, kCacheSizePragma, nullptr, nullptr, nullptr);
    std::lock_guard lock(mConnectionsMutex);
    mThreadConnections[pthread_self()] = connection;
}

bool Database::InterruptThread(pthread_t inThread)
{
    if (!IsLoaded() || mApi->interrupt == nullptr)
        return false;
    std::lock_guard lock(mConnectionsMutex);
    const auto found = mThreadConnections.find(inThread);
    if (found == mThreadConnections.end() || found->second == nullptr)
        return false;
    mApi->interrupt(found->second);
    return true;
}

void Database::CloseThreadConnection()
{
    if (!IsLoaded())
        return;
    std::lock_guard transactionsLock(mTransactionsMutex);
    std::lock_guard connectionsLock(mConnectionsMutex);
    const auto found = mThreadConnections.find(pthread_self());
    if (found == mThreadConnections.end())
        return;
    sqlite3* connection = found->second;
    mThreadConnections.erase(found);
    if (connection == nullptr)
        return;
    // Closing rolls an open transaction back; its entry must go too, or a later connection that
    // gets the same address would count as inside a transaction.
    if (mTransactions.erase(connection) != 0)
        VLOG(kCategory, CLog::kWarning, "A thread connection was closed inside a transaction: it is rolled back.");
    DropCachedStatements(connection);
    CloseConnection(connection);
}

bool Database::BeginTransaction()
{
    if (!IsLoaded())
        return false;
    sqlite3* connection = SelectConnection();
    {
        // The entry is claimed before BEGIN runs, so two threads sharing a connection cannot both begin.
        std::lock_guard lock(mTransactionsMutex);
        if (!mTransactions.emplace(connection, true).second)
        {
            VLOG(kCategory, CLog::kError, "ScopedTransaction: could not begin a transaction on this connection.");
            return false;
        }
    }
    // IMMEDIATE takes the write lock now: a deferred transaction that must upgrade after another
    // connection wrote fails in a way no rerun can cure. No mutex is held while it waits for the
    // lock, or the writer holding the lock could not commit.
    if (execute("BEGIN IMMEDIATE") == kSqliteOk)
        return true;
    std::lock_guard lock(mTransactionsMutex);
    mTransactions.erase(connection);
    return false;
}

bool Database::Commit()
{
    if (!IsLoaded())
        return false;
    const int32_t result = execute("COMMIT");
    std::lock_guard lock(mTransactionsMutex);
    mTransactions.erase(SelectConnection());
    return result == kSqliteOk;
}

bool Database::CommitAndBegin()
{
    const int32_t committed = execute("COMMIT");
    // The population commits its batches so: the user's save waits for one batch, not for them all.
    LetAWaitingWriterIn();
    const int32_t began = execute("BEGIN IMMEDIATE");
    return committed == kSqliteOk && began == kSqliteOk;
}

void Database::Rollback()
{
    if (!IsLoaded())
        return;
    execute("ROLLBACK");
    std::lock_guard lock(mTransactionsMutex);
    mTransactions.erase(SelectConnection());
}

int32_t ExecuteRowList(Database& ioDatabase, const SqlRowList& inList, std::span<const SqlValue> inValues,
                       AfterFailedPart inAfterFailure, RowCallback inCallback, void* ioContext)
{
    const auto columns = static_cast<size_t>(std::count(inList.mRow.begin(), inList.mRow.end(), '?'));
    if (columns == 0 || columns > kMaxBoundValues || inValues.size() % columns != 0)
    {
        VLOG(kCategory, CLog::kError, "[ExecuteRowList] ", inValues.size(), " values are no list of rows of ", columns,
             " values within the limit: ", inList.mHead, inList.mRow);
        return kSqliteMisuse;
    }
    const size_t rows = inValues.size() / columns;
    const size_t rowsPerStatement = kMaxBoundValues / columns;
    int32_t firstFailure = kSqliteOk;
    std::string sql;
    for (size_t first = 0; first < rows; first += rowsPerStatement)
    {
        const size_t count = std::min(rowsPerStatement, rows - first);
        sql.assign(inList.mHead);
        sql.reserve(sql.size() + count * (inList.mRow.size() + inList.mSeparator.size()) + inList.mTail.size());
        for (size_t row = 0; row < count; ++row)
        {
            if (row > 0)
                sql += inList.mSeparator;
            sql += inList.mRow;
        }
        sql += inList.mTail;
        const int32_t result =
            ioDatabase.execute(sql, inValues.subspan(first * columns, count * columns), inCallback, ioContext);
        if (result == kSqliteOk || firstFailure != kSqliteOk)
            continue;
        firstFailure = result;
        if (inAfterFailure == AfterFailedPart::kStop)
            break;
    }
    return firstFailure;
}

bool InsertRows(Database& ioDatabase, std::string_view inHead, size_t inColumns, std::span<const SqlValue> inValues,
                AfterFailedPart inAfterFailure)
{
    std::string row = "(";
    for (size_t i = 0; i < inColumns; ++i)
        row += i == 0 ? "?" : ", ?";
    row += ")";
    const std::string head = std::string(inHead) + " VALUES ";
    return ExecuteRowList(ioDatabase, {head, row}, inValues, inAfterFailure) == kSqliteOk;
}

} // namespace Velmora::JuceVelmoraLib
