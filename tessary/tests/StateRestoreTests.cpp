// A host restores a saved state into an instance whose audio runs on a thread of its own, as a host
// reopening a song while the transport plays: the restore must not wait on a fade the audio thread
// never finishes, and the notes the host holds or releases meanwhile must end as the host says. A
// restore waits for the audio thread in no case: neither when no block comes (the host stopped or
// suspended its engine) nor while blocks come.

#include "BundleTestSupport.h"
#include "HostProcessData.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include "jucevelmoralib/src/core/Preset/PresetArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

using namespace Steinberg;
using namespace Velmora::Tessary::Testing;
using Velmora::WrapperLib::Testing::HostBlock;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int32 kBlock = 64;
constexpr double kRate = 48000.0;
constexpr int16 kPitch = 60;
// What a host call that waits for nothing takes at most, in an optimised build.
constexpr auto kPromptCall = std::chrono::milliseconds(10);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STATE_RESTORE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define STATE_RESTORE_SANITIZED 1
#endif
#endif
#if defined(NDEBUG) && !defined(STATE_RESTORE_SANITIZED)
constexpr bool kOptimisedBuild = true;
#else
constexpr bool kOptimisedBuild = false;
#endif
// A block whose loudest sample stays below this is silence.
constexpr float kSilence = 1e-4f;

// The instance and a host audio thread that processes a block at the pace of its samples at 48 kHz
// (64 by default, every 1.33 ms), and plays what the test asks for at its next block.
class PlayingInstance
{
public:
    explicit PlayingInstance(int32 inBlock = kBlock) : mBlock(inBlock), mInstance(kRate, inBlock) {}
    ~PlayingInstance() { Stop(); }

    bool IsReady() const { return mInstance.IsReady(); }
    Vst::IComponent& Component() { return mInstance.Component(); }
    Vst::IEditController& Controller() { return mInstance.Controller(); }

