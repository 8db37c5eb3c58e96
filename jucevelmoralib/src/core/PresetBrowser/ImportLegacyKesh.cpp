#include "jucevelmoralib/src/core/PresetBrowser/ImportLegacyKesh.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/SharedConstants.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "ziptool/src/ZipTool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <iomanip>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/UserPresets/PlaylistLegacyImporter.cpp"

namespace fs = std::filesystem;

namespace Velmora::JuceVelmoraLib {

namespace {

namespace names = LegacyPlaylistConstants;

// The importer's located lines name its unit, as its readers know it, not this file.
template <class... Pieces>
void LogAt(int inLine, std::string_view inFunction, std::string_view inCategory, int inLevel, const Pieces&... inPieces)
{
    CLog::GetInstance().LogWithLocation(inCategory, inLevel, VELMORA_FILE, inLine, inFunction, inPieces...);
}

constexpr std::string_view kUuidTemplate = "%%%%-%%%%-%%%%-%%%%";
constexpr std::string_view kDemoPlaylist = "Demo Playlist";
constexpr std::string_view kRootNode = "rootnode";
// Read with the file's place naming the preset, and older records brought up to date.
constexpr int kReadLegacyPreset = kReadPresetMatchPlace | kReadPresetUpgrade;

// Not found (a missing entry, or a file where a folder was expected) is an answer; any other failure
// of the status query is raised.
bool ExistsOrThrow(const fs::path& inPath, const fs::file_status& inStatus, const std::error_code& inError)
{
    if (inError && inError != std::errc::no_such_file_or_directory && inError != std::errc::not_a_directory)
        throw fs::filesystem_error("status", inPath, inError);
    return fs::exists(inStatus);
}

// The entry itself: a link, even a dangling one, is there.
bool ExistsOrThrow(const fs::path& inPath)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(inPath, error);
    return ExistsOrThrow(inPath, status, error);
}

// What a link leads to: a dangling link is no file.
bool TargetExistsOrThrow(const fs::path& inPath)
{
    std::error_code error;
    const fs::file_status status = fs::status(inPath, error);
    return ExistsOrThrow(inPath, status, error);
}

bool ExistsQuietly(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(inPath, error);
}

// Between double quotes, a quote or '&' inside escaped with '&'.
std::string Quoted(const std::string& inText)
{
    std::ostringstream text;
    text << std::quoted(inText, '"', '&');
    return text.str();
}

std::string ErrorCodeText(const std::error_code& inError)
{
    return std::string(inError.category().name()) + ":" + std::to_string(inError.value());
}

// Strictly below the folder, links resolved as far as they exist. The last component stays as it
// is: a link there is removed, never followed.
bool IsInside(const fs::path& inPath, const fs::path& inFolder)
{
    std::error_code error;
    fs::path path = fs::absolute(inPath, error).lexically_normal();
    if (error)
        return false;
    if (path.filename().empty())
        path = path.parent_path();
    const fs::path folder = fs::absolute(inFolder, error);
    return !error && !path.filename().empty() && path.filename() != ".." &&
           IsResolvedPathInside(path.parent_path(), folder, Containment::kBelowOrSame);
}

std::string ProductPlaylistsFolder(const fs::path& inPresetsFolder)
{
    return inPresetsFolder.string() + "/" + GetInstrumentNameFromKey(kProductInstrumentKey, true) + "/" +
           std::string(names::kPlaylistsFolder);
}

// The names recorded as converted; a missing, empty or malformed record counts as none. Nothing when
// the record is there but could not be read: it says nothing of what was converted.
std::optional<std::set<std::string>> ReadRecord(const fs::path& inFile)
{
    std::set<std::string> recorded;
    std::string text;
    int error = 0;
    if (ReadWholeFile(inFile.string(), text, &error) == FileReadResult::kFailed && error != ENOENT && error != ENOTDIR)
        return std::nullopt;
    if (text.empty())
        return recorded;
    try
    {
        const nlohmann::json document = nlohmann::json::parse(text);
        for (const nlohmann::json& name : document.at("projects"))
            if (name.is_string())
                recorded.insert(name.get<std::string>());
    }
    catch (const std::exception& error)
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kWarning,
              "[ImportLegacyKesh] Unreadable record of converted projects ", inFile.string(), " : ", error.what());
        recorded.clear();
    }
    return recorded;
}

