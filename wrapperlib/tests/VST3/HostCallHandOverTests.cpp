// A host call that changes state is handed over to the message thread (the set-up of processing):
// it waits for what the message thread is doing at that moment, so the message thread's long work
// comes in steps with the hand-over between them. The preset library's completion, after its
// population task, is such work.

#include "ControllerTestSupport.h"

#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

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

// Whether the host's set-up has run (under the message-manager lock, which this thread then holds
// or held before).
using SetUpSeen = std::function<bool()>;

class SlowManager : public IPresetManager
{
public:
    SlowManager(Journal& ioJournal, SetUpSeen inSetUpSeen)
        : IPresetManager([](Task inTask) { PostToMessageThread(std::move(inTask)); },
                         [] { return Velmora::WrapperLib::IsOnMessageThread(); }),
          mJournal(ioJournal),
          mSetUpSeen(std::move(inSetUpSeen))
    {
    }
    void NotifyPresetDatabaseChanged() override
    {
        mJournal.Add(mSetUpSeen() ? "views refreshed after the set-up" : "views refreshed before the set-up");
        std::this_thread::sleep_for(kSlowerStep);
    }

private:
    Journal& mJournal;
    SetUpSeen mSetUpSeen;
};

class SetUpController : public TestController
{
public:
    double SetUpRate() const { return processSetup.sampleRate; }
};

// The host's thread, once it has asked for the hand-over: blocked in the kernel (sleeping), where it
// waits for the message thread.
class HostThread
{
public:
    void Calling()
    {
        mTid = static_cast<pid_t>(::syscall(SYS_gettid));
        mCalling = true;
    }
    // Until the host's thread has asked and sleeps, twice in a row 5 ms apart; false after 20 s.
    bool WaitUntilItWaits() const
    {
        const auto end = Clock::now() + std::chrono::seconds(20);
        int sleeping = 0;
        while (sleeping < 2 && Clock::now() < end)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sleeping = mCalling.load() && IsSleeping() ? sleeping + 1 : 0;
        }
        return sleeping == 2;
    }

private:
    bool IsSleeping() const
    {
        std::ifstream stat("/proc/self/task/" + std::to_string(mTid.load()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // "pid (name) state ...": the state follows the name's closing parenthesis.
        const size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
    }

    std::atomic<pid_t> mTid{0};
    std::atomic<bool> mCalling{false};
};

class SlowPlaylists : public JuceVelmoraLib::Testing::NeutralPlaylistSide
{
public:
    SlowPlaylists(Journal& ioJournal, std::atomic<bool>& ioStarted, const HostThread& inHost)
        : mJournal(ioJournal), mStarted(ioStarted), mHost(inHost)
    {
    }
    void ReloadPlaylists() override
    {
        mJournal.Add("playlists reloaded");
        mStarted = true;
        // The hand-over is asked for while this step runs, however long a loaded machine keeps the
        // host's thread from running.
        if (!mHost.WaitUntilItWaits())
            mJournal.Add("the host's thread never waited");
        std::this_thread::sleep_for(kSlowStep);
    }

private:
    Journal& mJournal;
    std::atomic<bool>& mStarted;
    const HostThread& mHost;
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
    HostThread hostThread;
    Steinberg::IPtr<SetUpController> controller = MakeController<SetUpController>();
    auto manager = std::make_unique<SlowManager>(journal, [&] { return controller->SetUpRate() == 48000.0; });
    auto owned = std::make_unique<QuickLibrary>((folder.Path() / "db.db3").string(), manager.get());
    PresetBrowserController& library = *owned;
    library.SetPlaylistControllerMaker([&](PresetBrowserController&)
                                       { return std::make_unique<SlowPlaylists>(journal, stepStarted, hostThread); });
    manager->SetPresetBrowserController(std::move(owned));

    // The host sets up processing while the message thread is in the middle of the playlists' step.
    std::atomic<bool> hostDone{false};
    Clock::duration took{};
    std::thread host(
        [&]
        {
            while (!stepStarted.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 256, 48000.0};
            hostThread.Calling();
            const auto start = Clock::now();
            controller->setupProcessing(setup);
            took = Clock::now() - start;
            hostDone = true;
        });
    library.Initialize(true, true, false);
    const bool finished = PumpMessagesUntil(
        [&]
        {
            const std::vector<std::string> entries = journal.Entries();
            return hostDone.load() &&
                   std::any_of(entries.begin(), entries.end(),
                               [](const std::string& inEntry) { return inEntry.rfind("views refreshed", 0) == 0; });
        },
        std::chrono::seconds(20));
    host.join();
    ASSERT_TRUE(finished) << "the completion or the set-up did not end";
    ASSERT_EQ(journal.IndexOf("the host's thread never waited"), journal.Entries().size());

    // The set-up got in right after the step under way: before the next one, and in less time than
    // that next step takes.
    EXPECT_LT(journal.IndexOf("views refreshed after the set-up"), journal.Entries().size());
    EXPECT_LT(took, kSlowerStep) << "the set-up waited "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    manager->SetPresetBrowserController(nullptr);
}

} // namespace
