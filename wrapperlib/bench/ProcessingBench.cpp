// The audio path's costs: the engine handler against calling the engine directly, the
// rebufferizer per sample and the output guard per block against copying the same bytes with memcpy.

#include "VST3/SafetyClip.h"
#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/Rebufferizer.h"
#include "basictools/CLog.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/platform/HostInfo.h"
#include "testengine/TestSynthHooks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora::Processor;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::Rebufferizer;

namespace {

constexpr float kSampleRate = 48000.0f;
constexpr uint32_t kMaxSamples = 4096;

// Channel buffers and a process record pointing at them.
struct Record
{
    Record(uint32_t inInputs, uint32_t inOutputs, uint32_t inFeedback)
        : mChannels(inInputs + inOutputs + inFeedback, std::vector<float>(kMaxSamples, 0.25f))
    {
        for (auto& channel : mChannels)
            mPointers.push_back(channel.data());
        mData.mInputs = inInputs > 0 ? mPointers.data() : nullptr;
        mData.mNumInputs = inInputs;
        mData.mOutputs = mPointers.data() + inInputs;
        mData.mNumOutputs = inOutputs;
        mData.mFeedbackStreams = mPointers.data() + inInputs + inOutputs;
        mData.mNumFeedbackStreams = inFeedback;
        mData.mTransportV3.mSampleRate = kSampleRate;
    }

    std::vector<std::vector<float>> mChannels;
    std::vector<float*> mPointers;
    ProcessDataWithBuffers mData;
};

// The version 9 test synth, loaded once.
struct Synth
{
    Synth()
    {
        const std::string path =
            std::string(VELMORA_TEST_ENGINE_DIR) + "/libtestsynth_v9" + std::string(Velmora::kSharedLibrarySuffix);
        if (!mLibrary.Load(path))
            return;
        auto* hooks = mLibrary.GetFunctionAs<Velmora::TestEngine::GetHooksFunction>(Velmora::TestEngine::kHooksExport);
        mHooks = hooks != nullptr ? hooks() : nullptr;
        if (mHooks != nullptr)
            mHooks->mConfig.mObserveCalls = false;
        auto* factory = mLibrary.GetFunctionAs<GetFactoryFunction>(kProcessorFactoryExport);
        mFactory.reset(factory != nullptr ? factory() : nullptr);
    }

