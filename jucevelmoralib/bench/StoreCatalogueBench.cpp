// The store's catalogue update of 2,000 packs (30 presets, 2 genres and 1 demo song each): into empty
// catalogue tables, and again with every hash unchanged. The baseline, x_PackRowsOnly, writes the same
// pack rows with one plain bound INSERT per pack in one transaction, in the same run.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/Store/CatalogueSource.h"
#include "jucevelmoralib/src/core/Store/CatalogueUpdate.h"

#include "basictools/CLog.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;

constexpr int kPacks = 2000;

std::vector<PresetPackInfo> MakePacks()
{
    std::vector<PresetPackInfo> packs;
    for (int i = 1; i <= kPacks; ++i)
    {
        PresetPackInfo pack;
        pack.product_id = i;
        pack.name = "Pack " + std::to_string(i);
        pack.price = "$19";
        pack.base_price = i % 5 == 0 ? "$29" : "$19";
        pack.preset_count = 30;
        pack.icons_folder = "pack" + std::to_string(i);
        pack.baseline = "A baseline of pack " + std::to_string(i);
        pack.description = std::string(400, 'd');
        pack.sound_designer = "Designer " + std::to_string(i % 40);
        pack.parents = {{i % 7, "Bundle " + std::to_string(i % 7)}};
        for (int p = 0; p < 30; ++p)
            pack.preset_names.push_back(pack.name + " preset " + std::to_string(p));
        pack.preview_preset_names = {pack.preset_names[0], pack.preset_names[1]};
        pack.genres = {{"Genre " + std::to_string(i % 10), {"Sub " + std::to_string(i % 50)}},
                       {"Genre " + std::to_string((i + 3) % 10), {"Sub " + std::to_string((i + 3) % 50 + 50)}}};
        pack.issued_on = boost::gregorian::date(2020, 1 + i % 12, 1 + i % 28);
        pack.demo_songs = {{"Song", "song.mp3", "", "https://example.invalid/" + std::to_string(i)}};
        pack.hash = ComputePackHash(pack);
        packs.push_back(std::move(pack));
    }
    return packs;
}

struct Bench
{
    Bench()
    {
        CLog::GetInstance().SetConsoleOutput(false);
        fs::create_directories(mFolder);
        mBrowser = std::make_unique<PresetBrowserController>((mFolder / "db.db3").string(), nullptr,
                                                             std::vector<std::string>{"Tessary V2"});
        mBrowser->Initialize(false, false, false);
    }
    ~Bench()
    {
        mBrowser.reset();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }
    Database& Db() { return mBrowser->GetModel()->GetDatabase(); }
    void Empty()
    {
        Db().execute("DELETE FROM Purchasable_Packs; DELETE FROM Purchasable_Packs_Preview; DELETE FROM "
                     "Purchasable_Packs_Presets; DELETE FROM Purchasable_Packs_SubGenres; DELETE FROM "
                     "Purchasable_Packs_DemoSongs; DELETE FROM Demo_Songs; DELETE FROM SubGenres; DELETE FROM Genres;");
    }

    fs::path mFolder = fs::temp_directory_path() / ("storecataloguebench-" + std::to_string(getpid()));
    std::unique_ptr<PresetBrowserController> mBrowser;
    std::vector<PresetPackInfo> mPacks = MakePacks();
};

Bench& Shared()
{
    static Bench bench;
    return bench;
}

void BM_UpdateCatalogueFirst(benchmark::State& ioState)
{
    Bench& bench = Shared();
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        bench.Empty();
        ioState.ResumeTiming();
        UpdateCatalogue(bench.Db(), 13, bench.mPacks);
    }
}
BENCHMARK(BM_UpdateCatalogueFirst)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UpdateCatalogueUnchanged(benchmark::State& ioState)
{
    Bench& bench = Shared();
    bench.Empty();
    UpdateCatalogue(bench.Db(), 13, bench.mPacks);
    for (auto _ : ioState)
        UpdateCatalogue(bench.Db(), 13, bench.mPacks);
}
BENCHMARK(BM_UpdateCatalogueUnchanged)->Unit(benchmark::kMillisecond)->Iterations(20);

void x_PackRowsOnly(benchmark::State& ioState)
{
    Bench& bench = Shared();
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        bench.Empty();
        ioState.ResumeTiming();
        ScopedTransaction transaction(bench.Db());
        for (const PresetPackInfo& pack : bench.mPacks)
            bench.Db().execute("INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description, "
                               "price, base_price, hash) VALUES (?, 13, ?, ?, ?, ?, ?, ?)",
                               {pack.product_id, pack.name, pack.baseline, pack.description, pack.price,
                                pack.base_price, *pack.hash});
        transaction.Commit();
    }
}
BENCHMARK(x_PackRowsOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
