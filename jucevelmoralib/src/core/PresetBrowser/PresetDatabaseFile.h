#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <system_error>

namespace Velmora::JuceVelmoraLib {

// The preset database is an index of the preset files, never their only copy: a file that cannot
// serve is set aside and made again. These are the file-level steps of that, done before SQLite
// reads the file, and the lock under which one instance of any process does them.

// What the first bytes and the size of a database file tell, without reading any further.
enum class DatabaseFileState
{
    kMissing,      // no file: a new one is made
    kEmpty,        // zero bytes, as SQLite leaves a file it has not written yet
    kWhole,        // a header that holds together with the file's size
    kNotADatabase, // no SQLite header
    kTruncated,    // shorter than its header says
    kNotAFile,     // a folder (or a device) where the file belongs
    kUnreadable,   // the system refused to tell (the error is in the check)
};

struct DatabaseFileCheck
{
    DatabaseFileState mState = DatabaseFileState::kMissing;
    std::error_code mError;
    // Why the file cannot serve, in a few words for the log; empty when it can.
    std::string Describe() const;
};

// The header's magic, page size and (where the header vouches for it) page count against the size.
// A file a connection of this process holds open is not read (see DatabaseFilesGuard): kWhole.
DatabaseFileCheck InspectDatabaseFile(const std::string& inPath);

// Renames the file to "<name>.damaged-YYYY-MM-DD" (then "-2", "-3"... for a name taken) in its
// folder, its write-ahead log with it ("<new name>-wal"), and removes its shared-memory index,
// which describes the old file. The new path; "" and the error when the file could not be moved.
// Of the copies so kept, only the kKeptDamagedCopies newest stay (RemoveOldDamagedCopies).
std::string SetDatabaseFileAside(const std::string& inPath, std::error_code& outError);

// A file damaged at every start (a failing disk, a folder that another program keeps writing) must
// not fill the user's folder with copies of a file that can be as large as the library's index: the
// last three rebuilds' files are enough to compare or hand to support.
inline constexpr size_t kKeptDamagedCopies = 3;
// Removes the copies "<name>.damaged-<date>[-<n>]" of the database at inPath (with their logs) but
// the inKeep newest, by their date and number. Only files of that form are touched.
void RemoveOldDamagedCopies(const std::string& inPath, size_t inKeep = kKeptDamagedCopies);

// An exclusive advisory lock on "<database>.lock", held by one instance in every process at a time
// (descriptors of the same file in one process exclude each other too), released when the object
// goes or its process ends. Whoever holds it checks, repairs and fills the database.
class DatabaseFileLock
{
public:
    enum class Result
    {
        kLocked,
        kStopped,     // the stop flag was raised while waiting
        kUnavailable, // the lock file cannot be made or locked (a read-only folder): nothing to hold
    };

    DatabaseFileLock() = default;
    ~DatabaseFileLock();
    DatabaseFileLock(const DatabaseFileLock&) = delete;
    DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

    // Waits for the lock of the database at inDatabasePath, asking again every inPoll, until it is
    // had or inStop is raised. A folder in the lock file's place is moved out of the way first
    // (ClearFolderInTheWay, to "<lock>.invalid").
    Result Acquire(const std::string& inDatabasePath, const std::atomic<bool>& inStop,
                   std::chrono::milliseconds inPoll = std::chrono::milliseconds(10));
    void Release() noexcept;
    bool IsHeld() const noexcept { return mDescriptor >= 0; }
    // Why the lock is unavailable.
    const std::error_code& GetError() const noexcept { return mError; }
    // Where what held the lock file's place is kept, when a folder that held anything was set aside
    // by the last Acquire; "" otherwise.
    const std::string& GetSetAside() const noexcept { return mSetAside; }
    static std::string LockPath(const std::string& inDatabasePath) { return inDatabasePath + ".lock"; }

private:
    int mDescriptor = -1;
    std::error_code mError;
    std::string mSetAside;
};

} // namespace Velmora::JuceVelmoraLib
