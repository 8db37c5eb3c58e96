#include "jucevelmoralib/src/core/Json/PlaylistFile.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "basictools/PathRules.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>

#undef VELMORA_FILE
#define VELMORA_FILE "jucevelmoralib/src/Json/PlaylistFile.cpp"

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCategory = "playlists";
constexpr std::string_view kUuidTemplate = "%%%%-%%%%-%%%%-%%%%";

const std::string& RequireSafeName(const std::string& inName, const char* inWhat)
{
    if (!IsSafePathElement(inName))
        VELMORA_THROW_FILE("Invalid " + std::string(inWhat) + " name: \"" + inName + "\"");
    return inName;
}

std::string PlaylistFilePath(const std::string& inName, const std::string& inInstrument,
                             const PresetBrowserModel* inModel)
{
    RequireSafeName(inName, "playlist");
    RequireSafeName(inInstrument, "instrument");
    return JoinBelowDataFolder(GetLibraryFolder(inModel), inInstrument + "/" + std::string(kPlaylistsFolderName) + "/" +
                                                              inName + "/" + inName + ".json");
}

size_t Depth(const fs::path& inPath, const fs::path& inRoot)
{
    const fs::path relative = inPath.lexically_normal().lexically_relative(inRoot.lexically_normal());
    return static_cast<size_t>(std::distance(relative.begin(), relative.end()));
}

std::string FileNameOf(const std::string& inPath)
{
    return fs::path(inPath).filename().string();
}

} // namespace

PlaylistFile::PlaylistFile(const std::string& inName, const std::string& inInstrument,
                           PresetBrowserController* inController, PresetBrowserModel* inModel, bool inIsLocal,
                           bool inKeepIndexes)
    : JsonFile(inController, inModel, PlaylistFilePath(inName, inInstrument, inModel),
               JsonData::Playlist{2, inName, inInstrument, 0, {}}),
      mInstrument(inInstrument),
      mIsLocal(inIsLocal),
      mKeepIndexes(inKeepIndexes)
{
    mPresetRoot = mLibraryFolder;
    Open();
}

void PlaylistFile::Open()
{
    const bool noDocument = mReadState == JsonReadState::kNoFile || mReadState == JsonReadState::kUnreadable ||
                            mReadState == JsonReadState::kReadFailed;
    if (noDocument)
        mData = JsonData::Playlist{2, mName, mInstrument, 0, {}};
    const int readVersion = mData.version;
    mData.version = 2;
    mData.name = mName;
    mData.instrument = mInstrument;
    if (mModel != nullptr)
    {
        const std::string instrumentKey = std::to_string(GetInstrumentKeyFromName(mInstrument));
        mPlaylistKey = mModel->GetPlaylistKey(mName, instrumentKey);
        if (mPlaylistKey.empty())
        {
            if (noDocument || readVersion < 2)
            {
                int64_t count = 0;
                mModel->GetDatabase().execute("SELECT count(*) FROM Playlists_V2 WHERE instrument_key = ?",
                                              {GetInstrumentKeyFromName(mInstrument)}, ReadSingleNumber, &count);
                mData.idx = static_cast<int>(count);
            }
            mModel->InsertPlaylist(mName, instrumentKey, mData.idx);
            mPlaylistKey = mModel->GetPlaylistKey(mName, instrumentKey);
        }
        else if (mReadState == JsonReadState::kSalvaged)
            TakeBackHeldEntries();
    }
    // A damaged file's parts keep their order; positions lost with the others close up.
    if (mReadState == JsonReadState::kSalvaged && !mKeepIndexes)
        for (size_t i = 0; i < mData.songs.size(); ++i)
        {
            mData.songs[i].idx = static_cast<int>(i);
            for (size_t j = 0; j < mData.songs[i].presets.size(); ++j)
                mData.songs[i].presets[j].idx = static_cast<int>(j);
        }
    if (mModel != nullptr)
        for (const JsonData::Song& song : mData.songs)
            mModel->InsertPlaylistSong(mPlaylistKey, song.name, song.idx);
}

