#pragma once

#include "Params/ParamId.h"
#include "VelmoraProcessor/EngineTransitionRecord.h"
#include "VelmoraProcessor/FailureText.h"
#include "VelmoraProcessor/PlacedChannels.h"
#include "VelmoraProcessor/ProcessorInterface.h"
#include "basictools/PerfLogger.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

namespace Steinberg::Vst {
struct ProcessData;
class IParameterChanges;
} // namespace Steinberg::Vst

namespace Velmora {
class IPerformanceManager;
} // namespace Velmora

namespace Velmora::WrapperLib {

class PlugInHandler;
class PlugInsManager;
class ProcessDataManager;

// Whether the mixer's block times itself: not in the benchmarks' floor build, which shows the shell's
// cost without its clock reads and statistics (the load published then stays 0).
#if defined(VELMORA_BENCH_WITHOUT_STATISTICS)
inline constexpr bool kMixerKeepsStatistics = false;
#else
inline constexpr bool kMixerKeepsStatistics = true;
#endif

// Runs every slot's engines for one host block on the audio thread: slots 1 and 2 into scratch
// buffers that become slot 0's engine inputs, slot 0 into the host's outputs, a slot's two engines
// during an engine transition with their fades, and the parameter read-back; it publishes its
// smoothed load as "CPU". One per plug-in instance, made after the engine host and the bridge and
// destroyed before them (it never touches the bridge in its destructor).
//
// Threads: Process and ProcessParametersOnly on the audio thread; SetUpProcessing and SetActive on
// the message thread while the host does not process. With two or more slots, job 2 may run on
// the worker "Slot B" while the audio thread spins: the two never run engines at once. Every
// engine call happens under the lock word that guards its record.
class PlugInsMixer
{
public:
    static constexpr uint32_t kJobCount = 4;
    static constexpr uint32_t kMaxBlockSize = 4096;
    static constexpr size_t kScratchBuffers = 3;
    static constexpr int32_t kInitialTickPeriod = 1320;

    // Performance counters.
    enum Counter : size_t
    {
        kProcessCounter = 0, // 1 to 3: current engines of slots 0 to 2; 4 to 6: their second engines
        kAudioWaitCounter = 7,
        kCallbackCounter = 8,
        kCounterCount = 13
    };

    // An engine's exception that ended a block (or a job's run on "Slot B"), kept without
    // allocating.
    struct BlockFailure
    {
        bool mFailed = false;
        FailureText mText;
        // inWhat null: an exception that is no std::exception.
        void Note(const char* inWhat) noexcept
        {
            mFailed = true;
            mText.Keep(inWhat);
        }
        // Null for an exception that is no std::exception.
        const char* Text() const noexcept { return mText.Get(); }
    };

    struct SlotJob
    {
        SlotJob();
        ~SlotJob();
        SlotJob(const SlotJob&) = delete;
        SlotJob& operator=(const SlotJob&) = delete;

        uint32_t mSlot = 0;
        bool mUsesSecondEngine = false;
        // The hand-off with a worker: 0 work requested, 1 idle or done.
        std::atomic<int32_t> mWorkerState{0};
        bool mActive = false;
        // Jobs 1 and 2 have none when the engine host has a single slot.
        std::unique_ptr<Processor::ProcessDataWithBuffers> mRecord;
        PlugInHandler* mHandler = nullptr;
        // Nanoseconds the engine took per engine sample in its last run (0 when no block ran).
        int64_t mCostPerSample = 0;
        float mLoad = 0.0f;
        // Set by the worker when the job's engine threw.
        BlockFailure mFailure;
        // The engine run wrote every sample of the block into both output channels.
        bool mFilledOutputs = false;
        // The engine run took the record itself, without a rebufferizer.
        bool mRanWithoutRebufferizer = false;
        std::array<float*, 2> mOutputs{};
        std::array<float*, Processor::ProcessDataWithBuffers::kSlotInputCount> mInputs{};
        std::array<float*, Processor::ProcessDataWithBuffers::kSlotSideChainCount> mSideChains{};
        // Slot 0's engine with fewer inputs than the other slots' pairs: the pairs it hears, mixed
        // into its inputs right before it runs (none: it hears them as they are).
        std::array<float*, 4> mFoldedPairs{};
        uint32_t mFoldedChannels = 0;
    };

    // Called on "Slot B" right before and after each of its job runs (tests arm a guard there).
    struct WorkerRunHook
    {
        void (*mBefore)(void*) = nullptr;
        void (*mAfter)(void*) = nullptr;
        void* mContext = nullptr;
    };

    // After the engine host's Init, whose slot count the mixer keeps to for its life: the records
    // of the jobs of slots 1 and 2 (some 440 KB each, written whole so that the audio thread takes
    // no first page fault there) are made only when those slots exist.
    PlugInsMixer(PlugInsManager& ioEngineHost, ProcessDataManager& ioBridge);
    ~PlugInsMixer();
    PlugInsMixer(const PlugInsMixer&) = delete;
    PlugInsMixer& operator=(const PlugInsMixer&) = delete;

