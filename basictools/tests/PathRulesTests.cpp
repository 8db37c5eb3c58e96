#include "basictools/PathRules.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace Velmora;
namespace fs = std::filesystem;

namespace {

struct PathCase
{
    std::string_view path, filename, stem, extension, parent, normal;
};

// Boost.Filesystem version 3 on POSIX, as its library answers them.
constexpr PathCase kCases[] = {
    // path                      file name   stem       extension  parent            normal form
    {"", "", "", "", "", ""},
    {"/", "/", "/", "", "", "/"},
    {"/kick.wav", "kick.wav", "kick", ".wav", "/", "/kick.wav"},
    {"/Samples/Drums/kick.wav", "kick.wav", "kick", ".wav", "/Samples/Drums", "/Samples/Drums/kick.wav"},
    {"a/b/", ".", ".", "", "a/b", "a/b/."},
    {"/a/b/", ".", ".", "", "/a/b", "/a/b/."},
    {".x", ".x", "", ".x", "", ".x"},
    {"/a/.x", ".x", "", ".x", "/a", "/a/.x"},
    {"a.", "a.", "a", ".", "", "a."},
    {".", ".", ".", "", "", "."},
    {"..", "..", "..", "", "", ".."},
    {"/..", "..", "..", "", "/", "/.."},
    {"a//b", "b", "b", "", "a", "a/b"},
    {"//net", "//net", "//net", "", "", "//net"},
    {"//net/a", "a", "a", "", "//net/", "//net/a"},
    {"///", "/", "/", "", "", "/"},
    {"a///", ".", ".", "", "a", "a/."},
    {"a.b.wav", "a.b.wav", "a.b", ".wav", "", "a.b.wav"},
    {"...x", "...x", "..", ".x", "", "...x"},
    {"a/.", ".", ".", "", "a", "a/."},
    {"/a/..", "..", "..", "", "/a", "/"},
    {"x/a./..", "..", "..", "", "x/a.", "x/a./.."},
    {"a/./b/../c", "c", "c", "", "a/./b/..", "a/c"},
    {"a/..", "..", "..", "", "a", "."},
    {"../a/..", "..", "..", "", "../a", ".."},
    {"./a/b/.", ".", ".", "", "./a/b", "./a/b/."},
    {"a/b/../../..", "..", "..", "", "a/b/../..", ".."},
};

} // namespace

TEST(PathRules, NamesParentsAndNormalFormsAreThoseOfBoostFilesystemVersion3)
{
    for (const PathCase& c : kCases)
    {
        EXPECT_EQ(PathRules::Filename(c.path), c.filename) << '"' << c.path << '"';
        EXPECT_EQ(PathRules::Stem(c.path), c.stem) << '"' << c.path << '"';
        EXPECT_EQ(PathRules::Extension(c.path), c.extension) << '"' << c.path << '"';
        EXPECT_EQ(PathRules::ParentPath(c.path), c.parent) << '"' << c.path << '"';
        EXPECT_EQ(PathRules::LexicallyNormal(c.path), c.normal) << '"' << c.path << '"';
    }
}

// The existing head made canonical, the missing rest appended as written, normalised only when it
// holds "." or "..".
TEST(PathRules, WeaklyCanonicalResolvesTheExistingHeadOnly)
{
    Testing::TempFolder folder("pathrules");
    const std::string root = fs::canonical(folder.Path()).string();
    fs::create_directories(folder.Path() / "Samples" / "Drums");
    std::ofstream(folder.Path() / "Samples" / "Drums" / "kick.wav") << "x";
    fs::create_directory_symlink(folder.Path() / "Samples" / "Drums", folder.Path() / "Link");

    const std::pair<std::string, std::string> cases[] = {
        {root + "/Samples/Drums/kick.wav", root + "/Samples/Drums/kick.wav"},
        {root + "/Link/kick.wav", root + "/Samples/Drums/kick.wav"},
        {root + "/Samples/./Drums/../Drums/", root + "/Samples/Drums"},
        {root + "/Link/Snares/", root + "/Samples/Drums/Snares/."},
        {root + "/Link/Snares/../Toms/x.wav", root + "/Samples/Drums/Toms/x.wav"},
        {root + "/Link/Snares/x.wav", root + "/Samples/Drums/Snares/x.wav"},
        {"", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(PathRules::WeaklyCanonical(path), expected) << path;

    // A path wholly missing keeps its normal form, relative or not.
    const std::string missing = "missing-" + std::to_string(::getpid());
    EXPECT_EQ(PathRules::WeaklyCanonical(missing + "/a/../b/"), missing + "/b/.");
}

TEST(PathRules, WeaklyCanonicalThrowsOnAnErrorOtherThanAMissingFile)
{
    Testing::TempFolder folder("pathrules");
    fs::create_symlink(folder.Path() / "Loop", folder.Path() / "Loop");
    EXPECT_THROW(PathRules::WeaklyCanonical((folder.Path() / "Loop" / "x.wav").string()), fs::filesystem_error);
    EXPECT_THROW(PathRules::WeaklyCanonical("/" + std::string(5000, 'a') + "/x.wav"), fs::filesystem_error);
}
