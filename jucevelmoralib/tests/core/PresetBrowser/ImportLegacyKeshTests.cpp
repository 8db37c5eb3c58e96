// The legacy importer's path helpers: emptying a folder only inside the presets folder, and whether a
// preset path exists.

#include "basictools/testing/FailingReads.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/TempFolder.h"
#include "jucevelmoralib/src/core/PresetBrowser/ImportLegacyKesh.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/tests/core/LegacyProjectSupport.h"
#include "ziptool/src/ZipTool.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

using namespace Velmora::JuceVelmoraLib;
namespace fs = std::filesystem;

namespace {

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
         "[ImportLegacyKesh::ClearPath] The directory doesn't exist : \"", nothing},
        {"plain file", [](auto& p, auto&) { return p / "Playlists" / "a.txt"; }, true, nullptr,
         [](auto& p, auto&) { return !fs::exists(p / "Playlists" / "a.txt") && fs::exists(p / "Playlists"); }},
        {"folder with contents", [](auto& p, auto&) { return p / "Playlists" / "Old"; }, true, nullptr,
         [](auto& p, auto&) { return !fs::exists(p / "Playlists" / "Old") && fs::exists(p / "Playlists" / "a.txt"); }},
        {"trailing separator", [](auto& p, auto&) { return fs::path((p / "Playlists" / "Old").string() + "/"); }, true,
         nullptr, [](auto& p, auto&) { return !fs::exists(p / "Playlists" / "Old"); }},
        {"outside", [](auto&, auto& o) { return o; }, false,
         "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ",
         [](auto&, auto& o) { return fs::exists(o / "keep.txt"); }},
        {"dot-dot out of the folder", [](auto& p, auto& o) { return p / ".." / o.filename(); }, false,
         "Failed to delete old playlist directory : ", [](auto&, auto& o) { return fs::exists(o / "keep.txt"); }},
        {"the presets folder itself", [](auto& p, auto&) { return p / "Playlists" / ".."; }, false,
         "Failed to delete old playlist directory : ",
         [](auto& p, auto&) { return fs::exists(p / "Playlists" / "a.txt"); }},
        {"link inside to a folder outside", [](auto& p, auto&) { return p / "Playlists" / "link"; }, true, nullptr,
         [](auto& p, auto& o)
         { return !fs::exists(fs::symlink_status(p / "Playlists" / "link")) && fs::exists(o / "keep.txt"); }},
        // Left behind, it would stand where the importer makes its folder.
        {"dangling link", [](auto& p, auto&) { return p / "Playlists" / "dangling"; }, true, nullptr,
         [](auto& p, auto&) { return !fs::exists(fs::symlink_status(p / "Playlists" / "dangling")); }},
        {"missing, quote and ampersand in the name",
         [](auto& p, auto&) { return p / "Playlists" / "Song \"1\" & more"; }, true, "/Song &\"1&\" && more\"",
         nothing},
        {"folder with quote, ampersand and accents", [](auto& p, auto&) { return p / "Playlists" / "Chœur \"&\""; },
         true, nullptr, [](auto& p, auto&) { return !fs::exists(p / "Playlists" / "Chœur \"&\""); }},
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
        fs::create_symlink(root.Path() / "nowhere", presets / "Playlists" / "dangling");
        Touch(presets / "Playlists" / "Chœur \"&\"" / "c.pre");
        Velmora::Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);

        EXPECT_EQ(ImportLegacyKesh::ClearPath(c.mTarget(presets, outside), presets), c.mCleared);
        if (c.mLine != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.mLine));
            // Located at the importer's unit, under the operation's name.
            EXPECT_TRUE(log.Contains("PlaylistLegacyImporter.cpp:"));
            EXPECT_TRUE(log.Contains(" [ClearPath] [ImportLegacyKesh::ClearPath] "));
        }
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

    // A link answers for what it leads to.
    fs::create_symlink(root.Path() / "Tessary V2" / "User" / "Bank" / "a.pre", root.Path() / "Tessary V2" / "linked");
    fs::create_symlink(root.Path() / "nowhere", root.Path() / "Tessary V2" / "dangling");
    EXPECT_TRUE(ImportLegacyKesh::PresetExists("Tessary V2/linked", folder));
    EXPECT_FALSE(ImportLegacyKesh::PresetExists("Tessary V2/dangling", folder));
}

} // namespace

//--- The conversion of older playlist projects.

