// What follows the library's start-up alone: the refreshes after it (one now, each next one a post of
// its own, a newer completion dropping the older one's, a step still queued when the watch is gone doing
// nothing), the status timer's and the announcements' look at the task, and the Status rows watched
// once it has ended.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStart.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryWatch.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserTimerDrive.h"

#include "basictools/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

constexpr size_t kLastStep = 3;

class LibraryWatch : public ::testing::Test
{
protected:
    ~LibraryWatch() override
    {
        mRelease.store(true);
        mStart.Stop();
    }

    // Runs what is queued now; what those post waits for the next call. How many ran.
    size_t RunPosts()
    {
        std::deque<IPresetManager::Task> taken;
        taken.swap(mPosts);
        for (IPresetManager::Task& task : taken)
            task();
        return taken.size();
    }
    // Notes the run (the count of BeginCompletion calls so far) and step of each refresh, and what the
    // owner is asked to do, in its order.
    std::unique_ptr<BrowserLibraryWatch> Make(IPresetManager* inManager)
    {
        BrowserLibraryWatch::Owner owner;
        owner.mTell = [this](BrowserLibraryWatch::Notice inNotice) { mDone.push_back("tell " + inNotice.mText); };
        owner.mEndTask = [this] { mDone.push_back("end task"); };
        owner.mRefresh = [this](size_t inStep)
        {
            mRan.push_back({mRun, inStep});
            return inStep < kLastStep;
        };
        owner.mUpdateFilters = [this] { mDone.push_back("filters"); };
        owner.mRefreshResults = [this] { mDone.push_back("results"); };
        owner.mReadStatus = [this](const char* inRow) -> std::optional<std::string>
        {
            const auto row = mRows.find(inRow);
            return row != mRows.end() ? std::optional<std::string>(row->second) : std::nullopt;
        };
        owner.mDatabaseFilled = [this] { mDone.push_back("filled"); };
        owner.mOpened = [this] { mDone.push_back("opened"); };
        return std::make_unique<BrowserLibraryWatch>(
            inManager, BrowserLibraryWatch::Library{mStart, mStatus, mRefreshPending, mWaiting, mTimer},
            std::move(owner));
    }
    // A task that has ended, its result not taken yet.
    void EndedTask(std::function<void()> inBody = [] {})
    {
        mStart.Launch(std::move(inBody));
        mStart.WaitForEnd();
    }

