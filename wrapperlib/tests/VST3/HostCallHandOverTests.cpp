// A host call that changes state is handed over to the message thread (the set-up of processing):
// it waits for what the message thread is doing at that moment, so the message thread's long work
// comes in steps with the hand-over between them. The preset library's completion, after its
// population task, is such work.

#include "ControllerTestSupport.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::JuceVelmoraLib::IPresetManager;
using Velmora::JuceVelmoraLib::PresetBrowserController;
using Clock = std::chrono::steady_clock;

namespace {

// What ran on which side, in order.
class Journal
{
public:
    void Add(std::string inEntry)
    {
        const std::lock_guard lock(mMutex);
        mEntries.push_back(std::move(inEntry));
    }
    std::vector<std::string> Entries()
    {
        const std::lock_guard lock(mMutex);
        return mEntries;
    }
    size_t IndexOf(const std::string& inEntry)
    {
        const std::vector<std::string> entries = Entries();
        return static_cast<size_t>(std::find(entries.begin(), entries.end(), inEntry) - entries.begin());
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mEntries;
};

// Two of the completion's steps take a while on the message thread: the playlists' reload, then the
// views' refresh after a changed database, longer.
constexpr auto kSlowStep = std::chrono::milliseconds(100);
constexpr auto kSlowerStep = std::chrono::milliseconds(600);

class SlowManager : public IPresetManager
{
public:
    explicit SlowManager(Journal& ioJournal)
        : IPresetManager([](Task inTask) { PostToMessageThread(std::move(inTask)); },
                         [] { return Velmora::WrapperLib::IsOnMessageThread(); }),
          mJournal(ioJournal)
    {
    }
    void NotifyPresetDatabaseChanged() override
    {
        mJournal.Add("views refreshed");
        std::this_thread::sleep_for(kSlowerStep);
    }

private:
    Journal& mJournal;
};

class SlowPlaylists : public PresetBrowserController::PlaylistController
{
public:
    SlowPlaylists(Journal& ioJournal, std::atomic<bool>& ioStarted) : mJournal(ioJournal), mStarted(ioStarted) {}
    void ReloadPlaylists() override
    {
        mJournal.Add("playlists reloaded");
        mStarted = true;
        std::this_thread::sleep_for(kSlowStep);
    }

private:
    Journal& mJournal;
    std::atomic<bool>& mStarted;
};

// A library whose population has nothing to do: the task ends at once and its completion follows.
class QuickLibrary : public PresetBrowserController
{
public:
    QuickLibrary(const std::string& inPath, IPresetManager* inManager)
        : PresetBrowserController(inPath, inManager, {"Tessary V2"})
    {
    }

protected:
    void populateDatabase() override {}
};

TEST(HostCallHandOver, SetUpProcessingWaitsForOneStepOfTheLibrarysCompletionNotForAllOfIt)
{
    ScopedTestMessageThread messageThread;
    Velmora::Testing::TempFolder folder{"hand-over"};
    Journal journal;
    std::atomic<bool> stepStarted{false};
    auto manager = std::make_unique<SlowManager>(journal);
    auto owned = std::make_unique<QuickLibrary>((folder.Path() / "db.db3").string(), manager.get());
    PresetBrowserController& library = *owned;
    library.SetPlaylistControllerMaker([&](PresetBrowserController&)
                                       { return std::make_unique<SlowPlaylists>(journal, stepStarted); });
    manager->SetPresetBrowserController(std::move(owned));
    Steinberg::IPtr<TestController> controller = MakeController<TestController>();

    // The host sets up processing while the message thread is in the middle of the playlists' step.
    std::atomic<bool> hostDone{false};
    Clock::duration took{};
    std::thread host(
        [&]
        {
            while (!stepStarted.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.0};
            const auto start = Clock::now();
            controller->setupProcessing(setup);
            took = Clock::now() - start;
            journal.Add("set-up returned");
            hostDone = true;
        });
    library.Initialize(true, true, false);
    const bool finished = PumpMessagesUntil(
        [&] { return hostDone.load() && journal.IndexOf("views refreshed") < journal.Entries().size(); },
        std::chrono::seconds(20));
    host.join();
    ASSERT_TRUE(finished) << "the completion or the set-up did not end";

    // The set-up got in right after the step under way: before the next one, and in less time than
    // that next step takes.
    EXPECT_LT(journal.IndexOf("set-up returned"), journal.IndexOf("views refreshed"));
    EXPECT_LT(took, kSlowerStep) << "the set-up waited "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    manager->SetPresetBrowserController(nullptr);
}

} // namespace
