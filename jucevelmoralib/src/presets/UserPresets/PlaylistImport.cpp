// Playlist archives: export of a playlist's folder, and the import that unpacks, renames, checks and
// files an archive's playlist.

#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/SafeInput.h"
#include "basictools/SharedConstants.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/src/declarative/AsyncModal.h"
#include "ziptool/src/ZipTool.h"

#include <juce_events/juce_events.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <sstream>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/UserPresets/PlaylistImport.cpp"

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr int kImportPollMs = 100;

std::string Quoted(const fs::path& inPath)
{
    std::ostringstream text;
    text << inPath;
    return text.str();
}

// Removes a folder with everything in it when it goes out of scope, unless kept.
class FolderRemover
{
public:
    explicit FolderRemover(fs::path inFolder) : mFolder(std::move(inFolder)) {}
    ~FolderRemover()
    {
        if (mFolder.empty())
            return;
        std::error_code error;
        fs::remove_all(mFolder, error);
        if (error)
            VLOG(PlaylistController::kLogCategory, CLog::kError, "[PlaylistController::Import] Couldn't remove ",
                 mFolder.string(), " : ", error.message());
    }
    FolderRemover(const FolderRemover&) = delete;
    FolderRemover& operator=(const FolderRemover&) = delete;
    void Keep() { mFolder.clear(); }

private:
    fs::path mFolder;
};

std::vector<fs::path> SortedSubFolders(const fs::path& inFolder)
{
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(inFolder))
        if (!entry.is_symlink() && entry.is_directory())
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    return folders;
}

} // namespace

// Waits for the import task on the message thread without a nested loop; dropped before its answer,
// it waits for the task (the last future of std::async does).
class PlaylistController::ImportWaiter : public JuceVelmoraLib::PolledWait<bool>
{
public:
    explicit ImportWaiter(std::future<bool> inResult, Done inDone)
        : PolledWait(
              [result = std::make_shared<std::future<bool>>(std::move(inResult))]() -> std::optional<bool>
              {
                  if (result->wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
                      return std::nullopt;
                  try
                  {
                      return result->get();
                  }
                  catch (...)
                  {
                      return false; // the task catches everything; this is a last guard
                  }
              },
              std::move(inDone), kImportPollMs)
    {
    }
};

PlaylistController::PlaylistController(IPresetManager* inPresetManager, PresetBrowserController* inBrowserController,
                                       bool inIsLocal)
    : IPlaylistController(inBrowserController != nullptr ? inBrowserController->GetModel() : nullptr, inPresetManager,
                          inBrowserController, inIsLocal)
{
    ReloadPlaylistNames();
}

PlaylistController::~PlaylistController()
{
    // A host's scan makes an instance and ends it at once: its first population found the factory
    // playlists and posted their saving, which would find the controller gone. The next instances
    // see the presets in the database already, find no playlist again, and a host's bank selects
    // and program changes found no playlist. What waits is saved here, once no import runs.
    mImport.reset();
    try
    {
        SaveFoundPlaylists();
    }
    catch (...)
    {
        // Saving logs its own failures; nothing leaves a destructor.
    }
}

bool PlaylistController::IsImporting() const noexcept
{
    return mImport != nullptr && mImport->IsWaiting();
}

bool PlaylistController::Import(const fs::path& inArchive, std::function<void(bool)> inDone)
{
    if (IsImporting())
    {
        VLOG(PlaylistController::kLogCategory, CLog::kError,
             "[PlaylistController::Import] An import is running already");
        return false;
    }
    mImport.reset();
    std::future<bool> result =
        std::async(std::launch::async, [this, archive = inArchive.string()] { return ImportInNewThread(archive); });
    mImport = std::make_unique<ImportWaiter>(std::move(result),
                                             [this, done = std::move(inDone)](bool inImported)
                                             {
                                                 if (inImported)
                                                     ReloadPlaylists();
                                                 JuceVelmoraLib::Deliver(done, inImported);
                                             });
    return true;
}

void PlaylistController::MakeUniquePlaylistName(std::string& ioName) const
{
    MakePlaylistNameUnique(GetLibraryFolder(mModel), ioName);
}

void PlaylistController::WritePlaylists(const LegacyProjects& inProjects)
{
    for (const auto& [name, songs] : inProjects)
        WriteLegacyPlaylist(name, songs);
}

bool PlaylistController::WriteLegacyPlaylist(const std::string& inName, const std::vector<LegacyPlaylistInfo>& inSongs)
{
    try
    {
        PlaylistFile file = OpenPlaylistFile(inName);
        for (const LegacyPlaylistInfo& song : inSongs)
            for (const LegacyPresetInfo& preset : song.presets)
                file.AddFoundPresetsToSong(song.name, {{preset.uuid, preset.path}});
        if (file.Save(false)) // logs "Saving playlist"
            return true;
        VLOG(PlaylistController::kLogCategory, CLog::kError,
             "[PlaylistController::WritePlaylists] Couldn't save playlist ", inName);
    }
    catch (const std::exception& error)
    {
        VLOG(PlaylistController::kLogCategory, CLog::kError,
             "[PlaylistController::WritePlaylists] Couldn't write playlist ", inName, " : ", error.what());
    }
    return false;
}

void PlaylistController::RegisterPlaylists(const std::vector<std::string>& inNames)
{
    for (const std::string& name : inNames)
    {
        try
        {
            if (!OpenPlaylistFile(name).Save(true))
                VLOG(PlaylistController::kLogCategory, CLog::kError,
                     "[PlaylistController::RegisterPlaylists] Couldn't save playlist ", name);
        }
        catch (const std::exception& error)
        {
            VLOG(PlaylistController::kLogCategory, CLog::kError,
                 "[PlaylistController::RegisterPlaylists] Couldn't save playlist ", name, " : ", error.what());
        }
    }
}

void PlaylistController::AddFoundSongPresets(std::vector<FoundPlaylist> inPlaylists)
{
    std::erase_if(inPlaylists, [this](const FoundPlaylist& inFound) { return inFound.mInstrument != mInstrumentName; });
    if (inPlaylists.empty())
        return;
    {
        std::lock_guard lock(mFoundMutex);
        for (FoundPlaylist& found : inPlaylists)
            mFound.push_back(std::move(found));
    }
    // The views and imports use the same files on the message thread.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
        juce::MessageManager::existsAndIsCurrentThread())
    {
        SaveFoundPlaylists();
        return;
    }
    juce::MessageManager::callAsync(
        [this, alive = std::weak_ptr<bool>(mAlive)]
        {
            if (alive.lock() != nullptr)
                SaveFoundPlaylists();
        });
}

