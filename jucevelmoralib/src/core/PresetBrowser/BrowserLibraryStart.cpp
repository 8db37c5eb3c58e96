#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStart.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryWatch.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstanceInTheMaking.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <filesystem>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLogCategory = "database";
constexpr const char* kLibraryTitle = "Preset Library";
constexpr const char* kDatabaseUpdate = BrowserLibraryWatch::kDatabaseUpdateRow;
constexpr const char* kUpdateCounter = BrowserLibraryWatch::kUpdateCounterRow;
// Another instance that finished this recently has just filled the database.
constexpr int64_t kJustFinishedSeconds = 10;

// The task whose thread this is; none elsewhere.
thread_local BrowserLibraryStart* tTask = nullptr;

bool IsReadOnlyError(const std::error_code& inError)
{
    return inError == std::errc::permission_denied || inError == std::errc::read_only_file_system ||
           inError == std::errc::operation_not_permitted;
}

bool IsNoSpaceError(const std::error_code& inError)
{
    return inError == std::errc::no_space_on_device || inError.value() == EDQUOT;
}

// Whether this process may make and change files in the folder (its effective rights).
bool IsFolderWritable(const std::string& inFolder)
{
    return ::faccessat(AT_FDCWD, inFolder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string NoSpaceText(const std::string& inFolder)
{
    return "There is not enough space on the disk to write the preset library in " + inFolder +
           ". Free some space: the library is completed at the next start.";
}

// What the user is told of an opening; nothing for one that went as expected.
std::optional<BrowserLibraryStart::Notice> NoticeOf(const PresetBrowserModel::Opening& inOpening,
                                                    const std::string& inFolder, bool inFolderWritable)
{
    using Outcome = PresetBrowserModel::Opening::Outcome;
    switch (inOpening.mOutcome)
    {
    case Outcome::kReady:
    case Outcome::kReadOnly:
        return std::nullopt;
    case Outcome::kRebuilt:
        return BrowserLibraryStart::Notice{
            kLibraryTitle,
            "The preset database could not be read (" + inOpening.mReason +
                "): it is being rebuilt from your preset files. " +
                (inOpening.mSetAsideFolder ? "What the folder held is kept in \"" : "The damaged file is kept as \"") +
                fs::path(inOpening.mSetAside).filename().string() + "\" in " + inFolder + "."};
    case Outcome::kDamagedReadOnly:
        return BrowserLibraryStart::Notice{
            kLibraryTitle, "The preset database in " + inFolder + " cannot be read (" + inOpening.mReason +
                               (inFolderWritable ? ") and the file" : ") and the folder") +
                               " cannot be written, so it cannot be rebuilt: no preset is listed."};
    case Outcome::kNoSpace:
        return BrowserLibraryStart::Notice{kLibraryTitle, NoSpaceText(inFolder)};
    case Outcome::kUnavailable:
        return BrowserLibraryStart::Notice{kLibraryTitle, "The preset database in " + inFolder + " cannot be opened (" +
                                                              inOpening.mReason + "): no preset is listed."};
    }
    return std::nullopt;
}

} // namespace

void LogControllerException(const char* inFunction, const std::exception_ptr& inError)
{
    try
    {
        std::rethrow_exception(inError);
    }
    catch (const std::exception& error)
    {
        VLOG(kLogCategory, CLog::kError, "Exception caught in PresetBrowserController::", inFunction, ": ",
             error.what());
    }
    catch (...)
    {
        VLOG(kLogCategory, CLog::kError, "Unknown Exception caught in PresetBrowserController::", inFunction);
    }
}

void BrowserLibraryStart::Launch(std::function<void()> inBody)
{
    {
        // A release was for the task before.
        const std::lock_guard lock(mHoldMutex);
        mReleased = false;
    }
    mPopulationTask = std::async(std::launch::async,
                                 [this, body = std::move(inBody)]
                                 {
                                     // A first start copies the factory content and fills the database
                                     // meanwhile: on a busy or single core, the host's thread making the
                                     // instance goes first.
                                     LowerCurrentThreadPriority();
                                     tTask = this;
                                     WaitUntilReleased();
                                     body();
                                     tTask = nullptr;
                                 });
}

void BrowserLibraryStart::GiveWay()
{
    if (tTask != nullptr)
        tTask->WaitUntilReleased();
}

void BrowserLibraryStart::Hold(const std::atomic<bool>& inPlayed)
{
    const std::lock_guard lock(mHoldMutex);
    mPlayed = &inPlayed;
    mReleased = false;
}

void BrowserLibraryStart::Release()
{
    {
        const std::lock_guard lock(mHoldMutex);
        mPlayed = nullptr;
        mReleased = true;
    }
    mReleasedSignal.notify_all();
}

void BrowserLibraryStart::WaitUntilReleased()
{
    // The audio thread raises the flags and takes no lock: they are looked at every millisecond.
    // Each instance counts for its own limit, so a host that keeps making them delays the task no
    // longer than it keeps doing so.
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + kHoldLimit;
    std::unique_lock lock(mHoldMutex);
    for (auto now = Clock::now(); !mReleased && !mStop.load(); now = Clock::now())
    {
        const bool held = mPlayed != nullptr && !mPlayed->load(std::memory_order_relaxed) && now < limit;
        if (!held && !InstanceInTheMaking::IsAnyUnderWay(now))
            break;
        mReleasedSignal.wait_for(lock, std::chrono::milliseconds(1));
    }
    mPlayed = nullptr;
}

void BrowserLibraryStart::WaitForEnd()
{
    if (!mPopulationTask.valid())
        return;
    Release();
    mPopulationTask.wait();
}

bool BrowserLibraryStart::HasEnded(std::chrono::milliseconds inWait) const
{
    return mPopulationTask.valid() && mPopulationTask.wait_for(inWait) == std::future_status::ready;
}

void BrowserLibraryStart::TakeResult()
{
    if (mPopulationTask.valid())
        Release();
    std::future<void> task = std::move(mPopulationTask);
    try
    {
        task.get();
    }
    catch (...)
    {
        mError = std::current_exception();
    }
}

void BrowserLibraryStart::RethrowError()
{
    if (mError)
        std::rethrow_exception(std::exchange(mError, nullptr));
}

void BrowserLibraryStart::Stop()
{
    if (!mPopulationTask.valid())
        return;
    mStop.store(true);
    Release();
    mPopulationTask.wait();
    mPopulationTask = {};
}

bool BrowserLibraryStart::OpenFile(PresetBrowserModel& ioModel, DatabaseFileLock::Result inLocked,
                                   const std::error_code& inLockError, const std::string& inFolder,
                                   BrowserLibraryStatus& ioStatus)
{
    using LibraryState = BrowserLibraryStatus::State;
    PresetBrowserModel::Opening opening;
    const bool folderWritable = inLocked == DatabaseFileLock::Result::kLocked && IsFolderWritable(inFolder);
    if (inLocked == DatabaseFileLock::Result::kLocked)
        opening = ioModel.Prepare(folderWritable);
    else if (IsReadOnlyError(inLockError))
        opening = ioModel.Prepare(false);
    else
    {
        opening.mOutcome = IsNoSpaceError(inLockError) ? PresetBrowserModel::Opening::Outcome::kNoSpace
                                                       : PresetBrowserModel::Opening::Outcome::kUnavailable;
        // The file that refused is the lock, not the database.
        opening.mReason = "its lock file \"" +
                          fs::path(DatabaseFileLock::LockPath(ioModel.mDatabasePath)).filename().string() +
                          "\" cannot be used: " + inLockError.message();
    }

    using Outcome = PresetBrowserModel::Opening::Outcome;
    const bool readOnly = opening.mOutcome == Outcome::kReadOnly || opening.mOutcome == Outcome::kDamagedReadOnly;
    const bool usable = opening.mOutcome == Outcome::kReady || opening.mOutcome == Outcome::kRebuilt ||
                        opening.mOutcome == Outcome::kReadOnly;
    ioStatus.SetWritable(!readOnly);
    ioStatus.SetOnlyTheFileReadOnly(readOnly && folderWritable);
    ioStatus.SetMadeTheDatabase(opening.mLayoutMade);
    if (usable)
        ioModel.GetDatabase().Publish();
    ioStatus.SetState(opening.mOutcome == Outcome::kReadOnly ? LibraryState::kReadOnly
                      : usable                               ? LibraryState::kReady
                                                             : LibraryState::kUnavailable);
    switch (opening.mOutcome)
    {
    case Outcome::kReady:
        break;
    case Outcome::kReadOnly:
        VLOG(kLogCategory, CLog::kWarning, folderWritable ? "The preset database in " : "The preset folder ", inFolder,
             " cannot be written: the preset database is only read");
        break;
    case Outcome::kRebuilt:
        break; // the model logged it
    default:
        VLOG(kLogCategory, CLog::kError, "No preset database in ", inFolder, ": ", opening.mReason);
        break;
    }
    if (std::optional<Notice> notice = NoticeOf(opening, inFolder, folderWritable);
        notice && (opening.mOutcome != Outcome::kNoSpace || ioStatus.ClaimNoSpaceNotice()))
        ioStatus.Report(std::move(*notice));
    return usable && !readOnly;
}

BrowserLibraryStart::Notice BrowserLibraryStart::NoSpaceNotice(const std::string& inFolder)
{
    return Notice{kLibraryTitle, NoSpaceText(inFolder)};
}

BrowserLibraryStart::Notice BrowserLibraryStart::FolderSetAsideNotice(const std::string& inPath,
                                                                      const std::string& inAside,
                                                                      const std::string& inWhat)
{
    const fs::path path(inPath);
    return Notice{kLibraryTitle, "A folder was in the place of " + inWhat + " (" + path.string() +
                                     "): what it held is kept in \"" + fs::path(inAside).filename().string() +
                                     "\" in " + path.parent_path().string() + ", and the file was made again."};
}

bool BrowserLibraryStart::Start(bool inStartDatabaseUpdate, bool inInBackground, bool inMigrateFavorites)
{
    using LibraryState = BrowserLibraryStatus::State;
    BrowserLibraryStatus& status = mLibrary->mStatus;
    PresetBrowserModel& model = *mOwner.mModel();
    Database& database = model.GetDatabase();
    const std::string folder = mOwner.mFolder();
    DatabaseFileLock lock;
    const DatabaseFileLock::Result locked = lock.Acquire(mOwner.mDatabasePath(), mStop);
    if (locked == DatabaseFileLock::Result::kStopped)
    {
        status.SetState(LibraryState::kUnavailable);
        return false;
    }
    if (!lock.GetSetAside().empty())
        status.Report(FolderSetAsideNotice(DatabaseFileLock::LockPath(mOwner.mDatabasePath()), lock.GetSetAside(),
                                           "the preset database's lock file"));
    // Before the population reads the folder; other instances wait for the lock meanwhile, and
    // each copy lands in one rename, so a reader never meets half a file.
    GiveWay();
    const FactoryInstallResult installed = mOwner.mInstallFactoryContent();
    if (installed.mOutOfSpace && status.ClaimNoSpaceNotice())
        status.Report(NoSpaceNotice(folder));
    for (const auto& [path, aside] : installed.mFoldersSetAside)
        status.Report(FolderSetAsideNotice(path, aside, "a factory file"));

    GiveWay();
    const bool fillable = OpenFile(model, locked, lock.GetError(), folder, status);
    // What the file holds already shows while the population runs; that of a file only read, which
    // nothing fills, with the task's completion.
    if (status.GetState() != LibraryState::kUnavailable)
        mLibrary->mRefreshPending.store(true);
    if (!fillable)
    {
        mOwner.mSetUpdating(false);
        mLibrary->mWaitingForUpdate.store(false);
        return false;
    }
    if (inInBackground)
        mOwner.mAnnounce();

    // The task's long transactions go through a connection of its own.
    std::optional<ThreadConnectionScope> connection;
    if (inInBackground)
        connection.emplace(database);
    if (inMigrateFavorites)
        mOwner.mMigrateFavorites();
    if (!inStartDatabaseUpdate)
        return false;
    GiveWay();
    const bool populate = RunHandshake(inInBackground, inMigrateFavorites);
    if (populate)
    {
        GiveWay();
        status.SetFilledTheDatabase(true);
        mOwner.mPopulate();
    }
    if (database.GetTrouble() == DatabaseTrouble::kOutOfSpace && status.ClaimNoSpaceNotice())
        status.Report(NoSpaceNotice(folder));
    return populate;
}

bool BrowserLibraryStart::RunHandshake(bool inPopulateInBackground, bool inMigrateFavorites)
{
    PresetBrowserModel& model = *mOwner.mModel();
    Database& database = model.GetDatabase();
    database.Checkpoint(1);

    std::string previous = "1";
    uint64_t previousTime = 0;
    bool failed = false;
    {
        ScopedTransaction transaction(database);
        std::string value;
        if (model.GetStatus(kDatabaseUpdate, value, previousTime) == 0)
        {
            previous = value;
            failed = model.SetStatus(kDatabaseUpdate, "1") != 0;
            database.Checkpoint(1);
        }
        else
        {
            failed = true;
        }
        // A write that was never committed is no claim on the population.
        if (!transaction.Commit() && transaction.HasBegun())
            failed = true;
    }

    mLibrary->mWaitingForUpdate.store(true);
    const int64_t now = mOwner.mNow();
    const int64_t stamp = static_cast<int64_t>(previousTime);
    const int64_t age = now >= stamp ? now - stamp : stamp - now;

    const auto keepCurrent = [&]
    {
        model.SetStatus(kDatabaseUpdate, "0");
        mOwner.mSetUpdating(false);
    };
    if (failed)
    {
        if (previous == "0")
            keepCurrent();
        return false;
    }
    if (previous == "0" && previousTime != 0 && inPopulateInBackground && !inMigrateFavorites &&
        age < kJustFinishedSeconds)
    {
        // Another instance has just filled it.
        keepCurrent();
        return false;
    }
    // Any other value: empty (a new file), "0" of a while ago, or "1" left by an instance that
    // stopped while filling it: the library's lock, held here, says that nobody fills it now.
    return true;
}

void BrowserLibraryStart::Populate()
{
    PresetBrowserModel* model = mOwner.mModel();
    if (model == nullptr)
        return;
    Database& database = model->GetDatabase();
    CTiming timing("populateDatabase", "timing", CLog::kNotice, true);
    try
    {
        if (!mStop.load())
            mOwner.mRunSteps();
    }
    catch (...)
    {
        LogControllerException("populateDatabase", std::current_exception());
    }
    // A population that the controller's end stopped has not filled the library: the "1" of the
    // hand-shake stays, so that the next instance fills it rather than take it for just filled.
    if (!mStop.load())
        model->SetStatus(kDatabaseUpdate, "0");
    model->SetStatus(kUpdateCounter, "0");
    database.Checkpoint(0);
    mLibrary->mWaitingForUpdate.store(false);
}

} // namespace Velmora::JuceVelmoraLib
