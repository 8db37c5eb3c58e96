#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryWatch.h"

#include "basictools/CLog.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStart.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserTimerDrive.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <exception>
#include <utility>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr const char* kLogCategory = "database";

} // namespace

BrowserLibraryWatch::BrowserLibraryWatch(IPresetManager* inManager, Library inLibrary, Owner inOwner) noexcept
    : mManager(inManager), mLibrary(inLibrary), mOwner(std::move(inOwner))
{
}

void BrowserLibraryWatch::Announce(bool inTaskEnds) const
{
    if (mManager == nullptr || !mManager->PostsToMessageThread())
        return;
    // Through the manager, which outlives the post or drops it: the controller may be replaced.
    // Posted even from the message thread, where the last announcement asks again.
    mManager->Post(
        [manager = mManager, inTaskEnds]
        {
            if (manager->HasPresetBrowserController())
                manager->GetPresetBrowserController()->OnLibraryProgress(inTaskEnds);
        });
}

void BrowserLibraryWatch::OnProgress(bool inTaskEnds)
{
    try
    {
        ReportOpening();
        // Only the task's last announcement waits, and its result follows at once: one made while the
        // task runs would hold the message thread, and a host call waiting for it, for nothing. The
        // last waits a short moment at a time for the task's thread to end (a loaded machine may stop
        // it long between its announcement and its end), posting itself again between the waits.
        const auto wait = inTaskEnds ? std::chrono::milliseconds(1) : std::chrono::milliseconds(0);
        if (FollowTask(wait) != Task::kRunning)
            return;
        if (inTaskEnds)
        {
            Announce(true);
            return;
        }
        ShowWhatThePopulationAdded();
    }
    catch (const std::exception& error)
    {
        VLOG(kLogCategory, CLog::kError, "The preset library's progress could not be shown: ", error.what());
    }
}

void BrowserLibraryWatch::OnStatusTimer()
{
    ReportOpening();
    mLibrary.mStart.RethrowError();
    switch (FollowTask(std::chrono::milliseconds(1)))
    {
    case Task::kEnded:
        mLibrary.mStart.RethrowError();
        return;
    case Task::kRunning:
        ShowWhatThePopulationAdded();
        return;
    case Task::kNone:
        WatchStatusRows();
        return;
    }
}

BrowserLibraryWatch::Task BrowserLibraryWatch::FollowTask(std::chrono::milliseconds inWait)
{
    if (!mLibrary.mStart.HasTask())
        return Task::kNone;
    if (!mLibrary.mStart.HasEnded(inWait))
        return Task::kRunning;
    Complete();
    // Without a database there is nothing to watch.
    if (mLibrary.mStatus.GetState() == BrowserLibraryStatus::State::kUnavailable)
        mLibrary.mTimer.StartStatusTimer(0);
    return Task::kEnded;
}

void BrowserLibraryWatch::ShowWhatThePopulationAdded()
{
    if (mLibrary.mRefreshPending.exchange(false))
        ShowAdditions();
}

void BrowserLibraryWatch::ShowAdditions()
{
    mOwner.mUpdateFilters();
    RunLater([this] { mOwner.mRefreshResults(); });
}

void BrowserLibraryWatch::WatchStatusRows()
{
    const std::optional<std::string> counter = mOwner.mReadStatus(kUpdateCounterRow);
    const bool changed = counter && *counter != mLastUpdateCounter;
    bool done = false;
    if (mLibrary.mWaitingForUpdate.load())
    {
        const std::optional<std::string> update = mOwner.mReadStatus(kDatabaseUpdateRow);
        done = update && *update == "0";
    }
    if (!changed && !done)
        return;
    mLastUpdateCounter = counter ? *counter : std::string();
    if (done)
    {
        mLibrary.mWaitingForUpdate.store(false);
        mOwner.mDatabaseFilled();
    }
    else
    {
        mOwner.mUpdateFilters();
    }
}

void BrowserLibraryWatch::ReportOpening()
{
    // Before its notice, which then shows over what the end of the opening shows.
    if (mOpening && mLibrary.mStatus.GetState() != BrowserLibraryStatus::State::kPreparing)
    {
        mOpening = false;
        if (mOwner.mOpened)
            mOwner.mOpened();
    }
    for (Notice& notice : mLibrary.mStatus.TakeReport())
        mOwner.mTell(std::move(notice));
}

void BrowserLibraryWatch::Complete()
{
    mLibrary.mStart.TakeResult();
    mOwner.mEndTask();
    ReportOpening();
    // The task may have ended before any look while it ran took what it added (the rows of the file it
    // opened among them): its completion shows them, as that look would have.
    const bool unshown = mLibrary.mRefreshPending.exchange(false);
    BeginCompletion();
    if (unshown)
        ShowAdditions();
}

void BrowserLibraryWatch::BeginCompletion()
{
    Continue(++mCompletionRun, 0);
}

void BrowserLibraryWatch::Continue(uint64_t inRun, size_t inStep)
{
    // A newer completion refreshes everything again.
    if (inRun != mCompletionRun)
        return;
    if (!mOwner.mRefresh(inStep))
        return;
    RunLater([this, inRun, inStep] { Continue(inRun, inStep + 1); });
}

void BrowserLibraryWatch::RunLater(std::function<void()> inStep)
{
    if (mManager == nullptr || !mManager->PostsToMessageThread())
    {
        inStep();
        return;
    }
    // Behind what is queued already: a host call's hand-over comes before the step.
    mManager->Post(
        [alive = std::weak_ptr<int>(mAlive), step = std::move(inStep)]
        {
            if (alive.lock() == nullptr)
                return;
            try
            {
                step();
            }
            catch (const std::exception& error)
            {
                VLOG(kLogCategory, CLog::kError, "The preset library's views could not be refreshed: ", error.what());
            }
        });
}

} // namespace Velmora::JuceVelmoraLib
