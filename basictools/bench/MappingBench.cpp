#include "basictools/mapping/MappingDisplay.h"
#include "basictools/mapping/MappingFactory.h"
#include "basictools/mapping/TablePotardMapping.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

using namespace Velmora::MappingTools;

namespace {

// Positions spread over [0, 1] so that every branch of a curve is taken.
std::array<float, 256> Positions()
{
    std::array<float, 256> positions{};
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<float>((i * 97) % positions.size()) / static_cast<float>(positions.size() - 1);
    return positions;
}

void RunMapAndInverse(benchmark::State& ioState, const IPotardMapping& inCurve)
{
    const auto positions = Positions();
    size_t i = 0;
    for (auto _ : ioState)
    {
        const float y = inCurve.Map(positions[i++ & 255]);
        benchmark::DoNotOptimize(inCurve.InverseMap(y));
    }
}

void MapAndInverse(benchmark::State& ioState, int inType, float inOrder)
{
    const PotardMappingVariant mapping = CreatePotardMapping(inType, -1, 0.0f, 1.0f, inOrder, 0.3f);
    RunMapAndInverse(ioState, mapping.GetMapping());
}

void TableMapAndInverse(benchmark::State& ioState)
{
    std::vector<float> values(static_cast<size_t>(ioState.range(0)));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(i * i + i);
    const TablePotardMapping table(values);
    RunMapAndInverse(ioState, table);
}

void DisplayRoundTrip(benchmark::State& ioState)
{
    const PotardMappingVariant mapping = CreatePotardMapping(4, -1, 20.0f, 20000.0f, 6.0f, 0.5f);
    const auto positions = Positions();
    size_t i = 0;
    for (auto _ : ioState)
        benchmark::DoNotOptimize(MappedToNormalized(mapping, ToMapped(mapping, positions[i++ & 255])));
}

} // namespace

BENCHMARK_CAPTURE(MapAndInverse, linear, 1, 1.0f);
BENCHMARK_CAPTURE(MapAndInverse, poly, 2, 3.0f);
BENCHMARK_CAPTURE(MapAndInverse, invpoly, 3, 3.0f);
BENCHMARK_CAPTURE(MapAndInverse, exp, 4, 6.0f);
BENCHMARK_CAPTURE(MapAndInverse, bipolarexp, 5, 4.0f);
BENCHMARK_CAPTURE(MapAndInverse, bipolarpoly, 6, 2.0f);
BENCHMARK_CAPTURE(MapAndInverse, bipolarinvpow, 7, 2.0f);
BENCHMARK_CAPTURE(MapAndInverse, envtime, 9, 1.0f);
BENCHMARK_CAPTURE(MapAndInverse, mixertime, 10, 1.0f);
BENCHMARK_CAPTURE(MapAndInverse, meter, 11, 1.0f);
BENCHMARK_CAPTURE(MapAndInverse, harmonic, 12, 8.0f);
BENCHMARK_CAPTURE(MapAndInverse, reverse, 13, 1.0f);
BENCHMARK_CAPTURE(MapAndInverse, piecewise, 14, 1.0f);
BENCHMARK_CAPTURE(MapAndInverse, inverse, 15, 2.0f);
BENCHMARK_CAPTURE(MapAndInverse, semitone2freq, 16, 1.0f);
BENCHMARK(TableMapAndInverse)->Arg(3)->Arg(128);
BENCHMARK(DisplayRoundTrip);