namespace {

using namespace Velmora::JuceVelmoraLib::Testing;

// "Song[path>name,...]" per playlist, joined by "|".
std::string Summary(const std::vector<LegacyPlaylistInfo>& inPlaylists)
{
    std::string text;
    for (const LegacyPlaylistInfo& playlist : inPlaylists)
    {
        text += (text.empty() ? "" : "|") + std::to_string(playlist.idx) + ":" + playlist.name + "[";
        for (size_t i = 0; i < playlist.presets.size(); ++i)
            text += (i == 0 ? "" : ",") + std::to_string(playlist.presets[i].idx) + ":" + playlist.presets[i].path +
                    ">" + playlist.presets[i].name;
        text += "]";
    }
    return text;
}

TEST(ImportLegacyKesh, ParseFromFileReadsPlaylistsAndSkipsNamesThatAreNoPathElement)
{
    const struct
    {
        const char* mName;
        std::string mXml;
        bool mParsed;
        std::string mSummary;
        const char* mLine;
    } cases[] = {
        {"names from the attribute or the path's last part; other elements neither count nor stop",
         R"(<rootnode><other/><playlist name="Verse" notes="soft"><preset path="a/b/Pad"/><x/>)"
         R"(<preset path="Lead" name="Lead Copy.pre"/></playlist><foo/><playlist name="Chorus"/></rootnode>)",
         true, "0:Verse[0:a/b/Pad>Pad,1:Lead>Lead Copy.pre]|1:Chorus[]", nullptr},
        {"no playlist", "<rootnode><nothing/></rootnode>", true, "", nullptr},
        {"a playlist name that would climb, and preset names that are no file name",
         R"(<rootnode><playlist name="../Up"><preset path="Pad"/></playlist>)"
         R"(<playlist name="Ok"><preset path="x" name="a/b"/><preset path="sub/"/><preset path=".."/>)"
         R"(<preset path="Keep"/></playlist></rootnode>)",
         true, "1:Ok[3:Keep>Keep]", "could not be read: "},
        {"no rootnode", "<other><playlist name=\"A\"/></other>", false, "",
         "[ImportLegacyKesh::ParseFromFile] Error on opening playlist XML file : "},
        {"an empty file", "", false, "", "Error on opening playlist XML file : "},
        {"not XML", "<rootnode><playlist", false, "",
         "[ImportLegacyKesh::ParseFromFile][XML] Error on parse playlist file "},
        {"a playlist without name", R"(<rootnode><playlist notes="x"/></rootnode>)", false, "",
         "Attribute (name) required not defined"},
        {"a preset without path", R"(<rootnode><playlist name="A"><preset name="x"/></playlist></rootnode>)", false, "",
         "Attribute (path) required not defined"},
    };
    Velmora::Testing::TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Velmora::Testing::LogCapture log;
        CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);
        const std::string path = (folder.Path() / "plugin.concert.xml").string();
        WriteText(path, c.mXml);
        std::vector<LegacyPlaylistInfo> playlists{{7, "stale", "", {}}};
        EXPECT_EQ(ImportLegacyKesh::ParseFromFile(path, playlists), c.mParsed);
        EXPECT_EQ(Summary(playlists), c.mSummary);
        EXPECT_TRUE(log.Contains("[ImportLegacyKesh::ParseFromFile] Opening playlist XML file : " + path));
        if (c.mLine != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.mLine));
        }
    }

    std::vector<LegacyPlaylistInfo> playlists;
    WriteText(folder.Path() / "two.xml", R"(<rootnode><playlist name="A" notes="soft"><preset path="p"/>)"
                                         R"(<preset path="q"/></playlist></rootnode>)");
    ASSERT_TRUE(ImportLegacyKesh::ParseFromFile((folder.Path() / "two.xml").string(), playlists));
    EXPECT_EQ(playlists[0].notes, "soft");
    const std::regex uuid("[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}");
    EXPECT_TRUE(std::regex_match(playlists[0].presets[0].uuid, uuid)) << playlists[0].presets[0].uuid;
    EXPECT_NE(playlists[0].presets[0].uuid, playlists[0].presets[1].uuid);

    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);
    EXPECT_FALSE(ImportLegacyKesh::ParseFromFile((folder.Path() / "gone.xml").string(), playlists));
    EXPECT_TRUE(log.Contains("[ImportLegacyKesh::ParseFromFile] File not found : "));
}