    void Start()
    {
        mStop = false;
        mThread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

    // Played at the start of the next block.
    void NoteOn(int16 inPitch = kPitch)
    {
        mPitch = inPitch;
        mNoteOn = true;
    }
    void NoteOff() { mNoteOff = true; }

    uint64_t Blocks() const { return mBlocks.load(); }
    // Waits until inBlocks more blocks have been processed; false after ten seconds.
    bool WaitBlocks(uint64_t inBlocks)
    {
        const uint64_t target = mBlocks.load() + inBlocks;
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (mBlocks.load() < target && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return mBlocks.load() >= target;
    }
    // The loudest sample of each of the last inBlocks blocks is above silence.
    bool SoundedThroughout(size_t inBlocks)
    {
        std::lock_guard lock(mPeaksMutex);
        if (mPeaks.size() < inBlocks)
            return false;
        return std::all_of(mPeaks.end() - static_cast<std::ptrdiff_t>(inBlocks), mPeaks.end(),
                           [](float inPeak) { return inPeak > kSilence; });
    }
    // Silent blocks among those from inFirst on.
    size_t SilentBlocksSince(uint64_t inFirst)
    {
        std::lock_guard lock(mPeaksMutex);
        return static_cast<size_t>(std::count_if(mPeaks.begin() + static_cast<std::ptrdiff_t>(inFirst), mPeaks.end(),
                                                 [](float inPeak) { return inPeak <= kSilence; }));
    }
    // The loudest sample of the last inBlocks blocks (a few periods of the note); 0 before them.
    float LoudestOf(size_t inBlocks)
    {
        std::lock_guard lock(mPeaksMutex);
        if (mPeaks.size() < inBlocks)
            return 0.0f;
        return *std::max_element(mPeaks.end() - static_cast<std::ptrdiff_t>(inBlocks), mPeaks.end());
    }
    float LastPeak()
    {
        std::lock_guard lock(mPeaksMutex);
        return mPeaks.empty() ? 0.0f : mPeaks.back();
    }

private:
    void Run()
    {
        HostBlock block(2);
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(mBlock / kRate));
        auto next = Clock::now();
        while (!mStop)
        {
            block.Start(mBlock);
            if (mNoteOn.exchange(false))
                block.Input().AddNoteOn(0, mPitch.load(), 0.8f, 0);
            if (mNoteOff.exchange(false))
                block.Input().AddNoteOff(0, kPitch, 0.0f, 0);
            mInstance.Processor().process(block.Data());
            float peak = 0.0f;
            for (size_t channel = 0; channel < 2; ++channel)
                for (int32 i = 0; i < mBlock; ++i)
                    peak = std::max(peak, std::fabs(block.OutputChannel(channel)[static_cast<size_t>(i)]));
            {
                std::lock_guard lock(mPeaksMutex);
                mPeaks.push_back(peak);
            }
            ++mBlocks;
            next += period;
            std::this_thread::sleep_until(next);
            // A slow build falls behind: it keeps its pace from now on rather than rushing.
            next = std::max(next, Clock::now());
        }
    }

    int32 mBlock;
    RunningInstance mInstance;
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mNoteOn{false};
    std::atomic<bool> mNoteOff{false};
    std::atomic<int16> mPitch{kPitch};
    std::atomic<uint64_t> mBlocks{0};
    std::mutex mPeaksMutex;
    std::vector<float> mPeaks;
};

// The state as the host saved it, and the time its restore took.
IPtr<MemoryStream> SaveState(Vst::IComponent& ioComponent)
{
    IPtr<MemoryStream> stream = owned(new MemoryStream());
    EXPECT_EQ(ioComponent.getState(stream), kResultOk);
    return stream;
}

Clock::duration Restore(Vst::IComponent& ioComponent, MemoryStream& ioState)
{
    ioState.seek(0, IBStream::kIBSeekSet, nullptr);
    const auto start = Clock::now();
    EXPECT_EQ(ioComponent.setState(&ioState), kResultOk);
    return Clock::now() - start;
}

// What the calling thread has done so far: its time on a processor (exact, the running slice too),
// its time ready to run but kept waiting for one (the kernel's run-queue wait), and its voluntary
// switches, each time it slept or waited.
struct ThreadTimes
{
    std::chrono::nanoseconds mRunning{};
    std::chrono::nanoseconds mReady{};
    long mSwitches = 0;
};

ThreadTimes CallingThreadTimes()
{
    ThreadTimes times;
    timespec running{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &running);
    times.mRunning = std::chrono::seconds(running.tv_sec) + std::chrono::nanoseconds(running.tv_nsec);
    std::ifstream stats("/proc/thread-self/schedstat");
    long long onProcessor = 0;
    long long ready = 0;
    // Without it a restore kept from a processor would seem to wait.
    EXPECT_TRUE(stats >> onProcessor >> ready) << "the thread's run-queue wait cannot be read";
    times.mReady = std::chrono::nanoseconds(ready);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    times.mSwitches = usage.ru_nvcsw;
    return times;
}

// A restore that waits for the audio thread sleeps a millisecond at a time, every time: about ten
// times at 512-sample blocks, up to a hundred without blocks, at least a millisecond each. A restore
// that waits for nothing still waits now and then: once for the host-call lock, as long as the
// thread holding it is kept from a processor (on a loaded machine up to tens of milliseconds), and
// several times at once in page faults while the kernel moves one of the thread's pages
// (microseconds each). More than three waits that took 2 ms or more in all hold two sleeps at least:
// the lock is one wait, the page moves take far less.
constexpr long kMostPromptWaits = 3;
constexpr auto kLeastSleptTime = std::chrono::milliseconds(2);

struct RestoreWaits
{
    // The median time of three restores, less the time a loaded machine kept the calling thread
    // from a processor (ready to run, not running): what the restore itself takes, its waits
    // included.
    Clock::duration mMedian{};
    // How many of them slept, and what each waited (for the message).
    int mSlept = 0;
    std::string mRestores;
};

// Three restores of the state, with all of the restore's work on the calling thread.
RestoreWaits MeasureRestores(Vst::IComponent& ioComponent, MemoryStream& ioState)
{
    RestoreWaits waits;
    std::vector<Clock::duration> took;
    for (int restore = 0; restore < 3; ++restore)
    {
        const auto start = Clock::now();
        const ThreadTimes before = CallingThreadTimes();
        const Clock::duration wall = Restore(ioComponent, ioState);
        const ThreadTimes after = CallingThreadTimes();
        took.push_back(wall - std::chrono::duration_cast<Clock::duration>(after.mReady - before.mReady));
        // Neither running nor ready to run: waiting.
        const auto waited = std::max(std::chrono::nanoseconds(0),
                                     std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start) -
                                         (after.mRunning - before.mRunning) - (after.mReady - before.mReady));
        const long switches = after.mSwitches - before.mSwitches;
        const bool slept = switches > kMostPromptWaits && waited >= kLeastSleptTime;
        waits.mSlept += slept ? 1 : 0;
        waits.mRestores += " " + std::to_string(switches) + " waits, " +
                           std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(waited).count()) +
                           " us in all" + (slept ? " (slept)" : "") + ";";
    }
    std::sort(took.begin(), took.end());
    waits.mMedian = took[1];
    return waits;
}