std::vector<JsonData::Song> PlaylistFile::ReadHeldSongs() const
{
    struct Held
    {
        std::vector<JsonData::Song> mSongs;
        const PlaylistFile* mFile;
    } held{{}, this};
    const auto collect = [](void* ioContext, int inColumns, char** inTexts, char**) -> int
    {
        auto& context = *static_cast<Held*>(ioContext);
        if (inColumns < 3 || inTexts[0] == nullptr)
            return 0;
        const std::string song = inTexts[0];
        // A song whose folder is gone has no copy left to take back.
        if (!IsSafePathElement(song) || IsClearlyAbsent(context.mFile->GetSongFolder(song)))
            return 0;
        if (context.mSongs.empty() || context.mSongs.back().name != song)
            context.mSongs.push_back({song, static_cast<int>(context.mSongs.size()), {}});
        if (inTexts[1] == nullptr || inTexts[2] == nullptr)
            return 0; // a song without presets
        const std::string uuid = inTexts[1];
        const std::string fullPath = context.mFile->mModel->FullPresetPath(inTexts[2]);
        const std::string name = FileNameOf(fullPath);
        // The rows name files as the file's entries do: each must pass what reading an entry checks,
        // and only a copy still on disk comes back.
        if (!IsSafePathElement(uuid) || !IsSafePathElement(name) ||
            !IsPathInside(fullPath, context.mFile->GetPlaylistFolder()) || IsClearlyAbsent(fullPath))
            return 0;
        auto& presets = context.mSongs.back().presets;
        presets.push_back({name, uuid, context.mFile->GetStoredPath(fullPath), static_cast<int>(presets.size())});
        return 0;
    };
    const auto key = ParseDatabaseKey(mPlaylistKey);
    if (key)
        mModel->GetDatabase().execute(
            "SELECT ps.name, pp.uuid, pi.file_path FROM Playlist_Songs ps "
            "LEFT JOIN Playlist_Presets pp ON pp.song_key = ps.key_id AND pp.playlist_key = ps.playlist_key "
            "LEFT JOIN Preset_Id pi ON pi.key_id = pp.preset_key "
            "WHERE ps.playlist_key = ? ORDER BY ps.idx, ps.key_id, pp.idx",
            {*key}, +collect, &held);
    return std::move(held.mSongs);
}

void PlaylistFile::TakeBackHeldEntries()
{
    std::vector<JsonData::Song> songs = ReadHeldSongs();
    if (songs.empty())
        return;
    const JsonData::Playlist read = mData;
    const auto hasUuid = [](const JsonData::Song& inSong, const std::string& inUuid)
    {
        return std::any_of(inSong.presets.begin(), inSong.presets.end(),
                           [&](const JsonData::SongPreset& inEntry) { return inEntry.uuid == inUuid; });
    };
    // What the file still lists and the rows do not follows, each in its song, in the file's order.
    for (const JsonData::Song& song : read.songs)
    {
        auto held = std::find_if(songs.begin(), songs.end(),
                                 [&](const JsonData::Song& inHeld) { return inHeld.name == song.name; });
        if (held == songs.end())
        {
            songs.push_back(song);
            continue;
        }
        for (const JsonData::SongPreset& entry : song.presets)
            if (!hasUuid(*held, entry.uuid))
                held->presets.push_back(entry);
    }
    size_t before = 0;
    size_t after = 0;
    for (const JsonData::Song& song : read.songs)
        before += song.presets.size();
    for (const JsonData::Song& song : songs)
        after += song.presets.size();
    mData.songs = std::move(songs);
    if (after > before && !mLeftOut.empty())
        mRepair = JsonData::DescribeRepair(read, mName, mLeftOut, {}, after - before);
}

std::string PlaylistFile::GetPlaylistsFolder() const
{
    return mLibraryFolder + "/" + mInstrument + "/" + std::string(kPlaylistsFolderName);
}

std::string PlaylistFile::GetPlaylistFolder() const
{
    return GetPlaylistsFolder() + "/" + mData.name;
}

std::string PlaylistFile::GetSongFolder(const std::string& inSongName) const
{
    return GetPlaylistFolder() + "/" + inSongName;
}

std::string PlaylistFile::GetStoredPath(const std::string& inFullPath) const
{
    return mModel != nullptr ? mModel->ToRelativePresetPath(inFullPath, true) : std::string();
}

bool PlaylistFile::Save(bool inUpdateDatabase)
{
    if (inUpdateDatabase && !UpdateDatabase())
        return false;
    VLOG_AT(kCategory, CLog::kInfo, "Saving playlist ", mData.name);
    return SerializeJsonFile(mPath, mData);
}

