// The engine handler's processing path driven on the test synth libraries.

#include "VelmoraProcessor/PlugInHandler.h"

#include "ProcessingTestSupport.h"
#include "VelmoraProcessor/RealtimeLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using namespace Velmora::Processor;
using namespace Velmora::TestEngine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Velmora::Testing::HostRecord;
using Velmora::Testing::RealtimeLogCapture;
using Velmora::Testing::RecordingPerformanceManager;
using Velmora::Testing::SynthHandler;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::RealtimeThreadScope;

namespace fs = std::filesystem;

namespace {

constexpr float kSampleRate = 48000.0f;

// The engine's own operations, in the order they were called, while the trace is on.
std::vector<Op> TracedOps(const Hooks& inHooks)
{
    std::vector<Op> ops;
    for (size_t i = 0; i < std::min(inHooks.mTraceSize.load(), kTraceCapacity); ++i)
        ops.push_back(inHooks.mTrace[i].mOp);
    return ops;
}

} // namespace

// A version 0 engine gets the host record as it is: no rebufferizing, no block operations, no
// collection of its outputs.
TEST(PlugInHandlerProcessing, Version0EnginesProcessTheHostRecordDirectly)
{
    SynthHandler synth("testsynth_v0");
    ASSERT_TRUE(synth.IsLoaded());
    RealtimeLogCapture log({"process"});
    PlugInHandler& handler = synth.Make(kSampleRate);
    EXPECT_THAT(log.MessagesIn("process"), ElementsAre("SetUpProcessing to audio engine, samplerate=48000"));
    HostRecord host(2, 2, 0);
    host.StartBlock(100);
    host.AddParam(kProbe, 0, 1.0f);
    host.AddNoteOn(60, 37);
    synth.Hooks().mTraceEnabled = true;

    EXPECT_EQ(handler.Process(host.Data()), 1);

    EXPECT_THAT(TracedOps(synth.Hooks()), ElementsAre(Op::Process));
    EXPECT_EQ(synth.Hooks().Calls(Op::SetSampleRate), 0u);
    EXPECT_EQ(host.Output(0)[37], 1.0f); // the probe's impulse, at the host's own offset
    EXPECT_EQ(host.Output(1)[99], 99.0f);
}

struct BlockSizeCase
{
    uint32_t mConfigured; // the block size of the engine's record at creation
    uint32_t mAnswer;     // what it answers to the sample rate
    int32_t mResult;
    uint32_t mEngineBlockSize;
    std::vector<std::string> mMessages;
};

// The engine's block size is taken up to 4,095; 4,096 is refused with a message naming 4,096 as
// the maximum, and so is 0; a refused size leaves the previous one and the engine not set up.
TEST(PlugInHandlerProcessing, EngineBlockSizesUpTo4095Pass)
{
    const BlockSizeCase cases[] = {
        {64,
         4095,
         1,
         4095,
         {"Changed rebufferized buffer size to 4095 samples", "SetUpProcessing to audio engine, samplerate=48000"}},
        {64, 4096, 0, 64, {"New buffer size (4096) is bigger than max allowed (4096)"}},
        {0, 0, 0, 0, {"New buffer size (0) is not allowed"}},
    };
    for (const BlockSizeCase& entry : cases)
    {
        SCOPED_TRACE(entry.mAnswer);
        SynthHandler synth("testsynth_v2");
        ASSERT_TRUE(synth.IsLoaded());
        synth.Hooks().mConfig.mBlockSize = entry.mConfigured;
        PlugInHandler& handler = synth.Make(0.0f);
        synth.Hooks().mBlockSizeAnswer = entry.mAnswer;
        RealtimeLogCapture log({"process"});

        EXPECT_EQ(handler.SetUpProcessing(ProcessSetup{kSampleRate}), entry.mResult);

        EXPECT_EQ(synth.Hooks().Calls(Op::SetUpProcessing), entry.mResult == 1 ? 1u : 0u);
        EXPECT_EQ(handler.GetRebufferizer().GetBlockSize(), entry.mEngineBlockSize);
        EXPECT_EQ(log.MessagesIn("process"), entry.mMessages);
    }
}

