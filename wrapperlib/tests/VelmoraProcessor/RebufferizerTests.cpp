#include "VelmoraProcessor/Rebufferizer.h"

#include "ProcessingTestSupport.h"
#include "VelmoraProcessor/RealtimeLog.h"
#include "basictools/testing/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora::Processor;
using ::testing::ElementsAre;
using Velmora::Testing::HostRecord;
using Velmora::Testing::LogCapture;
using Velmora::WrapperLib::DrainRealtimeLog;
using Velmora::WrapperLib::Rebufferizer;

namespace {

constexpr uint32_t kEchoParamId = 100;

// An engine behind the rebufferizer's callbacks that keeps what each block brought: it copies
// input channel 0 to output 0, writes its running sample index to output 1 and the feedback
// stream, echoes every MIDI event at its offset and reports one output parameter per block.
struct RecordingEngine
{
    struct Block
    {
        std::vector<ParameterPacket> mParams;
        std::vector<MIDIPacket> mMidi;
        std::vector<float> mInput;
        std::vector<float> mSideChain;
        uint32_t mNumSideChains = 0;
        float mTempo = 0.0f;
        bool mPlaying = false;
        float mPosition = 0.0f;
        uint32_t mPositionOffset = 0;
        float mPositionAtOffset = 0.0f;
        const float* mInputChannel = nullptr;
        const float* mOutputChannel = nullptr;
    };

    std::vector<Block> mBlocks;
    std::map<uint32_t, float> mValues;
    uint64_t mRendered = 0;
    bool mEcho = true;
    bool mWriteFirst = false; // silences its outputs before it reads its input
    bool mThrow = false;      // leaves its next block by an exception
    bool mReportParam = true; // reports its output parameter

    static float CurrentValue(void* inEngine, uint32_t inId)
    {
        auto& engine = *static_cast<RecordingEngine*>(inEngine);
        const auto found = engine.mValues.find(inId);
        return found != engine.mValues.end() ? found->second : 0.0f;
    }

    static int32_t ProcessBlock(void* inEngine, ProcessDataWithBuffers& ioBlock)
    {
        auto& engine = *static_cast<RecordingEngine*>(inEngine);
        if (std::exchange(engine.mThrow, false))
            throw std::runtime_error("engine block left");
        Block block;
        block.mParams.assign(ioBlock.mParamsIn.mPackets, ioBlock.mParamsIn.mPackets + ioBlock.mParamsIn.mCount);
        block.mMidi.assign(ioBlock.mMidiIn.mPackets, ioBlock.mMidiIn.mPackets + ioBlock.mMidiIn.mCount);
        if (ioBlock.mNumInputs > 0)
            block.mInput.assign(ioBlock.mInputs[0], ioBlock.mInputs[0] + ioBlock.mNumSamples);
        block.mNumSideChains = ioBlock.mNumAuxChannels;
        if (ioBlock.mNumAuxChannels > 0)
            block.mSideChain.assign(ioBlock.mAuxInputs[0], ioBlock.mAuxInputs[0] + ioBlock.mNumSamples);
        block.mTempo = ioBlock.mTransportV3.mTempo;
        block.mPlaying = ioBlock.mTransportV3.mPlaying;
        block.mPosition = ioBlock.mPosition;
        block.mPositionOffset = ioBlock.mPositionOffset;
        block.mPositionAtOffset = ioBlock.mPositionAtOffset;
        for (const ParameterPacket& packet : block.mParams)
            engine.mValues[packet.mParamId] = packet.mValue;
        block.mInputChannel = ioBlock.mNumInputs > 0 ? ioBlock.mInputs[0] : nullptr;
        block.mOutputChannel = ioBlock.mOutputs[0];
        if (engine.mWriteFirst)
            for (uint32_t channel = 0; channel < ioBlock.mNumOutputs; ++channel)
                std::fill_n(ioBlock.mOutputs[channel], ioBlock.mNumSamples, -1.0f);

        for (uint32_t i = 0; i < ioBlock.mNumSamples; ++i)
        {
            ioBlock.mOutputs[0][i] = ioBlock.mNumInputs > 0 ? ioBlock.mInputs[0][i] : 0.0f;
            ioBlock.mOutputs[1][i] = static_cast<float>(engine.mRendered + i);
            ioBlock.mFeedbackStreams[0][i] = static_cast<float>(engine.mRendered + i);
        }
        engine.mRendered += ioBlock.mNumSamples;
        if (engine.mEcho)
            for (const MIDIPacket& packet : block.mMidi)
                ioBlock.mMidiOut.mPackets[ioBlock.mMidiOut.mCount++] = packet;
        if (engine.mReportParam)
            ioBlock.mParamsOut.mPackets[ioBlock.mParamsOut.mCount++] =
                ParameterPacket{kEchoParamId, 5, static_cast<float>(engine.mBlocks.size())};
        engine.mBlocks.push_back(std::move(block));
        return 1;
    }
};

Info_V6 EngineInfo(uint32_t inBlockSize, uint32_t inVersion = 9)
{
    Info_V6 info;
    info.mParameterNumber = 10;
    info.mOutputChannelNumber = 2;
    info.mInputChannelNumber = 2;
    info.mFeedbackStreamNumber = 1;
    info.mBlockSize = inBlockSize;
    info.mVersion = inVersion;
    info.mSideChainChannelNumber = 2;
    return info;
}

// A rebufferizer with a recording engine and a host record, fed with a continuous input: input
// channel 0 holds the absolute sample index + 1, so that silence shows.
class Rig
{
public:
    explicit Rig(uint32_t inBlockSize, uint32_t inVersion = 9) : mHost(2, 2, 1)
    {
        mRebufferizer.Init(EngineInfo(inBlockSize, inVersion), 0);
    }

    // Fills the next host block's input and runs it (the caller may add packets in between).
    void Start(uint32_t inSamples)
    {
        mHost.StartBlock(inSamples);
        for (uint32_t i = 0; i < inSamples; ++i)
            mHost.Input(0)[i] = static_cast<float>(mPosition + i + 1);
    }

    bool Run()
    {
        const uint32_t samples = mHost.Data().mNumSamples;
        const bool result = mRebufferizer.Process(mHost.Data(), &mEngine, &RecordingEngine::CurrentValue, &mEngine,
                                                  &RecordingEngine::ProcessBlock);
        for (uint32_t i = 0; i < samples; ++i)
        {
            mOutput.push_back(mHost.Output(0)[i]);
            mEngineIndex.push_back(mHost.Output(1)[i]);
        }
        for (uint32_t i = 0; i < mHost.Data().mMidiOut.mCount; ++i)
            mMidiOut.push_back(mPosition + static_cast<uint64_t>(mHost.Data().mMidiOut.mPackets[i].mSampleOffset));
        for (uint32_t i = 0; i < mHost.Data().mParamsOut.mCount; ++i)
        {
            ParameterPacket packet = mHost.Data().mParamsOut.mPackets[i];
            packet.mSampleOffset += static_cast<int32_t>(mPosition);
            mParamsOut.push_back(packet);
        }
        mPosition += samples;
        return result;
    }

    bool Block(uint32_t inSamples)
    {
        Start(inSamples);
        return Run();
    }

    Rebufferizer mRebufferizer;
    RecordingEngine mEngine;
    HostRecord mHost;
    uint64_t mPosition = 0;
    std::vector<float> mOutput;              // host output 0, all blocks joined
    std::vector<float> mEngineIndex;         // host output 1: the engine's sample index
    std::vector<uint64_t> mMidiOut;          // absolute positions of the host's MIDI output
    std::vector<ParameterPacket> mParamsOut; // offsets made absolute
};

// The same parameter packets in every engine block of both engines.
void ExpectSameEngineParams(const RecordingEngine& inExpected, const RecordingEngine& inReceived)
{
    ASSERT_EQ(inReceived.mBlocks.size(), inExpected.mBlocks.size());
    for (size_t k = 0; k < inExpected.mBlocks.size(); ++k)
    {
        const std::vector<ParameterPacket>& expected = inExpected.mBlocks[k].mParams;
        const std::vector<ParameterPacket>& received = inReceived.mBlocks[k].mParams;
        ASSERT_EQ(received.size(), expected.size()) << "engine block " << k;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(received[i].mParamId, expected[i].mParamId) << "engine block " << k << ", packet " << i;
            ASSERT_EQ(received[i].mSampleOffset, expected[i].mSampleOffset) << "engine block " << k << ", packet " << i;
            ASSERT_EQ(received[i].mValue, expected[i].mValue) << "engine block " << k << ", packet " << i;
        }
    }
}

// Input channel 0 of engine block k holds absolute samples k * B + 1 onwards.
void ExpectContinuousInput(const RecordingEngine& inEngine, uint32_t inBlockSize)
{
    for (size_t k = 0; k < inEngine.mBlocks.size(); ++k)
        for (uint32_t i = 0; i < inBlockSize; ++i)
            ASSERT_EQ(inEngine.mBlocks[k].mInput[i], static_cast<float>(k * inBlockSize + i + 1))
                << "engine block " << k << ", sample " << i;
}

} // namespace

// A host block of 300 meets 100 gathered samples of a 128-sample engine block: it is cut into 28,
// 128, 128 and 16 samples, and the engine runs three times.
TEST(Rebufferizer, CutsAHostBlockAtTheEngineBlockBoundaries)
{
    Rig rig(128);
    ASSERT_TRUE(rig.Block(100));
    EXPECT_EQ(rig.mEngine.mBlocks.size(), 0u);
    EXPECT_EQ(rig.mRebufferizer.GetFill(), 100u);

    ASSERT_TRUE(rig.Block(300));

    EXPECT_EQ(rig.mRebufferizer.GetBlocksThisCall(), 3u);
    ASSERT_EQ(rig.mEngine.mBlocks.size(), 3u);
    EXPECT_EQ(rig.mRebufferizer.GetFill(), 16u);
    ExpectContinuousInput(rig.mEngine, 128);
    // The host hears each engine block 128 samples later; before the first, silence.
    for (size_t t = 0; t < rig.mOutput.size(); ++t)
        ASSERT_EQ(rig.mOutput[t], t < 128 ? 0.0f : static_cast<float>(t - 127)) << t;
}

