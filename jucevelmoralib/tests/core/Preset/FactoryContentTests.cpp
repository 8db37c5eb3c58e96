// The factory content's install into the presets folder: what is copied, what is kept, and what a
// failure or a second instance at the same time leaves.

#include "jucevelmoralib/src/core/Preset/FactoryContent.h"

#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ResourcesFolderScope.h"
#include "basictools/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace Velmora;
using namespace Velmora::JuceVelmoraLib;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

void Write(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary) << inText;
}

std::string Read(const fs::path& inPath)
{
    std::ifstream stream(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

ino_t Inode(const fs::path& inPath)
{
    struct stat status
    {
    };
    return ::stat(inPath.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Every path below the folder, as "relative path" -> contents.
std::map<std::string, std::string> Tree(const fs::path& inFolder)
{
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(inFolder))
        tree[fs::relative(entry.path(), inFolder).string()] = entry.is_regular_file() ? Read(entry.path()) : "/";
    return tree;
}

class FactoryContentInstall : public testing::Test
{
protected:
    FactoryContentInstall()
    {
        Write(mFactory / "Synth V2" / "Factory" / "Basses" / "Sub", "sub v1");
        Write(mFactory / "Synth V2" / "Factory" / "Pads" / "Air", "air v1");
        Write(mFactory / "Shared" / "Tags" / "Red.json", "{\"red\":1}");
        Write(mFactory / "Synth V2" / "Playlists" / "Set" / "Set.json", "{}");
    }

    fs::path Installed(const std::string& inRelative) const { return mPresets / inRelative; }

    TempFolder mFolder{"factory-content"};
    const fs::path mFactory = mFolder / "bundle" / "factory" / "preset";
    const fs::path mPresets = mFolder / "data" / "Presets";
};

// A fresh presets folder gets the whole factory tree, with the factory files' times; the user's
// files beside it and the bundle stay as they were; a second run copies nothing.
TEST_F(FactoryContentInstall, FillsAFreshFolderKeepsTheUsersFilesAndCopiesNothingTheSecondTime)
{
    Write(Installed("Synth V2/User/Mine/My Lead"), "mine");
    Write(Installed("db.db3"), "database");
    const auto bundle = Tree(mFactory);

    const FactoryInstallResult first = InstallFactoryContent(mFactory.string(), mPresets.string());
    EXPECT_EQ(first.mCopied, 4u);
    EXPECT_EQ(first.mFailed, 0u);
    for (const auto& [relative, contents] : bundle)
    {
        if (contents == "/")
        {
            EXPECT_TRUE(fs::is_directory(Installed(relative))) << relative;
            continue;
        }
        EXPECT_EQ(Read(Installed(relative)), contents) << relative;
        EXPECT_EQ(fs::last_write_time(Installed(relative)), fs::last_write_time(mFactory / relative)) << relative;
    }
    EXPECT_EQ(Read(Installed("Synth V2/User/Mine/My Lead")), "mine");
    EXPECT_EQ(Read(Installed("db.db3")), "database");
    EXPECT_EQ(Tree(mFactory), bundle);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mPresets))
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path() << " left behind";

    const ino_t sub = Inode(Installed("Synth V2/Factory/Basses/Sub"));
    const FactoryInstallResult second = InstallFactoryContent(mFactory.string(), mPresets.string());
    EXPECT_EQ(second.mCopied, 0u);
    EXPECT_EQ(second.mFailed, 0u);
    EXPECT_EQ(Inode(Installed("Synth V2/Factory/Basses/Sub")), sub) << "the copy was not written again";
}

// The caller's pause comes before each file, so a run can be held between two copies: at each call
// every earlier file is in place and no later one is.
TEST_F(FactoryContentInstall, TheCallersPauseComesBetweenTwoFiles)
{
    std::vector<size_t> installedAtEachPause;
    const auto countInstalled = [&]
    {
        size_t files = 0;
        if (fs::exists(mPresets))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mPresets))
                files += entry.is_regular_file() ? 1 : 0;
        return files;
    };
    const FactoryInstallResult result = InstallFactoryContent(
        mFactory.string(), mPresets.string(), [&] { installedAtEachPause.push_back(countInstalled()); });
    ASSERT_EQ(result.mCopied, 4u);
    ASSERT_GE(installedAtEachPause.size(), 4u) << "at least one pause per file";
    EXPECT_EQ(installedAtEachPause.front(), 0u);
    EXPECT_EQ(installedAtEachPause.back(), 3u) << "the last pause is before the last copy";
    EXPECT_TRUE(std::is_sorted(installedAtEachPause.begin(), installedAtEachPause.end()));
    EXPECT_EQ(std::adjacent_find(installedAtEachPause.begin(), installedAtEachPause.end(),
                                 [](size_t inBefore, size_t inAfter) { return inAfter > inBefore + 1; }),
              installedAtEachPause.end())
        << "never two copies without a pause between them";
}