// Versions 2 and 3 keep the block size read at initialisation in the handler's information; from
// version 4 on the new size is kept and written back into the engine's own record.
TEST(PlugInHandlerProcessing, BlockSizeIsKeptAndWrittenBackFromVersion4)
{
    for (const char* name : {"testsynth_v3", "testsynth_v4"})
    {
        SCOPED_TRACE(name);
        SynthHandler synth(name);
        ASSERT_TRUE(synth.IsLoaded());
        PlugInHandler& handler = synth.Make(0.0f);
        synth.Hooks().mBlockSizeAnswer = 128;

        ASSERT_EQ(handler.SetUpProcessing(ProcessSetup{kSampleRate}), 1);

        const bool v4 = std::string_view(name) == "testsynth_v4";
        EXPECT_EQ(handler.GetRebufferizer().GetBlockSize(), 128u);
        EXPECT_EQ(handler.GetInfo().mBlockSize, v4 ? 128u : 64u);
        const auto* record = static_cast<const Info_V2*>(handler.GetProcessor()->GetInfo());
        EXPECT_EQ(record->mBlockSize, v4 ? 128u : 64u);
    }
}

// Plug-in hosts declare their largest block as a fixed size but may send shorter ones: such a block
// is processed (not silenced), the handler says so once, and the fixed declaration ends.
TEST(PlugInHandlerProcessing, AShorterBlockThanTheFixedSizeIsStillProcessed)
{
    SynthHandler synth("testsynth_v9");
    ASSERT_TRUE(synth.IsLoaded());
    PlugInHandler& handler = synth.Make(kSampleRate);
    RealtimeLogCapture log({"process"});
    HostRecord host(2, 2, 1);
    ASSERT_TRUE(handler.SetHostBlockSize(512, true));

    host.StartBlock(512);
    EXPECT_EQ(handler.Process(host.Data()), 1);
    EXPECT_EQ(synth.Hooks().Calls(Op::BeginBlock), 8u);

    host.StartBlock(256);
    EXPECT_EQ(handler.Process(host.Data()), 1);
    EXPECT_EQ(synth.Hooks().Calls(Op::BeginBlock), 12u);
    host.StartBlock(100);
    EXPECT_EQ(handler.Process(host.Data()), 1);
    EXPECT_FALSE(handler.GetRebufferizer().IsHostBlockFixed());
    EXPECT_THAT(log.Lines(), IsEmpty()) << "the audio thread logs through the real-time log";
    log.Drain();
    EXPECT_THAT(log.MessagesIn("process"),
                ElementsAre("Host block of 256 samples differs from the fixed size 512: processing with one "
                            "engine block of lag from now on"));

    // A fixed size must lie below 4,096: 4,095 is taken, 4,096 is refused and clears the one before.
    EXPECT_TRUE(handler.SetHostBlockSize(4095, true));
    EXPECT_FALSE(handler.SetHostBlockSize(4096, true));
    EXPECT_FALSE(handler.GetRebufferizer().IsHostBlockFixed());
}