// A block of no samples (a host flushing parameters) plays nothing and leaves the stream as it was:
// what follows sounds as if it had never come, whether it meets a gathered engine block or none.
TEST(Rebufferizer, ABlockOfNoSamplesLeavesTheStreamAsItWas)
{
    struct Case
    {
        const char* mName;
        std::vector<uint32_t> mBlocks; // 0 marks the empty block
    };
    const Case cases[] = {
        {"after a part", {100, 0, 100, 300}},
        {"after a lined-up block", {128, 0, 128, 64}},
        {"first", {0, 128, 200}},
        {"twice", {60, 0, 0, 300}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        Rig withEmpty(128);
        Rig without(128);
        for (const uint32_t samples : entry.mBlocks)
        {
            ASSERT_TRUE(withEmpty.Block(samples));
            if (samples != 0)
                ASSERT_TRUE(without.Block(samples));
            ASSERT_EQ(withEmpty.mRebufferizer.GetFill(), without.mRebufferizer.GetFill());
        }
        EXPECT_EQ(withEmpty.mOutput, without.mOutput);
        EXPECT_EQ(withEmpty.mEngine.mBlocks.size(), without.mEngine.mBlocks.size());
        ExpectContinuousInput(withEmpty.mEngine, 128);
    }
}

struct LagCase
{
    const char* mName;
    uint32_t mBlockSize;
    uint32_t mHostBlock;
    bool mFixed;
    uint32_t mLag;
};

// One engine block of lag, none when the host promises whole multiples of the engine block.
TEST(Rebufferizer, LagsOneEngineBlockUnlessTheHostBlockIsAFixedWholeMultiple)
{
    const LagCase cases[] = {
        {"128 under 128", 128, 128, false, 128},    {"128 under fixed 128", 128, 128, true, 0},
        {"128 under fixed 384", 128, 384, true, 0}, {"128 under fixed 200", 128, 200, true, 128},
        {"256 under 64", 256, 64, false, 256},      {"64 under 1", 64, 1, false, 64},
    };
    for (const LagCase& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        Rig rig(entry.mBlockSize);
        ASSERT_TRUE(rig.mRebufferizer.SetHostBlockSize(entry.mHostBlock, entry.mFixed));
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(rig.Block(entry.mHostBlock));
        for (size_t t = 0; t < rig.mOutput.size(); ++t)
            ASSERT_EQ(rig.mOutput[t], t < entry.mLag ? 0.0f : static_cast<float>(t - entry.mLag + 1)) << t;
    }
}

// A host declares its largest block but promises none: whatever blocks it then sends (an export's
// start under a declared 1024, blocks of no multiple, the largest host block, sizes at random), the
// output lags exactly one engine block from the first block on, and the lag the host is told of
// never changes.
TEST(Rebufferizer, LagsOneEngineBlockForEveryPatternOfBlocksUnderADeclaredMaximum)
{
    constexpr uint32_t kEngineBlock = 64;
    struct Case
    {
        const char* mName;
        uint32_t mDeclared;
        std::vector<uint32_t> mBlocks; // in order, the last one repeated; empty: at random
    };
    const Case cases[] = {
        {"64", 64, {64}},
        {"100", 100, {100}},
        {"256", 256, {256}},
        {"512", 512, {512}},
        {"1000", 1000, {1000}},
        {"1024", 1024, {1024}},
        {"4095", 4095, {4095}},
        {"1024, then 768 and 256", 1024, {768, 256, 1024}},
        {"1024, then a loop's end", 1024, {1024, 1024, 1000, 24, 1024}},
        {"at random up to 1024", 1024, {}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        Rig rig(kEngineBlock);
        ASSERT_TRUE(rig.mRebufferizer.SetHostBlockSize(entry.mDeclared, false));
        std::mt19937 sizes(7);
        for (size_t next = 0; rig.mOutput.size() < 20000;)
        {
            const uint32_t samples = entry.mBlocks.empty()
                                         ? std::uniform_int_distribution<uint32_t>(1, entry.mDeclared)(sizes)
                                         : entry.mBlocks[std::min(next++, entry.mBlocks.size() - 1)];
            ASSERT_TRUE(rig.Block(samples));
            ASSERT_EQ(rig.mRebufferizer.GetLatencySamples(), kEngineBlock);
        }
        for (size_t t = 0; t < rig.mOutput.size(); ++t)
            ASSERT_EQ(rig.mOutput[t], t < kEngineBlock ? 0.0f : static_cast<float>(t - kEngineBlock + 1)) << t;
    }
}

// A host that declared a fixed size and then sends a shorter block (loop ends, split automation):
// the block is processed, and from then on the output lags one engine block. The switch inserts
// one engine block of silence and never plays an engine sample twice.
TEST(Rebufferizer, AShorterBlockUnderAFixedSizeSwitchesToLagWithoutReplay)
{
    Rig rig(128);
    ASSERT_TRUE(rig.mRebufferizer.SetHostBlockSize(512, true));
    ASSERT_TRUE(rig.Block(512));
    const size_t switchAt = rig.mOutput.size();
    for (uint32_t size : {256u, 512u, 100u, 512u})
        ASSERT_TRUE(rig.Block(size));

    EXPECT_FALSE(rig.mRebufferizer.IsHostBlockFixed());
    ExpectContinuousInput(rig.mEngine, 128);
    for (size_t t = 0; t < rig.mOutput.size(); ++t)
    {
        const float expected = t < switchAt         ? static_cast<float>(t + 1)
                               : t < switchAt + 128 ? 0.0f
                                                    : static_cast<float>(t - 128 + 1);
        ASSERT_EQ(rig.mOutput[t], expected) << t;
    }
    // Engine indices after the gap continue where the no-lag part stopped.
    EXPECT_EQ(rig.mEngineIndex[switchAt + 128], static_cast<float>(switchAt));
}

struct HostChannelCase
{
    const char* mName;
    bool mFixed;                // the host declared its block: no lag
    bool mSharedInputAndOutput; // the host gives one buffer for input 0 and output 0
    bool mNoSecondOutput;       // the host gives no buffer for output 1
};

// Without lag the engine writes the host's channels itself, nothing copied after it; it reads a copy of
// its inputs, so that where the host gives one buffer for an input and an output, what the engine
// writes first cannot change what it reads. A channel the host does not give is written to the
// storage. With lag the engine writes the storage, as the played-out block is another.
TEST(Rebufferizer, WithoutLagTheEngineWritesTheHostsChannels)
{
    const HostChannelCase cases[] = {
        {"no lag, buffers of its own", true, false, false},
        {"no lag, one buffer for an input and an output", true, true, false},
        {"no lag, an output not given", true, false, true},
        {"lag, buffers of its own", false, false, false},
        {"lag, one buffer for an input and an output", false, true, false},
    };
    constexpr uint32_t kBlock = 64;
    constexpr uint32_t kHostBlock = 3 * kBlock;
    for (const HostChannelCase& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        Rig rig(kBlock);
        rig.mEngine.mWriteFirst = true;
        ProcessDataWithBuffers& host = rig.mHost.Data();
        if (entry.mSharedInputAndOutput)
            host.mOutputs[0] = host.mInputs[0];
        if (entry.mNoSecondOutput)
            host.mOutputs[1] = nullptr;
        ASSERT_TRUE(rig.mRebufferizer.SetHostBlockSize(kHostBlock, entry.mFixed));
        const uint32_t lag = entry.mFixed ? 0 : kBlock;
        for (uint32_t call = 0; call < 4; ++call)
        {
            rig.Start(kHostBlock);
            const size_t first = rig.mEngine.mBlocks.size();
            ASSERT_TRUE(rig.mRebufferizer.Process(host, &rig.mEngine, &RecordingEngine::CurrentValue, &rig.mEngine,
                                                  &RecordingEngine::ProcessBlock));
            ASSERT_EQ(rig.mEngine.mBlocks.size(), first + 3);
            for (uint32_t i = 0; i < kHostBlock; ++i)
            {
                const uint32_t t = call * kHostBlock + i;
                ASSERT_EQ(host.mOutputs[0][i], t < lag ? 0.0f : static_cast<float>(t - lag + 1)) << t;
                if (!entry.mNoSecondOutput)
                    ASSERT_EQ(host.mOutputs[1][i], t < lag ? 0.0f : static_cast<float>(t - lag)) << t;
            }
            for (uint32_t k = 0; k < 3; ++k)
            {
                const RecordingEngine::Block& block = rig.mEngine.mBlocks[first + k];
                EXPECT_EQ(block.mOutputChannel == host.mOutputs[0] + k * kBlock, entry.mFixed);
                EXPECT_NE(block.mInputChannel, host.mInputs[0] + k * kBlock);
            }
            rig.mPosition += kHostBlock;
        }
        ExpectContinuousInput(rig.mEngine, kBlock);
    }
}

struct LongRunCase
{
    uint32_t mBlockSize;
    std::vector<uint32_t> mHostBlocks; // taken in turn
};

// Many host blocks in a row, the host's one buffer for input 0 and output 0: whatever the sizes, every
// sample comes out one engine block later, the engine reads its input in order, and its running
// index comes back on output 1 and the feedback stream.
TEST(Rebufferizer, LongRunsKeepEverySampleInOrder)
{
    const LongRunCase cases[] = {
        {64, {700}}, {64, {64}}, {64, {32, 96, 1, 4095}}, {100, {37, 512}}, {256, {1000, 3}}, {4095, {4096, 17}},
    };
    for (const LongRunCase& entry : cases)
    {
        SCOPED_TRACE("engine block " + std::to_string(entry.mBlockSize) + ", first host block " +
                     std::to_string(entry.mHostBlocks.front()));
        Rig rig(entry.mBlockSize);
        ProcessDataWithBuffers& host = rig.mHost.Data();
        host.mOutputs[0] = host.mInputs[0];
        const uint64_t lag = entry.mBlockSize;
        for (size_t call = 0; rig.mPosition < 12 * lag + 5000; ++call)
        {
            const uint32_t samples = entry.mHostBlocks[call % entry.mHostBlocks.size()];
            rig.Start(samples);
            ASSERT_TRUE(rig.mRebufferizer.Process(host, &rig.mEngine, &RecordingEngine::CurrentValue, &rig.mEngine,
                                                  &RecordingEngine::ProcessBlock));
            for (uint32_t i = 0; i < samples; ++i)
            {
                const uint64_t t = rig.mPosition + i;
                const float expected = t < lag ? 0.0f : static_cast<float>(t - lag);
                ASSERT_EQ(host.mOutputs[0][i], t < lag ? 0.0f : static_cast<float>(t - lag + 1)) << t;
                ASSERT_EQ(host.mOutputs[1][i], expected) << t;
                ASSERT_EQ(host.mFeedbackStreams[0][i], expected) << t;
            }
            rig.mPosition += samples;
        }
        ExpectContinuousInput(rig.mEngine, entry.mBlockSize);
        EXPECT_EQ(rig.mEngine.mBlocks.size(), rig.mPosition / entry.mBlockSize);
    }
}

// An engine block left by an exception keeps no host channel in the engine's record: once the host
// breaks its promise, the engine writes the storage again, not the channels of the block it left.
TEST(Rebufferizer, AnEngineBlockLeftByAnExceptionKeepsNoHostChannel)
{
    Rig rig(64);
    ASSERT_TRUE(rig.mRebufferizer.SetHostBlockSize(64, true));
    ASSERT_TRUE(rig.Block(64));
    rig.mEngine.mThrow = true;
    rig.Start(64);
    EXPECT_THROW(rig.Run(), std::runtime_error);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(rig.Block(32));
    EXPECT_FALSE(rig.mRebufferizer.IsHostBlockFixed());
    ASSERT_EQ(rig.mEngine.mBlocks.size(), 2u);
    const auto hostOutput = reinterpret_cast<uintptr_t>(rig.mHost.Data().mOutputs[0]);
    const auto written = reinterpret_cast<uintptr_t>(rig.mEngine.mBlocks.back().mOutputChannel);
    EXPECT_TRUE(written < hostOutput || written >= hostOutput + HostRecord::kMaxSamples * sizeof(float));
}

// Engine block 256 under host blocks of 64: the engine runs on every fourth call, and each call
// plays 64 samples of the previous engine block.
TEST(Rebufferizer, SmallHostBlocksRunTheEngineEveryFewCalls)
{
    Rig rig(256);
    std::vector<uint32_t> calls;
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_TRUE(rig.Block(64));
        calls.push_back(rig.mRebufferizer.GetBlocksThisCall());
    }
    EXPECT_THAT(calls, ElementsAre(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1));
    for (size_t t = 256; t < rig.mEngineIndex.size(); ++t)
        ASSERT_EQ(rig.mEngineIndex[t], static_cast<float>(t - 256)) << t;
}

struct MismatchCase
{
    const char* mName;
    uint32_t mInputs;
    uint32_t mOutputs;
    uint32_t mFeedback;
    const char* mMessage;
};

// The shapes of host block that take paths of their own through the rebufferizer.
struct BlockShape
{
    const char* mName;
    uint32_t mSamples;
    bool mNote;
    bool mPoint;
};

// A host record that does not fit the engine is refused with one line, written to the real-time
// log, and the engine does not run: whatever path the block would take.
TEST(Rebufferizer, RefusesAHostRecordThatDoesNotFit)
{
    const MismatchCase cases[] = {
        {"three inputs", 3, 2, 1, "Data input (3) bigger than rebufferizer init (2)"},
        {"three outputs", 2, 3, 1, "Data output (3) bigger than rebufferizer init (2)"},
        {"no feedback", 2, 2, 0, "Data feedback (0) not equal to rebufferizer init (1)"},
        {"two feedback streams", 2, 2, 2, "Data feedback (2) not equal to rebufferizer init (1)"},
    };
    const BlockShape shapes[] = {
        {"one engine block", 64, false, false}, {"part of one", 20, false, false}, {"several", 512, false, false},
        {"with a note", 64, true, false},       {"with a point", 64, false, true},
    };
    for (const MismatchCase& entry : cases)
        for (const BlockShape& shape : shapes)
        {
            SCOPED_TRACE(std::string(entry.mName) + ", " + shape.mName);
            LogCapture log;
            Rebufferizer rebufferizer;
            rebufferizer.Init(EngineInfo(64), 0);
            RecordingEngine engine;
            HostRecord host(entry.mInputs, entry.mOutputs, entry.mFeedback);
            host.StartBlock(shape.mSamples);
            if (shape.mNote)
                host.AddNoteOn(60, 3);
            if (shape.mPoint)
                host.AddParam(4, 3, 0.5f);

            EXPECT_FALSE(rebufferizer.Process(host.Data(), &engine, &RecordingEngine::CurrentValue, &engine,
                                              &RecordingEngine::ProcessBlock));
            EXPECT_TRUE(log.Lines().empty()) << "written before the drain";
            DrainRealtimeLog();

            EXPECT_THAT(log.Messages(), ElementsAre(entry.mMessage));
            EXPECT_TRUE(engine.mBlocks.empty());
            EXPECT_EQ(rebufferizer.GetFill(), 0u);
        }
}

TEST(Rebufferizer, WithoutAnEngineBlockSizeNothingRuns)
{
    Rig rig(0);
    EXPECT_FALSE(rig.Block(64));
    EXPECT_TRUE(rig.mEngine.mBlocks.empty());
}

// Points of one parameter that all sit at offset 0 reach the engine one by one, in order, at the
// position where the chunk starts.
TEST(Rebufferizer, PointsAllAtTheBlockStartPassUnchanged)
{
    Rig rig(128);
    ASSERT_TRUE(rig.Block(100));
    rig.Start(60);
    rig.mHost.AddParam(4, 0, 0.1f);
    rig.mHost.AddParam(4, 0, 0.7f);
    rig.mHost.AddParam(4, 0, 0.3f);
    ASSERT_TRUE(rig.Run());

    ASSERT_EQ(rig.mEngine.mBlocks.size(), 1u);
    std::vector<ParameterPacket> params = rig.mEngine.mBlocks[0].mParams;
    ASSERT_EQ(params.size(), 3u);
    for (size_t i = 0; i < params.size(); ++i)
    {
        EXPECT_EQ(params[i].mParamId, 4u);
        EXPECT_EQ(params[i].mSampleOffset, 100);
    }
    EXPECT_EQ(params[0].mValue, 0.1f);
    EXPECT_EQ(params[1].mValue, 0.7f);
    EXPECT_EQ(params[2].mValue, 0.3f);
}

// A host ramp is resampled at the start of each chunk that opens an engine block, at the engine
// block's position; after the ramp's last point its value goes once more.
TEST(Rebufferizer, RampsAreResampledWhereEngineBlocksStart)
{
    Rig rig(128);
    ASSERT_TRUE(rig.Block(100));
    rig.Start(300);
    rig.mHost.AddParam(4, 0, 0.0f);
    rig.mHost.AddParam(4, 200, 1.0f);
    ASSERT_TRUE(rig.Run());
    ASSERT_TRUE(rig.Block(112)); // completes the fourth engine block

    ASSERT_EQ(rig.mEngine.mBlocks.size(), 4u);
    const auto valuesOf = [&](size_t inBlock)
    {
        std::vector<std::pair<int32_t, float>> values;
        for (const ParameterPacket& packet : rig.mEngine.mBlocks[inBlock].mParams)
            if (packet.mParamId == 4)
                values.emplace_back(packet.mSampleOffset, packet.mValue);
        return values;
    };
    // Engine block 1 starts at host sample 28, block 2 at 156, block 3 at 284 (after the ramp).
    EXPECT_THAT(valuesOf(1), ElementsAre(std::pair<int32_t, float>{0, 28.0f / 200.0f}));
    EXPECT_THAT(valuesOf(2), ElementsAre(std::pair<int32_t, float>{0, 156.0f / 200.0f}));
    ASSERT_FALSE(valuesOf(3).empty());
    EXPECT_EQ(valuesOf(3).front(), (std::pair<int32_t, float>{0, 1.0f}));
}

// A value the engine took outside the host's blocks, after a ramp whose end the engine has not had
// yet (the engine block part gathered, or just run): the ramp's older values never come after it,
// and the engine ends at it, whatever the host's blocks.
TEST(Rebufferizer, AValueTakenOutsideBlocksOutlastsTheGatheredRamp)
{
    for (const uint32_t size : {32u, 64u, 100u, 300u})
    {
        Rig rig(64);
        rig.Start(size);
        rig.mHost.AddParam(4, 0, 0.5f);
        rig.mHost.AddParam(4, static_cast<int32_t>(size) - 1, 0.8f);
        ASSERT_TRUE(rig.Run());
        const size_t before = rig.mEngine.mBlocks.size();
        rig.mEngine.mValues[4] = 0.25f; // what the engine was given
        rig.mRebufferizer.TakeValueOutsideBlocks(4, 0.25f);
        for (int block = 0; block < 4; ++block)
            ASSERT_TRUE(rig.Block(size));
        EXPECT_EQ(rig.mEngine.mValues[4], 0.25f) << size;
        // The last value each later engine block gives the parameter.
        std::vector<float> given;
        for (size_t k = before; k < rig.mEngine.mBlocks.size(); ++k)
            for (const ParameterPacket& packet : rig.mEngine.mBlocks[k].mParams)
                if (packet.mParamId == 4)
                    given.push_back(packet.mValue);
        ASSERT_FALSE(given.empty()) << size;
        EXPECT_EQ(given.back(), 0.25f) << size;
        EXPECT_EQ(rig.mRebufferizer.GetPendingCount(), 0u) << size << ": delivered, the table is empty again";
    }
}

// MIDI lands at its sample in the engine blocks; events at or past the host block's end take its
// last sample.
TEST(Rebufferizer, MidiEventsLandOnTheirSample)
{
    Rig rig(128);
    ASSERT_TRUE(rig.Block(100));
    rig.Start(300);
    for (int32_t offset : {0, 27, 28, 299, 310})
        rig.mHost.AddNoteOn(static_cast<uint8_t>(offset % 128), offset);
    ASSERT_TRUE(rig.Run());
    ASSERT_TRUE(rig.Block(112));

    ASSERT_EQ(rig.mEngine.mBlocks.size(), 4u);
    const auto offsetsOf = [&](size_t inBlock)
    {
        std::vector<int32_t> offsets;
        for (const MIDIPacket& packet : rig.mEngine.mBlocks[inBlock].mMidi)
            offsets.push_back(packet.mSampleOffset);
        return offsets;
    };
    EXPECT_THAT(offsetsOf(0), ElementsAre(100, 127));
    EXPECT_THAT(offsetsOf(1), ElementsAre(0));
    EXPECT_TRUE(offsetsOf(2).empty());
    EXPECT_THAT(offsetsOf(3), ElementsAre(15, 15));
    // The engine's echo comes back to the host one engine block after each event.
    EXPECT_THAT(rig.mMidiOut, ElementsAre(100 + 128, 127 + 128, 128 + 128));
}

// The engine's output parameters reach the host one engine block later, at their offset.
TEST(Rebufferizer, OutputParametersComeBackOneBlockLater)
{
    Rig rig(64);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rig.Block(32));
    // Engine blocks 0 and 1 end at samples 64 and 128; each reports {100, offset 5, block number}.
    ASSERT_EQ(rig.mParamsOut.size(), 2u);
    for (uint32_t k = 0; k < 2; ++k)
    {
        EXPECT_EQ(rig.mParamsOut[k].mParamId, kEchoParamId);
        EXPECT_EQ(rig.mParamsOut[k].mSampleOffset, static_cast<int32_t>(64 * (k + 1) + 5));
        EXPECT_EQ(rig.mParamsOut[k].mValue, static_cast<float>(k));
    }
}