// After a first install, how each installed file compares with the bundle's decides whether it is
// replaced: only an older copy, or one of the same time and another size, is.
TEST_F(FactoryContentInstall, ReplacesOnlyCopiesOlderThanTheBundlesOrOfAnotherSizeAtTheSameTime)
{
    ASSERT_EQ(InstallFactoryContent(mFactory.string(), mPresets.string()).mCopied, 4u);
    const fs::file_time_type shipped = fs::last_write_time(mFactory / "Synth V2/Factory/Basses/Sub");
    using namespace std::chrono_literals;
    struct Case
    {
        const char* mWhat;
        std::string mInstalled;
        fs::file_time_type mTime;
        bool mReplaced;
    };
    const std::vector<Case> cases = {
        {"an older copy (the bundle was updated)", "sub v0", shipped - 1h, true},
        {"a copy the user changed since", "sub edited", shipped + 1h, false},
        {"a copy of the same time and another size", "sub", shipped, true},
        {"a copy of the same time and size", "sub v9", shipped, false},
        {"a missing copy", "", {}, true},
    };
    const fs::path target = Installed("Synth V2/Factory/Basses/Sub");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mWhat);
        fs::remove(target);
        if (!test.mInstalled.empty())
        {
            Write(target, test.mInstalled);
            fs::last_write_time(target, test.mTime);
        }
        // What a reader that does not wait for the install reads: the bytes the install leaves.
        const std::string early =
            Read(GetInstalledFactoryFile(mFactory.string(), mPresets.string(), "Synth V2/Factory/Basses/Sub"));
        const FactoryInstallResult result = InstallFactoryContent(mFactory.string(), mPresets.string());
        EXPECT_EQ(result.mCopied, test.mReplaced ? 1u : 0u);
        EXPECT_EQ(Read(target), test.mReplaced ? "sub v1" : test.mInstalled);
        EXPECT_EQ(early, Read(target));
    }
}

// Tags and playlists are the user's once installed: a newer bundle does not replace an edited one,
// it only brings back a missing one.
TEST_F(FactoryContentInstall, TagsAndPlaylistsAreReplacedOnlyWhenMissing)
{
    ASSERT_EQ(InstallFactoryContent(mFactory.string(), mPresets.string()).mCopied, 4u);
    using namespace std::chrono_literals;
    for (const char* relative : {"Shared/Tags/Red.json", "Synth V2/Playlists/Set/Set.json"})
    {
        SCOPED_TRACE(relative);
        const fs::path target = Installed(relative);
        Write(target, "edited by the user");
        fs::last_write_time(target, fs::last_write_time(mFactory / relative) - 1h);
        EXPECT_EQ(GetInstalledFactoryFile(mFactory.string(), mPresets.string(), relative), target.string());
        EXPECT_EQ(InstallFactoryContent(mFactory.string(), mPresets.string()).mCopied, 0u);
        EXPECT_EQ(Read(target), "edited by the user");
        fs::remove(target);
        EXPECT_EQ(InstallFactoryContent(mFactory.string(), mPresets.string()).mCopied, 1u);
        EXPECT_EQ(Read(target), Read(mFactory / relative));
    }
}

// A file that cannot be put in place is logged once with its path; the other files are installed.
TEST_F(FactoryContentInstall, AFailureIsLoggedOnceWithItsPathAndTheRestIsInstalled)
{
    Write(Installed("Shared/Tags"), "a file where the folder goes");
    Write(Installed("Synth V2/Playlists"), "another");
    LogCapture log;
    const FactoryInstallResult result = InstallFactoryContent(mFactory.string(), mPresets.string());
    EXPECT_EQ(result.mFailed, 2u);
    EXPECT_EQ(result.mCopied, 2u);
    EXPECT_EQ(Read(Installed("Synth V2/Factory/Basses/Sub")), "sub v1");
    EXPECT_EQ(Read(Installed("Shared/Tags")), "a file where the folder goes") << "a file of the user's stays";
    std::vector<std::string> errors;
    for (const std::string& line : log.Lines())
        if (line.find("Cannot install the factory content file") != std::string::npos)
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr(mPresets.string()));
    EXPECT_THAT(errors[0], testing::HasSubstr("2 file(s) not installed"));

    // Nothing to install from, or nowhere to install to: nothing happens and nothing is logged.
    log.Clear();
    EXPECT_EQ(InstallFactoryContent("", mPresets.string()).mCopied, 0u);
    EXPECT_EQ(InstallFactoryContent(mFactory.string(), "").mCopied, 0u);
    EXPECT_TRUE(log.Lines().empty());
}

