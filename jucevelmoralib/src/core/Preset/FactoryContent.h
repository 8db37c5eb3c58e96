#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The factory content ships in the bundle, which may be read-only and is replaced by every
// reinstall; the presets folder (GetPresetsFolder) is where the database and the user's files are
// written. So the bundle's factory folder mirrors the presets folder's layout
// ("<instrument>/Factory/<bank>/<preset>", "Shared/Tags/...", playlists) and is copied into it.

// The resources' "factory/preset" folder when it exists, else "".
std::string GetFactoryContentFolder();

struct FactoryInstallResult
{
    size_t mCopied = 0;       // files written into the presets folder
    size_t mFailed = 0;       // files that could not be
    bool mOutOfSpace = false; // a copy failed for want of space
    // Folders that held anything, found where a file belongs: (the file's path, where they are kept).
    std::vector<std::pair<std::string, std::string>> mFoldersSetAside;
};

// Copies every file of inFactoryFolder that is missing in inPresetsFolder, or older there, to the
// same relative place (a file of the same time and another size is copied again). Nothing else
// of the presets folder is touched. Each copy is written under a hidden temporary name in its
// folder and renamed over the target, so another instance never reads half a file; it keeps the
// factory file's modification time, so a later run with nothing new only compares sizes and times.
// A folder where a file belongs is moved out of the way first (ClearFolderInTheWay, to
// "<file>.invalid"): else the file would never be installed and the failure met at every start.
// Failures do not stop the run; the first one is logged once, with its path, at the end.
// inBetweenFiles, when given, is called before each file is looked at.
FactoryInstallResult InstallFactoryContent(const std::string& inFactoryFolder, const std::string& inPresetsFolder,
                                           const std::function<void()>& inBetweenFiles = {});

// The file whose bytes inPresetsFolder/inRelative holds once InstallFactoryContent has run: that
// copy when the install keeps it (a tag or playlist file in place, a factory bank file as recent
// as the bundle's), else the bundle's file of the same relative path when there is one, else the
// copy's path. So a reader need not wait for the install, which may still be running on another
// thread or in another instance: it reads the same bytes either way.
std::string GetInstalledFactoryFile(const std::string& inFactoryFolder, const std::string& inPresetsFolder,
                                    const std::string& inRelative);

// The installed copy at inPath (a preset of a factory bank, "<instrument>/Factory/<bank>/<name>"
// below inPresetsFolder) is copied again from inFactoryFolder when its bytes differ from the
// bundle's, as the install copies it. A copy newer than the bundle's is otherwise kept, so the caller
// asks only for a copy it found it cannot read. True when the copy was replaced.
bool ReinstallFactoryPreset(const std::string& inFactoryFolder, const std::string& inPresetsFolder,
                            const std::string& inPath);

} // namespace Velmora::JuceVelmoraLib
