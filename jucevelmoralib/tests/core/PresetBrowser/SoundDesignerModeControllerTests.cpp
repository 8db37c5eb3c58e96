#include "jucevelmoralib/tests/core/SoundDesignTestSupport.h"

#include "jucevelmoralib/src/core/PresetBrowser/PresetCheckMessages.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"

#include "basictools/Resources.h"

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::SoundDesignManager;
using Velmora::JuceVelmoraLib::Testing::SoundDesignLibrary;

namespace {

// Waits for the worker to end its job, as the info bar would.
// The message loop runs meanwhile: jobs read the browser under its lock.
bool WaitForState(const SoundDesignerModeController& inController, int inState)
{
    return Velmora::Testing::PumpUntil([&] { return inController.mTaskState.load() == inState; },
                                       std::chrono::seconds(20));
}

class RecordingObserver : public ObserverSoundDesigner
{
public:
    void OnPresetSourceChanged() override { ++mSourceChanges; }
    void OnTaskEnded(int& ioTab) override { mTabs.push_back(ioTab); }
    int mSourceChanges = 0;
    std::vector<int> mTabs;
};

// A derived controller whose per-preset hook takes time, to be closed mid-run.
class SlowController : public SoundDesignerModeController
{
public:
    using SoundDesignerModeController::SoundDesignerModeController;
    ~SlowController() override { StopWorker(); }
    void OnPresetChecked(PresetCheckResultContainer&, PresetCheckResultContainer&, const PresetData&) override
    {
        ++mChecked;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    std::atomic<int> mChecked{0};
};

} // namespace

using SoundDesignRunner = SoundDesignLibrary;

TEST_F(SoundDesignRunner, ThreadAJobAskedWhileOneRunsIsRefusedAndAFinishedOneDropsRequests)
{
    SoundDesignerModeController& controller = Controller();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    controller.RunTask(
        [&, released]
        {
            ++runs;
            released.wait();
        });
    EXPECT_EQ(controller.mTaskState.load(), Running);
    controller.RunTask([&] { ++runs; });
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"A task is running. Wait or cancel it", 2}));
    release.set_value();
    ASSERT_TRUE(WaitForState(controller, Finished));
    controller.SetStatus("kept", 1);
    controller.RunTask([&] { ++runs; });
    EXPECT_EQ(controller.GetStatus().first, "kept") << "dropped without a message until the end is seen";
    EXPECT_EQ(runs.load(), 1);

    // The info bar's part: the observers learn of the end, then a new job may start.
    RecordingObserver observer;
    controller.AddObserver(&observer);
    controller.mCurrentTab = 2;
    controller.NotifyTaskEnded();
    controller.mTaskState.store(Idle);
    EXPECT_EQ(observer.mTabs, std::vector<int>{2});
    controller.RunTask([&] { ++runs; });
    ASSERT_TRUE(WaitForState(controller, Finished));
    EXPECT_EQ(runs.load(), 2);
    controller.RemoveObserver(&observer);
}

TEST_F(SoundDesignRunner, ThreadAThrowingJobEndsAtLevelZeroAndStillFinishes)
{
    SoundDesignerModeController& controller = Controller();
    controller.RunTask([] { throw std::runtime_error("disk gone"); });
    ASSERT_TRUE(WaitForState(controller, Finished));
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"disk gone", 0}));
    EXPECT_FALSE(controller.IsWorkerBusy());

    // Without a browser the working set throws, and the job ends the same way.
    Testing::SoundDesignPresetManager bare;
    SoundDesignerModeController lonely(bare, 13);
    lonely.SetScope(false, false, "Any");
    EXPECT_THROW(lonely.GetWorkingSet(), std::runtime_error);
    lonely.RunTask([&] { lonely.ValidatePack(); });
    ASSERT_TRUE(WaitForState(lonely, Finished));
    EXPECT_EQ(lonely.GetStatus(), (std::pair<std::string, int>{kNoBrowserText, 0}));
}

