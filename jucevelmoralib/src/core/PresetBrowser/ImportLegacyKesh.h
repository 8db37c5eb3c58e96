#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;

// One preset entry of an older playlist: path is first the bundle-relative path the XML gives, then
// the full path of the copy once one is planned.
struct LegacyPresetInfo
{
    int idx = -1;
    std::string path;
    std::string name;
    std::string uuid;
};

// One older playlist: it becomes a song of the converted project's playlist.
struct LegacyPlaylistInfo
{
    int idx = -1;
    std::string name;
    std::string notes;
    std::vector<LegacyPresetInfo> presets;
};

// Converted projects: playlist name -> its songs.
using LegacyProjects = std::map<std::string, std::vector<LegacyPlaylistInfo>>;

struct PresetToMove
{
    std::string source;
    std::string destinationFolder;
    std::string destination;
};

// The converter of older playlist projects (".zplst" archives of bundles holding "plugin.concert.xml"
// and the playlists' preset files) into playlists of the product's instrument. One object converts
// one project; the steps are shared by the population and the playlist import.
class ImportLegacyKesh
{
public:
    // Where a conversion of the resources' projects reads and writes.
    struct Places
    {
        // Holds "projects"; only ever read: an installed bundle is read-only.
        std::filesystem::path resources;
        // The library folder: the copies, and the temporary unpacking folder.
        std::filesystem::path presets;
        // Receives the backup archive and the record of the projects already converted, without
        // which every population would convert them again.
        std::filesystem::path userData;
    };
    static constexpr std::string_view kRecordFile = "ConvertedProjects.json";
    static constexpr std::string_view kLogCategory = "init";

    // Copies go below <presets>/<product instrument>/"Playlists"/<project name>; the preset manager
    // (null: the plain file reader) tells which preset files can be read.
    ImportLegacyKesh(std::string inProjectName, std::filesystem::path inPresetsFolder, IPresetManager* inPresetManager);

    // Converts the projects of the resources' "projects" folder that the record does not name yet,
    // backs the folder up and records them. True when there was nothing to do or the record was
    // written; outProjects then holds the converted ones. False leaves no copy and no record behind.
    static bool ImportProjects(LegacyProjects& outProjects, const Places& inPlaces, IPresetManager* inPresetManager);
    // The same with the resources and per-user folders of the running plug-in.
    static bool ImportProjects(LegacyProjects& outProjects, const std::filesystem::path& inPresetsFolder,
                               IPresetManager* inPresetManager);

    // The names of the folder's ".zplst" entries, without the extension, in directory order.
    static std::vector<std::string> GetAvailableProjectsKesh(const std::filesystem::path& inProjectsFolder);
    // Unpacks the archive into the extraction folder (emptied first, below the presets folder) and
    // renames a ".zplst" or ".qbconcert" bundle in it to <project name>".zplst".
    static bool UnzipAndRenameProject(const std::filesystem::path& inArchive, const std::filesystem::path& inExtraction,
                                      const std::string& inProjectName, const std::filesystem::path& inPresetsFolder);
    // Reads "plugin.concert.xml". Playlist and preset names become folder and file names, so an entry
    // whose name is not one path element is skipped with a warning. False (outInfo to be discarded) for
    // a missing or malformed file or a missing required attribute.
    static bool ParseFromFile(const std::string& inXmlPath, std::vector<LegacyPlaylistInfo>& outInfo);

    // Plans one copy per readable preset whose source lies inside the legacy "Playlist" folder, and
    // gives those entries the copy's path. False when nothing is to be copied.
    bool UpdatePathPresetToMove(std::vector<LegacyPlaylistInfo>& ioPlaylists, const std::string& inLegacyFolder);
    // Carries the plan out; false at the first failure.
    bool CopyPlaylists();
    // Removes the project's playlist folder after a failed conversion, when CopyPlaylists made it: all
    // that is in it is then this conversion's.
    void RemoveCopies() const;

    // Writes the folder into the archive below the top folder name.
    static bool BackupFolder(const std::filesystem::path& inFolder, const std::filesystem::path& inArchive,
                             const std::string& inTopName);

    // Empties a folder (or removes a file) before the importer writes there. True when nothing is
    // left at the path. Removal errors are logged and answer false; a failing status query throws
    // std::filesystem::filesystem_error. Nothing outside the presets folder, nor the folder itself,
    // is removed.
    static bool ClearPath(const std::filesystem::path& inPath);
    static bool ClearPath(const std::filesystem::path& inPath, const std::filesystem::path& inPresetsFolder);

    // Whether a file or folder exists at the presets folder + "/" + the relative path; a link answers
    // for what it leads to. A failing status query throws std::filesystem::filesystem_error.
    static bool PresetExists(const std::string& inRelativePath);
    static bool PresetExists(const std::string& inRelativePath, const std::string& inPresetsFolder);

    const std::string& GetProjectName() const noexcept { return mProjectName; }
    const std::vector<PresetToMove>& GetPresetsToMove() const noexcept { return mPresetsToMove; }
    // <presets>/<product instrument>/"Playlists"/<project name>.
    std::filesystem::path GetProjectFolder() const;

private:
    std::string mProjectName;
    std::filesystem::path mPresetsFolder;
    IPresetManager* mPresetManager;
    std::vector<PresetToMove> mPresetsToMove;
    bool mMadeProjectFolder = false;
};

// Adds " (n)", n counting up over the call, until no instrument's "Playlists" folder below the library
// holds the name; a name changed once is tested against every instrument again.
void MakePlaylistNameUnique(const std::filesystem::path& inLibrary, std::string& ioName);

} // namespace Velmora::JuceVelmoraLib
