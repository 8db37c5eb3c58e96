// The pieces of a long host block: what each piece shows of the host's parameter ramps, events,
// buses and transport.

#include "VST3/HostBlockPieces.h"

#include "HostProcessData.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora::WrapperLib;
using namespace Velmora::WrapperLib::Testing;
using namespace Steinberg;

namespace {

using Points = std::vector<std::pair<int32, double>>;

Points PointsOf(Vst::IParamValueQueue& inQueue)
{
    Points points;
    for (int32 index = 0; index < inQueue.getPointCount(); ++index)
    {
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        EXPECT_EQ(inQueue.getPoint(index, offset, value), kResultOk) << index;
        points.emplace_back(offset, value);
    }
    return points;
}

} // namespace

// The host's ramps keep their line across the cuts: a point at the piece's first sample where a
// ramp crosses its start, one at its last sample where a ramp crosses its end; a queue with nothing
// in the piece does not appear.
TEST(HostBlockPieces, AParameterQueueShowsItsPointsInThePieceAndTheRampsAtTheCuts)
{
    struct Case
    {
        std::string mName;
        Points mHost;
        int32_t mStart = 4096;
        int32_t mLength = 4096;
        Points mExpected;
        bool mControllerValues = false; // the queue of a MIDI controller's helper parameter
    };
    // Pieces of a 10,000-sample block: [0, 4096), [4096, 8192), [8192, 10000).
    const std::vector<Case> cases = {
        {"ramp across the start", {{1000, 0.0}, {6000, 1.0}}, 4096, 4096, {{0, 3096.0 / 5000.0}, {1904, 1.0}}},
        {"ramp across the end",
         {{5000, 0.2}, {9000, 0.6}},
         4096,
         4096,
         {{904, 0.2}, {4095, 0.2 + 0.4 * 3191.0 / 4000.0}}},
        {"ramp across both", {{0, 0.0}, {12287, 1.0}}, 4096, 4096, {{0, 4096.0 / 12287.0}, {4095, 8191.0 / 12287.0}}},
        {"a point on the start", {{2000, 0.5}, {4096, 0.7}, {5000, 0.9}}, 4096, 4096, {{0, 0.7}, {904, 0.9}}},
        {"a point on the last sample", {{5000, 0.5}, {8191, 0.3}, {9000, 0.1}}, 4096, 4096, {{904, 0.5}, {4095, 0.3}}},
        {"a point on the next piece's start",
         {{5000, 0.0}, {8192, 1.0}},
         4096,
         4096,
         {{904, 0.0}, {4095, 3191.0 / 3192.0}}},
        {"only points before the piece", {{100, 0.4}, {200, 0.5}}, 4096, 4096, {}},
        {"only a point after the piece", {{9000, 0.5}}, 4096, 4096, {}},
        {"no point", {}, 4096, 4096, {}},
        {"first piece", {{0, 0.0}, {5000, 1.0}}, 0, 4096, {{0, 0.0}, {4095, 4095.0 / 5000.0}}},
        {"last piece keeps points past the block",
         {{8000, 0.0}, {9000, 1.0}, {10005, 0.5}},
         8192,
         1808,
         {{0, 0.192}, {808, 1.0}, {1813, 0.5}}},
        {"a piece of one sample", {{0, 0.0}, {8192, 1.0}}, 4096, 1, {{0, 0.5}}},
        // A controller's values are each its own (a relative control's is a step): none is made up.
        {"controller values across the start", {{1000, 0.2}, {6000, 0.6}}, 4096, 4096, {{1904, 0.6}}, true},
        {"controller values across the end", {{5000, 0.2}, {9000, 0.6}}, 4096, 4096, {{904, 0.2}}, true},
        {"controller values across both", {{0, 0.5}, {12287, 0.6}}, 4096, 4096, {}, true},
    };
    constexpr Vst::ParamID kId = 17;
    for (const Case& test : cases)
    {
        HostBlock host(2, 0, 0, 10000);
        host.Start(10000);
        host.Changes().Add(kId, 0, 0.0).Reset(kId);
        for (const auto& [offset, value] : test.mHost)
            host.Changes().Add(kId, offset, value);
        HostBlockPieces pieces;
        if (test.mControllerValues)
            pieces.Prepare(4, kId - 1, 2);
        else
            pieces.Prepare(4, kId + 1, 100);
        Vst::ProcessData* piece = pieces.Cut(host.Data(), test.mStart, test.mLength);
        ASSERT_NE(piece, nullptr) << test.mName;
        ASSERT_NE(piece->inputParameterChanges, nullptr) << test.mName;
        Vst::IParameterChanges& changes = *piece->inputParameterChanges;
        if (test.mExpected.empty())
        {
            EXPECT_EQ(changes.getParameterCount(), 0) << test.mName;
            continue;
        }
        ASSERT_EQ(changes.getParameterCount(), 1) << test.mName;
        Vst::IParamValueQueue* queue = changes.getParameterData(0);
        ASSERT_NE(queue, nullptr) << test.mName;
        EXPECT_EQ(queue->getParameterId(), kId) << test.mName;
        const Points shown = PointsOf(*queue);
        ASSERT_EQ(shown.size(), test.mExpected.size()) << test.mName;
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_EQ(shown[i].first, test.mExpected[i].first) << test.mName << ", point " << i;
            EXPECT_NEAR(shown[i].second, test.mExpected[i].second, 1e-12) << test.mName << ", point " << i;
        }
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        EXPECT_NE(queue->getPoint(static_cast<int32>(shown.size()), offset, value), kResultOk) << test.mName;
    }
}