    // --- message thread -------------------------------------------------------------------------

    void SetPerformanceManager(IPerformanceManager* inManager) noexcept { mPerformanceManager = inManager; }
    // The identifier of slot 0's "CPU" parameter, which the published load sets.
    void SetCpuParamId(ParamId inId) noexcept { mCpuPacket.mParamId = inId; }
    // The host's set-up: the sample rate (already within the engines' range) and the maximum block
    // size when the host gave one from 1 to 4,095.
    void SetUpProcessing(std::optional<int32_t> inMaxBlockSize, float inSampleRate);
    // Switches processing on (starting "Slot B" with two or more slots) or off (stopping it). Throws
    // std::system_error "thread constructor failed" when the worker cannot be made.
    void SetActive(bool inActive);
    // Before SetActive(true).
    void SetWorkerRunHook(const WorkerRunHook& inHook) noexcept { mWorkerRunHook = inHook; }

    // --- audio thread ---------------------------------------------------------------------------

    // One host block of at least one sample; false when no engine ran. An engine's exception ends
    // the block there: the lock words are released, the outputs silenced and the exception kept in
    // GetBlockFailure for the controller, which fails the host's block with it.
    bool Process(Steinberg::Vst::ProcessData& ioHost, EngineTransitionRecord& ioRecord);
    // A host block without samples: only the parameter changes reach the engines.
    void ProcessParametersOnly(Steinberg::Vst::IParameterChanges* inChanges);
    // A host block that plays nothing (no samples, or no output bus): its notes wait in each slot's
    // deferred MIDI for the next block that runs the slot's engine, so a release sent there still ends
    // its note.
    void DeferHostEvents(Steinberg::Vst::ProcessData& inHost);

    // --- state ----------------------------------------------------------------------------------

    const SlotJob& GetJob(uint32_t inJob) const noexcept { return mJobs[inJob]; }
    // Audio thread: whether an engine's exception ended the last block, and its text.
    const BlockFailure& GetBlockFailure() const noexcept { return mBlockFailure; }
    bool IsActive() const noexcept { return mActive; }
    bool IsWorkerAlive() const noexcept { return mWorkerAlive.load(std::memory_order_acquire); }
    float GetSampleRate() const noexcept { return mSampleRate; }
    int32_t GetTickPeriod() const noexcept { return mTickPeriod; }
    int32_t GetTickCounter() const noexcept { return mTickCounter; }
    bool IsTickDue(uint32_t inSlot) const noexcept { return mTickDue[inSlot]; }
    PerfLogger::Client& GetPerfLogger() noexcept { return *mPerfLogger; }
    const Processor::ParameterPacket& GetCpuPacket() const noexcept { return mCpuPacket; }
    float GetCpuLoadAverage() const noexcept { return mCpuLoadAverage; }

    // The worker's real-time priority within a policy's bounds: nine tenths of the way up.
    static int WorkerPriority(int inMin, int inMax) noexcept { return inMin + (inMax - inMin) * 9 / 10; }

    // Zeroes every output channel the host gave, for blocks that render nothing.
    static void SilenceOutputs(Steinberg::Vst::ProcessData& ioHost, uint32_t inSamples) noexcept;

private:
    using Record = EngineTransitionRecord;