std::unordered_map<std::string, std::string> PlaylistFile::CheckPresets()
{
    std::unordered_map<std::string, std::string> keys;
    if (mModel == nullptr)
        return keys;
    for (JsonData::Song& song : mData.songs)
    {
        const size_t before = song.presets.size();
        std::erase_if(song.presets,
                      [&](const JsonData::SongPreset& inEntry)
                      {
                          const std::string fullPath = GetFullPath(inEntry.path);
                          const std::string key = mModel->GetPresetKeyFromPath(fullPath);
                          // Only asked where the answer counts: a keyed entry of a shared playlist stays as it is.
                          // Only a clear "not found" means the copy is gone: a folder that cannot be looked into
                          // says nothing of it, and dropping the entry would lose it for good.
                          std::error_code error;
                          const bool asked = key.empty() || mIsLocal;
                          const bool onDisk = asked && !IsEntryClearlyAbsent(fullPath, error);
                          if (onDisk && error)
                              VLOG_IN("CheckPresets", kCategory, CLog::kWarning,
                                      "[PlaylistFile::CheckPresets] Could not look for ", fullPath, ": ",
                                      error.message(), "; the entry is kept");
                          if (!key.empty() && (!mIsLocal || onDisk))
                          {
                              keys[inEntry.path] = key;
                              return false;
                          }
                          // A preset the library has not listed yet (its population is still running)
                          // has not vanished: the entry stays, and its row comes with the next rebuild.
                          if (key.empty() && onDisk)
                          {
                              VLOG_IN("CheckPresets", kCategory, CLog::kInfo,
                                      "Playlist entry not in the library yet: ", fullPath);
                              return false;
                          }
                          CLog::GetInstance().LogWithLocation(
                              kCategory, CLog::kError, VELMORA_FILE, __LINE__, "CheckPresets",
                              "[PlaylistFile::CheckPresets] Couldn't find preset key or file : ", fullPath);
                          if (!key.empty() && mController != nullptr)
                              mController->DeletePreset(key, fullPath);
                          return true;
                      });
        if (song.presets.size() != before && !mKeepIndexes)
            for (size_t i = 0; i < song.presets.size(); ++i)
                song.presets[i].idx = static_cast<int>(i);
    }
    return keys;
}

bool PlaylistFile::UpdateDatabase()
{
    if (mModel == nullptr || RefuseAfterFailedRead())
        return false;
    const auto keys = CheckPresets();
    const auto playlistKey = ParseDatabaseKey(mPlaylistKey);
    if (!playlistKey)
        return false;
    Database& database = mModel->GetDatabase();
    ScopedTransaction transaction(database);
    database.execute("DELETE FROM Playlist_Presets WHERE playlist_key = ?", {*playlistKey});
    std::vector<SqlValue> values;
    const bool hasPresets = std::any_of(mData.songs.begin(), mData.songs.end(),
                                        [](const JsonData::Song& inSong) { return !inSong.presets.empty(); });
    // With presets to file, every song must have its row, an empty one too.
    for (const JsonData::Song& song : mData.songs)
    {
        if (!hasPresets)
            break;
        const auto songKey = ParseDatabaseKey(mModel->GetPlaylistSongKey(mPlaylistKey, song.name));
        if (!songKey)
            return false; // rolled back when the transaction is ours
        for (const JsonData::SongPreset& entry : song.presets)
        {
            const auto found = keys.find(entry.path);
            if (found == keys.end())
                continue; // not in the library yet
            const auto presetKey = ParseDatabaseKey(found->second);
            if (!presetKey)
                return false;
            values.insert(values.end(), {*presetKey, *playlistKey, *songKey, entry.idx, entry.uuid});
        }
    }
    if (!InsertRows(database, "INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, idx, uuid)", 5,
                    values))
        return false;
    // The copies are the playlist's own, filed hidden as the library's start files them: the lists show
    // the presets they were made from, not a second row of each.
    if (mIsLocal && database.execute("UPDATE Preset_Id SET hide_in_browser = 1 WHERE hide_in_browser = 0 AND key_id IN "
                                     "(SELECT preset_key FROM Playlist_Presets WHERE playlist_key = ?)",
                                     {*playlistKey}) != 0)
        return false;
    return !transaction.HasBegun() || transaction.Commit();
}

