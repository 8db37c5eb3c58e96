// The pieces of a host block longer than the audio path takes. Audio thread, except Reserve.

#include "VST3/HostBlockPieces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Velmora::WrapperLib {

using namespace Steinberg;

namespace {

struct Point
{
    int32 mOffset = 0;
    Vst::ParamValue mValue = 0.0;
};

// The host's linear ramp from inFrom to inTo at inAt, which lies strictly between them.
Vst::ParamValue ValueOnRamp(const Point& inFrom, const Point& inTo, int64_t inAt) noexcept
{
    const auto span = static_cast<double>(static_cast<int64_t>(inTo.mOffset) - inFrom.mOffset);
    const auto done = static_cast<double>(inAt - inFrom.mOffset);
    return inFrom.mValue + (inTo.mValue - inFrom.mValue) * (done / span);
}

// A host's position advanced by inBy, stopping at the ends of its type: a host's numbers may lie
// anywhere in it.
int64 Advanced(int64 inValue, int64 inBy) noexcept
{
    int64 sum = 0;
    if (__builtin_add_overflow(inValue, inBy, &sum))
        return inBy > 0 ? std::numeric_limits<int64>::max() : std::numeric_limits<int64>::min();
    return sum;
}

// A host's sample offset shifted by inBy, stopping at the ends of its type: an offset far before a
// later piece (a queue out of order, what the host's output list already held) stays before it, and
// one the path adds near the largest stays there.
int32 Shifted(int32 inOffset, int64_t inBy) noexcept
{
    return static_cast<int32>(std::clamp<int64_t>(
        static_cast<int64_t>(inOffset) + inBy, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max()));
}

} // namespace

// --- Parameter queues ----------------------------------------------------------------------------

bool PieceParamValueQueue::Cut(Vst::IParamValueQueue& inHost, int32_t inStart, int32_t inLength, bool inFirst,
                               bool inLast, bool inRamps) noexcept
{
    mHost = &inHost;
    mId = inHost.getParameterId();
    mStart = inStart;
    mLength = inLength;
    mLead = false;
    mTrail = false;
    const int32 points = std::max<int32>(inHost.getPointCount(), 0);
    const int64_t start = inStart;
    const int64_t end = start + inLength;
    const int64_t lastSample = end - 1;

    // One pass over the host's points, which come in the order of their offsets.
    int32 first = inFirst ? 0 : points;
    int32 past = inLast ? points : -1;
    Point before;    // the last point before the piece
    Point fromStart; // the first point at or after its start
    Point upToLast;  // the last point at or before its last sample
    Point afterLast; // the first point after its last sample
    bool hasBefore = false;
    bool hasFromStart = false;
    bool hasUpToLast = false;
    bool hasAfterLast = false;
    for (int32 index = 0; index < points; ++index)
    {
        Point point;
        if (inHost.getPoint(index, point.mOffset, point.mValue) != kResultOk)
            continue;
        const int64_t offset = point.mOffset;
        if (offset < start)
        {
            before = point;
            hasBefore = true;
        }
        else
        {
            first = std::min(first, index);
            if (!hasFromStart)
                fromStart = point;
            hasFromStart = true;
        }
        if (offset <= lastSample)
        {
            upToLast = point;
            hasUpToLast = true;
        }
        else
        {
            if (!hasAfterLast)
                afterLast = point;
            hasAfterLast = true;
            if (past < 0 && offset >= end)
                past = index;
        }
    }
    if (past < 0)
        past = points;
    mFirst = first;
    mInner = std::max(past - first, 0);

    // The ramp that crosses the piece's start or its end keeps its line across the cut.
    if (inRamps && !inFirst && hasBefore && hasFromStart && fromStart.mOffset > start)
    {
        mLead = true;
        mLeadValue = ValueOnRamp(before, fromStart, start);
    }
    if (inRamps && !inLast && hasUpToLast && hasAfterLast && upToLast.mOffset < lastSample && !(mLead && inLength == 1))
    {
        mTrail = true;
        mTrailValue = ValueOnRamp(upToLast, afterLast, lastSample);
    }
    mCount = mInner + (mLead ? 1 : 0) + (mTrail ? 1 : 0);
    return mCount > 0;
}

