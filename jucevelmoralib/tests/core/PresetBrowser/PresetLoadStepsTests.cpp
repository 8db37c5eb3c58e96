#include "jucevelmoralib/src/core/Preset/PresetManager.h"

#include "jucevelmoralib/tests/core/Preset/PresetManagerTestSupport.h"

#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetParamWrapper.h"
#include "jucevelmoralib/src/core/PresetBrowser/AsyncPresetLoader.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetToolbarView.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Velmora::JuceVelmoraLib {
namespace {

using Testing::FakePresetController;
using Testing::TestMessageQueue;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;

// One entry of a log shared by threads.
struct Step
{
    std::string mWhat;
    std::thread::id mThread;
};

class StepLog
{
public:
    void Add(std::string inWhat)
    {
        std::lock_guard lock(mMutex);
        mSteps.push_back({std::move(inWhat), std::this_thread::get_id()});
    }
    std::vector<Step> All() const
    {
        std::lock_guard lock(mMutex);
        return mSteps;
    }
    // The steps of one thread, in order.
    std::vector<std::string> On(std::thread::id inThread) const
    {
        std::vector<std::string> steps;
        for (const Step& step : All())
            if (step.mThread == inThread)
                steps.push_back(step.mWhat);
        return steps;
    }
    void Clear()
    {
        std::lock_guard lock(mMutex);
        mSteps.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<Step> mSteps;
};

// The controller's side of the load steps, written down with the thread each ran on.
class StepController : public FakePresetController
{
public:
    explicit StepController(StepLog& ioLog) : mLog(ioLog) {}

    void SetPresetLoadingFlag(bool inLoading) override
    {
        mLoadingFlag = inLoading;
        mLog.Add(inLoading ? "loading on" : "loading off");
    }
    bool IsPresetLoadingFlagSet() const override { return mLoadingFlag; }
    void BeginPresetChangeRecord(int32_t inKind) override
    {
        mLog.Add("begin " + std::to_string(inKind));
        if (mManager != nullptr)
            mModifiedAtBegin = mManager->IsPresetModified();
    }
    void EndPresetChangeRecord() override
    {
        mLog.Add("end");
        if (mManager != nullptr)
            mModifiedAtEnd = mManager->IsPresetModified();
    }

    void PrepareEnginesForLoad(uint32_t inSlot) override { mLog.Add("prepare " + std::to_string(inSlot)); }
    void SetSlotInstrument(uint32_t inSlot, uint32_t inKey) override
    {
        mLog.Add("instrument " + std::to_string(inSlot) + " " + std::to_string(inKey));
    }
    uint32_t WaitEndOfEngineSwap(const std::array<uint32_t, 3>& inInstruments, int32_t inTableSet) override
    {
        mLog.Add("wait " + std::to_string(inInstruments[0]) + "," + std::to_string(inInstruments[1]) + "," +
                 std::to_string(inInstruments[2]) + " set " + std::to_string(inTableSet));
        return 0;
    }
    uint32_t WaitEndOfSlotEngineSwap(uint32_t inSlot, uint32_t inId, int32_t inTableSet) override
    {
        mLog.Add("wait slot " + std::to_string(inSlot) + " " + std::to_string(inId) + " set " +
                 std::to_string(inTableSet));
        return 0;
    }
    void ReleaseSpareEngines() override { mLog.Add("release spare"); }
    void SwapLoadedSlotTables(uint32_t inSlot) override { mLog.Add("swap " + std::to_string(inSlot)); }
    void SetSlotProcessingLock(bool inLock, uint32_t inSlot) override
    {
        mLog.Add((inLock ? "lock " : "unlock ") + std::to_string(inSlot));
    }
    bool ApplyPresetToEngines(uint32_t inSlot) override
    {
        mLog.Add("engines " + std::to_string(inSlot));
        return true;
    }
    void CheckAllSamples(uint32_t inSlot) override { mLog.Add("samples " + std::to_string(inSlot)); }
    void ReloadSlotMidiSettings(uint32_t inSlot) override { mLog.Add("midi " + std::to_string(inSlot)); }
    void RequestSlotRefresh(uint32_t inSlot, int32_t inSource) override
    {
        mLog.Add("refresh " + std::to_string(inSlot) + " " + std::to_string(inSource));
    }

