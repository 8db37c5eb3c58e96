#pragma once

// The plug-in's preset manager over a browser database in a test's folder: marker files, bank
// pictures and the database all stay in that folder.

#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

struct PluginManagerWithBrowser
{
    std::unique_ptr<PresetManager> mManager;
    PresetBrowserController* mBrowser = nullptr;
};

inline PluginManagerWithBrowser MakePluginManagerWithBrowser(const std::filesystem::path& inFolder,
                                                             IPresetController* inController = nullptr)
{
    PluginManagerWithBrowser made;
    PresetManager::Options options;
    options.mMarkerFolder = (inFolder / "markers").string();
    made.mManager = std::make_unique<PresetManager>(inController, options);
    made.mManager->SetPackImagesFolder((inFolder / "packs").string());
    auto browser = std::make_unique<PresetBrowserController>((inFolder / "db.db3").string(), made.mManager.get(),
                                                             std::vector<std::string>{"Tessary V2"});
    made.mBrowser = browser.get();
    made.mManager->SetPresetBrowserController(std::move(browser));
    made.mBrowser->Initialize(false, false, false);
    made.mBrowser->GetModel()->UpsertInstrument(13);
    return made;
}

} // namespace Velmora::JuceVelmoraLib::Testing
