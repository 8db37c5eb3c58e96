// The one check of outside text that becomes part of a path or goes on as text: names, paths kept
// inside their folder, UTF-8 and program arguments.

#include "basictools/SafeInput.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace Velmora;
namespace fs = std::filesystem;

TEST(SafeInput, SinglePathComponentStaysInsideItsFolder)
{
    for (const std::string_view name : {"Bank", "My Preset", ".hidden", "a..b", "...", "back\\slash"})
        EXPECT_TRUE(IsSinglePathComponent(name)) << name;
    for (const std::string_view name :
         {std::string_view(""), std::string_view("."), std::string_view(".."), std::string_view("a/b"),
          std::string_view("/abs"), std::string_view("../x"), std::string_view("nul\0byte", 8)})
        EXPECT_FALSE(IsSinglePathComponent(name)) << name;
    // A name of its own also refuses what other systems' file names and the logs cannot take.
    for (const std::string_view name : {"back\\slash", "tab\there", "bell\a", "del\x7f"})
        EXPECT_FALSE(IsSafePathElement(name)) << name;
    EXPECT_TRUE(IsSafePathElement("Pad (2) & co."));
}

TEST(SafeInput, PathsInsideAFolderAsText)
{
    struct Case
    {
        const char* mPath;
        const char* mFolder;
        bool mBelow;
        bool mBelowOrSame;
    };
    const Case cases[] = {
        {"/data/a", "/data", true, true},
        {"/data/a/b", "/data/", true, true},
        {"/data", "/data", false, true},
        {"/data/", "/data", false, true},
        {"/data/a/..", "/data", false, true},
        {"/data/../etc", "/data", false, false},
        {"/database", "/data", false, false},
        {"/data/./a", "/data", true, true},
        {"relative/a", "/data", false, false},
        {"/data/a", "data", false, false},
        {"data/a", "data", true, true},
        {"/x", "/", true, true},
        // No folder is the working folder: a relative path that does not climb out lies below it.
        {"a/b", "", true, true},
        {"../a", "", false, false},
        {"a/../..", "", false, false},
        {".", "", false, true},
        {"/a", "", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsPathInside(c.mPath, c.mFolder), c.mBelow) << c.mPath << " in " << c.mFolder;
        EXPECT_EQ(IsPathInside(c.mPath, c.mFolder, Containment::kBelowOrSame), c.mBelowOrSame)
            << c.mPath << " in " << c.mFolder;
    }
}

// Resolved, a link inside the folder that points out of it leads out.
TEST(SafeInput, ResolvedPathsFollowTheirLinks)
{
    Testing::TempFolder temp{"safeinput"};
    const fs::path inside = temp.Path() / "inside";
    const fs::path outside = temp.Path() / "outside";
    fs::create_directories(inside / "real");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, inside / "link");
    EXPECT_TRUE(IsResolvedPathInside(inside / "real" / "file", inside));
    EXPECT_TRUE(IsResolvedPathInside(inside / "new" / "file", inside)) << "a path not made yet";
    EXPECT_TRUE(IsPathInside(inside / "link" / "file", inside)) << "as text it is inside";
    EXPECT_FALSE(IsResolvedPathInside(inside / "link" / "file", inside));
    EXPECT_FALSE(IsResolvedPathInside(inside, inside));
    EXPECT_TRUE(IsResolvedPathInside(inside, inside, Containment::kBelowOrSame));
    // A link whose target is missing is no new name: a write through it would land outside.
    fs::create_symlink(outside / "missing", inside / "dangling");
    EXPECT_FALSE(IsResolvedPathInside(inside / "dangling", inside));
    EXPECT_FALSE(IsResolvedPathInside(inside / "dangling" / "file", inside));
}

TEST(SafeInput, AFileAPeerNamesStaysInItsFolder)
{
    const fs::path folder = "/var/data";
    struct Case
    {
        std::string mFile;
        std::optional<fs::path> mPath;
    };
    const Case cases[] = {
        {"dump.json", fs::path("/var/data/dump.json")},
        {"sub/dump.json", fs::path("/var/data/sub/dump.json")},
        {"/var/data/x.txt", fs::path("/var/data/x.txt")},
        {"/var/data/./y/../x.txt", std::nullopt},
        {"../x.txt", std::nullopt},
        {"sub/../../x.txt", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"/var/database", std::nullopt},
        {"/var/data", std::nullopt},
        {".", std::nullopt},
        {"", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathInsideFolder(c.mFile, folder), c.mPath) << c.mFile;
    EXPECT_EQ(PathInsideFolder("dump.json", "relative"), std::nullopt) << "the folder must be a full path";
}

// The name as written stays inside, and so does where its links lead.
TEST(SafeInput, AFileAPeerNamesStaysInItsFolderThroughLinks)
{
    Testing::TempFolder temp{"safeinput-links"};
    const fs::path folder = temp.Path() / "data";
    const fs::path outside = temp.Path() / "outside";
    fs::create_directories(folder / "real");
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, folder / "link");
    fs::create_directory_symlink(folder / "real", folder / "inner");
    fs::create_symlink(outside / "missing.preset", folder / "dangling.preset");
    std::ofstream(outside / "file.preset") << "the user's own";
    fs::create_symlink(outside / "file.preset", folder / "file.preset");
    struct Case
    {
        std::string mFile;
        bool mInside;
    };
    const Case cases[] = {
        {"real/x.preset", true},
        {"new/x.preset", true},
        {"inner/x.preset", true},
        {(folder / "inner" / "x.preset").string(), true},
        {"link/x.preset", false},
        {"link/sub/x.preset", false},
        {(folder / "link" / "x.preset").string(), false},
        {"dangling.preset", false},
        {"file.preset", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathInsideFolder(c.mFile, folder),
                  c.mInside ? std::optional<fs::path>((folder / c.mFile).lexically_normal()) : std::nullopt)
            << c.mFile;
}

TEST(SafeInput, Utf8AndProgramArguments)
{
    EXPECT_TRUE(IsValidUtf8("Caf\xC3\xA9"));
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_FALSE(IsValidUtf8("Caf\xC3"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));
    EXPECT_FALSE(IsValidUtf8(std::string_view("a\0b", 3)));

    for (const std::string_view text : {"Tuto ID", "1aBc-_x", "a \"quoted\" $(shell) ;text", ""})
        EXPECT_TRUE(IsSafeProgramArgument(text)) << text;
    for (const std::string_view text : {std::string_view("-o"), std::string_view("--token"),
                                        std::string_view("line\nbreak"), std::string_view("cut\0short", 9)})
        EXPECT_FALSE(IsSafeProgramArgument(text)) << text;
}
