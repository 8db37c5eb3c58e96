// The browser controller's database start-up: the hand-shake with other instances through the Status
// rows, the population task, the timer that finishes the start-up, and destruction during a population.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

constexpr int64_t kNow = 1'800'000'000;
const std::vector<std::string> kInstruments{"Tessary V2"};

// What the controller posts to the message thread, kept for the test to run when it chooses.
class PostQueue
{
public:
    IPresetManager::Poster Poster()
    {
        return [this](IPresetManager::Task inTask)
        {
            const std::lock_guard lock(mMutex);
            mPosts.push_back(std::move(inTask));
        };
    }
    std::deque<IPresetManager::Task> Take()
    {
        std::deque<IPresetManager::Task> taken;
        const std::lock_guard lock(mMutex);
        taken.swap(mPosts);
        return taken;
    }
    // Runs what was posted so far (not what those posts post); how many there were.
    size_t RunAll()
    {
        std::deque<IPresetManager::Task> taken = Take();
        for (IPresetManager::Task& task : taken)
            task();
        return taken.size();
    }
    bool Empty()
    {
        const std::lock_guard lock(mMutex);
        return mPosts.empty();
    }

private:
    std::mutex mMutex;
    std::deque<IPresetManager::Task> mPosts;
};

class CountingManager : public IPresetManager
{
public:
    explicit CountingManager(Poster inPoster = {}) : IPresetManager(std::move(inPoster)) {}
    void NotifyPresetDatabaseChanged() override { ++mNotified; }
    int mNotified = 0;
};

// Counts what the start-up asks of the views, and lets a test replace the population's body.
class StartupController : public PresetBrowserController
{
public:
    StartupController(const std::string& inPath, IPresetManager* inManager)
        : PresetBrowserController(inPath, inManager, kInstruments)
    {
        SetClock([] { return kNow; });
    }
    ~StartupController() override
    {
        // A task still running may call this class's overrides; only a body that touches nothing of
        // this class may outlive it, and then the base's own stop is what is tested.
        if (mWaitInDestructor)
        {
            mStopPopulation.store(true);
            WaitForTask();
        }
    }

    void UpdateSmartFilledControllers(bool inRefilter) override { (inRefilter ? mRefilters : mRecomputes)++; }
    void RefreshResults() override { ++mRefreshes; }
    void OnDatabasePopulated() override
    {
        if (mHookError)
            throw std::runtime_error(*mHookError);
    }