void PlaylistController::SaveFoundPlaylists()
{
    std::vector<FoundPlaylist> waiting;
    {
        std::lock_guard lock(mFoundMutex);
        waiting.swap(mFound);
    }
    for (const FoundPlaylist& found : waiting)
    {
        try
        {
            PlaylistFile playlist = OpenPlaylistFile(found.mName);
            for (const auto& [song, copies] : found.mSongs)
                playlist.AddFoundPresetsToSong(song, copies);
            if (!playlist.Save(true))
                VLOG(PlaylistController::kLogCategory, CLog::kError,
                     "[PlaylistController::AddFoundSongPresets] Couldn't save playlist ", found.mName);
        }
        catch (const std::exception& error)
        {
            VLOG(PlaylistController::kLogCategory, CLog::kError,
                 "[PlaylistController::AddFoundSongPresets] Couldn't save playlist ", found.mName, " : ", error.what());
        }
    }
}

bool PlaylistController::ImportLegacy(const std::string& inName, const std::string& inFolder)
{
    const fs::path library = GetLibraryFolder(mModel);
    const std::string legacy = inFolder + "/" + std::string(LegacyPlaylistConstants::kPlaylist);
    const std::string xml = legacy + "/" + std::string(LegacyPlaylistConstants::kConcertFile);
    const auto fail = [&](const char* inWhat)
    {
        if (inWhat != nullptr)
            CLog::GetInstance().LogWithLocation(PlaylistController::kLogCategory, CLog::kError, VELMORA_FILE, __LINE__,
                                                "ImportLegacy", "[PlaylistController::ImportLegacy] ", inWhat, xml);
        ImportLegacyKesh::ClearPath(inFolder, library);
        return false;
    };
    if (!IsSafePathElement(inName))
    {
        VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                "[PlaylistController::ImportLegacy] Invalid name : ", inName);
        return fail(nullptr);
    }
    std::vector<LegacyPlaylistInfo> songs;
    const bool parsed = ImportLegacyKesh::ParseFromFile(xml, songs);
    if (parsed && songs.empty())
        VLOG(ImportLegacyKesh::kLogCategory, CLog::kError,
             "[ImportLegacyKesh::ParseFromFile] Failed to parse playlist file, outInfo is empty", xml);
    if (!parsed || songs.empty())
        return fail("Couldn't parse : ");

    std::string name = inName;
    MakeUniquePlaylistName(name);
    ImportLegacyKesh conversion(name, library, mPresetManager);
    if (!conversion.UpdatePathPresetToMove(songs, legacy))
        return fail("Couldn't UpdatePathPresetToMove : ");
    if (!conversion.CopyPlaylists())
    {
        conversion.RemoveCopies();
        return fail("Couldn't CopyPlaylists : ");
    }
    if (!WriteLegacyPlaylist(name, songs) || !ProcessPresetsFromImport())
    {
        conversion.RemoveCopies();
        return fail(nullptr);
    }
    RegisterImportedPlaylist(name);
    // Off the message thread (the import task) the waiter reloads the playlists there once the task
    // reports success: waiting here for the message thread could meet the waiter waiting for us.
    if (juce::MessageManager::existsAndIsCurrentThread())
        ReloadPlaylists();
    return true;
}