bool WriteRecord(const fs::path& inFile, const std::set<std::string>& inNames)
{
    nlohmann::json document;
    document["projects"] = nlohmann::json::array();
    for (const std::string& name : inNames)
        document["projects"].push_back(name);
    return WriteFileThroughTemporary(inFile.string(), document.dump());
}

// Removes the folder with everything in it when it goes out of scope.
class RemoveOnExit
{
public:
    explicit RemoveOnExit(fs::path inFolder) : mFolder(std::move(inFolder)) {}
    ~RemoveOnExit()
    {
        std::error_code error;
        fs::remove_all(mFolder, error);
        if (error)
            LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
                  "[ImportLegacyKesh] Couldn't remove ", mFolder.string(), " : ", error.message());
    }
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;

private:
    fs::path mFolder;
};

} // namespace

void MakePlaylistNameUnique(const fs::path& inLibrary, std::string& ioName)
{
    int number = 0;
    for (bool changed = true; changed;)
    {
        changed = false;
        for (uint32_t key = 0; key < static_cast<uint32_t>(PresetBrowserController::kAllInstruments); ++key)
        {
            const fs::path folder = inLibrary / GetInstrumentNameFromKey(key, true) / kPlaylistsFolderName;
            std::error_code error;
            if (!fs::exists(folder / ioName, error))
                continue;
            std::string candidate;
            do
                candidate = ioName + " (" + std::to_string(++number) + ")";
            while (fs::exists(folder / candidate, error));
            ioName = std::move(candidate);
            changed = true;
        }
    }
}

ImportLegacyKesh::ImportLegacyKesh(std::string inProjectName, fs::path inPresetsFolder, IPresetManager* inPresetManager)
    : mProjectName(std::move(inProjectName)),
      mPresetsFolder(std::move(inPresetsFolder)),
      mPresetManager(inPresetManager)
{
}

fs::path ImportLegacyKesh::GetProjectFolder() const
{
    return ProductPlaylistsFolder(mPresetsFolder) + "/" + mProjectName;
}

bool ImportLegacyKesh::ImportProjects(LegacyProjects& outProjects, const fs::path& inPresetsFolder,
                                      IPresetManager* inPresetManager)
{
    Places places;
    places.resources = Resources::GetInstance().GetResourcesFolder();
    places.presets = inPresetsFolder;
    places.userData = Resources::GetInstance().GetUserDataFolder();
    return ImportProjects(outProjects, places, inPresetManager);
}