// No wait for the audio thread: no more than one restore in three slept, and the median took less
// than 10 ms in an optimised build (a sanitizer's build takes longer for the work).
void ExpectPrompt(const RestoreWaits& inWaits)
{
    EXPECT_LE(inWaits.mSlept, 1) << "the restore slept:" << inWaits.mRestores;
    if (kOptimisedBuild)
        EXPECT_LT(inWaits.mMedian, kPromptCall);
}

// The host's audio thread runs and a note is held, sounding in every block.
void StartPlayingANote(PlayingInstance& ioInstance)
{
    ASSERT_TRUE(ioInstance.IsReady());
    ioInstance.Start();
    ioInstance.NoteOn();
    ASSERT_TRUE(ioInstance.WaitBlocks(20));
    ASSERT_TRUE(ioInstance.SoundedThroughout(10)) << "the note does not sound before the restore";
}

// The time the threads that hand a restore's values to the engine (the instance's message thread and
// the timer thread that wakes it) have spent ready to run but kept waiting for a processor, the
// kernel's run-queue wait, summed; none without a message thread.
std::optional<std::chrono::nanoseconds> MessageThreadsRunQueueWait()
{
    std::chrono::nanoseconds sum(0);
    bool messageThread = false;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
    {
        std::ifstream nameFile(task.path() / "comm");
        std::string name;
        std::getline(nameFile, name);
        const bool isMessageThread = name.rfind("Velmora Message", 0) == 0;
        if (!isMessageThread && name.rfind("JUCE Timer", 0) != 0)
            continue;
        std::ifstream stats(task.path() / "schedstat");
        long long running = 0;
        long long waiting = 0;
        if (!(stats >> running >> waiting))
            continue;
        sum += std::chrono::nanoseconds(waiting);
        messageThread = messageThread || isMessageThread;
    }
    if (!messageThread)
        return std::nullopt;
    return sum;
}

// The restore fades the slot out and changes its values while it is silent: the held note may pause
// for the fade and that moment, a few blocks. Waiting out the fade's 100 ms guard silences 75 blocks,
// a fade asked for in the middle of the restore silences the rest of it; both in every restore. That
// moment is the message thread's: it grows with every millisecond the thread waits for a processor
// while the host's audio thread goes on, and a machine loaded past its cores keeps it waiting for
// tens to hundreds of milliseconds. Only restores whose message threads got their processor time
// are judged, up to three of them.
constexpr size_t kMostSilentBlocks = 20;
// Eight blocks at most if all of it held the values back: less than half the silence the bound allows.
constexpr auto kMostRunQueueWait = std::chrono::milliseconds(10);
constexpr int kJudgedRestores = 3;
constexpr int kMostRestores = 10;