TEST_F(SoundDesignRunner, ThreadClosingMidRunReturnsWithinOnePreset)
{
    for (int i = 0; i < 30; ++i)
        Write(Clean("Preset " + std::to_string(i)));
    auto controller = std::make_unique<SlowController>(mManager, 13);
    controller->SetSpellChecker(nullptr);
    controller->SetScope(false, false, mPack);
    SlowController* slow = controller.get();
    controller->RunTask([slow] { slow->ValidatePack(); });
    Velmora::Testing::PumpUntil([&] { return slow->mChecked.load() >= 2; }, std::chrono::seconds(20));
    const auto start = std::chrono::steady_clock::now();
    controller.reset();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

// The message thread replaces the result list (and the selection) while a job asks for it over and
// over: each answer is one whole list, never a mix or a freed buffer.
TEST_F(SoundDesignRunner, ThreadAJobReadsTheResultListWhileTheMessageThreadChangesIt)
{
    std::vector<ResultRow> all;
    for (int i = 0; i < 4; ++i)
    {
        const PresetData preset = Clean("Listed " + std::to_string(i));
        all.push_back({preset.mId, i + 1, Write(preset)});
    }
    struct State
    {
        size_t mRows;
        std::vector<int32_t> mSelected;
    };
    const State states[2] = {{2, {1}}, {4, {0, 2, 3}}};
    SoundDesignerModeController& controller = Controller();
    PresetBrowserModel& model = *mBrowser->GetModel();
    for (const bool selectionOnly : {false, true})
    {
        const auto apply = [&](const State& inState)
        {
            model.mResultRows = std::vector<ResultRow>(all.begin(), all.begin() + static_cast<long>(inState.mRows));
            mBrowser->mSelected = inState.mSelected;
        };
        apply(states[0]);
        controller.mTaskState.store(Idle);
        controller.SetScope(true, selectionOnly, "Full Result List");
        std::vector<size_t> sizes;
        controller.RunTask(
            [&]
            {
                for (int i = 0; i < 80 && !controller.ShouldStop(); ++i)
                    sizes.push_back(controller.GetWorkingSet().size());
            });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (size_t round = 1; controller.mTaskState.load() != Finished; ++round)
        {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << selectionOnly;
            Velmora::Testing::RunPostedMessages();
            apply(states[round % 2]);
        }
        ASSERT_EQ(sizes.size(), 80u) << selectionOnly;
        const std::set<size_t> whole = selectionOnly ? std::set<size_t>{1, 3} : std::set<size_t>{2, 4};
        for (const size_t size : sizes)
            EXPECT_EQ(whole.count(size), 1u) << selectionOnly << ": " << size;
    }
    controller.mTaskState.store(Idle);
}

TEST_F(SoundDesignRunner, ScopeMessages)
{
    SoundDesignerModeController& controller = Controller();
    controller.SetScope(false, false, "");
    EXPECT_TRUE(controller.GetWorkingSet().empty());
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Please select a pack", 0}));

    const std::string path = Write(Clean("Listed"));
    mBrowser->GetModel()->mResultRows.push_back({Clean("Listed").mId, 1, path});
    mBrowser->GetModel()->mResultRows.push_back({Clean("Gone").mId, 2, path + "-missing"});
    controller.SetScope(true, false, "Full Result List");
    const auto ids = controller.GetWorkingSet();
    ASSERT_EQ(ids.size(), 1u) << "an unreadable row is left out";
    EXPECT_EQ(ids.front().mName, "Listed");
}

using SoundDesignValidation = SoundDesignLibrary;

TEST_F(SoundDesignValidation, ACleanPackIsValidAndAnUnreadablePresetIsReported)
{
    Write(Clean("Alpha Pad"));
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    EXPECT_TRUE(controller.GetIssues().IsEmpty()) << Testing::DescribeFindings(controller.GetIssues());
    EXPECT_TRUE(controller.GetWarnings().IsEmpty()) << Testing::DescribeFindings(controller.GetWarnings());
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{mPack + " is valid !", 1}));
    EXPECT_DOUBLE_EQ(controller.mProgress.load(), 1.0);
    EXPECT_TRUE(mManager.mSampleChecks.empty()) << "the product's instrument plays no samples";

    const std::string broken = Write(Clean("Broken Pad"));
    std::ofstream(broken, std::ios::trunc) << "not an archive";
    Write(Clean("Gamma Pad"));
    controller.ValidatePack();
    const auto& issues = controller.GetIssues().GetEntries();
    ASSERT_EQ(issues.count(43), 1u);
    EXPECT_EQ(issues.at(43).size(), 1u);
    EXPECT_EQ(issues.at(43).front().mMessage, GetInstrumentNameFromKey(13, true) + "/Factory/" + mPack + "/Broken Pad");
    EXPECT_DOUBLE_EQ(controller.mProgress.load(), 1.0);
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{mPack + " is not valid", 2}));
}

