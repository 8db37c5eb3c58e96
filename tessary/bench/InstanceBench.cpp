// What a host waits for when it adds the instrument: the module entered, an instance created,
// initialised, set up and its first block processed. Each iteration enters and leaves the module,
// and leaving destroys its process-wide tables, so every iteration reads its descriptions again.

#include "basictools/DynamicLibrary.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{

constexpr char kInstrumentId[] = "VelmQorsTsy2Proc";
constexpr int32 kBlockSize = 256;

struct Module
{
    using EntryFunction = bool(void*);
    using ExitFunction = bool();
    using FactoryFunction = IPluginFactory*();

    Module()
    {
        // Another build's bundle may be compared with this one's in the same run.
        const char* other = std::getenv("VELMORA_BENCH_BUNDLE");
        if (!mLibrary.Load(other != nullptr ? other : VELMORA_TESSARY_BUNDLE, true))
            return;
        mEntry = mLibrary.GetFunctionAs<EntryFunction>("ModuleEntry");
        mExit = mLibrary.GetFunctionAs<ExitFunction>("ModuleExit");
        mGetFactory = mLibrary.GetFunctionAs<FactoryFunction>("GetPluginFactory");
    }
    bool IsOpen() const { return mEntry != nullptr && mExit != nullptr && mGetFactory != nullptr; }

    Velmora::DynamicLibrary mLibrary;
    EntryFunction* mEntry = nullptr;
    ExitFunction* mExit = nullptr;
    FactoryFunction* mGetFactory = nullptr;
};

// Stereo buffers for every audio bus of a direction.
struct Buses
{
    void Make(Vst::IComponent& inComponent, Vst::BusDirection inDirection)
    {
        const int32 count = inComponent.getBusCount(Vst::kAudio, inDirection);
        mBuffers.assign(static_cast<size_t>(count), {});
        mChannels.assign(static_cast<size_t>(count), {});
        for (int32 bus = 0; bus < count; ++bus)
        {
            Vst::BusInfo info{};
            inComponent.getBusInfo(Vst::kAudio, inDirection, bus, info);
            auto& channels = mChannels[static_cast<size_t>(bus)];
            channels.assign(static_cast<size_t>(info.channelCount), std::vector<float>(kBlockSize, 0.0f));
            mPointers.emplace_back();
            for (auto& channel : channels)
                mPointers.back().push_back(channel.data());
            auto& buffer = mBuffers[static_cast<size_t>(bus)];
            buffer.numChannels = info.channelCount;
            buffer.channelBuffers32 = mPointers.back().data();
        }
    }
    std::vector<Vst::AudioBusBuffers> mBuffers;
    std::vector<std::vector<std::vector<float>>> mChannels;
    std::vector<std::vector<float*>> mPointers;
};

void CreateInitialiseFirstBlock(benchmark::State& ioState)
{
    static Module sModule;
    if (!sModule.IsOpen())
    {
        ioState.SkipWithError("the bundle did not open");
        return;
    }
    double slowest = 0.0;
    for (auto _ : ioState)
    {
        const auto start = std::chrono::steady_clock::now();
        sModule.mEntry(sModule.mLibrary.GetHandle());
        IPluginFactory* factory = sModule.mGetFactory();
        void* object = nullptr;
        factory->createInstance(kInstrumentId, Vst::IComponent::iid, &object);
        auto* component = static_cast<Vst::IComponent*>(object);
        FUnknownPtr<Vst::IAudioProcessor> processor(component);
        if (component == nullptr || !processor || component->initialize(nullptr) != kResultOk)
        {
            ioState.SkipWithError("no instance");
            break;
        }
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlockSize, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        processor->setProcessing(true);
        Buses inputs;
        Buses outputs;
        inputs.Make(*component, Vst::kInput);
        outputs.Make(*component, Vst::kOutput);
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = kBlockSize;
        data.numInputs = static_cast<int32>(inputs.mBuffers.size());
        data.inputs = inputs.mBuffers.empty() ? nullptr : inputs.mBuffers.data();
        data.numOutputs = static_cast<int32>(outputs.mBuffers.size());
        data.outputs = outputs.mBuffers.empty() ? nullptr : outputs.mBuffers.data();
        if (processor->process(data) != kResultOk)
            ioState.SkipWithError("the first block failed");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, seconds);

        ioState.PauseTiming();
        processor->setProcessing(false);
        component->setActive(false);
        component->terminate();
        processor = nullptr;
        component->release();
        factory->release();
        sModule.mExit();
        ioState.ResumeTiming();
    }
    ioState.counters["slowest_ms"] = 1000.0 * slowest;
}
BENCHMARK(CreateInitialiseFirstBlock)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