void MarkAsPlaylistCopy(PresetDataId& ioId)
{
    if (ioId.mFactory)
    {
        ioId.SetOriginalFactory(true);
        ioId.SetOriginalPackName(ioId.mBank);
        ioId.SetOriginalPresetName(ioId.mName);
    }
    ioId.SetPlaylistPreset(1);
    ioId.mFactory = false;
    ioId.mLiked = false;
    ioId.mBank = "User";
}

bool PlaylistFile::ConvertPresetToPlaylistPreset(PresetData& ioPreset, const std::string& inSource,
                                                 const std::string& inDestination)
{
    IPresetManager* manager = mController != nullptr ? mController->GetPresetManager() : nullptr;
    const int mode =
        IsPathInside(inSource, GetPlaylistsFolder()) ? kReadPlaylistCopy : kReadPresetMatchPlace | kReadPresetUpgrade;
    if (manager == nullptr || !manager->ReadPresetFile(inSource, ioPreset, mode))
    {
        VLOG_AT("internal", CLog::kError, "Preset ", inSource, " could not be read");
        return false;
    }
    const auto targetKey = static_cast<int32_t>(GetInstrumentKeyFromName(mInstrument));
    constexpr auto kPlayerKey = static_cast<int32_t>(kPresetPlayerInstrumentKey);
    PresetDataId& id = ioPreset.mId;
    MarkAsPlaylistCopy(id);
    if (id.mInstrumentKey == kPlayerKey)
    {
        for (PresetDataId& child : ioPreset.mChildren)
        {
            child.mFactory = false;
            child.mBank = "User";
            child.SetPlaylistPreset(1);
        }
        if (targetKey != kPlayerKey)
        {
            VLOG_AT(kCategory, CLog::kWarning, "[Playlist] Convert preset ", id.mName,
                    " from a (by mistake) Quill Bay preset to a ", mInstrument, " preset.");
            manager->ConvertQuillBaySlotToPluginSingle(ioPreset, 1, false);
        }
    }
    else if (targetKey == kPlayerKey)
    {
        if (manager->ConvertPresetToQuillBaySlot(ioPreset, 1, true))
            ioPreset.ConvertFxSelectorsFromChildren();
    }
    if (manager->WritePresetFile(inDestination, ioPreset))
        return true;
    VLOG_AT("internal", CLog::kError, "Preset ", inDestination, " could not be written");
    return false;
}

bool PlaylistFile::RemoveTreeBelow(const std::string& inPath, const std::string& inRoot, const char* inOperation)
{
    if (!IsPathInside(inPath, inRoot))
    {
        VLOG_AT(kCategory, CLog::kError, "[PlaylistFile::", inOperation, "] Not removed, not inside ", inRoot, ": ",
                inPath);
        return false;
    }
    fs::remove_all(inPath);
    return true;
}

JsonData::Song* PlaylistFile::FindSong(const std::string& inName)
{
    const auto found = std::find_if(mData.songs.begin(), mData.songs.end(),
                                    [&](const JsonData::Song& inSong) { return inSong.name == inName; });
    return found != mData.songs.end() ? &*found : nullptr;
}

JsonData::Song& PlaylistFile::AddSong(const std::string& inName, int inIdx)
{
    RequireSafeName(inName, "song");
    const int idx = inIdx < 0 ? static_cast<int>(mData.songs.size()) : inIdx;
    mData.songs.push_back({inName, idx, {}});
    // Only in the record, which is never written: the file's own songs are not known, so a folder or
    // a row would name a song it does not list, at an index one of its songs may hold.
    if (RefuseAfterFailedRead())
        return mData.songs.back();
    fs::create_directories(GetSongFolder(inName));
    if (mModel != nullptr)
        mModel->InsertPlaylistSong(mPlaylistKey, inName, idx);
    return mData.songs.back();
}

std::string PlaylistFile::NextFreeSongName() const
{
    for (int number = 1;; ++number)
    {
        std::string name = "Song " + std::to_string(number);
        if (std::none_of(mData.songs.begin(), mData.songs.end(),
                         [&](const JsonData::Song& inSong) { return inSong.name == name; }))
            return name;
    }
}

