// The preset library as its user meets it: the database file opened, checked and repaired under the
// lock every instance of every process shares, then filled; and what the user is told when the
// library cannot serve, or a preset cannot be read.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLookups.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"

#include <filesystem>
#include <optional>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

namespace fs = std::filesystem;

} // namespace

std::string PresetBrowserController::GetLibraryFolder() const
{
    const std::optional<DataFolderPath> folder = DataFolderPath::From(fs::path(mDatabasePath).parent_path().string());
    return folder ? folder->String() : std::string();
}

bool PresetBrowserController::StartLibrary(bool inStartDatabaseUpdate, bool inInBackground, bool inMigrateFavorites)
{
    Database& database = mModel->GetDatabase();
    const std::string folder = GetLibraryFolder();
    DatabaseFileLock lock;
    const DatabaseFileLock::Result locked = lock.Acquire(mDatabasePath, mStopPopulation);
    if (locked == DatabaseFileLock::Result::kStopped)
    {
        mLibraryStatus.SetState(LibraryState::kUnavailable);
        return false;
    }
    // Before the population reads the folder; other instances wait for the lock meanwhile, and
    // each copy lands in one rename, so a reader never meets half a file.
    if (mInstallsFactoryContent)
    {
        const FactoryInstallResult installed = InstallFactoryContent(mFactoryContentFolder, mLookups->GetPresetsRoot());
        if (installed.mOutOfSpace && mLibraryStatus.ClaimNoSpaceNotice())
            mLibraryStatus.Report(BrowserLibraryStart::NoSpaceNotice(folder));
    }

    if (!BrowserLibraryStart::OpenFile(*mModel, locked, lock.GetError(), folder, mLibraryStatus))
    {
        SetUpdatingDatabase(false);
        mWaitingForDatabaseUpdate.store(false);
        return false;
    }
    // What the file holds already shows while the population runs.
    mRefreshPending.store(true);
    if (inInBackground)
        mLibraryWatch.Announce();

    // The task's long transactions go through a connection of its own.
    std::optional<ThreadConnectionScope> connection;
    if (inInBackground)
        connection.emplace(database);
    if (inMigrateFavorites)
        MigrateFavoritesToFiles();
    if (!inStartDatabaseUpdate)
        return false;
    const bool populate = RunDatabaseHandshake(inInBackground, inMigrateFavorites);
    if (populate)
    {
        mLibraryStatus.SetFilledTheDatabase(true);
        populateDatabase();
    }
    if (database.GetTrouble() == DatabaseTrouble::kOutOfSpace && mLibraryStatus.ClaimNoSpaceNotice())
        mLibraryStatus.Report(BrowserLibraryStart::NoSpaceNotice(folder));
    return populate;
}

void PresetBrowserController::SetNoticeSink(NoticeSink inSink)
{
    mNotices.SetSink(std::move(inSink));
}

void PresetBrowserController::Tell(Notice inNotice)
{
    mNotices.Tell(std::move(inNotice));
}

std::optional<PresetBrowserController::Notice> PresetBrowserController::GetWriteRefusal(
    const std::string& inAction) const
{
    return mLibraryStatus.GetWriteRefusal(GetLibraryFolder(), inAction);
}

void PresetBrowserController::TellNoSpace()
{
    if (mLibraryStatus.ClaimNoSpaceNotice())
        Tell(BrowserLibraryStart::NoSpaceNotice(GetLibraryFolder()));
}

bool PresetBrowserController::RefuseWrite(const std::string& inAction)
{
    std::optional<Notice> refusal = GetWriteRefusal(inAction);
    if (!refusal)
        return false;
    VLOG("preset", CLog::kWarning, refusal->mText);
    Tell(std::move(*refusal));
    return true;
}

bool PresetBrowserController::RepairFactoryPreset(const std::string& inPath)
{
    if (mFactoryContentFolder.empty() || !mLibraryStatus.IsWritable())
        return false;
    return ReinstallFactoryPreset(mFactoryContentFolder, mLookups->GetPresetsRoot(), inPath);
}

void PresetBrowserController::OnPresetUnreadable(const std::string& inPath, const std::string& inReason)
{
    const std::string name = fs::path(inPath).filename().string();
    Tell({"Preset Not Loaded",
          "The preset \"" + name + "\" could not be read: " + inReason + ". The current sound is kept."});
    // The row that was chosen is not the sound that plays: the loaded preset's row is marked again.
    NotifyPresetLoaded(0);
}

} // namespace Velmora::JuceVelmoraLib