// Every event of the block goes to exactly one piece, shifted to it; those before the block go with
// the first and those at or past its end with the last, where a whole block would have had them.
// What the path adds to the output list lands in the host's at the host's offset.
TEST(HostBlockPieces, EventsGoToTheirPieceShiftedAndOutputEventsComeBack)
{
    HostBlock host(2, 0, 0, 10000);
    host.Start(10000);
    const std::vector<int32_t> offsets = {-3, 0, 4095, 4096, 5000, 8191, 8192, 9999, 10000, 10500};
    for (const int32_t offset : offsets)
        host.Input().AddNoteOn(0, static_cast<int16_t>(40 + (offset & 31)), 1.0f, offset);
    host.Input().MakeUnreadable(4);

    struct Piece
    {
        int32_t mStart;
        int32_t mLength;
        std::vector<int32_t> mOffsets; // as the piece shows them
    };
    const std::vector<Piece> expected = {
        {0, 4096, {-3, 0, 4095, -1}},
        {4096, 4096, {0, 4095}},
        {8192, 1808, {0, 1807, 1808, 2308}},
    };
    HostBlockPieces pieces;
    pieces.Prepare(4);
    for (const Piece& piece : expected)
    {
        Vst::ProcessData* data = pieces.Cut(host.Data(), piece.mStart, piece.mLength);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->numSamples, piece.mLength);
        std::vector<int32_t> shown;
        for (int32 index = 0; index < data->inputEvents->getEventCount(); ++index)
        {
            Vst::Event event{};
            if (data->inputEvents->getEvent(index, event) != kResultOk)
            {
                shown.push_back(-1); // the unreadable one, met once
                continue;
            }
            EXPECT_EQ(event.noteOn.pitch, 40 + ((event.sampleOffset + piece.mStart) & 31));
            shown.push_back(event.sampleOffset);
        }
        EXPECT_EQ(shown, piece.mOffsets) << "piece at " << piece.mStart;

        Vst::Event out{};
        out.type = Vst::Event::kNoteOffEvent;
        out.sampleOffset = 7;
        ASSERT_NE(data->outputEvents, nullptr);
        EXPECT_EQ(data->outputEvents->addEvent(out), kResultOk);
        EXPECT_EQ(out.sampleOffset, 7) << "the caller's event is left alone";
        EXPECT_EQ(data->outputParameterChanges, nullptr);
    }
    std::vector<int32_t> written;
    for (const Vst::Event& event : host.Output().Events())
        written.push_back(event.sampleOffset);
    EXPECT_EQ(written, (std::vector<int32_t>{7, 4103, 8199}));
}

// The buses point into the host's channels at the piece's offset; the transport is the host's
// advanced to the piece, the host's own context untouched.
TEST(HostBlockPieces, BusesAndTransportFollowThePiece)
{
    HostBlock host(2, 2, 1, 10000);
    host.Start(10000);
    Vst::ProcessContext context{};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                    Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kBarPositionValid |
                    Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kContTimeValid;
    context.sampleRate = 4800.0;
    context.tempo = 120.0;
    context.projectTimeSamples = 96000;
    context.continousTimeSamples = 500;
    context.projectTimeMusic = 4.0;
    context.barPositionMusic = 4.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    host.Data().processContext = &context;
    host.Data().inputs[1].channelBuffers32[0] = nullptr;

    HostBlockPieces pieces;
    pieces.Prepare(4);
    // At 4,800 Hz and 120 beats a minute a quarter is 2,400 samples.
    Vst::ProcessData* piece = pieces.Cut(host.Data(), 960, 1000);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->numSamples, 1000);
    ASSERT_EQ(piece->numOutputs, 1);
    ASSERT_EQ(piece->numInputs, 2);
    EXPECT_EQ(piece->outputs[0].channelBuffers32[1], host.OutputChannel(1).data() + 960);
    EXPECT_EQ(piece->inputs[0].channelBuffers32[0], host.InputChannel(0, 0).data() + 960);
    EXPECT_EQ(piece->inputs[1].numChannels, 1);
    EXPECT_EQ(piece->inputs[1].channelBuffers32[0], nullptr);
    EXPECT_EQ(host.Data().outputs[0].channelBuffers32[1], host.OutputChannel(1).data()) << "the host's own";
    ASSERT_NE(piece->processContext, nullptr);
    EXPECT_NE(piece->processContext, &context);
    EXPECT_EQ(piece->processContext->projectTimeSamples, 96960);
    EXPECT_EQ(piece->processContext->continousTimeSamples, 1460);
    EXPECT_DOUBLE_EQ(piece->processContext->projectTimeMusic, 4.4);
    EXPECT_DOUBLE_EQ(piece->processContext->barPositionMusic, 4.0);
    EXPECT_EQ(context.projectTimeSamples, 96000);

    // A bar of 4/4 later, the piece is in the next bar.
    piece = pieces.Cut(host.Data(), 9600, 400);
    ASSERT_NE(piece, nullptr);
    EXPECT_DOUBLE_EQ(piece->processContext->projectTimeMusic, 8.0);
    EXPECT_DOUBLE_EQ(piece->processContext->barPositionMusic, 8.0);
    EXPECT_EQ(piece->processContext->projectTimeSamples, 105600);

    // Without a valid tempo the musical position stays the host's.
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kProjectTimeMusicValid;
    piece = pieces.Cut(host.Data(), 4800, 1000);
    ASSERT_NE(piece, nullptr);
    EXPECT_DOUBLE_EQ(piece->processContext->projectTimeMusic, 4.0);
    EXPECT_EQ(piece->processContext->continousTimeSamples, 500);
    EXPECT_EQ(piece->processContext->projectTimeSamples, 100800);
}