    // Parameter writes, with whether the writer looked at the loading table set.
    bool SetParamFloat(uint32_t inId, float inValue, int32_t inSource) override
    {
        const bool loadingSet = IsPresetLoaderThread() && mLoadState != nullptr &&
                                mLoadState->mState.load() == PresetLoadState::kLoadingIntoSecondSet;
        mLog.Add("write " + std::to_string(inValue) + (loadingSet ? " loading" : " live") +
                 (mLoadingFlag ? " flagged" : ""));
        return FakePresetController::SetParamFloat(inId, inValue, inSource);
    }

    const PresetLoadState* mLoadState = nullptr;
    // The preset's modified mark when the load's undo record began and when it ended.
    const IPresetManager* mManager = nullptr;
    std::optional<bool> mModifiedAtBegin;
    std::optional<bool> mModifiedAtEnd;

private:
    StepLog& mLog;
    std::atomic<bool> mLoadingFlag{false};
};

// A toolbar registered with the browser controller: the load statuses it is handed, and the thread
// they arrived on.
class StatusToolbar : public IPresetToolbarView
{
public:
    explicit StatusToolbar(StepLog& ioLog) : mLog(ioLog) {}
    void RefreshFavorite() override {}
    void ShowLiked(bool) override {}
    void HidePopupContainer() override {}
    bool IsPopupShown() const override { return false; }
    void RequestSave(bool, int) override {}
    bool PressButtonIfOff(const std::string&) override { return false; }
    void OnPresetLoadStatus(int inStatus) override { mLog.Add("status " + std::to_string(inStatus)); }
    void OnLibraryOpened() override { mLog.Add("library opened"); }

private:
    StepLog& mLog;
};

// The browser controller as it is, with a toolbar and a notice sink that write into the log.
class StatusBrowser : public PresetBrowserController
{
public:
    StatusBrowser(IPresetManager* inManager, StepLog& ioLog)
        : PresetBrowserController("", inManager, {}), mLog(ioLog), mToolbar(ioLog)
    {
        SetToolbar(&mToolbar);
        SetNoticeSink([this](const Notice& inNotice) { mLog.Add("notice " + inNotice.mTitle); });
    }
    void OnPresetLoaded(bool inIntoPart) override { mLog.Add(inIntoPart ? "loaded part" : "loaded"); }

private:
    StepLog& mLog;
    StatusToolbar mToolbar;
};

// A manager whose file reads can be held at a gate.
class GatedManager : public PresetManager
{
public:
    using PresetManager::PresetManager;

    bool ReadPresetFile(const std::string& inPath, PresetData& outPreset, int inOptions) override
    {
        if (mGated && inPath == mGatedPath)
        {
            std::unique_lock lock(mGateMutex);
            mReading = true;
            mGateChanged.notify_all();
            mGateChanged.wait(lock, [this] { return mOpen; });
        }
        return PresetManager::ReadPresetFile(inPath, outPreset, inOptions);
    }