bool ImportLegacyKesh::ImportProjects(LegacyProjects& outProjects, const Places& inPlaces,
                                      IPresetManager* inPresetManager)
{
    outProjects.clear();
    if (inPlaces.resources.empty())
        return true;
    const fs::path projects = inPlaces.resources / names::kProjectsNode;
    if (!ExistsQuietly(projects / names::kProjectInfoFile))
        return true;

    const std::vector<std::string> listed = GetAvailableProjectsKesh(projects);
    if (listed.empty())
    {
        CLog::GetInstance().LogWithLocation(
            ImportLegacyKesh::kLogCategory, CLog::kError, VELMORA_FILE, __LINE__, "GetAvailableProjectsKesh",
            " [ImportLegacyKesh::GetAvailableProjectsKesh] No project detected ", projects.string());
        return false;
    }
    // The projects stay where they are (the resources folder is the installed bundle, which may not
    // be written): a record of the converted ones, beside the backup in the user's folder, keeps the
    // next population from converting them again.
    if (inPlaces.userData.empty() || inPlaces.presets.empty())
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh] No folder to record the converted projects in: nothing is converted");
        return false;
    }
    const fs::path recordFile = inPlaces.userData / kRecordFile;
    std::optional<std::set<std::string>> read = ReadRecord(recordFile);
    if (!read)
    {
        // Converting again would make a second playlist of every project: the next population tries.
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh] Could not read the record of ", "the converted projects ", recordFile.string(),
              ": nothing is converted");
        return false;
    }
    std::set<std::string> recorded = std::move(*read);
    if (std::all_of(listed.begin(), listed.end(),
                    [&](const std::string& inName) { return recorded.count(inName) != 0; }))
        return true;

    const fs::path temporary = inPlaces.presets / ("tmp-" + GenerateUuid(kUuidTemplate));
    RemoveOnExit removeTemporary(temporary);
    LegacyProjects converted;
    std::vector<ImportLegacyKesh> conversions;
    for (const std::string& name : listed)
    {
        if (recorded.count(name) != 0 || name == kDemoPlaylist)
            continue;
        const fs::path archive = projects / (name + std::string(names::kPlaylistExtension));
        // The name becomes the extraction folder's: one element, or the project is not loaded.
        std::error_code error;
        if (!IsSafePathElement(name) || !fs::is_regular_file(archive, error))
        {
            CLog::GetInstance().LogWithLocation(ImportLegacyKesh::kLogCategory, CLog::kError, VELMORA_FILE, __LINE__,
                                                "ImportLegacyKesh", "[ImportLegacyKesh] Can't load project ", name,
                                                ". File not found: ", archive.string());
            continue;
        }
        const fs::path extraction = temporary / name;
        const fs::path legacy =
            extraction / (name + std::string(names::kPlaylistExtension)) / std::string(names::kPlaylist);
        if (!UnzipAndRenameProject(archive, extraction, name, inPlaces.presets))
            continue;
        const fs::path xml = legacy / names::kConcertFile;
        if (!ExistsQuietly(xml))
        {
            CLog::GetInstance().LogWithLocation(ImportLegacyKesh::kLogCategory, CLog::kError, VELMORA_FILE, __LINE__,
                                                "ImportLegacyKesh", "[ImportLegacyKesh] Can't find ",
                                                names::kConcertFile, " For project: ", archive.string());
            continue;
        }
        std::vector<LegacyPlaylistInfo> playlists;
        if (!ParseFromFile(xml.string(), playlists))
            continue;
        if (playlists.empty())
        {
            VLOG(ImportLegacyKesh::kLogCategory, CLog::kError,
                 "[ImportLegacyKesh::ParseFromFile] Failed to parse playlist file, outInfo is empty", xml.string());
            continue;
        }
        std::string unique = name;
        MakePlaylistNameUnique(inPlaces.presets, unique);
        ImportLegacyKesh conversion(unique, inPlaces.presets, inPresetManager);
        if (!conversion.UpdatePathPresetToMove(playlists, legacy.string()))
            continue;
        if (!conversion.CopyPlaylists())
        {
            conversion.RemoveCopies();
            continue;
        }
        ClearPath(extraction, inPlaces.presets);
        converted[unique] = std::move(playlists);
        conversions.push_back(std::move(conversion));
    }

    // The projects folder is never removed, so a failed backup loses nothing.
    BackupFolder(projects, inPlaces.userData / names::kProjectsBackupFile, std::string(names::kProjectsNode));
    // Every listed project counts as handled, as if the folder had gone: a failed one is not retried.
    recorded.insert(listed.begin(), listed.end());
    if (!WriteRecord(recordFile, recorded))
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh] Couldn't record the converted projects in ", recordFile.string());
        for (const ImportLegacyKesh& conversion : conversions)
            conversion.RemoveCopies();
        return false;
    }
    outProjects = std::move(converted);
    return true;
}

