// A host's long block from random bytes, cut into pieces of 4,096 samples as the controller renders
// it: its buses, input events, parameter queues, output events and transport. Every readable event
// must be shown once, in the piece of its offset and shifted to it; a queue whose points come in
// order must show in each piece exactly its points there and the ramps at the cuts; the buses point
// at the piece's samples and the transport is advanced to it; the host's own data stays as it was.

#include "FuzzCheck.h"

#include "HostProcessData.h"
#include "VST3/HostBlockPieces.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace Steinberg;
using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using Velmora::Fuzz::Check;

namespace {

constexpr int32_t kPiece = 4096;
constexpr int32_t kMaxSamples = 40000;
constexpr int32_t kMaxQueues = 12;
constexpr int32_t kMaxPoints = 64;
constexpr int32_t kMaxOutputEvents = 16;
// One bus and one channel more than the pieces have room for, so that a refused block is met.
constexpr int32_t kBuses = HostBlockPieces::kMaxBuses + 1;
constexpr int32_t kChannels = HostBlockPieces::kMaxChannelsPerBus + 1;

// The input read front to back; past its end every byte is 0.
class Bytes
{
public:
    Bytes(const uint8_t* inData, size_t inSize) : mData(inData), mSize(inSize) {}
    bool Empty() const { return mAt >= mSize; }
    uint8_t U8() { return mAt < mSize ? mData[mAt++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return U16() | (static_cast<uint32_t>(U16()) << 16); }
    uint64_t U64() { return U32() | (static_cast<uint64_t>(U32()) << 32); }
    int64_t I64() { return static_cast<int64_t>(U64()); }
    double Raw() { return std::bit_cast<double>(U64()); }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// An offset of the host's: near a cut, anywhere in the block, or any 32-bit number.
int32 ReadOffset(Bytes& ioBytes, int32_t inSamples)
{
    const uint8_t mode = ioBytes.U8();
    if ((mode & 0x80) != 0)
        return static_cast<int32>(ioBytes.U32());
    const int32_t jitter = (mode & 0x3f) - 32;
    const uint16_t where = ioBytes.U16();
    if ((mode & 0x40) != 0)
        return static_cast<int32>(where % 11) * kPiece + jitter;
    return static_cast<int32>(static_cast<int64_t>(where) * inSamples / 65536) + jitter;
}

// A double of the transport: a usual value, an edge of the type, or any bit pattern.
double ReadDouble(Bytes& ioBytes)
{
    static constexpr std::array<double, 12> kValues = {0.0,
                                                       44100.0,
                                                       48000.0,
                                                       96000.0,
                                                       120.0,
                                                       1.0,
                                                       -1.0,
                                                       0.5,
                                                       1e-300,
                                                       std::numeric_limits<double>::infinity(),
                                                       std::numeric_limits<double>::quiet_NaN(),
                                                       1e300};
    const uint8_t pick = ioBytes.U8();
    return pick < kValues.size() ? kValues[pick] : (pick < 128 ? pick * 1.5 : ioBytes.Raw());
}

int64_t ReadSamples(Bytes& ioBytes)
{
    const uint8_t pick = ioBytes.U8();
    if (pick < 128)
        return pick * 1000;
    if (pick < 192)
        return -static_cast<int64_t>(pick) * 1000;
    return ioBytes.I64();
}

struct Point
{
    int32 mOffset = 0;
    double mValue = 0.0;
};

// The line between two host points at inAt, which lies strictly between their offsets.
double OnLine(const Point& inFrom, const Point& inTo, int64_t inAt)
{
    const double t = static_cast<double>(inAt - inFrom.mOffset) /
                     static_cast<double>(static_cast<int64_t>(inTo.mOffset) - inFrom.mOffset);
    return inFrom.mValue * (1.0 - t) + inTo.mValue * t;
}

bool Near(double inValue, double inExpected, double inFrom, double inTo)
{
    const double tolerance = 1e-9 * std::max({1.0, std::fabs(inFrom), std::fabs(inTo)});
    return std::fabs(inValue - inExpected) <= tolerance && inValue >= std::min(inFrom, inTo) - tolerance &&
           inValue <= std::max(inFrom, inTo) + tolerance;
}

// What a piece must show of a host queue whose points are all readable and in order: its points in
// the piece's span (before the block too in the first piece, at or past the block's end in the
// last), and a point where a ramp crosses the piece's first or last sample.
struct Shown
{
    std::vector<Point> mPoints;
    std::vector<bool> mInserted;                  // a ramp's value rather than a host point
    std::vector<std::pair<double, double>> mRamp; // the host values an inserted one lies between
};

Shown ExpectedPoints(const std::vector<Point>& inHost, int64_t inStart, int64_t inLength, bool inFirst, bool inLast)
{
    Shown shown;
    const int64_t end = inStart + inLength;
    const int64_t lastSample = end - 1;
    const auto add = [&](Point inPoint, bool inInserted, double inFrom, double inTo)
    {
        shown.mPoints.push_back(inPoint);
        shown.mInserted.push_back(inInserted);
        shown.mRamp.emplace_back(inFrom, inTo);
    };
    // The ramp across a sample: the last point before it and the first after it, none on it.
    const auto crossing = [&](int64_t inAt, Point& outFrom, Point& outTo)
    {
        const auto after = std::find_if(inHost.begin(), inHost.end(), [&](const Point& p) { return p.mOffset > inAt; });
        const auto at = std::find_if(inHost.begin(), inHost.end(), [&](const Point& p) { return p.mOffset >= inAt; });
        if (at == inHost.begin() || after == inHost.end() || at != after)
            return false;
        outFrom = *(at - 1);
        outTo = *after;
        return true;
    };
    Point from;
    Point to;
    const bool lead = !inFirst && crossing(inStart, from, to);
    if (lead)
        add({0, OnLine(from, to, inStart)}, true, from.mValue, to.mValue);
    for (const Point& point : inHost)
        if ((inFirst || point.mOffset >= inStart) && (inLast || point.mOffset < end))
            add({static_cast<int32>(point.mOffset - inStart), point.mValue}, false, 0.0, 0.0);
    if (!inLast && !(lead && inLength == 1) && crossing(lastSample, from, to))
        add({static_cast<int32>(inLength - 1), OnLine(from, to, lastSample)}, true, from.mValue, to.mValue);
    return shown;
}

struct HostQueue
{
    std::vector<Point> mPoints;
    bool mOrdered = false; // every point readable and their offsets non-decreasing
};

struct Host
{
    int32_t mSamples = 0;
    Vst::ProcessData mData{};
    std::array<Vst::AudioBusBuffers, kBuses> mInputs{};
    std::array<Vst::AudioBusBuffers, kBuses> mOutputs{};
    std::array<std::array<float*, kChannels>, kBuses> mInputChannels{};
    std::array<std::array<float*, kChannels>, kBuses> mOutputChannels{};
    Vst::ProcessContext mContext{};
    std::vector<HostQueue> mQueues;
    std::vector<bool> mUnreadableEvents;
};

// The channels of every bus point into this: bus b's channel c at b * 16 + c, 40,000 samples and a
// piece beyond its start.
float* Samples()
{
    static std::vector<float> samples(kMaxSamples + kPiece + 256, 0.0f);
    return samples.data();
}

void ReadBuses(Bytes& ioBytes, int32& outCount, Vst::AudioBusBuffers*& outBuses,
               std::array<Vst::AudioBusBuffers, kBuses>& ioBuses,
               std::array<std::array<float*, kChannels>, kBuses>& ioChannels, int32_t inFirstBus)
{
    const uint8_t shape = ioBytes.U8();
    outCount = shape % (kBuses + 2) - 1; // -1 to kBuses
    outBuses = (shape & 0x80) != 0 ? nullptr : ioBuses.data();
    for (int32_t bus = 0; bus < std::max(outCount, 0); ++bus)
    {
        const uint8_t channels = ioBytes.U8();
        const uint8_t missing = ioBytes.U8(); // the channels the host gives no samples for
        Vst::AudioBusBuffers& buffers = ioBuses[static_cast<size_t>(bus)];
        buffers.numChannels = channels % (kChannels + 2) - 1;
        buffers.silenceFlags = channels >> 4;
        buffers.channelBuffers32 = (channels & 0x80) != 0 ? nullptr : ioChannels[static_cast<size_t>(bus)].data();
        for (int32_t channel = 0; channel < kChannels; ++channel)
            ioChannels[static_cast<size_t>(bus)][static_cast<size_t>(channel)] =
                channel < 8 && (missing >> channel & 1) != 0 ? nullptr : Samples() + (inFirstBus + bus) * 16 + channel;
    }
}

// Whether the pieces have room for these buses, as the host gave them.
bool BusesFit(int32 inCount, const Vst::AudioBusBuffers* inBuses)
{
    if (inBuses == nullptr || inCount <= 0)
        return true;
    if (inCount > HostBlockPieces::kMaxBuses)
        return false;
    for (int32 bus = 0; bus < inCount; ++bus)
        if (inBuses[bus].channelBuffers32 != nullptr && inBuses[bus].numChannels > HostBlockPieces::kMaxChannelsPerBus)
            return false;
    return true;
}

void CheckBuses(int32 inCount, const Vst::AudioBusBuffers* inHost, int32 inPieceCount,
                const Vst::AudioBusBuffers* inPiece, int32_t inStart)
{
    Check(inPieceCount == inCount);
    if (inHost == nullptr || inCount <= 0)
    {
        Check(inPiece == inHost);
        return;
    }
    Check(inPiece != nullptr && inPiece != inHost);
    for (int32 bus = 0; bus < inCount; ++bus)
    {
        const Vst::AudioBusBuffers& host = inHost[bus];
        const Vst::AudioBusBuffers& piece = inPiece[bus];
        Check(piece.numChannels == host.numChannels && piece.silenceFlags == host.silenceFlags);
        if (host.channelBuffers32 == nullptr || host.numChannels <= 0)
        {
            Check(piece.channelBuffers32 == host.channelBuffers32);
            continue;
        }
        Check(piece.channelBuffers32 != nullptr && piece.channelBuffers32 != host.channelBuffers32);
        for (int32 channel = 0; channel < host.numChannels; ++channel)
        {
            float* samples = host.channelBuffers32[channel];
            Check(piece.channelBuffers32[channel] == (samples != nullptr ? samples + inStart : nullptr));
        }
    }
}

bool SameBits(double inA, double inB)
{
    return std::memcmp(&inA, &inB, sizeof(double)) == 0;
}

bool SameContext(const Vst::ProcessContext& inA, const Vst::ProcessContext& inB)
{
    return inA.state == inB.state && SameBits(inA.sampleRate, inB.sampleRate) && SameBits(inA.tempo, inB.tempo) &&
           inA.projectTimeSamples == inB.projectTimeSamples && inA.systemTime == inB.systemTime &&
           inA.continousTimeSamples == inB.continousTimeSamples &&
           SameBits(inA.projectTimeMusic, inB.projectTimeMusic) &&
           SameBits(inA.barPositionMusic, inB.barPositionMusic) && inA.timeSigNumerator == inB.timeSigNumerator &&
           inA.timeSigDenominator == inB.timeSigDenominator;
}

void CheckContext(const Vst::ProcessContext& inHost, const Vst::ProcessContext& inPiece, int32_t inStart)
{
    using Vst::ProcessContext;
    Check(inPiece.state == inHost.state && SameBits(inPiece.sampleRate, inHost.sampleRate) &&
          SameBits(inPiece.tempo, inHost.tempo) && inPiece.timeSigNumerator == inHost.timeSigNumerator &&
          inPiece.timeSigDenominator == inHost.timeSigDenominator);
    // Positions advance by the piece's start, stopping at the ends of their type.
    const auto advanced = [](int64_t inValue, int64_t inBy)
    {
        constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
        constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
        if (inBy > 0 && inValue > kMax - inBy)
            return kMax;
        if (inBy < 0 && inValue < kMin - inBy)
            return kMin;
        return inValue + inBy;
    };
    Check(inPiece.projectTimeSamples == advanced(inHost.projectTimeSamples, inStart));
    const bool continuous = (inHost.state & ProcessContext::kContTimeValid) != 0;
    Check(inPiece.continousTimeSamples == advanced(inHost.continousTimeSamples, continuous ? inStart : 0));
    if (!(inHost.sampleRate > 0.0))
    {
        Check(inPiece.systemTime == inHost.systemTime && SameBits(inPiece.projectTimeMusic, inHost.projectTimeMusic) &&
              SameBits(inPiece.barPositionMusic, inHost.barPositionMusic));
        return;
    }
    constexpr uint32 kMusic = ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid;
    if ((inHost.state & kMusic) != kMusic)
        Check(SameBits(inPiece.projectTimeMusic, inHost.projectTimeMusic) &&
              SameBits(inPiece.barPositionMusic, inHost.barPositionMusic));
    else if (std::isfinite(inHost.projectTimeMusic) && std::isfinite(inHost.tempo) && std::fabs(inHost.tempo) < 1e6 &&
             inHost.sampleRate > 1.0 && std::fabs(inHost.projectTimeMusic) < 1e9)
    {
        const double beats = inStart * inHost.tempo / 60.0 / inHost.sampleRate;
        Check(std::fabs(inPiece.projectTimeMusic - (inHost.projectTimeMusic + beats)) <= 1e-6);
    }
    if ((inHost.state & ProcessContext::kSystemTimeValid) == 0)
        Check(inPiece.systemTime == inHost.systemTime);
    else if (inHost.sampleRate >= 1.0)
    {
        const auto nanoseconds = static_cast<int64_t>(inStart * 1e9 / inHost.sampleRate);
        Check(inPiece.systemTime == advanced(inHost.systemTime, nanoseconds));
    }
    else if (inStart * 1e9 / inHost.sampleRate > 1e19)
        Check(inPiece.systemTime == advanced(inHost.systemTime, std::numeric_limits<int64_t>::max()));
}

// Fills the host's block from the input; false when the input is too short to be one.
bool ReadHost(Bytes& ioBytes, Host& outHost, HostParameterChanges& ioChanges, HostEventList& ioInput,
              HostEventList& ioOutput)
{
    const uint8_t mode = ioBytes.U8();
    const uint16_t length = ioBytes.U16();
    if (ioBytes.Empty())
        return false;
    // Near a multiple of the piece, or any length.
    outHost.mSamples = (mode & 0x80) != 0 ? (1 + (length >> 8) % 9) * kPiece + static_cast<int8_t>(length & 0xff)
                                          : 1 + length % kMaxSamples;
    Vst::ProcessData& data = outHost.mData;
    data = {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = outHost.mSamples;
    ReadBuses(ioBytes, data.numInputs, data.inputs, outHost.mInputs, outHost.mInputChannels, 0);
    ReadBuses(ioBytes, data.numOutputs, data.outputs, outHost.mOutputs, outHost.mOutputChannels, kBuses);

    if ((mode & 0x01) == 0)
    {
        Vst::ProcessContext& context = outHost.mContext;
        context = {};
        context.state = ioBytes.U32();
        context.sampleRate = ReadDouble(ioBytes);
        context.tempo = ReadDouble(ioBytes);
        context.projectTimeSamples = ReadSamples(ioBytes);
        context.continousTimeSamples = ReadSamples(ioBytes);
        context.systemTime = ReadSamples(ioBytes);
        context.projectTimeMusic = ReadDouble(ioBytes);
        context.barPositionMusic = ReadDouble(ioBytes);
        context.timeSigNumerator = static_cast<int8_t>(ioBytes.U8());
        context.timeSigDenominator = static_cast<int8_t>(ioBytes.U8());
        data.processContext = &context;
    }

    ioChanges.Clear();
    outHost.mQueues.clear();
    if ((mode & 0x02) == 0)
    {
        data.inputParameterChanges = &ioChanges;
        const int32_t queues = ioBytes.U8() % (kMaxQueues + 1);
        for (int32_t index = 0; index < queues; ++index)
        {
            const uint8_t shape = ioBytes.U8();
            const auto id = static_cast<Vst::ParamID>(index * 1000 + ioBytes.U8());
            int32 at = 0;
            auto* queue = static_cast<HostParamValueQueue*>(ioChanges.addParameterData(id, at));
            Check(queue != nullptr);
            HostQueue& model = outHost.mQueues.emplace_back();
            const int32_t count = (shape & 0x3f) % (kMaxPoints + 1);
            for (int32_t point = 0; point < count; ++point)
            {
                const int32 offset = ReadOffset(ioBytes, outHost.mSamples);
                const int16_t value = static_cast<int16_t>(ioBytes.U16());
                model.mPoints.push_back({offset, value / 4096.0});
            }
            // Most hosts keep a queue in order: so are the queues with the top bit.
            if ((shape & 0x80) != 0)
                std::stable_sort(model.mPoints.begin(), model.mPoints.end(),
                                 [](const Point& inA, const Point& inB) { return inA.mOffset < inB.mOffset; });
            for (const Point& point : model.mPoints)
                Check(queue->addPoint(point.mOffset, point.mValue, at) == kResultOk);
            model.mOrdered =
                std::is_sorted(model.mPoints.begin(), model.mPoints.end(),
                               [](const Point& inA, const Point& inB) { return inA.mOffset < inB.mOffset; });
            if ((shape & 0x40) != 0 && count > 0)
            {
                queue->MakeUnreadable(ioBytes.U8() % count);
                model.mOrdered = false;
            }
        }
    }

    ioInput.Clear();
    outHost.mUnreadableEvents.clear();
    if ((mode & 0x04) == 0)
    {
        data.inputEvents = &ioInput;
        const int32_t events = std::min<int32_t>(ioBytes.U16() % 1024, PieceInputEvents::kCapacity);
        for (int32_t index = 0; index < events && !ioBytes.Empty(); ++index)
        {
            const uint8_t kind = ioBytes.U8();
            Vst::Event event{};
            event.type = kind % 11;
            event.busIndex = index; // which host event a piece shows
            event.flags = kind >> 4;
            event.sampleOffset = ReadOffset(ioBytes, outHost.mSamples);
            event.ppqPosition = index * 0.25;
            event.noteOn.pitch = static_cast<int16>(index & 127);
            event.noteOn.noteId = index;
            Check(ioInput.addEvent(event) == kResultOk);
            outHost.mUnreadableEvents.push_back((kind & 0x0f) == 0x0f);
            if (outHost.mUnreadableEvents.back())
                ioInput.MakeUnreadable(index);
        }
    }

    ioOutput.Clear();
    if ((mode & 0x08) == 0)
    {
        data.outputEvents = &ioOutput;
        // What the host's list already holds (none, from a well-behaved host).
        const int32_t held = (mode >> 4) & 3;
        for (int32_t index = 0; index < held; ++index)
        {
            Vst::Event event{};
            event.sampleOffset = static_cast<int32>(ioBytes.U32());
            Check(ioOutput.addEvent(event) == kResultOk);
        }
    }
    return true;
}

void CheckEvents(Host& inHost, HostEventList& ioList, Vst::IEventList& inPiece, int32_t inStart, int32_t inLength,
                 int32_t inPieceIndex, int32_t inPieces, std::vector<int32_t>& ioShownIn, int32_t& ioUnreadableShown)
{
    const int32 count = inPiece.getEventCount();
    Check(count >= 0 && count <= PieceInputEvents::kCapacity);
    int32 previous = -1;
    for (int32 index = 0; index < count; ++index)
    {
        Vst::Event event{};
        if (inPiece.getEvent(index, event) != kResultOk)
        {
            // Only an event the host cannot give fails, and the first piece alone meets it.
            Check(inPieceIndex == 0);
            ++ioUnreadableShown;
            continue;
        }
        const int32 host = event.busIndex;
        Check(host > previous && host < ioList.getEventCount());
        previous = host;
        Check(!inHost.mUnreadableEvents[static_cast<size_t>(host)] && ioShownIn[static_cast<size_t>(host)] < 0);
        ioShownIn[static_cast<size_t>(host)] = inPieceIndex;
        const Vst::Event& original = ioList.Events()[static_cast<size_t>(host)];
        Check(static_cast<int64_t>(event.sampleOffset) == static_cast<int64_t>(original.sampleOffset) - inStart);
        Check(event.type == original.type && event.flags == original.flags && event.noteOn.noteId == host &&
              event.ppqPosition == original.ppqPosition);
        // The piece of its offset: before the block with the first, at or past its end with the last.
        const int32 offset = original.sampleOffset;
        const int32_t expected = offset < 0 ? 0 : std::min(offset / kPiece, inPieces - 1);
        Check(inPieceIndex == expected);
        if (inPieceIndex > 0 && inPieceIndex < inPieces - 1)
            Check(event.sampleOffset >= 0 && event.sampleOffset < inLength);
    }
    Vst::Event event{};
    Check(inPiece.getEvent(count, event) != kResultOk && inPiece.getEvent(-1, event) != kResultOk);
    Check(inPiece.addEvent(event) != kResultOk);
}

void CheckQueues(Host& inHost, Vst::IParameterChanges& inPiece, size_t inRoom, int32_t inStart, int32_t inLength,
                 bool inFirst, bool inLast)
{
    const int32 count = inPiece.getParameterCount();
    Check(count >= 0 && static_cast<size_t>(count) <= inRoom);
    std::vector<int32_t> shownAt(inHost.mQueues.size(), -1);
    int32_t previous = -1;
    for (int32 index = 0; index < count; ++index)
    {
        Vst::IParamValueQueue* queue = inPiece.getParameterData(index);
        Check(queue != nullptr);
        const auto host = static_cast<int32_t>(queue->getParameterId() / 1000);
        // The host's queues in the host's order, each once.
        Check(host > previous && host < static_cast<int32_t>(inHost.mQueues.size()));
        previous = host;
        shownAt[static_cast<size_t>(host)] = index;
        const int32 points = queue->getPointCount();
        Check(points > 0);
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        Check(queue->getPoint(points, offset, value) != kResultOk && queue->getPoint(-1, offset, value) != kResultOk);
        Check(queue->addPoint(0, 0.0, offset) != kResultOk);
        if (!inHost.mQueues[static_cast<size_t>(host)].mOrdered)
        {
            // Out of order: read whatever it shows, which must not crash.
            for (int32 point = 0; point < points; ++point)
                queue->getPoint(point, offset, value);
            continue;
        }
        const Shown expected =
            ExpectedPoints(inHost.mQueues[static_cast<size_t>(host)].mPoints, inStart, inLength, inFirst, inLast);
        Check(static_cast<size_t>(points) == expected.mPoints.size());
        int32 last = std::numeric_limits<int32>::min();
        for (int32 point = 0; point < points; ++point)
        {
            Check(queue->getPoint(point, offset, value) == kResultOk);
            const auto i = static_cast<size_t>(point);
            Check(offset == expected.mPoints[i].mOffset && offset >= last);
            last = offset;
            // Inside the piece, but for the host's own points before the block (first piece) or at or
            // past its end (last piece).
            Check((offset >= 0 || inFirst) && (offset < inLength || inLast));
            if (expected.mInserted[i])
                Check(Near(value, expected.mPoints[i].mValue, expected.mRamp[i].first, expected.mRamp[i].second));
            else
                Check(SameBits(value, expected.mPoints[i].mValue));
        }
    }
    Check(inPiece.getParameterData(count) == nullptr && inPiece.getParameterData(-1) == nullptr);
    int32 at = 0;
    Check(inPiece.addParameterData(1, at) == nullptr);

    // An ordered queue with something in the piece is shown, unless the room was full before it.
    const bool full = static_cast<size_t>(count) == inRoom;
    for (size_t host = 0; host < inHost.mQueues.size(); ++host)
    {
        if (!inHost.mQueues[host].mOrdered || shownAt[host] >= 0)
            continue;
        if (full && static_cast<int32_t>(host) > previous)
            continue;
        Check(ExpectedPoints(inHost.mQueues[host].mPoints, inStart, inLength, inFirst, inLast).mPoints.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    Bytes bytes(inData, inSize);
    static Host host;
    static HostParameterChanges changes(kMaxQueues, kMaxPoints);
    static HostEventList input(PieceInputEvents::kCapacity);
    static HostEventList output(kMaxOutputEvents);
    const size_t room = bytes.U8() % (kMaxQueues + 2);
    if (!ReadHost(bytes, host, changes, input, output))
        return 0;

    auto pieces = std::make_unique<HostBlockPieces>();
    pieces->Prepare(room);
    Check(pieces->GetParameterQueueCapacity() == room);

    const Vst::ProcessData before = host.mData;
    const auto inputsBefore = host.mInputs;
    const auto outputsBefore = host.mOutputs;
    const Vst::ProcessContext contextBefore = host.mContext;
    const bool fits =
        BusesFit(host.mData.numInputs, host.mData.inputs) && BusesFit(host.mData.numOutputs, host.mData.outputs);
    const int32_t count = (host.mSamples + kPiece - 1) / kPiece;
    std::vector<int32_t> shownIn(static_cast<size_t>(input.getEventCount()), -1);
    int32_t unreadableShown = 0;
    int32 outputs = output.getEventCount();

    // As the controller renders a long block.
    for (int32_t index = 0; index < count; ++index)
    {
        const int32_t start = index * kPiece;
        const int32_t length = std::min(kPiece, host.mSamples - start);
        Vst::ProcessData* piece = pieces->Cut(host.mData, start, length);
        Check((piece != nullptr) == fits);
        if (piece == nullptr)
            return 0;
        const Vst::ProcessData& data = *piece;
        Check(data.numSamples == length && data.processMode == before.processMode &&
              data.symbolicSampleSize == before.symbolicSampleSize && data.outputParameterChanges == nullptr);
        CheckBuses(before.numInputs, before.inputs, data.numInputs, data.inputs, start);
        CheckBuses(before.numOutputs, before.outputs, data.numOutputs, data.outputs, start);

        Check((data.inputEvents == nullptr) == (before.inputEvents == nullptr));
        if (data.inputEvents != nullptr)
            CheckEvents(host, input, *data.inputEvents, start, length, index, count, shownIn, unreadableShown);
        Check((data.inputParameterChanges == nullptr) == (before.inputParameterChanges == nullptr));
        if (data.inputParameterChanges != nullptr)
            CheckQueues(host, *data.inputParameterChanges, room, start, length, index == 0, index == count - 1);
        Check((data.processContext == nullptr) == (before.processContext == nullptr));
        if (data.processContext != nullptr)
        {
            Check(data.processContext != before.processContext);
            CheckContext(contextBefore, *data.processContext, start);
        }

        Check((data.outputEvents == nullptr) == (before.outputEvents == nullptr));
        if (data.outputEvents != nullptr)
        {
            // The host's list seen from the piece, and what the path adds landing at the host's offset.
            Vst::IEventList& list = *data.outputEvents;
            Check(list.getEventCount() == outputs);
            for (int32 event = 0; event < outputs; ++event)
            {
                Vst::Event shown{};
                Check(list.getEvent(event, shown) == kResultOk);
                // Shifted to the piece, stopping at the ends of the type.
                const int64_t expected =
                    static_cast<int64_t>(output.Events()[static_cast<size_t>(event)].sampleOffset) - start;
                Check(shown.sampleOffset == std::max<int64_t>(expected, std::numeric_limits<int32>::min()));
            }
            Vst::Event added{};
            added.type = Vst::Event::kNoteOffEvent;
            const int32 at = bytes.U16() % length;
            added.sampleOffset = at;
            added.noteOff.noteId = index;
            Check(list.addEvent(added) == kResultOk);
            Check(added.sampleOffset == at); // the path's own event is left alone

            ++outputs;
            Check(output.getEventCount() == outputs);
            const Vst::Event& landed = output.Events().back();
            Check(landed.sampleOffset == at + start && landed.noteOff.noteId == index);
        }
    }

    // Every readable event in one piece, every unreadable one met once; the host's data as it was.
    for (size_t event = 0; event < shownIn.size(); ++event)
        Check(host.mUnreadableEvents[event] || shownIn[event] >= 0);
    Check(unreadableShown == std::count(host.mUnreadableEvents.begin(), host.mUnreadableEvents.end(), true));
    const Vst::ProcessData& after = host.mData;
    Check(after.numSamples == before.numSamples && after.numInputs == before.numInputs &&
          after.numOutputs == before.numOutputs && after.inputs == before.inputs && after.outputs == before.outputs &&
          after.inputEvents == before.inputEvents && after.outputEvents == before.outputEvents &&
          after.inputParameterChanges == before.inputParameterChanges && after.processContext == before.processContext);
    for (size_t bus = 0; bus < kBuses; ++bus)
        Check(inputsBefore[bus].channelBuffers32 == host.mInputs[bus].channelBuffers32 &&
              inputsBefore[bus].numChannels == host.mInputs[bus].numChannels &&
              outputsBefore[bus].channelBuffers32 == host.mOutputs[bus].channelBuffers32 &&
              outputsBefore[bus].numChannels == host.mOutputs[bus].numChannels);
    Check(SameContext(contextBefore, host.mContext));
    return 0;
}
