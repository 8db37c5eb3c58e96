// The library's start-up task alone: its waits, the way it gives to instances being made, the error
// it lets escape, its stop, and how the opening of the file under the lock (or without it) sets the
// library's status and notice.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStart.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstanceInTheMaking.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include "basictools/testing/PermissionOverride.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

const std::vector<std::string> kInstruments{"Tessary V2"};
constexpr auto kNoWait = std::chrono::milliseconds(0);

bool WaitUntil(const std::atomic<bool>& inFlag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!inFlag.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return inFlag.load();
}

} // namespace

TEST(BrowserLibraryStart, AnEndedTaskKeepsItsResultUntilItIsTakenAndItsErrorIsThrownOnce)
{
    std::atomic<bool> stop{false};
    BrowserLibraryStart start(stop);
    EXPECT_FALSE(start.HasTask());
    EXPECT_FALSE(start.HasEnded(kNoWait)) << "no task has not ended";
    start.WaitForEnd();

    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    start.Launch(
        [&]
        {
            started.store(true);
            WaitUntil(release);
            throw std::runtime_error("the file went away");
        });
    ASSERT_TRUE(WaitUntil(started));
    EXPECT_TRUE(start.HasTask());
    EXPECT_FALSE(start.HasEnded(kNoWait)) << "the body still runs";
    release.store(true);
    start.WaitForEnd();
    EXPECT_TRUE(start.HasEnded(kNoWait));
    EXPECT_TRUE(start.HasTask()) << "waiting takes nothing: a tick still takes the result";

    EXPECT_NO_THROW(start.TakeResult()) << "the error is kept, not thrown at the taker";
    EXPECT_FALSE(start.HasTask());
    EXPECT_FALSE(stop.load()) << "an end of its own raises no stop";
    try
    {
        start.RethrowError();
        ADD_FAILURE() << "the kept error is thrown";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "the file went away");
    }
    EXPECT_NO_THROW(start.RethrowError()) << "only once";

    // A task that ended well leaves nothing to throw, and a new one may follow.
    start.Launch([] {});
    start.TakeResult();
    EXPECT_NO_THROW(start.RethrowError());
}

