#pragma once

#include "jucevelmoralib/src/core/Json/JsonFile.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetData;
struct PresetDataId;

// What makes a preset a playlist's own copy, wherever it is made: a factory preset keeps where it
// came from, and the copy is a playlist preset of the user's bank, neither factory nor liked.
void MarkAsPlaylistCopy(PresetDataId& ioId);

// One preset of a playlist as the playlist views show it; the numbers are -1 or 0 when unset.
struct PlaylistPresetEntry
{
    int idx = -1;
    int songIdx = -1;
    std::string songName;
    std::string name;
    std::string path; // the copy's full path
    std::string uuid;
    std::string typeName;
    std::string subtypeName;
    int instrumentKey = 0;
    int instrumentKeyPart1 = 0;
    int instrumentKeyPart2 = 0;
    std::string instrumentVersion;
    std::string instrumentVersionPart1;
    std::string instrumentVersionPart2;
    bool isAvailable = true;
    bool isEmptySlot = false; // a placeholder of a fixed layout
};

// One row of the flattened playlist: a song (with a copy of its presets), or a preset of the song above.
struct PlaylistRow
{
    bool isSong = false;
    int songIdx = -1;
    int songKey = -1;
    std::string songName;
    std::vector<PlaylistPresetEntry> songPresets;
    PlaylistPresetEntry entry;
};

// One playlist: "<library>/<instrument>/Playlists/<name>/<name>.json", with the converted copies of its
// presets in "<song>/<uuid>/<file name>" beside it, mirrored in Playlists_V2, Playlist_Songs and
// Playlist_Presets. Every name that becomes a path element is one safe element, and nothing outside
// the playlist's folder is ever renamed or removed.
class PlaylistFile : public JsonFile<JsonData::Playlist>
{
public:
    // Opens (or starts) the playlist and registers it and its songs in the database; writes no file.
    // Throws CException for a name or instrument that is not one path element.
    PlaylistFile(const std::string& inName, const std::string& inInstrument, PresetBrowserController* inController,
                 PresetBrowserModel* inModel, bool inIsLocal, bool inKeepIndexes);

    // Writes the file, after the Playlist_Presets rows when asked (nothing written when that failed).
    bool Save(bool inUpdateDatabase) override;
    bool UpdateDatabase() override;
    // Drops the entries whose preset row or copy is gone; relative path -> preset key of the others.
    std::unordered_map<std::string, std::string> CheckPresets();
    // Reads the preset at the source, makes it a playlist preset of this instrument and writes it at
    // the destination (which may be the source); false when it could not be read or written.
    bool ConvertPresetToPlaylistPreset(PresetData& ioPreset, const std::string& inSource,
                                       const std::string& inDestination);

    //--- Editing. The JSON file changes only with Save; copies and rows change at once. A name that is
    // not one path element throws CException (false where the operation answers a bool). File-system
    // failures throw std::filesystem::filesystem_error with the steps already done kept. After a read
    // that failed, nothing on disk or in the rows changes (see RefuseAfterFailedRead).
    JsonData::Song* FindSong(const std::string& inName);
    JsonData::Song& AddSong(const std::string& inName, int inIdx);
    void AddPresetToSong(const std::string& inPresetPath, const std::string& inSongName, int inIdx);
    // Both answer the new entry's uuid, empty when the preset was not added.
    std::string AddPresetToLastSong(const std::string& inPresetPath);
    std::string InsertPreset(const std::string& inPresetPath, JsonData::Song& ioSong, int inIdx);
    // (uuid, full path) of copies lying in the playlist's folders already.
    void AddFoundPresetsToSong(const std::string& inSongName,
                               const std::vector<std::pair<std::string, std::string>>& inFiles);
    PlaylistFile Duplicate(const std::string& inNewName);
    // Moves the folder, then the file, then writes the file under the new name.
    void Rename(const std::string& inNewName);
    void RenameSong(const std::string& inOldName, const std::string& inNewName);
    void RemoveSong(const std::string& inName);
    bool RenamePreset(const std::string& inUuid, const std::string& inNewName);
    bool UpdateUUID(const std::string& inSongName, const std::string& inOldUuid, const std::string& inNewUuid);
    // Whether an entry of some song has this uuid.
    bool HasPresetEntry(const std::string& inUuid) const;
    void RemovePresets(const std::vector<PlaylistPresetEntry>& inEntries);
    // Removes a copy of this playlist with its rows and its uuid folder; a file outside the playlist's
    // folder is left alone.
    void RemovePresetFile(const std::string& inFullPath);
    void SetSongsFromRows(const std::vector<PlaylistRow>& inRows);
    void RemoveAll();

    // True (and logged) when the file could not be read: an edit would leave copies, folders or rows
    // the file never lists, so the caller changes nothing.
    using JsonFile::RefuseAfterFailedRead;

    const std::string& GetPlaylistKey() const noexcept { return mPlaylistKey; }
    bool IsLocal() const noexcept { return mIsLocal; }
    std::string GetPlaylistFolder() const;
    std::string GetSongFolder(const std::string& inSongName) const;
    std::string GetFullPath(const std::string& inStoredPath) const { return mPresetRoot + inStoredPath; }
    std::string GetStoredPath(const std::string& inFullPath) const;

private:
    void Open();
    // The songs and entries the database last held of this playlist, in their order, whose folders and
    // copies are still on disk; rows naming an unsafe element or a file outside the playlist's folder
    // are left out.
    std::vector<JsonData::Song> ReadHeldSongs() const;
    // A damaged file takes back from the database what it lost: the songs and entries in the order
    // the database held them, then what only the file lists, each in its song, in the file's order.
    void TakeBackHeldEntries();
    std::string GetPlaylistsFolder() const;
    std::string NextFreeSongName() const;
    // Removes the tree only when it lies strictly below the root; false (logged) otherwise.
    bool RemoveTreeBelow(const std::string& inPath, const std::string& inRoot, const char* inOperation);

    std::string mPlaylistKey;
    std::string mPresetRoot;
    std::string mInstrument;
    bool mIsLocal;
    bool mKeepIndexes;
};

} // namespace Velmora::JuceVelmoraLib
