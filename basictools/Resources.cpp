#include "basictools/Resources.h"

#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "basictools/platform/HostInfo.h"
#include "basictools/stlutils/utils.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace Velmora {

namespace {

constexpr std::string_view kCategory = "description";

bool Exists(const std::string& inPath)
{
    std::error_code error;
    return fs::exists(inPath, error);
}

bool IsDirectName(std::string_view inName)
{
    return !inName.empty() && (inName.front() == '/' || inName.front() == '~');
}

std::string WithTrailingSeparator(std::string_view inFolder)
{
    std::string folder(inFolder);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

struct Match
{
    std::string mFolder;
    std::string mPath;
};

bool Search(std::string_view inName, std::string_view inBase, const std::vector<std::string>& inSearchList,
            Match& outMatch)
{
    if (inName.empty())
        return false;
    if (IsDirectName(inName))
    {
        std::string path = ExpandHomeFolder(inName);
        if (!Exists(path))
            return false;
        outMatch = {{}, std::move(path)};
        return true;
    }
    auto tryFolder = [&](std::string_view inFolder)
    {
        // An empty folder would turn the name into a path relative to the working folder.
        if (inFolder.empty())
            return false;
        std::string path = JoinPath(inFolder, inName);
        if (!Exists(path))
            return false;
        outMatch = {WithTrailingSeparator(inFolder), std::move(path)};
        return true;
    };
    if (tryFolder(inBase))
        return true;
    return std::any_of(inSearchList.begin(), inSearchList.end(), tryFolder);
}

void LogMiss(std::string_view inName, bool inWarn, bool inQuiet)
{
    if (inQuiet)
        return;
    const int level = inWarn ? CLog::kWarning : CLog::kInfo;
    if (IsDirectName(inName))
        VLOG(kCategory, level, "[CONF] File not found on ", ExpandHomeFolder(inName));
    else
        VLOG(kCategory, level, "[CONF] File not found: ", inName);
}

std::string NormalisedFolder(const std::string& inFolder)
{
    std::string folder = fs::path(inFolder).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

Resources::Resources()
    : mProgramDataFolder(RemoveTrailingSeparators(Velmora::GetProgramDataFolder())),
      mProgramDataBase(Velmora::GetProgramDataBase())
{
    std::error_code error;
    // A new user has no such folder yet: it is made, as the XDG rules ask of a program that writes
    // there, below a home (or XDG) folder that is there.
    if (DataFolderPath::From(mProgramDataFolder) && !fs::exists(mProgramDataFolder, error))
        MakeFolderBelow(mProgramDataBase, mProgramDataFolder);
    if (!mProgramDataFolder.empty() && fs::is_directory(mProgramDataFolder, error))
        VLOG(kCategory, CLog::kInfo, "[CONF] ProgramData Path : ", mProgramDataFolder);
    else
        VLOG(kCategory, CLog::kError, "[CONF] ProgramData not found - Path : ", mProgramDataFolder);
}

std::string Resources::GetUserDataFolder() const
{
    // Asked by every writer: a folder that cannot be had is logged once, not at each question.
    const std::optional<DataFolderPath> programData = DataFolderPath::From(mProgramDataFolder);
    if (!programData)
    {
        if (!mUserDataFolderReported.exchange(true))
            VLOG(kCategory, CLog::kError, "[CONF] No user data folder: the program-data folder is unknown (\"",
                 mProgramDataFolder, "\")");
        return {};
    }
    const std::string folder = programData->Join(kVendorFolderName);
    if (const std::string why = MakeFolderBelow(mProgramDataBase, folder); !why.empty())
    {
        if (!mUserDataFolderReported.exchange(true))
            VLOG(kCategory, CLog::kError, "[CONF] Cannot create the user data folder ", folder, ": ", why);
        return {};
    }
    return folder;
}

std::string Resources::GetIntendedUserDataFolder() const
{
    const std::optional<DataFolderPath> programData = DataFolderPath::From(mProgramDataFolder);
    return programData ? programData->Join(kVendorFolderName) : std::string();
}

void Resources::SetResourcesFolder(std::string_view inFolder)
{
    std::lock_guard lock(mMutex);
    mResourcesFolder = WithTrailingSeparator(inFolder);
}

std::string Resources::GetResourcesFolder() const
{
    std::string folder;
    {
        std::lock_guard lock(mMutex);
        folder = mResourcesFolder;
    }
    if (folder.empty())
        VLOG(kCategory, CLog::kError, "Resources Folder not yet defined");
    return folder;
}

void Resources::BuildSearchListLocked() const
{
    if (mSearchListBuilt)
        return;
    mSearchListBuilt = true;
    const std::string bundleResources = BundleResourcesFolderOf(GetDyLibFullPath());
    if (!bundleResources.empty())
        mSearchPaths.push_back(bundleResources);
}

void Resources::AddNewResourcesPath(std::string_view inFolder)
{
    {
        std::lock_guard lock(mMutex);
        BuildSearchListLocked();
        std::string folder = WithTrailingSeparator(inFolder);
        if (folder.empty() || std::find(mSearchPaths.begin(), mSearchPaths.end(), folder) != mSearchPaths.end())
            return;
        mSearchPaths.push_back(std::move(folder));
    }
    VLOG(kCategory, CLog::kInfo, "AddNewResourcesPath : ", inFolder);
}

std::vector<std::string> Resources::GetSearchPaths() const
{
    std::lock_guard lock(mMutex);
    BuildSearchListLocked();
    return mSearchPaths;
}

bool Resources::FindFile(std::string_view inName, std::string& ioPath, bool inWarn, bool inQuiet) const
{
    Match match;
    if (!Search(inName, mProgramDataFolder, GetSearchPaths(), match))
    {
        LogMiss(inName, inWarn, inQuiet);
        return false;
    }
    ioPath += match.mPath;
    return true;
}

bool Resources::FindFileInSearchPaths(std::string_view inName, std::string& outFolder, bool inWarn, bool inQuiet) const
{
    return FindFileInSearchPaths(inName, outFolder, inWarn, mProgramDataFolder, GetSearchPaths(), inQuiet);
}

bool Resources::FindFileInSearchPaths(std::string_view inName, std::string& outFolder, bool inWarn,
                                      std::string_view inBase, const std::vector<std::string>& inSearchList,
                                      bool inQuiet)
{
    Match match;
    if (!Search(inName, inBase, inSearchList, match))
    {
        LogMiss(inName, inWarn, inQuiet);
        return false;
    }
    outFolder = std::move(match.mFolder);
    return true;
}

std::vector<std::string> Resources::SharedFolderCandidates(const SharedSearch& inSearch)
{
    const std::string& resources = inSearch.mResourcesFolder;
    const std::string& installation = inSearch.mInstallationFolder;
    std::vector<std::string> candidates;
    // A candidate whose base is unknown would resolve against the working folder: left out.
    if (!resources.empty())
        candidates.push_back(JoinPath(resources, "../Shared/"));
    else if (!installation.empty())
        candidates.push_back(JoinPath(installation, "data/Shared/"));
    if (inSearch.mWithWorkingFolder)
        candidates.emplace_back("./");
    if (!installation.empty())
    {
        candidates.push_back(JoinPath(installation, "Shared/"));
        candidates.push_back(JoinPath(installation, "../../Shared/"));
    }
    if (!resources.empty())
        candidates.push_back(JoinPath(resources, "../../Shared/"));
    if (!inSearch.mProgramDataFolder.empty())
        candidates.push_back(JoinPath(JoinPath(inSearch.mProgramDataFolder, kVendorFolderName), "Shared/"));
    for (auto& candidate : candidates)
        candidate = NormalisedFolder(candidate);
    return candidates;
}

std::optional<std::string> Resources::TryFindSharedFolder(const SharedSearch& inSearch)
{
    SharedSearch search = inSearch;
    search.mWithWorkingFolder = false;
    for (auto& candidate : SharedFolderCandidates(search))
    {
        std::error_code error;
        if (fs::is_directory(candidate, error))
            return std::move(candidate);
    }
    return std::nullopt;
}

std::string Resources::FindSharedFolder(const SharedSearch& inSearch)
{
    std::optional<std::string> folder = TryFindSharedFolder(inSearch);
    if (!folder)
        throw std::runtime_error("ERROR : unable to find Shared folder");
    return std::move(*folder);
}

std::string Resources::FindSharedDylibPath(std::string_view inName, const SharedSearch& inSearch)
{
    const std::string fileName = std::string(inName).append(kSharedLibrarySuffix);
    for (const auto& candidate : SharedFolderCandidates(inSearch))
    {
        std::string path = JoinPath(candidate, fileName);
        if (Exists(path))
            return path;
    }
    throw std::runtime_error("ERROR : unable to find " + std::string(inName) + " folder");
}

Resources::SharedSearch Resources::MakeSharedSearch() const
{
    SharedSearch search;
    {
        std::lock_guard lock(mMutex);
        search.mResourcesFolder = mResourcesFolder;
    }
    search.mInstallationFolder = GetInstallationFolder();
    search.mProgramDataFolder = mProgramDataFolder;
    search.mWithWorkingFolder = IsWrapperLibTestBinary() || IsJuceVelmoraLibTestBinary();
    return search;
}

std::string Resources::GetSharedFolder() const
{
    return FindSharedFolder(MakeSharedSearch());
}

std::optional<std::string> Resources::TryGetSharedFolder() const
{
    return TryFindSharedFolder(MakeSharedSearch());
}

std::string Resources::GetPackImagesFolder() const
{
    return GetSharedFolder() + "/images/kr8_images/packs";
}

std::string Resources::GetSharedDylibPath(std::string_view inName) const
{
    return FindSharedDylibPath(inName, MakeSharedSearch());
}

std::string Resources::GetInstallationFolder()
{
    return InstallationFolderOf(GetDyLibFullPath());
}

bool Resources::IsTestBinaryPath(std::string_view inExecutablePath, std::string_view inTestName)
{
    const std::string_view stem = RemoveExtension(GetFileName(inExecutablePath));
    return stem == inTestName || (stem.starts_with("lib") && stem.substr(3) == inTestName);
}

bool Resources::IsWrapperLibTestBinary()
{
    // The executable never changes in a process; every main load asks.
    static const bool sIsTestBinary = IsTestBinaryPath(GetHostFullPath(), "wrapperlibtests");
    return sIsTestBinary;
}

bool Resources::IsJuceVelmoraLibTestBinary()
{
    return IsTestBinaryPath(GetHostFullPath(), "jucevelmoralibtests");
}

} // namespace Velmora
