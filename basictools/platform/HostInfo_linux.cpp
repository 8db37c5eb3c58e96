#include "basictools/platform/HostInfo.h"

#include "basictools/stlutils/utils.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

namespace Velmora {

namespace {

std::string HomeFromPasswordDatabase()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

// The folder of a binary inside a bundle's Contents/<arch>-linux/, or "" when it is not in one.
std::string_view BundleFolderOf(std::string_view inBinaryPath)
{
    const std::string_view binaryFolder = GetParentFolder(inBinaryPath);
    const std::string_view contents = GetParentFolder(binaryFolder);
    constexpr std::string_view kArchSuffix = "-linux";
    const std::string_view arch = GetFileName(binaryFolder);
    if (arch.size() <= kArchSuffix.size() || !arch.ends_with(kArchSuffix) || GetFileName(contents) != "Contents")
        return {};
    return GetParentFolder(contents);
}

} // namespace

std::string GetHomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return home;
    return HomeFromPasswordDatabase();
}

std::string ExpandHomeFolder(std::string_view inPath)
{
    if (inPath.empty() || inPath[0] != '~' || (inPath.size() > 1 && inPath[1] != '/'))
        return std::string(inPath);
    const std::string home = GetHomeFolder();
    if (home.empty())
        return std::string(inPath);
    if (inPath.size() == 1)
        return home;
    return std::string(RemoveTrailingSeparators(home)).append(inPath.substr(1));
}

namespace {

std::string WithoutTrailingSeparators(const std::string& inFolder)
{
    const std::string_view trimmed = RemoveTrailingSeparators(inFolder);
    return trimmed.empty() ? std::string("/") : std::string(trimmed);
}

// Whether inPath lies in inFolder (or is it), element by element.
bool LiesIn(std::string_view inPath, std::string_view inFolder)
{
    const std::string path = WithoutTrailingSeparators(std::string(inPath));
    const std::string folder = WithoutTrailingSeparators(std::string(inFolder));
    return path == folder || (path.starts_with(folder) && (folder == "/" || path[folder.size()] == '/'));
}

// An XDG base folder: the variable when set and absolute, else home + the fallback below it. With
// inBase, the folder that must be there already: the home folder for a folder in it, else the
// variable's folder's parent.
std::string XdgFolder(const char* inVariable, std::string_view inBelowHome, bool inBase = false)
{
    const char* xdg = std::getenv(inVariable);
    const std::string home = GetHomeFolder();
    if (xdg != nullptr && xdg[0] == '/')
    {
        const std::string folder = WithoutTrailingSeparators(xdg);
        if (!inBase)
            return folder;
        if (!home.empty() && home.front() == '/' && LiesIn(folder, home))
            return WithoutTrailingSeparators(home);
        return WithoutTrailingSeparators(std::string(GetParentFolder(folder)));
    }
    if (home.empty())
        return {};
    return WithoutTrailingSeparators(inBase ? home : JoinPath(home, inBelowHome));
}

} // namespace

std::string GetProgramDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetProgramDataBase()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share", true);
}

std::string GetStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

std::string GetStateBase()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state", true);
}

bool GetSystemFolder(int inIndex, std::string& outPath)
{
    static constexpr std::array<std::string_view, 8> kFolders{
        "", "", "", "~/Desktop/", "~/Downloads/", "~/", "/", "~/Documents/"};
    if (inIndex < 0 || inIndex >= static_cast<int>(kFolders.size()))
        return false;
    if (inIndex == 0)
    {
        std::string folder = GetProgramDataFolder();
        // Without any home folder there is no program-data folder either: "" rather than "/".
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        outPath = std::move(folder);
        return true;
    }
    outPath = ExpandHomeFolder(kFolders[static_cast<size_t>(inIndex)]);
    return true;
}

std::string GetHostFullPath()
{
    std::array<char, 8192> buffer{};
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A full buffer may hold a truncated path.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
    {
        std::fputs("GetHostFullPath failed\n", stderr);
        return {};
    }
    return std::string(buffer.data(), static_cast<size_t>(length));
}

std::string GetDyLibFullPath()
{
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(reinterpret_cast<void*>(&GetDyLibFullPath), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) ==
            0 ||
        info.dli_fname == nullptr)
    {
        std::fputs("dladdr failed\n", stderr);
        return {};
    }
    std::string path;
    // For the main program the loader reports argv[0], which may be anything; the kernel knows better.
    if (map != nullptr && map->l_name != nullptr && map->l_name[0] == '\0')
        path = GetHostFullPath();
    else
        path = info.dli_fname;
    // A relative path, or one outside a bundle (a VST2 folder's link to the bundle's binary), is
    // resolved, so that the binary finds the resources of the bundle it lives in.
    if (!path.empty() && (path.front() != '/' || BundleResourcesFolderOf(path).empty()))
    {
        if (char* resolved = ::realpath(path.c_str(), nullptr))
        {
            path = resolved;
            std::free(resolved);
        }
    }
    while (ReplaceAll(path, "/./", "/"))
    {
    }
    return path;
}

std::string GetMainBundleName()
{
    return std::string(RemoveExtension(GetFileName(GetHostFullPath())));
}

std::string InstallationFolderOf(std::string_view inBinaryPath)
{
    std::string_view folder = BundleFolderOf(inBinaryPath);
    folder = folder.empty() ? GetParentFolder(inBinaryPath) : GetParentFolder(folder);
    if (GetFileName(folder) == "data")
        folder = GetParentFolder(folder);
    return std::string(folder);
}

std::string BundleResourcesFolderOf(std::string_view inBinaryPath)
{
    const std::string_view bundle = BundleFolderOf(inBinaryPath);
    if (bundle.empty())
        return {};
    return JoinPath(bundle, "Contents/Resources/");
}

} // namespace Velmora
