#include "VelmoraProcessor/Rebufferizer.h"

#include "VelmoraProcessor/BenchFloor.h"
#include "VelmoraProcessor/MidiNotes.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/AlwaysInline.h"
#include "basictools/CLog.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace Velmora::WrapperLib {

using namespace Velmora::Processor;

namespace {

constexpr std::string_view kUnknownSlotText = "Trying to access a midi output buffer for an unknown slot";

VELMORA_COLD void LogUnknownSlot()
{
    RealtimeThreadScope realtime;
    VLOG("midi", CLog::kError, kUnknownSlotText);
}

// Moves the packets of ioFrom that fall due within the next inCount samples into ioTo (at most
// inCapacity there), shifted by inShift. With inKeepLater the others stay, inCount samples
// earlier; without it ioFrom is left as it is.
template <class Packet>
VELMORA_ALWAYS_INLINE void PlayOutList(PacketList<Packet>& ioFrom, bool inKeepLater, PacketList<Packet>& ioTo,
                                       uint32_t inCapacity, uint32_t inShift, uint32_t inCount) noexcept
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < ioFrom.mCount; ++i)
    {
        Packet packet = ioFrom.mPackets[i];
        if (packet.mSampleOffset < static_cast<int32_t>(inCount))
        {
            if (ioTo.mPackets != nullptr && ioTo.mCount < inCapacity)
            {
                packet.mSampleOffset += static_cast<int32_t>(inShift);
                ioTo.mPackets[ioTo.mCount++] = packet;
            }
        }
        else if (inKeepLater)
        {
            packet.mSampleOffset -= static_cast<int32_t>(inCount);
            ioFrom.mPackets[kept++] = packet;
        }
    }
    if (inKeepLater)
        ioFrom.mCount = kept;
}

template <class Packet>
void AppendList(const PacketList<Packet>& inFrom, PacketList<Packet>& ioTo, uint32_t inCapacity) noexcept
{
    for (uint32_t i = 0; i < inFrom.mCount && ioTo.mCount < inCapacity; ++i)
        ioTo.mPackets[ioTo.mCount++] = inFrom.mPackets[i];
}

// In line: a block's four copies, each a channel or two of a short block, cost more in calls than in bytes.
// Every chunk has a sample at least.
VELMORA_ALWAYS_INLINE void CopySamples(float* const* inFrom, uint32_t inFromOffset, float* const* ioTo,
                                       uint32_t inToOffset, uint32_t inChannels, uint32_t inCount) noexcept
{
    if (inFrom == nullptr || ioTo == nullptr)
        return;
    const size_t bytes = static_cast<size_t>(inCount) * sizeof(float);
    for (uint32_t channel = 0; channel < inChannels; ++channel)
    {
        const float* from = inFrom[channel];
        float* to = ioTo[channel];
        if (from != nullptr && to != nullptr)
            std::memcpy(to + inToOffset, from + inFromOffset, bytes);
    }
}

// Keeps the list's note-offs, in order, at offset 0.
void KeepReleases(MIDIPacketList& ioList) noexcept
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < ioList.mCount; ++i)
    {
        MIDIPacket packet = ioList.mPackets[i];
        if (!IsNoteOffPacket(packet))
            continue;
        packet.mSampleOffset = 0;
        ioList.mPackets[kept++] = packet;
    }
    ioList.mCount = kept;
}

// Where the host record's fields lie, as its declaration pins them: the runs of channel lists and
// counts a planned layout compares (HostLayout mirrors them), and the neighbouring counts the
// engine's header takes in pairs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct MainRun
{
    size_t mInputs;
    size_t mNumInputs;
    size_t mBytes;
};
constexpr MainRun kMainRun{offsetof(ProcessDataWithBuffers, mInputs) - offsetof(ProcessDataWithBuffers, mOutputs),
                           offsetof(ProcessDataWithBuffers, mNumInputs) - offsetof(ProcessDataWithBuffers, mOutputs),
                           offsetof(ProcessDataWithBuffers, mNumOutputs) + sizeof(uint32_t) -
                               offsetof(ProcessDataWithBuffers, mOutputs)};
constexpr size_t kFeedbackRunBytes = offsetof(ProcessDataWithBuffers, mNumFeedbackStreams) + sizeof(uint32_t) -
                                     offsetof(ProcessDataWithBuffers, mFeedbackStreams);
constexpr size_t kAuxRunBytes =
    offsetof(ProcessDataWithBuffers, mNumAuxChannels) + sizeof(uint32_t) - offsetof(ProcessDataWithBuffers, mAuxInputs);
constexpr bool kCountsPaired =
    offsetof(ProcessDataWithBuffers, mNumOutputs) == offsetof(ProcessDataWithBuffers, mNumInputs) + 4 &&
    offsetof(ProcessDataWithBuffers, mPositionOffset) == offsetof(ProcessDataWithBuffers, mNumSlotMidiOuts) + 4;
#pragma GCC diagnostic pop

} // namespace

void Rebufferizer::ChannelGroup::Place(const PlacedChannels& inChannels, size_t inFirst, uint32_t inCount)
{
    const std::vector<float*>& channels = inChannels.Channels();
    mPointers.assign(channels.begin() + static_cast<std::ptrdiff_t>(inFirst),
                     channels.begin() + static_cast<std::ptrdiff_t>(inFirst + inCount));
    mBlockPointers = mPointers;
}

VELMORA_ALWAYS_INLINE float** Rebufferizer::ChannelGroup::PointAtHost(float* const* inHost, uint32_t inHostCount,
                                                                      uint32_t inOffset, uint32_t inWindow) noexcept
{
    float** const to = mBlockPointers.data();
    float* const* const own = mPointers.data();
    const size_t count = mBlockPointers.size();
    const size_t given = inHost != nullptr ? std::min<size_t>(count, inHostCount) : 0;
    for (size_t channel = 0; channel < given; ++channel)
        to[channel] = inHost[channel] != nullptr ? inHost[channel] + inOffset : own[channel] + inWindow;
    for (size_t channel = given; channel < count; ++channel)
        to[channel] = own[channel] + inWindow;
    return count != 0 ? to : nullptr;
}

void Rebufferizer::ChannelGroup::Zero() noexcept
{
    for (float* channel : mPointers)
        std::fill_n(channel, kChannelStorage, 0.0f);
}

void Rebufferizer::ChannelGroup::Move(uint32_t inFrom, uint32_t inTo, uint32_t inCount) noexcept
{
    if (inCount == 0 || inFrom == inTo)
        return;
    for (float* channel : mPointers)
        std::memmove(channel + inTo, channel + inFrom, static_cast<size_t>(inCount) * sizeof(float));
}

Rebufferizer::Rebufferizer()
    : mPending(kPendingCapacity), mHostMarks(kPendingCapacity, 0), mRuns(ProcessDataWithBuffers::kParamsInCapacity)
{
}

Rebufferizer::~Rebufferizer() = default;

bool Rebufferizer::Init(const Info_V6& inInfo, uint32_t inIdOffset)
{
    mInfo = inInfo;
    mIdOffset = inIdOffset;
    const std::array<uint32_t, 4> counts{mInfo.mInputChannelNumber, mInfo.mSideChainChannelNumber,
                                         mInfo.mOutputChannelNumber, mInfo.mFeedbackStreamNumber};
    size_t channels = 0;
    for (const uint32_t count : counts)
        channels += count;
    mChannelStorage.Allocate(channels, kChannelStorage);
    size_t next = 0;
    const std::array<ChannelGroup*, 4> groups{&mInputs, &mSideChains, &mOutputs, &mFeedback};
    for (size_t group = 0; group < groups.size(); ++group)
    {
        groups[group]->Place(mChannelStorage, next, counts[group]);
        next += counts[group];
    }

    mChannelCount = channels;
    mWindowPointers.assign(kTabledWindows * channels, nullptr);
    mPlannedCopies.assign(channels, PlannedCopy{});
    mCopiesPlanned = false;
    OpenOrBarPaths();
    mStorageInputs = mChannelStorage.Channels().data();
    mStorageSideChains = mStorageInputs + counts[0];
    mStorageOutputs = mStorageSideChains + counts[1];
    mStorageFeedback = mStorageOutputs + counts[2];
    mRing = RingFor(mInfo.mBlockSize);
    PlaceRows();
    mWindow = 0;
    PlaceWindow();
    mBlockIn.mNumInputs = mInfo.mInputChannelNumber;
    mBlockIn.mNumAuxChannels = mInfo.mSideChainChannelNumber;
    // The lag's store points at the first window, where PlaceWindow has pointed the engine's record.
    mBlockOut.mOutputs = mBlockIn.mOutputs;
    mBlockOut.mFeedbackStreams = mBlockIn.mFeedbackStreams;
    for (ProcessDataWithBuffers* record : {&mBlockIn, &mBlockOut})
    {
        record->mNumOutputs = mInfo.mOutputChannelNumber;
        record->mNumFeedbackStreams = mInfo.mFeedbackStreamNumber;
    }
    mBlockOut.mInputs = nullptr;
    mBlockOut.mNumInputs = 0;
    mBlockOut.mAuxInputs = nullptr;
    mBlockOut.mNumAuxChannels = 0;

    if (mInfo.mSlotMidiOutputNumber > 0)
    {
        // Logged once when the engine asks for more than the records hold.
        const uint32_t count = UseSlotMidiOutputs(mBlockIn, mInfo.mSlotMidiOutputNumber);
        mBlockOut.mNumSlotMidiOuts = count;
        for (uint32_t i = 0; i < count; ++i)
            mBlockOut.mSlotMidiOuts[i]->mCount = 0;
        mBlockIn.mMidiOut.mCount = 0;
        mBlockOut.mMidiOut.mCount = 0;
    }

    mOutputs.Zero();
    mFeedback.Zero();
    Clear();
    return true;
}

void Rebufferizer::Clear()
{
    mOutputs.Zero();
    mFeedback.Zero();
    // Output events of the silenced block go with its audio, but for the releases: the notes they end
    // may sound on whatever the engine's MIDI reaches.
    KeepReleases(mBlockOut.mMidiOut);
    for (uint32_t i = 0; i < ProcessDataWithBuffers::kSlotMidiOutCount; ++i)
        KeepReleases(*mBlockOut.mSlotMidiOuts[i]);
    mBlockOut.mParamsOut.mCount = 0;
    RestartEngineBlock();
    mWindow = 0;
    mPrevious = 0;
    mPlacedWindow = kNoWindow;
    mRing = RingFor(mInfo.mBlockSize);
    mBlockTempo = 0.0f;
    mBlockPosition = 0.0f;
    mBlockPlaying = false;
}

void Rebufferizer::SetBlockSize(uint32_t inBlockSize)
{
    // The last engine block's output is what the next host block hears first, at the new size; after
    // blocks without lag the host has heard it already, and the storage holds no output of theirs.
    const uint32_t previous = mRing != 0 && GetLatencySamples() != 0 ? mInfo.mBlockSize : 0;
    const uint32_t window = std::min(inBlockSize, kChannelBlockSize);
    const uint32_t kept = std::min(previous, window);
    mOutputs.Move(mPrevious, 0, kept);
    mFeedback.Move(mPrevious, 0, kept);
    for (ChannelGroup* group : {&mOutputs, &mFeedback})
        for (float* channel : group->mPointers)
            std::fill(channel + kept, channel + window, 0.0f);
    mWindow = 0;
    mPrevious = 0;
    mPlacedWindow = kNoWindow;
    mRing = RingFor(inBlockSize);
    mInfo.mBlockSize = inBlockSize;
    mCopiesPlanned = false;
    OpenOrBarPaths();
    PlaceRows();
    RestartEngineBlock();
    mBlockTempo = 0.0f;
    mBlockPosition = 0.0f;
    mBlockPlaying = false;
}

bool Rebufferizer::SetHostBlockSize(uint32_t inSize, bool inFixed)
{
    if (inSize <= kMaxHostBlockSize || !inFixed)
    {
        mHostBlockSize = inSize;
        mHostBlockFixed = inFixed;
        OpenOrBarPaths();
        if (inFixed)
            RestartEngineBlock();
        return true;
    }
    mHostBlockSize = 0;
    mHostBlockFixed = false;
    OpenOrBarPaths();
    return false;
}