bool PlaylistController::ProcessPresetsFromImport()
{
    try
    {
        PresetBrowserController::KnownPresets known;
        mBrowserController->LoadKnownPresets(known, WholeNumber<int>::Parse(mInstrumentKeyText, "the instrument key"));
        mBrowserController->processPresetsFiles(fs::path(GetLibraryFolder(mModel)) / mInstrumentName, known, {}, false);
        return true;
    }
    catch (const fs::filesystem_error& error)
    {
        VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                "[PlaylistController::Import] Failed to processPresetsFiles : ", error.what());
        return false;
    }
}

void PlaylistController::RegisterImportedPlaylist(const std::string& inName)
{
    PlaylistFile file = OpenPlaylistFile(inName);
    int64_t count = 0;
    mModel->GetDatabase().execute("SELECT count(*) FROM Playlists_V2 WHERE instrument_key = ?",
                                  {WholeNumber<int64_t>::Parse(mInstrumentKeyText, "the instrument key")},
                                  ReadSingleNumber, &count);
    file.mData.idx = static_cast<int>(count) - 1;
    mModel->SetPlaylistIndex(file.GetPlaylistKey(), file.mData.idx);
    file.Save(true);
}

bool PlaylistController::ImportInNewThread(const std::string& inArchive)
{
    try
    {
        const fs::path library = GetLibraryFolder(mModel);
        if (library.empty())
            return false;
        // The task's statements run on a connection of its own.
        ThreadConnectionScope connection(mModel->GetDatabase());
        const fs::path playlists = library / mInstrumentName / kPlaylistsFolderName;
        fs::create_directories(playlists);

        // Each import unpacks into a folder of its own, gone on every way out.
        const fs::path temporary = library / ("tmp-" + GenerateUuid(kEntryUuidTemplate));
        FolderRemover removeTemporary(temporary);
        std::string stem = fs::path(inArchive).stem().string();
        const ZipTool::ZipResult unpacked =
            ZipTool::ExtractArchive(inArchive, temporary, InputLimits::kPlaylistArchive);
        if (!unpacked)
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistController::Import] Couldn't unzip : ", inArchive, " to ", temporary.string(), " : ",
                    unpacked.error);
            return false;
        }
        // The root is the first component of the first entry: one name, directly in the folder.
        const std::string first = unpacked.firstEntry.substr(0, unpacked.firstEntry.find('/'));
        const auto isRoot = [&](const std::string& inName)
        {
            std::error_code error;
            return IsSafePathElement(inName) && fs::is_directory(fs::symlink_status(temporary / inName, error));
        };
        fs::path folder = temporary / stem;
        if (!isRoot(stem))
        {
            // A bundle of the older project format.
            if (isRoot(stem + GetPlaylistExtension()))
                return ImportLegacy(stem, (temporary / (stem + GetPlaylistExtension())).string());
            folder = temporary / first;
            if (!isRoot(first))
            {
                VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                        "[PlaylistController::Import] Couldn't unzip to : ", Quoted(folder));
                return false;
            }
            VLOG_AT(PlaylistController::kLogCategory, CLog::kWarning,
                    "[PlaylistController::Import] Playlist filename has been changed from ", first, " to ", stem);
            stem = first;
            if (fs::path(first).extension() == GetPlaylistExtension())
                return ImportLegacy(fs::path(first).stem().string(), folder.string());
        }
        const fs::path json = folder / (stem + ".json");
        if (!fs::is_regular_file(fs::symlink_status(json)))
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistController::Import] The playlist doesn't contain any JSON file : ", Quoted(json));
            return false;
        }

        std::string name = stem;
        MakeUniquePlaylistName(name);
        const bool renamed = name != stem;
        std::map<std::string, std::map<std::string, std::string>> uuids;
        if (renamed)
            for (const fs::path& song : SortedSubFolders(folder))
                for (const fs::path& entry : SortedSubFolders(song))
                    uuids[song.filename().string()][entry.filename().string()] = GenerateUuid(kEntryUuidTemplate);

        const fs::path target = playlists / name;
        std::error_code error;
        fs::rename(folder, target, error);
        if (error || !fs::is_directory(target))
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistController::Import] Failed to rename  : ", folder.string(), " to ", target.string(),
                    error ? " : " + error.message() : std::string());
            return false;
        }
        FolderRemover removeTarget(target);
        const fs::path targetJson = target / (name + ".json");
        fs::rename(target / (stem + ".json"), targetJson, error);
        if (error || !fs::exists(targetJson))
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistController::Import] Failed to rename  : ", (target / (stem + ".json")).string(), " to ",
                    targetJson.string(), error ? " : " + error.message() : std::string());
            return false;
        }

        nlohmann::json document;
        try
        {
            document = ParseJsonText(ReadFileToString(targetJson.string()));
        }
        catch (const std::exception& parseError)
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistController::Import] Failed to load : ", targetJson.string(), " : ", parseError.what());
            return false;
        }
        if (!document.is_object() || !document.contains("instrument"))
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistController::Import] Invalid Json file : ", Quoted(targetJson));
            return false;
        }
        if (document["instrument"] != mInstrumentName)
        {
            const nlohmann::json& instrument = document["instrument"];
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError, "[PlaylistController::Import] Wrong instrument : ",
                    instrument.is_string() ? instrument.get<std::string>() : instrument.dump(), " | ", mInstrumentName);
            return false;
        }

        if (renamed)
        {
            PlaylistFile file = OpenPlaylistFile(name);
            for (const auto& [song, entries] : uuids)
                for (const auto& [entry, uuid] : entries)
                {
                    // A folder the playlist lists no entry for is none of its copies: it comes
                    // along as it is.
                    if (!file.HasPresetEntry(entry))
                    {
                        VLOG_AT(PlaylistController::kLogCategory, CLog::kWarning,
                                "[PlaylistController::Import] Not an entry of the playlist, kept as it is : ", song,
                                "/", entry);
                        continue;
                    }
                    if (!file.UpdateUUID(song, entry, uuid))
                        return false;
                }
            if (!file.Save(false))
                return false;
        }
        OnPlaylistImported(name);
        if (!ProcessPresetsFromImport())
            return false;
        RegisterImportedPlaylist(name);
        removeTarget.Keep();
        return true;
    }
    catch (const std::exception& error)
    {
        VLOG_AT(PlaylistController::kLogCategory, CLog::kError, "[PlaylistController::Import] Failed : ", error.what());
        return false;
    }
    catch (...)
    {
        VLOG_AT(PlaylistController::kLogCategory, CLog::kError, "[PlaylistController::Import] Failed");
        return false;
    }
}

