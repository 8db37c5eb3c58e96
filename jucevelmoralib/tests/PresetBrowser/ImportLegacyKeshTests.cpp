// The legacy importer's path helpers: emptying a folder only inside the presets folder, and whether a
// preset path exists.

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/PresetBrowser/ImportLegacyKesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace Velmora::JuceVelmoraLib;
namespace fs = std::filesystem;

namespace
{

void Touch(const fs::path& inPath)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath) << "x";
}

TEST(ImportLegacyKesh, ClearPathRemovesOnlyBelowThePresetsFolder)
{
    struct Case
    {
        const char* mName;
        std::function<fs::path(const fs::path& presets, const fs::path& outside)> mTarget;
        bool mCleared;
        const char* mLine;
        std::function<bool(const fs::path& presets, const fs::path& outside)> mStillThere;
    };
    const auto nothing = [](const fs::path&, const fs::path&) { return true; };
    const Case cases[] = {
        {"missing", [](auto& p, auto&) { return p / "Playlists" / "gone"; }, true,
         "[ImportLegacyKesh::ClearPath] The directory doesn't exist : ", nothing},
        {"plain file", [](auto& p, auto&) { return p / "Playlists" / "a.txt"; }, true, nullptr,
         [](auto& p, auto&) { return !fs::exists(p / "Playlists" / "a.txt") && fs::exists(p / "Playlists"); }},
        {"folder with contents", [](auto& p, auto&) { return p / "Playlists" / "Old"; }, true, nullptr,
         [](auto& p, auto&) { return !fs::exists(p / "Playlists" / "Old") && fs::exists(p / "Playlists" / "a.txt"); }},
        {"trailing separator", [](auto& p, auto&) { return fs::path((p / "Playlists" / "Old").string() + "/"); },
         true, nullptr, [](auto& p, auto&) { return !fs::exists(p / "Playlists" / "Old"); }},
        {"outside", [](auto&, auto& o) { return o; }, false,
         "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ",
         [](auto&, auto& o) { return fs::exists(o / "keep.txt"); }},
        {"dot-dot out of the folder", [](auto& p, auto& o) { return p / ".." / o.filename(); }, false,
         "Failed to delete old playlist directory : ", [](auto&, auto& o) { return fs::exists(o / "keep.txt"); }},
        {"the presets folder itself", [](auto& p, auto&) { return p / "Playlists" / ".."; }, false,
         "Failed to delete old playlist directory : ",
         [](auto& p, auto&) { return fs::exists(p / "Playlists" / "a.txt"); }},
        {"link inside to a folder outside", [](auto& p, auto&) { return p / "Playlists" / "link"; }, true, nullptr,
         [](auto& p, auto& o) { return !fs::exists(fs::symlink_status(p / "Playlists" / "link")) &&
                                        fs::exists(o / "keep.txt"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Velmora::Testing::TempFolder root;
        const fs::path presets = root.Path() / "Presets";
        const fs::path outside = root.Path() / "Elsewhere";
        Touch(presets / "Playlists" / "a.txt");
        Touch(presets / "Playlists" / "Old" / "Song" / "b.pre");
        Touch(outside / "keep.txt");
        fs::create_directory_symlink(outside, presets / "Playlists" / "link");
        Velmora::Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);

        EXPECT_EQ(ImportLegacyKesh::ClearPath(c.mTarget(presets, outside), presets), c.mCleared);
        if (c.mLine != nullptr)
            EXPECT_TRUE(log.Contains(c.mLine));
        EXPECT_TRUE(c.mStillThere(presets, outside));
    }
}

TEST(ImportLegacyKesh, PresetExistsForFilesAndFolders)
{
    Velmora::Testing::TempFolder root;
    Touch(root.Path() / "Tessary V2" / "User" / "Bank" / "a.pre");
    const std::string folder = root.Path().string();
    EXPECT_TRUE(ImportLegacyKesh::PresetExists("Tessary V2/User/Bank/a.pre", folder));
    EXPECT_TRUE(ImportLegacyKesh::PresetExists("Tessary V2/User", folder));
    EXPECT_FALSE(ImportLegacyKesh::PresetExists("Tessary V2/User/Bank/b.pre", folder));
    EXPECT_FALSE(ImportLegacyKesh::PresetExists("Tessary V2/User/Bank/a.pre/deeper", folder)) << "a file as folder";
}

} // namespace