// From version 4 on the side-chain reaches the engine, at most as many channels as it declares.
TEST(Rebufferizer, SideChainFollowsTheVersion)
{
    for (uint32_t version : {3u, 4u})
    {
        SCOPED_TRACE(version);
        Rebufferizer rebufferizer;
        rebufferizer.Init(EngineInfo(32, version), 0);
        RecordingEngine engine;
        HostRecord host(2, 2, 1, 2);
        host.StartBlock(32);
        for (uint32_t i = 0; i < 32; ++i)
            host.SideChain(0)[i] = 0.5f;
        ASSERT_TRUE(rebufferizer.Process(host.Data(), &engine, &RecordingEngine::CurrentValue, &engine,
                                         &RecordingEngine::ProcessBlock));
        ASSERT_EQ(engine.mBlocks.size(), 1u);
        EXPECT_EQ(engine.mBlocks[0].mNumSideChains, version >= 4 ? 2u : 0u);
        if (version >= 4)
        {
            EXPECT_EQ(engine.mBlocks[0].mSideChain[31], 0.5f);
        }
    }
}

// Tempo and play state are those of the engine block's first sample; a block that starts inside
// the host block states where the host's position holds.
TEST(Rebufferizer, TransportIsTakenAtTheEngineBlockStart)
{
    Rig rig(128);
    auto& data = rig.mHost.Data();
    data.mTransportV3.mSampleRate = 48000.0f;
    data.mTransportV3.mTempo = 120.0f; // 1/24,000 beats per sample
    data.mTransportV3.mPlaying = true;
    data.mPosition = 10.0f;
    ASSERT_TRUE(rig.Block(100));
    data.mTransportV3.mTempo = 90.0f;
    data.mPosition = 10.0f + 100.0f / 24000.0f + 1.0f; // the host jumped a beat ahead
    ASSERT_TRUE(rig.Block(128));

    ASSERT_EQ(rig.mEngine.mBlocks.size(), 1u);
    const RecordingEngine::Block& block = rig.mEngine.mBlocks[0];
    EXPECT_EQ(block.mTempo, 120.0f);
    EXPECT_TRUE(block.mPlaying);
    EXPECT_EQ(block.mPosition, 10.0f);
    EXPECT_EQ(block.mPositionOffset, 100u);
    EXPECT_EQ(block.mPositionAtOffset, data.mPosition);
}

struct HostSizeCase
{
    uint32_t mSize;
    bool mFixed;
    bool mAccepted;
    uint32_t mKeptSize;
    bool mKeptFixed;
};

// A fixed host block size is accepted below 4,096; a larger one clears the declaration.
TEST(Rebufferizer, HostBlockSizeDeclarations)
{
    const HostSizeCase cases[] = {
        {512, true, true, 512, true},  {4095, true, true, 4095, true},   {4096, true, false, 0, false},
        {5000, true, false, 0, false}, {5000, false, true, 5000, false},
    };
    for (const HostSizeCase& entry : cases)
    {
        SCOPED_TRACE(entry.mSize);
        Rebufferizer rebufferizer;
        rebufferizer.Init(EngineInfo(64), 0);
        ASSERT_TRUE(rebufferizer.SetHostBlockSize(256, true));
        EXPECT_EQ(rebufferizer.SetHostBlockSize(entry.mSize, entry.mFixed), entry.mAccepted);
        EXPECT_EQ(rebufferizer.GetHostBlockSize(), entry.mKeptSize);
        EXPECT_EQ(rebufferizer.IsHostBlockFixed(), entry.mKeptFixed);
    }
}

// Clear silences the pending output and forgets the gathered events: nothing from before the
// reset plays afterwards.
TEST(Rebufferizer, ClearForgetsTheGatheredBlock)
{
    Rig rig(128);
    rig.Start(100);
    rig.mHost.AddNoteOn(60, 50);
    ASSERT_TRUE(rig.Run());
    ASSERT_TRUE(rig.Block(128)); // output now holds engine block 0
    rig.mRebufferizer.Clear();
    rig.mOutput.clear();
    ASSERT_TRUE(rig.Block(128));

    EXPECT_EQ(rig.mRebufferizer.GetFill(), 0u);
    ASSERT_EQ(rig.mEngine.mBlocks.size(), 2u);
    EXPECT_TRUE(rig.mEngine.mBlocks[1].mMidi.empty());
    EXPECT_EQ(*std::max_element(rig.mOutput.begin(), rig.mOutput.end()), 0.0f);
}

struct NewBlockSizeCase
{
    uint32_t mFrom;
    uint32_t mTo;
    uint32_t mHostBlock; // before the change, so that the windows have gone round
};

