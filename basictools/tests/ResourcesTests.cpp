#include "basictools/Resources.h"

#include "basictools/CLog.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

using namespace Velmora;
using Velmora::Testing::LogCapture;
using Velmora::Testing::TempFolder;
namespace fs = std::filesystem;

namespace {

// CTest points HOME and XDG_DATA_HOME into the build tree; run by hand, the tests get a home of their
// own under the temporary folder, so that none of them touches the real one.
struct PrivateHome
{
    PrivateHome()
    {
        if (std::getenv("VELMORA_TEST_DATA") != nullptr)
            return;
        mFolder = fs::temp_directory_path() / ("velmora-home-" + std::to_string(::getpid()));
        std::error_code ignored;
        fs::create_directories(mFolder / ".local/share", ignored);
        ::setenv("HOME", mFolder.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (mFolder / ".local/share").c_str(), 1);
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        if (!mFolder.empty())
            fs::remove_all(mFolder, ignored);
    }
    fs::path mFolder;
} gPrivateHome;

void Touch(const fs::path& inPath, const std::string& inText = "x")
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath) << inText;
}

// A uniquely named folder below the program-data folder, removed on exit.
struct ProgramDataFixture
{
    ProgramDataFixture()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mName = "velmora-" + std::to_string(::getpid()) + "-" + info->name();
        mPath = fs::path(Resources::GetInstance().GetProgramDataFolder()) / mName;
        fs::create_directories(mPath);
    }
    ~ProgramDataFixture() { fs::remove_all(mPath); }
    std::string mName;
    fs::path mPath;
};

// Changes the working folder and restores it on exit.
struct ScopedWorkingFolder
{
    explicit ScopedWorkingFolder(const fs::path& inFolder) : mOld(fs::current_path()) { fs::current_path(inFolder); }
    ~ScopedWorkingFolder() { fs::current_path(mOld); }
    fs::path mOld;
};

} // namespace

TEST(Resources, FindFileSearchesProgramDataThenEachFolderInOrder)
{
    ProgramDataFixture programData;
    TempFolder first("resources-first");
    TempFolder second("resources-second");
    const std::string& u = programData.mName;
    Touch(programData.mPath / "both.txt");
    Touch(first / u / "both.txt");
    Touch(first / u / "first.txt");
    Touch(second / u / "first.txt");
    Touch(second / u / "second.txt");
    fs::create_directories(second / u / "skins");
    Touch(fs::path(GetHomeFolder()) / (u + "-home.txt"));

    Resources& resources = Resources::GetInstance();
    resources.AddNewResourcesPath(first.Path().string());
    resources.AddNewResourcesPath(second.Path().string() + "/");

    struct Case
    {
        std::string mName;
        std::string mExpectedPath;
        std::string mExpectedFolder;
    };
    const std::string pd = resources.GetProgramDataFolder() + "/";
    const Case cases[] = {
        {u + "/both.txt", pd + u + "/both.txt", pd},
        {u + "/first.txt", (first / u / "first.txt").string(), first.Path().string() + "/"},
        {u + "/second.txt", (second / u / "second.txt").string(), second.Path().string() + "/"},
        // Folders count as found.
        {u + "/skins/", (second / u / "skins/").string(), second.Path().string() + "/"},
        {u + "/skins", (second / u / "skins").string(), second.Path().string() + "/"},
        // Direct names are tested as they are, a leading "~" standing for the home folder.
        {(first / u / "first.txt").string(), (first / u / "first.txt").string(), ""},
        {"~/" + u + "-home.txt", GetHomeFolder() + "/" + u + "-home.txt", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::string path = "prefix:";
        EXPECT_TRUE(resources.FindFile(c.mName, path));
        EXPECT_EQ(path, "prefix:" + c.mExpectedPath);
        std::string folder = "old";
        EXPECT_TRUE(resources.FindFileInSearchPaths(c.mName, folder));
        EXPECT_EQ(folder, c.mExpectedFolder);
    }
    fs::remove(fs::path(GetHomeFolder()) / (u + "-home.txt"));
}

TEST(Resources, FindFileMissLogsAtTheFlagsLevelAndLeavesTheOutputAlone)
{
    const std::string home = GetHomeFolder();
    struct Case
    {
        std::string mName;
        bool mWarn;
        bool mQuiet;
        std::optional<std::string> mMessage;
        int mLevel;
    };
    const std::string relative = "velmora-missing/none.txt";
    const Case cases[] = {
        {relative, false, false, "[CONF] File not found: " + relative, CLog::kInfo},
        {relative, true, false, "[CONF] File not found: " + relative, CLog::kWarning},
        {relative, true, true, std::nullopt, 0},
        {"/velmora-missing/none.txt", false, false, "[CONF] File not found on /velmora-missing/none.txt", CLog::kInfo},
        {"/velmora-missing/none.txt", true, false, "[CONF] File not found on /velmora-missing/none.txt",
         CLog::kWarning},
        {"/velmora-missing/none.txt", false, true, std::nullopt, 0},
        {"~/velmora-missing", true, false, "[CONF] File not found on " + home + "/velmora-missing", CLog::kWarning},
        {"", false, false, "[CONF] File not found: ", CLog::kInfo},
    };
    Resources& resources = Resources::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName + (c.mWarn ? " warn" : "") + (c.mQuiet ? " quiet" : ""));
        for (const bool folderForm : {false, true})
        {
            LogCapture capture;
            CLog::GetInstance().SetCategoryLevel("description", CLog::kDebug);
            std::string out = "kept";
            const bool found = folderForm ? resources.FindFileInSearchPaths(c.mName, out, c.mWarn, c.mQuiet)
                                          : resources.FindFile(c.mName, out, c.mWarn, c.mQuiet);
            EXPECT_FALSE(found);
            EXPECT_EQ(out, "kept");
            const auto lines = capture.Lines();
            if (!c.mMessage)
            {
                EXPECT_TRUE(lines.empty());
                continue;
            }
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(LogCapture::MessageOf(lines[0]), *c.mMessage);
            EXPECT_NE(lines[0].find("| " + std::string(CLog::LevelName(c.mLevel)) + " "), std::string::npos);
        }
    }
}