std::vector<std::string> ImportLegacyKesh::GetAvailableProjectsKesh(const fs::path& inProjectsFolder)
{
    std::vector<std::string> projects;
    if (!ExistsQuietly(inProjectsFolder))
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              " [ImportLegacyKesh::GetAvailableProjectsKesh] Project folder does not exist.",
              inProjectsFolder.string());
        return projects;
    }
    const std::string extension(names::kPlaylistExtension);
    std::error_code error;
    for (fs::directory_iterator entry(inProjectsFolder, error), end; !error && entry != end; entry.increment(error))
    {
        const std::string name = entry->path().filename().string();
        if (name.size() >= extension.size() &&
            name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            projects.push_back(name.substr(0, name.size() - extension.size()));
    }
    if (error)
        LogAt(
            __LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
            " [ImportLegacyKesh::GetAvailableProjectsKesh] Failed to find/create project directory: ", error.message());
    return projects;
}

bool ImportLegacyKesh::UnzipAndRenameProject(const fs::path& inArchive, const fs::path& inExtraction,
                                             const std::string& inProjectName, const fs::path& inPresetsFolder)
{
    ClearPath(inExtraction, inPresetsFolder);
    const ZipTool::ZipResult unpacked = ZipTool::ExtractArchive(inArchive, inExtraction, InputLimits::kPlaylistArchive);
    if (!unpacked)
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              " [ImportLegacyKesh::UnzipAndRenameProject] Failed to unzip ", inArchive.string(),
              " ERROR CODE : ", unpacked.error);
        return false;
    }
    std::vector<fs::path> bundles;
    for (const fs::directory_entry& entry : fs::directory_iterator(inExtraction))
    {
        const std::string extension = entry.path().extension().string();
        if (extension == names::kPlaylistExtension || extension == names::kConcertExtension)
            bundles.push_back(entry.path());
    }
    const fs::path target = inExtraction / (inProjectName + std::string(names::kPlaylistExtension));
    for (const fs::path& bundle : bundles)
    {
        if (bundle == target)
            continue;
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kNotice,
              " [ImportLegacyKesh::UnzipAndRenameProject] Renaming ", bundle.string(), " To ", Quoted(target.string()));
        std::error_code error;
        fs::rename(bundle, target, error);
        if (error)
        {
            LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kNotice,
                  " [ImportLegacyKesh::UnzipAndRenameProject] Cannot rename imported project folder from ",
                  bundle.string(), " to ", target.string(), error.message());
            return false;
        }
    }
    return true;
}

