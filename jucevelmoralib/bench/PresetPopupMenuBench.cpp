// The toolbar's drop-down list of presets built over a database of 10,000 presets in 30 types: the
// flat layout and the pack layout, rebuilt without showing. The baseline, x_QueryPresets, runs the
// browser's plain preset query over the same database in the same run.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/presets/Preset/PresetPopupMenu.h"

#include "jucevelmoralib/bench/BrowserBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Velmora::JuceVelmoraLib;

constexpr int kPresets = 10000;
constexpr int kTypes = 30;
constexpr int kBanks = 40;

struct Database : Velmora::Testing::BenchBrowser
{
    Database() : BenchBrowser("popupmenubench")
    {
        PresetBrowserModel& model = *mController->GetModel();
        model.UpsertInstrument(13);
        for (int index = 0; index < kPresets; ++index)
        {
            const std::string bank = "Bank " + std::to_string(index % kBanks);
            PresetDataId id("Preset " + std::to_string(index), bank, 0);
            id.mInstrumentKey = 13;
            id.mFactory = index % 2 == 0;
            id.mType = "Type " + std::to_string(index % kTypes);
            id.mSoundDesigner = "Designer";
            model.AddOrUpdatePreset(id, (mFolder / bank / id.mName).string(), 0);
        }
        mManager.mCurrentPresetId.mInstrumentKey = 13;
    }
};

Database& Shared()
{
    static Database database;
    return database;
}

void BuildList(benchmark::State& ioState)
{
    Database& database = Shared();
    PresetPopupMenu menu(database.mManager, 2, true);
    const int layout = static_cast<int>(ioState.range(0));
    for (auto _ : ioState)
        benchmark::DoNotOptimize(menu.ShowPopupMenu(layout, false));
    ioState.counters["rows"] = static_cast<double>(menu.mRows.size());
}

void x_QueryPresets(benchmark::State& ioState)
{
    Database& database = Shared();
    for (auto _ : ioState)
    {
        database.mController->filterPresetList(true, false);
        benchmark::DoNotOptimize(database.mController->GetModel()->mResultRows.size());
    }
}

BENCHMARK(x_QueryPresets)->Unit(benchmark::kMillisecond);
// 1: the flat list; 0: the packs above it.
BENCHMARK(BuildList)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