TEST(Resources, AnEmptyBaseFolderNeverMeansTheWorkingFolder)
{
    TempFolder working("resources-working");
    Touch(working / "planted.xml");
    ScopedWorkingFolder cwd(working.Path());
    std::string folder;
    EXPECT_FALSE(Resources::FindFileInSearchPaths("planted.xml", folder, false, "", {""}, true));
    EXPECT_TRUE(
        Resources::FindFileInSearchPaths("planted.xml", folder, false, "", {"", working.Path().string()}, true));
    EXPECT_EQ(folder, working.Path().string() + "/");
}

TEST(Resources, AddNewResourcesPathAddsEachFolderOnceAndLogs)
{
    TempFolder folder("resources-added");
    Resources& resources = Resources::GetInstance();
    LogCapture capture;
    CLog::GetInstance().SetCategoryLevel("description", CLog::kDebug);
    resources.AddNewResourcesPath(folder.Path().string());
    resources.AddNewResourcesPath(folder.Path().string() + "/");
    const auto paths = resources.GetSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), folder.Path().string() + "/"), 1);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(LogCapture::MessageOf(capture.Lines()[0]), "AddNewResourcesPath : " + folder.Path().string());
}

TEST(Resources, ResourcesFolderGetsATrailingSeparatorAndReportsWhenUnset)
{
    Resources& resources = Resources::GetInstance();
    struct Case
    {
        std::string mSet;
        std::string mExpected;
    };
    const Case cases[] = {{"x", "x/"}, {"/a/res/", "/a/res/"}, {"", ""}};
    for (const auto& c : cases)
    {
        LogCapture capture;
        resources.SetResourcesFolder(c.mSet);
        EXPECT_EQ(resources.GetResourcesFolder(), c.mExpected) << c.mSet;
        const auto messages = capture.Messages();
        if (c.mExpected.empty())
        {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "Resources Folder not yet defined");
            EXPECT_TRUE(capture.Contains("| error   |"));
        }
        else
        {
            EXPECT_TRUE(messages.empty());
        }
    }
}

