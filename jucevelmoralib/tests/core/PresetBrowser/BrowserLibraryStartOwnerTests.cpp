// The library's start alone with an owner of its own: what it has the owner do in which order, the
// hand-shake's decision from the Status row another instance left, and the population's frame.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStart.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserLibraryStatus.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

using Calls = std::vector<std::string>;
const std::vector<std::string> kInstruments{"Tessary V2"};

class LibraryStartOwner : public DatabaseFixture
{
protected:
    // A start over a new model of the fixture's file, whose owner notes its calls.
    void MakeStart()
    {
        mStart.reset();
        mModel = std::make_unique<PresetBrowserModel>(DatabasePath(), mFolder.Path().string(), kInstruments,
                                                      PresetBrowserModel::Deferred{});
        mStatus = std::make_unique<BrowserLibraryStatus>();
        BrowserLibraryStart::Owner owner;
        owner.mModel = [this] { return mModel.get(); };
        owner.mDatabasePath = [this] { return DatabasePath(); };
        owner.mFolder = [this] { return mFolder.Path().string(); };
        owner.mInstallFactoryContent = [this]
        {
            mCalls.push_back("install");
            return FactoryInstallResult{};
        };
        owner.mSetUpdating = [this](bool inUpdating) { mCalls.push_back(inUpdating ? "updating" : "updated"); };
        owner.mAnnounce = [this] { mCalls.push_back("announce"); };
        owner.mMigrateFavorites = [this] { mCalls.push_back("migrate"); };
        owner.mPopulate = [this]
        {
            mCalls.push_back("populate");
            mStart->Populate();
        };
        owner.mRunSteps = [this]
        {
            mCalls.push_back("steps");
            if (mStepsThrow)
                throw std::runtime_error("tags folder unwritable");
        };
        owner.mNow = [this] { return NowSeconds() + mClockOffset; };
        mStart = std::make_unique<BrowserLibraryStart>(
            mStop, BrowserLibraryStart::Library{*mStatus, mRefreshPending, mWaiting}, std::move(owner));
        mCalls.clear();
    }
    std::string UpdateRow()
    {
        std::string value;
        uint64_t stamp = 0;
        EXPECT_EQ(mModel->GetStatus("DBUpdate", value, stamp), 0);
        return value;
    }

    std::atomic<bool> mStop{false};
    std::atomic<bool> mRefreshPending{false};
    std::atomic<bool> mWaiting{false};
    std::unique_ptr<PresetBrowserModel> mModel;
    std::unique_ptr<BrowserLibraryStatus> mStatus;
    std::unique_ptr<BrowserLibraryStart> mStart;
    Calls mCalls;
    int64_t mClockOffset = 0;
    bool mStepsThrow = false;
};

} // namespace

TEST_F(LibraryStartOwner, ANewFileIsFilledAndAJustFilledOneOnlyByAStartThatMustFillIt)
{
    MakeStart();
    EXPECT_TRUE(mStart->Start(true, false, false)) << "a new file is filled";
    EXPECT_EQ(mCalls, (Calls{"install", "populate", "steps"}));
    EXPECT_TRUE(mStatus->HasFilledTheDatabase());
    EXPECT_TRUE(mRefreshPending.load()) << "what the file holds is shown while it fills";
    EXPECT_FALSE(mWaiting.load());
    EXPECT_EQ(UpdateRow(), "0");

    // The file another instance has just filled, met by starts of each kind.
    struct Case
    {
        const char* mName;
        bool mInBackground;
        bool mMigrate;
        int64_t mClockOffset;
        bool mPopulates;
        Calls mCalls;
    };
    const Case cases[] = {
        {"in the background", true, false, 0, false, {"install", "announce", "updated"}},
        {"in the background, on a clock a second behind", true, false, -1, false, {"install", "announce", "updated"}},
        {"in the background, a minute later", true, false, 60, true, {"install", "announce", "populate", "steps"}},
        {"in place", false, false, 0, true, {"install", "populate", "steps"}},
        {"migrating the favourites", true, true, 0, true, {"install", "announce", "migrate", "populate", "steps"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        MakeStart();
        mClockOffset = c.mClockOffset;
        EXPECT_EQ(mStart->Start(true, c.mInBackground, c.mMigrate), c.mPopulates);
        EXPECT_EQ(mCalls, c.mCalls);
        EXPECT_EQ(mStatus->HasFilledTheDatabase(), c.mPopulates);
        EXPECT_EQ(UpdateRow(), "0") << "a start that does not fill gives the claim back";
    }
}

TEST_F(LibraryStartOwner, AStartWithoutAnUpdateOpensTheFileAndClaimsNothing)
{
    MakeStart();
    EXPECT_FALSE(mStart->Start(false, true, true));
    EXPECT_EQ(mCalls, (Calls{"install", "announce", "migrate"}));
    EXPECT_EQ(mStatus->GetState(), BrowserLibraryStatus::State::kReady);
    EXPECT_FALSE(mStatus->HasFilledTheDatabase());
}

TEST_F(LibraryStartOwner, ThePopulationsFrameGivesTheClaimBackUnlessStopped)
{
    struct Case
    {
        const char* mName;
        bool mStopped;
        bool mThrows;
        Calls mCalls;
        std::string mUpdateRow;
        bool mLogged;
    };
    const Case cases[] = {
        {"steps that end", false, false, {"steps"}, "0", false},
        {"steps that throw", false, true, {"steps"}, "0", true},
        {"stopped", true, false, {}, "1", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder.Path() / "db.db3", ignored);
        MakeStart();
        ASSERT_TRUE(BrowserLibraryStart::OpenFile(*mModel, DatabaseFileLock::Result::kLocked, {},
                                                  mFolder.Path().string(), *mStatus));
        ASSERT_EQ(mModel->SetStatus("DBUpdate", "1"), 0);
        mStop.store(c.mStopped);
        mStepsThrow = c.mThrows;
        mWaiting.store(true);
        mLog.Clear();

        mStart->Populate();
        EXPECT_EQ(mCalls, c.mCalls);
        EXPECT_EQ(UpdateRow(), c.mUpdateRow);
        EXPECT_FALSE(mWaiting.load());
        EXPECT_EQ(
            mLog.Contains("Exception caught in PresetBrowserController::populateDatabase: tags folder unwritable"),
            c.mLogged);
    }
    mStop.store(false);
}