// A new engine block size, or the same one set again at a set-up, starts a new engine block: what
// the host hears first is the last engine block's output, as far as the new block reaches, then
// silence, and the output lags one new block from there on.
TEST(Rebufferizer, ANewBlockSizeFirstPlaysTheLastEngineBlock)
{
    const NewBlockSizeCase cases[] = {{64, 128, 700}, {128, 64, 300}, {64, 64, 1000}, {256, 256, 64}};
    for (const NewBlockSizeCase& entry : cases)
    {
        SCOPED_TRACE(std::to_string(entry.mFrom) + " to " + std::to_string(entry.mTo));
        Rig rig(entry.mFrom);
        for (int call = 0; call < 7; ++call)
            ASSERT_TRUE(rig.Block(entry.mHostBlock));
        // The engine's running index of the last block it ran, and where the gathered block stood.
        const auto lastBlock = static_cast<float>((rig.mEngine.mBlocks.size() - 1) * entry.mFrom);
        rig.mRebufferizer.SetBlockSize(entry.mTo);
        rig.mEngineIndex.clear();
        const uint64_t start = rig.mPosition;
        for (int call = 0; call < 4; ++call)
            ASSERT_TRUE(rig.Block(entry.mTo));
        for (uint32_t i = 0; i < entry.mTo; ++i)
            ASSERT_EQ(rig.mEngineIndex[i], i < entry.mFrom ? lastBlock + static_cast<float>(i) : 0.0f) << i;
        // From then on the new blocks, one block later: each runs on the samples from the change on.
        const auto firstNew = static_cast<float>(rig.mEngine.mBlocks.size() - 4) * static_cast<float>(entry.mFrom);
        for (uint32_t i = entry.mTo; i < rig.mEngineIndex.size(); ++i)
            ASSERT_EQ(rig.mEngineIndex[i], firstNew + static_cast<float>(i - entry.mTo)) << i;
        EXPECT_EQ(rig.mEngine.mBlocks.back().mInput.front(), static_cast<float>(start + 3 * entry.mTo + 1));
    }
}

// After blocks without lag the host has heard every engine block already, and the windows they
// stepped through hold no output of theirs: a new engine block size starts with silence, not with
// what a window kept from blocks that ran with lag before, at the earlier size.
TEST(Rebufferizer, ANewBlockSizeAfterBlocksWithoutLagStartsSilent)
{
    Rig rig(256);
    for (int call = 0; call < 8; ++call)
        ASSERT_TRUE(rig.Block(512));
    rig.mRebufferizer.SetBlockSize(16);
    ASSERT_TRUE(rig.mRebufferizer.SetHostBlockSize(48, true));
    for (int call = 0; call < 10; ++call)
        ASSERT_TRUE(rig.Block(48));
    ASSERT_EQ(rig.mRebufferizer.GetLatencySamples(), 0u);
    rig.mRebufferizer.SetBlockSize(64);
    ASSERT_EQ(rig.mRebufferizer.GetLatencySamples(), 64u);
    rig.mOutput.clear();
    rig.mEngineIndex.clear();
    ASSERT_TRUE(rig.Block(48));
    for (uint32_t i = 0; i < 48; ++i)
    {
        ASSERT_EQ(rig.mOutput[i], 0.0f) << i;
        ASSERT_EQ(rig.mEngineIndex[i], 0.0f) << i;
    }
}

// A restart of the engine block keeps the releases among what was gathered for it, at the next
// block's start: the engine may hold those notes, which nothing else would end. Notes and other
// events of the abandoned block still go.
TEST(Rebufferizer, RestartsKeepTheReleasesOfTheGatheredBlock)
{
    const struct
    {
        const char* mCase;
        void (*mRestart)(Rebufferizer&);
    } cases[] = {
        {"clear", [](Rebufferizer& ioRebufferizer) { ioRebufferizer.Clear(); }},
        {"engine block size", [](Rebufferizer& ioRebufferizer) { ioRebufferizer.SetBlockSize(128); }},
        {"fixed host block", [](Rebufferizer& ioRebufferizer) { ioRebufferizer.SetHostBlockSize(128, true); }},
    };
    for (const auto& c : cases)
    {
        Rig rig(128);
        rig.Start(100);
        rig.mHost.AddMidi(0x80, 60, 0, 50);
        rig.mHost.AddMidi(0x91, 62, 0, 60);
        rig.mHost.AddNoteOn(64, 70);
        rig.mHost.AddMidi(0xB0, 1, 10, 80);
        ASSERT_TRUE(rig.Run()) << c.mCase;
        c.mRestart(rig.mRebufferizer);
        ASSERT_TRUE(rig.Block(128)) << c.mCase;
        ASSERT_EQ(rig.mEngine.mBlocks.size(), 1u) << c.mCase;
        const std::vector<MIDIPacket>& midi = rig.mEngine.mBlocks[0].mMidi;
        ASSERT_EQ(midi.size(), 2u) << c.mCase;
        EXPECT_EQ(midi[0].mStatus, 0x80) << c.mCase;
        EXPECT_EQ(midi[1].mStatus, 0x91) << c.mCase;
        EXPECT_EQ(midi[0].mSampleOffset, 0) << c.mCase;
        EXPECT_EQ(midi[1].mSampleOffset, 0) << c.mCase;
    }

    // The engine's own releases still waiting to be played out reach the host after a clear; a
    // note-on whose velocity byte has only its eighth bit set is velocity 0, a release too.
    Rig rig(128);
    rig.mEngine.mEcho = true;
    rig.Start(128);
    rig.mHost.AddMidi(0x80, 60, 0, 10);
    rig.mHost.AddMidi(0x90, 61, 0x80, 15);
    rig.mHost.AddNoteOn(64, 20);
    ASSERT_TRUE(rig.Run());
    rig.mRebufferizer.Clear();
    ASSERT_TRUE(rig.Block(128));
    ASSERT_EQ(rig.mHost.Data().mMidiOut.mCount, 2u);
    EXPECT_EQ(rig.mHost.Data().mMidiOut.mPackets[0].mStatus, 0x80);
    EXPECT_EQ(rig.mHost.Data().mMidiOut.mPackets[1].mData1, 61);
    EXPECT_EQ(rig.mMidiOut, (std::vector<uint64_t>{128, 128}));
}

// An engine that declares five further MIDI outputs gets four, with the message of the record.
TEST(Rebufferizer, FurtherMidiOutputsAreCappedAtFour)
{
    LogCapture log;
    Info_V6 info = EngineInfo(64);
    info.mSlotMidiOutputNumber = 5;
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(info, 0));

    EXPECT_EQ(rebufferizer.GetBlockIn().mNumSlotMidiOuts, 4u);
    EXPECT_EQ(rebufferizer.GetBlockOut().mNumSlotMidiOuts, 4u);
    EXPECT_THAT(log.Messages(), ElementsAre("The engine requires 5 slot midi outputs, but ProcessDataWithBuffers "
                                            "supports a maximum of 4"));
}

// Each engine block starts with empty further MIDI outputs, however many of them the host gives
// from block to block: an event the engine gave once reaches the host once, never again when a
// list comes back after a block without it.
TEST(Rebufferizer, FurtherMidiOutputsStartEmptyInEachEngineBlock)
{
    // One event on every further output the engine is given, telling the output.
    const auto engine = [](void*, ProcessDataWithBuffers& ioBlock) -> int32_t
    {
        for (uint32_t list = 0; list < ioBlock.mNumSlotMidiOuts; ++list)
        {
            MIDIPacketList& events = *ioBlock.mSlotMidiOuts[list];
            MIDIPacket packet;
            packet.mStatus = 0x90;
            packet.mData1 = static_cast<uint8_t>(list);
            packet.mData2 = 100;
            packet.mSize = 3;
            events.mPackets[events.mCount++] = packet;
        }
        return 1;
    };
    const auto noValue = [](void*, uint32_t) { return 0.0f; };
    Info_V6 info = EngineInfo(64);
    info.mSlotMidiOutputNumber = 3;
    Rebufferizer rebufferizer;
    ASSERT_TRUE(rebufferizer.Init(info, 0));
    ASSERT_TRUE(rebufferizer.SetHostBlockSize(64, true)); // no lag: the events come out in their block
    HostRecord host(2, 2, 1);
    for (const uint32_t given : {3u, 3u, 1u, 0u, 2u, 3u})
    {
        host.StartBlock(64);
        host.Data().mNumSlotMidiOuts = given;
        ASSERT_TRUE(rebufferizer.Process(host.Data(), nullptr, noValue, nullptr, engine));
        for (uint32_t list = 0; list < 3; ++list)
        {
            const MIDIPacketList& heard = *host.Data().mSlotMidiOuts[list];
            SCOPED_TRACE("outputs given " + std::to_string(given) + ", output " + std::to_string(list));
            ASSERT_EQ(heard.mCount, list < given ? 1u : 0u);
            if (heard.mCount == 1)
                EXPECT_EQ(heard.mPackets[0].mData1, list);
        }
    }
}

namespace Velmora::WrapperLib {

class RebufferizerTestAccess
{
public:
    // The engine-block counters as after inDelivered delivered blocks.
    static void StartCountersAt(Rebufferizer& ioRebufferizer, uint32_t inDelivered)
    {
        ioRebufferizer.mDeliveredSequence = inDelivered;
        ioRebufferizer.mSequence = inDelivered + 1;
    }
    // Evaluates every host block's points as blocks that need the pending table are.
    static void AlwaysEvaluateAll(Rebufferizer& ioRebufferizer) { ioRebufferizer.mAlwaysEvaluateAll = true; }
    // Runs blocks that carry only audio through the general loop too.
    static void GeneralPathOnly(Rebufferizer& ioRebufferizer)
    {
        ioRebufferizer.mGeneralPathOnly = true;
        ioRebufferizer.OpenOrBarPaths();
    }
    // Whether a block of the fixed size takes the path of blocks without lag.
    static bool TakesNoLagPath(const Rebufferizer& inRebufferizer)
    {
        return inRebufferizer.mPaths.mLinedUp == inRebufferizer.mPlannedPaths.mNoLag &&
               inRebufferizer.mPaths.mLinedUp != &Rebufferizer::ProcessBarred;
    }
};

} // namespace Velmora::WrapperLib

// The engine-block counters start over before they reach the sign bit (after some 2^31 blocks):
// the engine receives the same packets as from counters far from it, and the pending entries keep
// their positions in the engine block.
TEST(Rebufferizer, CountersStartingOverChangeNothingTheEngineReceives)
{
    using Velmora::WrapperLib::RebufferizerTestAccess;
    constexpr uint32_t kSignBit = 0x8000'0000u;
    for (const uint32_t hostBlock : {16u, 64u, 100u})
    {
        SCOPED_TRACE("host block " + std::to_string(hostBlock));
        Rig far(64);
        Rig near(64);
        RebufferizerTestAccess::StartCountersAt(far.mRebufferizer, 1'000'000);
        RebufferizerTestAccess::StartCountersAt(near.mRebufferizer, kSignBit - 12);
        for (uint32_t block = 0; block < 80; ++block)
            for (Rig* rig : {&far, &near})
            {
                rig->Start(hostBlock);
                // One parameter in every block, one now and then, one only at the start.
                rig->mHost.AddParam(1, 0, static_cast<float>(block) / 80.0f);
                if (block % 7 == 0)
                    rig->mHost.AddParam(2, static_cast<int32_t>(hostBlock / 2), static_cast<float>(block % 3) / 4.0f);
                if (block < 10)
                    rig->mHost.AddParam(3, static_cast<int32_t>(hostBlock - 1), static_cast<float>(block) / 10.0f);
                ASSERT_TRUE(rig->Run());
                for (uint32_t i = 0; i < rig->mRebufferizer.GetPendingCount(); ++i)
                {
                    ASSERT_GE(rig->mRebufferizer.GetPending(i).mOffset, -1);
                    ASSERT_LT(rig->mRebufferizer.GetPending(i).mOffset, 64);
                }
            }
        ASSERT_LT(near.mRebufferizer.GetDeliveredSequence(), kSignBit) << "the counters started over";
        ExpectSameEngineParams(far.mEngine, near.mEngine);
    }
}