// A folder where a factory file belongs would keep the file out at every start: an empty one goes,
// one that holds anything is kept as "<file>.invalid", and the file is installed; the next install
// finds nothing to do.
TEST_F(FactoryContentInstall, AFolderWhereAFileBelongsIsMovedOutOfTheWay)
{
    fs::create_directories(Installed("Synth V2/Factory/Pads/Air"));
    Write(Installed("Synth V2/Factory/Basses/Sub/notes.txt"), "mine");
    LogCapture log;
    const FactoryInstallResult result = InstallFactoryContent(mFactory.string(), mPresets.string());
    EXPECT_EQ(result.mFailed, 0u);
    EXPECT_EQ(result.mCopied, 4u);
    EXPECT_EQ(Read(Installed("Synth V2/Factory/Pads/Air")), "air v1");
    EXPECT_EQ(Read(Installed("Synth V2/Factory/Basses/Sub")), "sub v1");
    EXPECT_EQ(Read(Installed("Synth V2/Factory/Basses/Sub.invalid/notes.txt")), "mine");
    EXPECT_FALSE(fs::exists(Installed("Synth V2/Factory/Pads/Air.invalid"))) << "an empty folder holds nothing";
    using SetAside = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(result.mFoldersSetAside, (SetAside{{Installed("Synth V2/Factory/Basses/Sub").string(),
                                                  Installed("Synth V2/Factory/Basses/Sub.invalid").string()}}));
    EXPECT_FALSE(log.Contains("Cannot install"));

    const FactoryInstallResult again = InstallFactoryContent(mFactory.string(), mPresets.string());
    EXPECT_EQ(again.mCopied, 0u);
    EXPECT_TRUE(again.mFoldersSetAside.empty());
}

// Two instances starting together each install; whatever the order, every file ends whole and no
// temporary file is left. A reader meanwhile sees either no file or a whole one.
TEST_F(FactoryContentInstall, ConcurrentInstallsLeaveWholeFiles)
{
    const std::string big(1 << 20, 'x');
    Write(mFactory / "Synth V2" / "Factory" / "Pads" / "Wide", big);
    std::atomic<bool> done{false};
    std::atomic<int> partial{0};
    std::thread reader(
        [&]
        {
            while (!done)
            {
                std::error_code error;
                const fs::path wide = Installed("Synth V2/Factory/Pads/Wide");
                if (fs::exists(wide, error))
                {
                    const std::string text = Read(wide);
                    if (!text.empty() && text.size() != big.size())
                        ++partial;
                }
            }
        });
    std::vector<std::thread> installs;
    for (int i = 0; i < 2; ++i)
        installs.emplace_back([&]
                              { EXPECT_EQ(InstallFactoryContent(mFactory.string(), mPresets.string()).mFailed, 0u); });
    for (std::thread& install : installs)
        install.join();
    done = true;
    reader.join();
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(Tree(mPresets), Tree(mFactory));
}

// Before any install, a reader finds every factory file in the bundle, and a path the bundle does
// not hold (the user's own file, a missing one) in the presets folder; with no bundle, the presets
// folder's path.
TEST_F(FactoryContentInstall, BeforeTheInstallAReaderFindsTheBundlesFiles)
{
    Write(Installed("Synth V2/User/Mine/My Lead"), "mine");
    for (const auto& [relative, contents] : Tree(mFactory))
    {
        if (contents == "/")
            continue;
        EXPECT_EQ(GetInstalledFactoryFile(mFactory.string(), mPresets.string(), relative),
                  (mFactory / relative).string())
            << relative;
    }
    for (const char* relative : {"Synth V2/User/Mine/My Lead", "Synth V2/Factory/Basses/Gone"})
        EXPECT_EQ(GetInstalledFactoryFile(mFactory.string(), mPresets.string(), relative),
                  Installed(relative).string());
    EXPECT_EQ(GetInstalledFactoryFile("", mPresets.string(), "Shared/Tags/Red.json"),
              Installed("Shared/Tags/Red.json").string());
}

// The bundle's factory folder is "factory/preset" in the resources, and only when it exists.
TEST_F(FactoryContentInstall, TheFactoryFolderIsTheResourcesFactoryPresetFolder)
{
    {
        const Velmora::Testing::ResourcesFolderScope resources(mFolder / "bundle");
        EXPECT_EQ(fs::path(GetFactoryContentFolder()), mFactory);
    }
    const Velmora::Testing::ResourcesFolderScope resources(mFolder / "data");
    EXPECT_EQ(GetFactoryContentFolder(), "");
}

} // namespace