// MIDI gathered for the abandoned block would otherwise reach the next one at stale positions; its
// releases come at the next block's start, since the engine may hold their notes.
void Rebufferizer::RestartEngineBlock() noexcept
{
    mFill = 0;
    KeepReleases(mBlockIn.mMidiIn);
}

// A stretch that starts near the ring's end goes on at its start.
VELMORA_ALWAYS_INLINE void Rebufferizer::PlayOutStretch(ProcessDataWithBuffers& ioHost, uint32_t inFrom,
                                                        uint32_t inHostOffset, uint32_t inCount) noexcept
{
    const uint32_t from = inFrom;
    const uint32_t first = std::min(inCount, mRing - from);
    const uint32_t channels = ioHost.mNumOutputs;
    CopySamples(mStorageOutputs, from, ioHost.mOutputs, inHostOffset, channels, first);
    CopySamples(mStorageFeedback, from, ioHost.mFeedbackStreams, inHostOffset, ioHost.mNumFeedbackStreams, first);
    if (first == inCount)
        return;
    CopySamples(mStorageOutputs, 0, ioHost.mOutputs, inHostOffset + first, channels, inCount - first);
    CopySamples(mStorageFeedback, 0, ioHost.mFeedbackStreams, inHostOffset + first, ioHost.mNumFeedbackStreams,
                inCount - first);
}

uint32_t Rebufferizer::RingFor(uint32_t inBlockSize) noexcept
{
    if (inBlockSize == 0 || inBlockSize > kChannelBlockSize)
        return 0;
    return std::max(2 * inBlockSize, (kCompactWindows + inBlockSize - 1) / inBlockSize * inBlockSize);
}

void Rebufferizer::PlaceRows() noexcept
{
    const uint32_t block = mInfo.mBlockSize;
    const uint32_t windows = block != 0 ? mRing / block : 0;
    mWindowsTabled = windows != 0 && windows <= kTabledWindows;
    mWindowReciprocal = block != 0 ? ((uint64_t{1} << 32) + block - 1) / block : 0;
    const std::vector<float*>& bases = mChannelStorage.Channels();
    const uint32_t rows = mWindowsTabled ? windows : 1;
    for (uint32_t row = 0; row < rows; ++row)
    {
        float** const pointers = mWindowPointers.data() + row * mChannelCount;
        for (size_t channel = 0; channel < mChannelCount; ++channel)
            pointers[channel] = bases[channel] + static_cast<size_t>(row) * block;
        mWindowGroups[row] = GroupsOf(pointers);
    }
    mPlacedWindow = kNoWindow;
}

// Where a row's groups begin, null for a group without channels.
Rebufferizer::WindowGroups Rebufferizer::GroupsOf(float** inRow) const noexcept
{
    const uint32_t inputs = mInfo.mInputChannelNumber;
    const uint32_t sideChains = mInfo.mSideChainChannelNumber;
    const uint32_t outputs = mInfo.mOutputChannelNumber;
    return WindowGroups{inputs != 0 ? inRow : nullptr, sideChains != 0 ? inRow + inputs : nullptr,
                        outputs != 0 ? inRow + inputs + sideChains : nullptr,
                        mInfo.mFeedbackStreamNumber != 0 ? inRow + inputs + sideChains + outputs : nullptr};
}

// The engine's record takes the window's row, its groups worked out with the rows; without rows,
// the one row moves to the window.
VELMORA_ALWAYS_INLINE void Rebufferizer::PlaceWindow() noexcept
{
    PlaceWindow(mWindow);
}

VELMORA_ALWAYS_INLINE void Rebufferizer::PlaceWindow(uint32_t inWindow) noexcept
{
    PlaceGroups(inWindow);
    mPlacedWindow = inWindow;
}

VELMORA_ALWAYS_INLINE void Rebufferizer::PlaceGroups(uint32_t inWindow) noexcept
{
    const uint32_t window = inWindow;
    const WindowGroups* groups = &mWindowGroups[0];
    if (mWindowsTabled) [[likely]]
        groups += (window * mWindowReciprocal) >> 32;
    else
    {
        float** const row = mWindowPointers.data();
        float* const* const from = mChannelStorage.Channels().data();
        for (size_t channel = 0; channel < mChannelCount; ++channel)
            row[channel] = from[channel] + window;
    }
    PlaceRow(*groups);
}

VELMORA_ALWAYS_INLINE void Rebufferizer::PlaceRow(const WindowGroups& inRow) noexcept
{
    mBlockIn.mInputs = inRow.mInputs;
    mBlockIn.mAuxInputs = inRow.mSideChains;
    mBlockIn.mOutputs = inRow.mOutputs;
    mBlockIn.mFeedbackStreams = inRow.mFeedback;
}