TEST(TessaryStateRestore, WhilePlayingReturnsWithoutWaitingAndTheHeldNoteKeepsSounding)
{
    PlayingInstance instance;
    ASSERT_NO_FATAL_FAILURE(StartPlayingANote(instance));
    // Saved with the note held: restoring it changes nothing the note depends on.
    IPtr<MemoryStream> state = SaveState(instance.Component());

    std::vector<size_t> silent;
    std::string restores;
    for (int run = 1; run <= kMostRestores && static_cast<int>(silent.size()) < kJudgedRestores; ++run)
    {
        SCOPED_TRACE("restore " + std::to_string(run));
        const auto waitedBefore = MessageThreadsRunQueueWait();
        ASSERT_TRUE(waitedBefore) << "the instance's message thread is not among the process's threads";
        const uint64_t first = instance.Blocks();
        const Clock::duration took = Restore(instance.Component(), *state);
        // The fade the restore asked for starts at the next block; the note sounds again once the
        // message thread has handed the values to the engine, on a loaded machine later than usual:
        // the silence is counted once the note has sounded through 30 blocks after the restore.
        const uint64_t returned = instance.Blocks();
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (!(instance.Blocks() >= returned + 40 && instance.SoundedThroughout(30)) && Clock::now() < end)
            ASSERT_TRUE(instance.WaitBlocks(1));
        EXPECT_TRUE(instance.SoundedThroughout(30)) << "the held note is silent";
        const size_t silence = instance.SilentBlocksSince(first);
        const auto waited = MessageThreadsRunQueueWait().value_or(*waitedBefore) - *waitedBefore;
        const bool judged = waited <= kMostRunQueueWait;
        if (judged)
            silent.push_back(silence);
        restores += " " + std::to_string(silence) + " silent blocks (restore of " +
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) + " ms, " +
                    std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(waited).count()) +
                    " us waiting for a processor" + (judged ? "" : ", not judged") + ");";
    }
    if (silent.empty())
        GTEST_SKIP() << "starved: the machine kept the message threads waiting for a processor in all " << kMostRestores
                     << " restores, none to judge:" << restores;
    // The median of three; of two, the less silent.
    std::sort(silent.begin(), silent.end());
    EXPECT_LE(silent[(silent.size() - 1) / 2], kMostSilentBlocks) << "the restores:" << restores;
}