    void HoldReadsOf(const std::string& inPath)
    {
        mGatedPath = inPath;
        mGated = true;
    }
    void WaitUntilReading()
    {
        std::unique_lock lock(mGateMutex);
        mGateChanged.wait(lock, [this] { return mReading; });
    }
    void OpenGate()
    {
        std::lock_guard lock(mGateMutex);
        mOpen = true;
        mGateChanged.notify_all();
    }

private:
    std::atomic<bool> mGated{false};
    std::string mGatedPath;
    std::mutex mGateMutex;
    std::condition_variable mGateChanged;
    bool mReading = false;
    bool mOpen = false;
};

class PresetLoadStepsTest : public ::testing::Test
{
protected:
    PresetLoadStepsTest()
    {
        mController.AddParam(0, "Cutoff", 0.0f);
        // Slot k's parameters carry its prefix, as presets store them.
        mController.AddParam(1, "_Slot1_Cutoff", 0.0f);
        PresetManager::Options options;
        options.mPoster = mQueue.Poster();
        options.mIsMessageThread = mQueue.ThreadCheck();
        options.mMarkerFolder = mFolder.Path().string();
        mManager = std::make_unique<GatedManager>(&mController, std::move(options));
        mManager->SetPresetParamWrapper(std::make_unique<PresetParamWrapper>(*mManager, mController));
        mManager->SetPresetBrowserController(std::make_unique<StatusBrowser>(mManager.get(), mLog));
        mController.mLoadState = &mManager->GetLoadState();
        mController.mManager = mManager.get();
    }

    ~PresetLoadStepsTest() override
    {
        if (mManager)
            mManager->GetAsyncLoader().Stop();
        mQueue.RunAll();
    }

    std::string WritePreset(const std::string& inName, float inCutoff, int32_t inKey = 13)
    {
        PresetData preset;
        preset.mId = PresetDataId(inName, "Bank", 0);
        preset.mId.mInstrumentKey = inKey;
        preset.mId.mInstrumentVersion = "2.0";
        preset.mFloatValues = {{"Cutoff", inCutoff}};
        const std::string path = (mFolder / (inName + ".preset")).string();
        EXPECT_TRUE(WritePresetFile(path, preset));
        return path;
    }

    static PresetLoader::PresetToLoadInfo Request(const std::string& inPath, bool inAsync, uint32_t inSlot = 0)
    {
        PresetLoader::PresetToLoadInfo info;
        info.mPresetPath = inPath;
        info.mSlot = inSlot;
        info.mInstrumentKey = 13;
        info.mReadOptions = 0;
        info.mAsync = inAsync;
        return info;
    }