bool ImportLegacyKesh::ParseFromFile(const std::string& inXmlPath, std::vector<LegacyPlaylistInfo>& outInfo)
{
    outInfo.clear();
    LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kInfo,
          " [ImportLegacyKesh::ParseFromFile] Opening playlist XML file : ", inXmlPath);
    try
    {
        if (!ExistsOrThrow(inXmlPath))
        {
            LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kInfo,
                  " [ImportLegacyKesh::ParseFromFile] File not found : ", inXmlPath);
            return false;
        }
        rapidxml::xml_document<> document;
        std::string buffer;
        rapidxml::xml_node<>* root = nullptr;
        if (xml_tools::ParseFile(inXmlPath, document, buffer))
            root = document.first_node(kRootNode.data(), kRootNode.size());
        if (root == nullptr)
        {
            LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
                  " [ImportLegacyKesh::ParseFromFile] Error on opening playlist XML file : ", inXmlPath);
            return false;
        }
        const auto attribute = [](rapidxml::xml_node<>& inNode, std::string_view inName)
        { return inNode.first_attribute(inName.data(), inName.size()); };
        int playlistIdx = 0;
        for (rapidxml::xml_node<>* node : xml_tools::ChildElements(*root, names::kPlaylistNode))
        {
            rapidxml::xml_attribute<>* name = attribute(*node, names::kNameAttribute);
            xml_tools::CheckRequiredAttribute(name, VELMORA_FILE, __LINE__, names::kNameAttribute,
                                              names::kPlaylistNode);
            LegacyPlaylistInfo playlist;
            playlist.idx = playlistIdx++;
            playlist.name = std::string(xml_tools::ValueOf(*name));
            if (rapidxml::xml_attribute<>* notes = attribute(*node, names::kNotesAttribute))
                playlist.notes = std::string(xml_tools::ValueOf(*notes));
            int presetIdx = 0;
            for (rapidxml::xml_node<>* presetNode : xml_tools::ChildElements(*node, names::kPresetNode))
            {
                rapidxml::xml_attribute<>* path = attribute(*presetNode, names::kPathAttribute);
                xml_tools::CheckRequiredAttribute(path, VELMORA_FILE, __LINE__, names::kPathAttribute,
                                                  names::kPresetNode);
                LegacyPresetInfo preset;
                preset.idx = presetIdx++;
                preset.path = std::string(xml_tools::ValueOf(*path));
                preset.uuid = GenerateUuid(kUuidTemplate);
                if (rapidxml::xml_attribute<>* fileName = attribute(*presetNode, names::kNameAttribute))
                    preset.name = std::string(xml_tools::ValueOf(*fileName));
                else
                    preset.name = preset.path.substr(preset.path.rfind('/') + 1);
                // The name becomes the copy's file name.
                if (!IsSafePathElement(preset.name))
                {
                    LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kWarning,
                          "[ImportLegacyKesh::UpdatePathPresetToMove] Preset ", preset.path,
                          " could not be read: ", Quoted(preset.name), " is no file name");
                    continue;
                }
                playlist.presets.push_back(std::move(preset));
            }
            // The name becomes the song's folder.
            if (!IsSafePathElement(playlist.name))
            {
                LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kWarning,
                      "[ImportLegacyKesh::ParseFromFile] Playlist ", Quoted(playlist.name),
                      " skipped: it is no folder name");
                continue;
            }
            outInfo.push_back(std::move(playlist));
        }
        return true;
    }
    catch (const std::exception& error)
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh::ParseFromFile][XML] Error on parse playlist file ", inXmlPath, " : ", error.what());
    }
    catch (...)
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh::ParseFromFile][XML] Error on parse playlist file ", inXmlPath);
    }
    outInfo.clear();
    return false;
}

bool ImportLegacyKesh::UpdatePathPresetToMove(std::vector<LegacyPlaylistInfo>& ioPlaylists,
                                              const std::string& inLegacyFolder)
{
    mPresetsToMove.clear();
    const fs::path project = GetProjectFolder();
    std::vector<PresetToMove> plan;
    if (IsSafePathElement(mProjectName))
        for (LegacyPlaylistInfo& playlist : ioPlaylists)
            for (LegacyPresetInfo& entry : playlist.presets)
            {
                const std::string source = inLegacyFolder + "/" + playlist.name + "/" + entry.path;
                const std::string folder = project.string() + "/" + playlist.name + "/" + entry.uuid;
                const std::string destination = folder + "/" + entry.name;
                // Only a plain file inside the bundle, copied only inside the project's folder.
                std::error_code error;
                bool readable = IsSafePathElement(playlist.name) && IsSafePathElement(entry.uuid) &&
                                IsSafePathElement(entry.name) && IsInside(source, inLegacyFolder) &&
                                IsInside(destination, project) &&
                                fs::is_regular_file(fs::symlink_status(source, error));
                if (readable)
                {
                    PresetData preset;
                    readable = mPresetManager != nullptr
                                   ? mPresetManager->ReadPresetFile(source, preset, kReadLegacyPreset)
                                   : ReadPresetFile(source, preset, kReadLegacyPreset);
                }
                if (!readable)
                {
                    LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kWarning,
                          "[ImportLegacyKesh::UpdatePathPresetToMove] Preset ", source, " could not be read");
                    continue;
                }
                plan.push_back({source, folder, destination});
                entry.path = destination;
            }
    if (plan.empty())
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kWarning,
              "[ImportLegacyKesh::UpdatePathPresetToMove] No preset to move from playlists ");
        return false;
    }
    mPresetsToMove = std::move(plan);
    return true;
}