namespace {

// The same counters and pending table in both, and the same packets in the engine blocks run since
// the last look, which are then forgotten.
void ExpectSameRebufferizing(Rig& ioShortcut, Rig& ioGeneral)
{
    const Rebufferizer& a = ioShortcut.mRebufferizer;
    const Rebufferizer& b = ioGeneral.mRebufferizer;
    ASSERT_EQ(a.GetSequence(), b.GetSequence());
    ASSERT_EQ(a.GetDeliveredSequence(), b.GetDeliveredSequence());
    ASSERT_EQ(a.GetPendingCount(), b.GetPendingCount());
    for (uint32_t i = 0; i < a.GetPendingCount(); ++i)
    {
        const Rebufferizer::PendingEntry& x = a.GetPending(i);
        const Rebufferizer::PendingEntry& y = b.GetPending(i);
        ASSERT_EQ(x.mParamId, y.mParamId) << "entry " << i;
        ASSERT_EQ(x.mOffset, y.mOffset) << "entry " << i;
        ASSERT_EQ(x.mValue, y.mValue) << "entry " << i;
        ASSERT_EQ(x.mSequence, y.mSequence) << "entry " << i;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameEngineParams(ioGeneral.mEngine, ioShortcut.mEngine));
    ioShortcut.mEngine.mBlocks.clear();
    ioGeneral.mEngine.mBlocks.clear();
}

} // namespace

// A host block within one engine block whose parameters' points all lie in it, each from its first
// sample, is evaluated without the pending table. Random hosts (block sizes on both sides of the
// engine block, which changes now and then; such points or any others, out of order, out of the
// block, a parameter's points in two runs, all at the start; parameters coming and going; more than
// the table's index holds) find the same packets at the engine and the same pending table after
// every call as where every block is evaluated with the table.
TEST(Rebufferizer, BlocksOfPointsFromTheirStartMatchTheGeneralEvaluation)
{
    using Velmora::WrapperLib::RebufferizerTestAccess;
    {
        // One parameter in two runs, the later one's last point exactly as old as the room left at
        // the call's end: the call's last recording keeps the earlier run's value.
        Rig shortcut(100);
        Rig general(100);
        RebufferizerTestAccess::AlwaysEvaluateAll(general.mRebufferizer);
        for (const uint32_t samples : {30u, 60u})
        {
            for (Rig* rig : {&shortcut, &general})
            {
                rig->Start(samples);
                rig->mHost.AddParam(5, 0, 0.25f);
                rig->mHost.AddParam(5, static_cast<int32_t>(samples) - 1, 0.75f);
                rig->mHost.AddParam(9, 0, 0.5f);
                rig->mHost.AddParam(9, static_cast<int32_t>(samples) - 1, 0.5f);
                rig->mHost.AddParam(5, 0, 0.125f);
                rig->mHost.AddParam(5, static_cast<int32_t>(samples) - 11, 1.0f);
                ASSERT_TRUE(rig->Run());
            }
            ASSERT_NO_FATAL_FAILURE(ExpectSameRebufferizing(shortcut, general));
        }
    }
    const std::vector<uint32_t> sizes{1, 3, 16, 32, 64, 100, 256, 512};
    const std::vector<uint32_t> engineSizes{7, 16, 32, 64, 100, 256};
    for (uint32_t seed = 1; seed <= 16; ++seed)
    {
        std::mt19937 random(seed);
        const auto draw = [&](uint32_t inCount) { return static_cast<uint32_t>(random() % inCount); };
        uint32_t blockSize = engineSizes[draw(static_cast<uint32_t>(engineSizes.size()))];
        SCOPED_TRACE("seed " + std::to_string(seed));
        Rig shortcut(blockSize);
        Rig general(blockSize);
        RebufferizerTestAccess::AlwaysEvaluateAll(general.mRebufferizer);
        const uint32_t pool = seed % 12 == 0 ? 1200 : 1 + draw(seed % 2 == 0 ? 12 : 150);
        std::vector<bool> sent(pool, seed % 3 != 0);
        const auto drawHostBlock = [&]
        { return draw(3) == 0 ? 1 + draw(2 * blockSize) : sizes[draw(static_cast<uint32_t>(sizes.size()))]; };
        uint32_t hostBlock = drawHostBlock();
        for (uint32_t call = 0; call < (pool > 500 ? 60u : 160u); ++call)
        {
            SCOPED_TRACE("call " + std::to_string(call));
            const uint32_t event = draw(100);
            if (event < 3)
                hostBlock = drawHostBlock();
            else if (event == 3)
                for (Rig* rig : {&shortcut, &general})
                    rig->mRebufferizer.Clear();
            else if (event == 4 && draw(3) == 0)
            {
                blockSize = engineSizes[draw(static_cast<uint32_t>(engineSizes.size()))];
                for (Rig* rig : {&shortcut, &general})
                    rig->mRebufferizer.SetBlockSize(blockSize);
            }
            const uint32_t samples = draw(30) == 0 ? 1 + draw(hostBlock) : hostBlock;
            for (uint32_t i = 0; i < pool; ++i)
                if (draw(pool > 500 ? 50 : 8) == 0)
                    sent[i] = !sent[i];
            // Half the blocks have every parameter's points in the block, the first at its start.
            const bool fromStart = draw(2) == 0;
            std::vector<ParameterPacket> points;
            for (uint32_t i = 0; i < pool && points.size() < 8000; ++i)
            {
                if (!sent[i])
                    continue;
                const uint32_t kind = draw(10);
                std::vector<int32_t> offsets(1 + draw(kind < 2 ? 1 : 6));
                for (int32_t& offset : offsets)
                {
                    const uint32_t where = draw(10);
                    offset = where < 2   ? 0
                             : where < 3 ? static_cast<int32_t>(samples) - 1
                                         : static_cast<int32_t>(draw(samples));
                    if (draw(100) == 0)
                        offset =
                            draw(2) == 0 ? static_cast<int32_t>(samples + draw(4)) : -1 - static_cast<int32_t>(draw(3));
                    if (kind == 9)
                        offset = 0;
                }
                if (draw(50) != 0)
                    std::sort(offsets.begin(), offsets.end());
                if (fromStart)
                {
                    for (int32_t& offset : offsets)
                        offset = std::clamp(offset, 0, static_cast<int32_t>(samples) - 1);
                    offsets.front() = 0;
                }
                for (const int32_t offset : offsets)
                    points.push_back(ParameterPacket{i * 3, offset, static_cast<float>(draw(5)) / 4.0f});
            }
            if (points.size() > 2 && draw(20) == 0)
                std::swap(points[draw(static_cast<uint32_t>(points.size()))],
                          points[draw(static_cast<uint32_t>(points.size()))]);
            // A parameter's point ahead of the list, apart from its others.
            if (!points.empty() && draw(6) == 0)
            {
                const uint32_t id = points[draw(static_cast<uint32_t>(points.size()))].mParamId;
                const auto offset = fromStart ? 0 : static_cast<int32_t>(draw(2) == 0 ? samples - 1 : draw(samples));
                points.insert(points.begin(), ParameterPacket{id, offset, static_cast<float>(draw(5)) / 4.0f});
            }
            for (Rig* rig : {&shortcut, &general})
            {
                rig->Start(samples);
                for (const ParameterPacket& point : points)
                    rig->mHost.AddParam(point.mParamId, point.mSampleOffset, point.mValue);
                ASSERT_TRUE(rig->Run());
            }
            ASSERT_NO_FATAL_FAILURE(ExpectSameRebufferizing(shortcut, general));
        }
    }
}

namespace {

// Two rebufferizers fed the same host blocks, the second taking every block through the general
// loop, each with a recording engine and a host record with two side-chain inputs.
class Twins
{
public:
    struct Side
    {
        Rebufferizer mRebufferizer;
        RecordingEngine mEngine;
        HostRecord mHost{2, 2, 1, 2};
    };

    Twins(uint32_t inBlockSize, uint32_t inVersion)
    {
        for (Side& side : mSides)
            side.mRebufferizer.Init(EngineInfo(inBlockSize, inVersion), 0);
        Velmora::WrapperLib::RebufferizerTestAccess::GeneralPathOnly(mSides[1].mRebufferizer);
    }

    // The same step on both sides.
    template <class Step> void Both(Step&& inStep)
    {
        for (Side& side : mSides)
            inStep(side);
    }

    // One host block of inSamples: running input, inPrepare's packets and transport, both sides;
    // then the same outputs, events, log lines, counters and engine blocks on both.
    template <class Prepare> void Run(uint32_t inSamples, Prepare&& inPrepare)
    {
        std::array<int, 2> results{};
        std::array<std::vector<std::string>, 2> logged;
        for (size_t i = 0; i < mSides.size(); ++i)
        {
            LogCapture log;
            Side& side = mSides[i];
            side.mHost.StartBlock(inSamples);
            for (uint32_t t = 0; t < inSamples; ++t)
            {
                side.mHost.Input(0)[t] = static_cast<float>(mPosition + t + 1);
                side.mHost.Input(1)[t] = -static_cast<float>(mPosition + t + 1);
                side.mHost.SideChain(0)[t] = 0.5f * static_cast<float>(mPosition + t);
            }
            inPrepare(side.mHost.Data());
            try
            {
                results[i] =
                    side.mRebufferizer.Process(side.mHost.Data(), &side.mEngine, &RecordingEngine::CurrentValue,
                                               &side.mEngine, &RecordingEngine::ProcessBlock)
                        ? 1
                        : 0;
            }
            catch (const std::runtime_error&)
            {
                results[i] = -1;
            }
            DrainRealtimeLog();
            logged[i] = log.Messages();
        }
        mPosition += inSamples;
        ASSERT_EQ(results[0], results[1]);
        ASSERT_EQ(logged[0], logged[1]);
        ASSERT_NO_FATAL_FAILURE(ExpectSame(inSamples));
    }

    std::array<Side, 2> mSides;
    uint64_t mPosition = 0;

private:
    void ExpectSame(uint32_t inSamples)
    {
        const Side& fast = mSides[0];
        const Side& general = mSides[1];
        for (uint32_t t = 0; t < inSamples; ++t)
        {
            ASSERT_EQ(fast.mHost.Output(0)[t], general.mHost.Output(0)[t]) << "sample " << t;
            ASSERT_EQ(fast.mHost.Output(1)[t], general.mHost.Output(1)[t]) << "sample " << t;
            ASSERT_EQ(fast.mHost.Feedback(0)[t], general.mHost.Feedback(0)[t]) << "sample " << t;
        }
        const ProcessDataWithBuffers& a = fast.mHost.Data();
        const ProcessDataWithBuffers& b = general.mHost.Data();
        ASSERT_EQ(a.mMidiOut.mCount, b.mMidiOut.mCount);
        for (uint32_t i = 0; i < a.mMidiOut.mCount; ++i)
        {
            ASSERT_EQ(a.mMidiOut.mPackets[i].mData1, b.mMidiOut.mPackets[i].mData1) << "event " << i;
            ASSERT_EQ(a.mMidiOut.mPackets[i].mSampleOffset, b.mMidiOut.mPackets[i].mSampleOffset) << "event " << i;
        }
        ASSERT_EQ(a.mParamsOut.mCount, b.mParamsOut.mCount);
        for (uint32_t i = 0; i < a.mParamsOut.mCount; ++i)
        {
            ASSERT_EQ(a.mParamsOut.mPackets[i].mSampleOffset, b.mParamsOut.mPackets[i].mSampleOffset) << i;
            ASSERT_EQ(a.mParamsOut.mPackets[i].mValue, b.mParamsOut.mPackets[i].mValue) << i;
        }
        const Rebufferizer& x = fast.mRebufferizer;
        const Rebufferizer& y = general.mRebufferizer;
        ASSERT_EQ(x.GetFill(), y.GetFill());
        ASSERT_EQ(x.GetSequence(), y.GetSequence());
        ASSERT_EQ(x.GetDeliveredSequence(), y.GetDeliveredSequence());
        ASSERT_EQ(x.GetBlocksThisCall(), y.GetBlocksThisCall());
        ASSERT_EQ(x.GetPendingCount(), y.GetPendingCount());
        ASSERT_EQ(x.GetLatencySamples(), y.GetLatencySamples());
        const std::vector<RecordingEngine::Block>& blocks = fast.mEngine.mBlocks;
        const std::vector<RecordingEngine::Block>& expected = general.mEngine.mBlocks;
        ASSERT_EQ(blocks.size(), expected.size());
        for (size_t k = mCompared; k < blocks.size(); ++k)
        {
            SCOPED_TRACE("engine block " + std::to_string(k));
            const RecordingEngine::Block& block = blocks[k];
            const RecordingEngine::Block& other = expected[k];
            ASSERT_EQ(block.mInput, other.mInput);
            ASSERT_EQ(block.mSideChain, other.mSideChain);
            ASSERT_EQ(block.mNumSideChains, other.mNumSideChains);
            ASSERT_EQ(block.mTempo, other.mTempo);
            ASSERT_EQ(block.mPlaying, other.mPlaying);
            ASSERT_EQ(block.mPosition, other.mPosition);
            ASSERT_EQ(block.mPositionOffset, other.mPositionOffset);
            ASSERT_EQ(block.mPositionAtOffset, other.mPositionAtOffset);
            ASSERT_EQ(block.mMidi.size(), other.mMidi.size());
            for (size_t i = 0; i < block.mMidi.size(); ++i)
            {
                ASSERT_EQ(block.mMidi[i].mData1, other.mMidi[i].mData1);
                ASSERT_EQ(block.mMidi[i].mSampleOffset, other.mMidi[i].mSampleOffset);
            }
        }
        ExpectSameEngineParams(general.mEngine, fast.mEngine);
        mCompared = blocks.size();
    }