// The state's own values reach the engine while the host plays, and the held note sounds on with
// them: a restore at a quarter of the volume quietens the note, the saved state makes it as loud
// as before. Each waits for the engine's answer in blocks, up to ten seconds: only a restore whose
// values never reach the engine takes that long.
TEST(TessaryStateRestore, WhilePlayingTheStatesValuesReachTheHeldNote)
{
    PlayingInstance instance;
    ASSERT_NO_FATAL_FAILURE(StartPlayingANote(instance));
    IPtr<MemoryStream> loud = SaveState(instance.Component());
    Velmora::JuceVelmoraLib::PresetData record;
    Velmora::JuceVelmoraLib::ReadPresetArchive(std::string_view(loud->getData(), static_cast<size_t>(loud->getSize())),
                                               record);
    ASSERT_EQ(record.mFloatValues.count("Volume"), 1u);
    const float volume = record.mFloatValues["Volume"];
    ASSERT_GT(volume, 0.5f) << "the default volume leaves no room below it";
    record.mFloatValues["Volume"] = volume / 4.0f;
    const std::string archive = Velmora::JuceVelmoraLib::WritePresetArchive(record);
    IPtr<MemoryStream> quiet = owned(new MemoryStream());
    quiet->write(const_cast<char*>(archive.data()), static_cast<int32>(archive.size()), nullptr);

    constexpr size_t kPeriods = 10; // 640 samples: more than three periods of the note
    ASSERT_TRUE(instance.WaitBlocks(kPeriods));
    const float before = instance.LoudestOf(kPeriods);
    ASSERT_GT(before, kSilence);
    // Until the loudest sample of the last blocks passes the bound, ten seconds at most.
    const auto waitUntil = [&](const std::function<bool(float)>& inReached)
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end)
        {
            if (!instance.WaitBlocks(1))
                return false;
            if (inReached(instance.LoudestOf(kPeriods)))
                return true;
        }
        return false;
    };

    Restore(instance.Component(), *quiet);
    // The fade out for the values is quieter too: the quieter note is one that sounds throughout.
    EXPECT_TRUE(waitUntil([&](float inPeak) { return inPeak < before * 0.6f && instance.SoundedThroughout(kPeriods); }))
        << "the restored volume does not reach the note: " << instance.LoudestOf(kPeriods) << " against " << before;
    ASSERT_TRUE(instance.WaitBlocks(kPeriods));
    EXPECT_TRUE(instance.SoundedThroughout(kPeriods)) << "the held note is silent";

    Restore(instance.Component(), *loud);
    EXPECT_TRUE(waitUntil([&](float inPeak) { return inPeak > before * 0.9f; }))
        << "the saved volume does not come back: " << instance.LoudestOf(kPeriods) << " against " << before;
    ASSERT_TRUE(instance.WaitBlocks(kPeriods));
    EXPECT_TRUE(instance.SoundedThroughout(kPeriods)) << "the held note is silent";
}

// A host that stopped sending blocks (its engine suspended, between the calls of a slow host):
// nothing sounds, so the restore changes the sound at once, without a fade to wait for, and a note
// played once blocks come again sounds.
TEST(TessaryStateRestore, WithoutBlocksReturnsAtOnceAndANotePlayedAfterItSounds)
{
    PlayingInstance instance;
    ASSERT_TRUE(instance.IsReady());
    instance.Start();
    ASSERT_TRUE(instance.WaitBlocks(20));
    IPtr<MemoryStream> state = SaveState(instance.Component());
    instance.Stop();
    // Longer than any gap between the blocks of a host that plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));

    ExpectPrompt(MeasureRestores(instance.Component(), *state));

    instance.Start();
    instance.NoteOn();
    ASSERT_TRUE(instance.WaitBlocks(40));
    EXPECT_TRUE(instance.SoundedThroughout(30)) << "the note played after the restore is silent";
}

// With 512-sample blocks (one every 10.7 ms) the restore does not wait for the next block's fade
// either; the held note and one played after the restore sound.
TEST(TessaryStateRestore, WhilePlayingLongBlocksReturnsAtOnceAndANotePlayedAfterItSounds)
{
    PlayingInstance instance(512);
    ASSERT_NO_FATAL_FAILURE(StartPlayingANote(instance));
    IPtr<MemoryStream> state = SaveState(instance.Component());

    ExpectPrompt(MeasureRestores(instance.Component(), *state));

    instance.NoteOn(67);
    ASSERT_TRUE(instance.WaitBlocks(20));
    EXPECT_TRUE(instance.SoundedThroughout(10)) << "the notes are silent after the restore";
}

TEST(TessaryStateRestore, ANoteReleasedDuringTheRestoreEnds)
{
    PlayingInstance instance;
    ASSERT_NO_FATAL_FAILURE(StartPlayingANote(instance));
    IPtr<MemoryStream> state = SaveState(instance.Component());

    // The host lets the key go while the restore runs: two blocks after it started, well inside
    // even the 5 ms of its fade.
    std::thread release(
        [&]
        {
            instance.WaitBlocks(2);
            instance.NoteOff();
        });
    Restore(instance.Component(), *state);
    release.join();

    // The default release lasts 250 ms: after 600 ms the note is gone (a lost release would hold it).
    ASSERT_TRUE(instance.WaitBlocks(450));
    EXPECT_LT(instance.LastPeak(), kSilence) << "the released note still sounds";
}