TEST(ImportLegacyKesh, OnlyReadablePresetsInsideTheBundleAreCopiedIntoTheProjectFolder)
{
    Velmora::Testing::TempFolder root;
    const fs::path presets = root.Path() / "Presets";
    const fs::path legacy = root.Path() / "Bundle.zplst" / "Playlist";
    WriteText(legacy / "Verse" / "Pad", LegacyPresetBytes("Pad"));
    WriteText(legacy / "Verse" / "Garbage", "not a preset");
    WriteText(root.Path() / "Outside", LegacyPresetBytes("Outside"));
    fs::create_symlink(root.Path() / "Outside", legacy / "Verse" / "Link");
    const fs::path project = presets / "Tessary V2" / "Playlists" / "Gig";
    std::vector<LegacyPlaylistInfo> playlists{{0,
                                               "Verse",
                                               "",
                                               {{0, "Pad", "Pad", "aaaa-aaaa-aaaa-aaaa"},
                                                {1, "Garbage", "Garbage", "bbbb-bbbb-bbbb-bbbb"},
                                                {2, "Missing", "Missing", "cccc-cccc-cccc-cccc"},
                                                {3, "../../Outside", "Outside", "dddd-dddd-dddd-dddd"},
                                                {4, "Link", "Link", "eeee-eeee-eeee-eeee"},
                                                {5, "Pad", "Again", "ffff-ffff-ffff-ffff"}}},
                                              {1, "Empty", "", {}}};
    // An older copy at a destination is replaced.
    WriteText(project / "Verse" / "ffff-ffff-ffff-ffff" / "Again", "old");

    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);
    ImportLegacyKesh conversion("Gig", presets, nullptr);
    ASSERT_TRUE(conversion.UpdatePathPresetToMove(playlists, legacy.string()));
    const std::string pad = project.string() + "/Verse/aaaa-aaaa-aaaa-aaaa/Pad";
    const std::string again = project.string() + "/Verse/ffff-ffff-ffff-ffff/Again";
    ASSERT_EQ(conversion.GetPresetsToMove().size(), 2u);
    EXPECT_EQ(conversion.GetPresetsToMove()[0].source, legacy.string() + "/Verse/Pad");
    EXPECT_EQ(conversion.GetPresetsToMove()[0].destinationFolder, project.string() + "/Verse/aaaa-aaaa-aaaa-aaaa");
    EXPECT_EQ(conversion.GetPresetsToMove()[0].destination, pad);
    std::vector<std::string> paths;
    for (const LegacyPresetInfo& entry : playlists[0].presets)
        paths.push_back(entry.path);
    EXPECT_EQ(paths, (std::vector<std::string>{pad, "Garbage", "Missing", "../../Outside", "Link", again}))
        << "unreadable entries keep their legacy path";
    for (const char* source : {"/Verse/Garbage", "/Verse/Missing", "/Verse/../../Outside", "/Verse/Link"})
        EXPECT_TRUE(log.Contains("[ImportLegacyKesh::UpdatePathPresetToMove] Preset " + legacy.string() + source +
                                 " could not be read"))
            << source;

    ASSERT_TRUE(conversion.CopyPlaylists());
    EXPECT_EQ(ReadText(pad), LegacyPresetBytes("Pad"));
    EXPECT_EQ(ReadText(again), LegacyPresetBytes("Pad"));
    EXPECT_EQ(TreeListing(project).size(), 5u) << "one song folder, two uuid folders, two copies, nothing else";

    // Nothing to copy: every file unreadable, or no entries at all.
    std::vector<LegacyPlaylistInfo> none{{0, "Verse", "", {{0, "Garbage", "Garbage", "1111-1111-1111-1111"}}},
                                         {1, "Empty", "", {}}};
    ImportLegacyKesh nothing("Other", presets, nullptr);
    EXPECT_FALSE(nothing.UpdatePathPresetToMove(none, legacy.string()));
    EXPECT_TRUE(log.Contains("[ImportLegacyKesh::UpdatePathPresetToMove] No preset to move from playlists "));
    ImportLegacyKesh climbing("..", presets, nullptr);
    EXPECT_FALSE(climbing.UpdatePathPresetToMove(playlists, legacy.string())) << "a project name that climbs";

    // A copy that cannot be made ends the step; only a folder the conversion made is taken back.
    ImportLegacyKesh blocked("Blocked", presets, nullptr);
    std::vector<LegacyPlaylistInfo> one{{0, "Verse", "", {{0, "Pad", "Pad", "2222-2222-2222-2222"}}}};
    ASSERT_TRUE(blocked.UpdatePathPresetToMove(one, legacy.string()));
    WriteText(presets / "Tessary V2" / "Playlists" / "Blocked" / "Verse", "a file where the song folder goes");
    EXPECT_FALSE(blocked.CopyPlaylists());
    EXPECT_TRUE(log.Contains("[ImportLegacyKesh::CopyPlaylists] Couldn't create directory : "));
    blocked.RemoveCopies();
    EXPECT_TRUE(fs::exists(presets / "Tessary V2" / "Playlists" / "Blocked" / "Verse")) << "it was there before";
}

