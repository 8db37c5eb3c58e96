#pragma once

// What follows the library's start-up on the message thread: the announcements the task posts while it
// runs and as it ends, the status timer's look at it, its completion, and, once it has ended, the
// timer's watch of the shared Status rows for what other instances change. The refreshes after a
// completion each run as a message of their own behind those queued, so a host call waiting for the
// message thread waits for one refresh, not for them all. A newer completion drops the steps of an
// older one, and a step still queued when the watch is gone finds its token expired and does nothing.
// Message thread, except Announce.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserNotices.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BrowserLibraryStart;
class BrowserLibraryStatus;
class BrowserTimerDrive;
class IPresetManager;

class BrowserLibraryWatch
{
public:
    // The Status rows the instances of a library share: "1" in the first while one fills the file,
    // and a counter each change made by an instance raises.
    static constexpr const char* kDatabaseUpdateRow = "DBUpdate";
    static constexpr const char* kUpdateCounterRow = "UpdateCounter";

    // Runs the refresh numbered inStep of a completion; false when it was the last.
    using Refresh = std::function<bool(size_t inStep)>;
    using Notice = BrowserNotices::Notice;

    // What the watch follows: the start-up task, the status it leaves, the flag the population raises
    // when it added rows, the flag of a wait for another instance's population, and the status timer.
    struct Library
    {
        BrowserLibraryStart& mStart;
        BrowserLibraryStatus& mStatus;
        std::atomic<bool>& mRefreshPending;
        std::atomic<bool>& mWaitingForUpdate;
        BrowserTimerDrive& mTimer;
    };
    // What it has its owner do.
    struct Owner
    {
        // Tells the user the start-up's notice.
        std::function<void(Notice)> mTell;
        // The ended task's sides are let go.
        std::function<void()> mEndTask;
        Refresh mRefresh;
        // The filter tiles show what the database holds now; the results are left as they are.
        std::function<void()> mUpdateFilters;
        std::function<void()> mRefreshResults;
        // A Status row's value; none when it cannot be read (or there is no database).
        std::function<std::optional<std::string>(const char* inRow)> mReadStatus;
        // The population another instance ran has ended.
        std::function<void()> mDatabaseFilled;
        // The opening on the task has ended, the database serving or not: what waited for it looks
        // again.
        std::function<void()> mOpened;
    };

    // inManager posts the announcements and steps; null, or one that does not post (test programs),
    // runs the steps at once and announces nothing.
    BrowserLibraryWatch(IPresetManager* inManager, Library inLibrary, Owner inOwner) noexcept;
    BrowserLibraryWatch(const BrowserLibraryWatch&) = delete;
    BrowserLibraryWatch& operator=(const BrowserLibraryWatch&) = delete;

    // Any thread (the task's): asks the message thread to show the task's progress now rather than at
    // the timer's next tick, through the browser controller the manager holds then (the one that
    // started the task may be replaced); inTaskEnds as the task's last act.
    void Announce(bool inTaskEnds = false) const;
    // What an announcement does at the controller that takes it.
    void OnProgress(bool inTaskEnds);
    // A tick of the status timer: the task followed, or once it has ended, the Status rows watched.
    // Errors pass to the caller.
    void OnStatusTimer();

    // A task that opens the database is launched: the end of its opening is told (mOpened) once.
    void ExpectOpening() noexcept { mOpening = true; }
    // Tells the user what the start-up left to be told; once the opening has ended, its end first.
    void ReportOpening();
    // Takes the task's result (an error it let escape is kept for the timer to report) and refreshes
    // what shows the database.
    void Complete();
    // A new completion: its first refresh now, the next ones later.
    void BeginCompletion();
    // Runs the step as a message of its own behind those queued, or at once where the manager does
    // not post; dropped when the watch is gone first. An error it throws is logged.
    void RunLater(std::function<void()> inStep);

private:
    // The task looked at within the wait: completed once it has ended (the timer stopped when the
    // library is unavailable). kNone without a task.
    enum class Task
    {
        kNone,
        kRunning,
        kEnded,
    };
    Task FollowTask(std::chrono::milliseconds inWait);
    // While the population runs: the filter tiles, then the results, show the rows it added.
    void ShowWhatThePopulationAdded();
    // The filter tiles now, the results as a message of their own.
    void ShowAdditions();
    void WatchStatusRows();
    void Continue(uint64_t inRun, size_t inStep);

    IPresetManager* mManager;
    Library mLibrary;
    Owner mOwner;
    std::string mLastUpdateCounter = "0";
    bool mOpening = false;
    // The completion under way, and what a posted step checks before it touches its owner.
    uint64_t mCompletionRun = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

} // namespace Velmora::JuceVelmoraLib
