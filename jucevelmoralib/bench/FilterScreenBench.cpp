// One recompute of each filter screen's curve at 1,000 pixels: the response over the 2,000-point grid,
// then the curve strip and the fill polygon. Automation redraws the curve every frame.

#include "jucevelmoralib/src/declarative/graphics/OpenGLGraphicalUtility.h"
#include "jucevelmoralib/src/widgets/filterScreen/FilterResponses.h"
#include "jucevelmoralib/src/widgets/filterScreen/IFilterScreen.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace Velmora::JuceVelmoraLib;
using Formula = std::function<void(const std::vector<float>&, std::vector<float>&)>;

void Recompute(benchmark::State& ioState, const Formula& inFormula)
{
    constexpr size_t kPoints = 2000;
    std::vector<float> grid(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
        grid[i] = std::exp2((1.30103f + static_cast<float>(i) / kPoints * 3.0f) * 3.321928f);
    std::vector<float> levels(kPoints);
    std::vector<juce::Point<float>> points(kPoints);
    std::vector<float> strip;
    std::vector<float> fill;
    for (auto _ : ioState)
    {
        std::fill(levels.begin(), levels.end(), 0.0f);
        inFormula(grid, levels);
        for (size_t i = 0; i < kPoints; ++i)
            points[i] = {static_cast<float>(i), std::clamp((levels[i] + 80.0f) / 140.0f, 0.0f, 1.0f) * 200.0f};
        OpenGLGraphicalUtility::PolylineToBandVertices(points, strip, 4.0f);
        BuildFillUnderCurve(points, 2000.0f, fill);
        benchmark::DoNotOptimize(strip.data());
        benchmark::DoNotOptimize(fill.data());
    }
}

using namespace FilterResponse;

BENCHMARK_CAPTURE(Recompute, MultiMode24, [](const auto& inF, auto& ioL) { MultiMode(inF, ioL, 1000.0f, 2.0f, 2, 0, 1); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, AllPass36, [](const auto& inF, auto& ioL) { MultiMode(inF, ioL, 1000.0f, 2.0f, 16, 4, 2); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, Formant, [](const auto& inF, auto& ioL) { Formant(inF, ioL, 1.0f, 1.0f, 2.5f); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, Phaser, [](const auto& inF, auto& ioL) { Phaser(inF, ioL, 1000.0f, 8); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, Comb, [](const auto& inF, auto& ioL) { Comb(inF, ioL, 440.0f, 0.7f, false); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, StateVariable,
                  [](const auto& inF, auto& ioL) { StateVariable(inF, ioL, 1000.0f, 0.5f, false, 0.3f); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, Surgeon, [](const auto& inF, auto& ioL) { Surgeon(inF, ioL, 1000.0f, 3, 100.0f); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, ClusterFivePeaks,
                  [](const auto& inF, auto& ioL) { Cluster(inF, ioL, 1000.0f, 4.0f, 1, 1.0f, 5); })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Recompute, TwoPole, [](const auto& inF, auto& ioL) { TwoPole(inF, ioL, 1000.0f, 2.0f, 0); })
    ->Unit(benchmark::kMicrosecond);

} // namespace