// Folders without write permission until released or gone.
class ReadOnly
{
public:
    explicit ReadOnly(std::vector<fs::path> inFolders) : mFolders(std::move(inFolders))
    {
        for (const fs::path& folder : mFolders)
            fs::permissions(folder, kWrite, fs::perm_options::remove);
    }
    ~ReadOnly() { Release(); }
    void Release()
    {
        std::error_code ignored;
        for (const fs::path& folder : mFolders)
            fs::permissions(folder, kWrite, fs::perm_options::add, ignored);
        mFolders.clear();
    }

private:
    static constexpr fs::perms kWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    std::vector<fs::path> mFolders;
};

TEST(ImportLegacyKesh, AFailedRemovalIsLoggedAndAFailedStatusQueryRaised)
{
    Velmora::Testing::TempFolder root;
    const fs::path presets = root.Path() / "Presets";
    Touch(presets / "Playlists" / "Old" / "Song" / "b.pre");
    fs::create_directories(presets / "Locked" / "Inner");
    // Open to the ordinary user the checks run as, but for the two folders under test.
    for (const fs::path& folder : {root.Path(), presets, presets / "Playlists", presets / "Playlists" / "Old",
                                   presets / "Playlists" / "Old" / "Song", presets / "Locked" / "Inner"})
        fs::permissions(folder, fs::perms::all);
    ReadOnly readOnly({presets / "Playlists" / "Old" / "Song"});
    fs::permissions(presets / "Locked", fs::perms::owner_read | fs::perms::owner_write);
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);

    bool cleared = true;
    bool clearRaised = false;
    bool existsRaised = false;
    Velmora::Testing::RunWithoutPermissionOverride(
        [&]
        {
            cleared = ImportLegacyKesh::ClearPath(presets / "Playlists" / "Old", presets);
            try
            {
                ImportLegacyKesh::ClearPath(presets / "Locked" / "Inner", presets);
            }
            catch (const fs::filesystem_error&)
            {
                clearRaised = true;
            }
            try
            {
                ImportLegacyKesh::PresetExists("Locked/Inner", presets.string());
            }
            catch (const fs::filesystem_error&)
            {
                existsRaised = true;
            }
        });
    fs::permissions(presets / "Locked", fs::perms::all);

    EXPECT_FALSE(cleared);
    EXPECT_TRUE(log.Contains("[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : " +
                             (presets / "Playlists" / "Old").string() + ": "));
    EXPECT_TRUE(log.Contains("Permission denied"));
    EXPECT_TRUE(fs::exists(presets / "Playlists" / "Old" / "Song" / "b.pre"));
    EXPECT_TRUE(clearRaised) << "a status query that fails for another reason than not found";
    EXPECT_TRUE(existsRaised);
    EXPECT_TRUE(fs::exists(presets / "Locked" / "Inner"));
}

