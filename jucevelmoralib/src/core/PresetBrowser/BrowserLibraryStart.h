#pragma once

// The preset library's start-up task: the thread that opens, checks and fills the database under
// the library's lock, the waits for it, the error it let escape (kept for the timer to report), the
// opening of the file on it with what the user is told of that, the hand-shake with the other
// instances through the Status rows, and the population's frame. Message thread, except the task's
// body (Start, Populate and OpenFile), which runs on it or in place in test programs.

#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

namespace Velmora::JuceVelmoraLib {

class BrowserLibraryStatus;
class PresetBrowserModel;

class BrowserLibraryStart
{
public:
    using Notice = BrowserNotices::Notice;

    // What the start shares with its owner: the library's status, the flag that asks for a refresh
    // of what the file holds, and the flag of a wait for another instance's population.
    struct Library
    {
        BrowserLibraryStatus& mStatus;
        std::atomic<bool>& mRefreshPending;
        std::atomic<bool>& mWaitingForUpdate;
    };
    // What it has its owner do or tell.
    struct Owner
    {
        // The owner's model; the start runs once it exists.
        std::function<PresetBrowserModel*()> mModel;
        std::function<std::string()> mDatabasePath;
        // The library's folder as messages name it.
        std::function<std::string()> mFolder;
        // Copies the factory content into the presets root when the owner installs it.
        std::function<FactoryInstallResult()> mInstallFactoryContent;
        // The database is being updated (set), or no more.
        std::function<void(bool)> mSetUpdating;
        // Asks the message thread to show the task's progress now.
        std::function<void()> mAnnounce;
        std::function<void()> mMigrateFavorites;
        // Fills the database: the owner's population, which may be changed, framed by Populate.
        std::function<void()> mPopulate;
        // The population's own steps.
        std::function<void()> mRunSteps;
        // Seconds since the epoch.
        std::function<int64_t()> mNow;
    };

    // The owner's stop flag, which the task's body polls; raised by Stop. Made so, it only runs
    // bodies (Launch) and opens files.
    explicit BrowserLibraryStart(std::atomic<bool>& ioStop) noexcept : mStop(ioStop) {}
    BrowserLibraryStart(std::atomic<bool>& ioStop, Library inLibrary, Owner inOwner) noexcept
        : mStop(ioStop), mLibrary(inLibrary), mOwner(std::move(inOwner))
    {
    }
    BrowserLibraryStart(const BrowserLibraryStart&) = delete;
    BrowserLibraryStart& operator=(const BrowserLibraryStart&) = delete;

    // Runs the body on a thread of its own, at the background niceness. A task before it must have
    // ended (WaitForEnd).
    void Launch(std::function<void()> inBody);
    // On a task's thread, between two steps of its work: waits while an instance of the process is
    // being made (InstanceInTheMaking), until the task is released or stopped. Nothing elsewhere.
    static void GiveWay();
    // Until the instance has played (inPlayed, raised by its first block): a task launched meanwhile
    // begins its body once the flag is raised or Release is called, kHoldLimit after its launch at
    // the latest. A lower niceness alone still let a first start's copying take a fifth to a third
    // of a single core from the host's thread making the instance. The flag outlives the holder.
    void Hold(const std::atomic<bool>& inPlayed);
    // Lets a held task begin now, and any launched later at once; the task gives way no more.
    void Release();
    // A plain host makes an instance and plays its first block in 10 to 20 ms; one that does not
    // play soon delays the library by no more than this.
    static constexpr std::chrono::milliseconds kHoldLimit{50};
    // A task was launched and its result is not taken yet.
    bool HasTask() const noexcept { return mPopulationTask.valid(); }
    // Blocks until the task has ended, releasing it first; its result stays to be taken. Nothing
    // without a task.
    void WaitForEnd();
    // Whether the task has ended within the wait; false without one.
    bool HasEnded(std::chrono::milliseconds inWait) const;
    // Takes the task's result, releasing it and waiting for its end: an error it let escape is kept
    // for RethrowError.
    void TakeResult();
    // Throws the error kept, once; nothing when none is kept.
    void RethrowError();
    // The owner's end: the task is released, asked to stop, waited for and let go.
    void Stop();

    // Under the lock the task took (inLocked kLocked), or refused it with inLockError: the file is
    // checked, repaired or made, the database published when it can serve, and the status follows
    // with the notice the user is to be told. True when the library may be filled: it serves and
    // takes writes. inFolder is the library's folder as messages name it. Population task.
    static bool OpenFile(PresetBrowserModel& ioModel, DatabaseFileLock::Result inLocked,
                         const std::error_code& inLockError, const std::string& inFolder,
                         BrowserLibraryStatus& ioStatus);
    // What the user is told when the disk is full.
    static Notice NoSpaceNotice(const std::string& inFolder);
    // What the user is told of a folder that held anything, found where a file of the library belongs
    // (inWhat: "the preset database's lock file"...) and kept as inAside.
    static Notice FolderSetAsideNotice(const std::string& inPath, const std::string& inAside,
                                       const std::string& inWhat);

    //--- With a library and an owner.
    // Under the library's lock (waited for, across processes): the factory content installed when
    // the owner does, the file checked, repaired or made and published, then the favourites'
    // migration, the hand-shake and the population as asked. True when it populated.
    bool Start(bool inStartDatabaseUpdate, bool inInBackground, bool inMigrateFavorites);
    // Decides whether this instance fills the database (true) from the Status rows: "1" is written
    // as its claim; a "0" written moments ago by another instance (a background start that migrates
    // nothing) means the file was just filled. Under the library's lock.
    bool RunHandshake(bool inPopulateInBackground, bool inMigrateFavorites);
    // The population's frame: the owner's steps unless stopped, their errors caught and logged, then
    // "DBUpdate" back at "0" (left at "1" when stopped, so that the next instance fills the file),
    // the counter reset and the wait for an update over.
    void Populate();

private:
    // Until Release or the limit: the task's thread waits here before its body, and at GiveWay while
    // instances are being made.
    void WaitUntilReleased();

    std::atomic<bool>& mStop;
    std::optional<Library> mLibrary;
    Owner mOwner;
    std::mutex mHoldMutex;
    std::condition_variable mReleasedSignal;
    const std::atomic<bool>* mPlayed = nullptr; // held while set
    bool mReleased = false;                     // gives way no more
    std::future<void> mPopulationTask;
    std::exception_ptr mError;
};

// An exception that escaped one of the controller's library steps, logged under the step's name.
void LogControllerException(const char* inFunction, const std::exception_ptr& inError);

} // namespace Velmora::JuceVelmoraLib