// A parameter packet with id -1 is logged and skipped; the other packets still reach the engine.
TEST(PlugInHandlerProcessing, ParameterIdMinusOneIsSkipped)
{
    SynthHandler synth("testsynth_v9");
    ASSERT_TRUE(synth.IsLoaded());
    PlugInHandler& handler = synth.Make(kSampleRate);
    RealtimeLogCapture log({"process"});
    HostRecord host(2, 2, 1);
    host.StartBlock(64);
    host.AddParam(kVolume, 0, 0.25f);
    host.AddParam(kUnusedParamId, 0, 0.5f);
    host.AddParam(kCutoff, 0, 1000.0f);
    synth.Hooks().mTraceEnabled = true;

    ASSERT_EQ(handler.Process(host.Data()), 1);
    log.Drain();

    std::vector<std::pair<uint32_t, float>> sets;
    for (size_t i = 0; i < synth.Hooks().mTraceSize.load(); ++i)
        if (synth.Hooks().mTrace[i].mOp == Op::SetParameterValue)
            sets.emplace_back(synth.Hooks().mTrace[i].mId, synth.Hooks().mTrace[i].mValue);
    EXPECT_THAT(sets,
                ElementsAre(std::pair<uint32_t, float>{kVolume, 0.25f}, std::pair<uint32_t, float>{kCutoff, 1000.0f}));
    EXPECT_THAT(log.MessagesIn("process"), ElementsAre("Trying to send param id -1 to engine"));
}

// One engine block runs as: parameters, then their end, then MIDI, then the block operation of the
// engine's version, then its output parameters are collected.
TEST(PlugInHandlerProcessing, AnEngineBlockCallsTheEngineInOrder)
{
    SynthHandler synth("testsynth_v6");
    ASSERT_TRUE(synth.IsLoaded());
    PlugInHandler& handler = synth.Make(kSampleRate);
    HostRecord host(2, 2, 1);
    host.StartBlock(64);
    host.AddParam(kVolume, 0, 0.5f);
    host.AddNoteOn(60, 10);
    synth.Hooks().mTraceEnabled = true;

    ASSERT_EQ(handler.Process(host.Data()), 1);

    EXPECT_THAT(TracedOps(synth.Hooks()),
                ElementsAre(Op::BeginBlock, Op::SetParameterValue, Op::ParametersDone, Op::ProcessMidiEvent,
                            Op::ProcessBlockV6, Op::GetOutputParameters, Op::GetOutputMessages, Op::GetMidiOutput));
    EXPECT_EQ(synth.Hooks().mWrongBlockOperation.load(), 0u);
}

// An engine that reports 1,030 MIDI events: 1,024 reach the host and 6 are counted as lost. The
// same for output parameters beyond 4,096.
TEST(PlugInHandlerProcessing, OutputsBeyondCapacityAreCountedAsLost)
{
    SynthHandler synth("testsynth_v9");
    ASSERT_TRUE(synth.IsLoaded());
    synth.Hooks().mConfig.mMidiOutputBurst = 1030;
    synth.Hooks().mConfig.mOutputParamBurst = 4100; // plus the voice count: 4,101
    PlugInHandler& handler = synth.Make(kSampleRate);
    ASSERT_TRUE(handler.SetHostBlockSize(64, true)); // no lag: outputs come back in the same call
    RealtimeLogCapture log({""});
    HostRecord host(2, 2, 1);
    host.StartBlock(64);

    ASSERT_EQ(handler.Process(host.Data()), 1);
    log.Drain();

    EXPECT_EQ(host.Data().mMidiOut.mCount, 1024u);
    EXPECT_EQ(host.Data().mParamsOut.mCount, 4096u);
    EXPECT_THAT(log.MessagesIn(""),
                ElementsAre("Failed to push parameters from engine, queue is full. 5 packets lost.",
                            "Failed to push Midi Output from engine, queue is full. 6 packets lost."));
}

