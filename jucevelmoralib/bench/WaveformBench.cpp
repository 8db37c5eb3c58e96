// A 10-minute stereo 48 kHz file read once into a multi-sample memory (the read with its min/max
// overview, and the overview alone), then the column reductions of both waveform viewers at 1,000
// pixels: the whole sample, and ten zoomed windows.

#include "jucevelmoralib/src/core/Samples/SampleOverview.h"
#include "jucevelmoralib/src/widgets/waveform/MultiSampleMemory.h"
#include "jucevelmoralib/src/widgets/waveform/SampleViewers.h"
#include "jucevelmoralib/src/widgets/waveform/SampleWaveformViewer.h"

#include "jucevelmoralib/tests/declarative/ParameterTestSupport.h"

#include "basictools/CLog.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;

constexpr int kRate = 48000;
constexpr int64_t kFrames = int64_t{600} * kRate;
constexpr uint32_t kPathId = 1;

// The zoomed windows: (visible fraction, start), from 1/2 down to 1/1024 of the sample.
const std::vector<std::pair<double, double>>& Windows()
{
    static const std::vector<std::pair<double, double>> sWindows = []
    {
        std::vector<std::pair<double, double>> windows;
        double width = 0.5;
        for (int i = 0; i < 10; ++i, width /= 2.0)
            windows.emplace_back(width, 0.37 * (1.0 - width));
        return windows;
    }();
    return sWindows;
}

struct Sample
{
    Sample()
    {
        CLog::GetInstance().SetConsoleOutput(false);
        path = (std::filesystem::temp_directory_path() / "velmora-waveform-bench.wav").string();
        const SndfileLibrary& library = SndfileLibrary::GetInstance();
        Sndfile::SF_INFO info;
        info.samplerate = kRate;
        info.channels = 2;
        info.format = Sndfile::SF_FORMAT_WAV | Sndfile::SF_FORMAT_PCM_16;
        Sndfile::SNDFILE* file = library.sf_open(path.c_str(), Sndfile::SFM_WRITE, &info);
        std::vector<float> block(2 * 4800);
        uint32_t noise = 1;
        for (int64_t written = 0; written < kFrames; written += 4800)
        {
            for (size_t i = 0; i < block.size(); ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                block[i] = static_cast<float>(static_cast<int32_t>(noise >> 8) - (1 << 23)) /
                           static_cast<float>(1 << 23) * 0.8f;
            }
            library.sf_writef_float(file, block.data(), 4800);
        }
        library.sf_close(file);
        generator.mParams[kPathId] = {"path", {}, 0.0f, 0.0f, 512};
        generator.mParams[kPathId].mData.assign(path.begin(), path.end());
    }
    ~Sample() { std::filesystem::remove(path); }

    std::unique_ptr<MultiSampleMemory> Load() const
    {
        MultiSampleMemory::Settings settings;
        settings.mName = "bench";
        settings.mMaxDurationMs = 0;
        settings.mSamplePathIds = {kPathId};
        settings.mAllParamIds = {kPathId};
        auto memory = std::make_unique<MultiSampleMemory>(&generator, settings, nullptr);
        memory->OnParamChanged(kPathId);
        return memory;
    }

    std::string path;
    mutable Testing::FakeParameterGenerator generator;
};

Sample& TheSample()
{
    static Sample sSample;
    return sSample;
}

MultiSampleMemory& TheMemory()
{
    static const std::unique_ptr<MultiSampleMemory> sMemory = TheSample().Load();
    return *sMemory;
}

void BM_ReadWithOverview(benchmark::State& ioState)
{
    for (auto _ : ioState)
    {
        auto memory = TheSample().Load();
        benchmark::DoNotOptimize(memory->GetSampleData(0)->mFrameCount);
    }
}
BENCHMARK(BM_ReadWithOverview)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverviewOnly(benchmark::State& ioState)
{
    const SampleData& data = *TheMemory().GetSampleData(0);
    for (auto _ : ioState)
    {
        MinMaxOverview first;
        MinMaxOverview second;
        first.Build(data.mFirst.data(), data.mFirst.size());
        second.Build(data.mSecond.data(), data.mSecond.size());
        benchmark::DoNotOptimize(first.GetLevelCount());
    }
}
BENCHMARK(BM_OverviewOnly)->Unit(benchmark::kMillisecond);

template <class Viewer> void ViewerRebuilds(benchmark::State& ioState, bool inZoomed)
{
    Viewer viewer("V", &TheMemory(), 0);
    viewer.setBounds(0, 0, 1000, 100);
    for (auto _ : ioState)
    {
        if (!inZoomed)
        {
            viewer.NewZoom(1.0, 0.0);
            viewer.RebuildColumns();
            continue;
        }
        for (const auto& [width, start] : Windows())
        {
            viewer.NewZoom(width, start);
            viewer.RebuildColumns();
        }
    }
}

void BM_SampleViewerFull(benchmark::State& ioState)
{
    ViewerRebuilds<SampleViewer>(ioState, false);
}
void BM_SampleViewerTenZoomed(benchmark::State& ioState)
{
    ViewerRebuilds<SampleViewer>(ioState, true);
}
void BM_DiscreteViewerFull(benchmark::State& ioState)
{
    ViewerRebuilds<DiscreteSampleViewer>(ioState, false);
}
void BM_DiscreteViewerTenZoomed(benchmark::State& ioState)
{
    ViewerRebuilds<DiscreteSampleViewer>(ioState, true);
}
BENCHMARK(BM_SampleViewerFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleViewerTenZoomed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscreteViewerFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscreteViewerTenZoomed)->Unit(benchmark::kMillisecond);

// The same first column pass as a plain scan of every frame, for comparison.
void BM_DirectScanFull(benchmark::State& ioState)
{
    const SampleData& data = *TheMemory().GetSampleData(0);
    for (auto _ : ioState)
    {
        const size_t step = data.mFirst.size() / 1000;
        float sum = 0.0f;
        for (size_t c = 0; c < 1000; ++c)
        {
            sum += MinMaxOverview::Scan(data.mFirst.data(), c * step, (c + 1) * step).second;
            sum += MinMaxOverview::Scan(data.mSecond.data(), c * step, (c + 1) * step).second;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DirectScanFull)->Unit(benchmark::kMillisecond);

// The waveform viewer reads the file itself (its second channel) and builds its geometry.
void WaveformViewerRebuilds(benchmark::State& ioState, bool inZoomed)
{
    SampleWaveformViewer viewer("W", &TheSample().generator, kPathId);
    viewer.setBounds(0, 0, 1000, 100);
    viewer.UpdateFromParam(kPathId);
    viewer.timerCallback(0);
    for (auto _ : ioState)
    {
        if (!inZoomed)
        {
            viewer.NewZoom(1.0, 0.0);
            viewer.BuildWaveformGeometry();
            continue;
        }
        for (const auto& [width, start] : Windows())
        {
            viewer.NewZoom(width, start);
            viewer.BuildWaveformGeometry();
        }
    }
    viewer.stopTimer(1);
}
void BM_WaveformViewerFull(benchmark::State& ioState)
{
    WaveformViewerRebuilds(ioState, false);
}
void BM_WaveformViewerTenZoomed(benchmark::State& ioState)
{
    WaveformViewerRebuilds(ioState, true);
}
BENCHMARK(BM_WaveformViewerFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaveformViewerTenZoomed)->Unit(benchmark::kMillisecond);

} // namespace
