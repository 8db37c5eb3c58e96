// Tags, playlists and songs of the preset database. Every value is bound; the templates render to the
// statements the log shows.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"

#include <chrono>
#include <iterator>

namespace Velmora::JuceVelmoraLib {

namespace {

constexpr std::string_view kCategory = kDatabaseLogCategory;

// Every non-NULL column of every row.
int CollectColumns(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    auto& texts = *static_cast<std::vector<std::string>*>(ioContext);
    for (int i = 0; i < inColumns; ++i)
        if (inTexts[i] != nullptr)
            texts.emplace_back(inTexts[i]);
    return 0;
}

int CollectTagInfo(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns == 3)
    {
        auto text = [&](int i) { return std::string(inTexts[i] != nullptr ? inTexts[i] : ""); };
        static_cast<std::vector<PresetBrowserModel::TagInfo>*>(ioContext)->push_back({text(0), text(1), text(2)});
    }
    return 0;
}

int CollectIntoSet(void* ioContext, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns >= 1 && inTexts[0] != nullptr)
        static_cast<std::set<std::string>*>(ioContext)->emplace(inTexts[0]);
    return 0;
}

} // namespace

std::optional<int64_t> PresetBrowserModel::KeyNumber(std::string_view inKey)
{
    const std::optional<int64_t> number = WholeNumber<int64_t>::Value(inKey);
    if (!number)
    {
        VLOG(kCategory, CLog::kError, "Statement not run: a key is not a decimal number (", inKey.size(), " bytes)");
        return std::nullopt;
    }
    return number;
}

std::string PresetBrowserModel::ReadText(std::string_view inSql, std::initializer_list<SqlValue> inValues)
{
    std::string text;
    mDatabase.execute(inSql, inValues, ReadSingleText, &text);
    return text;
}

std::vector<PresetBrowserModel::TagInfo> PresetBrowserModel::GetTagInfos(bool inOnlyShownInMenu)
{
    std::vector<TagInfo> tags;
    tags.reserve(7);
    mDatabase.execute(inOnlyShownInMenu
                          ? "SELECT name, display_name, color FROM Tags_V2 WHERE show_in_menu = 1 ORDER BY idx"
                          : "SELECT name, display_name, color FROM Tags_V2 ORDER BY idx",
                      CollectTagInfo, &tags);
    return tags;
}

std::vector<std::string> PresetBrowserModel::GetTagsOfPreset(const std::string& inPresetPath)
{
    std::vector<std::string> names;
    const SqlClause where = PresetPathCondition("pi.file_path", inPresetPath);
    mDatabase.execute("SELECT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id "
                      "INNER JOIN Preset_Id pi ON pi.key_id = pt.preset_key WHERE " +
                          where.mText,
                      where.mValues, CollectColumns, &names);
    return names;
}

std::set<std::string> PresetBrowserModel::GetTagsOfPresets(const std::vector<std::string>& inPresetPaths)
{
    // An empty list still runs, with the empty path alone, as callers' logs expect; a long one runs
    // in parts of at most kMaxBoundValues paths.
    std::vector<SqlValue> values;
    for (const std::string& path : inPresetPaths)
    {
        // Each form a row may hold the path in.
        SqlClause forms = PresetPathCondition("pi.file_path", path);
        std::move(forms.mValues.begin(), forms.mValues.end(), std::back_inserter(values));
    }
    if (values.empty())
        values.emplace_back(std::string());
    std::set<std::string> names;
    ExecuteRowList(mDatabase,
                   {"SELECT DISTINCT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id "
                    "INNER JOIN Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.file_path IN (",
                    "?", ", ", ")"},
                   values, AfterFailedPart::kGoOn, CollectIntoSet, &names);
    return names;
}

std::string PresetBrowserModel::GetTagKey(const std::string& inName)
{
    if (inName.empty())
        return {};
    return ReadText("SELECT key_id FROM Tags_V2 WHERE name = ?", {inName});
}

std::string PresetBrowserModel::GetTagNameFromDisplayName(const std::string& inDisplayName)
{
    if (inDisplayName.empty())
        return {};
    return ReadText("SELECT name FROM Tags_V2 WHERE display_name = ?", {inDisplayName});
}

void PresetBrowserModel::SetTagDisplayName(const std::string& inKey, const std::string& inDisplayName)
{
    if (const auto key = KeyNumber(inKey))
        mDatabase.execute("UPDATE Tags_V2 SET display_name = ? WHERE key_id = ?", {inDisplayName, *key});
}

void PresetBrowserModel::InsertTag(const std::string& inName, const std::string& inDisplayName, int32_t inIndex,
                                   bool inShownInMenu, const std::string& inColor)
{
    mDatabase.execute("INSERT INTO Tags_V2 (name, display_name, idx, show_in_menu, color) VALUES (?, ?, ?, ?, ?)",
                      {inName, inDisplayName, inIndex, inShownInMenu ? 1 : 0, inColor});
}

void PresetBrowserModel::UpdateTag(const std::string& inKey, const std::string& inName,
                                   const std::string& inDisplayName, int32_t inIndex, bool inShownInMenu,
                                   const std::string& inColor)
{
    if (const auto key = KeyNumber(inKey))
        mDatabase.execute("UPDATE Tags_V2 SET name = ?, display_name = ?, idx = ?, show_in_menu = ?, color = ? "
                          "WHERE key_id = ?",
                          {inName, inDisplayName, inIndex, inShownInMenu ? 1 : 0, inColor, *key});
}