    // Runs the message thread's tasks until the condition holds (5 s at most).
    bool PumpUntil(const std::function<bool()>& inCondition)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            mQueue.RunAll();
            if (inCondition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool PumpUntilIdle(size_t inStatuses)
    {
        return PumpUntil(
            [&]
            {
                return !mManager->GetAsyncLoader().IsBusy() && mManager->GetAsyncLoader().GetQueuedCount() == 0 &&
                       !mManager->HasPendingLoadStep2() && Statuses().size() >= inStatuses;
            });
    }
    std::vector<std::string> Statuses() const
    {
        std::vector<std::string> statuses;
        for (const Step& step : mLog.All())
            if (step.mWhat.starts_with("status"))
                statuses.push_back(step.mWhat);
        return statuses;
    }
    float Cutoff(uint32_t inSlot = 0) const { return mController.mParams.at(inSlot * 1'000'000u).mValue; }

    TempFolder mFolder{"preset-load-steps"};
    TestMessageQueue mQueue;
    StepLog mLog;
    StepController mController{mLog};
    std::unique_ptr<GatedManager> mManager;
};

// The current-preset listener's calls, by thread.
class CurrentListener : public IPresetManager::IListener
{
public:
    explicit CurrentListener(StepLog& ioLog) : mLog(ioLog) {}
    void OnPresetManagerChanged() override {}
    void OnCurrentPresetChanged() override { mLog.Add("current"); }
    void OnPresetLoadingDone() override { mLog.Add("done"); }

private:
    StepLog& mLog;
};

TEST_F(PresetLoadStepsTest, ThreadStepOneWritesTheLoadingSetAndStepTwoRunsOnTheMessageThreadInOrder)
{
    struct Case
    {
        const char* mWhat;
        uint32_t mSlot;
        std::vector<std::string> mMessageSteps;
    };
    const Case cases[] = {
        {"whole preset",
         0,
         {"begin 0", "wait 13,0,0 set 1", "release spare", "swap 0", "lock 0", "engines 0", "unlock 0", "samples 0",
          "midi 0", "refresh 0 4", "loaded", "current", "loading off", "end", "done", "status 0"}},
        {"part 1",
         1,
         {"begin 0", "wait slot 1 13 set 1", "release spare", "swap 1", "lock 1", "engines 1", "unlock 1", "samples 1",
          "midi 1", "refresh 1 4", "loaded part", "current", "loading off", "end", "done", "status 0"}},
    };
    CurrentListener listener(mLog);
    mManager->AddListener(&listener);
    float cutoff = 0.25f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mLog.Clear();
        cutoff += 0.25f;
        const std::string path = WritePreset(std::string("Lead") + c.mWhat, cutoff);

        mManager->RequestPresetLoad(Request(path, false, c.mSlot));
        ASSERT_TRUE(PumpUntilIdle(1));

        std::vector<std::string> worker;
        for (const Step& step : mLog.All())
            if (step.mThread != mQueue.MessageThread())
                worker.push_back(step.mWhat);
        // Step 1 on the worker: flag raised first, every value written into the loading set.
        EXPECT_EQ(worker, (std::vector<std::string>{"loading on", "prepare " + std::to_string(c.mSlot),
                                                    "instrument " + std::to_string(c.mSlot) + " 13",
                                                    "write " + std::to_string(cutoff) + " loading flagged"}));
        EXPECT_EQ(mLog.On(mQueue.MessageThread()), c.mMessageSteps);
        EXPECT_EQ(mManager->mCurrentPresetId.mName, std::string("Lead") + c.mWhat);
        EXPECT_EQ(Cutoff(c.mSlot), cutoff);
    }
    EXPECT_EQ(mManager->mCurrentPresetFilePath, (mFolder / "Leadwhole preset.preset").string())
        << "only a whole load moves the current file";
    mManager->RemoveListener(&listener);
}

// The undo record of an asynchronous load begins on the message thread, possibly after the worker's
// first step ended: it still sees the mark the preset had before the load, which only the second
// step clears.
TEST_F(PresetLoadStepsTest, ThreadTheUndoRecordSeesTheModifiedMarkFromBeforeTheLoad)
{
    const std::string path = WritePreset("Modified", 0.5f);
    mManager->SetPresetModified(true);
    mManager->RequestPresetLoad(Request(path, true));
    // The message thread is busy meanwhile: the worker's first step ends and the second waits.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!mManager->HasPendingLoadStep2() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(mManager->HasPendingLoadStep2());
    ASSERT_TRUE(PumpUntilIdle(1));
    ASSERT_TRUE(mController.mModifiedAtBegin.has_value());
    EXPECT_TRUE(*mController.mModifiedAtBegin);
    EXPECT_FALSE(mManager->IsPresetModified()) << "the loaded preset is unmodified";
}

// What the toolbar's "*" shows after a load, and what an undo and a redo of the load give back: a
// part load or a load asked "as modified" (the store's copy of unsaved edits) ends modified; the
// load's undo record still sees the clean preset of before, and its end the mark the load left.
TEST_F(PresetLoadStepsTest, ThreadTheModifiedMarkAfterALoadAndInItsUndoRecord)
{
    struct Row
    {
        const char* mWhat;
        uint32_t mSlot;
        bool mFile;
        bool mAsync;
        bool mAsModified;
        bool mModifiedAfter;
    };
    const Row rows[] = {
        {"whole", 0, true, true, false, false},
        {"whole as modified", 0, true, true, true, true},
        {"whole as modified, synchronous", 0, true, false, true, true},
        {"part", 1, true, true, false, true},
        {"part, synchronous", 1, true, false, false, true},
        {"part without a file", 1, false, true, false, true},
    };
    struct ModifiedListener : IPresetManager::IListener
    {
        void OnPresetManagerChanged() override {}
        void OnCurrentPresetChanged() override {}
        void OnPresetModifiedChanged() override { ++mTold; }
        int mTold = 0;
    } listener;
    mManager->AddListener(&listener);
    // A part without a file leaves the current preset without it: there must be one.
    mManager->RequestPresetLoad(Request(WritePreset("Current", 0.1f), true));
    ASSERT_TRUE(PumpUntilIdle(1));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mWhat);
        mLog.Clear();
        mManager->SetPresetModified(false);
        mController.mModifiedAtBegin.reset();
        mController.mModifiedAtEnd.reset();
        listener.mTold = 0;
        auto request = Request(row.mFile ? WritePreset(std::string("Lead ") + row.mWhat, 0.6f)
                                         : (mFolder / "gone.preset").string(),
                               row.mAsync, row.mSlot);
        request.mLoadAsModified = row.mAsModified;
        if (row.mAsync)
            mManager->RequestPresetLoad(request);
        else
            mManager->GetPresetLoader()->RequestLoad(request);
        ASSERT_TRUE(PumpUntilIdle(row.mAsync ? 1 : 0));
        ASSERT_TRUE(mController.mModifiedAtBegin.has_value());
        EXPECT_FALSE(*mController.mModifiedAtBegin) << "the undo record's mark from before the load";
        EXPECT_EQ(mController.mModifiedAtEnd, std::optional<bool>(row.mModifiedAfter))
            << "the undo record's mark once the load is complete";
        EXPECT_EQ(mManager->IsPresetModified(), row.mModifiedAfter);
        EXPECT_EQ(listener.mTold > 0, row.mAsModified);
    }
    mManager->RemoveListener(&listener);
}