// The resources with a "projects" folder, a library and a per-user folder.
class LegacyProjectsTest : public ::testing::Test
{
protected:
    LegacyProjectsTest()
    {
        mPlaces.resources = mRoot.Path() / "Resources";
        mPlaces.presets = mRoot.Path() / "Presets";
        mPlaces.userData = mRoot.Path() / "User" / "Velmora";
        fs::create_directories(mPlaces.presets);
        fs::create_directories(mPlaces.userData);
        // Open to the ordinary user that the read-only test runs as.
        fs::permissions(mRoot.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                          fs::perms::group_read | fs::perms::others_read);
        fs::permissions(mPlaces.presets, fs::perms::all);
        fs::permissions(mPlaces.userData, fs::perms::all);
        CLog::GetInstance().SetCategoryLevel("init", CLog::kDebug);
    }
    fs::path Projects() const { return mPlaces.resources / "projects"; }
    fs::path Playlists() const { return mPlaces.presets / "Tessary V2" / "Playlists"; }
    void AddProject(const std::string& inName, const std::string& inBytes)
    {
        WriteText(Projects() / (inName + ".zplst"), inBytes);
    }
    std::vector<std::string> Temporaries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mPlaces.presets))
            if (entry.path().filename().string().rfind("tmp", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    Velmora::Testing::LogCapture mLog;
    Velmora::Testing::TempFolder mRoot{"legacy"};
    ImportLegacyKesh::Places mPlaces;
};

TEST_F(LegacyProjectsTest, NothingHappensWithoutTheSignalFileAndNoProjectIsAnError)
{
    LegacyProjects projects{{"stale", {}}};
    EXPECT_TRUE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    EXPECT_TRUE(projects.empty());
    AddProject("Gig", GigArchive("Gig.zplst"));
    mLog.Clear();
    EXPECT_TRUE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr)) << "no project_info.xml";
    EXPECT_TRUE(mLog.Lines().empty());
    EXPECT_TRUE(fs::is_empty(mPlaces.userData));
    EXPECT_TRUE(fs::is_empty(mPlaces.presets));

    fs::remove(Projects() / "Gig.zplst");
    WriteText(Projects() / "project_info.xml", "<info/>");
    WriteText(Projects() / "notes.txt", "x");
    EXPECT_FALSE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    EXPECT_TRUE(mLog.Contains("[GetAvailableProjectsKesh]  [ImportLegacyKesh::GetAvailableProjectsKesh] No project "
                              "detected "));
    EXPECT_TRUE(fs::is_empty(mPlaces.userData)) << "tried again at the next population";
}

TEST_F(LegacyProjectsTest, ProjectsBecomePlaylistsOnceAndTheResourcesAreNeverChanged)
{
    WriteText(Projects() / "project_info.xml", "<info/>");
    // The bundle's stem need not be the project's name.
    AddProject("Gig", GigArchive("Old.qbconcert"));
    AddProject("Demo Playlist", GigArchive("Demo Playlist.zplst"));
    AddProject("Broken", "no archive");
    AddProject("Escape",
               Velmora::ZipTool::Testing::MakeRawZip({{"../Escape.zplst/Playlist/plugin.concert.xml", "<x/>"}}));
    AddProject("Hollow", LegacyArchive("Hollow.zplst", ConcertXml({{"Verse", {R"(path="Gone")"}}}), {}));
    AddProject("Bare", LegacyArchive("Bare.zplst", "<rootnode/>", {}));
    AddProject("NoXml", Velmora::ZipTool::Testing::MakeRawZip({{"NoXml.zplst/Playlist/readme", "x"}}));
    // Another instrument's playlist holds the name already.
    fs::create_directories(mPlaces.presets / GetInstrumentNameFromKey(22, true) / "Playlists" / "Gig");
    // The installed bundle is read-only; nothing below it may change.
    const std::vector<std::string> before = TreeListing(mPlaces.resources);
    ReadOnly readOnly{{mPlaces.resources, Projects()}};

    LegacyProjects projects;
    bool imported = false;
    Velmora::Testing::RunWithoutPermissionOverride(
        [&] { imported = ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr); });
    ASSERT_TRUE(imported);
    ASSERT_EQ(projects.size(), 1u) << "only Gig converts";
    const auto& [name, playlists] = *projects.begin();
    EXPECT_EQ(name, "Gig (1)");
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(playlists[0].name, "Verse");
    EXPECT_EQ(playlists[1].name, "Chorus");
    ASSERT_EQ(playlists[0].presets.size(), 2u);
    const LegacyPresetInfo& lead = playlists[0].presets[1];
    EXPECT_EQ(lead.path, (Playlists() / "Gig (1)" / "Verse" / lead.uuid / "Lead Copy").string());
    EXPECT_EQ(ReadText(lead.path), LegacyPresetBytes("Lead"));
    EXPECT_TRUE(fs::exists(Playlists() / "Gig (1)" / "Chorus" / playlists[1].presets[0].uuid / "Bass"));
    EXPECT_TRUE(mLog.Contains("[ImportLegacyKesh::UnzipAndRenameProject] Renaming "));
    EXPECT_TRUE(mLog.Contains("Old.qbconcert To \""));
    // Located at the importer's unit, under the step's name.
    const auto messages = mLog.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& inMessage)
                            {
                                return inMessage.starts_with("PlaylistLegacyImporter.cpp:") &&
                                       inMessage.find(" [UnzipAndRenameProject]  [ImportLegacyKesh::"
                                                      "UnzipAndRenameProject] Failed to unzip ") != std::string::npos;
                            }));
    EXPECT_TRUE(mLog.Contains("[ImportLegacyKesh] [ImportLegacyKesh] Can't find plugin.concert.xml For project: "));
    EXPECT_TRUE(mLog.Contains("Failed to parse playlist file, outInfo is empty"));
    EXPECT_FALSE(mLog.Contains("Demo Playlist"));
    for (const char* failed : {"Demo Playlist", "Hollow", "Bare", "NoXml", "Escape"})
        EXPECT_FALSE(fs::exists(Playlists() / failed)) << failed;
    EXPECT_FALSE(fs::exists(mRoot.Path() / "Escape.zplst"));
    EXPECT_TRUE(Temporaries().empty());

    EXPECT_EQ(TreeListing(mPlaces.resources), before);
    // The backup holds the whole folder below "projects".
    Velmora::Testing::TempFolder unpacked;
    ASSERT_TRUE(Velmora::ZipTool::ExtractArchive(mPlaces.userData / "ProjectsBackup.zip", unpacked.Path()));
    EXPECT_EQ(TreeListing(unpacked.Path()), before);
    const nlohmann::json record = nlohmann::json::parse(ReadText(mPlaces.userData / "ConvertedProjects.json"));
    EXPECT_EQ(record["projects"].size(), 7u) << record.dump();

    // The next population finds every project recorded.
    mLog.Clear();
    const std::vector<std::string> library = TreeListing(mPlaces.presets);
    ASSERT_TRUE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    EXPECT_TRUE(projects.empty());
    EXPECT_EQ(TreeListing(mPlaces.presets), library);

    // A project added later converts on its own.
    readOnly.Release();
    AddProject("Encore", GigArchive("Encore.zplst"));
    ASSERT_TRUE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects.begin()->first, "Encore");
}