bool PlaylistController::Export(const std::string& inPlaylist, const fs::path& inArchive, const std::string& inRootName)
{
    try
    {
        if (!IsSafePathElement(inRootName))
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistFile::Export] Couldn't zip : ", inArchive.string(), " : invalid root name ", inRootName);
            return false;
        }
        // Opening a playlist that has no row would make one: export only what exists.
        if (!PlaylistExists(inPlaylist))
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistFile::Export] Couldn't zip : ", inArchive.string(), " : no playlist ", inPlaylist);
            return false;
        }
        PlaylistFile file = OpenPlaylistFile(inPlaylist);
        const ZipTool::ZipResult written =
            ZipTool::WriteFolderToArchive(file.GetPlaylistFolder(), inArchive, inRootName);
        if (!written)
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistFile::Export] Couldn't zip : ", inArchive.string(), " : ", written.error);
            return false;
        }
        if (!fs::exists(inArchive))
        {
            VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                    "[PlaylistFile::Export] Couldn't zip : ", inArchive.string());
            return false;
        }
        return true;
    }
    catch (const std::exception& error)
    {
        VLOG_AT(PlaylistController::kLogCategory, CLog::kError,
                "[PlaylistFile::Export] Couldn't zip : ", inArchive.string(), " : ", error.what());
        return false;
    }
}

} // namespace Velmora::JuceVelmoraLib
