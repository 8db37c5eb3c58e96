#pragma once

// A preset browser controller over a fresh database in a folder of its own, removed at the end, for
// the benchmarks of the browser's views.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace Velmora::Testing {

struct BenchBrowser
{
    explicit BenchBrowser(const std::string& inFolderName)
        : mFolder(std::filesystem::temp_directory_path() / (inFolderName + "-" + std::to_string(getpid())))
    {
        CLog::GetInstance().SetConsoleOutput(false);
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        auto controller = std::make_unique<JuceVelmoraLib::PresetBrowserController>(
            (mFolder / "db.db3").string(), &mManager, std::vector<std::string>{"Tessary V2"});
        mController = controller.get();
        mManager.SetPresetBrowserController(std::move(controller));
        mController->Initialize(false, false, false);
    }
    ~BenchBrowser()
    {
        mManager.SetPresetBrowserController(nullptr);
        std::filesystem::remove_all(mFolder);
    }

    std::filesystem::path mFolder;
    JuceVelmoraLib::IPresetManager mManager;
    JuceVelmoraLib::PresetBrowserController* mController = nullptr;
};

} // namespace Velmora::Testing
