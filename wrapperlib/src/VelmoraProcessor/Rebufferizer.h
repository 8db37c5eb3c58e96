#pragma once

#include "VelmoraProcessor/PlacedChannels.h"
#include "VelmoraProcessor/ProcessorInterface.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Velmora::WrapperLib {

// Sits between the host, which calls with blocks of any size, and an engine that processes blocks
// of its own fixed size. It gathers input audio, side-chain audio, MIDI and parameter changes
// into an engine-sized record, runs the engine whenever that record is full, and plays the
// engine's output back into the host's record one engine block later. When the host promises
// blocks that are whole multiples of the engine block there is no lag.
//
// Audio thread only, marked as such by the caller; the owner keeps set-up calls away from Process.
// Nothing allocates after Init.
class Rebufferizer
{
public:
    static constexpr uint32_t kChannelBlockSize = 4096; // the largest engine block
    // Floats per channel of the storage: the engine blocks of a long host block take consecutive
    // windows of it, round a ring of whole blocks, the previous block's output before the first, so
    // that the host block's audio goes in and out in one copy a channel (two where it wraps).
    static constexpr uint32_t kChannelStorage = 2 * kChannelBlockSize;
    // The ring's least length: short enough to stay in the processor's first-level cache, long
    // enough that a host block seldom wraps.
    static constexpr uint32_t kCompactWindows = 1024;
    static constexpr uint32_t kPendingCapacity = 16384;
    static constexpr uint32_t kMaxHostBlockSize = 4095;

    // The engine's current value of a parameter (identifier offset included).
    using CurrentValueFunction = float (*)(void* inContext, uint32_t inParamId);
    // Runs the engine on one engine-sized record.
    using ProcessBlockFunction = int32_t (*)(void* inContext, Processor::ProcessDataWithBuffers& ioBlock);

    // The latest known value of a parameter, kept across engine blocks.
    struct PendingEntry
    {
        uint32_t mParamId = Processor::kUnusedParamId;
        int32_t mOffset = 0;
        float mValue = 0.0f;
        uint32_t mSequence = 0;
    };

    Rebufferizer();
    virtual ~Rebufferizer();
    Rebufferizer(const Rebufferizer&) = delete;
    Rebufferizer& operator=(const Rebufferizer&) = delete;

    // Sizes the channel storage and both records for the engine; always true.
    bool Init(const Processor::Info_V6& inInfo, uint32_t inIdOffset);
    // Silences the output storage and starts a new engine block.
    void Clear();
    // The engine block size; starts a new engine block.
    void SetBlockSize(uint32_t inBlockSize);
    // Declares the host block size, fixed or not. A fixed size above kMaxHostBlockSize is refused
    // and clears the declaration.
    bool SetHostBlockSize(uint32_t inSize, bool inFixed);

    // One host block. False, with a line in the log and nothing processed, when the host record's
    // channels do not fit the engine's (or no engine block size is set). A block that breaks a fixed
    // declaration is processed and ends the declaration (one engine block of lag from then on).
    bool Process(Processor::ProcessDataWithBuffers& ioHost, void* inValueContext, CurrentValueFunction inCurrentValue,
                 void* inEngineContext, ProcessBlockFunction inProcessBlock);
    // A value the engine was given outside the host's blocks (a block without samples, a slot that did
    // not run): it is newer than what the gathered engine block and the table hold for the parameter,
    // which would otherwise reach the engine after it. The table keeps it as the parameter's latest
    // value, handed to the engine at the next engine block's start.
    void TakeValueOutsideBlocks(uint32_t inId, float inValue) noexcept;

