#include "basictools/platform/HostInfo.h"

#include "basictools/Resources.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/ScopedEnv.h"
#include "basictools/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <pwd.h>
#include <unistd.h>

using namespace Velmora;
using Velmora::Testing::ScopedEnv;
namespace fs = std::filesystem;

namespace {

std::string PasswordHome()
{
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

} // namespace

TEST(HostInfo, SystemFoldersByIndexWithHomeSetAndUnset)
{
    const std::string passwordHome = PasswordHome();
    // With neither HOME nor a password entry, "~" stays as it is.
    const std::string fallbackHome = passwordHome.empty() ? "~" : passwordHome;
    struct Environment
    {
        std::optional<std::string> mHome;
        std::string mExpectedHome;
    };
    const Environment environments[] = {
        {"/home/tester", "/home/tester"}, {std::nullopt, fallbackHome}, {"", fallbackHome}};
    for (const auto& environment : environments)
    {
        ScopedEnv home("HOME", environment.mHome);
        ScopedEnv xdg("XDG_DATA_HOME", "/data/xdg");
        const std::string& h = environment.mExpectedHome;
        const std::optional<std::string> expected[] = {
            "/data/xdg/", "", "", h + "/Desktop/", h + "/Downloads/", h + "/", "/", h + "/Documents/", std::nullopt};
        for (int index = -1; index <= 8; ++index)
        {
            SCOPED_TRACE("HOME=" + environment.mHome.value_or("<unset>") + " index " + std::to_string(index));
            std::string out = "untouched";
            const bool found = GetSystemFolder(index, out);
            const auto& want = index < 0 ? std::nullopt : expected[index];
            EXPECT_EQ(found, want.has_value());
            EXPECT_EQ(out, want.value_or("untouched"));
        }
    }
}

TEST(HostInfo, DataAndStateFoldersFollowXdgThenHome)
{
    ScopedEnv home("HOME", "/home/tester");
    struct Case
    {
        std::optional<std::string> mXdg;
        std::string mBelowHome;
    };
    const Case cases[] = {
        {"/data/xdg", ""},
        {"/data/xdg//", ""},
        {std::nullopt, "/home/tester"},
        {"", "/home/tester"},
        // A relative value is not a valid XDG folder.
        {"relative/xdg", "/home/tester"},
    };
    const struct
    {
        const char* mVariable;
        std::string (*mFolder)();
        const char* mFallback;
    } folders[] = {
        {"XDG_DATA_HOME", &GetProgramDataFolder, "/.local/share"},
        {"XDG_STATE_HOME", &GetStateFolder, "/.local/state"},
    };
    for (const auto& folder : folders)
        for (const auto& c : cases)
        {
            ScopedEnv xdg(folder.mVariable, c.mXdg);
            const std::string expected = c.mBelowHome.empty() ? "/data/xdg" : c.mBelowHome + folder.mFallback;
            EXPECT_EQ(folder.mFolder(), expected) << folder.mVariable << "=" << c.mXdg.value_or("<unset>");
        }
}

// What the plug-in never makes: the home folder, for a folder in it; else the XDG folder's parent.
TEST(HostInfo, TheBaseOfTheDataAndStateFoldersIsNeverMade)
{
    ScopedEnv home("HOME", "/home/tester/");
    const struct
    {
        std::optional<std::string> mXdg;
        std::string mBase;
    } cases[] = {
        {std::nullopt, "/home/tester"},
        {"relative/xdg", "/home/tester"},
        {"/home/tester/.local/share", "/home/tester"},
        {"/home/tester", "/home/tester"},
        {"/home/testers/share", "/home/testers"},
        {"/data/xdg/", "/data"},
        {"/xdg", "/"},
    };
    for (const auto& c : cases)
    {
        ScopedEnv data("XDG_DATA_HOME", c.mXdg);
        ScopedEnv state("XDG_STATE_HOME", c.mXdg);
        EXPECT_EQ(GetProgramDataBase(), c.mBase) << c.mXdg.value_or("<unset>");
        EXPECT_EQ(GetStateBase(), c.mBase) << c.mXdg.value_or("<unset>");
    }
}

TEST(HostInfo, ResourcesTakeAndLogTheProgramDataFolderAtCreation)
{
    Velmora::Testing::TempFolder folder("hostinfo-programdata");
    struct Case
    {
        std::string mXdg;
        std::string mExpectedFolder;
        std::string mExpectedMessage;
        std::string mExpectedLevel;
    };
    const std::string existing = folder.Path().string();
    const std::string missing = existing + "/share";
    const std::string beyond = existing + "/missing/share";
    std::ofstream(existing + "/file") << "not a folder";
    const std::string impossible = existing + "/file/share";
    const Case cases[] = {
        {existing + "//", existing, "[CONF] ProgramData Path : " + existing, "info"},
        // A new user's folder is made, in a folder that is there.
        {missing, missing, "[CONF] ProgramData Path : " + missing, "info"},
        {beyond, beyond, "[CONF] ProgramData not found - Path : " + beyond, "error"},
        {impossible, impossible, "[CONF] ProgramData not found - Path : " + impossible, "error"},
    };
    for (const auto& c : cases)
    {
        ScopedEnv xdg("XDG_DATA_HOME", c.mXdg);
        Velmora::Testing::LogCapture capture;
        CLog::GetInstance().SetCategoryLevel("description", CLog::kDebug);
        const Resources resources;
        EXPECT_EQ(resources.GetProgramDataFolder(), c.mExpectedFolder);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Messages()[0], c.mExpectedMessage);
        EXPECT_TRUE(capture.Contains("| " + c.mExpectedLevel + " ")) << capture.Lines()[0];
    }
    EXPECT_TRUE(fs::is_directory(missing));
    EXPECT_FALSE(fs::exists(existing + "/missing")) << "nothing above the XDG folder is made";
}