    size_t mCompared = 0;
};

} // namespace

// Host blocks of eight engine blocks: every other one would run past the ring's end and starts at
// its start instead. An engine block that leaves such a block by an exception, first or later, leaves
// the host hearing what the general loop gives it, there and from then on.
TEST(Rebufferizer, StretchesStartedOverAtTheRingsStartMatchTheGeneralLoop)
{
    for (const int thrownAt : {-1, 1, 2, 5})
    {
        SCOPED_TRACE("exception at call " + std::to_string(thrownAt));
        Twins twins(64, 9);
        for (int call = 0; call < 12; ++call)
        {
            SCOPED_TRACE("call " + std::to_string(call));
            if (call == thrownAt)
                twins.Both([](Twins::Side& ioSide) { ioSide.mEngine.mThrow = true; });
            ASSERT_NO_FATAL_FAILURE(twins.Run(512, [](ProcessDataWithBuffers&) {}));
        }
    }
}

// Blocks that carry only audio (no points, no entries, no MIDI, lag) take a path of their own.
// Random hosts mix them with blocks that bring a parameter, a note, a declared block size or
// further MIDI outputs, with the transport playing, stopping, jumping and changing tempo, the
// engine giving events or none and now and then leaving a block by an exception, resets and new
// engine block sizes (rings of windows tabled and too long for it): after every call both
// rebufferizers hand the host the same samples and events and the engine the same blocks, and keep
// the same counters.
TEST(Rebufferizer, BlocksOfAudioAloneMatchTheGeneralLoop)
{
    const std::vector<uint32_t> engineSizes{7, 16, 64, 100, 256};
    const std::vector<uint32_t> versions{2, 3, 4, 6, 9};
    const std::vector<uint32_t> hostSizes{1, 7, 32, 64, 100, 128, 256, 512, 1000, 4095};
    for (uint32_t seed = 1; seed <= 24; ++seed)
    {
        std::mt19937 random(seed);
        const auto draw = [&](uint32_t inCount) { return static_cast<uint32_t>(random() % inCount); };
        uint32_t blockSize = engineSizes[seed % engineSizes.size()];
        const uint32_t version = versions[(seed / 5) % versions.size()];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", engine block " + std::to_string(blockSize) + ", version " +
                     std::to_string(version));
        Twins twins(blockSize, version);
        TransportInfo transport;
        transport.mSampleRate = 48000.0f;
        transport.mTempo = 120.0f;
        float position = 0.0f;
        uint32_t hostBlock = hostSizes[draw(static_cast<uint32_t>(hostSizes.size()))];
        for (uint32_t call = 0; call < 150; ++call)
        {
            SCOPED_TRACE("call " + std::to_string(call));
            const uint32_t event = draw(40);
            bool point = false;
            bool note = false;
            uint32_t slotOutputs = 0;
            if (event == 0)
                hostBlock = hostSizes[draw(static_cast<uint32_t>(hostSizes.size()))];
            else if (event == 1)
                hostBlock = 1 + draw(2 * blockSize);
            else if (event == 2)
                twins.Both([](Twins::Side& ioSide) { ioSide.mRebufferizer.Clear(); });
            else if (event == 3)
            {
                blockSize = engineSizes[draw(static_cast<uint32_t>(engineSizes.size()))];
                twins.Both([&](Twins::Side& ioSide) { ioSide.mRebufferizer.SetBlockSize(blockSize); });
            }
            else if (event == 4)
            {
                // A declared block, kept for a while or broken at once.
                const uint32_t declared = blockSize * (1 + draw(3));
                twins.Both([&](Twins::Side& ioSide)
                           { ASSERT_TRUE(ioSide.mRebufferizer.SetHostBlockSize(declared, true)); });
                hostBlock = draw(2) == 0 ? declared : hostBlock;
            }
            else if (event == 5)
                transport.mPlaying = !transport.mPlaying;
            else if (event == 6)
                transport.mTempo = 60.0f + static_cast<float>(draw(120));
            else if (event == 7)
                position = static_cast<float>(draw(64));
            else if (event == 8)
                twins.Both([&](Twins::Side& ioSide) { ioSide.mEngine.mEcho = !ioSide.mEngine.mEcho; });
            else if (event == 9)
                twins.Both([&](Twins::Side& ioSide) { ioSide.mEngine.mReportParam = !ioSide.mEngine.mReportParam; });
            else if (event == 10)
                twins.Both([](Twins::Side& ioSide) { ioSide.mEngine.mThrow = true; });
            else if (event < 14)
                point = true;
            else if (event < 18)
                note = true;
            else if (event == 18)
                slotOutputs = 1 + draw(4);
            const uint32_t samples = draw(20) == 0 ? 1 + draw(hostBlock) : hostBlock;
            const float beatsPerSample = transport.mTempo / (transport.mSampleRate * 60.0f);
            const int32_t noteAt = static_cast<int32_t>(draw(samples + 2));
            const int32_t pointAt = static_cast<int32_t>(draw(samples));
            const float value = static_cast<float>(draw(5)) / 4.0f;
            ASSERT_NO_FATAL_FAILURE(twins.Run(
                samples,
                [&](ProcessDataWithBuffers& ioData)
                {
                    ioData.mTransport = transport;
                    ioData.mTransportV3 = transport;
                    ioData.mPosition = position;
                    ioData.mNumSlotMidiOuts = slotOutputs;
                    if (point)
                        ioData.mParamsIn.mPackets[ioData.mParamsIn.mCount++] = ParameterPacket{4, pointAt, value};
                    if (note)
                    {
                        MIDIPacket packet;
                        packet.mStatus = 0x90;
                        packet.mData1 = static_cast<uint8_t>(call % 128);
                        packet.mData2 = 100;
                        packet.mSampleOffset = noteAt;
                        packet.mSize = 3;
                        ioData.mMidiIn.mPackets[ioData.mMidiIn.mCount++] = packet;
                    }
                }));
            if (transport.mPlaying)
                position += static_cast<float>(samples) * beatsPerSample;
        }
    }
}

namespace {

// The steps of the runs of lined-up blocks below.
enum class Step
{
    Block,
    Half,
    Long,
    Play,
    Jump,
    Quiet,
    Throw,
    Clear,
    Resize,
    OtherList,
    Break
};

// The steps that change only the host's transport or what the engines do, on both twins; false for
// the others.
bool TakeTransportOrEngineStep(Step inStep, Twins& ioTwins, TransportInfo& ioTransport, float& ioPosition)
{
    switch (inStep)
    {
    case Step::Play:
        ioTransport.mPlaying = !ioTransport.mPlaying;
        return true;
    case Step::Jump:
        ioPosition = 3.5f;
        return true;
    case Step::Quiet:
        ioTwins.Both([](Twins::Side& ioSide) { ioSide.mEngine.mEcho = ioSide.mEngine.mReportParam = false; });
        return true;
    case Step::Throw:
        ioTwins.Both([](Twins::Side& ioSide) { ioSide.mEngine.mThrow = true; });
        return true;
    default:
        return false;
    }
}

} // namespace

// Host blocks of audio alone as long as the engine block and lined up with it take a path of their
// own. Runs of them, at each engine block size and transport version, with the host playing and
// jumping, the engine giving events and then none, an engine block left by an exception, a reset, a
// new engine block size, a long host block that moves the engine blocks round the storage, a host
// block of another size that leaves them out of line and one that lines them up again: the same
// samples, events, engine blocks and counters as the general loop.
TEST(Rebufferizer, LinedUpBlocksOfAudioAloneMatchTheGeneralLoop)
{
    const std::vector<Step> steps{Step::Block,  Step::Block, Step::Play,  Step::Block, Step::Block, Step::Jump,
                                  Step::Block,  Step::Quiet, Step::Block, Step::Block, Step::Throw, Step::Block,
                                  Step::Block,  Step::Half,  Step::Block, Step::Block, Step::Half,  Step::Block,
                                  Step::Long,   Step::Block, Step::Block, Step::Clear, Step::Block, Step::Block,
                                  Step::Resize, Step::Block, Step::Long,  Step::Block, Step::Play,  Step::Block};
    for (const uint32_t engineBlock : {7u, 64u, 256u})
        for (const uint32_t version : {2u, 3u, 9u})
        {
            SCOPED_TRACE("engine block " + std::to_string(engineBlock) + ", version " + std::to_string(version));
            Twins twins(engineBlock, version);
            uint32_t blockSize = engineBlock;
            TransportInfo transport;
            transport.mSampleRate = 48000.0f;
            transport.mTempo = 100.0f;
            float position = 1.0f;
            for (size_t index = 0; index < steps.size(); ++index)
            {
                SCOPED_TRACE("step " + std::to_string(index));
                uint32_t samples = 0;
                if (TakeTransportOrEngineStep(steps[index], twins, transport, position))
                    samples = steps[index] == Step::Throw ? blockSize : 0;
                switch (steps[index])
                {
                case Step::Block:
                    samples = blockSize;
                    break;
                case Step::Half:
                    samples = blockSize / 2 + 1;
                    break;
                case Step::Long:
                    samples = 3 * blockSize;
                    break;
                case Step::Clear:
                    twins.Both([](Twins::Side& ioSide) { ioSide.mRebufferizer.Clear(); });
                    break;
                case Step::Resize:
                    blockSize = engineBlock * 2;
                    twins.Both([&](Twins::Side& ioSide) { ioSide.mRebufferizer.SetBlockSize(blockSize); });
                    break;
                default:
                    break;
                }
                if (samples == 0)
                    continue;
                ASSERT_NO_FATAL_FAILURE(twins.Run(samples,
                                                  [&](ProcessDataWithBuffers& ioData)
                                                  {
                                                      ioData.mTransport = transport;
                                                      ioData.mTransportV3 = transport;
                                                      ioData.mPosition = position;
                                                  }));
                if (transport.mPlaying)
                    position += static_cast<float>(samples) * transport.mTempo / (transport.mSampleRate * 60.0f);
            }
        }
}

