// The engine's cost at 48 kHz in 64-sample engine blocks with 16 voices sounding, as a share of
// one core's real time ("real_time_share", in percent of the thread's CPU time per second of
// sound), for unison 1 and unison 4. The default patch; the notes are held, so all 16 voices run.

#include "EngineParams.h"
#include "Processor.h"
#include "Synth.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

using namespace Velmora::Processor;
using namespace Velmora::TessaryEngine;

namespace {

constexpr double kRate = 48000.0;

void SixteenVoices(benchmark::State& ioState)
{
    const FactoryPtr factory(MakeFactory());
    const ProcessorPtr processor(factory->CreateProcessor());
    auto& engine = static_cast<IProcessor_V4&>(*processor);
    engine.Init(nullptr);
    engine.SetSampleRate(static_cast<float>(kRate));
    const auto unison = static_cast<int32_t>(ioState.range(0));
    engine.SetParameterValue(kUnisonVoices, static_cast<float>(unison - 1) / (kMaxUnison - 1));

    const auto record = std::make_unique<ProcessDataWithBuffers>();
    std::array<std::vector<float>, 2> outputs = {std::vector<float>(kEngineBlockSize),
                                                 std::vector<float>(kEngineBlockSize)};
    std::array<float*, 2> pointers = {outputs[0].data(), outputs[1].data()};
    std::vector<std::vector<float>> streams(kStreamCount, std::vector<float>(kEngineBlockSize));
    std::vector<float*> streamPointers;
    for (auto& stream : streams)
        streamPointers.push_back(stream.data());
    record->mOutputs = pointers.data();
    record->mNumOutputs = 2;
    record->mNumSamples = kEngineBlockSize;
    record->mFeedbackStreams = streamPointers.data();
    record->mNumFeedbackStreams = kStreamCount;

    const auto block = [&]
    {
        engine.BeginBlock();
        engine.ParametersDone();
        engine.ProcessBlockV8(record.get());
    };
    engine.BeginBlock();
    for (int n = 0; n < kMaxVoices; ++n)
        engine.ProcessMidiEvent(MIDIPacket{0x90, static_cast<uint8_t>(36 + 3 * n), 100, 0, 0, 3});
    engine.ProcessBlockV8(record.get());
    for (int i = 0; i < 750; ++i) // past the attacks and decays
        block();

    for (auto _ : ioState)
        block();

    float voices = 0.0f;
    engine.GetParameterValue(kVoiceCount, &voices);
    ioState.counters["voices"] = voices * kMaxVoices;
    // CPU time per block over the block's duration, in percent: an inverted rate of blocks, each
    // counting its duration over 100.
    ioState.counters["real_time_share"] =
        benchmark::Counter(kEngineBlockSize / (100.0 * kRate),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ioState.SetItemsProcessed(ioState.iterations() * kEngineBlockSize);
}

BENCHMARK(SixteenVoices)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