    Velmora::DynamicLibrary mLibrary;
    Velmora::TestEngine::Hooks* mHooks = nullptr;
    FactoryPtr mFactory;
};

Synth& TheSynth()
{
    static Synth synth;
    return synth;
}

// PlugInHandler::Process at host blocks of 64 samples, over engine blocks of range(0) samples.
void HandlerProcess(benchmark::State& ioState)
{
    Synth& synth = TheSynth();
    if (synth.mFactory == nullptr)
        return ioState.SkipWithError("the test synth library is not built");
    CLog::GetInstance().SetEnabled(false);
    synth.mHooks->mConfig.mBlockSize = static_cast<uint32_t>(ioState.range(0));
    PlugInHandler handler("TestSynth", 13, synth.mFactory.get(), nullptr);
    handler.Initialize(false);
    handler.SetUpProcessing(ProcessSetup{kSampleRate});
    Record host(2, 2, 1);
    host.mData.mNumSamples = 64;
    for (auto _ : ioState)
    {
        host.mData.mMidiOut.mCount = 0;
        host.mData.mParamsOut.mCount = 0;
        benchmark::DoNotOptimize(handler.Process(host.mData));
    }
    ioState.SetItemsProcessed(ioState.iterations() * 64);
    CLog::GetInstance().SetEnabled(true);
}
BENCHMARK(HandlerProcess)->Arg(64)->Arg(128);

// One engine block called directly, as the handler calls it, with the outputs taken.
void RunEngineBlock(IProcessor_V4& ioEngine, ProcessDataWithBuffers& ioBlock)
{
    ioEngine.BeginBlock();
    ioEngine.ParametersDone();
    benchmark::DoNotOptimize(ioEngine.ProcessBlockV8(&ioBlock));
    ParameterPacket* parameters = nullptr;
    MessagePacket* messages = nullptr;
    MIDIPacket* events = nullptr;
    uint32_t count = 0;
    ioEngine.GetOutputParameters(&parameters, &count);
    ioEngine.GetOutputMessages(&messages, &count);
    ioEngine.GetMidiOutput(&events, &count);
}

// One host block of an engine driven directly: its engine block, then the question any host of an
// engine that may load in the background asks it once per block (the test synth's version does).
void RunDirectHostBlock(IProcessor_V4& ioEngine, ProcessDataWithBuffers& ioBlock)
{
    RunEngineBlock(ioEngine, ioBlock);
    benchmark::DoNotOptimize(ioEngine.IsAsyncLoading());
}

// The same engine called directly for each 64-sample block, as the handler does for one engine block.
void EngineDirect(benchmark::State& ioState)
{
    Synth& synth = TheSynth();
    if (synth.mFactory == nullptr)
        return ioState.SkipWithError("the test synth library is not built");
    synth.mHooks->mConfig.mBlockSize = 64;
    ProcessorPtr processor(synth.mFactory->CreateProcessor());
    auto& engine = static_cast<IProcessor_V4&>(*processor);
    engine.Init(nullptr);
    engine.SetSampleRate(kSampleRate);
    const ProcessSetup setup{kSampleRate};
    engine.SetUpProcessing(&setup);
    Record block(2, 2, 1);
    block.mData.mNumSamples = 64;
    for (auto _ : ioState)
        RunEngineBlock(engine, block.mData);
    engine.Terminate();
    ioState.SetItemsProcessed(ioState.iterations() * 64);
}
BENCHMARK(EngineDirect);

int32_t NoEngine(void*, ProcessDataWithBuffers&)
{
    return 1;
}

float NoValue(void*, uint32_t)
{
    return 0.0f;
}

// Time per sample of the rebufferizer alone (no-op engine; 2 inputs, 2 outputs, 1 feedback
// stream), for host block range(0) and engine block range(1); range(2) parameters with 8 points
// each per host block.
void RebufferizerPerSample(benchmark::State& ioState)
{
    const auto hostBlock = static_cast<uint32_t>(ioState.range(0));
    Info_V6 info;
    info.mParameterNumber = 1;
    info.mInputChannelNumber = 2;
    info.mOutputChannelNumber = 2;
    info.mFeedbackStreamNumber = 1;
    info.mBlockSize = static_cast<uint32_t>(ioState.range(1));
    info.mVersion = 9;
    Rebufferizer rebufferizer;
    rebufferizer.Init(info, 0);
    Record host(2, 2, 1);
    host.mData.mNumSamples = hostBlock;
    const auto parameters = static_cast<uint32_t>(ioState.range(2));
    for (uint32_t id = 0; id < parameters; ++id)
        for (uint32_t point = 0; point < 8; ++point)
            host.mData.mParamsIn.mPackets[host.mData.mParamsIn.mCount++] =
                ParameterPacket{id, static_cast<int32_t>(point * hostBlock / 8), static_cast<float>(point) / 8.0f};
    for (auto _ : ioState)
        benchmark::DoNotOptimize(rebufferizer.Process(host.mData, nullptr, &NoValue, nullptr, &NoEngine));
    ioState.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(hostBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(RebufferizerPerSample)
    ->ArgsProduct({{1, 7, 32, 64, 100, 256, 512, 4095}, {16, 64, 128, 256}, {0}})
    ->ArgsProduct({{64, 512}, {64, 256}, {100}});

// One host block of range(0) samples over a 64-sample engine block, that size declared as the host's
// fixed one (range(1) 1: no lag, the engine writing the host's outputs) or not (0: one engine block
// of lag), with slot 0's channels (4 inputs, 2 outputs, 1 feedback stream) and the no-op engine: the
// rebufferizer's time per host block.
void RebufferizerDeclaredBlock(benchmark::State& ioState)
{
    const auto hostBlock = static_cast<uint32_t>(ioState.range(0));
    Info_V6 info;
    info.mParameterNumber = 1;
    info.mInputChannelNumber = 4;
    info.mOutputChannelNumber = 2;
    info.mFeedbackStreamNumber = 1;
    info.mBlockSize = 64;
    info.mVersion = 9;
    Rebufferizer rebufferizer;
    rebufferizer.Init(info, 0);
    rebufferizer.SetHostBlockSize(hostBlock, ioState.range(1) == 1);
    Record host(4, 2, 1);
    host.mData.mNumSamples = hostBlock;
    for (auto _ : ioState)
        benchmark::DoNotOptimize(rebufferizer.Process(host.mData, nullptr, &NoValue, nullptr, &NoEngine));
}
BENCHMARK(RebufferizerDeclaredBlock)->ArgsProduct({{64, 512}, {0, 1}});

// The bytes the rebufferizer moves per host block (2 inputs in, 2 outputs and 1 feedback stream
// out: 20 bytes a sample), with memcpy.
void MemcpyPerSample(benchmark::State& ioState)
{
    const auto hostBlock = static_cast<size_t>(ioState.range(0));
    std::vector<std::vector<float>> from(5, std::vector<float>(kMaxSamples, 0.5f));
    std::vector<std::vector<float>> to(5, std::vector<float>(kMaxSamples));
    for (auto _ : ioState)
    {
        for (size_t channel = 0; channel < 5; ++channel)
            std::memcpy(to[channel].data(), from[channel].data(), hostBlock * sizeof(float));
        benchmark::ClobberMemory();
    }
    ioState.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(hostBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(MemcpyPerSample)->Arg(1)->Arg(7)->Arg(32)->Arg(64)->Arg(100)->Arg(256)->Arg(512)->Arg(4095);

// The plug-in's output guard over a playing instance's stereo host block of range(0) samples, all
// under the knee as a mix nearly always is (range(1) 0), against copying the same two channels once
// (range(1) 1, the baseline of the same run).
void SafetyClipBlock(benchmark::State& ioState)
{
    const auto samples = static_cast<int32_t>(ioState.range(0));
    const bool baseline = ioState.range(1) == 1;
    std::array<std::vector<float>, 2> channels;
    std::array<std::vector<float>, 2> copies;
    for (size_t channel = 0; channel < channels.size(); ++channel)
    {
        channels[channel].resize(static_cast<size_t>(samples));
        copies[channel].resize(static_cast<size_t>(samples));
        for (int32_t i = 0; i < samples; ++i)
            channels[channel][static_cast<size_t>(i)] =
                0.8f * std::sin(0.05f * static_cast<float>(i + 7 * static_cast<int32_t>(channel)));
    }
    for (auto _ : ioState)
    {
        for (size_t channel = 0; channel < channels.size(); ++channel)
        {
            if (baseline)
                std::memcpy(copies[channel].data(), channels[channel].data(),
                            static_cast<size_t>(samples) * sizeof(float));
            else
                benchmark::DoNotOptimize(
                    Velmora::WrapperLib::SafetyClip::ApplyToChannel(channels[channel].data(), samples));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SafetyClipBlock)->ArgsProduct({{64, 512}, {0, 1}});

} // namespace

// --- the whole audio path ---------------------------------------------------------------------

#include "VelmoraProcessor/MixerTestSupport.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include <alloca.h>
#include <time.h>

namespace {

using Velmora::Testing::MixerHost;
using Velmora::WrapperLib::EngineTransitionRecord;

// Three slots over the test synth (slot 0's engines take four inputs), every engine playing 8 voices.
// Its engines keep no count of the calls made into them, as the directly called ones.
MixerHost& TheMixerHost()
{
    static MixerHost host(
        []
        {
            Velmora::Testing::BridgeOptions options = Velmora::Testing::ThreeSlotOptions();
            options.mConfigure = [configure = options.mConfigure](Velmora::TestEngine::Config& ioConfig)
            {
                configure(ioConfig);
                ioConfig.mObserveCalls = false;
            };
            return options;
        }(),
        kSampleRate);
    return host;
}

void PlayEightNotes(MixerHost& ioHost)
{
    ioHost.Host().Start(64);
    for (int16_t note = 0; note < 8; ++note)
        ioHost.Host().Input().AddNoteOn(0, static_cast<int16_t>(48 + 3 * note), 0.7f, note);
    ioHost.Block(64);
    ioHost.Host().Start(64);
    // What a sender thread would have sent by now: the queues of a playing instance stand empty.
    ioHost.mMidiOut.TakeNotes();
    ioHost.mMidiOut.TakeParameters();
}

// The same engines called directly, each for the 64-sample engine blocks of a host block.
struct DirectEngines
{
    explicit DirectEngines(size_t inCount) : mBlock(4, 2, 1)
    {
        Synth& synth = TheSynth();
        for (size_t i = 0; i < inCount; ++i)
        {
            mEngines.emplace_back(synth.mFactory->CreateProcessor());
            auto& engine = static_cast<IProcessor_V4&>(*mEngines.back());
            engine.Init(nullptr);
            engine.SetSampleRate(kSampleRate);
            const ProcessSetup setup{kSampleRate};
            engine.SetUpProcessing(&setup);
            for (uint8_t note = 0; note < 8; ++note)
                engine.ProcessMidiEvent(MIDIPacket{0x90, static_cast<uint8_t>(48 + 3 * note), 90, 0, note, 3});
        }
        mBlock.mData.mNumSamples = 64;
    }
    ~DirectEngines()
    {
        for (auto& engine : mEngines)
            engine->Terminate();
    }
    void Block()
    {
        for (auto& processor : mEngines)
            for (int32_t block = 0; block < mEngineBlocks; ++block)
                RunDirectHostBlock(static_cast<IProcessor_V4&>(*processor), mBlock.mData);
    }
    std::vector<ProcessorPtr> mEngines;
    Record mBlock;
    int32_t mEngineBlocks = 1; // per host block
};

// Time per block over inBlocks runs: wall clock, and the calling thread's processor time (which a
// loaded machine's preemption does not inflate).
struct BlockTime
{
    double mWall = 0.0;
    double mCpu = 0.0;
};

double ThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

template <class Run> BlockTime TimePerBlock(Run&& inRun, int inBlocks)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuNanoseconds();
    for (int block = 0; block < inBlocks; ++block)
        inRun();
    const double cpu = ThreadCpuNanoseconds() - cpuStart;
    const auto wall = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
    return {static_cast<double>(wall.count()) / inBlocks, cpu / inBlocks};
}

// Slot 0 alone (inEngines 1) or slots 0 to 2, each with the synth's engine bound.
void UseSlots(MixerHost& ioHost, size_t inEngines)
{
    auto& manager = ioHost.Manager();
    if (inEngines == 1)
    {
        manager.GetSlots()[1].Clear();
        manager.GetSlots()[2].Clear();
        return;
    }
    for (uint32_t slot = 1; slot < 3; ++slot)
        if (!manager.GetSlots()[slot].HasEngine())
        {
            manager.PutProcessorInstanceInSlot(manager.GetSlots()[slot], 0, Velmora::Testing::kMainKey);
            manager.BindSlotParameters(manager.GetSlots()[slot], ioHost.mController.GetSlotContext(slot));
        }
}

// inRun with the stack inBytes deeper than here. Out of line, so that the space goes when it returns.
template <class Run> [[gnu::noinline]] void RunDeeper(size_t inBytes, Run&& inRun)
{
    void* below = alloca(inBytes);
    benchmark::DoNotOptimize(below);
    inRun();
}

// 2,000 blocks of each per iteration, taken in turns of 50 blocks (which of the two goes first
// alternates): the summed times of both. Each iteration runs both with the stack at another of ten
// depths: the engines' frames and the records on the stack then meet the buffers they write at ten
// distances modulo 4,096, where the first-level cache takes a load for one of an earlier store (one
// placement made the direct calls 2 % slower than the others, and which one a process got moved with
// the size of its environment). Also printed, in the thread's processor time:
// fastest_whole_over_direct, the fastest iteration of each, which a busy neighbour on a shared
// machine can only slow (the sums carry every slowed run); and paired_whole_over_direct, the median
// of the turns' ratios, each taken over some 2.5 ms, which a shared machine's drift between its
// faster and slower spells moves far less than the sums or the fastest runs.
template <class Whole, class Alone>
std::pair<BlockTime, BlockTime> TimeInTurn(benchmark::State& ioState, Whole&& inWhole, Alone&& inAlone)
{
    constexpr int kTurnBlocks = 50;
    constexpr int kTurns = 2000 / kTurnBlocks;
    BlockTime wholeTime;
    BlockTime directTime;
    double fastestWhole = std::numeric_limits<double>::infinity();
    double fastestDirect = std::numeric_limits<double>::infinity();
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(ioState.max_iterations) * kTurns);
    // One iteration's turns, summed into ioWhole and ioDirect.
    const auto runTurns = [&](BlockTime& ioWhole, BlockTime& ioDirect)
    {
        for (int turn = 0; turn < kTurns; ++turn)
        {
            BlockTime whole;
            BlockTime direct;
            if (turn % 2 == 0)
            {
                whole = TimePerBlock(inWhole, kTurnBlocks);
                direct = TimePerBlock(inAlone, kTurnBlocks);
            }
            else
            {
                direct = TimePerBlock(inAlone, kTurnBlocks);
                whole = TimePerBlock(inWhole, kTurnBlocks);
            }
            ioWhole = {ioWhole.mWall + whole.mWall / kTurns, ioWhole.mCpu + whole.mCpu / kTurns};
            ioDirect = {ioDirect.mWall + direct.mWall / kTurns, ioDirect.mCpu + direct.mCpu / kTurns};
            if (direct.mCpu > 0.0)
                ratios.push_back(whole.mCpu / direct.mCpu);
        }
    };
    uint32_t placement = 0;
    for (auto _ : ioState)
    {
        BlockTime wholeRun;
        BlockTime directRun;
        RunDeeper(64 + 400 * (placement++ % 10), [&] { runTurns(wholeRun, directRun); });
        wholeTime = {wholeTime.mWall + wholeRun.mWall, wholeTime.mCpu + wholeRun.mCpu};
        directTime = {directTime.mWall + directRun.mWall, directTime.mCpu + directRun.mCpu};
        fastestWhole = std::min(fastestWhole, wholeRun.mCpu);
        fastestDirect = std::min(fastestDirect, directRun.mCpu);
    }
    ioState.counters["fastest_whole_over_direct"] = fastestWhole / fastestDirect;
    if (!ratios.empty())
    {
        const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        ioState.counters["paired_whole_over_direct"] = *middle;
    }
    return {wholeTime, directTime};
}

// The host block the mixer is set up for: none declared (the engines lag one engine block, as after a
// host broke its block promise), or the host's block declared as its fixed block, as the plug-in
// declares a host's maximum block size (no lag). Restored to none when the run ends.
struct DeclaredHostBlock
{
    DeclaredHostBlock(MixerHost& ioHost, bool inDeclared, int32_t inHostBlock) : mHost(ioHost)
    {
        mHost.Mixer().SetUpProcessing(inDeclared ? std::optional<int32_t>(inHostBlock) : std::nullopt, kSampleRate);
    }
    ~DeclaredHostBlock() { mHost.Mixer().SetUpProcessing(std::nullopt, kSampleRate); }
    MixerHost& mHost;
};

// The mixer with the bridge, the handlers and their rebufferizers for host blocks of range(1) samples
// (64, 128 or 512: one, two or eight engine blocks), against the same number of engines called
// directly; range(0) engines: 1 (slot 0 alone), 3 (slots 0 to 2) or 4 (slots 0 to 2 and slot 0's
// outgoing engine in a play-both transition). Printed: whole / direct, in the thread's processor time
// (cpu_) and in wall time.
void WholePathAgainstDirectWith(benchmark::State& ioState, bool inDeclaredBlock)
{
    if (TheSynth().mFactory == nullptr)
        return ioState.SkipWithError("the test synth library is not built");
    CLog::GetInstance().SetEnabled(false);
    const auto engines = static_cast<size_t>(ioState.range(0));
    const auto hostBlock = static_cast<int32_t>(ioState.range(1));
    MixerHost& host = TheMixerHost();
    UseSlots(host, engines);
    const DeclaredHostBlock declared(host, inDeclaredBlock, hostBlock);
    // No transition left by an earlier run of four engines: its outgoing engine would play along.
    host.Transition() = EngineTransitionRecord();
    PlayEightNotes(host);
    if (engines == 4)
    {
        host.PrepareSecondEngine(0);
        host.StartTransition(0, EngineTransitionRecord::kPlayBoth);
        host.Transition().mState[0] = EngineTransitionRecord::kBothRun;
        PlayEightNotes(host);
        host.Transition().mHeldNoteCount = 16; // the outgoing engine keeps its notes: no fade
    }
    DirectEngines direct(engines);
    direct.mEngineBlocks = hostBlock / 64;
    const auto whole = [&] { host.Mixer().Process(host.Host().Data(), host.Transition()); };
    const auto alone = [&] { direct.Block(); };
    host.Host().Data().numSamples = hostBlock;
    const auto [wholeTime, directTime] = TimeInTurn(ioState, whole, alone);
    const auto iterations = static_cast<double>(ioState.iterations());
    ioState.counters["whole_ns_per_block"] = wholeTime.mWall / iterations;
    ioState.counters["direct_ns_per_block"] = directTime.mWall / iterations;
    ioState.counters["whole_over_direct"] = wholeTime.mWall / directTime.mWall;
    ioState.counters["cpu_whole_over_direct"] = wholeTime.mCpu / directTime.mCpu;
    CLog::GetInstance().SetEnabled(true);
}
void WholePathAgainstDirect(benchmark::State& ioState)
{
    WholePathAgainstDirectWith(ioState, false);
}
BENCHMARK(WholePathAgainstDirect)
    ->ArgsProduct({{1, 3, 4}, {64, 128, 512}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The same comparison with the very engines the mixer runs, called directly in turn with it: their
// voices, phases and memory are the same in both runs, so the ratio is the shell's alone (slots 0 to 2,
// range(0) engines as above: 1 or 3).
void WholePathAgainstItsEnginesWith(benchmark::State& ioState, bool inDeclaredBlock)
{
    if (TheSynth().mFactory == nullptr)
        return ioState.SkipWithError("the test synth library is not built");
    CLog::GetInstance().SetEnabled(false);
    const auto engines = static_cast<size_t>(ioState.range(0));
    MixerHost& host = TheMixerHost();
    auto& manager = host.Manager();
    UseSlots(host, engines);
    const DeclaredHostBlock declared(host, inDeclaredBlock, 64);
    host.Transition() = EngineTransitionRecord();
    PlayEightNotes(host);
    std::vector<IProcessor_V4*> processors;
    for (size_t slot = 0; slot < engines; ++slot)
        processors.push_back(&static_cast<IProcessor_V4&>(*manager.GetSlots()[slot].mHandler->GetProcessor()));
    Record block(4, 2, 1);
    block.mData.mNumSamples = 64;
    const auto whole = [&] { host.Mixer().Process(host.Host().Data(), host.Transition()); };
    const auto alone = [&]
    {
        for (IProcessor_V4* processor : processors)
            RunDirectHostBlock(*processor, block.mData);
    };
    host.Host().Data().numSamples = 64;
    const auto [wholeTime, directTime] = TimeInTurn(ioState, whole, alone);
    ioState.counters["whole_over_direct"] = wholeTime.mWall / directTime.mWall;
    ioState.counters["cpu_whole_over_direct"] = wholeTime.mCpu / directTime.mCpu;
    ioState.counters["cpu_shell_ns_per_block"] =
        (wholeTime.mCpu - directTime.mCpu) / static_cast<double>(ioState.iterations());
    CLog::GetInstance().SetEnabled(true);
}
void WholePathAgainstItsEngines(benchmark::State& ioState)
{
    WholePathAgainstItsEnginesWith(ioState, false);
}
BENCHMARK(WholePathAgainstItsEngines)->Arg(1)->Arg(3)->Iterations(20)->Unit(benchmark::kMillisecond);
// The runs with the host's block declared come after those without, which they would otherwise follow
// with the engines their set-up reset.
void WholePathAgainstDirectDeclaredBlock(benchmark::State& ioState)
{
    WholePathAgainstDirectWith(ioState, true);
}
BENCHMARK(WholePathAgainstDirectDeclaredBlock)
    ->ArgsProduct({{1, 3}, {64, 128, 512}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
void WholePathAgainstItsEnginesDeclaredBlock(benchmark::State& ioState)
{
    WholePathAgainstItsEnginesWith(ioState, true);
}
BENCHMARK(WholePathAgainstItsEnginesDeclaredBlock)->Arg(1)->Arg(3)->Iterations(20)->Unit(benchmark::kMillisecond);

// The hand-off to "Slot B" and back: one-sample blocks of three slots (the engines run only every
// 64th block), with job 2 on the worker against job 2 on the audio thread.
void SlotBHandOff(benchmark::State& ioState)
{
    if (TheSynth().mFactory == nullptr)
        return ioState.SkipWithError("the test synth library is not built");
    CLog::GetInstance().SetEnabled(false);
    MixerHost& host = TheMixerHost();
    host.Mixer().SetActive(true);
    host.Host().Start(1);
    host.Host().Data().numSamples = 1;
    double total = 0.0;
    double fastest = 1e12;
    const auto block = [&] { host.Mixer().Process(host.Host().Data(), host.Transition()); };
    for (auto _ : ioState)
    {
        host.Transition().mMultiThread = true;
        const double withWorker = TimePerBlock(block, 20000).mWall;
        host.Transition().mMultiThread = false;
        const double without = TimePerBlock(block, 20000).mWall;
        total += withWorker - without;
        fastest = std::min(fastest, withWorker - without);
    }
    host.Mixer().SetActive(false);
    ioState.counters["round_trip_ns"] = total / static_cast<double>(ioState.iterations());
    ioState.counters["round_trip_ns_best"] = fastest;
    CLog::GetInstance().SetEnabled(true);
}
BENCHMARK(SlotBHandOff)->Iterations(10)->Unit(benchmark::kMillisecond);

// The storage channels an engine block is given.
struct EngineChannels
{
    std::array<float*, 2> mInputs{};
    std::array<float*, 2> mOutputs{};
    float* mFeedback = nullptr;

    static int32_t Take(void* inChannels, ProcessDataWithBuffers& ioBlock)
    {
        auto& channels = *static_cast<EngineChannels*>(inChannels);
        channels.mInputs = {ioBlock.mInputs[0], ioBlock.mInputs[1]};
        channels.mOutputs = {ioBlock.mOutputs[0], ioBlock.mOutputs[1]};
        channels.mFeedback = ioBlock.mFeedbackStreams[0];
        return 1;
    }
};

// The median over inTurns turns of inFirst's time over inSecond's, each turn timing inBlocks runs of
// each in the thread's processor time, which of the two goes first alternating. A turn is short
// enough that a neighbour on a shared machine seldom lands in it, and the median leaves out those it
// does; the two share each turn's clock speed and cache.
template <class First, class Second>
double MedianRatioInTurns(First&& inFirst, Second&& inSecond, int inBlocks, int inTurns)
{
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(inTurns));
    for (int turn = 0; turn < inTurns; ++turn)
    {
        double first = 0.0;
        double second = 0.0;
        if (turn % 2 == 0)
        {
            first = TimePerBlock(inFirst, inBlocks).mCpu;
            second = TimePerBlock(inSecond, inBlocks).mCpu;
        }
        else
        {
            second = TimePerBlock(inSecond, inBlocks).mCpu;
            first = TimePerBlock(inFirst, inBlocks).mCpu;
        }
        if (second > 0.0)
            ratios.push_back(first / second);
    }
    if (ratios.empty())
        return 0.0;
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}

// The rebufferizer alone (no-op engine; 2 inputs, 2 outputs and 1 feedback stream) against memcpy
// of the same 20 bytes a sample, and what each automated parameter adds per engine block (100
// parameters with range(2) points each per host block), for host block range(0) and engine block
// range(1). With 8 points a host block, an engine block four host blocks long takes 32 points of each
// parameter; the case of 2 points a host block gives it the 8 of the others. Host blocks of 32 against
// the product's engine block of 64: two host blocks an engine block. Each iteration times both in
// 200 turns of 262,144 samples each (50 to 100 µs of copying), the median of whose ratios is the
// iteration's; a long stretch of one and then of the other put whatever the machine did meanwhile
// into the ratio, up to both sides of 1. The iterations place the host's channels at ten distances
// from the storage (Rig::PlaceHost). Printed: over_memcpy, the median of the iterations';
// over_memcpy_and_calls, the same against the copies with one call of the no-op engine an engine block;
// ns_per_block and memcpy_ns_per_block, the mean times of each; ns_per_param_per_block.
void RebufferizerAgainstMemcpy(benchmark::State& ioState)
{
    CLog::GetInstance().SetEnabled(false);
    const auto hostBlock = static_cast<uint32_t>(ioState.range(0));
    const auto engineBlock = static_cast<uint32_t>(ioState.range(1));
    const auto points = static_cast<uint32_t>(ioState.range(2));
    constexpr uint32_t kParameters = 100;
    struct Rig
    {
        Rig(uint32_t inHostBlock, uint32_t inEngineBlock, uint32_t inParameters, uint32_t inPoints) : mHost(2, 2, 1)
        {
            Info_V6 info;
            info.mParameterNumber = 1;
            info.mInputChannelNumber = 2;
            info.mOutputChannelNumber = 2;
            info.mFeedbackStreamNumber = 1;
            info.mBlockSize = inEngineBlock;
            info.mVersion = 9;
            mRebufferizer.Init(info, 0);
            mHost.mData.mNumSamples = inHostBlock;
            for (uint32_t id = 0; id < inParameters; ++id)
                for (uint32_t point = 0; point < inPoints; ++point)
                    mHost.mData.mParamsIn.mPackets[mHost.mData.mParamsIn.mCount++] =
                        ParameterPacket{id, static_cast<int32_t>(point * inHostBlock / inPoints),
                                        static_cast<float>(point) / static_cast<float>(inPoints)};
        }
        void Block()
        {
            benchmark::DoNotOptimize(mRebufferizer.Process(mHost.mData, nullptr, &NoValue, nullptr, &NoEngine));
        }
        // The host's channels moved to inDistance bytes past the storage's own, modulo 4,096: the
        // first-level cache tells a load from an earlier store by the low 12 bits of the address,
        // so a copy runs up to three times as long at some distances between its two buffers than
        // at others (the buffers' place on the heap, which moves with any build, decides it).
        void PlaceHost(uint32_t inDistance)
        {
            EngineChannels storage;
            while (storage.mInputs[0] == nullptr)
                benchmark::DoNotOptimize(
                    mRebufferizer.Process(mHost.mData, nullptr, &NoValue, &storage, &EngineChannels::Take));
            const std::array<float*, 5> own{storage.mInputs[0], storage.mInputs[1], storage.mOutputs[0],
                                            storage.mOutputs[1], storage.mFeedback};
            constexpr size_t kPage = 4096;
            constexpr size_t kRegion = kMaxSamples + kPage / sizeof(float);
            mPool.assign(own.size() * kRegion, 0.25f);
            for (size_t channel = 0; channel < own.size(); ++channel)
            {
                const auto base = reinterpret_cast<uintptr_t>(mPool.data() + channel * kRegion);
                const uintptr_t wanted = reinterpret_cast<uintptr_t>(own[channel]) + inDistance;
                const uintptr_t step = (wanted - base) % kPage;
                mHost.mPointers[channel] = reinterpret_cast<float*>(base + step);
            }
        }
        Rebufferizer mRebufferizer;
        Record mHost;
        std::vector<float> mPool;
    };
    Rig plain(hostBlock, engineBlock, 0, points);
    Rig automated(hostBlock, engineBlock, kParameters, points);
    // The same copies between the same buffers: the plain rig's host channels and the storage its
    // engine blocks take, found at its first engine block (the window a short block stays in, the
    // first of a stretch for a long one), with the positions moving through it as the
    // rebufferizer's do. Copies between other buffers took from 0.6 to 1.7 times as long, by where
    // the buffers lay against one another.
    EngineChannels storage;
    while (storage.mInputs[0] == nullptr)
        benchmark::DoNotOptimize(
            plain.mRebufferizer.Process(plain.mHost.mData, nullptr, &NoValue, &storage, &EngineChannels::Take));
    // A short block's chunks go through one engine block; a long one's stretches round a ring of
    // some 1,024 samples.
    const uint32_t cycle = hostBlock < 2 * engineBlock ? engineBlock : 1024;
    uint32_t position = 0;
    const auto copy = [&]
    {
        const size_t bytes = hostBlock * sizeof(float);
        const ProcessDataWithBuffers& host = plain.mHost.mData;
        const uint32_t at = position;
        for (size_t channel = 0; channel < 2; ++channel)
            std::memcpy(storage.mInputs[channel] + at, host.mInputs[channel], bytes);
        for (size_t channel = 0; channel < 2; ++channel)
            std::memcpy(host.mOutputs[channel], storage.mOutputs[channel] + at, bytes);
        std::memcpy(host.mFeedbackStreams[0], storage.mFeedback + at, bytes);
        position = (position + hostBlock) % cycle;
        benchmark::ClobberMemory();
    };
    // The same copies and the calls no rebufferizer can leave out: the no-op engine once for each engine
    // block, through a pointer the compiler cannot see through, on a record of its own.
    ProcessDataWithBuffers engineRecord;
    Rebufferizer::ProcessBlockFunction engine = &NoEngine;
    uint32_t gathered = 0;
    const auto copyAndCall = [&]
    {
        copy();
        for (gathered += hostBlock; gathered >= engineBlock; gathered -= engineBlock)
        {
            benchmark::DoNotOptimize(engine);
            benchmark::DoNotOptimize(engine(nullptr, engineRecord));
        }
    };
    const auto plainBlock = [&] { plain.Block(); };
    // Whole engine-block cycles of power-of-two host blocks.
    const int turnBlocks = static_cast<int>(std::max(8u, 262144u / hostBlock));
    constexpr int kTurns = 200;
    std::vector<double> ratios;
    std::vector<double> callRatios;
    double plainTime = 0.0;
    double copyTime = 0.0;
    double automatedTime = 0.0;
    // Each iteration at its own distance between the host's channels and the storage, spread over
    // the 4,096 that matter (the channels' own, a multiple of 4 bytes, are kept): the medians are
    // then the same from build to build, where one distance gave 1.0 in one build and 2.2 in another.
    uint32_t placement = 0;
    for (auto _ : ioState)
    {
        const uint32_t distance = 64 + 400 * (placement++ % 10);
        plain.PlaceHost(distance);
        automated.PlaceHost(distance);
        ratios.push_back(MedianRatioInTurns(plainBlock, copy, turnBlocks, kTurns));
        callRatios.push_back(MedianRatioInTurns(plainBlock, copyAndCall, turnBlocks, kTurns));
        plainTime += TimePerBlock(plainBlock, 2000).mCpu;
        copyTime += TimePerBlock(copy, 2000).mCpu;
        automatedTime += TimePerBlock([&] { automated.Block(); }, 2000).mCpu;
    }
    const auto iterations = static_cast<double>(ioState.iterations());
    ioState.counters["ns_per_block"] = plainTime / iterations;
    ioState.counters["memcpy_ns_per_block"] = copyTime / iterations;
    const double engineBlocksPerHostBlock = static_cast<double>(hostBlock) / static_cast<double>(engineBlock);
    std::sort(ratios.begin(), ratios.end());
    ioState.counters["over_memcpy"] = ratios[ratios.size() / 2];
    std::sort(callRatios.begin(), callRatios.end());
    ioState.counters["over_memcpy_and_calls"] = callRatios[callRatios.size() / 2];
    ioState.counters["ns_per_param_per_block"] = (automatedTime - plainTime) /
                                                 static_cast<double>(ioState.iterations()) / kParameters /
                                                 engineBlocksPerHostBlock;
    CLog::GetInstance().SetEnabled(true);
}
BENCHMARK(RebufferizerAgainstMemcpy)
    ->ArgsProduct({{64, 512}, {64, 256}, {8}})
    ->Args({64, 256, 2})
    ->Args({32, 64, 8})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The shell's own time per 64-sample block with nothing playing (the notes of earlier runs released
// and faded out; the last of the runs, which it leaves so): the mixer over slot 0 alone or slots 0 to
// 2 (range(0) 1 or 3) against the same engines called directly. Each iteration takes the fastest of
// 100 turns of 200 blocks of each, which a busy neighbour on a shared machine can only slow:
// shell_ns_per_block, the difference of the two fastest (the median over the iterations);
// whole_ns_per_block and direct_ns_per_block, the fastest of each.
void ShellPerBlock(benchmark::State& ioState)
{
    if (TheSynth().mFactory == nullptr)
        return ioState.SkipWithError("the test synth library is not built");
    CLog::GetInstance().SetEnabled(false);
    const auto engines = static_cast<size_t>(ioState.range(0));
    MixerHost& host = TheMixerHost();
    UseSlots(host, engines);
    host.Transition() = EngineTransitionRecord();
    host.Host().Start(64);
    for (int16_t note = 0; note < 8; ++note)
        host.Host().Input().AddNoteOff(0, static_cast<int16_t>(48 + 3 * note), 0.0f, note);
    host.Block(64);
    // Some 0.1 s: past the release.
    for (int block = 0; block < 100; ++block)
    {
        host.Host().Start(64);
        host.Block(64);
    }
    host.Host().Start(64);
    host.mMidiOut.TakeNotes();
    host.mMidiOut.TakeParameters();
    std::vector<IProcessor_V4*> processors;
    for (size_t slot = 0; slot < engines; ++slot)
        processors.push_back(&static_cast<IProcessor_V4&>(*host.Manager().GetSlots()[slot].mHandler->GetProcessor()));
    Record block(4, 2, 1);
    block.mData.mNumSamples = 64;
    host.Host().Data().numSamples = 64;
    const auto whole = [&] { host.Mixer().Process(host.Host().Data(), host.Transition()); };
    const auto alone = [&]
    {
        for (IProcessor_V4* processor : processors)
            RunDirectHostBlock(*processor, block.mData);
    };
    std::vector<double> shells;
    double fastestWhole = std::numeric_limits<double>::infinity();
    double fastestDirect = std::numeric_limits<double>::infinity();
    for (auto _ : ioState)
    {
        double wholeTurn = std::numeric_limits<double>::infinity();
        double directTurn = std::numeric_limits<double>::infinity();
        for (int turn = 0; turn < 100; ++turn)
        {
            wholeTurn = std::min(wholeTurn, TimePerBlock(whole, 200).mCpu);
            directTurn = std::min(directTurn, TimePerBlock(alone, 200).mCpu);
        }
        shells.push_back(wholeTurn - directTurn);
        fastestWhole = std::min(fastestWhole, wholeTurn);
        fastestDirect = std::min(fastestDirect, directTurn);
    }
    std::sort(shells.begin(), shells.end());
    ioState.counters["shell_ns_per_block"] = shells[shells.size() / 2];
    ioState.counters["whole_ns_per_block"] = fastestWhole;
    ioState.counters["direct_ns_per_block"] = fastestDirect;
    CLog::GetInstance().SetEnabled(true);
}
BENCHMARK(ShellPerBlock)->Arg(1)->Arg(3)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