// With an identifier offset of 300, ids below 300 never reach the engine, the rest arrive without
// the offset, and everything the engine reports comes back with it.
TEST(PlugInHandlerProcessing, IdentifierOffsetIsTakenOffInAndAddedOut)
{
    SynthHandler synth("testsynth_v9");
    ASSERT_TRUE(synth.IsLoaded());
    synth.Hooks().mConfig.mOutputParamBurst = 1; // reports Cutoff, engine id 2
    PlugInHandler& handler = synth.Make(kSampleRate, 300);
    ASSERT_TRUE(handler.SetHostBlockSize(64, true));
    HostRecord host(2, 2, 1);
    host.StartBlock(64);
    host.AddParam(5, 0, 0.9f); // below the offset
    host.AddParam(300 + kCutoff, 0, 440.0f);
    const uint8_t routing[kRoutingSize] = {1, 2, 3};
    host.AddMessage(299, routing, kRoutingSize);
    host.AddMessage(300 + kRouting, routing, kRoutingSize);
    synth.Hooks().mTraceEnabled = true;

    ASSERT_EQ(handler.Process(host.Data()), 1);

    std::vector<uint32_t> ids;
    for (size_t i = 0; i < synth.Hooks().mTraceSize.load(); ++i)
        if (synth.Hooks().mTrace[i].mOp == Op::SetParameterValue || synth.Hooks().mTrace[i].mOp == Op::SetParameterData)
            ids.push_back(synth.Hooks().mTrace[i].mId);
    EXPECT_THAT(ids, ElementsAre(kRouting, kCutoff));

    std::vector<uint32_t> outputIds;
    for (uint32_t i = 0; i < host.Data().mParamsOut.mCount; ++i)
        outputIds.push_back(host.Data().mParamsOut.mPackets[i].mParamId);
    EXPECT_THAT(outputIds, ElementsAre(300 + kVoiceCount, 302));
    ASSERT_EQ(host.Data().mMessagesOut.mCount, 1u);
    EXPECT_EQ(host.Data().mMessagesOut.mPackets[0].mParamId, 300 + kRouting);
    EXPECT_EQ(std::memcmp(host.Data().mMessagesOut.mPackets[0].mData, routing, kRoutingSize), 0);
}

#if defined(__SSE__)
// Each engine block runs in the default environment with denormals flushed to zero; the caller's
// environment, rounding mode included, is back afterwards.
TEST(PlugInHandlerProcessing, DenormalsAreFlushedInsideEngineBlocksOnly)
{
    SynthHandler synth("testsynth_v9");
    ASSERT_TRUE(synth.IsLoaded());
    PlugInHandler& handler = synth.Make(kSampleRate);
    HostRecord host(2, 2, 1);
    host.StartBlock(64);
    const unsigned saved = _mm_getcsr();
    const unsigned callers = 0x1F80u | 0x6000u; // exceptions masked, rounding toward zero, no flushing
    _mm_setcsr(callers);

    const int32_t result = handler.Process(host.Data());
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);

    ASSERT_EQ(result, 1);
    const unsigned inside = synth.Hooks().mLastBlockFpControl.load();
    EXPECT_EQ(inside & 0x8040u, 0x8040u) << std::hex << inside << ": flush-to-zero and denormals-are-zero";
    EXPECT_EQ(inside & 0x6000u, 0u) << std::hex << inside << ": rounding to nearest";
    EXPECT_EQ(after & ~0x3Fu, callers) << std::hex << after; // the exception flags are sticky status
}
#endif

// Only engines of version 7 and later are asked whether they still load; the end of a load is
// logged with its duration and reported to the performance manager.
TEST(PlugInHandlerProcessing, AsyncLoadIsPolledFromVersion7)
{
    {
        SynthHandler synth("testsynth_v6");
        ASSERT_TRUE(synth.IsLoaded());
        synth.Hooks().mConfig.mAsyncLoadSteps = 3;
        PlugInHandler& handler = synth.Make(kSampleRate);
        EXPECT_FALSE(handler.PollAsyncLoad());
        EXPECT_EQ(synth.Hooks().Calls(Op::IsAsyncLoading), 0u);
    }
    SynthHandler synth("testsynth_v7");
    ASSERT_TRUE(synth.IsLoaded());
    synth.Hooks().mConfig.mAsyncLoadSteps = 2;
    RecordingPerformanceManager performance;
    PlugInHandler& handler = synth.Make(kSampleRate, 0, &performance);
    RealtimeLogCapture log({"timing"});

    EXPECT_TRUE(handler.PollAsyncLoad());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    static_cast<IProcessor_V4*>(handler.GetProcessor())->AsyncLoadStep();
    EXPECT_TRUE(handler.PollAsyncLoad());
    static_cast<IProcessor_V4*>(handler.GetProcessor())->AsyncLoadStep();
    EXPECT_FALSE(handler.PollAsyncLoad());
    EXPECT_FALSE(handler.PollAsyncLoad());
    log.Drain();

    const auto measures = performance.Measures();
    ASSERT_EQ(measures.size(), 1u);
    EXPECT_EQ(measures[0].mLabel, "TestSynth: async load duration");
    EXPECT_EQ(measures[0].mUnit, "ms");
    EXPECT_GE(measures[0].mValue, 5);
    EXPECT_THAT(log.MessagesIn("timing"),
                ElementsAre("TestSynth: async load duration: " + std::to_string(measures[0].mValue) + " ms."));
}