// Host blocks of audio alone as long as the engine block, that size declared as the host's fixed one,
// go without lag on a path of their own: the engine writes the host's outputs in the call. Runs of them
// at each transport version, with the host playing and jumping, the engine giving events and then
// none, an engine block left by an exception, the inputs in another list for two blocks, a new engine
// block size declared in turn, and at last a shorter block that breaks the promise: the same samples,
// events, engine blocks and counters as the general loop, and no lag while the promise holds.
TEST(Rebufferizer, FixedBlocksOfTheEngineBlockSizeMatchTheGeneralLoop)
{
    using Velmora::WrapperLib::RebufferizerTestAccess;
    const std::vector<Step> steps{
        Step::Block, Step::Block,     Step::Play,      Step::Block, Step::Jump,  Step::Block, Step::Throw,  Step::Block,
        Step::Block, Step::OtherList, Step::OtherList, Step::Block, Step::Quiet, Step::Block, Step::Resize, Step::Block,
        Step::Block, Step::OtherList, Step::Block,     Step::Break, Step::Block, Step::Block};
    for (const uint32_t version : {2u, 3u, 9u})
    {
        SCOPED_TRACE("version " + std::to_string(version));
        Twins twins(64, version);
        uint32_t blockSize = 64;
        twins.Both([&](Twins::Side& ioSide) { ASSERT_TRUE(ioSide.mRebufferizer.SetHostBlockSize(blockSize, true)); });
        std::array<float**, 2> madeInputs{};
        for (size_t side = 0; side < madeInputs.size(); ++side)
            madeInputs[side] = twins.mSides[side].mHost.Data().mInputs;
        std::array<std::array<float*, 2>, 2> otherInputs{};
        TransportInfo transport;
        transport.mSampleRate = 48000.0f;
        transport.mTempo = 100.0f;
        float position = 1.0f;
        bool promised = true;
        for (size_t index = 0; index < steps.size(); ++index)
        {
            SCOPED_TRACE("step " + std::to_string(index));
            uint32_t samples = blockSize;
            bool otherList = false;
            TakeTransportOrEngineStep(steps[index], twins, transport, position);
            switch (steps[index])
            {
            case Step::OtherList:
                otherList = true;
                break;
            case Step::Resize:
                blockSize = 128;
                samples = blockSize;
                twins.Both(
                    [&](Twins::Side& ioSide)
                    {
                        ioSide.mRebufferizer.SetBlockSize(blockSize);
                        ASSERT_TRUE(ioSide.mRebufferizer.SetHostBlockSize(blockSize, true));
                    });
                break;
            case Step::Break:
                samples = blockSize / 2;
                promised = false;
                break;
            default:
                break;
            }
            size_t side = 0;
            ASSERT_NO_FATAL_FAILURE(twins.Run(samples,
                                              [&](ProcessDataWithBuffers& ioData)
                                              {
                                                  ioData.mTransport = transport;
                                                  ioData.mTransportV3 = transport;
                                                  ioData.mPosition = position;
                                                  ioData.mInputs = madeInputs[side];
                                                  if (otherList)
                                                  {
                                                      otherInputs[side] = {ioData.mInputs[1], ioData.mInputs[0]};
                                                      ioData.mInputs = otherInputs[side].data();
                                                  }
                                                  ++side;
                                              }));
            const Rebufferizer& fast = twins.mSides[0].mRebufferizer;
            EXPECT_EQ(fast.GetLatencySamples(), promised ? 0u : blockSize);
            EXPECT_EQ(RebufferizerTestAccess::TakesNoLagPath(fast), promised);
            if (transport.mPlaying)
                position += static_cast<float>(samples) * transport.mTempo / (transport.mSampleRate * 60.0f);
        }
    }
}

// A host may change its channel lists between blocks of audio alone: another list, a channel moved
// or left out, fewer channels, none, a count the engine refuses, then the first lists again. Each
// block is copied as its own lists say, as the general loop copies it.
TEST(Rebufferizer, BlocksOfAudioAloneFollowTheHostsChannelLists)
{
    struct Layout
    {
        const char* mName;
        void (*mApply)(ProcessDataWithBuffers& ioData, std::array<float*, 2>& ioOther, float* inSpare);
    };
    const Layout layouts[] = {
        {"as made", [](ProcessDataWithBuffers&, std::array<float*, 2>&, float*) {}},
        {"inputs swapped in another list",
         [](ProcessDataWithBuffers& ioData, std::array<float*, 2>& ioOther, float*)
         {
             ioOther = {ioData.mInputs[1], ioData.mInputs[0]};
             ioData.mInputs = ioOther.data();
         }},
        {"input 0 in another buffer",
         [](ProcessDataWithBuffers& ioData, std::array<float*, 2>& ioOther, float* inSpare)
         {
             ioOther = {inSpare, ioData.mInputs[1]};
             ioData.mInputs = ioOther.data();
         }},
        {"input 0 left out",
         [](ProcessDataWithBuffers& ioData, std::array<float*, 2>& ioOther, float*)
         {
             ioOther = {nullptr, ioData.mInputs[1]};
             ioData.mInputs = ioOther.data();
         }},
        {"output 0 left out",
         [](ProcessDataWithBuffers& ioData, std::array<float*, 2>& ioOther, float*)
         {
             ioOther = {nullptr, ioData.mOutputs[1]};
             ioData.mOutputs = ioOther.data();
         }},
        {"one input", [](ProcessDataWithBuffers& ioData, std::array<float*, 2>&, float*) { ioData.mNumInputs = 1; }},
        {"no input list",
         [](ProcessDataWithBuffers& ioData, std::array<float*, 2>&, float*) { ioData.mInputs = nullptr; }},
        {"no side chain",
         [](ProcessDataWithBuffers& ioData, std::array<float*, 2>&, float*) { ioData.mNumAuxChannels = 0; }},
        {"refused feedback count",
         [](ProcessDataWithBuffers& ioData, std::array<float*, 2>&, float*) { ioData.mNumFeedbackStreams = 2; }},
    };
    for (const uint32_t engineBlock : {64u, 256u})
    {
        SCOPED_TRACE("engine block " + std::to_string(engineBlock));
        Twins twins(engineBlock, 9);
        std::array<std::array<float*, 2>, 2> others{};
        std::array<std::vector<float>, 2> spares;
        for (std::vector<float>& spare : spares)
            spare.assign(HostRecord::kMaxSamples, 7.0f);
        // Each side's lists and counts as its host record made them.
        struct Made
        {
            float** mInputs;
            float** mOutputs;
            float** mAuxInputs;
            float** mFeedbackStreams;
            uint32_t mNumInputs, mNumOutputs, mNumAuxChannels, mNumFeedbackStreams;
            void Restore(ProcessDataWithBuffers& ioData) const
            {
                ioData.mInputs = mInputs;
                ioData.mOutputs = mOutputs;
                ioData.mAuxInputs = mAuxInputs;
                ioData.mFeedbackStreams = mFeedbackStreams;
                ioData.mNumInputs = mNumInputs;
                ioData.mNumOutputs = mNumOutputs;
                ioData.mNumAuxChannels = mNumAuxChannels;
                ioData.mNumFeedbackStreams = mNumFeedbackStreams;
            }
        };
        std::array<Made, 2> made{};
        for (size_t side = 0; side < made.size(); ++side)
        {
            const ProcessDataWithBuffers& data = twins.mSides[side].mHost.Data();
            made[side] = Made{data.mInputs,    data.mOutputs,    data.mAuxInputs,      data.mFeedbackStreams,
                              data.mNumInputs, data.mNumOutputs, data.mNumAuxChannels, data.mNumFeedbackStreams};
        }
        // Lined-up blocks, blocks within one engine block, blocks that reach into the next and blocks
        // of several, each layout twice and then the first again.
        for (const uint32_t hostBlock : {engineBlock, 20u, engineBlock + 10, 3 * engineBlock + 5})
            for (const Layout* layout = std::begin(layouts); layout != std::end(layouts); ++layout)
                for (const Layout* now : {layout, layout, std::begin(layouts)})
                {
                    SCOPED_TRACE(std::string(now->mName) + ", host block " + std::to_string(hostBlock));
                    size_t side = 0;
                    ASSERT_NO_FATAL_FAILURE(twins.Run(hostBlock,
                                                      [&](ProcessDataWithBuffers& ioData)
                                                      {
                                                          made[side].Restore(ioData);
                                                          now->mApply(ioData, others[side], spares[side].data());
                                                          ++side;
                                                      }));
                }
    }
}

// Blocks of audio alone while the host plays: each engine block gets the tempo, play state and
// position of its first sample, wherever in the host's blocks that lies; a block finished after the
// host jumped says where the host's position holds, from the sample it jumped at.
TEST(Rebufferizer, BlocksOfAudioAloneFollowTheTransport)
{
    constexpr uint32_t kBlock = 64;
    constexpr double kBeatsPerSample = 120.0 / (48000.0 * 60.0);
    Rig rig(kBlock);
    ProcessDataWithBuffers& data = rig.mHost.Data();
    data.mTransportV3.mSampleRate = 48000.0f;
    data.mTransportV3.mTempo = 120.0f;
    data.mTransportV3.mPlaying = true;
    // Host blocks of every shape: stretches round the ring, chunks in place, several in one call.
    const std::vector<uint32_t> sizes{512, 512, 32, 100, 1000, 64, 7, 300, 512, 40};
    std::vector<float> startPositions; // the host's position at each call's first sample
    std::vector<uint64_t> callStarts;
    constexpr size_t kJumpCall = 7; // the host jumps back to its beat 2 here
    double position = 4.0;
    for (size_t call = 0; call < sizes.size(); ++call)
    {
        if (call == kJumpCall)
            position = 2.0;
        callStarts.push_back(rig.mPosition);
        startPositions.push_back(static_cast<float>(position));
        rig.Start(sizes[call]);
        data.mPosition = static_cast<float>(position);
        ASSERT_TRUE(rig.Run());
        position += static_cast<double>(sizes[call]) * kBeatsPerSample;
    }
    ASSERT_EQ(rig.mEngine.mBlocks.size(), rig.mPosition / kBlock);
    for (size_t k = 0; k < rig.mEngine.mBlocks.size(); ++k)
    {
        SCOPED_TRACE("engine block " + std::to_string(k));
        const RecordingEngine::Block& block = rig.mEngine.mBlocks[k];
        const uint64_t start = k * kBlock;
        const size_t call =
            static_cast<size_t>(std::upper_bound(callStarts.begin(), callStarts.end(), start) - callStarts.begin() - 1);
        const double expected = startPositions[call] + static_cast<double>(start - callStarts[call]) * kBeatsPerSample;
        EXPECT_EQ(block.mTempo, 120.0f);
        EXPECT_TRUE(block.mPlaying);
        EXPECT_NEAR(block.mPosition, expected, 1e-5);
        const uint64_t end = start + kBlock;
        const bool spansTheJump = start < callStarts[kJumpCall] && end > callStarts[kJumpCall];
        EXPECT_EQ(block.mPositionOffset, spansTheJump ? callStarts[kJumpCall] - start : 0u);
        EXPECT_EQ(block.mPositionAtOffset, spansTheJump ? startPositions[kJumpCall] : block.mPosition);
    }
}

// --- against a reference model ---------------------------------------------------------------

namespace {

// A parameter that follows value = kSlope * absolute sample. The host sends points of it in
// every block, at the first and last sample and between, so that any interpolation between two
// points is exactly the line.
constexpr uint32_t kRampId = 3;
// A parameter that follows the same line but is sent sparsely: some blocks carry no point, some no
// point at their first sample.
constexpr uint32_t kSparseId = 7;
constexpr double kSlope = 1.0 / 65536.0;

float Line(double inSample)
{
    return static_cast<float>(kSlope * inSample);
}

struct HostPoint
{
    uint64_t mAt;
    float mValue;
};

} // namespace