TEST_F(SoundDesignValidation, ANewerArchiveVersionIsReported)
{
    const std::string path = Write(Clean("Newer Pad"));
    std::string text;
    {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), {});
    }
    const std::string header = "22 serialization::archive 10 0 ";
    ASSERT_EQ(text.rfind(header, 0), 0u);
    const size_t end = text.find_first_not_of("0123456789", header.size());
    text.replace(header.size(), end - header.size(), "9");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    const auto& issues = controller.GetIssues().GetEntries();
    ASSERT_TRUE(issues.count(37) == 1 || issues.count(43) == 1);
    if (issues.count(37) == 1)
    {
        const std::string& message = issues.at(37).front().mMessage;
        EXPECT_EQ(message.rfind("Factory/" + mPack + "/Newer Pad. This file", 0), 0u) << message;
        EXPECT_TRUE(message.ends_with("revalidate your pack"));
    }
}

TEST_F(SoundDesignValidation, CancelStopsAtTheNextPreset)
{
    for (int i = 0; i < 3; ++i)
        Write(Clean("Preset " + std::to_string(i)));
    SoundDesignerModeController& controller = Controller();
    controller.mTaskState.store(Stopped);
    controller.ValidatePack();
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Validation cancelled", 2}));
    EXPECT_DOUBLE_EQ(controller.mProgress.load(), 1.0);
}

using SoundDesignRepair = SoundDesignLibrary;

TEST_F(SoundDesignRepair, ANameFixMovesTheFileAndItsRow)
{
    const std::string old = Write(Clean("deep pad in the rain"));
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    ASSERT_EQ(controller.GetIssues().GetEntries().count(5), 1u);
    PresetCheckResult finding = controller.GetIssues().GetEntries().at(5).front();
    EXPECT_TRUE(controller.FixFinding(finding));
    EXPECT_EQ(finding.mPreset.mId.mName, "Deep Pad in the Rain");
    EXPECT_TRUE(finding.mDisplayPath.ends_with("/Deep Pad in the Rain"));
    ASSERT_TRUE(controller.SaveFixedPreset(finding, true));
    EXPECT_FALSE(std::filesystem::exists(old)) << old << " / " << finding.mKeyPath << " / " << finding.mDisplayPath;
    EXPECT_FALSE(HasRow(old));
    const std::string fixed = mBrowser->GetPresetFilePath(finding.mPreset.mId);
    EXPECT_TRUE(std::filesystem::exists(fixed));
    EXPECT_TRUE(HasRow(fixed));
    EXPECT_EQ(controller.GetIssues().GetEntries().count(5), 0u);
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Fixed Deep Pad in the Rain", 1}));
}

TEST_F(SoundDesignRepair, TheFactoryFixMovesAUserPresetAndRemovesItsEmptiedFolder)
{
    PresetData user = Clean("Warm Pad");
    user.mId.mFactory = false;
    const std::string old = Write(user);
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    ASSERT_EQ(controller.GetIssues().GetEntries().count(8), 1u);
    PresetCheckResult finding = controller.GetIssues().GetEntries().at(8).front();
    ASSERT_TRUE(controller.FixFinding(finding));
    ASSERT_TRUE(controller.SaveFixedPreset(finding, false));
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(old).parent_path())) << "the emptied user folder goes";
    EXPECT_TRUE(std::filesystem::exists(InstrumentFolder() + "/Factory/" + mPack + "/Warm Pad"));
}

TEST_F(SoundDesignRepair, AFailedSaveKeepsTheFileTheRowAndTheFinding)
{
    PresetData user = Clean("Warm Pad");
    user.mId.mFactory = false;
    const std::string old = Write(user);
    // The factory pack folder cannot be made: a file stands in its place.
    std::filesystem::create_directories(InstrumentFolder() + "/Factory");
    std::ofstream(InstrumentFolder() + "/Factory/" + mPack) << "blocking";
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    PresetCheckResult finding = controller.GetIssues().GetEntries().at(8).front();
    ASSERT_TRUE(controller.FixFinding(finding));
    EXPECT_FALSE(controller.SaveFixedPreset(finding, true));
    EXPECT_TRUE(std::filesystem::exists(old));
    EXPECT_TRUE(HasRow(old));
    EXPECT_EQ(controller.GetIssues().GetEntries().count(8), 1u);
    EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Error when trying to fix Warm Pad", 0}));
    std::filesystem::remove(InstrumentFolder() + "/Factory/" + mPack);
}

