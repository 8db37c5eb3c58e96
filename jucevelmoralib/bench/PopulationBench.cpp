// The population of the preset database from 10,000 generated preset files: into an empty database,
// warm (nothing changed), with 1 % of the files touched and with 1 % deleted. The baseline,
// x_ReadIdentities, reads the same files' identities without any database, in the same run; the
// database file and its write-ahead log sizes after each run are the counters "db" and "wal".
// PopulateFactoryFolder is a product's first start: the factory content that VELMORA_FACTORY_PRESETS
// names (a bundle's "Contents/Resources/factory/preset": factory presets, tag files and playlist)
// installed into an empty presets folder, then populated into an empty database; both are timed.

#include "jucevelmoralib/src/core/Preset/FactoryContent.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;

constexpr int kPresets = 10000;
constexpr int kBanks = 50;

const fs::path& Folder()
{
    static const fs::path folder = fs::temp_directory_path() / ("populationbench-" + std::to_string(getpid()));
    return folder;
}

fs::path PresetPath(int inIndex)
{
    return Folder() / "Tessary V2" / (inIndex % 2 == 0 ? "Factory" : "User") /
           ("Bank " + std::to_string(inIndex % kBanks)) / ("Preset " + std::to_string(inIndex));
}

void WritePreset(int inIndex)
{
    PresetData preset;
    const fs::path path = PresetPath(inIndex);
    preset.mId = PresetDataId(path.filename().string(), path.parent_path().filename().string(), 0);
    preset.mId.mFactory = inIndex % 2 == 0;
    preset.mId.mInstrumentKey = 13;
    preset.mId.mType = inIndex % 3 == 0 ? "Bass" : "Lead";
    preset.mId.mSoundDesigner = "Designer " + std::to_string(inIndex % 40);
    preset.mId.mCharacteristics["Characteristics"] = {"Warm", inIndex % 2 == 0 ? "Dark" : "Bright"};
    WritePresetFile(path.string(), preset);
}

void MakeTree()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    CLog::GetInstance().SetConsoleOutput(false);
    fs::remove_all(Folder());
    for (int index = 0; index < kPresets; ++index)
        WritePreset(index);
}

std::string DatabasePath()
{
    return (Folder() / "db.db3").string();
}

void Populate(const std::string& inDatabase = DatabasePath())
{
    IPresetManager manager;
    PresetBrowserController controller(inDatabase, &manager, {"Tessary V2"});
    // Far ahead of any stamp the previous run left, so every run populates.
    controller.SetClock([] { return int64_t(4'000'000'000); });
    controller.Initialize(true, false, false);
}

void Sizes(benchmark::State& ioState)
{
    // A file that is not there (the log goes when the last connection closes) counts 0.
    const auto size = [](const std::string& inPath) {
        std::error_code error;
        const uintmax_t bytes = fs::file_size(inPath, error);
        return error ? 0.0 : static_cast<double>(bytes);
    };
    ioState.counters["db"] = size(DatabasePath());
    ioState.counters["wal"] = size(DatabasePath() + "-wal");
}

void RemoveDatabase()
{
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(DatabasePath() + suffix);
}

void x_ReadIdentities(benchmark::State& ioState)
{
    MakeTree();
    for (auto _ : ioState)
        for (int index = 0; index < kPresets; ++index)
        {
            PresetDataId id;
            benchmark::DoNotOptimize(ReadPresetId(PresetPath(index).string(), id, kReadPresetMatchPlace | kReadPresetUpgrade));
        }
}

void PopulateEmpty(benchmark::State& ioState)
{
    MakeTree();
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        RemoveDatabase();
        ioState.ResumeTiming();
        Populate();
    }
    Sizes(ioState);
}

void PopulateWarm(benchmark::State& ioState)
{
    MakeTree();
    Populate();
    for (auto _ : ioState)
        Populate();
    Sizes(ioState);
}

void PopulateOnePercentTouched(benchmark::State& ioState)
{
    MakeTree();
    Populate();
    int round = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        ++round;
        for (int index = 0; index < kPresets; index += 100)
            fs::last_write_time(PresetPath(index), fs::file_time_type::clock::now() - std::chrono::hours(round));
        ioState.ResumeTiming();
        Populate();
    }
    Sizes(ioState);
}

void PopulateOnePercentDeleted(benchmark::State& ioState)
{
    MakeTree();
    Populate();
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        for (int index = 1; index < kPresets; index += 100)
            fs::remove(PresetPath(index));
        ioState.ResumeTiming();
        Populate();
        ioState.PauseTiming();
        for (int index = 1; index < kPresets; index += 100)
            WritePreset(index);
        Populate();
        ioState.ResumeTiming();
    }
    Sizes(ioState);
}

void PopulateFactoryFolder(benchmark::State& ioState)
{
    const char* source = std::getenv("VELMORA_FACTORY_PRESETS");
    if (source == nullptr || !fs::is_directory(source))
    {
        ioState.SkipWithError("VELMORA_FACTORY_PRESETS names no presets folder");
        return;
    }
    CLog::GetInstance().SetConsoleOutput(false);
    const fs::path folder = fs::temp_directory_path() / ("factorybench-" + std::to_string(getpid()));
    const std::string database = (folder / "db.db3").string();
    int64_t presets = 0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        ioState.ResumeTiming();
        InstallFactoryContent(source, folder.string());
        Populate(database);
        ioState.PauseTiming();
        presets = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder / "Tessary V2" / "Factory"))
            presets += entry.is_regular_file() ? 1 : 0;
        ioState.ResumeTiming();
    }
    ioState.counters["presets"] = static_cast<double>(presets);
    fs::remove_all(folder);
}

} // namespace

BENCHMARK(PopulateFactoryFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(x_ReadIdentities)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(PopulateEmpty)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(PopulateWarm)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PopulateOnePercentTouched)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PopulateOnePercentDeleted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