struct ProbeLagCase
{
    const char* mName;
    const char* mLibrary;
    uint32_t mBlockSize;
    uint32_t mHostBlock;
    bool mFixed;
    uint32_t mLag;
};

// The probe engine shows the lag sample-exactly: one engine block, none when the host promises
// whole multiples of it; a note-on sounds at its own sample plus the lag.
TEST(PlugInHandlerProcessing, TheProbeEngineShowsTheLag)
{
    const ProbeLagCase cases[] = {
        {"128 under 128", "testsynth_v9", 128, 128, false, 128},
        {"128 under fixed 128", "testsynth_v9", 128, 128, true, 0},
        {"64 under fixed 256", "testsynth_v4", 64, 256, true, 0},
        {"256 under 64", "testsynth_v2", 256, 64, false, 256},
        {"100 under 37", "testsynth_v3", 100, 37, false, 100},
    };
    for (const ProbeLagCase& entry : cases)
    {
        SCOPED_TRACE(entry.mName);
        SynthHandler synth(entry.mLibrary);
        ASSERT_TRUE(synth.IsLoaded());
        synth.Hooks().mConfig.mBlockSize = entry.mBlockSize;
        synth.Hooks().mConfig.mInputChannels = 0;
        PlugInHandler& handler = synth.Make(kSampleRate);
        ASSERT_TRUE(handler.SetHostBlockSize(entry.mHostBlock, entry.mFixed));
        HostRecord host(0, 2, 1);
        std::vector<float> impulses;
        std::vector<float> index;
        std::vector<uint32_t> runs;
        const uint32_t noteAt = 3 * entry.mHostBlock / 2 + 1;
        for (uint32_t block = 0; block < 12; ++block)
        {
            host.StartBlock(entry.mHostBlock);
            if (block == 0)
                host.AddParam(kProbe, 0, 1.0f);
            if (noteAt / entry.mHostBlock == block)
                host.AddNoteOn(60, static_cast<int32_t>(noteAt % entry.mHostBlock));
            const uint64_t before = synth.Hooks().Calls(Op::BeginBlock);
            ASSERT_EQ(handler.Process(host.Data()), 1);
            runs.push_back(static_cast<uint32_t>(synth.Hooks().Calls(Op::BeginBlock) - before));
            impulses.insert(impulses.end(), host.Output(0).begin(), host.Output(0).begin() + entry.mHostBlock);
            index.insert(index.end(), host.Output(1).begin(), host.Output(1).begin() + entry.mHostBlock);
        }
        for (size_t t = entry.mLag; t < index.size(); ++t)
            ASSERT_EQ(index[t], static_cast<float>(t - entry.mLag)) << t;
        for (size_t t = 0; t < impulses.size(); ++t)
            ASSERT_EQ(impulses[t], t == noteAt + entry.mLag ? 1.0f : 0.0f) << t;
        if (entry.mBlockSize == 256 && entry.mHostBlock == 64)
        {
            EXPECT_THAT(runs, ElementsAre(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1));
        }
    }
}