TEST(Resources, SharedFolderCandidatesInOrder)
{
    struct Case
    {
        Resources::SharedSearch mSearch;
        std::vector<std::string> mExpected;
    };
    const Case cases[] = {
        {{"/a/b/c/Resources/", "/a/b/inst", "/p", true},
         {"/a/b/c/Shared", ".", "/a/b/inst/Shared", "/a/Shared", "/a/b/Shared", "/p/Velmora/Shared"}},
        // No resources folder: the installation's data folder comes first, and nothing is relative.
        {{"", "/a/b/inst", "/p", false},
         {"/a/b/inst/data/Shared", "/a/b/inst/Shared", "/a/Shared", "/p/Velmora/Shared"}},
        {{"", "", "", false}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Resources::SharedFolderCandidates(c.mSearch), c.mExpected);
}

TEST(Resources, SharedLibraryAndFolderAreTakenFromTheFirstCandidateHoldingThem)
{
    TempFolder root("resources-shared");
    const Resources::SharedSearch search{(root / "a/b/c/Resources/").string(), (root / "a/b/inst").string(),
                                         (root / "p").string(), false};
    const auto candidates = Resources::SharedFolderCandidates(search);
    ASSERT_EQ(candidates.size(), 5u);
    for (const auto& folder : candidates)
        Touch(fs::path(folder) / "libfixture.so");

    for (const auto& folder : candidates)
    {
        EXPECT_EQ(Resources::FindSharedDylibPath("libfixture", search), folder + "/libfixture.so");
        EXPECT_EQ(Resources::FindSharedFolder(search), folder);
        EXPECT_EQ(Resources::TryFindSharedFolder(search), folder);
        fs::remove_all(folder);
    }
    EXPECT_EQ(Resources::TryFindSharedFolder(search), std::nullopt);
    try
    {
        Resources::FindSharedDylibPath("libfixture", search);
        ADD_FAILURE() << "no library left";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "ERROR : unable to find libfixture folder");
    }
    try
    {
        Resources::FindSharedFolder(search);
        ADD_FAILURE() << "no folder left";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "ERROR : unable to find Shared folder");
    }
}

TEST(Resources, WorkingFolderLibraryIsOnlyFoundByTestPrograms)
{
    TempFolder working("resources-planted");
    const std::string name = "libvelmora-planted-" + std::to_string(::getpid());
    Touch(working / (name + ".so"));
    ScopedWorkingFolder cwd(working.Path());

    Resources::SharedSearch search{"", "", "", true};
    EXPECT_EQ(Resources::FindSharedDylibPath(name, search), "./" + name + ".so");
    search.mWithWorkingFolder = false;
    EXPECT_THROW(Resources::FindSharedDylibPath(name, search), std::runtime_error);
    // The shared folder itself is never the working folder.
    search.mWithWorkingFolder = true;
    EXPECT_THROW(Resources::FindSharedFolder(search), std::runtime_error);
    EXPECT_EQ(Resources::TryFindSharedFolder(search), std::nullopt);

    // This program is neither of the libraries' test programs: a planted library is not picked up.
    EXPECT_THROW(Resources::GetInstance().GetSharedDylibPath(name), std::runtime_error);
}

TEST(Resources, TestProgramChecks)
{
    struct Case
    {
        std::string mPath;
        bool mWrapper;
        bool mJuce;
    };
    const Case cases[] = {
        {"/x/wrapperlibtests", true, false},
        {"/x/libwrapperlibtests.so", true, false},
        {"wrapperlibtests.exe", true, false},
        {"/x/wrapperlibtests2", false, false},
        {"/x/wrapperlibtests/other", false, false},
        {"/x/jucevelmoralibtests", false, true},
        {"/x/libjucevelmoralibtests.dylib", false, true},
        {"/x/basictoolstests", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Resources::IsTestBinaryPath(c.mPath, "wrapperlibtests"), c.mWrapper) << c.mPath;
        EXPECT_EQ(Resources::IsTestBinaryPath(c.mPath, "jucevelmoralibtests"), c.mJuce) << c.mPath;
    }
    EXPECT_FALSE(Resources::IsWrapperLibTestBinary());
    EXPECT_FALSE(Resources::IsJuceVelmoraLibTestBinary());
    EXPECT_EQ(Resources::GetInstallationFolder(), fs::canonical("/proc/self/exe").parent_path().string());
}