std::string PlaylistFile::InsertPreset(const std::string& inPresetPath, JsonData::Song& ioSong, int inIdx)
{
    // A copy the file could not be rewritten to list.
    if (RefuseAfterFailedRead())
        return {};
    const std::string name = FileNameOf(inPresetPath);
    if (!IsSafePathElement(name))
    {
        VLOG_AT(kCategory, CLog::kError, "[PlaylistFile::InsertPreset] Not a preset file: ", inPresetPath);
        return {};
    }
    const std::string uuid = GenerateUuid(kUuidTemplate);
    const std::string destination = GetSongFolder(ioSong.name) + "/" + uuid + "/" + name;
    PresetData preset;
    if (mIsLocal && !ConvertPresetToPlaylistPreset(preset, inPresetPath, destination))
        return {};
    if (mController != nullptr)
        mController->StorePresetInDatabase(preset.mId, destination, 0, true);
    auto& presets = ioSong.presets;
    const int count = static_cast<int>(presets.size());
    int position = inIdx < 0 ? count : (mKeepIndexes ? inIdx : std::min(inIdx, count));
    JsonData::SongPreset entry{name, uuid, GetStoredPath(destination), position};
    if (!mKeepIndexes)
    {
        presets.insert(presets.begin() + position, std::move(entry));
        for (size_t i = static_cast<size_t>(position) + 1; i < presets.size(); ++i)
            presets[i].idx = static_cast<int>(i);
    }
    else if (position < count)
        presets.insert(presets.begin() + position, std::move(entry));
    else
        presets.push_back(std::move(entry));
    return uuid;
}

void PlaylistFile::AddPresetToSong(const std::string& inPresetPath, const std::string& inSongName, int inIdx)
{
    if (RefuseAfterFailedRead())
        return;
    if (JsonData::Song* song = FindSong(inSongName))
        InsertPreset(inPresetPath, *song, inIdx);
    else
        AddPresetToLastSong(inPresetPath);
}

std::string PlaylistFile::AddPresetToLastSong(const std::string& inPresetPath)
{
    if (RefuseAfterFailedRead())
        return {};
    if (mData.songs.empty())
        AddSong(NextFreeSongName(), -1);
    return InsertPreset(inPresetPath, mData.songs.back(), -1);
}

void PlaylistFile::AddFoundPresetsToSong(const std::string& inSongName,
                                         const std::vector<std::pair<std::string, std::string>>& inFiles)
{
    if (RefuseAfterFailedRead())
        return;
    if (FindSong(inSongName) == nullptr)
        AddSong(inSongName, -1);
    IPresetManager* manager = mController != nullptr ? mController->GetPresetManager() : nullptr;
    const std::string playerName = GetInstrumentNameFromKey(kPresetPlayerInstrumentKey, true);
    for (const auto& [uuid, fullPath] : inFiles)
    {
        if (!IsSafePathElement(uuid) || !IsPathInside(fullPath, GetPlaylistFolder()))
        {
            VLOG_AT(kCategory, CLog::kError,
                    "[PlaylistFile::AddFoundPresetsToSong] Not a copy of this playlist: ", fullPath);
            continue;
        }
        const std::string stored = GetStoredPath(fullPath);
        const bool known = std::any_of(mData.songs.begin(), mData.songs.end(),
                                       [&](const JsonData::Song& inSong)
                                       {
                                           return std::any_of(inSong.presets.begin(), inSong.presets.end(),
                                                              [&](const JsonData::SongPreset& inEntry)
                                                              { return inEntry.path == stored; });
                                       });
        PresetData preset;
        if (known || (mIsLocal && !ConvertPresetToPlaylistPreset(preset, fullPath, fullPath)))
        {
            // A copy of the preset player's kind left in another instrument's playlist is converted.
            PresetDataId id;
            if (known && mIsLocal && manager != nullptr && manager->ReadPresetId(fullPath, id, kReadPlaylistCopy) &&
                id.mInstrumentKey == static_cast<int32_t>(kPresetPlayerInstrumentKey) && mInstrument != playerName)
                ConvertPresetToPlaylistPreset(preset, fullPath, fullPath);
            continue;
        }
        JsonData::Song& song = *FindSong(inSongName);
        song.presets.push_back({FileNameOf(fullPath), uuid, stored, static_cast<int>(song.presets.size())});
    }
}

