#pragma once

// What the test synth engine shows to the tests beside the engine interface: its parameter
// table, its settings for the next processors it creates, and what it has seen. The library
// exports one accessor, "GetTestSynthHooks"; each loaded library has its own hooks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace Velmora::TestEngine {

inline constexpr const char* kHooksExport = "GetTestSynthHooks";

inline constexpr const char* kProcessorName = "TestSynth";
inline constexpr const char* kPreProcessorName = "TestSynthPre";
inline constexpr const char* kVendor = "Velmora Test Engines";

// Engine parameter ids of the processor. Ids run from 0 to count - 1 but the table lists them in
// reverse (index i has id count - 1 - i), so that an index taken for an id shows.
enum ParamId : uint32_t
{
    kVolume = 0,
    kWave,          // 5 values as the host sends them, 0 to 1: sine, saw, square, triangle, noise
    kCutoff,        // one-pole low-pass, 0 to 1 for 20 Hz to 20 kHz (linear, as the contents map it)
    kAttack,        // seconds
    kRelease,       // seconds
    kAllSoundsOff,  // 1 silences every voice at once
    kAllNotesOff,   // 1 releases every voice
    kPresetLoading, // 1 while the host replays a preset
    kRouting,       // data, kRoutingSize bytes; echoed back as an output message
    kVoiceCount,    // read back: active voices, reported as an output parameter every block
    kProbe,         // 1 switches the sound to the probe signals (below)
    kMidiEcho,      // 1 echoes every MIDI event to the MIDI output
    kParameterCount
};

// Parameters of the pre-processor: a gain over its inputs, and the names it shares with the
// processor.
enum PreParamId : uint32_t
{
    kPreDrive = 0,
    kPrePresetLoading,
    kPreVolume,
    kPreParameterCount
};

// Further continuous parameters a processor may declare after its own ("Extra0", "Extra1"...),
// ids following the table's, so that a host can be tried with large engines.
inline constexpr uint32_t kMaxExtraParameters = 512;

inline constexpr uint32_t kRoutingSize = 32;
inline constexpr uint32_t kVoiceNumber = 8;
inline constexpr uint32_t kOutputChannels = 2;
inline constexpr uint32_t kFeedbackStreams = 1;
inline constexpr uint32_t kMaxMidiEvents = 1024;
inline constexpr uint32_t kMaxBlockSamples = 4096;
// Limits of the output bursts below.
inline constexpr uint32_t kMaxMidiOutputEvents = 2048;
inline constexpr uint32_t kMaxOutputParamBurst = 4200;
inline constexpr uint32_t kMaxOutputMessageBurst = 1024;
inline constexpr uint32_t kMaxOutputMessageSize = 16384;

// The probe: with kProbe at 1 the output carries, besides the inputs,
// channel 0: 1.0 at each note-on's sample (one per note-on; several add up), else 0;
// channel 1 and the feedback stream: the engine's running sample index, counted over every
// sample it has rendered since it was created (exact as a float up to 2^24).

