// The audio path's costs: the engine handler against calling the engine directly, and the
// rebufferizer per sample against copying the same bytes with memcpy.

#include "VelmoraProcessor/PlugInHandler.h"
#include "VelmoraProcessor/Rebufferizer.h"
#include "basictools/CLog.h"
#include "basictools/DynamicLibrary.h"
#include "basictools/platform/HostInfo.h"
#include "testengine/TestSynthHooks.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Velmora::Processor;
using Velmora::WrapperLib::PlugInHandler;
using Velmora::WrapperLib::Rebufferizer;

namespace
{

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
    {
        engine.BeginBlock();
        engine.ParametersDone();
        benchmark::DoNotOptimize(engine.ProcessBlockV8(&block.mData));
        ParameterPacket* parameters = nullptr;
        MessagePacket* messages = nullptr;
        MIDIPacket* events = nullptr;
        uint32_t count = 0;
        engine.GetOutputParameters(&parameters, &count);
        engine.GetOutputMessages(&messages, &count);
        engine.GetMidiOutput(&events, &count);
    }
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
    ->ArgsProduct({{1, 7, 64, 100, 256, 512, 4095}, {16, 64, 128, 256}, {0}})
    ->ArgsProduct({{64, 512}, {64, 256}, {100}});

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
BENCHMARK(MemcpyPerSample)->Arg(1)->Arg(7)->Arg(64)->Arg(100)->Arg(256)->Arg(512)->Arg(4095);

} // namespace