bool ImportLegacyKesh::CopyPlaylists()
{
    if (!mPresetsToMove.empty() && !ExistsOrThrow(GetProjectFolder()))
        mMadeProjectFolder = true;
    for (const PresetToMove& move : mPresetsToMove)
    {
        std::error_code error;
        if (!fs::exists(move.destinationFolder, error))
        {
            fs::create_directories(move.destinationFolder, error);
            if (error)
            {
                LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
                      "[ImportLegacyKesh::CopyPlaylists] Couldn't create directory : ", move.destinationFolder, " ",
                      ErrorCodeText(error));
                return false;
            }
        }
        fs::copy_file(move.source, move.destination, fs::copy_options::overwrite_existing, error);
        if (error)
        {
            LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
                  "[ImportLegacyKesh::CopyPlaylists] Couldn't copy file : \n", move.source, " to \n", move.destination,
                  " ", ErrorCodeText(error));
            return false;
        }
    }
    for (const PresetToMove& move : mPresetsToMove)
        if (!ExistsQuietly(move.destination))
        {
            LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
                  "[ImportLegacyKesh::CopyPlaylists] File doesn't exist : \n", move.destination);
            return false;
        }
    return true;
}

void ImportLegacyKesh::RemoveCopies() const
{
    if (!mMadeProjectFolder || !IsSafePathElement(mProjectName))
        return;
    std::error_code error;
    fs::remove_all(GetProjectFolder(), error);
    if (error)
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError, "[ImportLegacyKesh] Couldn't remove ",
              GetProjectFolder().string(), " : ", error.message());
}

bool ImportLegacyKesh::BackupFolder(const fs::path& inFolder, const fs::path& inArchive, const std::string& inTopName)
{
    const ZipTool::ZipResult written = ZipTool::WriteFolderToArchive(inFolder, inArchive, inTopName);
    if (written && ExistsQuietly(inArchive))
        return true;
    LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
          "[ImportLegacyKesh::BackupFolder] Couldn't archive : \n", inArchive.string(),
          written ? std::string() : " : " + written.error);
    return false;
}

bool ImportLegacyKesh::ClearPath(const fs::path& inPath)
{
    return ClearPath(inPath, GetPresetsFolder());
}

bool ImportLegacyKesh::ClearPath(const fs::path& inPath, const fs::path& inPresetsFolder)
{
    if (!ExistsOrThrow(inPath))
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kNotice,
              "[ImportLegacyKesh::ClearPath] The directory doesn't exist : ", Quoted(inPath.string()));
        return true;
    }
    if (!IsInside(inPath, inPresetsFolder))
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ", inPath.string(),
              ": not inside the presets folder");
        return false;
    }
    try
    {
        fs::remove_all(inPath);
    }
    catch (const fs::filesystem_error& error)
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ", inPath.string(), ": ",
              error.what());
        return false;
    }
    catch (...)
    {
        LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
              "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory (Unknown Error) : ",
              Quoted(inPath.string()));
        return false;
    }
    if (!ExistsOrThrow(inPath))
        return true;
    LogAt(__LINE__, __func__, ImportLegacyKesh::kLogCategory, CLog::kError,
          "[ImportLegacyKesh::ClearPath] Failed to delete old playlist directory : ", Quoted(inPath.string()));
    return false;
}

bool ImportLegacyKesh::PresetExists(const std::string& inRelativePath)
{
    return PresetExists(inRelativePath, GetPresetsFolder());
}

bool ImportLegacyKesh::PresetExists(const std::string& inRelativePath, const std::string& inPresetsFolder)
{
    return TargetExistsOrThrow(fs::path(inPresetsFolder + "/" + inRelativePath));
}

} // namespace Velmora::JuceVelmoraLib