// A state the host cannot have meant (cut short, damaged, of a newer release, of another plug-in)
// is refused by both halves, and the instance goes on as it was: the held note sounds on without a
// gap at its loudness, every parameter keeps its value and the next save holds the earlier record.
TEST(TessaryStateRestore, AStateThatCannotBeReadLeavesTheHeldNoteAndEveryValueAsTheyWere)
{
    PlayingInstance instance;
    ASSERT_NO_FATAL_FAILURE(StartPlayingANote(instance));
    IPtr<MemoryStream> saved = SaveState(instance.Component());
    const std::string text(saved->getData(), static_cast<size_t>(saved->getSize()));
    // The record a save holds, without what the engine reports every block: the output meters and
    // the voice count follow the note.
    const auto recordSaved = [](Vst::IComponent& ioComponent)
    {
        IPtr<MemoryStream> stream = SaveState(ioComponent);
        Velmora::JuceVelmoraLib::PresetData record;
        Velmora::JuceVelmoraLib::ReadPresetArchive(
            std::string_view(stream->getData(), static_cast<size_t>(stream->getSize())), record);
        for (const char* reported : {"LevelL", "LevelR", "VoiceCount"})
            record.mFloatValues.erase(reported);
        return record;
    };
    const Velmora::JuceVelmoraLib::PresetData savedRecord = recordSaved(instance.Component());
    Vst::IEditController& controller = instance.Controller();
    const auto values = [&]
    {
        std::vector<Vst::ParamValue> all;
        for (int32 index = 0; index < controller.getParameterCount(); ++index)
        {
            Vst::ParameterInfo info{};
            EXPECT_EQ(controller.getParameterInfo(index, info), kResultOk);
            all.push_back(controller.getParamNormalized(info.id));
        }
        return all;
    };
    const std::vector<Vst::ParamValue> valuesBefore = values();
    ASSERT_FALSE(valuesBefore.empty());

    std::string newer = text;
    ASSERT_EQ(newer.rfind("22 serialization::archive 10 ", 0), 0u);
    newer.replace(0, 28, "22 serialization::archive 11");
    std::string foreign(4096, '\0');
    for (size_t k = 0; k < foreign.size(); ++k)
        foreign[k] = static_cast<char>((k * 131 + 7) % 251);
    const struct
    {
        const char* mCase;
        std::string mBytes;
    } cases[] = {
        {"cut in half", text.substr(0, text.size() / 2)},
        {"cut before its last value", text.substr(0, text.size() - 4)},
        {"a newer archive version", newer},
        {"another plug-in's bytes", foreign},
        {"a text of no archive", "<state of another plug-in/>"},
    };
    constexpr size_t kPeriods = 10;
    ASSERT_TRUE(instance.WaitBlocks(kPeriods));
    const float loudness = instance.LoudestOf(kPeriods);
    const uint64_t first = instance.Blocks();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        IPtr<MemoryStream> damaged = owned(new MemoryStream());
        damaged->write(const_cast<char*>(c.mBytes.data()), static_cast<int32>(c.mBytes.size()), nullptr);
        damaged->seek(0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(instance.Component().setState(damaged), kResultFalse);
        damaged->seek(0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ(controller.setState(damaged), kResultFalse);
        ASSERT_TRUE(instance.WaitBlocks(kPeriods));
        EXPECT_NEAR(instance.LoudestOf(kPeriods), loudness, loudness * 0.1f);
        EXPECT_EQ(values(), valuesBefore);
        // The values first, so that a difference is told by name.
        const Velmora::JuceVelmoraLib::PresetData after = recordSaved(instance.Component());
        EXPECT_EQ(after.mFloatValues, savedRecord.mFloatValues);
        EXPECT_EQ(after, savedRecord);
    }
    EXPECT_EQ(instance.SilentBlocksSince(first), 0u) << "the held note paused for a refused state";
}

} // namespace
