#pragma once

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib::Testing {

inline void WriteText(const std::filesystem::path& inPath, const std::string& inText)
{
    std::filesystem::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

inline std::string ReadText(const std::filesystem::path& inPath)
{
    return ReadFileToString(inPath.string());
}

// Records what the tag and playlist code asks of the browser controller.
class RecordingBrowserController : public PresetBrowserController
{
public:
    using PresetBrowserController::PresetBrowserController;
    void BuildFavoritesBranch() override { ++mFavoritesRebuilds; }
    // Records the load and answers mLoadAnswer; mDuringLoad runs as if the load called back.
    bool LoadPresetFromPath(bool /*inAsync*/, int32_t /*inSlot*/, const std::string& inPath, int32_t /*inReadOptions*/,
                            int32_t /*inExtra*/) override
    {
        mLoads.push_back(inPath);
        if (mDuringLoad)
            mDuringLoad();
        return mLoadAnswer;
    }
    void BuildPlaylistsBranch() override { ++mPlaylistsFilterUpdates; }
    bool IsPresetUsable(const PresetDataId& inId) const override { return !mUsable || mUsable(inId); }
    bool IsPresetLoadDeferred() const override { return mLoadDeferred; }
    int mFavoritesRebuilds = 0;
    int mPlaylistsFilterUpdates = 0;
    std::vector<std::string> mLoads;
    bool mLoadAnswer = true;
    std::function<void()> mDuringLoad;
    // None: every preset can be played.
    std::function<bool(const PresetDataId&)> mUsable;
    bool mLoadDeferred = false;
};

// A preset manager with a hardware controller's manager when one is given; it records usage events.
class HardwarePresetManager : public IPresetManager
{
public:
    IOutputHWManager* GetHardwareManager() const override { return mHardware; }
    void RecordUsageEvent(std::string_view inCategory, std::string_view inEvent, const nlohmann::json& inContent,
                          int /*inRevision*/) override
    {
        mUsageEvents.push_back(std::string(inCategory) + " " + std::string(inEvent) + " " + inContent.dump());
    }
    // Preset files are written through the manager, which may refuse them.
    bool WritePresetFile(const std::string& inPath, const PresetData& inPreset) override
    {
        return !mRefuseWrites && IPresetManager::WritePresetFile(inPath, inPreset);
    }
    void BeginPresetChange(bool inFlag) override { mPresetChangesBegun.push_back(inFlag); }
    IOutputHWManager* mHardware = nullptr;
    std::vector<std::string> mUsageEvents;
    std::vector<bool> mPresetChangesBegun;
    bool mRefuseWrites = false;
};

// A library folder with its preset database, opened by a browser controller.
class LibraryFixture : public ::testing::Test
{
protected:
    LibraryFixture() : mController(MakeController())
    {
        mController.Initialize(false, false, false);
        mLibrary = GetCanonicalPath(mFolder.Path().string(), true);
    }

    PresetBrowserModel& Model() { return *mController.GetModel(); }

    // The preset manager owns the browser controller, as in the plug-in: views reach it through it.
    RecordingBrowserController& MakeController()
    {
        auto controller = std::make_unique<RecordingBrowserController>((mFolder / "db.db3").string(), &mPresetManager,
                                                                       std::vector<std::string>{"Tessary V2"});
        RecordingBrowserController& made = *controller;
        mPresetManager.SetPresetBrowserController(std::move(controller));
        return made;
    }

    // A user preset of the product written at library/relative, with its database row.
    std::string AddPreset(const std::string& inRelative, bool inWithRow = true)
    {
        const std::string path = mLibrary + "/" + inRelative;
        PresetData preset;
        preset.mId = PresetDataId(std::filesystem::path(path).filename().string(), "Mine", 0);
        preset.mId.mInstrumentKey = 13;
        EXPECT_TRUE(WritePresetFile(path, preset)) << path;
        if (inWithRow)
        {
            EXPECT_GT(Model().AddOrUpdatePreset(preset.mId, path, 0), 0);
        }
        return path;
    }

    Rows Select(std::string_view inSql, std::initializer_list<SqlValue> inValues = {})
    {
        return Query(Model().GetDatabase(), inSql, inValues);
    }
    // A path as the preset rows hold it (below the library, relative to it), for statements that
    // name a row by its path.
    std::string Stored(const std::string& inPath) { return Model().StoredPresetPath(inPath); }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mFolder{"library"};
    HardwarePresetManager mPresetManager;
    RecordingBrowserController& mController;
    std::string mLibrary;
};

} // namespace Velmora::JuceVelmoraLib::Testing