tresult PLUGIN_API PieceParamValueQueue::getPoint(int32 inIndex, int32& outOffset, Vst::ParamValue& outValue)
{
    if (inIndex < 0 || inIndex >= mCount)
        return kResultFalse;
    int32 index = inIndex;
    if (mLead)
    {
        if (index == 0)
        {
            outOffset = 0;
            outValue = mLeadValue;
            return kResultOk;
        }
        --index;
    }
    if (index < mInner)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        const tresult result = mHost->getPoint(mFirst + index, offset, value);
        if (result == kResultOk)
        {
            outOffset = Shifted(offset, -static_cast<int64_t>(mStart));
            outValue = value;
        }
        return result;
    }
    outOffset = mLength - 1;
    outValue = mTrailValue;
    return kResultOk;
}

void PieceParameterChanges::Reserve(size_t inQueues, std::optional<Vst::ParamID> inFirst, uint32_t inCount)
{
    mFirstOwnValues = inFirst;
    mOwnValuesCount = inCount;
    mUsed = 0;
    if (mQueues.size() < inQueues)
        mQueues.resize(inQueues);
}

void PieceParameterChanges::Cut(Vst::IParameterChanges& inHost, int32_t inStart, int32_t inLength, bool inFirst,
                                bool inLast) noexcept
{
    mUsed = 0;
    const int32 queues = inHost.getParameterCount();
    for (int32 index = 0; index < queues && static_cast<size_t>(mUsed) < mQueues.size(); ++index)
        if (Vst::IParamValueQueue* queue = inHost.getParameterData(index))
        {
            const Vst::ParamID id = queue->getParameterId();
            const bool ownValues = mFirstOwnValues && id >= *mFirstOwnValues && id - *mFirstOwnValues < mOwnValuesCount;
            if (mQueues[static_cast<size_t>(mUsed)].Cut(*queue, inStart, inLength, inFirst, inLast, !ownValues))
                ++mUsed;
        }
}

Vst::IParamValueQueue* PLUGIN_API PieceParameterChanges::getParameterData(int32 inIndex)
{
    return inIndex >= 0 && inIndex < mUsed ? &mQueues[static_cast<size_t>(inIndex)] : nullptr;
}

// --- Events --------------------------------------------------------------------------------------

void PieceInputEvents::Cut(Vst::IEventList& inHost, int32_t inStart, int32_t inLength, bool inFirst,
                           bool inLast) noexcept
{
    mHost = &inHost;
    mStart = inStart;
    mCount = 0;
    const int64_t end = static_cast<int64_t>(inStart) + inLength;
    const int32 count = inHost.getEventCount();
    for (int32 index = 0; index < count && mCount < kCapacity; ++index)
    {
        Vst::Event event{};
        bool inside = inFirst; // an event that cannot be read is met (and reported) once, as a whole block would
        if (inHost.getEvent(index, event) == kResultOk)
            inside = (inFirst || event.sampleOffset >= inStart) && (inLast || event.sampleOffset < end);
        if (inside)
            mIndices[static_cast<size_t>(mCount++)] = index;
    }
}

tresult PLUGIN_API PieceInputEvents::getEvent(int32 inIndex, Vst::Event& outEvent)
{
    if (inIndex < 0 || inIndex >= mCount)
        return kResultFalse;
    const tresult result = mHost->getEvent(mIndices[static_cast<size_t>(inIndex)], outEvent);
    if (result == kResultOk)
        outEvent.sampleOffset = Shifted(outEvent.sampleOffset, -static_cast<int64_t>(mStart));
    return result;
}

tresult PLUGIN_API PieceOutputEvents::getEvent(int32 inIndex, Vst::Event& outEvent)
{
    const tresult result = mHost->getEvent(inIndex, outEvent);
    if (result == kResultOk)
        outEvent.sampleOffset = Shifted(outEvent.sampleOffset, -static_cast<int64_t>(mStart));
    return result;
}

tresult PLUGIN_API PieceOutputEvents::addEvent(Vst::Event& inEvent)
{
    Vst::Event event = inEvent;
    event.sampleOffset = Shifted(event.sampleOffset, mStart);
    return mHost->addEvent(event);
}

// --- The piece -----------------------------------------------------------------------------------

