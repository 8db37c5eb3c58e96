#pragma once

#include "basictools/CSingleton.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora {

// Where the plug-in's files are: the program-data folder, the resources folder, the ordered folders
// searched for relative names, the shared folder and the installation folder.
class Resources
{
public:
    Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    static Resources& GetInstance() { return CSingleton<Resources>::GetInstance(); }

    // The system's program-data folder without trailing separators; fixed at creation.
    const std::string& GetProgramDataFolder() const noexcept { return mProgramDataFolder; }

    // The per-user folder the plug-in writes to (preferences, MIDI configurations, presets, "tmp"):
    // the program-data folder + "/Velmora", created on demand below the home (or XDG) folder, which is
    // never made. An installed bundle is read-only, so nothing the plug-in writes goes next to its
    // resources. No trailing "/"; "" (and an error line naming the folder and why, once) when there is
    // no program-data folder or the folder cannot be created.
    std::string GetUserDataFolder() const;
    // Where that folder is to be, whether or not it exists or can be made; "" without a program-data
    // folder. For messages that name it.
    std::string GetIntendedUserDataFolder() const;

    // Stores the folder with a trailing "/" (unless it is empty, which means none).
    void SetResourcesFolder(std::string_view inFolder);
    // The folder set before; "" and an error line when none is set.
    std::string GetResourcesFolder() const;

    // Adds a folder to the end of the search list (once).
    void AddNewResourcesPath(std::string_view inFolder);
    std::vector<std::string> GetSearchPaths() const;

    // A name beginning with "/" or "~" is tested directly (a leading "~" means the home folder);
    // a relative one against the program-data folder, then each search folder in order. Folders count.
    // When found, the full path is appended to ioPath. A miss leaves ioPath alone and logs
    // (warning level with inWarn, info level otherwise) unless inQuiet.
    bool FindFile(std::string_view inName, std::string& ioPath, bool inWarn = false, bool inQuiet = false) const;

    // The same search, giving the folder (ending with "/") in which the name was found;
    // "" for a name tested directly.
    bool FindFileInSearchPaths(std::string_view inName, std::string& outFolder, bool inWarn = false,
                               bool inQuiet = false) const;
    // The search over a given base folder and search list.
    static bool FindFileInSearchPaths(std::string_view inName, std::string& outFolder, bool inWarn,
                                      std::string_view inBase, const std::vector<std::string>& inSearchList,
                                      bool inQuiet);

    // The shared-data folder, without a trailing "/"; throws std::runtime_error when there is none.
    std::string GetSharedFolder() const;
    // The same, or none: for callers to whom a missing folder is an ordinary answer.
    std::optional<std::string> TryGetSharedFolder() const;
    // The shared folder + "/images/kr8_images/packs"; throws as GetSharedFolder.
    std::string GetPackImagesFolder() const;
    // The path of a shared library (name without suffix) in the first shared folder holding it;
    // throws std::runtime_error when none does.
    std::string GetSharedDylibPath(std::string_view inName) const;

    // The folder that holds the plug-in (the folder holding its bundle), without a trailing "/".
    static std::string GetInstallationFolder();

    // Whether the running program is the wrapper library's, respectively the UI library's, test program.
    static bool IsWrapperLibTestBinary();
    static bool IsJuceVelmoraLibTestBinary();
    // Whether an executable path names a test program: its file name without extension is
    // inTestName or "lib" + inTestName.
    static bool IsTestBinaryPath(std::string_view inExecutablePath, std::string_view inTestName);

    // What the shared-folder search starts from.
    struct SharedSearch
    {
        std::string mResourcesFolder; // "" when none is set
        std::string mInstallationFolder;
        std::string mProgramDataFolder;
        // The working folder may be anything the host chose, so only test programs look there.
        bool mWithWorkingFolder = false;
    };
    // Candidate folders in search order, lexically normalised, without trailing "/".
    static std::vector<std::string> SharedFolderCandidates(const SharedSearch& inSearch);
    static std::string FindSharedFolder(const SharedSearch& inSearch);
    static std::optional<std::string> TryFindSharedFolder(const SharedSearch& inSearch);
    static std::string FindSharedDylibPath(std::string_view inName, const SharedSearch& inSearch);

private:
    void BuildSearchListLocked() const;
    SharedSearch MakeSharedSearch() const;

    std::string mProgramDataFolder;
    // The folder the program-data folder lies in that is never made (GetProgramDataBase).
    std::string mProgramDataBase;
    mutable std::atomic<bool> mUserDataFolderReported{false};
    mutable std::mutex mMutex;
    std::string mResourcesFolder;
    mutable std::vector<std::string> mSearchPaths;
    mutable bool mSearchListBuilt = false;
};

} // namespace Velmora