    const Processor::Info_V6& GetInfo() const noexcept { return mInfo; }
    uint32_t GetBlockSize() const noexcept { return mInfo.mBlockSize; }
    uint32_t GetIdOffset() const noexcept { return mIdOffset; }
    uint32_t GetFill() const noexcept { return mFill; }
    // The samples the output lags behind the input: none while the host keeps its promise of blocks
    // that are whole multiples of the engine block, one engine block otherwise (none before the
    // engine block size is known).
    uint32_t GetLatencySamples() const noexcept
    {
        const uint32_t block = mInfo.mBlockSize;
        if (block == 0)
            return 0;
        return mHostBlockFixed && mHostBlockSize != 0 && mHostBlockSize % block == 0 ? 0 : block;
    }
    uint32_t GetHostBlockSize() const noexcept { return mHostBlockSize; }
    bool IsHostBlockFixed() const noexcept { return mHostBlockFixed; }
    uint32_t GetBlocksThisCall() const noexcept { return mBlocksThisCall; }
    uint32_t GetSequence() const noexcept { return mSequence; }
    uint32_t GetDeliveredSequence() const noexcept { return mDeliveredSequence; }
    uint32_t GetPendingCount() const noexcept { return mPendingCount; }
    const PendingEntry& GetPending(uint32_t inIndex) const noexcept { return mPending[inIndex]; }
    const Processor::ProcessDataWithBuffers& GetBlockIn() const noexcept { return mBlockIn; }
    const Processor::ProcessDataWithBuffers& GetBlockOut() const noexcept { return mBlockOut; }

private:
    friend class RebufferizerTestAccess;

    struct ChannelGroup
    {
        std::vector<float*> mPointers;
        std::vector<float*> mBlockPointers; // the host's channels, for one engine block

        void Place(const PlacedChannels& inChannels, size_t inFirst, uint32_t inCount);
        void Zero() noexcept;
        float** Pointers() noexcept { return mPointers.empty() ? nullptr : mPointers.data(); }
        // The host's first inHostCount channels from inOffset on, the storage's window for the others
        // and for a channel the host does not give.
        float** PointAtHost(float* const* inHost, uint32_t inHostCount, uint32_t inOffset, uint32_t inWindow) noexcept;
        void Move(uint32_t inFrom, uint32_t inTo, uint32_t inCount) noexcept;
    };

    // What the parameter evaluation of one chunk works with.
    struct Chunk
    {
        const Processor::ProcessDataWithBuffers* mHost = nullptr;
        int64_t mAt = 0;     // host sample evaluated
        int64_t mRoom = 0;   // room left in the engine block when the chunk started
        int64_t mFill = 0;   // engine-block position of the packets
        bool mSmall = false; // the host block is shorter than the engine block
        void* mValueContext = nullptr;
        CurrentValueFunction mCurrentValue = nullptr;
    };

    // One parameter's points in the host's list, found once a call: the index past them, and the
    // index past those at or before the sample last evaluated. The samples a call evaluates never go
    // back, so each evaluation goes on from there.
    struct PointRun
    {
        uint16_t mEnd = 0;
        uint16_t mNext = 0;
    };
    static_assert(Processor::ProcessDataWithBuffers::kParamsInCapacity <= UINT16_MAX);