// Settings read when a processor is created.
struct Config
{
    uint32_t mBlockSize = 64;    // what SetSampleRate answers
    uint32_t mInputChannels = 2; // 0, 2 or 4; pairs are mixed onto the two outputs
    uint32_t mSideChainChannels = 0;
    uint32_t mFeedbackStreams = kFeedbackStreams; // the first carries the feedback signal
    bool mHasMidiOutput = false;                  // MIDI echo goes into the record itself instead
    uint32_t mSlotMidiOutputs = 0;
    float mMinSampleRate = 22050.0f; // reported by version 9 only
    float mMaxSampleRate = 192000.0f;
    uint32_t mInitDelayMs = 0;
    // Init first waits (at most 5 s) until this many Init calls run at once: a test of parallel
    // creation then sees its overlap however late a loaded machine starts a thread.
    uint32_t mInitWaitForRunning = 0;
    uint32_t mAsyncLoadSteps = 0; // version 7 and later: loading until this many steps
    bool mInitResult = true;
    bool mTerminateResult = true;
    bool mProcessorFactoryFails = false; // "GetProcessorFactory" gives null
    // Per block, after the echoed events: this many more MIDI output events (control change 123 on
    // channel 1, at offset 0) and this many more output parameters (Cutoff's value, at offset 0),
    // to drive the host's output lists past their capacity.
    uint32_t mMidiOutputBurst = 0;
    uint32_t mOutputParamBurst = 0;
    // Per block this many more output messages for Routing, of this many bytes each (byte i of every
    // payload is i modulo 251), after the routing echo.
    uint32_t mOutputMessageBurst = 0;
    uint32_t mOutputMessageSize = kRoutingSize;
    bool mLogInBlock = false; // the block operations log "TestSynth: block" as a warning
    // Extra parameters of processors and of pre-processors, at most kMaxExtraParameters each.
    uint32_t mExtraParameters = 0;
    uint32_t mExtraPreParameters = 0;
    bool mUnnamedExtraParameters = false; // their names stay empty (two of them share a name)
    bool mInitThrows = false;             // a processor's (not a pre-processor's) Init throws std::runtime_error
    // False: the processor's calls are neither counted, traced nor checked for concurrent entry.
    // That bookkeeping (three atomic read-modify-writes a call) is the tests' own, which no product
    // engine has: the benches turn it off so as not to charge the host's calls with it.
    bool mObserveCalls = true;
};

// Engine operations, for call counts and the trace.
enum class Op : uint32_t
{
    CreateProcessor,
    FactoryRelease,
    GetInfo,
    Process,
    SetUpProcessing,
    Init,
    Terminate,
    GetParameterValue,
    SetParameterValue,
    GetParameterData,
    SetParameterData,
    GetParameterInfo,
    Release,
    ProcessBlockV2,
    ProcessMidiEvent,
    BeginBlock,
    ParametersDone,
    GetOutputParameters,
    GetOutputMessages,
    GetMidiOutput,
    SetSampleRate,
    ProcessBlockV3,
    ProcessBlockV4,
    ProcessBlockV6,
    EnterCache,
    LeaveCache,
    GetInfoV5,
    IsAsyncLoading,
    AsyncLoadStep,
    ProcessBlockV8,
    // Not calls of a processor: the library itself is being unloaded (its static objects go).
    LibraryUnload,
    Count
};

// One traced call: which processor (its serial number, from 1), the operation, and its main
// arguments where it has them.
struct TraceEntry
{
    uint32_t mProcessor = 0;
    Op mOp = Op::Count;
    uint32_t mId = 0;
    float mValue = 0.0f;
};

inline constexpr size_t kTraceCapacity = 8192;
inline constexpr size_t kInitThreadCapacity = 64;

// Told of every traced event as it happens, on the thread that makes it, whether or not the trace
// records: it lives outside the library, so it also hears the library's unloading.
using Observer = void(void* inContext, const TraceEntry& inEntry);

// A thread as the hooks record it.
inline uint64_t ThreadKey(std::thread::id inThread = std::this_thread::get_id()) noexcept
{
    return std::hash<std::thread::id>{}(inThread);
}

struct Hooks
{
    Config mConfig;

    std::atomic<uint64_t> mCalls[static_cast<size_t>(Op::Count)] = {};
    std::atomic<int64_t> mLiveProcessors{0};
    std::atomic<uint32_t> mNextSerial{0};
    // Calls that entered a processor while another call into it was still running.
    std::atomic<uint64_t> mConcurrentEntries{0};
    // A block operation called that does not belong to the processor's information version.
    std::atomic<uint64_t> mWrongBlockOperation{0};
    // MIDI events beyond the per-block capacity.
    std::atomic<uint64_t> mDroppedMidiEvents{0};