PlaylistFile PlaylistFile::Duplicate(const std::string& inNewName)
{
    if (!mIsLocal)
    {
        VLOG_AT(kCategory, CLog::kError, "Cannot duplicate a non local playlist");
        return *this;
    }
    PlaylistFile result(inNewName, mInstrument, mController, mModel, true, false);
    std::optional<ScopedTransaction> transaction;
    if (mModel != nullptr)
        transaction.emplace(mModel->GetDatabase());
    for (const JsonData::Song& song : mData.songs)
    {
        result.AddSong(song.name, song.idx).presets.reserve(song.presets.size());
        for (const JsonData::SongPreset& entry : song.presets)
        {
            const std::string uuid = GenerateUuid(kUuidTemplate);
            const std::string destination = result.GetSongFolder(song.name) + "/" + uuid + "/" + entry.name;
            PresetData preset;
            if (!ConvertPresetToPlaylistPreset(preset, GetFullPath(entry.path), destination))
                continue;
            if (mController != nullptr)
                mController->StorePresetInDatabase(preset.mId, destination, 0, false);
            result.mData.songs.back().presets.push_back({entry.name, uuid, GetStoredPath(destination), entry.idx});
        }
    }
    if (transaction && transaction->HasBegun())
        transaction->Commit();
    return result;
}

void PlaylistFile::Rename(const std::string& inNewName)
{
    RequireSafeName(inNewName, "playlist");
    // The file's paths name the old folder and could not be rewritten: the folder stays where it is.
    if (RefuseAfterFailedRead())
        return;
    const std::string oldFolder = GetPlaylistFolder();
    const std::string newFolder = GetPlaylistsFolder() + "/" + inNewName;
    if (fs::exists(fs::symlink_status(oldFolder)))
        fs::rename(oldFolder, newFolder);
    // The file moved with its folder; it takes the new name before it is rewritten.
    const std::string movedFile = newFolder + "/" + fs::path(mPath).filename().string();
    const std::string newFile = GetCanonicalPath(newFolder + "/" + inNewName + ".json", false);
    if (fs::exists(fs::symlink_status(movedFile)))
        fs::rename(movedFile, newFile);
    mPath = newFile;
    mName = inNewName;
    if (mModel != nullptr)
        mModel->RenamePlaylist(mPlaylistKey, inNewName);
    mData.name = inNewName;
    for (JsonData::Song& song : mData.songs)
        for (JsonData::SongPreset& entry : song.presets)
        {
            const std::string tail = "/" + song.name + "/" + entry.uuid + "/" + entry.name;
            entry.path = GetStoredPath(newFolder + tail);
            if (mModel != nullptr)
                mModel->UpdatePresetFilePath(oldFolder + tail, newFolder + tail);
        }
    SerializeJsonFile(mPath, mData);
}

void PlaylistFile::RenameSong(const std::string& inOldName, const std::string& inNewName)
{
    RequireSafeName(inOldName, "song");
    RequireSafeName(inNewName, "song");
    // As for the playlist's own folder: the file names the song's folder and could not be rewritten.
    if (RefuseAfterFailedRead())
        return;
    const std::string oldFolder = GetSongFolder(inOldName);
    const std::string newFolder = GetSongFolder(inNewName);
    if (fs::exists(fs::symlink_status(oldFolder)))
        fs::rename(oldFolder, newFolder);
    if (JsonData::Song* song = FindSong(inOldName))
    {
        song->name = inNewName;
        for (JsonData::SongPreset& entry : song->presets)
        {
            const std::string tail = "/" + entry.uuid + "/" + entry.name;
            if (mModel != nullptr)
                mModel->UpdatePresetFilePath(oldFolder + tail, newFolder + tail);
            entry.path = GetStoredPath(newFolder + tail);
        }
    }
    if (mModel != nullptr)
        mModel->RenamePlaylistSong(mPlaylistKey, inOldName, inNewName);
}

void PlaylistFile::RemoveSong(const std::string& inName)
{
    if (RefuseAfterFailedRead())
        return;
    JsonData::Song* song = IsSafePathElement(inName) ? FindSong(inName) : nullptr;
    if (song == nullptr)
        return;
    for (const JsonData::SongPreset& entry : song->presets)
        RemovePresetFile(GetFullPath(entry.path));
    if (mModel != nullptr)
        mModel->DeletePlaylistSong(mPlaylistKey, inName);
    RemoveTreeBelow(GetSongFolder(inName), GetPlaylistFolder(), "RemoveSong");
    const int removedIdx = song->idx;
    mData.songs.erase(mData.songs.begin() + (song - mData.songs.data()));
    for (JsonData::Song& other : mData.songs)
        if (other.idx > removedIdx)
            --other.idx;
}