bool HostBlockPieces::CutBuses(const Vst::AudioBusBuffers* inHost, int32_t inCount,
                               std::array<Vst::AudioBusBuffers, kMaxBuses>& outBuses,
                               std::array<std::array<float*, kMaxChannelsPerBus>, kMaxBuses>& outChannels,
                               int32_t inStart) noexcept
{
    if (inHost == nullptr || inCount <= 0)
        return true;
    if (inCount > kMaxBuses)
        return false;
    for (int32_t bus = 0; bus < inCount; ++bus)
    {
        const Vst::AudioBusBuffers& host = inHost[bus];
        Vst::AudioBusBuffers& piece = outBuses[static_cast<size_t>(bus)];
        piece = host;
        if (host.channelBuffers32 == nullptr || host.numChannels <= 0)
            continue;
        if (host.numChannels > kMaxChannelsPerBus)
            return false;
        std::array<float*, kMaxChannelsPerBus>& channels = outChannels[static_cast<size_t>(bus)];
        for (int32_t channel = 0; channel < host.numChannels; ++channel)
        {
            float* samples = host.channelBuffers32[channel];
            channels[static_cast<size_t>(channel)] = samples != nullptr ? samples + inStart : nullptr;
        }
        // 32-bit only, as the path itself.
        piece.channelBuffers32 = channels.data();
    }
    return true;
}

Vst::ProcessData* HostBlockPieces::Cut(Vst::ProcessData& inHost, int32_t inStart, int32_t inLength) noexcept
{
    mPiece = inHost;
    mPiece.numSamples = inLength;
    if (!CutBuses(inHost.inputs, inHost.numInputs, mInputs, mInputChannels, inStart) ||
        !CutBuses(inHost.outputs, inHost.numOutputs, mOutputs, mOutputChannels, inStart))
        return nullptr;
    if (inHost.inputs != nullptr && inHost.numInputs > 0)
        mPiece.inputs = mInputs.data();
    if (inHost.outputs != nullptr && inHost.numOutputs > 0)
        mPiece.outputs = mOutputs.data();

    const bool first = inStart == 0;
    const bool last = static_cast<int64_t>(inStart) + inLength >= inHost.numSamples;
    if (inHost.inputParameterChanges != nullptr)
    {
        mChanges.Cut(*inHost.inputParameterChanges, inStart, inLength, first, last);
        mPiece.inputParameterChanges = &mChanges;
    }
    // The path reports its parameter values through its own queues, never to the host's list.
    mPiece.outputParameterChanges = nullptr;
    if (inHost.inputEvents != nullptr)
    {
        mInputEvents.Cut(*inHost.inputEvents, inStart, inLength, first, last);
        mPiece.inputEvents = &mInputEvents;
    }
    if (inHost.outputEvents != nullptr)
    {
        mOutputEvents.Cut(*inHost.outputEvents, inStart);
        mPiece.outputEvents = &mOutputEvents;
    }

    if (const Vst::ProcessContext* host = inHost.processContext)
    {
        using Vst::ProcessContext;
        mContext = *host;
        const auto samples = static_cast<double>(inStart);
        mContext.projectTimeSamples = Advanced(host->projectTimeSamples, inStart);
        if ((host->state & ProcessContext::kContTimeValid) != 0)
            mContext.continousTimeSamples = Advanced(host->continousTimeSamples, inStart);
        if (host->sampleRate > 0.0)
        {
            // A rate near 0 makes more nanoseconds than the type holds.
            const double nanoseconds = samples * 1e9 / host->sampleRate;
            constexpr double kMaxNanoseconds = 9.0e18;
            if ((host->state & ProcessContext::kSystemTimeValid) != 0)
                mContext.systemTime =
                    Advanced(host->systemTime, nanoseconds < kMaxNanoseconds ? static_cast<int64>(nanoseconds)
                                                                             : std::numeric_limits<int64>::max());
            constexpr uint32 kMusic = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
            if ((host->state & kMusic) == kMusic)
            {
                mContext.projectTimeMusic += samples * host->tempo / (60.0 * host->sampleRate);
                // The bar that holds the piece's start.
                constexpr uint32 kBar = ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid;
                if ((host->state & kBar) == kBar && host->timeSigNumerator > 0 && host->timeSigDenominator > 0)
                {
                    const double bar = 4.0 * host->timeSigNumerator / host->timeSigDenominator;
                    const double bars = std::floor((mContext.projectTimeMusic - host->barPositionMusic) / bar);
                    if (bars > 0.0)
                        mContext.barPositionMusic = host->barPositionMusic + bars * bar;
                }
            }
        }
        mPiece.processContext = &mContext;
    }
    return &mPiece;
}

} // namespace Velmora::WrapperLib