TEST(BrowserLibraryStart, StopRaisesTheFlagAndWaitsForTheBodyOnlyWhenATaskRuns)
{
    std::atomic<bool> stop{false};
    BrowserLibraryStart start(stop);
    start.Stop();
    EXPECT_FALSE(stop.load()) << "no task, no stop";

    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    start.Launch(
        [&]
        {
            started.store(true);
            while (!stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended.store(true);
        });
    ASSERT_TRUE(WaitUntil(started));
    start.Stop();
    EXPECT_TRUE(stop.load());
    EXPECT_TRUE(ended.load()) << "the body has ended when Stop returns";
    EXPECT_FALSE(start.HasTask());
}

// A task launched while the instance has not played begins when its first block raises the flag,
// when it is released (directly, or by a wait for its end, its result or its stop), or at the
// limit; never before, so a first start's copying leaves the host's thread alone meanwhile. Its
// body always runs, to clear what the owner set for it.
TEST(BrowserLibraryStart, AHeldTaskBeginsOnceTheInstanceHasPlayedOrItIsReleasedOrAtTheLimit)
{
    using Clock = std::chrono::steady_clock;
    enum class Way
    {
        kPlayed,
        kReleased,
        kWaitForEnd,
        kTakeResult,
        kStop,
        kLimit
    };
    for (const Way way : {Way::kPlayed, Way::kReleased, Way::kWaitForEnd, Way::kTakeResult, Way::kStop, Way::kLimit})
    {
        SCOPED_TRACE(static_cast<int>(way));
        std::atomic<bool> stop{false};
        std::atomic<bool> played{false};
        BrowserLibraryStart start(stop);
        start.Hold(played);
        std::atomic<bool> began{false};
        std::atomic<bool> sawStop{false};
        Clock::time_point beganAt;
        const Clock::time_point launchedAt = Clock::now();
        start.Launch(
            [&]
            {
                beganAt = Clock::now();
                sawStop.store(stop.load());
                began.store(true);
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Clock::time_point actedAt = Clock::now();
        switch (way)
        {
        case Way::kPlayed:
            played.store(true);
            break;
        case Way::kReleased:
            start.Release();
            break;
        case Way::kWaitForEnd:
            start.WaitForEnd();
            break;
        case Way::kTakeResult:
            start.TakeResult();
            break;
        case Way::kStop:
            start.Stop();
            break;
        case Way::kLimit:
            break;
        }
        ASSERT_TRUE(WaitUntil(began));
        start.WaitForEnd();
        const Clock::time_point earliest = way == Way::kLimit
                                               ? launchedAt + BrowserLibraryStart::kHoldLimit
                                               : std::min(actedAt, launchedAt + BrowserLibraryStart::kHoldLimit);
        EXPECT_GE(beganAt, earliest) << "began before its time";
        // A loaded machine may end the hold at the limit before the stop comes.
        if (way == Way::kStop)
            EXPECT_TRUE(sawStop.load() || beganAt < actedAt);
        else
            EXPECT_FALSE(sawStop.load());
        if (way == Way::kLimit)
            EXPECT_LT(beganAt, launchedAt + BrowserLibraryStart::kHoldLimit + std::chrono::seconds(10))
                << "the limit ends the hold";

        // Once the instance has played, or the hold ended, the next task begins at once.
        std::atomic<bool> next{false};
        start.Launch([&] { next.store(true); });
        EXPECT_TRUE(WaitUntil(next));
        EXPECT_LT(Clock::now() - actedAt, BrowserLibraryStart::kHoldLimit + std::chrono::seconds(10));
        start.TakeResult();
    }
}

// While the host makes another instance of the process, a task waits before its body and at each
// GiveWay between its steps, until that instance plays its first block, is destroyed, reaches its
// limit, or the task is released or stopped. On one core a background step let in for a scheduler
// tick took up to 5 ms from a later instance that is made in 4.
TEST(BrowserLibraryStart, ATaskGivesWayWhileAnotherInstanceOfTheProcessIsBeingMade)
{
    using Clock = std::chrono::steady_clock;
    enum class Way
    {
        kPlayed,
        kDestroyed,
        kReleased,
        kStop,
        kLimit
    };
    for (const bool beforeTheBody : {true, false})
        for (const Way way : {Way::kPlayed, Way::kDestroyed, Way::kReleased, Way::kStop, Way::kLimit})
        {
            SCOPED_TRACE(testing::Message()
                         << (beforeTheBody ? "before the body, way " : "at a step, way ") << static_cast<int>(way));
            std::atomic<bool> stop{false};
            BrowserLibraryStart start(stop);
            std::atomic<bool> played{false};
            std::optional<InstanceInTheMaking> making;
            std::atomic<bool> made{false};
            std::atomic<bool> atTheStep{false};
            std::atomic<bool> passed{false};
            std::atomic<bool> sawStop{false};
            Clock::time_point passedAt;
            Clock::time_point madeAt;
            if (beforeTheBody)
            {
                madeAt = Clock::now();
                making.emplace(played);
                made.store(true);
            }
            start.Launch(
                [&]
                {
                    atTheStep.store(true);
                    // The instance comes while the body runs: the next step waits for it.
                    if (!beforeTheBody)
                        while (!made.load() && !stop.load())
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    BrowserLibraryStart::GiveWay();
                    passedAt = Clock::now();
                    sawStop.store(stop.load());
                    passed.store(true);
                });
            if (!beforeTheBody)
            {
                ASSERT_TRUE(WaitUntil(atTheStep));
                madeAt = Clock::now();
                making.emplace(played);
                made.store(true);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const Clock::time_point actedAt = Clock::now();
            // On a loaded machine the limit may have come first: the task then went on already.
            const bool beforeTheLimit = actedAt < madeAt + InstanceInTheMaking::kLimit;
            if (beforeTheLimit)
                EXPECT_FALSE(passed.load()) << "went on while the instance was being made";
            switch (way)
            {
            case Way::kPlayed:
                played.store(true);
                break;
            case Way::kDestroyed:
                making.reset();
                break;
            case Way::kReleased:
                start.Release();
                break;
            case Way::kStop:
                start.Stop();
                break;
            case Way::kLimit:
                break;
            }
            ASSERT_TRUE(WaitUntil(passed));
            if (start.HasTask())
                start.TakeResult();
            EXPECT_GE(passedAt, way == Way::kLimit ? madeAt + InstanceInTheMaking::kLimit
                                                   : std::min(actedAt, madeAt + InstanceInTheMaking::kLimit));
            // Without the stop, only the limit lets it go on.
            if (way == Way::kStop)
                EXPECT_TRUE(sawStop.load() || passedAt >= madeAt + InstanceInTheMaking::kLimit);
            making.reset();
        }
}

// Only a task's own thread gives way; a played instance, or one past its limit, holds nothing up.
TEST(BrowserLibraryStart, GiveWayWaitsOnlyOnATasksThreadAndOnlyForInstancesStillBeingMade)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> notYet{false};
    {
        const InstanceInTheMaking making(notYet);
        const Clock::time_point before = Clock::now();
        EXPECT_TRUE(InstanceInTheMaking::IsAnyUnderWay(before));
        BrowserLibraryStart::GiveWay();
        EXPECT_LT(Clock::now() - before, InstanceInTheMaking::kLimit) << "the test's thread is no task";
        EXPECT_FALSE(InstanceInTheMaking::IsAnyUnderWay(before + InstanceInTheMaking::kLimit));
    }
    EXPECT_FALSE(InstanceInTheMaking::IsAnyUnderWay(Clock::now())) << "a destroyed instance is no longer made";
    const std::atomic<bool> played{true};
    const InstanceInTheMaking done(played);
    EXPECT_FALSE(InstanceInTheMaking::IsAnyUnderWay(Clock::now()));

    std::atomic<bool> stop{false};
    BrowserLibraryStart start(stop);
    std::atomic<bool> passed{false};
    start.Launch(
        [&]
        {
            BrowserLibraryStart::GiveWay();
            passed.store(true);
        });
    EXPECT_TRUE(WaitUntil(passed));
    start.TakeResult();
}

class BrowserLibraryOpening : public DatabaseFixture
{
protected:
    std::string Folder() const { return mFolder.Path().string(); }
    // A whole database in the current layout, as an earlier start left it.
    void MakeDatabase() { PresetBrowserModel model(DatabasePath(), Folder(), kInstruments); }
};

TEST_F(BrowserLibraryOpening, TheLockAndTheFileSetTheStatusAndWhatTheUserIsTold)
{
    using State = BrowserLibraryStatus::State;
    using Result = DatabaseFileLock::Result;
    enum class File
    {
        kNone,
        kWhole,
        kGarbage,
        kFolder
    };
    struct Case
    {
        const char* mName;
        File mFile;
        Result mLocked;
        std::errc mLockError;
        bool mFillable;
        State mState;
        bool mWritable;
        bool mMadeLayout;
        bool mPublished;
        // Pieces of the notice's text; none expected without one.
        std::vector<std::string> mNotice;
    };
    const std::string noSpace = BrowserLibraryStart::NoSpaceNotice(Folder()).mText;
    const Case cases[] = {
        {"a new file under the lock", File::kNone, Result::kLocked, {}, true, State::kReady, true, true, true, {}},
        {"a whole file under the lock", File::kWhole, Result::kLocked, {}, true, State::kReady, true, false, true, {}},
        {"a damaged file is set aside",
         File::kGarbage,
         Result::kLocked,
         {},
         true,
         State::kReady,
         true,
         true,
         true,
         {"being rebuilt", "\"db.db3.damaged-", Folder()}},
        {"a read-only folder's file is read as it is",
         File::kWhole,
         Result::kUnavailable,
         std::errc::permission_denied,
         false,
         State::kReadOnly,
         false,
         false,
         true,
         {}},
        {"a read-only folder without a file",
         File::kNone,
         Result::kUnavailable,
         std::errc::read_only_file_system,
         false,
         State::kUnavailable,
         true,
         false,
         false,
         {"cannot be opened", "no preset database in the folder"}},
        {"a read-only folder's damaged file",
         File::kGarbage,
         Result::kUnavailable,
         std::errc::permission_denied,
         false,
         State::kUnavailable,
         false,
         false,
         false,
         {"cannot be read", "cannot be rebuilt"}},
        {"a full disk refuses the lock",
         File::kWhole,
         Result::kUnavailable,
         std::errc::no_space_on_device,
         false,
         State::kUnavailable,
         true,
         false,
         false,
         {noSpace}},
        {"any other refusal of the lock",
         File::kWhole,
         Result::kUnavailable,
         std::errc::io_error,
         false,
         State::kUnavailable,
         true,
         false,
         false,
         {"cannot be opened (its lock file \"db.db3.lock\" cannot be used: " +
          std::make_error_code(std::errc::io_error).message() + ")"}},
        {"a folder in the file's place is kept aside",
         File::kFolder,
         Result::kLocked,
         {},
         true,
         State::kReady,
         true,
         true,
         true,
         {"could not be read (it is a folder, not a file): it is being rebuilt",
          "What the folder held is kept in \"db.db3.invalid\" in " + Folder() + "."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
            std::filesystem::remove_all(entry.path(), ignored);
        if (c.mFile == File::kWhole)
            MakeDatabase();
        else if (c.mFile == File::kGarbage)
            std::ofstream(DatabasePath()) << std::string(4096, 'x');
        else if (c.mFile == File::kFolder)
        {
            std::filesystem::create_directory(DatabasePath());
            std::ofstream(DatabasePath() + "/kept") << "kept";
        }

        PresetBrowserModel model(DatabasePath(), Folder(), kInstruments, PresetBrowserModel::Deferred{});
        BrowserLibraryStatus status;
        const std::error_code lockError =
            c.mLockError == std::errc{} ? std::error_code() : std::make_error_code(c.mLockError);
        EXPECT_EQ(BrowserLibraryStart::OpenFile(model, c.mLocked, lockError, Folder(), status), c.mFillable);
        EXPECT_EQ(status.GetState(), c.mState);
        EXPECT_EQ(status.IsWritable(), c.mWritable);
        EXPECT_EQ(status.HasMadeTheDatabase(), c.mMadeLayout);
        EXPECT_EQ(model.GetDatabase().IsPublished(), c.mPublished);
        const std::vector<BrowserLibraryStatus::Notice> notices = status.TakeReport();
        ASSERT_EQ(notices.size(), c.mNotice.empty() ? 0u : 1u);
        if (!notices.empty())
        {
            EXPECT_EQ(notices.front().mTitle, "Preset Library");
            for (const std::string& piece : c.mNotice)
                EXPECT_NE(notices.front().mText.find(piece), std::string::npos)
                    << notices.front().mText << " lacks " << piece;
        }
    }
}

// A database file nobody may write, in a folder that may be written: what the user is told names the
// file, not the folder, which takes their preset files as before.
TEST_F(BrowserLibraryOpening, AReadOnlyFileInAWritableFolderIsToldAsTheFile)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* mName;
        int32_t mVersion;
        BrowserLibraryStatus::State mState;
        std::string mNotice;
    };
    const Case cases[] = {
        {"a whole file", kPresetDatabaseVersion, BrowserLibraryStatus::State::kReadOnly, ""},
        {"an older layout", kPresetDatabaseVersion - 1, BrowserLibraryStatus::State::kUnavailable,
         "The preset database in " + Folder() +
             " cannot be read (its layout is older than this version reads) and the file cannot be written, so "
             "it cannot be rebuilt: no preset is listed."},
    };
    const fs::perms folderRights = fs::status(mFolder.Path()).permissions();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        fs::permissions(mFolder.Path(), folderRights, fs::perm_options::replace);
        for (const auto& entry : fs::directory_iterator(mFolder.Path()))
            fs::remove_all(entry.path());
        MakeDatabase();
        {
            Database database(DatabasePath(), 1000);
            database.SetUserVersion(c.mVersion);
        }
        fs::permissions(mFolder.Path(), fs::perms::all, fs::perm_options::replace);
        fs::permissions(DatabasePath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);

        BrowserLibraryStatus status;
        Velmora::Testing::RunWithoutPermissionOverride(
            [&]
            {
                PresetBrowserModel model(DatabasePath(), Folder(), kInstruments, PresetBrowserModel::Deferred{});
                EXPECT_FALSE(
                    BrowserLibraryStart::OpenFile(model, DatabaseFileLock::Result::kLocked, {}, Folder(), status));
            });
        EXPECT_EQ(status.GetState(), c.mState);
        EXPECT_FALSE(status.IsWritable());
        const std::optional<BrowserLibraryStatus::Notice> refusal =
            status.GetWriteRefusal(Folder(), "The preset cannot be liked");
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->mTitle, "Read-only Preset Database");
        EXPECT_EQ(refusal->mText,
                  "The preset cannot be liked: the preset database in " + Folder() + " cannot be written.");
        const std::vector<BrowserLibraryStatus::Notice> notices = status.TakeReport();
        if (c.mNotice.empty())
            EXPECT_TRUE(notices.empty());
        else
        {
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_EQ(notices.front().mText, c.mNotice);
        }
    }
    fs::permissions(mFolder.Path(), folderRights, fs::perm_options::replace);
}

TEST_F(BrowserLibraryOpening, AFullDiskIsToldOnceWhateverTellsItFirst)
{
    BrowserLibraryStatus status;
    ASSERT_TRUE(status.ClaimNoSpaceNotice()) << "the population's install told it already";
    PresetBrowserModel model(DatabasePath(), Folder(), kInstruments, PresetBrowserModel::Deferred{});
    EXPECT_FALSE(BrowserLibraryStart::OpenFile(model, DatabaseFileLock::Result::kUnavailable,
                                               std::make_error_code(std::errc::no_space_on_device), Folder(), status));
    EXPECT_EQ(status.GetState(), BrowserLibraryStatus::State::kUnavailable);
    EXPECT_TRUE(status.TakeReport().empty());
}