    // What FindPointRuns finds out, when asked, of a host block's points: whether every run starts at
    // the block's first sample and every point lies in the block, and the earliest of the runs' last
    // offsets.
    struct PointsInBlock
    {
        bool mInBlock = false;
        uint32_t mEarliestLast = 0;
    };
    // The runs of inCount points into ioRuns; with kCheck, also what outFound holds, for a block of
    // inNumSamples.
    template <bool kCheck>
    static uint32_t FindRuns(const Processor::ParameterPacket* inPoints, uint32_t inCount, uint32_t inNumSamples,
                             PointRun* ioRuns, PointsInBlock& outFound) noexcept;
    PointsInBlock FindPointRuns(const Processor::ParameterPacketList& inPoints, uint32_t inNumSamples,
                                bool inCheck) noexcept;
    // What EvaluateAll does for a host block that is one chunk of an engine block, when every run
    // starts at the block's first sample and every point lies in the block: each value then comes
    // from the points alone. With kEmit, the packets at the first sample, at position inFill; with
    // kRecord, the values at the last, recorded at inTarget with the given room; with both, in one pass.
    template <bool kEmit, bool kRecord>
    void TakeValuesFromPoints(const Processor::ParameterPacketList& inPoints, uint32_t inFill, uint32_t inNumSamples,
                              int32_t inTarget, int64_t inRoom) noexcept;
    // Evaluates the points of one parameter, run inRun from inFirst on, at the chunk's sample: appends
    // packets to mBlockIn (inRecord false), or stores the values in the pending table at position
    // inTarget.
    void EvaluateParameter(const Chunk& inChunk, uint32_t inFirst, uint32_t inRun, bool inRecord, int32_t inTarget);
    void EvaluateAll(const Chunk& inChunk, bool inRecord, int32_t inTarget);
    void AppendParamIn(uint32_t inId, int64_t inOffset, float inValue) noexcept;
    void RecordPending(uint32_t inId, int32_t inTarget, float inValue, uint32_t inGuess) noexcept;
    // The table's entries, its count read once: a loop that stores into them would otherwise read
    // the count again for each entry.
    std::span<PendingEntry> PendingEntries() noexcept { return {mPending.data(), mPendingCount}; }
    // The entry of a parameter, looked for first at position inGuess.
    PendingEntry* FindPending(uint32_t inId, uint32_t inGuess) noexcept;
    void AddPending(const PendingEntry& inEntry) noexcept;
    void RebuildPendingIndex() noexcept;
    template <bool kEntries>
    void RedeliverPending(const Processor::ProcessDataWithBuffers& inHost, uint32_t inNumSamples);
    void RedeliverEntries(const Processor::ProcessDataWithBuffers& inHost);
    // The transport of a host block, for the engine blocks that start in it.
    struct HostTransport
    {
        float mTempo = 0.0f;
        float mPosition = 0.0f; // quarter notes at the host block's first sample (version 3 and later)
        float mBeatsPerSample = 0.0f;
        bool mPlaying = false;
    };
    HostTransport TakeHeader(const Processor::ProcessDataWithBuffers& inHost, uint32_t inSideChains,
                             uint32_t inSlotMidiOuts, bool inLeaveLagStore) noexcept;
    HostTransport ReadTransport(const Processor::ProcessDataWithBuffers& inHost) const noexcept;
    // The block-start transport of an engine block that starts at inHostOffset.
    void NoteBlockStart(const HostTransport& inTransport, uint32_t inHostOffset) noexcept;
    void SetBlockTransport(const HostTransport& inTransport, bool inFirstChunk) noexcept;
    void StartCountersOverWhenDue() noexcept;
    void StartCountersOverApartWhenDue() noexcept;
    void StartCountersOver() noexcept;
    bool CarriesOnlyAudio(const Processor::ProcessDataWithBuffers& inHost) const noexcept;
    // What the engine blocks of a block that CarriesOnlyAudio work with.
    struct AudioBlocks
    {
        Processor::ProcessDataWithBuffers& mHost;
        const HostTransport& mTransport;
        uint32_t mSideChains;
        void* mEngineContext;
        ProcessBlockFunction mProcessBlock;
    };
    // Out of Process's line, as ProcessWith is: taken in, its frame would cost the blocks that
    // Process hands to a path of their layout. With inPlanned, for a block that Process found in the
    // planned layout while nothing barred its paths: the layout is not tested again.
    [[gnu::noinline]] bool ProcessAudio(Processor::ProcessDataWithBuffers& ioHost, void* inEngineContext,
                                        ProcessBlockFunction inProcessBlock, bool inPlanned);
    // The paths of a block of audio alone within one engine block, each picked by the plan for its
    // layout's counts of copies (written out up to kWrittenOut each way), so that a block takes one
    // call with its copies in line: ProcessAudioChunk for a part of the engine block that leaves it
    // short (kFills false) or fills one started earlier, ProcessLinedUpBlock for the whole of it from
    // its start. Each does its steps before its copies, so that little is kept across their calls.
    // A path takes Process's arguments as they come, so that Process hands the block on without a move.
    using BlockPath = bool (*)(Rebufferizer&, Processor::ProcessDataWithBuffers&, void*, CurrentValueFunction, void*,
                               ProcessBlockFunction);
    template <uint32_t kIns, uint32_t kOuts, bool kFills>
    static bool ProcessAudioChunk(Rebufferizer& ioSelf, Processor::ProcessDataWithBuffers& ioHost, void*,
                                  CurrentValueFunction, void* inEngineContext, ProcessBlockFunction inProcessBlock);
    template <uint32_t kIns, uint32_t kOuts>
    static bool ProcessLinedUpBlock(Rebufferizer& ioSelf, Processor::ProcessDataWithBuffers& ioHost, void*,
                                    CurrentValueFunction, void* inEngineContext, ProcessBlockFunction inProcessBlock);
    // A block without lag as long as the engine block (the host's fixed size), the engine writing the
    // host's output channels: the general loop's steps for its one engine block.
    template <uint32_t kIns>
    static bool ProcessNoLagBlock(Rebufferizer& ioSelf, Processor::ProcessDataWithBuffers& ioHost, void*,
                                  CurrentValueFunction, void* inEngineContext, ProcessBlockFunction inProcessBlock);
    // Every path while something bars the planned ones (OpenOrBarPaths): ProcessOther.
    static bool ProcessBarred(Rebufferizer& ioSelf, Processor::ProcessDataWithBuffers& ioHost, void* inValueContext,
                              CurrentValueFunction inCurrentValue, void* inEngineContext,
                              ProcessBlockFunction inProcessBlock);
    // Every block but the usual one, out of Process's line.
    [[gnu::noinline]] bool ProcessOther(Processor::ProcessDataWithBuffers& ioHost, void* inValueContext,
                                        CurrentValueFunction inCurrentValue, void* inEngineContext,
                                        ProcessBlockFunction inProcessBlock);
    template <uint32_t kIns, uint32_t kOuts> bool AudioPartOf(Processor::ProcessDataWithBuffers& ioHost);
    template <uint32_t kIns, uint32_t kOuts>
    bool AudioFillOf(Processor::ProcessDataWithBuffers& ioHost, void* inEngineContext,
                     ProcessBlockFunction inProcessBlock);
    template <uint32_t kIns, uint32_t kOuts>
    bool LinedUpBlockOf(Processor::ProcessDataWithBuffers& ioHost, void* inEngineContext,
                        ProcessBlockFunction inProcessBlock);
    template <uint32_t kIns>
    bool NoLagBlockOf(Processor::ProcessDataWithBuffers& ioHost, void* inEngineContext,
                      ProcessBlockFunction inProcessBlock);
    // With the host's block fixed, Process takes a block that fills the engine block from its start
    // by mLinedUp, which is then mNoLag (the only path open while the fixed size is the engine block's).
    struct PathsOfLayout
    {
        BlockPath mPart;
        BlockPath mFill;
        BlockPath mLinedUp;
        BlockPath mNoLag;
    };
    // A block of audio alone that goes without lag in one engine block (the fixed size is the engine
    // block's), in a layout whose copies are not planned yet: planned here, and on its path.
    bool IsNoLagBlock(const Processor::ProcessDataWithBuffers& inHost) const noexcept;
    // The path among inPaths of a block within the engine block's room.
    BlockPath PathFor(const PathsOfLayout& inPaths, uint32_t inNumSamples) const noexcept;
    // The paths Process takes: the plan's while no entry is in the table, no host block size is
    // fixed, no test's detour is on and the copies are planned; with a fixed size that is the engine
    // block's, the plan's path without lag alone; else ProcessBarred. Called wherever one of these
    // changes.
    void OpenOrBarPaths() noexcept;
    // The copies' plan for a new layout, then the block's path (false when the channels do not fit).
    [[gnu::noinline]] bool PlanAndProcessChunk(Processor::ProcessDataWithBuffers& ioHost, void* inEngineContext,
                                               ProcessBlockFunction inProcessBlock);
    // Whether the host's lists and counts are those the copies were planned for.
    bool LayoutPlanned(const Processor::ProcessDataWithBuffers& inHost) const noexcept;
    // The same but for whether the copies are planned, which bars the planned paths where it does not hold.
    bool LayoutMatches(const Processor::ProcessDataWithBuffers& inHost) const noexcept;
    bool BlockFits(const Processor::ProcessDataWithBuffers& inHost) const;
    // BlockFits for a block of audio alone, with the copies of its host's channel lists and counts
    // worked out (PlanCopies) once for as long as they stay.
    bool CopiesPlanned(const Processor::ProcessDataWithBuffers& inHost);
    [[gnu::noinline]] bool PlanCopies(const Processor::ProcessDataWithBuffers& inHost);
    // Into the storage at inAt from the host's inHostOffset on; out of it from inFrom to there.
    void CopyPlannedIn(uint32_t inHostOffset, uint32_t inAt, size_t inBytes) noexcept;
    void CopyPlannedOut(uint32_t inFrom, uint32_t inHostOffset, size_t inBytes) noexcept;
    struct PlannedCopy;
    static void CopyIn(const PlannedCopy& inCopy, uint32_t inHostOffset, uint32_t inAt, size_t inBytes) noexcept;
    static void CopyOut(const PlannedCopy& inCopy, uint32_t inFrom, uint32_t inHostOffset, size_t inBytes) noexcept;
    // A chunk's planned copies from the host's first sample, into the storage at inAt and out of it
    // from inFrom: written out for the counts of a layout up to kWrittenOut each way (kIns, kOuts),
    // a loop for the others (kIns past kWrittenOut). In a short block a loop over the copies costs
    // about as much as the copies.
    static constexpr uint32_t kWrittenOut = 4;
    template <uint32_t kIns, uint32_t kOuts>
    void CopyChunkOf(uint32_t inAt, uint32_t inFrom, size_t inBytes) const noexcept;
    static PathsOfLayout PathsFor(uint32_t inIns, uint32_t inOuts) noexcept;
    uint32_t SideChainsOf(const Processor::ProcessDataWithBuffers& inHost) const;
    template <bool kSmall> void RunGatheredBlock(void* inEngineContext, ProcessBlockFunction inProcessBlock);
    // The parts of the engine's header that paths of a planned layout write in fewer moves: the host's
    // transport for a block that starts at its first sample (the position returned), the block
    // start's with the host's position in the block for one that fills a block started earlier,
    // and the counts.
    struct BlockPosition
    {
        uint32_t mOffset;
        float mAtOffset;
    };
    float TakeHostTransport(const Processor::ProcessDataWithBuffers& inHost) noexcept;
    BlockPosition TakeBlockStartTransport(const Processor::ProcessDataWithBuffers& inHost) noexcept;
    void TakeLayoutHeader(const Processor::ProcessDataWithBuffers& inHost, uint32_t inPositionOffset,
                          float inPositionAtOffset) noexcept;
    void AudioChunkInPlace(const AudioBlocks& inBlocks, uint32_t inHostOffset, uint32_t inCount, bool inFirstChunk,
                           bool inSmall);
    bool GatherShortOfBlock(Processor::ProcessDataWithBuffers& ioHost, uint32_t inNumSamples);
    void GatherInPlace(Processor::ProcessDataWithBuffers& ioHost, uint32_t inHostOffset, uint32_t inCount);
    void PlayOutDueEvents(Processor::ProcessDataWithBuffers& ioHost, uint32_t inHostOffset, uint32_t inCount);
    void PlayOutDueEventsApart(Processor::ProcessDataWithBuffers& ioHost, uint32_t inCount);
    void PlayOutEventsApart(Processor::ProcessDataWithBuffers& ioHost, uint32_t inCount);
    void CallEngineOnWindow(const AudioBlocks& inBlocks);
    void EndEngineBlock(bool inCountSequence);
    void RunAudioBlock(const AudioBlocks& inBlocks, bool inFirstChunk, bool inSmall, bool inStretch);
    // From window inWindow on, which mWindow takes as each block has run.
    void RunWholeBlocks(const AudioBlocks& inBlocks, uint32_t& ioHostOffset, uint32_t& ioLeft, uint32_t inWindow);
    // Out of Process's line: taken in, its frame and saved registers would cost every block of audio
    // alone, which Process hands on without one.
    template <bool kValues>
    [[gnu::noinline]] bool ProcessWith(Processor::ProcessDataWithBuffers& ioHost, void* inValueContext,
                                       CurrentValueFunction inCurrentValue, void* inEngineContext,
                                       ProcessBlockFunction inProcessBlock);
    // Process's rare paths, out of its line: false with a line in the log for channels that do not
    // fit; the end of a fixed host block size.
    bool RefuseChannels(const Processor::ProcessDataWithBuffers& inHost) const;
    void EndFixedHostBlock(uint32_t inNumSamples);
    void GatherMidi(const Processor::ProcessDataWithBuffers& inHost, uint32_t inStart, uint32_t inCount);
    // The output events of ioFrom that fall due within the inCount samples from inHostOffset on.
    void PlayOutEvents(Processor::ProcessDataWithBuffers& ioFrom, bool inKeepLater,
                       Processor::ProcessDataWithBuffers& ioHost, uint32_t inHostOffset, uint32_t inCount);
    void KeepEngineOutputs();
    void RestartEngineBlock() noexcept;
    // Copies inCount samples of every output channel and feedback stream from the storage at inFrom
    // into the host's record at inHostOffset.
    void PlayOutStretch(Processor::ProcessDataWithBuffers& ioHost, uint32_t inFrom, uint32_t inHostOffset,
                        uint32_t inCount) noexcept;
    // The ring's length for an engine block size: whole blocks, two at least (0 for no valid size).
    static uint32_t RingFor(uint32_t inBlockSize) noexcept;
    // The rows of the windows of the ring, for the engine block size.
    void PlaceRows() noexcept;
    // The engine's channels at the current window.
    void PlaceWindow() noexcept;
    void PlaceWindow(uint32_t inWindow) noexcept;
    struct WindowGroups;
    // PlaceWindow without noting the window placed.
    void PlaceGroups(uint32_t inWindow) noexcept;
    void PlaceRow(const WindowGroups& inRow) noexcept;
    WindowGroups GroupsOf(float** inRow) const noexcept;