    std::atomic<uint32_t> mLastParamId{0xFFFFFFFFu};
    std::atomic<float> mLastParamValue{0.0f};
    std::atomic<uint32_t> mLastDataSize{0};
    std::atomic<float> mLastSampleRate{0.0f};
    std::atomic<uint64_t> mTerminateThread{0};
    std::atomic<uint64_t> mReleaseThread{0};
    // The SSE control and status register as the last block operation found it (0 elsewhere).
    std::atomic<uint32_t> mLastBlockFpControl{0};
    // Block operations that found the register without flush-to-zero and denormals-are-zero, or
    // rounding other than to nearest.
    std::atomic<uint32_t> mUnflushedBlocks{0};
    // When not 0, every block operation leaves the register at this word: an engine that changes
    // the environment and does not restore it.
    std::atomic<uint32_t> mBlockLeavesFpControl{0};
    // This many block operations (of any processor of the library) throw std::runtime_error.
    std::atomic<uint32_t> mThrowingBlocks{0};
    // When not 0, only the processor of this serial number throws them.
    std::atomic<uint32_t> mThrowingSerial{0};
    // The processors (IProcessor addresses) whose block operations and whole-record processing,
    // after rendering, leave 1.0 in every input channel of the block: an engine that uses its inputs
    // as scratch.
    std::atomic<const void*> mInputWriters[2] = {nullptr, nullptr};
    // When not 0, what SetSampleRate answers instead of the configured block size.
    std::atomic<uint32_t> mBlockSizeAnswer{0};
    // This many engine blocks (of any processor of the library) put a NaN into output 0 and an
    // infinity into output 1 at sample mNonFiniteSample (the last sample of a shorter block), the
    // rest of the block as usual: the engine fault the host's outputs must never see.
    std::atomic<uint32_t> mNonFiniteBlocks{0};
    std::atomic<uint32_t> mNonFiniteSample{0};
    // The threads of the Init calls, in order (the first kInitThreadCapacity).
    std::atomic<uint64_t> mInitThreads[kInitThreadCapacity] = {};
    std::atomic<size_t> mInitThreadCount{0};
    // Init calls running at once: now, and the most seen.
    std::atomic<uint32_t> mInitsRunning{0};
    std::atomic<uint32_t> mMostInitsRunning{0};
    // What the last whole-record Process call found in the record.
    std::atomic<uint32_t> mLastProcessOffline{0};
    std::atomic<float> mLastProcessTempo{0.0f};
    std::atomic<uint32_t> mLastProcessSamples{0};

    std::atomic<Observer*> mObserver{nullptr};
    std::atomic<void*> mObserverContext{nullptr};

    // Recording is off until a test switches it on.
    std::atomic<bool> mTraceEnabled{false};
    std::atomic<size_t> mTraceSize{0};
    TraceEntry mTrace[kTraceCapacity];

    uint64_t Calls(Op inOp) const noexcept { return mCalls[static_cast<size_t>(inOp)].load(); }

    // Back to a fresh library: default settings, nothing seen. Only while no processor runs.
    void Reset() noexcept
    {
        mConfig = Config();
        for (auto& calls : mCalls)
            calls = 0;
        mLiveProcessors = 0;
        mNextSerial = 0;
        mConcurrentEntries = 0;
        mWrongBlockOperation = 0;
        mDroppedMidiEvents = 0;
        mLastParamId = 0xFFFFFFFFu;
        mLastParamValue = 0.0f;
        mLastDataSize = 0;
        mLastSampleRate = 0.0f;
        mTerminateThread = 0;
        mReleaseThread = 0;
        mLastBlockFpControl = 0;
        mUnflushedBlocks = 0;
        mBlockLeavesFpControl = 0;
        mBlockSizeAnswer = 0;
        mNonFiniteBlocks = 0;
        mNonFiniteSample = 0;
        mThrowingBlocks = 0;
        mThrowingSerial = 0;
        for (auto& writer : mInputWriters)
            writer = nullptr;
        for (auto& thread : mInitThreads)
            thread = 0;
        mInitThreadCount = 0;
        mInitsRunning = 0;
        mMostInitsRunning = 0;
        mLastProcessOffline = 0;
        mLastProcessTempo = 0.0f;
        mLastProcessSamples = 0;
        mObserver = nullptr;
        mObserverContext = nullptr;
        mTraceEnabled = false;
        mTraceSize = 0;
    }
};

using GetHooksFunction = Hooks*();

} // namespace Velmora::TestEngine