    // A task that runs until released (or stopped at the fixture's end).
    void RunningTask()
    {
        mStart.Launch(
            [this]
            {
                while (!mRelease.load() && !mStop.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
    }

    std::deque<IPresetManager::Task> mPosts;
    IPresetManager mPosting{[this](IPresetManager::Task inTask) { mPosts.push_back(std::move(inTask)); }};
    IPresetManager mDirect;
    int mRun = 0;
    std::vector<std::pair<int, size_t>> mRan;
    std::vector<std::string> mDone;
    std::map<std::string, std::string> mRows;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRelease{false};
    BrowserLibraryStart mStart{mStop};
    BrowserLibraryStatus mStatus;
    std::atomic<bool> mRefreshPending{false};
    std::atomic<bool> mWaiting{false};
    BrowserTimerDrive mTimer{0};
};

using Ran = std::vector<std::pair<int, size_t>>;

} // namespace

TEST_F(LibraryWatch, EachRefreshAfterTheFirstIsAPostOfItsOwnAndWithoutPostingAllRunAtOnce)
{
    auto watch = Make(&mPosting);
    mRun = 1;
    watch->BeginCompletion();
    EXPECT_EQ(mRan, (Ran{{1, 0}})) << "the first refresh runs at once";
    for (size_t step = 1; step <= kLastStep; ++step)
    {
        EXPECT_EQ(RunPosts(), 1u) << "step " << step;
        EXPECT_EQ(mRan.size(), step + 1);
        EXPECT_EQ(mRan.back().second, step);
    }
    EXPECT_EQ(RunPosts(), 0u) << "nothing follows the last refresh";

    // A manager that does not post (test programs), and none at all: the whole completion now.
    for (IPresetManager* manager : {&mDirect, static_cast<IPresetManager*>(nullptr)})
    {
        mRan.clear();
        auto direct = Make(manager);
        direct->BeginCompletion();
        EXPECT_EQ(mRan, (Ran{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
        EXPECT_TRUE(mPosts.empty());
    }
}

TEST_F(LibraryWatch, ANewerCompletionDropsTheStepsOfTheOlderOne)
{
    auto watch = Make(&mPosting);
    mRun = 1;
    watch->BeginCompletion();
    mRun = 2;
    watch->BeginCompletion();
    while (RunPosts() != 0)
    {
    }
    EXPECT_EQ(mRan, (Ran{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}}));
}

// The owner (the browser controller) goes while a step waits in the message queue: the step must not
// touch it. The address sanitizer build reports the freed watch if the token fails.
TEST_F(LibraryWatch, AStepStillQueuedWhenTheWatchIsGoneDoesNothing)
{
    auto watch = Make(&mPosting);
    watch->BeginCompletion();
    bool ranLater = false;
    watch->RunLater([&] { ranLater = true; });
    ASSERT_EQ(mPosts.size(), 2u);
    watch.reset();
    EXPECT_EQ(RunPosts(), 2u);
    EXPECT_EQ(mRan.size(), 1u);
    EXPECT_FALSE(ranLater);
}

TEST_F(LibraryWatch, AStepThatThrowsIsLoggedAndTheQueueGoesOn)
{
    Velmora::Testing::LogCapture log;
    auto watch = Make(&mPosting);
    watch->RunLater([] { throw std::runtime_error("disk gone"); });
    bool next = false;
    watch->RunLater([&] { next = true; });
    EXPECT_NO_THROW(RunPosts());
    EXPECT_TRUE(next);
    EXPECT_TRUE(log.Contains("The preset library's views could not be refreshed: disk gone"));
}

TEST_F(LibraryWatch, WhileTheTaskRunsATickShowsWhatThePopulationAddedOnceAndCompletesNothing)
{
    auto watch = Make(&mPosting);
    RunningTask();
    mStatus.Report({"Preset Library", "being rebuilt"});
    mRefreshPending.store(true);
    watch->OnStatusTimer();
    EXPECT_EQ(mDone, (std::vector<std::string>{"tell being rebuilt", "filters"}));
    EXPECT_FALSE(mRefreshPending.load());
    EXPECT_EQ(RunPosts(), 1u) << "the results follow as a message of their own";
    EXPECT_EQ(mDone.back(), "results");

    // Nothing added since: nothing refreshed, and the task's announcements do the same.
    mDone.clear();
    watch->OnStatusTimer();
    watch->OnProgress(false);
    EXPECT_TRUE(mDone.empty());
    mRefreshPending.store(true);
    watch->OnProgress(false);
    EXPECT_EQ(mDone, (std::vector<std::string>{"filters"}));
    EXPECT_TRUE(mRan.empty()) << "no completion while the task runs";
    EXPECT_TRUE(mStart.HasTask());

    // The task's last announcement that finds its thread still running asks again rather than wait.
    RunPosts();
    mDone.clear();
    watch->OnProgress(true);
    EXPECT_EQ(mPosts.size(), 1u);
    EXPECT_TRUE(mDone.empty()) << "the last announcement leaves the additions to the completion";
}

// The timer tick and the announcements share the completion: the result taken, the sides let go, the
// notice told, and the timer stopped when there is no database to watch. What the task added and no
// look took while it ran (the rows of the file it opened, when it ended before its first announcement
// was taken or within a tick's wait) shows with the completion, the results as a message of their own.
TEST_F(LibraryWatch, AnEndedTaskIsCompletedOnceByWhicheverLooksFirst)
{
    using State = BrowserLibraryStatus::State;
    enum class Look
    {
        kTimer,
        kFirstAnnouncement,
        kLastAnnouncement,
    };
    struct Case
    {
        const char* mName;
        State mState;
        bool mAdded;
        Look mLook;
        int mInterval;
    };
    const Case cases[] = {
        {"ready, rows added, by the timer", State::kReady, true, Look::kTimer, 5000},
        {"ready, rows added, by the first announcement", State::kReady, true, Look::kFirstAnnouncement, 5000},
        {"ready, rows added, by the last announcement", State::kReady, true, Look::kLastAnnouncement, 5000},
        {"ready, all shown already, by the timer", State::kReady, false, Look::kTimer, 5000},
        {"ready, all shown already, by the last announcement", State::kReady, false, Look::kLastAnnouncement, 5000},
        {"unavailable, by the timer", State::kUnavailable, false, Look::kTimer, 0},
        {"unavailable, by the last announcement", State::kUnavailable, false, Look::kLastAnnouncement, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        mDone.clear();
        mRan.clear();
        auto watch = Make(&mPosting);
        mTimer.StartStatusTimer(5000);
        mStatus.SetState(test.mState);
        EndedTask([this] { mStatus.Report({"Preset Library", "opened"}); });
        mRefreshPending.store(test.mAdded);
        switch (test.mLook)
        {
        case Look::kTimer:
            watch->OnStatusTimer();
            break;
        case Look::kFirstAnnouncement:
            watch->OnProgress(false);
            break;
        case Look::kLastAnnouncement:
            watch->OnProgress(true);
            break;
        }
        EXPECT_FALSE(mStart.HasTask());
        EXPECT_FALSE(mRefreshPending.load());
        std::vector<std::string> done{"tell opened", "end task"};
        if (test.mAdded)
            done.push_back("filters");
        EXPECT_EQ(mDone, done);
        while (RunPosts() != 0)
        {
        }
        if (test.mAdded)
            done.push_back("results");
        EXPECT_EQ(mDone, done);
        EXPECT_EQ(mRan.size(), kLastStep + 1) << "every refresh of the completion";
        EXPECT_EQ(mTimer.GetStatusInterval(), test.mInterval);

        // Completed once: the next look finds no task.
        mRan.clear();
        mDone.clear();
        watch->OnStatusTimer();
        watch->OnProgress(true);
        EXPECT_TRUE(mRan.empty());
        EXPECT_TRUE(mDone.empty());
    }
}

TEST_F(LibraryWatch, AnErrorTheTaskLetEscapeReachesTheTimerAfterTheCompletionAndOnlyOnce)
{
    auto watch = Make(&mDirect);
    EndedTask([] { throw std::runtime_error("disk gone"); });
    EXPECT_THROW(watch->OnStatusTimer(), std::runtime_error);
    EXPECT_EQ(mRan.size(), kLastStep + 1) << "the views are refreshed before the error is reported";
    EXPECT_NO_THROW(watch->OnStatusTimer());

    // An announcement completes the task too, and leaves the error for the timer.
    EndedTask([] { throw std::runtime_error("disk gone again"); });
    EXPECT_NO_THROW(watch->OnProgress(true));
    EXPECT_FALSE(mStart.HasTask());
    EXPECT_THROW(watch->OnStatusTimer(), std::runtime_error);
}

// Once the task has ended the timer compares the shared counter with the last one it saw, and while
// this instance waits for another's population, looks for its end.
TEST_F(LibraryWatch, AfterTheTaskTheTimerFollowsTheStatusRowsOfOtherInstances)
{
    using Rows = std::map<std::string, std::string>;
    struct Tick
    {
        const char* mName;
        Rows mRows;
        bool mWaiting;
        std::vector<std::string> mDone;
        bool mWaitingAfter;
    };
    const Tick ticks[] = {
        {"the counter this instance started from", {{"UpdateCounter", "0"}}, false, {}, false},
        {"no row to read", {}, false, {}, false},
        {"another instance changed a preset", {{"UpdateCounter", "1"}}, false, {"filters"}, false},
        {"the same count again", {{"UpdateCounter", "1"}}, false, {}, false},
        {"the other population still runs", {{"UpdateCounter", "1"}, {"DBUpdate", "1"}}, true, {}, true},
        {"the other population has ended", {{"UpdateCounter", "1"}, {"DBUpdate", "0"}}, true, {"filled"}, false},
        {"no longer waited for", {{"UpdateCounter", "1"}, {"DBUpdate", "0"}}, false, {}, false},
        {"its end with no counter to read", {{"DBUpdate", "0"}}, true, {"filled"}, false},
        {"a counter after one that could not be read", {{"UpdateCounter", "1"}}, false, {"filters"}, false},
    };
    auto watch = Make(&mDirect);
    for (const Tick& tick : ticks)
    {
        SCOPED_TRACE(tick.mName);
        mDone.clear();
        mRows = tick.mRows;
        mWaiting.store(tick.mWaiting);
        watch->OnStatusTimer();
        EXPECT_EQ(mDone, tick.mDone);
        EXPECT_EQ(mWaiting.load(), tick.mWaitingAfter);
    }
    EXPECT_TRUE(mRan.empty());
}

TEST_F(LibraryWatch, AnnouncementsArePostedOnlyWhereTheManagerPostsAndFindNoControllerToReach)
{
    Make(&mDirect)->Announce(true);
    Make(nullptr)->Announce(false);
    EXPECT_TRUE(mPosts.empty());
    auto watch = Make(&mPosting);
    watch->Announce(false);
    watch.reset();
    ASSERT_EQ(mPosts.size(), 1u) << "posted through the manager, which the watch need not outlive";
    EXPECT_EQ(RunPosts(), 1u);
    EXPECT_TRUE(mDone.empty()) << "a manager without a browser controller drops it";
}

// The end of the opening a task was launched for is told once, and before the notice the opening
// left, which then shows over it; without an opening under way nothing is told.
TEST_F(LibraryWatch, TheEndOfAnExpectedOpeningIsToldOnceBeforeItsNotice)
{
    using State = BrowserLibraryStatus::State;
    auto watch = Make(&mDirect);
    mStatus.SetState(State::kReady);
    watch->ReportOpening();
    EXPECT_TRUE(mDone.empty()) << "no opening was expected";

    mStatus.SetState(State::kPreparing);
    watch->ExpectOpening();
    watch->ReportOpening();
    EXPECT_TRUE(mDone.empty()) << "still opening";

    mStatus.SetState(State::kUnavailable);
    mStatus.Report({"Preset Library", "cannot be opened"});
    watch->ReportOpening();
    watch->ReportOpening();
    EXPECT_EQ(mDone, (std::vector<std::string>{"opened", "tell cannot be opened"}));
}