// The usual block (audio alone, within the engine block, in the layout the copies were planned for,
// while nothing bars the planned paths) goes straight to its layout's path; every other through
// ProcessOther, out of this line.
bool Rebufferizer::Process(ProcessDataWithBuffers& ioHost, void* inValueContext, CurrentValueFunction inCurrentValue,
                           void* inEngineContext, ProcessBlockFunction inProcessBlock)
{
    // The layout first: the few registers a tail call leaves free are then free for the rest.
    if (kFloorCutsRebufferizerEntry || ((ioHost.mParamsIn.mCount | ioHost.mMidiIn.mCount) == 0 &&
                                        (ioHost.mNumSlotMidiOuts == 0 || mInfo.mVersion < 6) && LayoutMatches(ioHost)))
    {
        // A path each way, rather than one picked: picking takes registers.
        const uint32_t numSamples = ioHost.mNumSamples;
        const uint32_t room = mInfo.mBlockSize - mFill;
        if (numSamples < room && numSamples != 0) [[likely]]
            return mPaths.mPart(*this, ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
        if (numSamples == room && room != 0)
        {
            if (mFill == 0)
                return mPaths.mLinedUp(*this, ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
            return mPaths.mFill(*this, ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
        }
        // Longer than the room, in the planned layout while nothing bars its paths.
        if (numSamples != 0 && mPaths.mPart != &ProcessBarred)
            return ProcessAudio(ioHost, inEngineContext, inProcessBlock, true);
    }
    return ProcessOther(ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
}

bool Rebufferizer::ProcessBarred(Rebufferizer& ioSelf, ProcessDataWithBuffers& ioHost, void* inValueContext,
                                 CurrentValueFunction inCurrentValue, void* inEngineContext,
                                 ProcessBlockFunction inProcessBlock)
{
    return ioSelf.ProcessOther(ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
}

bool Rebufferizer::ProcessOther(ProcessDataWithBuffers& ioHost, void* inValueContext,
                                CurrentValueFunction inCurrentValue, void* inEngineContext,
                                ProcessBlockFunction inProcessBlock)
{
    if (ioHost.mParamsIn.mCount != 0 || mPendingCount != 0)
        return ProcessWith<true>(ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
    if (CarriesOnlyAudio(ioHost))
    {
        // Mostly a block longer than the engine block's room, or in a new layout.
        const uint32_t numSamples = ioHost.mNumSamples;
        if (numSamples == 0 || numSamples > mInfo.mBlockSize - mFill)
            return ProcessAudio(ioHost, inEngineContext, inProcessBlock, false);
        if (!LayoutPlanned(ioHost))
            return PlanAndProcessChunk(ioHost, inEngineContext, inProcessBlock);
        return PathFor(mPlannedPaths, numSamples)(*this, ioHost, nullptr, nullptr, inEngineContext, inProcessBlock);
    }
    if (IsNoLagBlock(ioHost) && !LayoutPlanned(ioHost))
    {
        if (!PlanCopies(ioHost))
            return false;
        if (mPaths.mLinedUp != &ProcessBarred)
            return mPaths.mLinedUp(*this, ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
    }
    return ProcessWith<false>(ioHost, inValueContext, inCurrentValue, inEngineContext, inProcessBlock);
}

VELMORA_ALWAYS_INLINE bool Rebufferizer::IsNoLagBlock(const ProcessDataWithBuffers& inHost) const noexcept
{
    return mHostBlockFixed && !mGeneralPathOnly && inHost.mMidiIn.mCount == 0 &&
           (inHost.mNumSlotMidiOuts == 0 || mInfo.mVersion < 6) && inHost.mNumSamples == mHostBlockSize &&
           mHostBlockSize == mInfo.mBlockSize && mHostBlockSize != 0 && mFill == 0;
}

// With the host's block fixed at the engine block's size, only the block that fills the engine block
// from its start has a path of its own; every other one breaks the promise, which the general loop
// ends. Fixed at another size, every block goes through the general loop.
void Rebufferizer::OpenOrBarPaths() noexcept
{
    const bool open = mPendingCount == 0 && !mGeneralPathOnly && mCopiesPlanned;
    if (!open)
        mPaths = kBarredPaths;
    else if (!mHostBlockFixed)
        mPaths = mPlannedPaths;
    else if (mHostBlockSize == mInfo.mBlockSize && mHostBlockSize != 0)
        mPaths = PathsOfLayout{&ProcessBarred, &ProcessBarred, mPlannedPaths.mNoLag, &ProcessBarred};
    else
        mPaths = kBarredPaths;
}

// The host block's channel counts, transport and further-output count into the engine's record, and
// into the lag's store unless inLeaveLagStore (a block without lag never reads it).
VELMORA_ALWAYS_INLINE Rebufferizer::HostTransport Rebufferizer::TakeHeader(const ProcessDataWithBuffers& inHost,
                                                                           uint32_t inSideChains,
                                                                           uint32_t inSlotMidiOuts,
                                                                           bool inLeaveLagStore) noexcept
{
    const uint32_t blockSize = mInfo.mBlockSize;
    const auto takeHeader = [&](ProcessDataWithBuffers& ioRecord)
    {
        ioRecord.mTransport = inHost.mTransport;
        ioRecord.mNumOutputs = inHost.mNumOutputs;
        ioRecord.mNumFeedbackStreams = inHost.mNumFeedbackStreams;
        ioRecord.mNumSlotMidiOuts = inSlotMidiOuts;
        ioRecord.mNumSamples = blockSize;
    };
    takeHeader(mBlockIn);
    if (!inLeaveLagStore)
        takeHeader(mBlockOut);
    mBlockIn.mNumInputs = inHost.mNumInputs;
    mBlockIn.mNumAuxChannels = inSideChains;
    if (mInfo.mVersion >= 3) [[likely]]
    {
        mBlockIn.mTransportV3 = inHost.mTransportV3;
        mBlockIn.mPosition = inHost.mPosition;
    }
    return ReadTransport(inHost);
}

VELMORA_ALWAYS_INLINE Rebufferizer::HostTransport Rebufferizer::ReadTransport(
    const ProcessDataWithBuffers& inHost) const noexcept
{
    if (mInfo.mVersion < 3) [[unlikely]]
        return HostTransport{inHost.mTransport.mTempo, 0.0f, 0.0f, inHost.mTransport.mPlaying};
    const float tempo = inHost.mTransportV3.mTempo;
    const bool playing = inHost.mTransportV3.mPlaying;
    const float sampleRate = inHost.mTransportV3.mSampleRate;
    // Read only while the host plays: a stopped host's block needs no division.
    const float beatsPerSample = playing && sampleRate > 0.0f ? tempo / (sampleRate * 60.0f) : 0.0f;
    return HostTransport{tempo, inHost.mPosition, beatsPerSample, playing};
}

VELMORA_ALWAYS_INLINE void Rebufferizer::NoteBlockStart(const HostTransport& inTransport,
                                                        uint32_t inHostOffset) noexcept
{
    mBlockTempo = inTransport.mTempo;
    mBlockPosition = inTransport.mPlaying
                         ? inTransport.mPosition + static_cast<float>(inHostOffset) * inTransport.mBeatsPerSample
                         : 0.0f;
    mBlockPlaying = inTransport.mPlaying;
}

// The engine block's transport, as it was at its start; the host's position at its own first sample
// too when that does not follow from the start, in the host block's first chunk.
VELMORA_ALWAYS_INLINE void Rebufferizer::SetBlockTransport(const HostTransport& inTransport, bool inFirstChunk) noexcept
{
    mBlockIn.mTransport.mTempo = mBlockTempo;
    mBlockIn.mTransport.mPlaying = mBlockPlaying;
    if (mInfo.mVersion >= 3) [[likely]]
    {
        mBlockIn.mTransportV3.mTempo = mBlockTempo;
        mBlockIn.mTransportV3.mPlaying = mBlockPlaying;
        mBlockIn.mPosition = mBlockPosition;
    }
    if (inTransport.mPlaying && mFill != 0 && inFirstChunk &&
        std::fabs(static_cast<float>(mFill) * inTransport.mBeatsPerSample - inTransport.mPosition + mBlockPosition) >=
            0.00001f)
    {
        mBlockIn.mPositionOffset = mFill;
        mBlockIn.mPositionAtOffset = inTransport.mPosition;
    }
    else
    {
        mBlockIn.mPositionOffset = 0;
        mBlockIn.mPositionAtOffset = mBlockPosition;
    }
}

// The counters start over before they reach the sign bit. The entries' stamps move with them, so
// that each entry keeps its place against the delivered count; their offsets are positions in the
// engine block and stay.
VELMORA_ALWAYS_INLINE void Rebufferizer::StartCountersOverWhenDue() noexcept
{
    if (static_cast<int32_t>(mDeliveredSequence) >= 0) [[likely]]
        return;
    const uint32_t magnitude = 0u - mDeliveredSequence;
    for (uint32_t i = 0; i < mPendingCount; ++i)
        mPending[i].mSequence += magnitude;
    mSequence += magnitude;
    mDeliveredSequence = 0;
}

// StartCountersOverWhenDue for the paths of a planned layout, out of their lines: its loop would take
// their few registers. (Taken out of the other callers' lines, it changes how their loops keep theirs.)
VELMORA_ALWAYS_INLINE void Rebufferizer::StartCountersOverApartWhenDue() noexcept
{
    if (static_cast<int32_t>(mDeliveredSequence) < 0) [[unlikely]]
        StartCountersOver();
}

VELMORA_COLD void Rebufferizer::StartCountersOver() noexcept
{
    StartCountersOverWhenDue();
}

// A block with lag that brings no MIDI and gives no further MIDI outputs, while the host brings no
// points and the table holds no entry: the engine's own events are all it can carry.
VELMORA_ALWAYS_INLINE bool Rebufferizer::CarriesOnlyAudio(const ProcessDataWithBuffers& inHost) const noexcept
{
    return !mGeneralPathOnly && (inHost.mMidiIn.mCount | static_cast<uint32_t>(mHostBlockFixed)) == 0 &&
           (inHost.mNumSlotMidiOuts == 0 || mInfo.mVersion < 6);
}

// A block of audio alone that leaves the engine block short: gathered in place, nothing run. The
// engine reads its record's header only when it runs, and the call that fills the block gives it one,
// so this one skips its own; of the lag's store's header only its count of further outputs is ever
// read, by the events' play-out.
VELMORA_ALWAYS_INLINE bool Rebufferizer::GatherShortOfBlock(ProcessDataWithBuffers& ioHost, uint32_t inNumSamples)
{
    if (inNumSamples >= mInfo.mBlockSize - mFill)
        return false;
    mBlockOut.mNumSlotMidiOuts = 0;
    if (mFill == 0)
        NoteBlockStart(ReadTransport(ioHost), 0);
    ++mSequence;
    GatherInPlace(ioHost, 0, inNumSamples);
    mFill += inNumSamples;
    StartCountersOverWhenDue();
    return true;
}

// What every path checks first: the host's channels within the engine's (else false, logged) and an
// engine block size that a channel's room holds (none yet: nothing to cut the host block into).
VELMORA_ALWAYS_INLINE bool Rebufferizer::BlockFits(const ProcessDataWithBuffers& inHost) const
{
    if (inHost.mNumInputs > mInfo.mInputChannelNumber || inHost.mNumOutputs > mInfo.mOutputChannelNumber ||
        inHost.mNumFeedbackStreams != mInfo.mFeedbackStreamNumber)
        return RefuseChannels(inHost);
    return mInfo.mBlockSize != 0 && mInfo.mBlockSize <= kChannelBlockSize;
}

VELMORA_ALWAYS_INLINE uint32_t Rebufferizer::SideChainsOf(const ProcessDataWithBuffers& inHost) const
{
    return mInfo.mVersion >= 4 ? std::min(inHost.mNumAuxChannels, mInfo.mSideChainChannelNumber) : 0;
}

// A host keeps its channel lists from block to block: one test of them all stands for BlockFits
// and the copies' set-up.
VELMORA_ALWAYS_INLINE bool Rebufferizer::LayoutMatches(const ProcessDataWithBuffers& inHost) const noexcept
{
    const HostLayout& planned = mPlannedLayout;
    static_assert(kMainRun.mInputs == offsetof(HostLayout, mMain.mInputs) &&
                  kMainRun.mNumInputs == offsetof(HostLayout, mMain.mNumInputs) &&
                  kMainRun.mBytes == offsetof(HostLayout, mMain.mNumOutputs) + sizeof(uint32_t));
    static_assert(kFeedbackRunBytes ==
                  offsetof(HostLayout, mFeedback.mCount) + sizeof(uint32_t) - offsetof(HostLayout, mFeedback));
    static_assert(kAuxRunBytes == offsetof(HostLayout, mAux.mCount) + sizeof(uint32_t) - offsetof(HostLayout, mAux));
    return std::memcmp(&inHost.mOutputs, &planned.mMain, kMainRun.mBytes) == 0 &&
           std::memcmp(&inHost.mFeedbackStreams, &planned.mFeedback, kFeedbackRunBytes) == 0 &&
           std::memcmp(&inHost.mAuxInputs, &planned.mAux, kAuxRunBytes) == 0;
}

VELMORA_ALWAYS_INLINE bool Rebufferizer::LayoutPlanned(const ProcessDataWithBuffers& inHost) const noexcept
{
    return LayoutMatches(inHost) && mCopiesPlanned;
}

VELMORA_ALWAYS_INLINE bool Rebufferizer::CopiesPlanned(const ProcessDataWithBuffers& inHost)
{
    if (LayoutPlanned(inHost)) [[likely]]
        return true;
    return PlanCopies(inHost);
}

bool Rebufferizer::PlanAndProcessChunk(ProcessDataWithBuffers& ioHost, void* inEngineContext,
                                       ProcessBlockFunction inProcessBlock)
{
    if (!PlanCopies(ioHost))
        return false;
    return PathFor(mPlannedPaths, ioHost.mNumSamples)(*this, ioHost, nullptr, nullptr, inEngineContext, inProcessBlock);
}

// A block that fills the engine block from its start is lined up.
VELMORA_ALWAYS_INLINE Rebufferizer::BlockPath Rebufferizer::PathFor(const PathsOfLayout& inPaths,
                                                                    uint32_t inNumSamples) const noexcept
{
    if (inNumSamples != mInfo.mBlockSize - mFill)
        return inPaths.mPart;
    return mFill == 0 ? inPaths.mLinedUp : inPaths.mFill;
}

bool Rebufferizer::PlanCopies(const ProcessDataWithBuffers& inHost)
{
    mCopiesPlanned = false;
    mPaths = kBarredPaths;
    if (!BlockFits(inHost))
        return false;
    const uint32_t sideChains = SideChainsOf(inHost);
    PlannedCopy* const copies = mPlannedCopies.data();
    uint32_t count = 0;
    const auto plan = [&](float* const* inHostChannels, uint32_t inChannels, float* const* inStorage)
    {
        if (inHostChannels != nullptr)
            for (uint32_t channel = 0; channel < inChannels; ++channel)
                copies[count++] = PlannedCopy{inHostChannels + channel, inStorage[channel]};
    };
    plan(inHost.mInputs, inHost.mNumInputs, mStorageInputs);
    plan(inHost.mAuxInputs, sideChains, mStorageSideChains);
    mPlannedIns = count;
    plan(inHost.mOutputs, inHost.mNumOutputs, mStorageOutputs);
    plan(inHost.mFeedbackStreams, inHost.mNumFeedbackStreams, mStorageFeedback);
    mPlannedCount = count;
    mPlannedPaths = PathsFor(mPlannedIns, count - mPlannedIns);
    mPlannedSideChains = sideChains;
    mPlannedLayout.mMain = {inHost.mOutputs, inHost.mInputs, inHost.mNumInputs, inHost.mNumOutputs};
    mPlannedLayout.mFeedback = {inHost.mFeedbackStreams, inHost.mNumFeedbackStreams};
    mPlannedLayout.mAux = {inHost.mAuxInputs, inHost.mNumAuxChannels};
    mCopiesPlanned = true;
    OpenOrBarPaths();
    return true;
}

VELMORA_ALWAYS_INLINE void Rebufferizer::CopyIn(const PlannedCopy& inCopy, uint32_t inHostOffset, uint32_t inAt,
                                                size_t inBytes) noexcept
{
    if (const float* from = *inCopy.mHost; kFloorCutsRebufferizerNullChecks || from != nullptr)
        std::memcpy(inCopy.mStorage + inAt, from + inHostOffset, inBytes);
}

VELMORA_ALWAYS_INLINE void Rebufferizer::CopyOut(const PlannedCopy& inCopy, uint32_t inFrom, uint32_t inHostOffset,
                                                 size_t inBytes) noexcept
{
    if (float* to = *inCopy.mHost; kFloorCutsRebufferizerNullChecks || to != nullptr)
        std::memcpy(to + inHostOffset, inCopy.mStorage + inFrom, inBytes);
}

// The host's input read before its output is written (one buffer may hold both).
template <uint32_t kIns, uint32_t kOuts>
VELMORA_ALWAYS_INLINE void Rebufferizer::CopyChunkOf(uint32_t inAt, uint32_t inFrom, size_t inBytes) const noexcept
{
    const PlannedCopy* const copies = mPlannedCopies.data();
    if constexpr (kIns > kWrittenOut)
    {
        for (uint32_t copy = 0; copy < mPlannedIns; ++copy)
            CopyIn(copies[copy], 0, inAt, inBytes);
        for (uint32_t copy = mPlannedIns; copy < mPlannedCount; ++copy)
            CopyOut(copies[copy], inFrom, 0, inBytes);
    }
    else
    {
        [&]<size_t... kIn>(std::index_sequence<kIn...>)
        {
            (CopyIn(copies[kIn], 0, inAt, inBytes), ...);
        }
        (std::make_index_sequence<kIns>{});
        [&]<size_t... kOut>(std::index_sequence<kOut...>)
        {
            (CopyOut(copies[kIns + kOut], inFrom, 0, inBytes), ...);
        }
        (std::make_index_sequence<kOuts>{});
    }
}

Rebufferizer::PathsOfLayout Rebufferizer::PathsFor(uint32_t inIns, uint32_t inOuts) noexcept
{
    // Up to kWrittenOut copies each way, the usual layouts' (stereo, side chains, a feedback stream).
    constexpr auto table = []<size_t... kShape>(std::index_sequence<kShape...>)
    {
        constexpr auto paths = []<uint32_t kIns, uint32_t kOuts>()
        {
            return PathsOfLayout{&ProcessAudioChunk<kIns, kOuts, false>, &ProcessAudioChunk<kIns, kOuts, true>,
                                 &ProcessLinedUpBlock<kIns, kOuts>, &ProcessNoLagBlock<kIns>};
        };
        return std::array<PathsOfLayout, sizeof...(kShape)>{
            paths.template operator()<kShape / (kWrittenOut + 1), kShape % (kWrittenOut + 1)>()...};
    }
    (std::make_index_sequence<(kWrittenOut + 1) * (kWrittenOut + 1)>{});
    if (inIns > kWrittenOut || inOuts > kWrittenOut)
        return PathsOfLayout{&ProcessAudioChunk<kWrittenOut + 1, 0, false>,
                             &ProcessAudioChunk<kWrittenOut + 1, 0, true>, &ProcessLinedUpBlock<kWrittenOut + 1, 0>,
                             &ProcessNoLagBlock<kWrittenOut + 1>};
    return table[inIns * (kWrittenOut + 1) + inOuts];
}

VELMORA_ALWAYS_INLINE void Rebufferizer::CopyPlannedIn(uint32_t inHostOffset, uint32_t inAt, size_t inBytes) noexcept
{
    const PlannedCopy* copy = mPlannedCopies.data();
    const PlannedCopy* const end = copy + mPlannedIns;
    for (; copy != end; ++copy)
        CopyIn(*copy, inHostOffset, inAt, inBytes);
}

VELMORA_ALWAYS_INLINE void Rebufferizer::CopyPlannedOut(uint32_t inFrom, uint32_t inHostOffset, size_t inBytes) noexcept
{
    const PlannedCopy* copy = mPlannedCopies.data() + mPlannedIns;
    const PlannedCopy* const end = mPlannedCopies.data() + mPlannedCount;
    for (; copy != end; ++copy)
        CopyOut(*copy, inFrom, inHostOffset, inBytes);
}

// The general loop's steps for a block that CarriesOnlyAudio, without those such a block cannot
// need: no evaluation, no MIDI gathered, no block without lag, no further MIDI outputs. Shorter than
// two engine blocks it goes a chunk at a time in place; longer, in stretches, their whole engine
// blocks one after the other.
bool Rebufferizer::ProcessAudio(ProcessDataWithBuffers& ioHost, void* inEngineContext,
                                ProcessBlockFunction inProcessBlock, bool inPlanned)
{
    if (!inPlanned && !CopiesPlanned(ioHost))
        return false;
    const uint32_t blockSize = mInfo.mBlockSize;
    const uint32_t numSamples = ioHost.mNumSamples;
    const uint32_t sideChains = mPlannedSideChains;
    mBlocksThisCall = 0;
    // Only a call's first engine block moves the delivered count, and the chunks before it leave it.
    RedeliverPending<false>(ioHost, numSamples);
    if (GatherShortOfBlock(ioHost, numSamples))
        return true;
    // Of the lag's store's header only its count of further outputs is ever read, and a block of
    // audio alone gives none: its header is left as it is.
    const HostTransport transport = TakeHeader(ioHost, sideChains, 0, true);
    mBlockOut.mNumSlotMidiOuts = 0;

    const AudioBlocks blocks{ioHost, transport, sideChains, inEngineContext, inProcessBlock};
    uint32_t hostOffset = 0;
    uint32_t remaining = numSamples;
    if (numSamples < 2 * blockSize)
    {
        const bool small = numSamples < blockSize;
        while (remaining > 0)
        {
            if (mFill == 0)
                NoteBlockStart(transport, hostOffset);
            if (small)
                ++mSequence;
            const uint32_t count = std::min(remaining, blockSize - mFill);
            AudioChunkInPlace(blocks, hostOffset, count, remaining == numSamples, small);
            hostOffset += count;
            remaining -= count;
        }
        StartCountersOverWhenDue();
        return true;
    }

    while (remaining > 0)
    {
        // The windows go round the ring as in the general loop; a block gathered in place is
        // finished in place first.
        if (mWindow == mPrevious && mFill == 0)
            mWindow = mPrevious + blockSize;
        if (mWindow == mPrevious)
        {
            const uint32_t count = std::min(remaining, blockSize - mFill);
            AudioChunkInPlace(blocks, hostOffset, count, remaining == numSamples, false);
            hostOffset += count;
            remaining -= count;
            continue;
        }
        if (mWindow == mRing)
            mWindow = 0;
        // A stretch that would run past the ring's end starts at the ring's start instead, where its
        // windows stay clear of the previous block's: its input then goes in one copy a channel, and
        // the previous block's output and its own in two.
        const uint32_t previous = mPrevious;
        const bool restarts =
            mFill == 0 && mWindow == previous + blockSize && mWindow + remaining > mRing && remaining <= previous;
        // The window moves there with the first engine block that runs: every path plays the previous
        // block's output on into the window after it, which one that leaves by an exception keeps.
        const uint32_t stretchWindow = restarts ? 0 : mWindow;
        const uint32_t end = mPrevious > stretchWindow ? mPrevious : mRing;
        const uint32_t length = std::min(remaining, end - stretchWindow - mFill);
        const uint32_t stretchStart = hostOffset;
        const uint32_t stretchPrevious = mPrevious + mFill;
        CopyPlannedIn(hostOffset, stretchWindow + mFill, static_cast<size_t>(length) * sizeof(float));
        uint32_t left = length;
        // A block partly gathered by an earlier call is the stretch's first.
        if (mFill != 0)
        {
            const uint32_t count = std::min(left, blockSize - mFill);
            PlayOutDueEvents(ioHost, hostOffset, count);
            if (count == blockSize - mFill)
                RunAudioBlock(blocks, remaining == numSamples, false, true);
            else
                mFill += count;
            hostOffset += count;
            left -= count;
        }
        if (left >= blockSize)
            RunWholeBlocks(blocks, hostOffset, left, restarts ? 0 : mWindow);
        if (left > 0)
        {
            NoteBlockStart(transport, hostOffset);
            PlayOutDueEvents(ioHost, hostOffset, left);
            mFill = left;
            hostOffset += left;
        }
        remaining -= length;
        // A stretch that starts near the ring's end goes on at its start.
        const uint32_t first = std::min(length, restarts ? blockSize : mRing - stretchPrevious);
        CopyPlannedOut(stretchPrevious, stretchStart, static_cast<size_t>(first) * sizeof(float));
        if (first != length)
            CopyPlannedOut(0, stretchStart + first, static_cast<size_t>(length - first) * sizeof(float));
    }
    StartCountersOverWhenDue();
    return true;
}

// The engine on the block that a call of audio alone filled and gathered in place, its header and
// transport set: the engine's window, the run and what follows it. A block shorter than the engine
// block (kSmall) has moved the sequence on already; the other, lined up, started the engine block
// with nothing gathered.
template <bool kSmall>
VELMORA_ALWAYS_INLINE void Rebufferizer::RunGatheredBlock(void* inEngineContext, ProcessBlockFunction inProcessBlock)
{
    if constexpr (!kFloorCutsRebufferizerEvents)
    {
        // The engine's output lists start empty: what it gave last time was taken already.
        mBlockIn.mMidiOut.mCount = 0;
        mBlockIn.mParamsOut.mCount = 0;
    }
    // A window that points the record at the host's channels (blocks without lag) is never taken
    // for placed.
    if (mPlacedWindow != mWindow)
        PlaceWindow();
    inProcessBlock(inEngineContext, mBlockIn);
    mPrevious = mWindow;
    if constexpr (!kFloorCutsRebufferizerCounters)
    {
        mBlocksThisCall = 1;
        if constexpr (!kSmall)
            ++mSequence;
    }
    if constexpr (!kFloorCutsRebufferizerEvents)
    {
        mBlockIn.mParamsIn.mCount = 0;
        mBlockIn.mMidiIn.mCount = 0;
        KeepEngineOutputs();
    }
    if constexpr (kSmall)
        mFill = 0;
    if constexpr (!kFloorCutsRebufferizerCounters)
        StartCountersOverApartWhenDue();
}

// A block that CarriesOnlyAudio and goes within one engine block: ProcessAudio's steps for its one
// chunk, out of that function's loops, in a body small enough that its values stay in registers.
// The host's channel lists were checked against the plan in Process (LayoutPlanned). The audio
// path is bound by loads and stores: every step goes before the copies, whose calls would otherwise
// make the body keep its values on the stack, and what is rare (events to play out, the counters
// starting over) is out of its line.
template <uint32_t kIns, uint32_t kOuts, bool kFills>
bool Rebufferizer::ProcessAudioChunk(Rebufferizer& ioSelf, ProcessDataWithBuffers& ioHost, void*, CurrentValueFunction,
                                     void* inEngineContext, ProcessBlockFunction inProcessBlock)
{
    if constexpr (kFills)
        return ioSelf.AudioFillOf<kIns, kOuts>(ioHost, inEngineContext, inProcessBlock);
    else
        return ioSelf.AudioPartOf<kIns, kOuts>(ioHost);
}

// A part that leaves the engine block short: nothing in it reads the counters or can throw, so they
// start over (when due) where they move, and its copies come last.
template <uint32_t kIns, uint32_t kOuts>
VELMORA_ALWAYS_INLINE bool Rebufferizer::AudioPartOf(ProcessDataWithBuffers& ioHost)
{
    const uint32_t numSamples = ioHost.mNumSamples;
    const uint32_t fill = mFill;
    if constexpr (!kFloorCutsRebufferizerCounters)
    {
        mBlocksThisCall = 0;
        RedeliverPending<false>(ioHost, numSamples);
        StartCountersOverApartWhenDue();
    }
    if constexpr (!kFloorCutsRebufferizerEvents)
    {
        // Of the lag's store's header only its count of further outputs is ever read, and an engine
        // block of this path gives none. The engine reads its record's header only when it runs.
        mBlockOut.mNumSlotMidiOuts = 0;
    }
    if constexpr (!kFloorCutsRebufferizerCounters)
        ++mSequence;
    if constexpr (!kFloorCutsRebufferizerEvents)
        PlayOutDueEventsApart(ioHost, numSamples);
    // The host's transport is read where a block starts or runs, not in the chunks between.
    if (!kFloorCutsRebufferizerHeader && fill == 0)
        NoteBlockStart(ReadTransport(ioHost), 0);
    mFill = fill + numSamples;
    CopyChunkOf<kIns, kOuts>(mWindow + fill, mPrevious + fill, static_cast<size_t>(numSamples) * sizeof(float));
    return true;
}

// A part that fills an engine block started by an earlier call.
template <uint32_t kIns, uint32_t kOuts>
VELMORA_ALWAYS_INLINE bool Rebufferizer::AudioFillOf(ProcessDataWithBuffers& ioHost, void* inEngineContext,
                                                     ProcessBlockFunction inProcessBlock)
{
    const uint32_t numSamples = ioHost.mNumSamples;
    const uint32_t fill = mFill;
    if constexpr (!kFloorCutsRebufferizerCounters)
    {
        mBlocksThisCall = 0;
        RedeliverPending<false>(ioHost, numSamples);
    }
    if constexpr (!kFloorCutsRebufferizerEvents)
        mBlockOut.mNumSlotMidiOuts = 0;
    // Shorter than the engine block.
    if constexpr (!kFloorCutsRebufferizerCounters)
        ++mSequence;
    if constexpr (!kFloorCutsRebufferizerEvents)
        PlayOutDueEventsApart(ioHost, numSamples);
    if constexpr (!kFloorCutsRebufferizerHeader)
    {
        const BlockPosition position = TakeBlockStartTransport(ioHost);
        TakeLayoutHeader(ioHost, position.mOffset, position.mAtOffset);
    }
    CopyChunkOf<kIns, kOuts>(mWindow + fill, mPrevious + fill, static_cast<size_t>(numSamples) * sizeof(float));
    RunGatheredBlock<true>(inEngineContext, inProcessBlock);
    return true;
}

// SetBlockTransport for the host block's first chunk, the host's transport taken whole into the
// engine's record but for the tempo and playing state, which are the block start's; the position
// within the block returned.
VELMORA_ALWAYS_INLINE Rebufferizer::BlockPosition Rebufferizer::TakeBlockStartTransport(
    const ProcessDataWithBuffers& inHost) noexcept
{
    using Words = uint32_t __attribute__((vector_size(16)));
    static_assert(sizeof(Words) == sizeof(TransportInfo) && std::endian::native == std::endian::little);
    static_assert(offsetof(TransportInfo, mTempo) == 8 && offsetof(TransportInfo, mPlaying) == 12);
    constexpr Words kTempoAndPlaying{0, 0, UINT32_MAX, 0xFF};
    const Words start{0, 0, std::bit_cast<uint32_t>(mBlockTempo), static_cast<uint32_t>(mBlockPlaying)};
    Words transport;
    std::memcpy(&transport, &inHost.mTransport, sizeof(Words));
    transport = (transport & ~kTempoAndPlaying) | start;
    std::memcpy(&mBlockIn.mTransport, &transport, sizeof(Words));
    bool playing = inHost.mTransport.mPlaying;
    if (mInfo.mVersion >= 3) [[likely]]
    {
        Words later;
        std::memcpy(&later, &inHost.mTransportV3, sizeof(Words));
        later = (later & ~kTempoAndPlaying) | start;
        std::memcpy(&mBlockIn.mTransportV3, &later, sizeof(Words));
        mBlockIn.mPosition = mBlockPosition;
        playing = inHost.mTransportV3.mPlaying;
    }
    // A playing host's position at its first sample, when it does not follow from the block's start.
    if (playing && mFill != 0)
    {
        const HostTransport host = ReadTransport(inHost);
        if (std::fabs(static_cast<float>(mFill) * host.mBeatsPerSample - host.mPosition + mBlockPosition) >= 0.00001f)
            return BlockPosition{mFill, host.mPosition};
    }
    return BlockPosition{0, mBlockPosition};
}

// A block that CarriesOnlyAudio and is one whole engine block from its start, the host's block and
// the engine's lined up: ProcessAudioChunk's steps without those of a part of a block. The block
// starts the engine block (its transport is the host's at the first sample, no position offset) and
// fills it (one engine call, the sequence moved on once after it).
template <uint32_t kIns, uint32_t kOuts>
bool Rebufferizer::ProcessLinedUpBlock(Rebufferizer& ioSelf, ProcessDataWithBuffers& ioHost, void*,
                                       CurrentValueFunction, void* inEngineContext, ProcessBlockFunction inProcessBlock)
{
    return ioSelf.LinedUpBlockOf<kIns, kOuts>(ioHost, inEngineContext, inProcessBlock);
}

template <uint32_t kIns, uint32_t kOuts>
VELMORA_ALWAYS_INLINE bool Rebufferizer::LinedUpBlockOf(ProcessDataWithBuffers& ioHost, void* inEngineContext,
                                                        ProcessBlockFunction inProcessBlock)
{
    mBlocksThisCall = 0;
    // RedeliverPending's step for a host block as long as the engine block (a look-back of two
    // blocks), without its cached look-back: there is nothing to work out.
    if (const uint32_t sequence = mSequence; sequence > 2 && mDeliveredSequence < sequence - 2)
        mDeliveredSequence = sequence - 2;
    mBlockOut.mNumSlotMidiOuts = 0;
    const uint32_t blockSize = ioHost.mNumSamples;
    PlayOutDueEventsApart(ioHost, blockSize);

    // The engine block is over when the call ends (or leaves by an exception before it gathered
    // anything more), so its start's transport goes straight into the record: the transport the
    // engine reads is the host's own, the block's position the host's at its first sample.
    const float position = TakeHostTransport(ioHost);
    TakeLayoutHeader(ioHost, 0, position);
    CopyChunkOf<kIns, kOuts>(mWindow, mPrevious, static_cast<size_t>(blockSize) * sizeof(float));
    RunGatheredBlock<false>(inEngineContext, inProcessBlock);
    return true;
}

template <uint32_t kIns>
bool Rebufferizer::ProcessNoLagBlock(Rebufferizer& ioSelf, ProcessDataWithBuffers& ioHost, void*, CurrentValueFunction,
                                     void* inEngineContext, ProcessBlockFunction inProcessBlock)
{
    return ioSelf.NoLagBlockOf<kIns>(ioHost, inEngineContext, inProcessBlock);
}

// The block starts and fills the engine block, and the host's transport is the block start's, as for
// a lined-up block; its inputs go into the window (an engine may write into them, and they may be
// what another job or a later block hears), the engine writes the host's outputs itself, and its
// events go straight to the host. The lag's store is left as it is: nothing plays from it.
template <uint32_t kIns>
VELMORA_ALWAYS_INLINE bool Rebufferizer::NoLagBlockOf(ProcessDataWithBuffers& ioHost, void* inEngineContext,
                                                      ProcessBlockFunction inProcessBlock)
{
    mBlocksThisCall = 0;
    // RedeliverPending's step for a host block as long as the engine block, as in LinedUpBlockOf.
    if (const uint32_t sequence = mSequence; sequence > 2 && mDeliveredSequence < sequence - 2)
        mDeliveredSequence = sequence - 2;
    const uint32_t blockSize = ioHost.mNumSamples;
    const float position = TakeHostTransport(ioHost);
    TakeLayoutHeader(ioHost, 0, position);
    const size_t bytes = static_cast<size_t>(blockSize) * sizeof(float);
    if constexpr (kIns > kWrittenOut)
        CopyPlannedIn(0, mWindow, bytes);
    else
        CopyChunkOf<kIns, 0>(mWindow, 0, bytes);

    mBlockIn.mMidiOut.mCount = 0;
    mBlockIn.mParamsOut.mCount = 0;
    if (mPlacedWindow != mWindow)
        PlaceWindow();
    // The record no longer points at a window, even if the engine leaves by throwing.
    mPlacedWindow = kNoWindow;
    mBlockIn.mOutputs = mOutputs.PointAtHost(ioHost.mOutputs, ioHost.mNumOutputs, 0, mWindow);
    mBlockIn.mFeedbackStreams = mFeedback.PointAtHost(ioHost.mFeedbackStreams, ioHost.mNumFeedbackStreams, 0, mWindow);
    inProcessBlock(inEngineContext, mBlockIn);
    mPrevious = mWindow;
    mBlocksThisCall = 1;
    ++mSequence;
    mBlockIn.mParamsIn.mCount = 0;
    mBlockIn.mMidiIn.mCount = 0;
    if ((mBlockIn.mMidiOut.mCount | mBlockIn.mParamsOut.mCount | mBlockIn.mNumSlotMidiOuts) != 0)
        PlayOutEvents(mBlockIn, false, ioHost, 0, blockSize);
    StartCountersOverApartWhenDue();
    return true;
}

// The host's transport into the engine's record as the engine block's start transport, for an engine
// block that starts at the host block's first sample; the block's position returned. From version 3
// on the tempo and playing state of the earlier transport are those of the later one: both
// transports go over whole, the one with those two fields taken from the other.
VELMORA_ALWAYS_INLINE float Rebufferizer::TakeHostTransport(const ProcessDataWithBuffers& inHost) noexcept
{
    if (mInfo.mVersion < 3) [[unlikely]]
    {
        mBlockIn.mTransport = inHost.mTransport;
        return 0.0f;
    }
    using Words = uint32_t __attribute__((vector_size(16)));
    static_assert(sizeof(Words) == sizeof(TransportInfo) && std::endian::native == std::endian::little);
    static_assert(offsetof(TransportInfo, mTempo) == 8 && offsetof(TransportInfo, mPlaying) == 12);
    constexpr Words kTempoAndPlaying{0, 0, UINT32_MAX, 0xFF};
    Words transport;
    Words later;
    std::memcpy(&transport, &inHost.mTransport, sizeof(Words));
    std::memcpy(&later, &inHost.mTransportV3, sizeof(Words));
    transport = (transport & ~kTempoAndPlaying) | (later & kTempoAndPlaying);
    std::memcpy(&mBlockIn.mTransport, &transport, sizeof(Words));
    std::memcpy(&mBlockIn.mTransportV3, &later, sizeof(Words));
    float position = 0.0f;
    if (inHost.mTransportV3.mPlaying)
    {
        const HostTransport read = ReadTransport(inHost);
        position = read.mPosition + 0.0f * read.mBeatsPerSample;
    }
    mBlockIn.mPosition = position;
    return position;
}

// The rest of the engine's header for a block of the planned layout: its counts (those of the plan's,
// which the host's are), no further MIDI outputs, and the position within the block.
VELMORA_ALWAYS_INLINE void Rebufferizer::TakeLayoutHeader(const ProcessDataWithBuffers& inHost,
                                                          uint32_t inPositionOffset, float inPositionAtOffset) noexcept
{
    // Neighbours in the record, each pair in one move.
    static_assert(kCountsPaired);
    std::memcpy(&mBlockIn.mNumInputs, &inHost.mNumInputs, 2 * sizeof(uint32_t));
    mBlockIn.mNumSamples = mInfo.mBlockSize;
    mBlockIn.mNumFeedbackStreams = inHost.mNumFeedbackStreams;
    mBlockIn.mNumAuxChannels = mPlannedSideChains;
    const uint64_t slotsAndOffset = uint64_t{inPositionOffset} << 32;
    std::memcpy(&mBlockIn.mNumSlotMidiOuts, &slotsAndOffset, sizeof(slotsAndOffset));
    mBlockIn.mPositionAtOffset = inPositionAtOffset;
}

// One chunk of a block that CarriesOnlyAudio, gathered in place: it hears the previous block at
// its positions before the engine writes them.
VELMORA_ALWAYS_INLINE void Rebufferizer::AudioChunkInPlace(const AudioBlocks& inBlocks, uint32_t inHostOffset,
                                                           uint32_t inCount, bool inFirstChunk, bool inSmall)
{
    GatherInPlace(inBlocks.mHost, inHostOffset, inCount);
    if (inCount == mInfo.mBlockSize - mFill)
        RunAudioBlock(inBlocks, inFirstChunk, inSmall, false);
    else
        mFill += inCount;
}

// A chunk's input into the engine block in place and the previous block's output and due events at
// the same positions out, before the engine writes them; by the copies planned for the host's lists.
VELMORA_ALWAYS_INLINE void Rebufferizer::GatherInPlace(ProcessDataWithBuffers& ioHost, uint32_t inHostOffset,
                                                       uint32_t inCount)
{
    const size_t bytes = static_cast<size_t>(inCount) * sizeof(float);
    CopyPlannedIn(inHostOffset, mWindow + mFill, bytes);
    CopyPlannedOut(mPrevious + mFill, inHostOffset, bytes);
    PlayOutDueEvents(ioHost, inHostOffset, inCount);
}

// PlayOutDueEvents for the paths of a planned layout, whose few registers its loops would take.
VELMORA_ALWAYS_INLINE void Rebufferizer::PlayOutDueEventsApart(ProcessDataWithBuffers& ioHost, uint32_t inCount)
{
    if ((mBlockOut.mMidiOut.mCount | mBlockOut.mParamsOut.mCount) != 0) [[unlikely]]
        PlayOutEventsApart(ioHost, inCount);
}

[[gnu::noinline]] void Rebufferizer::PlayOutEventsApart(ProcessDataWithBuffers& ioHost, uint32_t inCount)
{
    PlayOutEvents(mBlockOut, true, ioHost, 0, inCount);
}

// The previous block's events that fall due in the inCount samples from inHostOffset on.
VELMORA_ALWAYS_INLINE void Rebufferizer::PlayOutDueEvents(ProcessDataWithBuffers& ioHost, uint32_t inHostOffset,
                                                          uint32_t inCount)
{
    if ((mBlockOut.mMidiOut.mCount | mBlockOut.mParamsOut.mCount) != 0) [[unlikely]]
        PlayOutEvents(mBlockOut, true, ioHost, inHostOffset, inCount);
}

// The engine's run on the current window, its output lists empty first: what it gave last time
// was taken already.
VELMORA_ALWAYS_INLINE void Rebufferizer::CallEngineOnWindow(const AudioBlocks& inBlocks)
{
    mBlockIn.mMidiOut.mCount = 0;
    mBlockIn.mParamsOut.mCount = 0;
    if (mPlacedWindow != mWindow)
        PlaceWindow();
    inBlocks.mProcessBlock(inBlocks.mEngineContext, mBlockIn);
    mPrevious = mWindow;
}

// After an engine block's run (and its window's step): the counters (the sequence only for a block
// of the engine's whole size), its input lists emptied and its outputs kept for the host.
VELMORA_ALWAYS_INLINE void Rebufferizer::EndEngineBlock(bool inCountSequence)
{
    ++mBlocksThisCall;
    if (inCountSequence)
        ++mSequence;
    mBlockIn.mParamsIn.mCount = 0;
    mBlockIn.mMidiIn.mCount = 0;
    KeepEngineOutputs();
}

// The engine on the gathered block of a block that CarriesOnlyAudio, as the general loop runs it;
// in a stretch the next block takes the next window.
VELMORA_ALWAYS_INLINE void Rebufferizer::RunAudioBlock(const AudioBlocks& inBlocks, bool inFirstChunk, bool inSmall,
                                                       bool inStretch)
{
    SetBlockTransport(inBlocks.mTransport, inFirstChunk);
    CallEngineOnWindow(inBlocks);
    if (inStretch)
        mWindow = mWindow + mInfo.mBlockSize == mRing ? 0 : mWindow + mInfo.mBlockSize;
    EndEngineBlock(!inSmall);
    mFill = 0;
}

// The whole engine blocks of a stretch of a block that CarriesOnlyAudio, from ioHostOffset on, each
// in the window after the previous one's. What they all take the same (the tempo, whether the host
// plays, no position offset) goes into the engine's record once, each block's position before its
// run. The counters and windows move after each run, so that an engine block that throws leaves
// them as the blocks before it took them.
VELMORA_ALWAYS_INLINE void Rebufferizer::RunWholeBlocks(const AudioBlocks& inBlocks, uint32_t& ioHostOffset,
                                                        uint32_t& ioLeft, uint32_t inWindow)
{
    const HostTransport& transport = inBlocks.mTransport;
    const bool v3 = mInfo.mVersion >= 3;
    const uint32_t blockSize = mInfo.mBlockSize;
    mBlockIn.mTransport.mTempo = transport.mTempo;
    mBlockIn.mTransport.mPlaying = transport.mPlaying;
    if (v3)
    {
        mBlockIn.mTransportV3.mTempo = transport.mTempo;
        mBlockIn.mTransportV3.mPlaying = transport.mPlaying;
    }
    mBlockIn.mPositionOffset = 0;
    uint32_t hostOffset = ioHostOffset;
    uint32_t left = ioLeft;
    uint32_t window = inWindow;
    // The loop is bound by its stores: the lists the engine leaves empty are only read, and the
    // placed window is noted once the blocks have run (a block that throws leaves none noted).
    mPlacedWindow = kNoWindow;
    for (; left >= blockSize; left -= blockSize, hostOffset += blockSize)
    {
        const float position = transport.mPlaying
                                   ? transport.mPosition + static_cast<float>(hostOffset) * transport.mBeatsPerSample
                                   : 0.0f;
        if (v3)
            mBlockIn.mPosition = position;
        mBlockIn.mPositionAtOffset = position;
        PlayOutDueEvents(inBlocks.mHost, hostOffset, blockSize);
        if ((mBlockIn.mMidiOut.mCount | mBlockIn.mParamsOut.mCount) != 0) [[unlikely]]
        {
            mBlockIn.mMidiOut.mCount = 0;
            mBlockIn.mParamsOut.mCount = 0;
        }
        // Each block of the stretch has a window of its own: placed without asking.
        PlaceGroups(window);
        inBlocks.mProcessBlock(inBlocks.mEngineContext, mBlockIn);
        mPrevious = window;
        // Without a branch: taken at every block but the ring's last, it would cost the front end.
        const uint32_t next = window + blockSize;
        window = next & (0u - static_cast<uint32_t>(next != mRing));
        mWindow = window;
        ++mBlocksThisCall;
        ++mSequence;
        if ((mBlockIn.mParamsIn.mCount | mBlockIn.mMidiIn.mCount) != 0) [[unlikely]]
        {
            mBlockIn.mParamsIn.mCount = 0;
            mBlockIn.mMidiIn.mCount = 0;
        }
        if ((mBlockIn.mMidiOut.mCount | mBlockIn.mParamsOut.mCount | mBlockIn.mNumSlotMidiOuts) != 0) [[unlikely]]
            KeepEngineOutputs();
        else if (mBlockOut.mParamsOut.mCount != 0) [[unlikely]]
            mBlockOut.mParamsOut.mCount = 0;
    }
    mPlacedWindow = mPrevious;
    ioHostOffset = hostOffset;
    ioLeft = left;
}

// With kValues false, for a host block without points while the table holds no entry (none comes
// in without points), the body leaves out what evaluates and records values, and the registers
// it would take.
template <bool kValues>
bool Rebufferizer::ProcessWith(ProcessDataWithBuffers& ioHost, void* inValueContext,
                               CurrentValueFunction inCurrentValue, void* inEngineContext,
                               ProcessBlockFunction inProcessBlock)
{
    if (!BlockFits(ioHost))
        return false;
    const uint32_t blockSize = mInfo.mBlockSize;

    const uint32_t numSamples = ioHost.mNumSamples;
    // A plug-in host may send any block up to the size it declared, which ends the promise for good:
    // from here on the output lags one engine block. The silenced storage keeps the last no-lag
    // block from being played a second time.
    if (mHostBlockFixed && numSamples != mHostBlockSize)
        EndFixedHostBlock(numSamples);
    const uint32_t version = mInfo.mVersion;
    const bool small = numSamples < blockSize;
    const bool noLag = mHostBlockFixed && numSamples == mHostBlockSize && numSamples % blockSize == 0;

    const uint32_t sideChains = SideChainsOf(ioHost);
    const uint32_t slotMidiOuts =
        version >= 6 ? std::min(ioHost.mNumSlotMidiOuts, ProcessDataWithBuffers::kSlotMidiOutCount) : 0;
    const HostTransport transport = TakeHeader(ioHost, sideChains, slotMidiOuts, noLag);

    // Without lag every engine block is a whole stretch of the host block, and the engine writes the
    // host's channels itself. Its inputs are still copied: an engine may write into them, and they may
    // be what another job or a later block hears.
    const bool direct = noLag && mFill == 0;
    // Every engine call places its window first unless the record points at it: a block without lag
    // that points it at the host's channels leaves it unplaced, even if its engine throws.
    // A host block of two engine blocks or more goes through the storage a stretch at a time, the
    // whole block unless the ring runs out first: the input in one copy a channel, the engine blocks in
    // windows of their own after the previous block's output, then the output in one copy a channel.
    // A shorter one goes a chunk at a time, the engine writing its window in place once the chunk
    // has heard the previous block there. Either way the host's input is read before its output is
    // written, which one buffer may hold both.
    const bool stretched = numSamples >= 2 * blockSize;
    bool inStretch = false;
    uint32_t stretchStart = 0;    // host offset of the stretch's first sample
    uint32_t stretchEnd = 0;      // and past its last
    uint32_t stretchStorage = 0;  // storage position of its first sample
    uint32_t stretchPrevious = 0; // where it hears the previous block from, with lag
    uint32_t ranTo = 0;           // host offset past the last engine block run
    const auto playOutStretch = [&]() __attribute__((always_inline))
    {
        const uint32_t count = noLag ? (ranTo > stretchStart ? ranTo - stretchStart : 0) : stretchEnd - stretchStart;
        if (!direct && count != 0)
            PlayOutStretch(ioHost, noLag ? stretchStorage : stretchPrevious, stretchStart, count);
    };

    mBlocksThisCall = 0;
    mRunCount = 0;
    const bool points = kValues && ioHost.mParamsIn.mCount != 0;
    PointsInBlock found;
    if (points)
        found = FindPointRuns(ioHost.mParamsIn, numSamples, small && numSamples <= blockSize - mFill);
    // A host block that is one chunk, with points that need no table entry to evaluate.
    const bool inBlock = kValues && found.mInBlock && !mAlwaysEvaluateAll;
    uint32_t hostOffset = 0;
    uint32_t remaining = numSamples;
    // The host block's recording at its last sample, when it is one chunk.
    bool recordedAtEnd = false;
    while (remaining > 0)
    {
        if (stretched && hostOffset == stretchEnd)
        {
            if (inStretch)
                playOutStretch();
            inStretch = false;
            // The windows go round a ring of whole engine blocks, each after the previous block's output.
            // A block gathered in place is finished in place first.
            if (mWindow == mPrevious && mFill == 0)
                mWindow = mPrevious + blockSize;
            if (mWindow != mPrevious)
            {
                if (mWindow == mRing)
                    mWindow = 0;
                // Up to the ring's end, or to the previous block's output there; cut short, a stretch ends
                // at an engine block's end, so that the chunks stay as they are.
                const uint32_t end = mPrevious > mWindow ? mPrevious : mRing;
                const uint32_t length = std::min(remaining, end - mWindow - mFill);
                stretchStart = hostOffset;
                stretchEnd = hostOffset + length;
                stretchStorage = mWindow + mFill;
                stretchPrevious = mPrevious + mFill;
                CopySamples(ioHost.mInputs, hostOffset, mStorageInputs, stretchStorage, ioHost.mNumInputs, length);
                CopySamples(ioHost.mAuxInputs, hostOffset, mStorageSideChains, stretchStorage, sideChains, length);
                inStretch = true;
            }
            else
                stretchEnd = hostOffset + std::min(remaining, blockSize - mFill);
        }
        if (mFill == 0)
            NoteBlockStart(transport, hostOffset);

        RedeliverPending<kValues>(ioHost, numSamples);
        if (small)
            ++mSequence;

        const uint32_t room = blockSize - mFill;
        const uint32_t count = std::min(remaining, room);
        const bool fills = count == room;
        if (!inStretch)
        {
            const uint32_t at = mWindow + mFill;
            CopySamples(ioHost.mInputs, hostOffset, mStorageInputs, at, ioHost.mNumInputs, count);
            CopySamples(ioHost.mAuxInputs, hostOffset, mStorageSideChains, at, sideChains, count);
            // With lag the chunk hears the previous block before the engine writes the window.
            if (!noLag)
            {
                CopySamples(mStorageOutputs, mPrevious + mFill, ioHost.mOutputs, hostOffset, ioHost.mNumOutputs, count);
                CopySamples(mStorageFeedback, mPrevious + mFill, ioHost.mFeedbackStreams, hostOffset,
                            ioHost.mNumFeedbackStreams, count);
            }
        }
        if (points && (small || (!fills && mBlockIn.mParamsIn.mCount == 0) || (fills && mFill == 0)))
        {
            // Without an engine block between them, the values at the block's end are recorded in the
            // same pass (an engine that throws would otherwise leave them recorded).
            if (inBlock && !fills && mPendingCount > 0)
            {
                TakeValuesFromPoints<true, true>(ioHost.mParamsIn, mFill, numSamples,
                                                 static_cast<int32_t>(mFill + count) - 1, room);
                recordedAtEnd = true;
            }
            else if (inBlock)
                TakeValuesFromPoints<true, false>(ioHost.mParamsIn, mFill, numSamples, 0, 0);
            else
            {
                Chunk chunk{&ioHost, hostOffset, room, mFill, small, inValueContext, inCurrentValue};
                EvaluateAll(chunk, false, 0);
            }
        }
        if (ioHost.mMidiIn.mCount != 0)
            GatherMidi(ioHost, hostOffset, count);

        // The lag's store holds events only while the engine gives some.
        if (!noLag && (mBlockOut.mMidiOut.mCount | mBlockOut.mParamsOut.mCount | mBlockOut.mNumSlotMidiOuts) != 0)
            PlayOutEvents(mBlockOut, true, ioHost, hostOffset, count);
        if (!fills)
        {
            mFill += count;
            hostOffset += count;
            remaining = 0;
        }
        else
        {
            SetBlockTransport(transport, remaining == numSamples);

            // The engine's output lists start empty: what it gave last time was taken already. Only
            // the slot lists it is given are touched: the others are never read.
            mBlockIn.mMidiOut.mCount = 0;
            for (uint32_t i = 0; i < mBlockIn.mNumSlotMidiOuts; ++i)
                mBlockIn.mSlotMidiOuts[i]->mCount = 0;
            mBlockIn.mParamsOut.mCount = 0;
            if (mPlacedWindow != mWindow)
                PlaceWindow();
            if (direct)
            {
                // The record no longer points at a window, even if the engine leaves by throwing.
                mPlacedWindow = kNoWindow;
                mBlockIn.mOutputs = mOutputs.PointAtHost(ioHost.mOutputs, ioHost.mNumOutputs, hostOffset, mWindow);
                mBlockIn.mFeedbackStreams =
                    mFeedback.PointAtHost(ioHost.mFeedbackStreams, ioHost.mNumFeedbackStreams, hostOffset, mWindow);
            }
            inProcessBlock(inEngineContext, mBlockIn);
            mPrevious = mWindow;
            if (inStretch)
                mWindow = mWindow + blockSize == mRing ? 0 : mWindow + blockSize;
            else if (noLag && !direct)
                PlayOutStretch(ioHost, mWindow + mFill, hostOffset, count);
            ranTo = hostOffset + count;
            ++mBlocksThisCall;
            if (!small)
                ++mSequence;
            mBlockIn.mParamsIn.mCount = 0;
            mBlockIn.mMidiIn.mCount = 0;
            if (!noLag)
                KeepEngineOutputs();
            else
                PlayOutEvents(mBlockIn, false, ioHost, hostOffset, count);
            mFill = 0;
            hostOffset += count;
            remaining -= count;
        }

        if (kValues && mPendingCount > 0)
        {
            const int32_t target = static_cast<int32_t>(mFill) - 1;
            // The host's values at the chunk's last sample, against the entries' offsets moved with
            // the chunk; every offset then becomes the target, so a block without points only sets it.
            // Values taken from the points alone read no entry's offset.
            if (inBlock)
            {
                if (!recordedAtEnd)
                    TakeValuesFromPoints<false, true>(ioHost.mParamsIn, 0, numSamples, target, room);
                recordedAtEnd = true;
            }
            else if (points)
            {
                const int32_t shift = static_cast<int32_t>(hostOffset) - static_cast<int32_t>(count) + 1;
                for (PendingEntry& entry : PendingEntries())
                    entry.mOffset += shift;
                Chunk chunk{&ioHost,       static_cast<int64_t>(hostOffset) - 1, room, mFill, small, inValueContext,
                            inCurrentValue};
                EvaluateAll(chunk, true, target);
            }
            for (PendingEntry& entry : PendingEntries())
                entry.mOffset = target;
        }
    }

    if (inStretch)
        playOutStretch();

    // Entries the engine has had are done with. Without entries there is none to drop, and the
    // index, rebuilt whenever the table had held more than it indexes, is whole.
    bool moved = false;
    if (kValues)
    {
        uint32_t kept = 0;
        while (kept < mPendingCount && mPending[kept].mSequence > mDeliveredSequence)
            ++kept;
        moved = kept != mPendingCount;
        for (uint32_t i = kept + 1; i < mPendingCount; ++i)
            if (mPending[i].mSequence > mDeliveredSequence)
                mPending[kept++] = mPending[i];
        for (uint32_t i = kept; i < mPendingCount; ++i)
            mPending[i] = PendingEntry();
        mPendingCount = kept;
        OpenOrBarPaths();
        if (moved || !mPendingIndexed)
            RebuildPendingIndex();
    }
    StartCountersOverWhenDue();
    // The block's one chunk, whose room reaches past the block's end, recorded every run's values.
    // With no entry gone since and no run's last point older than this room, recording them once
    // more would change nothing.
    if (inBlock)
    {
        const int64_t room = blockSize - mFill;
        if (!recordedAtEnd || moved ||
            static_cast<int64_t>(found.mEarliestLast) <= static_cast<int64_t>(numSamples) - 1 - room)
            TakeValuesFromPoints<false, true>(ioHost.mParamsIn, 0, numSamples, static_cast<int32_t>(mFill) - 1, room);
    }
    else if (points)
    {
        Chunk chunk{
            &ioHost,       static_cast<int64_t>(hostOffset) - 1, blockSize - mFill, mFill, small, inValueContext,
            inCurrentValue};
        EvaluateAll(chunk, true, static_cast<int32_t>(mFill) - 1);
    }
    return true;
}

VELMORA_COLD bool Rebufferizer::RefuseChannels(const ProcessDataWithBuffers& inHost) const
{
    RealtimeThreadScope realtime;
    if (inHost.mNumInputs > mInfo.mInputChannelNumber)
        CLog::GetInstance().LogConcat("process", CLog::kError, "Data input (", inHost.mNumInputs,
                                      ") bigger than rebufferizer init (", mInfo.mInputChannelNumber, ")");
    else if (inHost.mNumOutputs > mInfo.mOutputChannelNumber)
        CLog::GetInstance().LogConcat("process", CLog::kError, "Data output (", inHost.mNumOutputs,
                                      ") bigger than rebufferizer init (", mInfo.mOutputChannelNumber, ")");
    else
        CLog::GetInstance().LogConcat("process", CLog::kError, "Data feedback (", inHost.mNumFeedbackStreams,
                                      ") not equal to rebufferizer init (", mInfo.mFeedbackStreamNumber, ")");
    return false;
}

VELMORA_COLD void Rebufferizer::EndFixedHostBlock(uint32_t inNumSamples)
{
    RealtimeThreadScope realtime;
    CLog::GetInstance().LogConcat("process", CLog::kNotice, "Host block of ", inNumSamples,
                                  " samples differs from the fixed size ", mHostBlockSize,
                                  ": processing with one engine block of lag from now on");
    mHostBlockFixed = false;
    OpenOrBarPaths();
    mOutputs.Zero();
    mFeedback.Zero();
}

// Values the engine has not had since they were recorded go into the block again, unless the
// host brings the parameter itself. In line: a block without entries to deliver only moves the
// delivered count on; without entries (kEntries false) there are none to look at.
template <bool kEntries>
VELMORA_ALWAYS_INLINE void Rebufferizer::RedeliverPending(const ProcessDataWithBuffers& inHost, uint32_t inNumSamples)
{
    if (kEntries && mDeliveredSequence != mSequence - 1 && mPendingCount != 0 && mPending[0].mOffset == -1)
        return RedeliverEntries(inHost);
    if (mBlocksThisCall != 0)
        return;
    const uint32_t blockSize = mInfo.mBlockSize;
    // Worked out again only when a size changes: a division for every host block costs.
    if (inNumSamples != mLookBackSamples || blockSize != mLookBackBlockSize) [[unlikely]]
    {
        // A block of no samples (a host flushing parameters) runs no engine block, so delivers
        // nothing; it is never the size kept here, so every such block comes this way.
        if (inNumSamples == 0)
            return;
        mLookBack = inNumSamples < blockSize ? blockSize / inNumSamples + 1 : 2;
        mLookBackSamples = inNumSamples;
        mLookBackBlockSize = blockSize;
    }
    const uint32_t lookBack = mLookBack;
    if (mDeliveredSequence < mSequence && lookBack < mSequence && mDeliveredSequence < mSequence - lookBack)
    {
        // Never past a value the engine has not had: when the host block size changes, the
        // look-back no longer spans an engine block, and that value would be lost for good.
        uint32_t delivered = mSequence - lookBack;
        for (uint32_t i = 0; kEntries && i < mPendingCount; ++i)
            if (mPending[i].mSequence > mDeliveredSequence && mPending[i].mSequence <= delivered)
                delivered = mPending[i].mSequence - 1;
        mDeliveredSequence = delivered;
    }
}

void Rebufferizer::RedeliverEntries(const ProcessDataWithBuffers& inHost)
{
    // The parameters the host brings in this block are marked first: one look-up per parameter,
    // not one pass over the host's points per entry.
    const ParameterPacketList& hostParams = inHost.mParamsIn;
    if (++mHostMark == 0)
    {
        std::fill(mHostMarks.begin(), mHostMarks.end(), 0u);
        mHostMark = 1;
    }
    for (uint32_t run = 0, first = 0; run < mRunCount; first = mRuns[run++].mEnd)
        if (const PendingEntry* entry = FindPending(hostParams.mPackets[first].mParamId, run))
            mHostMarks[static_cast<size_t>(entry - mPending.data())] = mHostMark;
    for (uint32_t i = 0; i < mPendingCount; ++i)
    {
        const PendingEntry& entry = mPending[i];
        if (entry.mSequence <= mDeliveredSequence)
            continue;
        if (mHostMarks[i] != mHostMark)
            AppendParamIn(entry.mParamId, std::max(entry.mOffset, 0), entry.mValue);
    }
    mDeliveredSequence = mSequence - 1;
}

void Rebufferizer::GatherMidi(const ProcessDataWithBuffers& inHost, uint32_t inStart, uint32_t inCount)
{
    MIDIPacketList& gathered = mBlockIn.mMidiIn;
    const uint32_t examined =
        std::min(inHost.mMidiIn.mCount, ProcessDataWithBuffers::kMidiInCapacity - gathered.mCount);
    const int64_t start = inStart;
    const int64_t end = static_cast<int64_t>(inStart) + inCount;
    const int64_t numSamples = inHost.mNumSamples;
    for (uint32_t i = 0; i < examined; ++i)
    {
        MIDIPacket packet = inHost.mMidiIn.mPackets[i];
        const int64_t offset = packet.mSampleOffset;
        if (offset >= start && offset < end)
            packet.mSampleOffset = static_cast<int32_t>(mFill + (offset - start));
        else if (end == numSamples && offset >= numSamples)
            packet.mSampleOffset = static_cast<int32_t>(mFill + numSamples - start - 1);
        else
            continue;
        gathered.mPackets[gathered.mCount++] = packet;
    }
}

// One body for Process's three evaluations, each parameter's taken into it (no call per
// parameter); its callers skip it, chunk and all, in a block without points.
void Rebufferizer::EvaluateAll(const Chunk& inChunk, bool inRecord, int32_t inTarget)
{
    for (uint32_t run = 0, first = 0; run < mRunCount; first = mRuns[run++].mEnd)
        EvaluateParameter(inChunk, first, run, inRecord, inTarget);
}

template <bool kCheck>
uint32_t Rebufferizer::FindRuns(const ParameterPacket* inPoints, uint32_t inCount, uint32_t inNumSamples,
                                PointRun* ioRuns, PointsInBlock& outFound) noexcept
{
    const ParameterPacket* const stop = inPoints + inCount;
    uint32_t runCount = 0;
    uint32_t latest = 0; // the latest offset, read unsigned: a negative one counts as past the block
    uint32_t starts = 0; // the runs' first offsets together
    uint32_t earliestLast = UINT32_MAX;
    // Every run before the last ends at a point of another parameter, so its walk needs no check
    // for the list's end.
    const ParameterPacket* lastStart = stop;
    if (inCount != 0)
        for (--lastStart; lastStart != inPoints && lastStart[-1].mParamId == lastStart->mParamId;)
            --lastStart;
    uint16_t firstIndex = 0;
    for (const ParameterPacket* first = inPoints; first != stop;)
    {
        const uint32_t id = first->mParamId;
        if constexpr (kCheck)
            starts |= static_cast<uint32_t>(first->mSampleOffset);
        const ParameterPacket* end = first + 1;
        if (first != lastStart)
        {
            for (; end->mParamId == id; ++end)
                if constexpr (kCheck)
                    latest = std::max(latest, static_cast<uint32_t>(end->mSampleOffset));
        }
        else
        {
            for (; end != stop; ++end)
                if constexpr (kCheck)
                    latest = std::max(latest, static_cast<uint32_t>(end->mSampleOffset));
        }
        if constexpr (kCheck)
            earliestLast = std::min(earliestLast, static_cast<uint32_t>(end[-1].mSampleOffset));
        const auto endIndex = static_cast<uint16_t>(end - inPoints);
        ioRuns[runCount++] = PointRun{endIndex, firstIndex};
        firstIndex = endIndex;
        first = end;
    }
    outFound = PointsInBlock{kCheck && starts == 0 && latest < inNumSamples, earliestLast};
    return runCount;
}

Rebufferizer::PointsInBlock Rebufferizer::FindPointRuns(const ParameterPacketList& inPoints, uint32_t inNumSamples,
                                                        bool inCheck) noexcept
{
    const uint32_t count = std::min(inPoints.mCount, ProcessDataWithBuffers::kParamsInCapacity);
    PointsInBlock found;
    mRunCount = inCheck ? FindRuns<true>(inPoints.mPackets, count, inNumSamples, mRuns.data(), found)
                        : FindRuns<false>(inPoints.mPackets, count, inNumSamples, mRuns.data(), found);
    return found;
}

// At the first sample, a run's values: all of them when its last point is there too (the first is),
// else the last of those there. At the block's last sample, which no point lies past: all of them,
// in order, when they all lie at the first sample and the room reaches past the last; else the last
// point's unless it is older than the room.
template <bool kEmit, bool kRecord>
void Rebufferizer::TakeValuesFromPoints(const ParameterPacketList& inPoints, uint32_t inFill, uint32_t inNumSamples,
                                        int32_t inTarget, int64_t inRoom) noexcept
{
    const ParameterPacket* points = inPoints.mPackets;
    const int64_t at = static_cast<int64_t>(inNumSamples) - 1;
    const PointRun* const runs = mRuns.data();
    const uint32_t runCount = mRunCount;
    for (uint32_t run = 0, first = 0; run < runCount; first = runs[run++].mEnd)
    {
        const uint32_t end = runs[run].mEnd;
        const uint32_t id = points[first].mParamId;
        const ParameterPacket& last = points[end - 1];
        const bool allAtStart = end - first >= 2 && last.mSampleOffset == 0;
        if constexpr (kEmit)
        {
            if (allAtStart)
                for (uint32_t i = first; i < end; ++i)
                    AppendParamIn(id, inFill, points[i].mValue);
            else
            {
                // The last point lies past the first sample (or is the first): the walk stops there.
                uint32_t next = first + 1;
                while (next < end - 1 && points[next].mSampleOffset <= 0)
                    ++next;
                AppendParamIn(id, inFill, points[next - 1].mValue);
            }
        }
        if constexpr (kRecord)
        {
            if (allAtStart && at < inRoom)
                for (uint32_t i = first; i < end; ++i)
                    RecordPending(id, inTarget, points[i].mValue, run);
            else if (last.mSampleOffset == at || at - inRoom < last.mSampleOffset)
                RecordPending(id, inTarget, last.mValue, run);
        }
    }
}

VELMORA_ALWAYS_INLINE void Rebufferizer::EvaluateParameter(const Chunk& inChunk, uint32_t inFirst, uint32_t inRun,
                                                           bool inRecord, int32_t inTarget)
{
    PointRun& run = mRuns[inRun];
    const ParameterPacket* points = inChunk.mHost->mParamsIn.mPackets;
    const uint32_t id = points[inFirst].mParamId;
    const int64_t at = inChunk.mAt;
    const auto emit = [&](float inValue)
    {
        if (inRecord)
            RecordPending(id, inTarget, inValue, inRun);
        else
            AppendParamIn(id, inChunk.mFill, inValue);
    };

    // The points at or before the sample: on from where the call's last evaluation left off.
    const uint32_t end = run.mEnd;
    uint32_t next = run.mNext;
    while (next < end && points[next].mSampleOffset <= at)
        ++next;
    run.mNext = static_cast<uint16_t>(next);

    // Several values at the block's start: each goes through, in order.
    if (end - inFirst >= 2 && at < inChunk.mRoom && points[inFirst].mSampleOffset == 0 &&
        points[end - 1].mSampleOffset == 0)
    {
        for (uint32_t i = inFirst; i < end; ++i)
            emit(points[i].mValue);
        return;
    }

    // Reference: the last point at or before the sample, else what was known before this block.
    const bool fromPoints = next != inFirst;
    int64_t referenceOffset = fromPoints ? points[next - 1].mSampleOffset : 0;
    float referenceValue = fromPoints ? points[next - 1].mValue : 0.0f;
    if (!fromPoints)
    {
        const PendingEntry* pending = FindPending(id, inRun);
        const ParameterPacket* gathered = nullptr;
        if (pending == nullptr && inChunk.mSmall)
            for (uint32_t i = 0; i < mBlockIn.mParamsIn.mCount && gathered == nullptr; ++i)
                if (mBlockIn.mParamsIn.mPackets[i].mParamId == id)
                    gathered = &mBlockIn.mParamsIn.mPackets[i];
        if (pending != nullptr)
        {
            referenceOffset = pending->mOffset;
            referenceValue = pending->mValue;
        }
        else if (gathered != nullptr)
        {
            referenceOffset = gathered->mSampleOffset;
            referenceValue = gathered->mValue;
        }
        else
        {
            referenceOffset = 0;
            referenceValue = inChunk.mCurrentValue != nullptr ? inChunk.mCurrentValue(inChunk.mValueContext, id) : 0.0f;
            AddPending(PendingEntry{id, 0, referenceValue, mSequence});
        }
    }

    // The value at the sample, when one goes to the engine: one place emits it, which keeps the
    // emission in line.
    const ParameterPacket& last = points[end - 1];
    const int64_t lastOffset = last.mSampleOffset;
    const std::optional<float> value = [&]() -> std::optional<float>
    {
        if (lastOffset == at)
            return last.mValue;
        if (referenceOffset == at)
            return referenceValue;
        if (lastOffset > at)
        {
            if (referenceOffset >= at && inChunk.mSmall)
                referenceOffset -= inChunk.mFill;
            const ParameterPacket& after = points[next];
            if (after.mSampleOffset == referenceOffset)
                return after.mValue;
            // A reference kept from an earlier block may lie on either side of the sample: the value
            // stays between the two, never extrapolated past the host's next point.
            const float fraction = std::clamp(static_cast<float>(at - referenceOffset) /
                                                  static_cast<float>(after.mSampleOffset - referenceOffset),
                                              0.0f, 1.0f);
            return referenceValue + fraction * (after.mValue - referenceValue);
        }
        // The last point lies before the sample: its value goes once more unless it is older than
        // the engine block's room.
        if (at - inChunk.mRoom >= lastOffset)
            return std::nullopt;
        return last.mValue;
    }();
    if (value)
        emit(*value);
}

void Rebufferizer::TakeValueOutsideBlocks(uint32_t inId, float inValue) noexcept
{
    // Stamped as a new value; at the position every entry has between calls.
    if (PendingEntry* entry = FindPending(inId, 0))
    {
        entry->mValue = inValue;
        entry->mSequence = mSequence;
        return;
    }
    // Without an entry only the gathered block can bring an older value.
    const ParameterPacketList& gathered = mBlockIn.mParamsIn;
    for (uint32_t i = 0; i < gathered.mCount; ++i)
        if (gathered.mPackets[i].mParamId == inId)
        {
            AddPending(PendingEntry{inId, static_cast<int32_t>(mFill) - 1, inValue, mSequence});
            return;
        }
}

void Rebufferizer::AppendParamIn(uint32_t inId, int64_t inOffset, float inValue) noexcept
{
    ParameterPacketList& list = mBlockIn.mParamsIn;
    if (list.mCount >= ProcessDataWithBuffers::kParamsInCapacity)
        return;
    list.mPackets[list.mCount++] = ParameterPacket{inId, static_cast<int32_t>(inOffset), inValue};
}

namespace {

// Fibonacci hashing: the high bits of the product, so that identifiers of one slot, which differ
// in their low bits, and of different slots, which differ in their high bits, both spread.
template <uint32_t kSlots> uint32_t IndexSlotOf(uint32_t inId) noexcept
{
    static_assert(std::has_single_bit(kSlots));
    return (inId * 2654435761u) >> (32 - std::countr_zero(kSlots));
}

} // namespace

VELMORA_ALWAYS_INLINE Rebufferizer::PendingEntry* Rebufferizer::FindPending(uint32_t inId, uint32_t inGuess) noexcept
{
    // A host that sends the same parameters block after block sends them in the order their
    // entries were made: the guess spares the index its look-up. Identifiers are unique in the table.
    if (inGuess < mPendingCount && mPending[inGuess].mParamId == inId)
        return &mPending[inGuess];
    if (!mPendingIndexed)
    {
        for (uint32_t i = 0; i < mPendingCount; ++i)
            if (mPending[i].mParamId == inId)
                return &mPending[i];
        return nullptr;
    }
    for (uint32_t slot = IndexSlotOf<kIndexSlots>(inId);; slot = (slot + 1) & (kIndexSlots - 1))
    {
        const uint16_t position = mPendingIndex[slot];
        if (position == 0)
            return nullptr;
        if (mPending[position - 1u].mParamId == inId)
            return &mPending[position - 1u];
    }
}

void Rebufferizer::AddPending(const PendingEntry& inEntry) noexcept
{
    if (mPendingCount >= kPendingCapacity)
        return;
    const uint32_t position = mPendingCount++;
    mPending[position] = inEntry;
    mPaths = kBarredPaths;
    if (!mPendingIndexed)
        return;
    if (position >= kIndexedEntries)
    {
        mPendingIndexed = false;
        return;
    }
    uint32_t slot = IndexSlotOf<kIndexSlots>(inEntry.mParamId);
    while (mPendingIndex[slot] != 0)
        slot = (slot + 1) & (kIndexSlots - 1);
    mPendingIndex[slot] = static_cast<uint16_t>(position + 1);
}

void Rebufferizer::RebuildPendingIndex() noexcept
{
    mPendingIndex.fill(0);
    mPendingIndexed = mPendingCount <= kIndexedEntries;
    if (!mPendingIndexed)
        return;
    for (uint32_t position = 0; position < mPendingCount; ++position)
    {
        uint32_t slot = IndexSlotOf<kIndexSlots>(mPending[position].mParamId);
        while (mPendingIndex[slot] != 0)
            slot = (slot + 1) & (kIndexSlots - 1);
        mPendingIndex[slot] = static_cast<uint16_t>(position + 1);
    }
}

VELMORA_ALWAYS_INLINE void Rebufferizer::RecordPending(uint32_t inId, int32_t inTarget, float inValue,
                                                       uint32_t inGuess) noexcept
{
    // A new value is stamped with the current sequence, so that it counts as newer than every
    // delivery made so far: with an older stamp, a value recorded after the last delivery would
    // pass for delivered and never reach the engine once the host stops sending the parameter.
    if (PendingEntry* entry = FindPending(inId, inGuess))
    {
        if (entry->mValue != inValue)
            entry->mSequence = mSequence;
        entry->mValue = inValue;
        entry->mOffset = inTarget;
        return;
    }
    AddPending(PendingEntry{inId, inTarget, inValue, mSequence});
}

// Taken in line by Process: at short blocks its call cost as much as the moves it makes.
VELMORA_ALWAYS_INLINE void Rebufferizer::PlayOutEvents(ProcessDataWithBuffers& ioFrom, bool inKeepLater,
                                                       ProcessDataWithBuffers& ioHost, uint32_t inHostOffset,
                                                       uint32_t inCount)
{
    PlayOutList(ioFrom.mMidiOut, inKeepLater, ioHost.mMidiOut, ProcessDataWithBuffers::kMidiOutCapacity, inHostOffset,
                inCount);
    for (uint32_t i = 0; i < ioFrom.mNumSlotMidiOuts; ++i)
    {
        if (i >= ioHost.mNumSlotMidiOuts)
        {
            LogUnknownSlot();
            continue;
        }
        PlayOutList(*ioFrom.mSlotMidiOuts[i], inKeepLater, *ioHost.mSlotMidiOuts[i],
                    ProcessDataWithBuffers::kSlotMidiOutCapacity, inHostOffset, inCount);
    }
    PlayOutList(ioFrom.mParamsOut, inKeepLater, ioHost.mParamsOut, ProcessDataWithBuffers::kParamsOutCapacity,
                inHostOffset, inCount);
}

// The engine's events wait in mBlockOut until their samples are played out.
VELMORA_ALWAYS_INLINE void Rebufferizer::KeepEngineOutputs()
{
    if ((mBlockIn.mMidiOut.mCount | mBlockIn.mParamsOut.mCount | mBlockIn.mNumSlotMidiOuts) == 0) [[likely]]
    {
        mBlockOut.mParamsOut.mCount = 0;
        return;
    }
    AppendList(mBlockIn.mMidiOut, mBlockOut.mMidiOut, ProcessDataWithBuffers::kMidiOutCapacity);
    for (uint32_t i = 0; i < mBlockIn.mNumSlotMidiOuts; ++i)
    {
        if (i >= mBlockOut.mNumSlotMidiOuts)
        {
            LogUnknownSlot();
            continue;
        }
        AppendList(*mBlockIn.mSlotMidiOuts[i], *mBlockOut.mSlotMidiOuts[i],
                   ProcessDataWithBuffers::kSlotMidiOutCapacity);
    }
    mBlockOut.mParamsOut.mCount = 0;
    AppendList(mBlockIn.mParamsOut, mBlockOut.mParamsOut, ProcessDataWithBuffers::kParamsOutCapacity);
}

} // namespace Velmora::WrapperLib