TEST(HostInfo, ExpandHomeFolderOnlyExpandsALeadingTilde)
{
    struct Case
    {
        std::string mHome;
        std::string mPath;
        std::string mExpected;
    };
    const Case cases[] = {
        {"/home/tester", "~", "/home/tester"},      {"/home/tester", "~/a/b.txt", "/home/tester/a/b.txt"},
        {"/home/tester/", "~/a", "/home/tester/a"}, {"/", "~/a", "/a"},
        {"/home/tester", "~other/a", "~other/a"},   {"/home/tester", "/abs/~/a", "/abs/~/a"},
        {"/home/tester", "rel/a", "rel/a"},         {"/home/tester", "", ""},
    };
    for (const auto& c : cases)
    {
        ScopedEnv home("HOME", c.mHome);
        EXPECT_EQ(ExpandHomeFolder(c.mPath), c.mExpected) << c.mHome << " " << c.mPath;
    }
}

TEST(HostInfo, ExecutableAndOwnBinaryPaths)
{
    const std::string self = fs::canonical("/proc/self/exe").string();
    EXPECT_EQ(GetHostFullPath(), self);
    // Linked into the test executable, our code lives in the executable itself.
    const std::string own = GetDyLibFullPath();
    EXPECT_TRUE(fs::path(own).is_absolute()) << own;
    EXPECT_EQ(own, self);
    EXPECT_EQ(GetMainBundleName(), "basictoolstests");
}

TEST(HostInfo, InstallationAndBundleResourcesFolders)
{
    struct Case
    {
        std::string mBinary;
        std::string mInstallation;
        std::string mBundleResources;
    };
    const Case cases[] = {
        {"/opt/X/Name.vst3/Contents/x86_64-linux/Name.so", "/opt/X", "/opt/X/Name.vst3/Contents/Resources/"},
        {"/opt/X/data/Name.vst3/Contents/x86_64-linux/Name.so", "/opt/X", "/opt/X/data/Name.vst3/Contents/Resources/"},
        {"/opt/X/Name.vst3/Contents/aarch64-linux/Name.so", "/opt/X", "/opt/X/Name.vst3/Contents/Resources/"},
        {"/opt/X/bin/tool", "/opt/X/bin", ""},
        {"/opt/X/data/tool", "/opt/X", ""},
        {"/opt/X/other/x86_64-linux/Name.so", "/opt/X/other/x86_64-linux", ""},
        {"/opt/X/Contents/linux/Name.so", "/opt/X/Contents/linux", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(InstallationFolderOf(c.mBinary), c.mInstallation) << c.mBinary;
        EXPECT_EQ(BundleResourcesFolderOf(c.mBinary), c.mBundleResources) << c.mBinary;
    }
}