TEST_F(SoundDesignRepair, ARepairNeverSavesOverAnotherPreset)
{
    // Each repair moves its preset onto the file of a second preset of the pack.
    PresetData userPad = Clean("Warm Pad");
    userPad.mId.mFactory = false;
    const struct
    {
        PresetData mBroken;
        int mKind;
        std::string mFixedName;
    } cases[] = {{Clean("Big_Pad"), 4, "Big Pad"}, {userPad, 8, "Warm Pad"}};
    for (const auto& [broken, kind, fixedName] : cases)
    {
        SCOPED_TRACE(kind);
        const std::string old = Write(broken);
        PresetData other = Clean(fixedName);
        other.mId.mComment = "The other preset, which must stay as it was.";
        const std::string otherPath = Write(other);
        SoundDesignerModeController& controller = Controller();
        controller.ValidatePack();
        ASSERT_EQ(controller.GetIssues().GetEntries().count(kind), 1u) << DescribeFindings(controller.GetIssues());
        PresetCheckResult finding = controller.GetIssues().GetEntries().at(kind).front();
        ASSERT_TRUE(controller.FixFinding(finding));
        ASSERT_EQ(mBrowser->GetPresetFilePath(finding.mPreset.mId), otherPath);

        EXPECT_FALSE(controller.SaveFixedPreset(finding, true));
        EXPECT_EQ(controller.GetStatus(), (std::pair<std::string, int>{"Error when trying to fix " + fixedName, 0}));
        EXPECT_TRUE(std::filesystem::exists(old));
        EXPECT_TRUE(HasRow(old));
        PresetData kept;
        ASSERT_TRUE(ReadPresetFile(otherPath, kept, kReadPresetUpgrade));
        EXPECT_EQ(kept.mId.mComment, other.mId.mComment);
        EXPECT_EQ(controller.GetIssues().GetEntries().count(kind), 1u);
    }
}

TEST_F(SoundDesignRepair, ThreadFixesAreRefusedWhileAWorkerJobRuns)
{
    const std::string path = Write(Clean("bad name"));
    SoundDesignerModeController& controller = Controller();
    controller.ValidatePack();
    PresetCheckResult finding = controller.GetIssues().GetEntries().at(5).front();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    controller.RunTask([released] { released.wait(); });
    EXPECT_FALSE(controller.FixFinding(finding));
    EXPECT_FALSE(controller.SaveFixedPreset(finding, true));
    EXPECT_EQ(controller.GetStatus().first, kTaskRunningText);
    release.set_value();
    ASSERT_TRUE(WaitForState(controller, Finished));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(SoundDesignValidation, TheControllerLoadsTheEnglishDictionary)
{
    namespace fs = std::filesystem;
    if (!fs::exists("/usr/share/hunspell/en_US.aff") || !fs::exists("/usr/share/hunspell/en_US.dic"))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    const fs::path folder = fs::path(Velmora::Resources::GetInstance().GetProgramDataFolder()) / "dictionary";
    const bool made = !fs::exists(folder);
    if (made)
    {
        fs::create_directories(folder);
        fs::copy_file("/usr/share/hunspell/en_US.aff", folder / "en_US.aff");
        fs::copy_file("/usr/share/hunspell/en_US.dic", folder / "en_US.dic");
    }
    {
        SoundDesignerModeController controller(mManager, 13);
        EXPECT_TRUE(controller.HasSpellChecker());
        PresetData preset = Clean("Spelled Pad");
        preset.mId.mComment = "Teh warm pad of the evening.";
        Write(preset);
        controller.SetValidationContent({{"Ann Smith"}, {}});
        controller.SetScope(false, false, mPack);
        controller.ValidatePack();
        const auto& warnings = controller.GetWarnings().GetEntries();
        ASSERT_EQ(warnings.count(44), 1u);
        EXPECT_EQ(warnings.at(44).size(), 1u);
        EXPECT_EQ(warnings.at(44).front().mMessage.rfind("Spelled Pad: Teh", 0), 0u);
    }
    if (made)
        fs::remove_all(folder);
}