TEST(Resources, FirstLoggerUserReadsLogConfFoundInTheResources)
{
    Resources& resources = Resources::GetInstance();
    if (fs::exists(fs::path(resources.GetProgramDataFolder()) / "log.conf"))
        GTEST_SKIP() << "a log.conf in the program-data folder would be found first";
    TempFolder folder("resources-logconf");
    const std::string category = "resources-" + std::to_string(::getpid());
    Touch(folder / "log.conf", "Category " + category + " debug\n");
    resources.AddNewResourcesPath(folder.Path().string());

    CLog& log = CLog::GetInstance();
    CLog::SetConfigLocator({});
    log.Reset();
    ASSERT_EQ(log.GetUserCount(), 0);

    log.AddUser();
    EXPECT_EQ(log.GetCategoryLevel(category), CLog::kDebug);
    log.ReleaseUser();
    EXPECT_EQ(log.GetUserCount(), 0);
    EXPECT_EQ(log.GetCategoryLevel(category), -1);
    EXPECT_EQ(&CLog::GetInstance(), &log);

    // The next first user reads the file again.
    Touch(folder / "log.conf", "Category " + category + " notice\n");
    log.AddUser();
    EXPECT_EQ(log.GetCategoryLevel(category), CLog::kNotice);
    log.ReleaseUser();
    fs::remove(folder / "log.conf");
}

TEST(Resources, UserDataFolderIsTheVendorFolderBelowProgramDataCreatedOnDemand)
{
    const Resources& resources = Resources::GetInstance();
    const fs::path expected = fs::path(resources.GetProgramDataFolder()) / "Velmora";
    // Other tests of this program may have files there; an empty folder is removed to show the creation.
    std::error_code error;
    fs::remove(expected, error);

    EXPECT_EQ(resources.GetUserDataFolder(), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
    // A second call finds the folder there.
    EXPECT_EQ(resources.GetUserDataFolder(), expected.string());
}

// A host run with a home that is not there (root with HOME=/nonexistent) gets no data folder, and the
// home is not made for it; a folder that refuses the plug-in is named with the system's reason. Each
// told once, naming the folder.
TEST(Resources, NoUserDataFolderIsMadeWithoutAHomeAndTheReasonIsTheRefusals)
{
    TempFolder folder("resources-home");
    const fs::path home = folder / "nonexistent";
    const fs::path refusing = folder / "refusing";
    fs::create_directories(refusing);
    // Entered by anyone (root's group, which the thread keeps, too); the one inside written by nobody.
    constexpr fs::perms kEnter = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.Path(), kEnter, fs::perm_options::replace);
    fs::permissions(refusing, kEnter & ~fs::perms::owner_write, fs::perm_options::replace);
    struct Case
    {
        const char* mName;
        std::optional<std::string> mXdg;
        std::string mFolder;
        std::string mWhy;
    };
    const Case cases[] = {
        {"no home", std::nullopt, (home / ".local/share/Velmora").string(),
         "the folder " + home.string() + " does not exist"},
        {"a folder that refuses", refusing.string(), (refusing / "Velmora").string(),
         std::make_error_code(std::errc::permission_denied).message()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Velmora::Testing::ScopedEnv homeVariable("HOME", home.string());
        Velmora::Testing::ScopedEnv data("XDG_DATA_HOME", c.mXdg);
        LogCapture capture;
        std::string made = "untouched";
        Velmora::Testing::RunWithoutPermissionOverride(
            [&]
            {
                const Resources resources;
                made = resources.GetUserDataFolder();
                resources.GetUserDataFolder();
            });
        EXPECT_EQ(made, "");
        const std::vector<std::string> messages = capture.Messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(),
                             "[CONF] Cannot create the user data folder " + c.mFolder + ": " + c.mWhy),
                  1)
            << ::testing::PrintToString(messages);
        EXPECT_FALSE(fs::exists(home)) << "the home is not made";
        EXPECT_FALSE(fs::exists(refusing / "Velmora"));
    }
    fs::permissions(refusing, fs::perms::owner_all, fs::perm_options::replace);
}