// A record whose read fails says nothing of what was converted: nothing is converted again (which
// would make a second playlist of each project) until it is read.
TEST_F(LegacyProjectsTest, ARecordWhoseReadFailedConvertsNothingAgain)
{
    WriteText(Projects() / "project_info.xml", "<info/>");
    AddProject("Gig", GigArchive("Gig.zplst"));
    LegacyProjects projects;
    ASSERT_TRUE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    ASSERT_EQ(projects.size(), 1u);
    const fs::path record = mPlaces.userData / "ConvertedProjects.json";
    const std::string recorded = ReadText(record);
    const std::vector<std::string> library = TreeListing(mPlaces.presets);
    {
        Velmora::Testing::FailingReads failing(record.string());
        EXPECT_FALSE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    }
    EXPECT_TRUE(projects.empty());
    EXPECT_TRUE(mLog.Contains("[ImportLegacyKesh] Could not read the record of the converted projects " +
                              record.string() + ": nothing is converted"));
    EXPECT_EQ(TreeListing(mPlaces.presets), library) << "no second playlist";
    EXPECT_EQ(ReadText(record), recorded);

    ASSERT_TRUE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    EXPECT_TRUE(projects.empty());
    EXPECT_EQ(TreeListing(mPlaces.presets), library);
}

TEST_F(LegacyProjectsTest, WithoutARecordNothingIsLeftConverted)
{
    WriteText(Projects() / "project_info.xml", "<info/>");
    AddProject("Gig", GigArchive("Gig.zplst"));
    // A file where the per-user folder should be: neither the backup nor the record can be written.
    fs::remove_all(mPlaces.userData);
    WriteText(mPlaces.userData, "a file");
    LegacyProjects projects;
    EXPECT_FALSE(ImportLegacyKesh::ImportProjects(projects, mPlaces, nullptr));
    EXPECT_TRUE(projects.empty());
    EXPECT_TRUE(mLog.Contains("[ImportLegacyKesh::BackupFolder] Couldn't archive : \n"));
    EXPECT_TRUE(mLog.Contains("[ImportLegacyKesh] Couldn't record the converted projects in "));
    EXPECT_FALSE(fs::exists(Playlists() / "Gig")) << "its copies are taken back";
    EXPECT_TRUE(Temporaries().empty());
}

} // namespace