TEST_F(PresetLoadStepsTest, ThreadLoadStatusReachesTheToolbarOnTheMessageThread)
{
    const std::string garbage = (mFolder / "garbage.preset").string();
    std::ofstream(garbage) << "not an archive";
    struct Case
    {
        std::string mPath;
        // What the toolbar is handed, or the browser's notice when it is the one told.
        std::string mTold;
    };
    const Case cases[] = {
        {WritePreset("Good", 0.5f), "status 0"},
        {(mFolder / "missing.preset").string(), "status 1"},
        // The browser names the file and why it cannot be read; the toolbar adds no other message.
        {garbage, "notice Preset Not Loaded"},
        {WritePreset("Newer", 0.5f, 200), "status 2"},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPath);
        mLog.Clear();
        mManager->RequestPresetLoad(Request(c.mPath, true));
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                for (const Step& step : mLog.All())
                    if (step.mWhat == c.mTold)
                        return !mManager->GetAsyncLoader().IsBusy();
                return false;
            }));
        mQueue.RunAll();
        std::vector<std::string> told;
        for (const Step& step : mLog.All())
            if (step.mWhat.starts_with("status") || step.mWhat.starts_with("notice"))
            {
                told.push_back(step.mWhat);
                EXPECT_EQ(step.mThread, mQueue.MessageThread());
            }
        EXPECT_EQ(told, std::vector<std::string>{c.mTold});
        EXPECT_FALSE(mManager->GetAsyncLoader().IsLoadInProgress()) << "every ending lowers the flag";
        EXPECT_FALSE(mController.IsPresetLoadingFlagSet());
    }
}

TEST_F(PresetLoadStepsTest, ThreadRingKeepsElevenRequestsAndTheNewestOneForTheSlotLoads)
{
    const std::string first = WritePreset("First", 0.01f);
    mManager->HoldReadsOf(first);
    mManager->RequestPresetLoad(Request(first, true));
    mManager->WaitUntilReading();

    LogCapture log;
    std::vector<std::string> paths;
    for (int i = 1; i <= 12; ++i)
    {
        paths.push_back(WritePreset("P" + std::to_string(i), static_cast<float>(i) / 100.0f));
        mManager->RequestPresetLoad(Request(paths.back(), true));
    }
    EXPECT_EQ(mManager->GetAsyncLoader().GetQueuedCount(), AsyncPresetLoader::kRingSize);
    EXPECT_TRUE(log.Contains("Preset load request dropped"));
    EXPECT_TRUE(log.Contains(paths.back())) << "the twelfth is the one dropped";

    mManager->OpenGate();
    // The one under way and the ten older ones give way to the newest for slot 0; only the newest
    // reports, so that the toolbar shows no refusal for the presets stepped over.
    ASSERT_TRUE(PumpUntilIdle(1));
    EXPECT_EQ(Statuses(), std::vector<std::string>{"status 0"});
    EXPECT_EQ(mManager->mCurrentPresetId.mName, "P11");
    EXPECT_EQ(Cutoff(), 0.11f);
}

