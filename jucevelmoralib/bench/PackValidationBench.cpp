// The validation of one pack of 1,000, 2,000 and 4,000 generated presets through the sound-designer
// controller (file look-up, read, every rule), against reading the same files alone: the validation
// grows as the reading does, linearly. Run with HOME and XDG_DATA_HOME in a temporary folder: the
// presets are written into the per-user presets folder.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/tools/SoundDesign/SoundDesignerModeController.h"

#include "basictools/CLog.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;

struct Library
{
    explicit Library(int inPresets) : mPack("Bench Pack " + std::to_string(inPresets))
    {
        CLog::GetInstance().SetConsoleOutput(false);
        auto browser = std::make_unique<PresetBrowserController>(
            (fs::temp_directory_path() /
             ("packvalidationbench-" + std::to_string(getpid()) + "-" + std::to_string(inPresets) + ".db3"))
                .string(),
            &mManager, std::vector<std::string>{"Tessary V2"});
        mBrowser = browser.get();
        mManager.SetPresetBrowserController(std::move(browser));
        mBrowser->Initialize(false, false, false);
        for (int i = 0; i < inPresets; ++i)
        {
            PresetData preset;
            preset.mId = PresetDataId("Preset " + std::to_string(i), mPack, 0);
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
            fs::remove_all(GetPresetsFolder() + "/" + GetInstrumentNameFromKey(13, true) + "/" + side + "/" + mPack, error);
    }

    std::string mPack;
    IPresetManager mManager;
    PresetBrowserController* mBrowser = nullptr;
    std::vector<std::string> mPaths;
};

Library& GetLibrary(int inPresets)
{
    static std::map<int, std::unique_ptr<Library>> libraries;
    std::unique_ptr<Library>& library = libraries[inPresets];
    if (library == nullptr)
        library = std::make_unique<Library>(inPresets);
    return *library;
}

void ValidatePack(benchmark::State& ioState)
{
    Library& library = GetLibrary(static_cast<int>(ioState.range(0)));
    SoundDesignManager::SoundDesignerModeController controller(library.mManager, 13);
    controller.SetSpellChecker(nullptr);
    controller.SetScope(false, false, library.mPack);
    for (auto _ : ioState)
    {
        controller.ValidatePack();
        benchmark::DoNotOptimize(controller.GetIssues().GetEntries().size());
    }
}
BENCHMARK(ValidatePack)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

void x_ReadFiles(benchmark::State& ioState)
{
    Library& library = GetLibrary(static_cast<int>(ioState.range(0)));
    for (auto _ : ioState)
        for (const std::string& path : library.mPaths)
        {
            PresetData preset;
            benchmark::DoNotOptimize(ReadPresetFile(path, preset, kReadPresetUpgrade));
        }
}
BENCHMARK(x_ReadFiles)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