void PlaylistFile::RemovePresetFile(const std::string& inFullPath)
{
    const std::string key = mModel != nullptr ? mModel->GetPresetKeyFromPath(inFullPath) : std::string();
    if (!mIsLocal)
    {
        if (mModel != nullptr && !key.empty())
            mModel->RemovePresetFromDatabase(key, true);
        return;
    }
    // A copy lies in "<song>/<uuid>/"; anything else is not this playlist's to delete.
    const fs::path uuidFolder = fs::path(inFullPath).parent_path();
    if (!IsPathInside(inFullPath, GetPlaylistFolder()) || Depth(uuidFolder, GetPlaylistFolder()) < 2)
    {
        VLOG_AT(kCategory, CLog::kError, "[PlaylistFile::RemovePresetFile] Not a copy of this playlist: ", inFullPath);
        return;
    }
    if (mController != nullptr)
        mController->DeletePreset(key, inFullPath);
    RemoveTreeBelow(uuidFolder.string(), GetPlaylistFolder(), "RemovePresetFile");
}

bool PlaylistFile::RenamePreset(const std::string& inUuid, const std::string& inNewName)
{
    if (!IsSafePathElement(inNewName) || RefuseAfterFailedRead())
        return false;
    for (JsonData::Song& song : mData.songs)
        for (JsonData::SongPreset& entry : song.presets)
        {
            if (entry.uuid != inUuid)
                continue;
            const fs::path folder = fs::path(GetFullPath(entry.path)).parent_path();
            const std::string oldFile = (folder / entry.name).string();
            const std::string newFile = (folder / inNewName).string();
            if (mIsLocal)
            {
                if (!IsPathInside(oldFile, GetPlaylistFolder()))
                    return false;
                fs::rename(oldFile, newFile);
            }
            entry.path = GetStoredPath(newFile);
            entry.name = inNewName;
            if (mModel != nullptr)
                mModel->RenamePresetFile(oldFile, inNewName, newFile);
            return true;
        }
    return false;
}

bool PlaylistFile::HasPresetEntry(const std::string& inUuid) const
{
    for (const JsonData::Song& song : mData.songs)
        for (const JsonData::SongPreset& entry : song.presets)
            if (entry.uuid == inUuid)
                return true;
    return false;
}

bool PlaylistFile::UpdateUUID(const std::string& inSongName, const std::string& inOldUuid, const std::string& inNewUuid)
{
    if (RefuseAfterFailedRead())
        return false;
    for (JsonData::Song& song : mData.songs)
        for (JsonData::SongPreset& entry : song.presets)
        {
            if (entry.uuid != inOldUuid)
                continue;
            if (!IsSafePathElement(inSongName) || !IsSafePathElement(inNewUuid))
            {
                VLOG_AT(kCategory, CLog::kError, "[PlaylistFile::UpdateUUID] Invalid name : ", inSongName, " ",
                        inNewUuid);
                return false;
            }
            const std::string oldFolder = GetSongFolder(inSongName) + "/" + inOldUuid;
            const std::string newFolder = GetSongFolder(inSongName) + "/" + inNewUuid;
            std::error_code error;
            fs::rename(oldFolder, newFolder, error);
            if (error)
            {
                VLOG_AT(kCategory, CLog::kError, "[PlaylistFile::UpdateUUID] Failed to rename  : ", oldFolder, " to ",
                        newFolder, error.message());
                return false;
            }
            const std::string oldFile = oldFolder + "/" + entry.name;
            const std::string newFile = newFolder + "/" + entry.name;
            entry.path = GetStoredPath(newFile);
            entry.uuid = inNewUuid;
            if (mModel != nullptr)
                mModel->UpdatePresetFilePath(oldFile, newFile);
            return true;
        }
    VLOG_AT(kCategory, CLog::kError, "[PlaylistFile::UpdateUUID] Preset not found : ", inOldUuid);
    return false;
}

