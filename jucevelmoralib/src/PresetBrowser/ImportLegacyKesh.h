#pragma once

#include <filesystem>
#include <string>

namespace Velmora::JuceVelmoraLib {

// The importer of older playlists and projects, run by the browser's population. Only its path
// helpers exist so far; the import itself comes with the playlists.
class ImportLegacyKesh
{
public:
    // Empties a folder (or removes a file) before the importer writes there. True when nothing is
    // left at the path. Removal errors are logged and answer false; a failing status query throws
    // std::filesystem::filesystem_error. Nothing outside the presets folder, nor the folder itself,
    // is removed.
    static bool ClearPath(const std::filesystem::path& inPath);
    static bool ClearPath(const std::filesystem::path& inPath, const std::filesystem::path& inPresetsFolder);

    // Whether a file or folder exists at the presets folder + "/" + the relative path.
    static bool PresetExists(const std::string& inRelativePath);
    static bool PresetExists(const std::string& inRelativePath, const std::string& inPresetsFolder);
};

} // namespace Velmora::JuceVelmoraLib