    Processor::Info_V6 mInfo;
    PlacedChannels mChannelStorage;
    ChannelGroup mInputs;
    ChannelGroup mSideChains;
    ChannelGroup mOutputs;
    ChannelGroup mFeedback;
    // Each window's channel pointers, every group's in a row, one row a window of the ring while it
    // has no more than kTabledWindows: an engine block takes its window's row with a few stores
    // instead of moving every pointer. A longer ring (engine blocks under 16 samples) moves the
    // first row's. Where the placed window's groups begin (null for a group without channels).
    static constexpr uint32_t kTabledWindows = 64;
    std::vector<float*> mWindowPointers;
    size_t mChannelCount = 0;
    bool mWindowsTabled = false;
    uint64_t mWindowReciprocal = 0; // 2^32 over the block size, rounded up: a window's row without a division
    // Each row's groups, worked out with the rows.
    struct WindowGroups
    {
        float** mInputs = nullptr;
        float** mSideChains = nullptr;
        float** mOutputs = nullptr;
        float** mFeedback = nullptr;
    };
    std::array<WindowGroups, kTabledWindows> mWindowGroups{};
    // The storage's channels of each group from their start.
    float* const* mStorageInputs = nullptr;
    float* const* mStorageSideChains = nullptr;
    float* const* mStorageOutputs = nullptr;
    float* const* mStorageFeedback = nullptr;
    // The copies planned for one host layout: the host's slot of each channel and the storage's
    // channel, the copies into the storage (inputs, then side chains) before those out of it
    // (outputs, then feedback streams); room for every channel of the engine's, made by Init.
    struct PlannedCopy
    {
        float* const* mHost = nullptr;
        float* mStorage = nullptr;
    };
    // The host record's channel lists and counts, in three runs laid out as in the record, so that
    // each compares in a few wide loads.
    struct HostLayout
    {
        struct
        {
            float* const* mOutputs = nullptr;
            float* const* mInputs = nullptr;
            uint32_t mNumInputs = 0;
            uint32_t mNumOutputs = 0;
        } mMain;
        struct
        {
            float* const* mStreams = nullptr;
            uint32_t mCount = 0;
        } mFeedback;
        struct
        {
            float* const* mChannels = nullptr;
            uint32_t mCount = 0;
        } mAux;
    };
    std::vector<PlannedCopy> mPlannedCopies;
    HostLayout mPlannedLayout;
    uint32_t mPlannedIns = 0;
    uint32_t mPlannedCount = 0;
    uint32_t mPlannedSideChains = 0;
    static constexpr PathsOfLayout kBarredPaths{&ProcessBarred, &ProcessBarred, &ProcessBarred, &ProcessBarred};
    PathsOfLayout mPlannedPaths = kBarredPaths;
    PathsOfLayout mPaths = kBarredPaths;
    bool mCopiesPlanned = false; // for mPlannedLayout, the engine's channels and block size
    Processor::ProcessDataWithBuffers mBlockIn;
    Processor::ProcessDataWithBuffers mBlockOut;
    uint32_t mPendingCount = 0;
    std::vector<PendingEntry> mPending;
    // Where each parameter's entry is, by identifier (open addressing, position + 1, 0 free): the
    // look-ups of every automated parameter in every engine block cost the same for one parameter
    // or hundreds. Past kIndexedEntries entries the look-up scans the list until it is compacted.
    static constexpr uint32_t kIndexSlots = 2048;
    static constexpr uint32_t kIndexedEntries = kIndexSlots / 2;
    std::array<uint16_t, kIndexSlots> mPendingIndex{};
    bool mPendingIndexed = true;
    // Beside each entry: the host block that last brought the parameter itself (RedeliverPending's
    // mark, numbered by mHostMark).
    std::vector<uint32_t> mHostMarks;
    uint32_t mHostMark = 0;
    // The host block's runs of points, in the list's order (FindPointRuns).
    std::vector<PointRun> mRuns;
    uint32_t mRunCount = 0;
    // Every block evaluated by EvaluateAll (for a test of the shortcut; always off otherwise).
    bool mAlwaysEvaluateAll = false;
    // Every block through the general loop, those that CarriesOnlyAudio too (for a test of their
    // path; always off otherwise).
    bool mGeneralPathOnly = false;
    uint32_t mFill = 0;
    // Where the current engine block begins in the storage, where the previous block's output does
    // (the same window while blocks go in place, the one before while they go in stretches), and
    // the window the engine's channels point at.
    static constexpr uint32_t kNoWindow = UINT32_MAX;
    uint32_t mWindow = 0;
    uint32_t mPrevious = 0;
    uint32_t mPlacedWindow = kNoWindow;
    uint32_t mRing = 0;
    float mBlockTempo = 0.0f;
    float mBlockPosition = 0.0f;
    bool mBlockPlaying = false;
    uint32_t mHostBlockSize = 0;
    bool mHostBlockFixed = false;
    uint32_t mBlocksThisCall = 0;
    uint32_t mSequence = 1;
    uint32_t mDeliveredSequence = 0;
    uint32_t mIdOffset = 0;
    // RedeliverPending's look-back, for the host and engine block sizes it was worked out for.
    uint32_t mLookBack = 2;
    uint32_t mLookBackSamples = 0;
    uint32_t mLookBackBlockSize = 0;
};

} // namespace Velmora::WrapperLib