void PlaylistFile::RemovePresets(const std::vector<PlaylistPresetEntry>& inEntries)
{
    // The copies the file still lists would be gone.
    if (RefuseAfterFailedRead())
        return;
    for (JsonData::Song& song : mData.songs)
    {
        std::erase_if(song.presets,
                      [&](const JsonData::SongPreset& inEntry)
                      {
                          return std::any_of(inEntries.begin(), inEntries.end(),
                                             [&](const PlaylistPresetEntry& inGiven)
                                             { return inGiven.uuid == inEntry.uuid; });
                      });
        if (!mKeepIndexes)
            for (size_t i = 0; i < song.presets.size(); ++i)
                song.presets[i].idx = static_cast<int>(i);
    }
    for (const PlaylistPresetEntry& entry : inEntries)
        if (!entry.isEmptySlot)
            RemovePresetFile(entry.path);
}

void PlaylistFile::SetSongsFromRows(const std::vector<PlaylistRow>& inRows)
{
    // The copies it moves are named by the file, which could not be rewritten to follow them.
    if (RefuseAfterFailedRead())
        return;
    std::vector<JsonData::Song> songs;
    // The song folders copies were moved out of: one the playlist has no song of is removed when
    // empty, or the next population would find it and add that song.
    std::vector<fs::path> leftFolders;
    int entryCounter = -1;
    for (const PlaylistRow& row : inRows)
    {
        if (row.isSong)
        {
            RequireSafeName(row.songName, "song");
            songs.push_back({row.songName, static_cast<int>(songs.size()), {}});
            entryCounter = -1;
            continue;
        }
        if (row.entry.isEmptySlot || songs.empty())
            continue;
        // Paths are made from the copy's own file name, never from the name inside the preset.
        const std::string fileName = FileNameOf(row.entry.path);
        RequireSafeName(fileName, "preset");
        RequireSafeName(row.entry.uuid, "preset identifier");
        JsonData::Song& song = songs.back();
        const int idx = mKeepIndexes ? row.entry.idx : ++entryCounter;
        // Compared as texts: a copy that is already where its song puts it stays, also when it is
        // missing from the disk.
        const std::string current = GetFullPath(GetStoredPath(row.entry.path));
        const std::string expected =
            PathRules::WeaklyCanonical(GetSongFolder(song.name) + "/" + row.entry.uuid + "/" + fileName);
        std::error_code error;
        bool moved = current != expected;
        if (moved && mIsLocal)
        {
            if (!IsPathInside(current, GetPlaylistFolder()))
            {
                VLOG_AT(kCategory, CLog::kError,
                        "[PlaylistFile::SetSongsFromRows] Not a copy of this playlist: ", row.entry.path);
                moved = false;
            }
            else
            {
                fs::create_directories(fs::path(expected).parent_path());
                fs::rename(current, expected);
                // Only after the rename, and never the folder the copy now lies in.
                const fs::path oldUuidFolder = fs::path(current).parent_path();
                if (!fs::equivalent(oldUuidFolder, fs::path(expected).parent_path(), error))
                    RemoveTreeBelow(oldUuidFolder.string(), GetPlaylistFolder(), "SetSongsFromRows");
                leftFolders.push_back(oldUuidFolder.parent_path());
            }
        }
        std::string stored = GetStoredPath(moved ? expected : current);
        if (moved && mModel != nullptr)
            mModel->UpdatePresetFilePath(current, expected);
        song.presets.push_back({fileName, row.entry.uuid, std::move(stored), idx});
    }
    mData.songs = std::move(songs);
    for (const fs::path& folder : leftFolders)
    {
        const std::string name = folder.filename().string();
        const bool isSong = std::any_of(mData.songs.begin(), mData.songs.end(),
                                        [&](const JsonData::Song& inSong) { return inSong.name == name; });
        std::error_code error;
        if (!isSong && IsPathInside(folder, GetPlaylistFolder()) && fs::is_directory(folder, error) &&
            fs::is_empty(folder, error) && !error)
            fs::remove(folder, error);
    }
}

void PlaylistFile::RemoveAll()
{
    // The copies and rows it would drop are those of the file, which are not known.
    if (RefuseAfterFailedRead())
        return;
    for (const JsonData::Song& song : mData.songs)
        for (const JsonData::SongPreset& entry : song.presets)
            RemovePresetFile(GetFullPath(entry.path));
    if (mModel != nullptr)
        mModel->DeletePlaylist(mPlaylistKey);
    RemoveTreeBelow(GetPlaylistFolder(), GetPlaylistsFolder(), "RemoveAll");
}

} // namespace Velmora::JuceVelmoraLib