TEST(PlugInHandlerProcessing, NothingRunsBeforeInitialisation)
{
    RealtimeLogCapture log({"init"});
    PlugInHandler handler("TestSynth", 13, nullptr, nullptr);
    HostRecord host(2, 2, 1);
    host.StartBlock(64);

    EXPECT_EQ(handler.SetUpProcessing(ProcessSetup{kSampleRate}), 0);
    EXPECT_EQ(handler.Process(host.Data()), 0);
    EXPECT_FALSE(handler.PollAsyncLoad());
    EXPECT_THAT(log.MessagesIn("init"), ElementsAre("PlugInHandler : audio engine not yet initialized"));
}

// What an engine logs from inside its block goes through the real-time log, like every line of
// the audio thread.
TEST(PlugInHandlerProcessing, EngineLinesFromTheAudioThreadWaitForTheDrain)
{
    SynthHandler synth("testsynth_v9");
    ASSERT_TRUE(synth.IsLoaded());
    synth.Hooks().mConfig.mLogInBlock = true;
    PlugInHandler& handler = synth.Make(kSampleRate);
    RealtimeLogCapture log({"external"});
    HostRecord host(2, 2, 1);
    host.StartBlock(128);

    ASSERT_EQ(handler.Process(host.Data()), 1);
    EXPECT_THAT(log.Lines(), IsEmpty());
    log.Drain();

    EXPECT_THAT(log.MessagesIn("external"), ElementsAre("TestSynth: block", "TestSynth: block"));
    EXPECT_THAT(log.Lines()[0], ::testing::HasSubstr("| warning |"));
}

// Reset silences what the engine produced before it and starts a new engine block.
TEST(PlugInHandlerProcessing, ResetSilencesThePendingOutput)
{
    SynthHandler synth("testsynth_v9");
    ASSERT_TRUE(synth.IsLoaded());
    synth.Hooks().mConfig.mInputChannels = 0;
    PlugInHandler& handler = synth.Make(kSampleRate);
    HostRecord host(0, 2, 1);
    host.StartBlock(100);
    host.AddParam(kProbe, 0, 1.0f);
    ASSERT_EQ(handler.Process(host.Data()), 1);
    host.StartBlock(100);
    ASSERT_EQ(handler.Process(host.Data()), 1); // engine block 0 (samples 0..63) now waits in the output

    handler.Reset();
    EXPECT_EQ(handler.GetRebufferizer().GetFill(), 0u);
    host.StartBlock(64);
    ASSERT_EQ(handler.Process(host.Data()), 1);
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(host.Output(1)[i], 0.0f) << i;
}

// Dumps land in the log folder, are written as text up to the first zero byte, and never replace
// each other; on a real-time thread they are refused.
TEST(PlugInHandlerProcessing, DumpsGoToTheLogFolderAndNeverToARealtimeThread)
{
    const fs::path folder = PlugInHandler::GetDumpFolder();
    EXPECT_EQ(folder.filename(), "Logs");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    RealtimeLogCapture log({"external"});
    PlugInHandler handler("Engine", 13, nullptr, nullptr);
    const char first[] = "first dump\0ignored";
    const char second[] = "second";

    handler.DumpDataToFile(first, sizeof(first));
    handler.DumpDataToFile(second, 3);
    {
        RealtimeThreadScope realtime;
        handler.DumpDataToFile(second, sizeof(second));
    }
    log.Drain();

    std::vector<std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        EXPECT_EQ(entry.path().extension(), ".dumplog");
        EXPECT_EQ(entry.path().filename().string().find(' '), std::string::npos);
        std::ifstream file(entry.path());
        contents.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    EXPECT_THAT(contents, ::testing::UnorderedElementsAre("first dump", "sec"));
    const std::vector<std::string> messages = log.MessagesIn("external");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_THAT(messages[0], ::testing::StartsWith("Dump data in file " + folder.string() + "/"));
    EXPECT_EQ(messages[2], "Dump data refused on a real-time thread");
    fs::remove_all(folder, ignored);
}