TEST_F(PresetLoadStepsTest, ThreadSynchronousRequestCancelsTheWorkerAndLoadsHere)
{
    const std::string running = WritePreset("Running", 0.3f);
    const std::string queued = WritePreset("Queued", 0.4f);
    const std::string sync = WritePreset("Sync", 0.7f);
    mManager->HoldReadsOf(running);
    mManager->RequestPresetLoad(Request(running, true));
    mManager->WaitUntilReading();
    mManager->RequestPresetLoad(Request(queued, true));

    std::thread opener(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            mManager->OpenGate();
        });
    mManager->GetPresetLoader()->RequestLoad(Request(sync, false));
    opener.join();
    ASSERT_TRUE(PumpUntilIdle(0));

    // The queued request and the one under way end as skipped, without a status; the synchronous
    // one wins.
    EXPECT_EQ(Statuses(), std::vector<std::string>{});
    EXPECT_EQ(mManager->mCurrentPresetId.mName, "Sync");
    for (const Step& step : mLog.All())
    {
        EXPECT_EQ(step.mWhat.find("write " + std::to_string(0.3f)), std::string::npos) << "the cancelled one wrote";
        EXPECT_EQ(step.mWhat.find("write " + std::to_string(0.4f)), std::string::npos);
    }
    EXPECT_EQ(Cutoff(), 0.7f);
}

TEST_F(PresetLoadStepsTest, ThreadSyncLoadWithAnAsyncStepTwoQueuedCompletes)
{
    CurrentListener listener(mLog);
    mManager->AddListener(&listener);
    mManager->RequestPresetLoad(Request(WritePreset("Async", 0.2f), true));
    // Step 1 done, its step 2 waits on the message thread, which now loads synchronously.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(mManager->HasPendingLoadStep2() && !mManager->GetAsyncLoader().IsBusy()) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(mManager->HasPendingLoadStep2());

    mManager->GetPresetLoader()->RequestLoad(Request(WritePreset("Sync", 0.9f), false));
    EXPECT_EQ(mManager->mCurrentPresetId.mName, "Async") << "the queued step 2 ran first";
    EXPECT_TRUE(mManager->HasPendingLoadStep2()) << "the synchronous load's own step 2 is posted";

    ASSERT_TRUE(PumpUntilIdle(1));
    EXPECT_EQ(mManager->mCurrentPresetId.mName, "Sync");
    EXPECT_EQ(Cutoff(), 0.9f);
    std::vector<std::string> swapsAndWrites;
    for (const Step& step : mLog.All())
        if (step.mWhat == "swap 0" || step.mWhat.starts_with("write") || step.mWhat == "current")
            swapsAndWrites.push_back(step.mWhat.substr(0, 5));
    EXPECT_EQ(swapsAndWrites, (std::vector<std::string>{"write", "swap ", "curre", "write", "swap ", "curre"}));
    mManager->RemoveListener(&listener);
}

TEST_F(PresetLoadStepsTest, ThreadStoppingEndsAWorkerThatWaitsForStepTwo)
{
    mManager->RequestPresetLoad(Request(WritePreset("A", 0.2f), true));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!mManager->HasPendingLoadStep2() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The second waits for the first's step 2, which nobody runs: stopping must still return.
    mManager->RequestPresetLoad(Request(WritePreset("B", 0.4f), true));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    mManager->GetAsyncLoader().Stop();
    EXPECT_FALSE(mManager->GetAsyncLoader().IsBusy());
    mManager.reset();
}

} // namespace
} // namespace Velmora::JuceVelmoraLib
