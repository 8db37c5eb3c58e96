// The validation of one pack of 2,000 generated presets through the sound-designer controller (file
// look-up, read, every rule), against reading the same files alone. Run with HOME and XDG_DATA_HOME
// in a temporary folder: the presets are written into the per-user presets folder.

#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/src/Preset/PresetFiles.h"
#include "jucevelmoralib/src/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/SoundDesign/SoundDesignerModeController.h"

#include "basictools/CLog.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;

constexpr int kPresets = 2000;
const std::string kPack = "Bench Pack";

struct Library
{
    Library()
    {
        CLog::GetInstance().SetConsoleOutput(false);
        auto browser = std::make_unique<PresetBrowserController>(
            (fs::temp_directory_path() / ("packvalidationbench-" + std::to_string(getpid()) + ".db3")).string(),
            &mManager, std::vector<std::string>{"Tessary V2"});
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mBrowser->Initialize(false, false, false);
        for (int i = 0; i < kPresets; ++i)
        {
            PresetData preset;
            preset.mId = PresetDataId("Preset " + std::to_string(i), kPack, 0);
            preset.mId.mInstrumentKey = 13;
            preset.mId.mFactory = i % 2 == 0;
            preset.mId.mType = i % 3 == 0 ? "Bass" : "Lead";
            preset.mId.mSoundDesigner = "Designer " + std::to_string(i % 40);
            preset.mId.mComment = i % 5 == 0 ? "short" : "A generated preset with a long enough comment.";
            preset.mId.mCharacteristics["Characteristics"] = {"Warm", i % 2 == 0 ? "Dark" : "Bright"};
            for (int p = 0; p < 200; ++p)
                preset.mFloatValues["Param " + std::to_string(p)] = static_cast<float>(p) / 200.0f;
            const std::string path = mBrowser->GetPresetFilePath(preset.mId);
            WritePresetFile(path, preset);
            mBrowser->GetModel()->AddOrUpdatePreset(preset.mId, path, 0);
            mPaths.push_back(path);
        }
    }
    ~Library()
    {
        std::error_code error;
        for (const char* side : {"Factory", "User"})
            fs::remove_all(GetPresetsFolder() + "/" + GetInstrumentNameFromKey(13, true) + "/" + side + "/" + kPack, error);
    }

    IPresetManager mManager;
    PresetBrowserController* mBrowser = nullptr;
    std::vector<std::string> mPaths;
};

Library& GetLibrary()
{
    static Library library;
    return library;
}

void ValidatePack(benchmark::State& ioState)
{
    Library& library = GetLibrary();
    SoundDesignManager::SoundDesignerModeController controller(library.mManager, 13);
    controller.SetSpellChecker(nullptr);
    controller.SetScope(false, false, kPack);
    for (auto _ : ioState)
    {
        controller.ValidatePack();
        benchmark::DoNotOptimize(controller.GetIssues().GetEntries().size());
    }
}
BENCHMARK(ValidatePack)->Unit(benchmark::kMillisecond)->Iterations(3);

void x_ReadFiles(benchmark::State& ioState)
{
    Library& library = GetLibrary();
    for (auto _ : ioState)
        for (const std::string& path : library.mPaths)
        {
            PresetData preset;
            benchmark::DoNotOptimize(ReadPresetFile(path, preset, kReadPresetUpgrade));
        }
}
BENCHMARK(x_ReadFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