    // The job steps.
    bool AcquireCurrentEngine(Steinberg::Vst::ProcessData& ioHost, uint32_t inSlot, uint32_t inSlots, SlotJob& ioJob,
                              Record& ioRecord);
    int32_t AcquireAndSetUpJob(Steinberg::Vst::ProcessData& ioHost, SlotJob& ioJob, uint32_t inSlots, Record& ioRecord);
    // True when the slot's engine was handed the host's parameter changes of the block.
    bool PrepareIdleSlot(Steinberg::Vst::ProcessData& ioHost, uint32_t inSlot, Record& ioRecord);
    int32_t ApplySlotParameters(Steinberg::Vst::IParameterChanges* inChanges, uint32_t inSlot,
                                PlugInHandler& ioHandler);
    // inHostChanges false: the job's engine already has the host's parameter changes of the block.
    int32_t SetUpJob(Steinberg::Vst::ProcessData& ioHost, uint32_t inJob, uint32_t inSlots, Record& ioRecord,
                     bool inHostChanges = true);
    void SetUpJobMidi(Steinberg::Vst::ProcessData& ioHost, uint32_t inJob, Record& ioRecord, int32_t& ioCode);
    void TearDownJob(Steinberg::Vst::ProcessData& ioHost, SlotJob& ioJob, Record& ioRecord);
    // The fade of a job's outputs while its slot fades (inFade a fade kind).
    static void RampJobOutputs(SlotJob& ioJob, const Record& ioRecord, int32_t inFade) noexcept;
    // The engine run of a job; its duration in nanoseconds.
    int64_t RunJobEngine(SlotJob& ioJob);
    // Mixes the other slots' pairs into the inputs of slot 0's engine that takes fewer channels
    // (nearly always none: the call is left out then).
    static void FoldInputs(SlotJob& ioJob) noexcept
    {
        if (ioJob.mFoldedChannels != 0)
            MixFoldedInputs(ioJob);
    }
    static void MixFoldedInputs(SlotJob& ioJob) noexcept;
    void SilenceUnfilledScratch(uint32_t inSlots, uint32_t inSamples) noexcept;
    void SilenceUnfilledPair(uint32_t inBuffer, uint32_t inSamples) noexcept;
    void SilencePair(uint32_t inBuffer, uint32_t inSamples) noexcept;
    // An engine that takes the record itself may leave samples of its outputs as they were: the pair
    // of job 1 or 2 is silenced before such an engine plays into it, not after.
    void SilenceScratchBeforeDirectRun(uint32_t inJob, uint32_t inSamples) noexcept;
    static bool RunsWithoutRebufferizer(const SlotJob& inJob) noexcept;
    void NoteInputsOfRun(const SlotJob& inJob) noexcept;
    // Steps 7 to 17 of a block: -1 when an engine failed, 0 when none ran, 1 when they ran.
    int RunJobs(Steinberg::Vst::ProcessData& ioHost, Record& ioRecord, uint32_t inSlots, uint32_t inSamples);
    void HandJobToWorker(SlotJob& ioJob);
    bool AllSlotsReady(const Record& inRecord) const;
    [[gnu::cold]] static void LogInvalidSlot() noexcept;
    static void HastenFade(Record& ioRecord, uint32_t inSlot) noexcept;
    void ServeFadeRequest(Record& ioRecord);
    void ReadBackIfDue(const SlotJob& inJob);
    void ReleaseJobLocks() noexcept;
    void ReleaseJobLock(const SlotJob& inJob) noexcept;
    void ResetTransport(const Steinberg::Vst::ProcessData& inHost);
    // Reads the host's transport into mHostTransport for every job of the block.
    void ReadHostTransport(const Steinberg::Vst::ProcessData& inHost) noexcept;
    void AdvanceTick(const Steinberg::Vst::ProcessData& inHost, const Record& inRecord, uint32_t inSamples) noexcept;
    void PublishLoad(int64_t inProcessNanoseconds, uint32_t inSamples, const Steinberg::Vst::ProcessData& inHost);
    void SlotThreadMain(uint32_t inJob);
    void WakeWorker(SlotJob& ioJob) noexcept;
    // The engine host's slots, at most those the mixer was made for.
    uint32_t SlotCount() const noexcept;

    // The host's transport of the block, as every job's record takes it.
    struct HostTransport
    {
        bool mHasContext = false;
        bool mPlaying = false;
        uint32_t mOffline = 0;
        float mSampleRate = 0.0f;
        float mTempo = 0.0f;
        float mPosition = 0.0f; // quarter notes at sample 0
    };

    struct Stereo
    {
        float* mLeft = nullptr;
        float* mRight = nullptr;
        float* Left() const noexcept { return mLeft; }
        float* Right() const noexcept { return mRight; }
    };

    ProcessDataManager& mProcessDataManager;
    PlugInsManager& mPlugInsManager;
    // The slots the jobs' records were made for.
    uint32_t mMadeSlots = 0;
    // Where slots 1 and 2 take the host's parameter changes while they play no block; none with a
    // single slot.
    std::unique_ptr<Processor::ProcessDataWithBuffers> mScratchRecord;
    // The channels of the pairs below, kMaxBlockSize samples each.
    PlacedChannels mChannels;
    std::array<Stereo, kScratchBuffers> mScratch;
    // Samples of each scratch pair known to be silent: zeroed in an earlier block and written by
    // nothing since, as a slot without an engine leaves its pair block after block.
    std::array<uint32_t, kScratchBuffers> mSilentScratch{};
    Stereo mSilence;
    HostTransport mHostTransport;
    // What jobs 0 and 3 hear of the other slots when their engine takes fewer inputs than they give.
    std::array<Stereo, 2> mFolded;
    std::unique_ptr<PerfLogger::Client> mPerfLogger;
    IPerformanceManager* mPerformanceManager = nullptr;
    float mSampleRate = 44100.0f;
    Processor::ParameterPacket mCpuPacket{kNoParamId, 0, 0.0f};
    float mCpuLoadAverage = 0.0f;
    float mCpuLoadSamples = 0.0f;
    float mSlotBLoad = 0.0f;
    int32_t mTickPeriod = kInitialTickPeriod;
    int32_t mTickCounter = 0;
    std::array<bool, 3> mTickDue{};
    bool mActive = false;
    std::array<std::atomic<bool>, 2> mQuit{};
    std::array<std::thread, 2> mWorkers;
    std::atomic<bool> mWorkerAlive{false};
    WorkerRunHook mWorkerRunHook;
    std::array<SlotJob, kJobCount> mJobs;
    BlockFailure mBlockFailure;
};

} // namespace Velmora::WrapperLib
