// A filter tile given 1,000 names and laid out as a flowing row: the items' texts, looks and the flow
// layout. Goal under 16 ms. Run by hand in a Release tree.

#include "jucevelmoralib/src/presets/PresetBrowser/SimpleFilledComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace {

using namespace Velmora;

std::vector<std::string> Names(const std::string& inPrefix)
{
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back(inPrefix + std::to_string(i));
    return names;
}

void SetNamesAndFlow(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI gui;
    JuceVelmoraLib::SimpleFilledComponent::SFilledComponentData data;
    data.mItemHeight = 20;
    data.mPadding = 2;
    JuceVelmoraLib::SimpleFilledComponent tile("Flow Tile", data);
    tile.setBounds(0, 0, 400, 20);
    tile.SetBuilt(true);
    // Two lists taken in turn, so every pass changes every item's text.
    const std::vector<std::string> first = Names("Preset style ");
    const std::vector<std::string> second = Names("Another name ");
    bool useFirst = true;
    tile.SetNames(second, 0, true);
    for (auto _ : ioState)
    {
        tile.SetNames(useFirst ? first : second, 0, true);
        useFirst = !useFirst;
        benchmark::DoNotOptimize(tile.getHeight());
    }
}

} // namespace

BENCHMARK(SetNamesAndFlow)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);