    // Until the task has cleared its flags: the controller's, then the model's copy, which is the
    // last thing it writes (a busy machine may stop the task between the two).
    void WaitForTask()
    {
        while (HasPopulationTask() && (IsPopulating() || (GetModel() != nullptr && GetModel()->mPopulating.load())))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Ticks until a tick has taken the task's result. The task's thread ends a moment after its
    // flags, on a busy machine a long moment: the ticks wait for it, not for a fixed count.
    bool TickUntilTheResultIsTaken()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (HasPopulationTask() && std::chrono::steady_clock::now() < deadline)
        {
            timerCallback(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return !HasPopulationTask();
    }
    void SetRefreshPending() { mRefreshPending.store(true); }

    std::atomic<bool>& StopFlag() { return mStopPopulation; }

    std::function<void(StartupController&)> mBody;
    // The real population runs after the body (which may wait for the stop).
    bool mPopulateAfterBody = false;
    bool mWaitInDestructor = true;
    std::atomic<int> mPopulations{0};
    std::optional<std::string> mHookError;
    int mRefilters = 0;
    int mRecomputes = 0;
    int mRefreshes = 0;

protected:
    void populateDatabase() override
    {
        ++mPopulations;
        if (mBody)
        {
            // Copied first: with mWaitInDestructor clear, this class may be gone once the body ends.
            const auto body = mBody;
            const bool populate = mPopulateAfterBody;
            body(*this);
            if (populate)
                PresetBrowserController::populateDatabase();
        }
        else
            PresetBrowserController::populateDatabase();
    }
};

class PresetBrowserStartup : public DatabaseFixture
{
protected:
    // A row as another instance would have left it; no value leaves the table without the row.
    void SeedStatus(const std::string& inName, std::optional<std::string> inValue, int64_t inStamp)
    {
        PresetBrowserModel model(DatabasePath(), mFolder.Path().string(), kInstruments);
        model.GetDatabase().execute("DELETE FROM Status WHERE name = ?", {inName});
        if (inValue)
            model.GetDatabase().execute("INSERT INTO Status (name, value, timestamp) VALUES (?, ?, ?)",
                                        {inName, *inValue, std::to_string(inStamp)});
    }

    std::string StatusValue(StartupController& ioController, const std::string& inName)
    {
        std::string value;
        uint64_t stamp = 0;
        EXPECT_EQ(ioController.GetModel()->GetStatus(inName, value, stamp), 0);
        return value;
    }

    std::unique_ptr<StartupController> Make() { return std::make_unique<StartupController>(DatabasePath(), &mManager); }

    CountingManager mManager;
    Velmora::Testing::LogCapture mLog;
};

// Under the library's lock nobody else fills the file: only an instance that finished a moment ago
// spares this one the population. A "1" left by an instance that stopped while filling is no claim.
TEST_F(PresetBrowserStartup, HandshakeDecidesFromTheDatabaseUpdateRow)
{
    struct Case
    {
        const char* mName;
        std::optional<std::string> mValue;
        int64_t mStamp;
        bool mInBackground;
        bool mPopulates;
        int mTimerMs; // 0: no timer
    };
    const Case cases[] = {
        {"no row", std::nullopt, 0, true, true, 1000},
        {"empty value", "", kNow, true, true, 1000},
        {"0 just finished", "0", kNow - 5, true, false, 1000},
        {"0 just finished, test program", "0", kNow - 5, false, true, 0},
        {"0 at 10 s", "0", kNow - 10, true, true, 1000},
        {"0 without a time", "0", 0, true, true, 1000},
        {"1 left a moment ago", "1", kNow - 3, true, true, 1000},
        {"1 written ahead of this clock", "1", kNow + 200, true, true, 1000},
        {"1 left a moment ago, test program", "1", kNow - 3, false, true, 0},
        {"no row, test program", std::nullopt, 0, false, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SeedStatus("DBUpdate", c.mValue, c.mStamp);
        auto controller = Make();
        const BrowserPlaylistSide* made = nullptr;
        controller->SetPlaylistControllerMaker(
            [&](PresetBrowserController&)
            {
                auto side = std::make_unique<NeutralPlaylistSide>();
                made = side.get();
                return side;
            });
        controller->Initialize(true, c.mInBackground, false);
        EXPECT_EQ(controller->HasPopulationTask(), c.mInBackground) << "the file opens on the task";
        controller->WaitForTask();
        EXPECT_EQ(controller->mPopulations.load(), c.mPopulates ? 1 : 0);
        EXPECT_EQ(controller->IsTimerRunning(), c.mTimerMs != 0);
        if (c.mTimerMs != 0)
        {
            EXPECT_EQ(controller->GetTimerInterval(), c.mTimerMs);
        }
        EXPECT_FALSE(controller->IsPopulating());
        EXPECT_FALSE(controller->GetModel()->mPopulating.load()) << "the model's writes follow";
        EXPECT_EQ(StatusValue(*controller, "DBUpdate"), "0");
        EXPECT_EQ(controller->GetLibraryState(), PresetBrowserController::LibraryState::kReady);
        EXPECT_NE(made, nullptr);
        EXPECT_EQ(controller->GetPlaylistController(), made) << "the maker's side is the browser's";
    }
}

// An instance that finds the library just filled by another takes it as it is: its first tick
// finishes the start-up, the next sees the other's "0", and later ticks follow the other's changes
// through the update counter.
TEST_F(PresetBrowserStartup, AnInstanceAfterOneThatJustFinishedFollowsItsChanges)
{
    SeedStatus("DBUpdate", "0", kNow - 3);
    SeedStatus("UpdateCounter", "0", kNow - 3);
    auto controller = Make();
    std::vector<std::pair<int, int>> driven;
    controller->SetTimerDriver([&](int inId, int inMs) { driven.emplace_back(inId, inMs); });
    controller->Initialize(true, true, false);
    controller->WaitForTask();
    EXPECT_EQ(controller->mPopulations.load(), 0);
    ASSERT_TRUE(controller->IsWaitingForDatabaseUpdate());

    controller->timerCallback(1);
    EXPECT_EQ(controller->GetTimerInterval(), 1000) << "other timer ids do nothing";

    // The task's result: the manager hears of the database once.
    ASSERT_TRUE(controller->TickUntilTheResultIsTaken());
    EXPECT_EQ(mManager.mNotified, 1);
    EXPECT_EQ(controller->GetTimerInterval(), 5000);

    controller->timerCallback(0);
    EXPECT_FALSE(controller->IsWaitingForDatabaseUpdate()) << "the other's 0 is read";
    EXPECT_EQ(mManager.mNotified, 2);

    // The other instance raised its counter: the filters follow.
    controller->GetModel()->SetStatus("UpdateCounter", "3");
    const int recomputes = controller->mRecomputes;
    controller->timerCallback(0);
    EXPECT_EQ(controller->mRecomputes, recomputes + 1);
    controller->timerCallback(0);
    EXPECT_EQ(controller->mRecomputes, recomputes + 1) << "an unchanged counter is no change";
    EXPECT_EQ(mManager.mNotified, 2);

    controller.reset();
    EXPECT_EQ(driven.back(), std::make_pair(0, 0)) << "destruction stops the timer";
}

// The library's lock is held elsewhere (another instance, in this process or another): the file is
// not opened before it is released, nothing of it is read meanwhile, and the instance then fills it.
// An instance destroyed while it waits stops waiting.
TEST_F(PresetBrowserStartup, ThreadAnInstanceWaitsForTheLibraryLockBeforeItOpensTheFile)
{
    std::filesystem::remove(DatabasePath());
    DatabaseFileLock held;
    const std::atomic<bool> never{false};
    ASSERT_EQ(held.Acquire(DatabasePath(), never), DatabaseFileLock::Result::kLocked);
    auto controller = Make();
    controller->Initialize(true, true, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(controller->GetLibraryState(), PresetBrowserController::LibraryState::kPreparing);
    EXPECT_FALSE(controller->GetModel()->GetDatabase().IsPublished());
    EXPECT_FALSE(std::filesystem::exists(DatabasePath())) << "nothing is made while another holds the lock";
    std::string value;
    uint64_t stamp = 0;
    EXPECT_EQ(controller->GetModel()->GetStatus("DBUpdate", value, stamp), kDatabaseNotLoaded)
        << "this thread reads nothing of it yet";
    EXPECT_EQ(controller->mPopulations.load(), 0);

    held.Release();
    controller->WaitForTask();
    EXPECT_EQ(controller->mPopulations.load(), 1);
    EXPECT_EQ(controller->GetLibraryState(), PresetBrowserController::LibraryState::kReady);
    EXPECT_EQ(StatusValue(*controller, "DBUpdate"), "0");

    // Held again, and the waiting instance goes away.
    auto other = std::make_unique<StartupController>(DatabasePath(), &mManager);
    ASSERT_EQ(held.Acquire(DatabasePath(), never), DatabaseFileLock::Result::kLocked);
    other->Initialize(true, true, false);
    const auto start = std::chrono::steady_clock::now();
    other.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// A population run within the start-up comes before the filters are configured: they read the
// descriptions it brought in.
TEST_F(PresetBrowserStartup, FiltersAreConfiguredAfterAPopulationRunWithinTheStartUp)
{
    SeedStatus("DBUpdate", std::nullopt, 0);
    auto controller = Make();
    controller->mBody = [](StartupController& ioController)
    {
        ioController.GetModel()->GetDatabase().execute(
            "INSERT INTO Descriptions (table_display_name, name, description) VALUES ('Types', 'Bass', 'Low notes')");
    };
    controller->Initialize(true, false, false);
    ASSERT_EQ(controller->mPopulations.load(), 1);
    EXPECT_EQ(controller->mTypesFilter.GetDescriptions(), (std::map<std::string, std::string>{{"Bass", "Low notes"}}));
    EXPECT_EQ(controller->mTypesFilter.GetAlias(), "t") << "configured all the same";
}

// The edit controller passes a changed database on; only the unscoped browse lists what it all holds.
TEST_F(PresetBrowserStartup, ADatabaseChangeRecomputesTheFiltersOfTheUnscopedBrowseOnly)
{
    auto controller = Make();
    controller->Initialize(false, false, false);
    const int before = controller->mRefilters;
    for (const int32_t scope : {PresetBrowserController::kBrowseLiked, PresetBrowserController::kBrowseTag,
                                PresetBrowserController::kBrowseUserBanks})
    {
        controller->GetModel()->mBrowsing.mBrowseScope = scope;
        controller->RefreshAllFilterControllers();
        EXPECT_EQ(controller->mRefilters, before) << "scope " << scope;
    }
    controller->GetModel()->mBrowsing.mBrowseScope = PresetBrowserController::kBrowseAll;
    controller->RefreshAllFilterControllers();
    EXPECT_EQ(controller->mRefilters, before + 1);
    EXPECT_EQ(controller->mRecomputes, 0) << "always with the results re-run";
}

TEST_F(PresetBrowserStartup, APopulationLeavesTheStatusRowsAtZeroEvenAfterAnError)
{
    for (const bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "failing" : "clean");
        mLog.Clear();
        SeedStatus("DBUpdate", std::nullopt, 0);
        SeedStatus("UpdateCounter", "9", kNow);
        auto controller = Make();
        if (fails)
            controller->mHookError = "tags folder unwritable";
        controller->Initialize(true, false, false);
        EXPECT_EQ(controller->mPopulations.load(), 1);
        EXPECT_EQ(StatusValue(*controller, "DBUpdate"), "0");
        EXPECT_EQ(StatusValue(*controller, "UpdateCounter"), "0");
        EXPECT_FALSE(controller->IsWaitingForDatabaseUpdate());
        EXPECT_EQ(
            mLog.Contains("Exception caught in PresetBrowserController::populateDatabase: tags folder unwritable"),
            fails);
    }
}

TEST_F(PresetBrowserStartup, TheUpdateCounterCountsOnFromItsLeadingDigits)
{
    const std::pair<std::optional<std::string>, const char*> cases[] = {
        {"7", "8"}, {"12abc", "13"}, {"", "0"}, {"abc", "0"}, {std::nullopt, "0"}, {"0", "1"},
    };
    for (const auto& [before, after] : cases)
    {
        SCOPED_TRACE(before.value_or("(no row)"));
        SeedStatus("UpdateCounter", before, kNow);
        auto controller = Make();
        controller->Initialize(false, false, false);
        controller->IncrementUpdateCounter();
        EXPECT_EQ(StatusValue(*controller, "UpdateCounter"), after);
    }
}

TEST_F(PresetBrowserStartup, ADatabaseThatCannotBeOpenedIsLoggedAndLeavesNoTimer)
{
    for (const bool inBackground : {false, true})
    {
        SCOPED_TRACE(inBackground ? "plug-in" : "test program");
        mLog.Clear();
        StartupController controller((mFolder / "missing" / "deeper" / "db.db3").string(), &mManager);
        controller.Initialize(true, inBackground, false);
        controller.WaitForTask();
        for (int i = 0; i < 200 && controller.HasPopulationTask(); ++i)
        {
            controller.timerCallback(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(controller.HasPopulationTask());
        EXPECT_FALSE(controller.IsDatabaseValid());
        EXPECT_EQ(controller.GetLibraryState(), PresetBrowserController::LibraryState::kUnavailable);
        EXPECT_FALSE(controller.IsTimerRunning());
        EXPECT_FALSE(controller.IsPopulating());
        EXPECT_EQ(controller.mPopulations.load(), 0);
        EXPECT_TRUE(mLog.Contains("No preset database in " + (mFolder / "missing" / "deeper").string()));
        EXPECT_FALSE(std::filesystem::exists(mFolder / "missing")) << "nothing is made on the way";
        controller.timerCallback(0);
        controller.CheckInitializationDone();
    }
    // A path with no folder of its own gets no model at all.
    StartupController relative("db.db3", &mManager);
    relative.Initialize(true, true, false);
    EXPECT_EQ(relative.GetModel(), nullptr);
    EXPECT_TRUE(mLog.Contains("Cannot open the preset database db.db3"));
    EXPECT_FALSE(std::filesystem::exists("db.db3"));
}

TEST_F(PresetBrowserStartup, ThreadDestroyingTheControllerStopsASlowPopulation)
{
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    auto controller = Make();
    controller->mWaitInDestructor = false;
    std::atomic<bool>& stop = controller->StopFlag();
    controller->mBody = [&](StartupController&)
    {
        started.store(true);
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop.store(true);
    };
    controller->Initialize(true, true, false);
    while (!started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // While it runs: the filters show what is there, pending rows refresh, the completion waits.
    controller->CheckInitializationDone();
    controller->SetBrowserAttached(true);
    EXPECT_EQ(controller->mRefilters, 1) << "the completion runs once";
    controller->SetRefreshPending();
    controller->timerCallback(0);
    EXPECT_EQ(controller->mRecomputes, 1);
    EXPECT_EQ(controller->mRefreshes, 1);
    EXPECT_TRUE(controller->HasPopulationTask());
    EXPECT_EQ(mManager.mNotified, 0);

    EXPECT_FALSE(sawStop.load());
    controller.reset();
    EXPECT_TRUE(sawStop.load()) << "the destructor asked the task to stop and waited for it";
}

// The start-up asked for again while the population still fills the library: the running task ends
// with the playlist side it started with before Initialize replaces that side.
TEST_F(PresetBrowserStartup, ThreadInitializingAgainWhileThePopulationRunsWaitsForItsEnd)
{
    // Which side, by the order it was made in, the population asked to drop its orphaned playlists.
    struct RecordingSide : Testing::NeutralPlaylistSide
    {
        RecordingSide(int inIndex, std::array<std::atomic<int>, 3>& ioCalls) : mIndex(inIndex), mCalls(ioCalls) {}
        void RemovePlaylistsWithoutFile() override { ++mCalls[static_cast<size_t>(mIndex)]; }
        int mIndex;
        std::array<std::atomic<int>, 3>& mCalls;
    };
    std::array<std::atomic<int>, 3> calls{};
    std::atomic<int> made{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> released{false};
    std::atomic<bool> again{false};
    auto controller = Make();
    controller->mPopulateAfterBody = true;
    controller->SetPlaylistControllerMaker([&](PresetBrowserController&)
                                           { return std::make_unique<RecordingSide>(std::min(++made, 2), calls); });
    // The run waits for its release; the real population, which asks the playlist side, follows.
    controller->mBody = [&](StartupController&)
    {
        entered.store(true);
        while (!released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    controller->Initialize(true, true, false);
    while (!entered.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The run goes on once the second Initialize has made its playlist side, or has waited a while
    // without making one.
    std::thread releaser(
        [&]
        {
            while (!again.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const auto start = std::chrono::steady_clock::now();
            while (made.load() < 2 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            released.store(true);
        });
    again.store(true);
    controller->Initialize(true, true, false);
    releaser.join();

    EXPECT_EQ(controller->mPopulations.load(), 1) << "the first population has ended";
    EXPECT_EQ(calls[1].load(), 1) << "on the side it started with";
    EXPECT_EQ(calls[2].load(), 0);
    EXPECT_EQ(made.load(), 2);
    EXPECT_EQ(StatusValue(*controller, "DBUpdate"), "0");
    EXPECT_TRUE(controller->TickUntilTheResultIsTaken());
    ASSERT_NE(controller->GetPlaylistController(), nullptr);
    EXPECT_EQ(static_cast<RecordingSide*>(controller->GetPlaylistController())->mIndex, 2);
}

// The task's announcements reach the message thread as posts. One made while the task still runs shows
// what the file holds without waiting for the task (a host call may be waiting for the message thread);
// the last one, as the task ends, brings the completion.
TEST_F(PresetBrowserStartup, ThreadAnAnnouncementWhileThePopulationRunsDoesNotWaitForIt)
{
    PostQueue posts;
    IPresetManager manager(posts.Poster());
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    auto owned = std::make_unique<StartupController>(DatabasePath(), &manager);
    StartupController& controller = *owned;
    controller.mBody = [&](StartupController&)
    {
        started.store(true);
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    manager.SetPresetBrowserController(std::move(owned));
    controller.Initialize(true, true, false);
    while (!started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // A handler that waits for the task takes its whole 20 ms every time; the fastest of a few runs of
    // the announcement tells that from a busy machine's pauses.
    std::deque<IPresetManager::Task> announced = posts.Take();
    ASSERT_FALSE(announced.empty()) << "the task announced what the file already holds";
    auto fastest = std::chrono::steady_clock::duration::max();
    for (int run = 0; run < 5; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (IPresetManager::Task& task : announced)
            task();
        fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
    }
    EXPECT_LT(fastest, std::chrono::milliseconds(20));
    // The results' refresh is a message of its own, after the filter tiles'.
    EXPECT_GE(controller.mRecomputes, 1);
    EXPECT_EQ(controller.mRefreshes, 0);
    posts.RunAll();
    EXPECT_GE(controller.mRefreshes, 1);
    EXPECT_TRUE(controller.HasPopulationTask()) << "the completion waits for the task";

    release.store(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (controller.HasPopulationTask() && std::chrono::steady_clock::now() < deadline)
    {
        posts.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(controller.HasPopulationTask()) << "the last announcement completes the start-up";
}

// The controller goes (its editor's instance is closed) while the refreshes after the start-up still
// wait in the message queue: they touch nothing of it. Kept, the same posts reach the last refresh.
TEST_F(PresetBrowserStartup, ThreadRefreshesStillQueuedWhenTheControllerGoesDoNothing)
{
    for (const bool destroy : {true, false})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "kept");
        PostQueue posts;
        CountingManager manager(posts.Poster());
        auto owned = std::make_unique<StartupController>(DatabasePath(), &manager);
        StartupController& controller = *owned;
        controller.mBody = [](StartupController&) {};
        manager.SetPresetBrowserController(std::move(owned));
        controller.Initialize(true, true, false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (controller.HasPopulationTask() && std::chrono::steady_clock::now() < deadline)
        {
            posts.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(controller.HasPopulationTask()) << "the last announcement completes the start-up";
        ASSERT_FALSE(posts.Empty()) << "the refreshes after the first wait in the queue";
        EXPECT_EQ(manager.mNotified, 0);

        if (destroy)
            manager.SetPresetBrowserController(nullptr);
        while (posts.RunAll() != 0)
        {
        }
        EXPECT_EQ(manager.mNotified, destroy ? 0 : 1);
        manager.SetPresetBrowserController(nullptr);
    }
}

// A host's scan ends its instance while the instance fills a new library: the stopped population
// leaves the hand-shake's "1", and the next instance, a moment later, fills the library instead of
// taking it for just filled (it found none of the presets the first had not reached).
TEST_F(PresetBrowserStartup, ThreadAPopulationStoppedByTheControllersEndLeavesTheFillingToTheNext)
{
    SeedStatus("DBUpdate", std::nullopt, 0);
    std::atomic<bool> started{false};
    auto controller = Make();
    controller->mWaitInDestructor = false;
    controller->mPopulateAfterBody = true;
    controller->SetClock({});
    std::atomic<bool>& stop = controller->StopFlag();
    controller->mBody = [&](StartupController&)
    {
        started.store(true);
        while (!stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    controller->Initialize(true, true, false);
    while (!started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    controller.reset();

    auto next = Make();
    next->SetClock({});
    next->Initialize(true, true, false);
    next->WaitForTask();
    EXPECT_EQ(next->mPopulations.load(), 1) << "the library was not filled";
    EXPECT_EQ(StatusValue(*next, "DBUpdate"), "0") << "once filled, it says so";
}

TEST_F(PresetBrowserStartup, ThreadAnErrorEscapingThePopulationIsReportedByTheTimerWithTheFlagClear)
{
    struct Case
    {
        const char* mName;
        std::function<void()> mThrow;
        bool mCheckFirst;
        const char* mLine;
    };
    const Case cases[] = {
        {"std error, timer", [] { throw std::runtime_error("disk gone"); }, false,
         "Exception caught in PresetBrowserController::timerCallback: disk gone"},
        {"std error, taken by the completion first", [] { throw std::runtime_error("disk gone"); }, true,
         "Exception caught in PresetBrowserController::timerCallback: disk gone"},
        {"other error", [] { throw 42; }, false, "Unknown Exception caught in PresetBrowserController::timerCallback"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        mLog.Clear();
        mManager.mNotified = 0;
        SeedStatus("DBUpdate", std::nullopt, 0);
        auto controller = Make();
        controller->mBody = [&](StartupController&) { c.mThrow(); };
        controller->Initialize(true, true, false);
        controller->WaitForTask();
        EXPECT_FALSE(controller->IsPopulating()) << "cleared on every path";
        if (c.mCheckFirst)
        {
            controller->CheckInitializationDone();
            EXPECT_FALSE(mLog.Contains(c.mLine)) << "the error waits for the timer";
        }
        // The task may end its thread a moment after the flag; the tick waits 1 ms at most.
        EXPECT_TRUE(controller->TickUntilTheResultIsTaken());
        if (c.mCheckFirst)
            controller->timerCallback(0);
        EXPECT_TRUE(mLog.Contains(c.mLine));
        EXPECT_EQ(CountMessages(mLog, "Exception caught in PresetBrowserController::timerCallback") +
                      CountMessages(mLog, "Unknown Exception caught in PresetBrowserController::timerCallback"),
                  1u);
        EXPECT_EQ(mManager.mNotified, 1);
        EXPECT_TRUE(controller->IsTimerRunning()) << "the timer keeps running";
    }
}

} // namespace

namespace {

TEST_F(PresetBrowserStartup, ThePurgeTakesEveryRowOfAGonePresetAndNamesOnlyItUsed)
{
    auto controller = Make();
    controller->Initialize(false, false, false);
    Database& database = controller->GetModel()->GetDatabase();
    for (const char* sql : {
             "INSERT INTO Packs (key_id, name, factory) VALUES (101, 'Gone Bank', 0), (102, 'Factory Bank', 1), "
             "(103, 'Kept Bank', 0)",
             "INSERT INTO Sound_Designers (key_id, name) VALUES (101, 'Only Gone'), (102, 'Kept Designer')",
             "INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, file_path, time_last_save) "
             "VALUES (1, 'Gone', 13, 101, 101, '/p/gone', '1'), (2, 'Kept', 13, 102, 103, '/p/kept', '1')",
             "INSERT INTO Tags_V2 (key_id, name, display_name) VALUES (7, 'tag', 'Tag')",
             "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (1, 7, '0'), (2, 7, '0'), "
             "(2, 99, '0')",
             "INSERT INTO Featured (key_id, featured_idx, instrument_key, preset_key) VALUES (1, 1, 13, 1), "
             "(2, 2, 13, 2)",
             "INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, uuid) VALUES (1, 1, 1, 'a'), "
             "(2, 1, 1, 'b')",
             "DELETE FROM Preset_Id WHERE key_id = 1",
         })
        ASSERT_EQ(database.execute(sql), 0) << sql;

    controller->PurgeUnusedEntries(true);

    EXPECT_EQ(Column(database, "SELECT key_id FROM Packs WHERE key_id > 100 ORDER BY key_id"),
              (std::vector<std::string>{"102", "103"}))
        << "an unused factory bank stays";
    EXPECT_EQ(Column(database, "SELECT key_id FROM Sound_Designers WHERE key_id > 100"),
              (std::vector<std::string>{"102"}));
    EXPECT_EQ(Query(database, "SELECT preset_key, tag_key FROM Preset_Tags_V2"), (Rows{{"2", "7"}}));
    EXPECT_EQ(Column(database, "SELECT preset_key FROM Featured"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(Column(database, "SELECT preset_key FROM Playlist_Presets"), (std::vector<std::string>{"2"}));

    // A new preset that reuses the key inherits no tag, rank or playlist slot.
    ASSERT_EQ(database.execute("INSERT INTO Preset_Id (key_id, name, instrument_key, sound_designer, pack, file_path, "
                               "time_last_save) VALUES (1, 'New', 13, 102, 103, '/p/new', '1')"),
              0);
    for (const char* table : {"Preset_Tags_V2", "Featured", "Playlist_Presets"})
        EXPECT_EQ(Column(database, std::string("SELECT COUNT(*) FROM ") + table + " WHERE preset_key = 1"),
                  (std::vector<std::string>{"0"}))
            << table;
}

} // namespace

// A project opens while the library is still opening on its task: the bank selects and the program
// change it sends come before the playlist side has read a playlist. They are kept and applied, in
// order, once the completion has read the playlists; then MIDI selects at once again.
TEST_F(PresetBrowserStartup, ThreadMidiSelectionsBeforeTheLibraryOpenedAreAppliedOnceItHas)
{
    // Knows the playlists only once it has read them from the opened library.
    struct LibraryPlaylists : Testing::NeutralPlaylistSide
    {
        void ReloadPlaylists() override { mRead = true; }
        std::vector<std::string> GetPlaylistNames() const override
        {
            return mRead ? std::vector<std::string>{"Factory", "Gig"} : std::vector<std::string>{};
        }
        int GetEntryCount() const override { return mRead ? static_cast<int>(mEntries.size()) : 0; }
        bool IsSongHeader(int inIndex) const override { return mEntries[static_cast<size_t>(inIndex)][0] == '#'; }
        void OpenPlaylistByName(const std::string& inName) override { mOpened = inName; }
        int GetCurrentSongIndex() const override { return mSong; }
        void SetCurrentSongIndex(int inIndex) override { mSong = inIndex; }
        void SelectEntryAt(int inIndex, bool inSelectOnly) override
        {
            if (!inSelectOnly)
                mLoads.emplace_back(mEntries[static_cast<size_t>(inIndex)]);
        }

        const std::vector<std::string> mEntries{"#Intro", "Init", "#Verse", "Pad", "Keys", "Big Lead"};
        bool mRead = false;
        std::string mOpened;
        int mSong = -1;
        std::vector<std::string> mLoads;
    };
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    auto controller = Make();
    LibraryPlaylists* side = nullptr;
    controller->SetPlaylistControllerMaker(
        [&](PresetBrowserController&)
        {
            auto made = std::make_unique<LibraryPlaylists>();
            side = made.get();
            return made;
        });
    controller->mBody = [&](StartupController&)
    {
        started.store(true);
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    controller->Initialize(true, true, false);
    while (!started.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_NE(side, nullptr);

    controller->SelectPlaylistAt(0);
    controller->SelectSongAt(1);
    controller->SelectPresetAt(2);
    controller->timerCallback(0);
    EXPECT_TRUE(side->mLoads.empty()) << "nothing to select from yet";
    EXPECT_EQ(side->mOpened, "");

    release.store(true);
    ASSERT_TRUE(controller->TickUntilTheResultIsTaken());
    EXPECT_EQ(side->mOpened, "Factory");
    EXPECT_EQ(side->mSong, 1);
    EXPECT_EQ(side->mLoads, std::vector<std::string>{"Big Lead"}) << "the third preset of the second song";

    controller->SelectPlaylistAt(1);
    EXPECT_EQ(side->mOpened, "Gig") << "once open, at once";
    EXPECT_EQ(side->mLoads.size(), 1u);
}

// A host restores a state while the library is still opening: its playlist position waits for the
// playlists with the bank selects and program changes, in the order they all came. A later restore
// replaces it, a program change after it applies after it, and a preset the user loads meanwhile (a
// playlist's row or a result), or another MIDI controller, leaves it no say. A library that cannot
// open applies nothing and keeps the position for the states saved later.
TEST_F(PresetBrowserStartup, ThreadAPlaylistPositionRestoredBeforeTheLibraryOpenedIsAppliedInItsTurn)
{
    using Position = PresetBrowserController::PlaylistPosition;
    // Knows the playlists only once it has read them; records what is asked of it.
    struct LibraryPlaylists : Testing::NeutralPlaylistSide
    {
        void ReloadPlaylists() override { mRead = true; }
        std::vector<std::string> GetPlaylistNames() const override
        {
            return mRead ? std::vector<std::string>{"Factory", "Gig"} : std::vector<std::string>{};
        }
        bool HasPlaylist(const std::string& inName) const override
        {
            const std::vector<std::string> names = GetPlaylistNames();
            return std::find(names.begin(), names.end(), inName) != names.end();
        }
        void OpenPlaylistByName(const std::string& inName) override { mCalls.push_back("open " + inName); }
        bool SelectEntry(const std::string& inUuid) override
        {
            mCalls.push_back("entry " + inUuid);
            return inUuid != "gone";
        }
        void SelectFirstEntry() override { mCalls.push_back("first entry"); }
        int GetEntryCount() const override { return mRead ? static_cast<int>(mEntries.size()) : 0; }
        bool IsSongHeader(int inIndex) const override { return mEntries[static_cast<size_t>(inIndex)][0] == '#'; }
        int GetCurrentSongIndex() const override { return mSong; }
        void SetCurrentSongIndex(int inIndex) override { mSong = inIndex; }
        void SelectEntryAt(int inIndex, bool inSelectOnly) override
        {
            if (!inSelectOnly)
                mCalls.push_back("load " + mEntries[static_cast<size_t>(inIndex)]);
        }

        const std::vector<std::string> mEntries{"#Intro", "Init", "#Verse", "Pad", "Keys"};
        bool mRead = false;
        int mSong = -1;
        std::vector<std::string> mCalls;
    };
    using Step = std::function<void(PresetBrowserController&)>;
    const auto restore = [](std::optional<Position> inPosition)
    { return Step([=](PresetBrowserController& ioController) { ioController.RestorePlaylistPosition(inPosition); }); };
    const Step bankSelect = [](PresetBrowserController& ioController) { ioController.SelectPlaylistAt(0); };
    const Step programChange = [](PresetBrowserController& ioController) { ioController.SelectPresetAt(1); };
    const Step userLoad = [](PresetBrowserController& ioController)
    { ioController.LoadPresetFromPath(true, 0, "/nowhere/Lead", 2, 0); };
    const Step otherController = [](PresetBrowserController& ioController) { ioController.ClearPlaylistSelection(); };
    const Position gig{"Gig", "e2"};
    const struct
    {
        const char* mCase;
        bool mOpens;
        std::vector<Step> mSteps;
        std::optional<Position> mPendingBefore;
        std::vector<std::string> mCalls;
        std::optional<Position> mPendingAfter;
    } cases[] = {
        {"a restored position", true, {restore(gig)}, gig, {"open Gig", "entry e2"}, std::nullopt},
        {"an entry gone: the first",
         true,
         {restore(Position{"Gig", "gone"})},
         Position{"Gig", "gone"},
         {"open Gig", "entry gone", "first entry"},
         std::nullopt},
        {"a later restore replaces it",
         true,
         {restore(gig), restore(Position{"Factory", "f1"})},
         Position{"Factory", "f1"},
         {"open Factory", "entry f1"},
         std::nullopt},
        {"a later restore without one", true, {restore(gig), restore(std::nullopt)}, std::nullopt, {}, std::nullopt},
        {"around bank selects and program changes",
         true,
         {bankSelect, restore(gig), programChange},
         gig,
         {"open Factory", "open Gig", "entry e2", "load Pad"},
         std::nullopt},
        {"the user loads a preset after it", true, {restore(gig), userLoad}, std::nullopt, {}, std::nullopt},
        {"the user loads a preset before it",
         true,
         {userLoad, restore(gig)},
         gig,
         {"open Gig", "entry e2"},
         std::nullopt},
        {"another MIDI controller", true, {restore(gig), otherController}, std::nullopt, {}, std::nullopt},
        {"a library that cannot open", false, {restore(gig)}, gig, {}, gig},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        std::atomic<bool> started{false};
        std::atomic<bool> release{false};
        const std::string path = c.mOpens ? DatabasePath() : (mFolder / "missing" / "deeper" / "db.db3").string();
        StartupController controller(path, &mManager);
        LibraryPlaylists* side = nullptr;
        controller.SetPlaylistControllerMaker(
            [&](PresetBrowserController&)
            {
                auto made = std::make_unique<LibraryPlaylists>();
                side = made.get();
                return made;
            });
        controller.mBody = [&](StartupController&)
        {
            started.store(true);
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        controller.Initialize(true, true, false);
        // A library that cannot open ends its task at once; its completion waits for the timer.
        if (c.mOpens)
            while (!started.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(side, nullptr);

        for (const Step& step : c.mSteps)
            step(controller);
        EXPECT_EQ(controller.GetPendingPlaylistPosition(), c.mPendingBefore);
        EXPECT_TRUE(side->mCalls.empty()) << "nothing to select from yet";

        release.store(true);
        ASSERT_TRUE(controller.TickUntilTheResultIsTaken());
        EXPECT_EQ(side->mCalls, c.mCalls);
        EXPECT_EQ(controller.GetPendingPlaylistPosition(), c.mPendingAfter);

        // Once open, at once; without a library it is kept in place of the one before.
        side->mCalls.clear();
        const Position later{"Factory", "f9"};
        EXPECT_EQ(controller.RestorePlaylistPosition(later), c.mOpens);
        const std::vector<std::string> applied{"open Factory", "entry f9"};
        EXPECT_EQ(side->mCalls, c.mOpens ? applied : std::vector<std::string>());
        EXPECT_EQ(controller.GetPendingPlaylistPosition(), c.mOpens ? std::nullopt : std::optional<Position>(later));
    }
}
