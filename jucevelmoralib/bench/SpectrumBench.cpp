// One spectrum frame at 60 frames a second of a 48 kHz stream: 800 new samples pulled from the
// stream record into a 1,024-sample window analysed onto 1,024 display points.

#include "jucevelmoralib/src/widgets/spectrum/SpectrumAnalysis.h"

#include "wrapperlib/src/Params/FeedbackStream.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace Velmora;

void SpectrumFrame(benchmark::State& ioState)
{
    JuceVelmoraLib::SpectrumSettings settings;
    settings.mWindowSizeSamples = 1024;
    settings.mMinFrequency = 20.0f;
    settings.mMaxFrequency = 20000.0f;
    JuceVelmoraLib::SpectrumAnalysis analysis(settings);
    analysis.SetNumPoints(1024);
    analysis.SetSampleRate(48000.0f);
    WrapperLib::FeedbackStream stream;
    stream.SetRate(48000.0f);
    const std::array<WrapperLib::FeedbackStream*, 1> streams{&stream};
    std::vector<float> block(800);
    double phase = 0.0;
    for (auto _ : ioState)
    {
        for (float& sample : block)
        {
            sample = static_cast<float>(0.5 * std::sin(phase));
            phase += 2.0 * M_PI * 1000.0 / 48000.0;
        }
        stream.Push(block.data(), block.size());
        benchmark::DoNotOptimize(analysis.PullAndAnalyse(streams));
        benchmark::DoNotOptimize(analysis.GetCurveDb(0).data());
    }
}
BENCHMARK(SpectrumFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