void PresetBrowserModel::SetTagShownInMenu(const std::string& inKey, bool inShownInMenu)
{
    if (const auto key = KeyNumber(inKey))
        mDatabase.execute("UPDATE Tags_V2 SET show_in_menu = ? WHERE key_id = ?", {inShownInMenu ? 1 : 0, *key});
}

std::vector<std::string> PresetBrowserModel::GetPlaylistNames(const std::string& inInstrumentKey)
{
    std::vector<std::string> names;
    if (const auto instrument = KeyNumber(inInstrumentKey))
        mDatabase.execute("SELECT name FROM Playlists_V2 WHERE instrument_key = ? ORDER BY idx", {*instrument},
                          CollectColumns, &names);
    return names;
}

void PresetBrowserModel::InsertPlaylist(const std::string& inName, const std::string& inInstrumentKey, int32_t inIndex)
{
    if (const auto instrument = KeyNumber(inInstrumentKey))
        mDatabase.execute("INSERT OR IGNORE INTO Playlists_V2 (name, instrument_key, idx, last_change) VALUES (?, ?, "
                          "?, ?)",
                          {inName, *instrument, inIndex, NowSeconds()});
}

void PresetBrowserModel::TouchPlaylist(const std::string& inName)
{
    mDatabase.execute("UPDATE Playlists_V2 SET last_change = ? WHERE name = ?", {std::to_string(NowSeconds()), inName});
}

std::string PresetBrowserModel::GetPlaylistLastChange(const std::string& inKey)
{
    const auto key = KeyNumber(inKey);
    return key ? ReadText("SELECT last_change FROM Playlists_V2 WHERE key_id = ?", {*key}) : std::string();
}

void PresetBrowserModel::RenamePlaylist(const std::string& inKey, const std::string& inNewName)
{
    if (const auto key = KeyNumber(inKey))
        mDatabase.execute("UPDATE Playlists_V2 SET name = ? WHERE key_id = ?", {inNewName, *key});
}

std::string PresetBrowserModel::GetPlaylistKey(const std::string& inName, const std::string& inInstrumentKey)
{
    const auto instrument = KeyNumber(inInstrumentKey);
    return instrument ? ReadText("SELECT key_id FROM Playlists_V2 WHERE name = ? AND instrument_key = ?",
                                 {inName, *instrument})
                      : std::string();
}

void PresetBrowserModel::SetPlaylistIndex(const std::string& inKey, int32_t inIndex)
{
    if (const auto key = KeyNumber(inKey))
        mDatabase.execute("UPDATE Playlists_V2 SET idx = ? WHERE key_id = ?", {inIndex, *key});
}

void PresetBrowserModel::DeletePlaylist(const std::string& inKey)
{
    const auto key = KeyNumber(inKey);
    if (!key)
        return;
    mDatabase.execute("DELETE FROM Playlists_V2 WHERE key_id = ?", {*key});
    mDatabase.execute("DELETE FROM Playlist_Songs WHERE playlist_key = ?", {*key});
    mDatabase.execute("DELETE FROM Playlist_Presets WHERE playlist_key = ?", {*key});
}

bool PresetBrowserModel::PlaylistSongExists(const std::string& inPlaylistName, const std::string& inInstrumentKey,
                                            const std::string& inSongName)
{
    const auto instrument = KeyNumber(inInstrumentKey);
    return instrument && !ReadText("SELECT ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = "
                                   "ps.playlist_key WHERE p.name = ?  AND p.instrument_key = ?  AND ps.name = ?",
                                   {inPlaylistName, *instrument, inSongName})
                              .empty();
}

void PresetBrowserModel::InsertPlaylistSong(const std::string& inPlaylistKey, const std::string& inSongName,
                                            int32_t inIndex)
{
    if (const auto playlist = KeyNumber(inPlaylistKey))
        mDatabase.execute("INSERT OR IGNORE INTO Playlist_Songs (playlist_key, name, idx) VALUES (?, ?, ?)",
                          {*playlist, inSongName, inIndex});
}

void PresetBrowserModel::RenamePlaylistSong(const std::string& inPlaylistKey, const std::string& inOldName,
                                            const std::string& inNewName)
{
    if (const auto playlist = KeyNumber(inPlaylistKey))
        mDatabase.execute("UPDATE Playlist_Songs SET name = ? WHERE name = ?   AND playlist_key = ?",
                          {inNewName, inOldName, *playlist});
}

void PresetBrowserModel::SetPlaylistSongIndex(const std::string& inPlaylistKey, const std::string& inSongName,
                                              int32_t inIndex)
{
    if (const auto playlist = KeyNumber(inPlaylistKey))
        mDatabase.execute("UPDATE Playlist_Songs SET idx = ? WHERE playlist_key = ? AND name = ?",
                          {inIndex, *playlist, inSongName});
}

std::string PresetBrowserModel::GetPlaylistSongKey(const std::string& inPlaylistKey, const std::string& inSongName)
{
    if (inSongName.empty())
        return {};
    const auto playlist = KeyNumber(inPlaylistKey);
    return playlist ? ReadText("SELECT key_id FROM Playlist_Songs WHERE playlist_key = ? AND name = ?",
                               {*playlist, inSongName})
                    : std::string();
}

void PresetBrowserModel::DeletePlaylistSong(const std::string& inPlaylistKey, const std::string& inSongName)
{
    if (const auto playlist = KeyNumber(inPlaylistKey))
        mDatabase.execute("DELETE FROM Playlist_Songs WHERE name = ?   AND playlist_key = ?", {inSongName, *playlist});
}

} // namespace Velmora::JuceVelmoraLib