// A host's numbers at the ends of their types go through the cut without overflowing: a point of a
// queue out of order far before a later piece, or an event the host's output list already held
// there, is shown as far before it as the offset can say, an event the path adds near the largest
// offset lands at the largest, and the transport's sample and nanosecond positions stop at the
// largest they can hold (a sample rate near 0 makes the nanoseconds of a piece larger than any).
TEST(HostBlockPieces, OffsetsAndPositionsAtTheEndsOfTheirTypesDoNotOverflow)
{
    constexpr int64 kMax = std::numeric_limits<int64>::max();
    constexpr int32 kMinOffset = std::numeric_limits<int32>::min();
    HostBlock host(2, 0, 0, 10000);
    host.Start(10000);
    // Out of order: a point on the last piece's start, then one far before the block.
    host.Changes().Add(3, 8192, 0.25);
    host.Changes().Add(3, kMinOffset + 100, 0.5);
    Vst::ProcessContext context{};
    context.state =
        Vst::ProcessContext::kPlaying | Vst::ProcessContext::kContTimeValid | Vst::ProcessContext::kSystemTimeValid;
    context.sampleRate = 1e-300;
    host.Data().processContext = &context;
    Vst::Event held{};
    held.sampleOffset = kMinOffset + 100;
    host.Output().addEvent(held);

    struct Case
    {
        std::string mName;
        int64 mProjectTime;
        int64 mContinuousTime;
        int64 mSystemTime;
        int64 mExpectedProjectTime;
        int64 mExpectedContinuousTime;
    };
    const std::vector<Case> cases = {
        {"positions near the largest", kMax - 10, kMax - 8191, 5, kMax, kMax},
        {"positions far from the ends", 1000, -3000, 1000, 9192, 5192},
    };
    HostBlockPieces pieces;
    pieces.Prepare(4);
    for (const Case& test : cases)
    {
        context.projectTimeSamples = test.mProjectTime;
        context.continousTimeSamples = test.mContinuousTime;
        context.systemTime = test.mSystemTime;
        Vst::ProcessData* piece = pieces.Cut(host.Data(), 8192, 1808);
        ASSERT_NE(piece, nullptr) << test.mName;
        EXPECT_EQ(piece->processContext->projectTimeSamples, test.mExpectedProjectTime) << test.mName;
        EXPECT_EQ(piece->processContext->continousTimeSamples, test.mExpectedContinuousTime) << test.mName;
        EXPECT_EQ(piece->processContext->systemTime, kMax) << test.mName;

        ASSERT_EQ(piece->inputParameterChanges->getParameterCount(), 1) << test.mName;
        const Points shown = PointsOf(*piece->inputParameterChanges->getParameterData(0));
        EXPECT_EQ(shown, (Points{{0, 0.25}, {kMinOffset, 0.5}})) << test.mName;

        Vst::Event event{};
        ASSERT_EQ(piece->outputEvents->getEvent(0, event), kResultOk) << test.mName;
        EXPECT_EQ(event.sampleOffset, kMinOffset) << test.mName;
    }
    Vst::Event added{};
    added.sampleOffset = std::numeric_limits<int32>::max() - 100;
    Vst::ProcessData* piece = pieces.Cut(host.Data(), 8192, 1808);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->outputEvents->addEvent(added), kResultOk);
    ASSERT_EQ(host.Output().Events().size(), 2u);
    EXPECT_EQ(host.Output().Events()[1].sampleOffset, std::numeric_limits<int32>::max());
}