// Seeded random host block sequences (1 to 4,096 samples, notes, automation) against what the
// continuous timeline says: the engine sees the host's samples in order, the host hears the engine
// one block later, every note lands on its sample, and every parameter value reaching the engine
// is one the host sent for a moment no later than the value's position and at most one engine
// block before it.
TEST(Rebufferizer, RandomHostBlocksMatchTheTimeline)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        std::mt19937 random(seed);
        const uint32_t blockSize = std::vector<uint32_t>{16, 64, 128, 256, 1000, 4095}[seed % 6];
        SCOPED_TRACE("seed " + std::to_string(seed) + ", engine block " + std::to_string(blockSize));
        Rig rig(blockSize);
        rig.mEngine.mValues[kRampId] = 0.0f;
        rig.mEngine.mValues[kSparseId] = 0.0f;

        std::vector<uint64_t> notes;   // absolute sample of each note, in sending order
        std::vector<HostPoint> sparse; // every point of the sparse parameter
        float lastRamp = 0.0f;
        uint64_t quietFrom = 0;
        for (int block = 0; block < 56 || rig.mPosition < quietFrom + 3 * blockSize; ++block)
        {
            // A quiet tail of three engine blocks lets the last values through.
            const bool last = block >= 50;
            if (block == 50)
                quietFrom = rig.mPosition;
            uint32_t samples = random() % 2 == 0 ? 1 + random() % (2 * blockSize) : 1 + random() % 4096;
            samples = std::min(samples, 4096u);
            rig.Start(samples);
            const uint64_t start = rig.mPosition;

            if (!last)
            {
                std::vector<uint32_t> offsets{0, samples - 1};
                for (uint32_t i = random() % 4; i > 0; --i)
                    offsets.push_back(random() % samples);
                std::sort(offsets.begin(), offsets.end());
                offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
                for (uint32_t offset : offsets)
                {
                    lastRamp = Line(static_cast<double>(start + offset));
                    rig.mHost.AddParam(kRampId, static_cast<int32_t>(offset), lastRamp);
                }
                if (random() % 3 != 0)
                {
                    std::vector<uint32_t> sparseOffsets;
                    if (random() % 2 == 0)
                        sparseOffsets.push_back(0);
                    for (uint32_t i = 1 + random() % 2; i > 0; --i)
                        sparseOffsets.push_back(random() % samples);
                    std::sort(sparseOffsets.begin(), sparseOffsets.end());
                    sparseOffsets.erase(std::unique(sparseOffsets.begin(), sparseOffsets.end()), sparseOffsets.end());
                    for (uint32_t offset : sparseOffsets)
                    {
                        const float value = Line(static_cast<double>(start + offset));
                        rig.mHost.AddParam(kSparseId, static_cast<int32_t>(offset), value);
                        sparse.push_back({start + offset, value});
                    }
                }
                // Events in time order, as hosts send them; now and then one past the block's end.
                std::vector<uint32_t> noteOffsets;
                for (uint32_t i = random() % 5; i > 0; --i)
                    noteOffsets.push_back(random() % 10 == 0 ? samples + random() % 8 : random() % samples);
                std::sort(noteOffsets.begin(), noteOffsets.end());
                for (uint32_t offset : noteOffsets)
                {
                    rig.mHost.AddNoteOn(static_cast<uint8_t>(notes.size() % 128), static_cast<int32_t>(offset));
                    notes.push_back(start + std::min(offset, samples - 1));
                }
            }
            ASSERT_TRUE(rig.Run());
        }

        const RecordingEngine& engine = rig.mEngine;
        ExpectContinuousInput(engine, blockSize);
        ASSERT_EQ(engine.mBlocks.size(), rig.mPosition / blockSize);
        for (size_t t = 0; t < rig.mOutput.size(); ++t)
            ASSERT_EQ(rig.mOutput[t], t < blockSize ? 0.0f : static_cast<float>(t - blockSize + 1)) << t;

        // Notes: each at its sample, in the engine block that holds it; echoed one block later.
        std::vector<uint64_t> received;
        for (size_t k = 0; k < engine.mBlocks.size(); ++k)
            for (const MIDIPacket& packet : engine.mBlocks[k].mMidi)
            {
                ASSERT_GE(packet.mSampleOffset, 0);
                ASSERT_LT(packet.mSampleOffset, static_cast<int32_t>(blockSize));
                received.push_back(k * blockSize + static_cast<uint64_t>(packet.mSampleOffset));
            }
        std::vector<uint64_t> expected;
        for (uint64_t note : notes)
            if (note < engine.mBlocks.size() * blockSize)
                expected.push_back(note);
        EXPECT_EQ(received, expected);
        std::vector<uint64_t> echoed;
        for (uint64_t note : expected)
            if (note + blockSize < rig.mPosition)
                echoed.push_back(note + blockSize);
        EXPECT_EQ(rig.mMidiOut, echoed);

        // Parameters: positions inside the block and never going back; values from the host's line,
        // never ahead of their position and never more than one engine block behind it.
        const double tolerance = 1e-6;
        for (size_t k = 0; k < engine.mBlocks.size(); ++k)
        {
            int32_t previous = 0;
            for (const ParameterPacket& packet : engine.mBlocks[k].mParams)
            {
                SCOPED_TRACE("engine block " + std::to_string(k) + ", id " + std::to_string(packet.mParamId) +
                             ", offset " + std::to_string(packet.mSampleOffset) + ", value " +
                             std::to_string(packet.mValue));
                ASSERT_GE(packet.mSampleOffset, previous);
                ASSERT_LT(packet.mSampleOffset, static_cast<int32_t>(blockSize));
                previous = packet.mSampleOffset;
                const double at = static_cast<double>(k * blockSize + static_cast<uint64_t>(packet.mSampleOffset));
                if (packet.mParamId == kRampId)
                {
                    EXPECT_LE(packet.mValue, Line(at) + tolerance);
                    EXPECT_GE(packet.mValue, Line(at - blockSize - 1) - tolerance);
                }
                else
                {
                    ASSERT_EQ(packet.mParamId, kSparseId);
                    // Between a point sent at most one engine block before and the next point sent.
                    float below = 0.0f;
                    float above = sparse.empty() ? 0.0f : sparse.back().mValue;
                    for (const HostPoint& point : sparse)
                        if (static_cast<double>(point.mAt) <= at - blockSize - 1)
                            below = point.mValue;
                    for (auto it = sparse.rbegin(); it != sparse.rend(); ++it)
                        if (static_cast<double>(it->mAt) >= at)
                            above = it->mValue;
                    EXPECT_LE(packet.mValue, above + tolerance);
                    EXPECT_GE(packet.mValue, below - tolerance);
                }
            }
        }
        // After the quiet tail the engine holds the last values sent.
        EXPECT_NEAR(engine.mValues.at(kRampId), lastRamp, tolerance);
        ASSERT_FALSE(sparse.empty());
        EXPECT_NEAR(engine.mValues.at(kSparseId), sparse.back().mValue, tolerance);
    }
}

// Blocks of audio alone copy by a path picked for the counts of the host's channels: written out up to
// four copies each way, a loop past that. Layouts on either side of the limit, one channel of each
// kind left out among them: for blocks within one engine block, lined up with it and longer, every
// channel the engine hears and every channel the host gets back is the general loop's.
TEST(Rebufferizer, BlocksOfAudioAloneCopyEveryChannelOfWideLayouts)
{
    struct Layout
    {
        uint32_t mInputs, mSideChains, mOutputs, mFeedback;
    };
    // Each engine channel's samples, all its blocks joined: its inputs and side chains as it heard
    // them; it writes each output and feedback stream from an input of its own and the channel's number.
    struct WideEngine
    {
        std::vector<std::vector<float>> mHeard;
        static int32_t Run(void* inEngine, ProcessDataWithBuffers& ioBlock)
        {
            auto& engine = *static_cast<WideEngine*>(inEngine);
            const uint32_t channels = ioBlock.mNumInputs + ioBlock.mNumAuxChannels;
            engine.mHeard.resize(std::max<size_t>(engine.mHeard.size(), channels));
            for (uint32_t c = 0; c < channels; ++c)
            {
                const float* in =
                    c < ioBlock.mNumInputs ? ioBlock.mInputs[c] : ioBlock.mAuxInputs[c - ioBlock.mNumInputs];
                engine.mHeard[c].insert(engine.mHeard[c].end(), in, in + ioBlock.mNumSamples);
            }
            const auto write = [&](float* const* inTo, uint32_t inCount, float inKind)
            {
                for (uint32_t c = 0; c < inCount; ++c)
                    for (uint32_t i = 0; i < ioBlock.mNumSamples; ++i)
                        inTo[c][i] = inKind * 1000.0f * static_cast<float>(c + 1) +
                                     (ioBlock.mNumInputs > 0 ? ioBlock.mInputs[c % ioBlock.mNumInputs][i] : 0.0f);
            };
            write(ioBlock.mOutputs, ioBlock.mNumOutputs, 1.0f);
            write(ioBlock.mFeedbackStreams, ioBlock.mNumFeedbackStreams, -1.0f);
            return 1;
        }
    };
    const Layout layouts[] = {{4, 0, 2, 2}, {2, 2, 3, 1}, {3, 2, 2, 1}, {2, 1, 4, 1}, {6, 2, 6, 2}, {1, 0, 5, 0}};
    constexpr uint32_t kEngineBlock = 64;
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE("inputs " + std::to_string(layout.mInputs) + ", side chains " +
                     std::to_string(layout.mSideChains) + ", outputs " + std::to_string(layout.mOutputs) +
                     ", feedback streams " + std::to_string(layout.mFeedback));
        Info_V6 info = EngineInfo(kEngineBlock);
        info.mInputChannelNumber = layout.mInputs;
        info.mSideChainChannelNumber = layout.mSideChains;
        info.mOutputChannelNumber = layout.mOutputs;
        info.mFeedbackStreamNumber = layout.mFeedback;
        struct Side
        {
            Side(const Layout& inLayout)
                : mHost(inLayout.mInputs, inLayout.mOutputs, inLayout.mFeedback, inLayout.mSideChains)
            {
            }
            Rebufferizer mRebufferizer;
            WideEngine mEngine;
            HostRecord mHost;
            std::array<std::vector<float*>, 4> mGapped; // the host's lists with channel 1 left out
        };
        std::array<Side, 2> sides{Side(layout), Side(layout)};
        for (Side& side : sides)
            side.mRebufferizer.Init(info, 0);
        Velmora::WrapperLib::RebufferizerTestAccess::GeneralPathOnly(sides[1].mRebufferizer);
        uint64_t position = 0;
        // Lined up, within one engine block, then with channel 1 of every kind left out, longer.
        const uint32_t hostBlocks[] = {64, 64, 20, 20, 24, 64, 20, 44, 64, 200, 64, 64};
        for (size_t block = 0; block < std::size(hostBlocks); ++block)
        {
            const uint32_t samples = hostBlocks[block];
            SCOPED_TRACE("host block " + std::to_string(block));
            for (Side& side : sides)
            {
                ProcessDataWithBuffers& data = side.mHost.Data();
                side.mHost.StartBlock(samples);
                for (uint32_t c = 0; c < layout.mInputs; ++c)
                    for (uint32_t i = 0; i < samples; ++i)
                        side.mHost.Input(c)[i] = static_cast<float>(c + 1) * 0.001f + static_cast<float>(position + i);
                for (uint32_t c = 0; c < layout.mSideChains; ++c)
                    for (uint32_t i = 0; i < samples; ++i)
                        side.mHost.SideChain(c)[i] = -static_cast<float>(c + 1) - static_cast<float>(position + i);
                if (block == 6)
                {
                    const std::array<std::pair<float***, uint32_t>, 4> lists{
                        {{&data.mInputs, layout.mInputs},
                         {&data.mAuxInputs, layout.mSideChains},
                         {&data.mOutputs, layout.mOutputs},
                         {&data.mFeedbackStreams, layout.mFeedback}}};
                    for (size_t list = 0; list < lists.size(); ++list)
                        if (const auto [pointers, count] = lists[list]; count >= 2)
                        {
                            side.mGapped[list].assign(*pointers, *pointers + count);
                            side.mGapped[list][1] = nullptr;
                            *pointers = side.mGapped[list].data();
                        }
                }
                ASSERT_TRUE(side.mRebufferizer.Process(data, nullptr, &RecordingEngine::CurrentValue, &side.mEngine,
                                                       &WideEngine::Run));
            }
            position += samples;
            for (uint32_t c = 0; c < layout.mOutputs; ++c)
                for (uint32_t i = 0; i < samples; ++i)
                    ASSERT_EQ(sides[0].mHost.Output(c)[i], sides[1].mHost.Output(c)[i]) << "output " << c << ", " << i;
            for (uint32_t c = 0; c < layout.mFeedback; ++c)
                for (uint32_t i = 0; i < samples; ++i)
                    ASSERT_EQ(sides[0].mHost.Feedback(c)[i], sides[1].mHost.Feedback(c)[i])
                        << "stream " << c << ", " << i;
            ASSERT_EQ(sides[0].mEngine.mHeard, sides[1].mEngine.mHeard);
        }
        // Every input the engine has, in every engine block it ran.
        ASSERT_EQ(sides[0].mEngine.mHeard.size(), layout.mInputs + layout.mSideChains);
        for (const std::vector<float>& heard : sides[0].mEngine.mHeard)
            EXPECT_EQ(heard.size(), position / kEngineBlock * kEngineBlock);
    }
}
