#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"

#include "basictools/CException.h"
#include "basictools/CLog.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Numbers.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml_tools.h"
#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"

#include <juce_events/juce_events.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <span>
#include <type_traits>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

// Why an edit of a playlist whose file could not be read is refused.
constexpr const char* kUnreadFile = "its file could not be read";

// 0 when the name may be given to a playlist, song or preset; it also becomes a path element.
int32_t CheckName(const std::string& inName)
{
    const int32_t validity = GetNameValidity(inName);
    if (validity != kNameValid)
        return validity;
    return IsSafePathElement(inName) ? kNameValid : kNameNotAllowed;
}

std::string TextColumn(char** inTexts, int inIndex)
{
    return inTexts[inIndex] != nullptr ? std::string(inTexts[inIndex]) : std::string();
}

int NumberColumn(char** inTexts, int inIndex)
{
    // A database callback must not throw: a NULL or non-integer column is 0, as before.
    return inTexts[inIndex] != nullptr ? WholeNumber<int>::Value(inTexts[inIndex]).value_or(0) : 0;
}

// Brings the rows for which inMoved holds behind position inAfter, keeping every other order: the
// moved ones go to the front of the part behind inAfter, then to the end of the part up to it.
template <class T, class Pred> void MoveBehind(std::vector<T>& ioItems, int inAfter, Pred inMoved)
{
    const auto split = ioItems.begin() + (inAfter + 1);
    std::stable_partition(split, ioItems.end(), inMoved);
    std::stable_partition(ioItems.begin(), split, [&](const T& inItem) { return !inMoved(inItem); });
}

PlaylistRow SongRow(const PlaylistSong& inSong)
{
    PlaylistRow row;
    row.isSong = true;
    row.songIdx = inSong.idx;
    row.songKey = inSong.key;
    row.songName = inSong.name;
    row.songPresets = inSong.presets;
    return row;
}

PlaylistRow PresetRow(const PlaylistPresetEntry& inEntry)
{
    PlaylistRow row;
    row.entry = inEntry;
    return row;
}

// An entry's instruments and their versions, the rest of the identity blank: what the browser judges
// whether the entry can be played by.
PresetDataId EntryIdentity(const PlaylistPresetEntry& inEntry)
{
    PresetDataId id;
    id.mInstrumentKey = inEntry.instrumentKey;
    id.mInstrumentVersion = inEntry.instrumentVersion;
    id.mPart1Version = inEntry.instrumentVersionPart1;
    id.mPart2Version = inEntry.instrumentVersionPart2;
    id.SetInstrumentPart1(inEntry.instrumentKeyPart1);
    id.SetInstrumentPart2(inEntry.instrumentKeyPart2);
    return id;
}

} // namespace

//--- IPlaylistController

IPlaylistController::IPlaylistController(PresetBrowserModel* inModel, IPresetManager* inPresetManager,
                                         PresetBrowserController* inBrowserController, bool inIsLocal)
    : mModel(inModel), mPresetManager(inPresetManager), mBrowserController(inBrowserController), mIsLocal(inIsLocal)
{
    if (mBrowserController == nullptr)
        throw std::runtime_error("Creating a PlaylistController without a PresetBrowserController is not allowed !");
    if (mModel == nullptr)
        mModel = mBrowserController->GetModel();
}

IPlaylistController::~IPlaylistController() = default;

PlaylistFile IPlaylistController::OpenPlaylistFile(const std::string& inName, bool inFixedLayout) const
{
    return PlaylistFile(inName, mInstrumentName, mBrowserController, mModel, mIsLocal, inFixedLayout);
}

void IPlaylistController::PostToMenu(void (*inStep)(IPlaylistController&, IPlaylistsMenu&))
{
    juce::MessageManager::callAsync(
        [this, alive = std::weak_ptr<bool>(mAlive), inStep]
        {
            if (alive.lock() != nullptr && mPlaylistsMenu != nullptr)
                inStep(*this, *mPlaylistsMenu);
        });
}

template <class Call> void IPlaylistController::ForEachView(Call&& inCall)
{
    // A view may go away while it is told; tell a copy.
    const std::vector<IView*> views = mViews;
    for (IView* view : views)
        inCall(*view);
}

void IPlaylistController::ForEachPlaylistView(const std::function<void(IView&)>& inCall)
{
    ForEachView(inCall);
}

void IPlaylistController::TellNotChanged(const std::string& inPlaylist, const std::string& inReason,
                                         std::string* outError)
{
    const std::string text =
        "The " + GetPlaylistLabel(false) + " \"" + inPlaylist + "\" could not be changed: " + inReason + ".";
    if (outError != nullptr)
        *outError = text;
    else
        mBrowserController->Tell({GetPlaylistLabel(false) + " Not Changed", text});
}

template <class Edit>
bool IPlaylistController::RunFileEdit(const char* inOperation, const std::string& inPlaylist, std::string* outError,
                                      Edit&& inEdit)
{
    try
    {
        return inEdit();
    }
    catch (const std::exception& inError)
    {
        VLOG_AT(kLogCategory, CLog::kError, "[PlaylistController::", inOperation, "] ", inError.what());
        const auto* fileError = dynamic_cast<const fs::filesystem_error*>(&inError);
        TellNotChanged(inPlaylist, fileError != nullptr ? fileError->code().message() : std::string(inError.what()),
                       outError);
        ReloadPlaylists();
        if (!mCurrentPlaylist.empty() && !mBusy)
            ReadCurrentRows();
        return false;
    }
}

template <class Edit>
bool IPlaylistController::EditPlaylistFile(const PlaylistEdit& inEdit, const std::string& inPlaylist,
                                           std::string* outError, Edit&& inChange)
{
    return RunFileEdit(inEdit.mOperation, inPlaylist, outError,
                       [&]
                       {
                           PlaylistFile file = OpenPlaylistFile(inPlaylist);
                           // What the file holds is not known: the edit is refused, and the user told.
                           if (file.RefuseAfterFailedRead())
                           {
                               TellNotChanged(inPlaylist, kUnreadFile, outError);
                               return false;
                           }
                           if constexpr (std::is_same_v<std::invoke_result_t<Edit&, PlaylistFile&>, bool>)
                           {
                               if (!inChange(file))
                                   return false;
                           }
                           else
                               inChange(file);
                           file.Save(inEdit.mSaveRows);
                           switch (inEdit.mAfter)
                           {
                           case AfterEdit::kNothing:
                               break;
                           case AfterEdit::kNotifyPlaylist:
                               NotifyPlaylistChanged(inPlaylist);
                               break;
                           case AfterEdit::kReloadCurrent:
                               ReloadCurrentPlaylist();
                               break;
                           }
                           return true;
                       });
}

void IPlaylistController::AddView(IView* inView)
{
    if (inView != nullptr)
        mViews.push_back(inView);
}

void IPlaylistController::RemoveView(IView* inView)
{
    std::erase(mViews, inView);
}

void IPlaylistController::ReloadPlaylistNames()
{
    mPlaylists.clear();
    if (mModel == nullptr)
        return;
    mModel->GetDatabase().execute(
        "SELECT p.name, p.idx FROM Playlists_V2 p WHERE instrument_key = ? ORDER BY p.idx",
        {WholeNumber<int64_t>::Parse(mInstrumentKeyText, "the instrument key")},
        [](void* ioList, int inColumns, char** inTexts, char**)
        {
            if (inColumns >= 2)
                static_cast<std::vector<PlaylistInfo>*>(ioList)->push_back(
                    {TextColumn(inTexts, 0), NumberColumn(inTexts, 1)});
            return 0;
        },
        &mPlaylists);
}

bool IPlaylistController::LoadSongs(const std::string& inPlaylist, std::vector<PlaylistSong>& outSongs)
{
    if (inPlaylist.empty() || mModel == nullptr)
        return false;
    std::vector<PlaylistSong> songs;
    const int32_t result = mModel->GetDatabase().execute(
        "SELECT ps.idx, ps.name, ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = "
        "ps.playlist_key WHERE p.name = ? AND p.instrument_key = ? ORDER BY ps.idx",
        {inPlaylist, WholeNumber<int64_t>::Parse(mInstrumentKeyText, "the instrument key")},
        [](void* ioSongs, int inColumns, char** inTexts, char**)
        {
            if (inColumns >= 3)
                static_cast<std::vector<PlaylistSong>*>(ioSongs)->push_back(
                    {NumberColumn(inTexts, 0), NumberColumn(inTexts, 2), TextColumn(inTexts, 1), {}});
            return 0;
        },
        &songs);
    for (PlaylistSong& song : songs)
    {
        song.presets = GetSongPresets(inPlaylist, song.key);
        outSongs.push_back(std::move(song));
    }
    return result == 0;
}

std::vector<PlaylistPresetEntry> IPlaylistController::GetSongPresets(const std::string& inPlaylist, int inSongKey)
{
    // A preset without a type (its type and sub-type keys 0) is still the song's: both joined outer.
    return QueryPresetEntries(
        "SELECT pp.idx, pi.name, pi.file_path, t.name, st.name, pi.instrument_key, ps.idx, ps.name, pp.uuid, "
        "pi.instrument_key_part1, pi.instrument_key_part2, pi.instrument_version, pi.instrument_version_part1, "
        "pi.instrument_version_part2 FROM Preset_Id pi INNER JOIN Playlist_Presets pp ON pp.preset_key = pi.key_id "
        "INNER JOIN Playlists_V2 p ON p.key_id = pp.playlist_key INNER JOIN Playlist_Songs ps ON ps.key_id = "
        "pp.song_key LEFT OUTER JOIN Types_V2 t ON t.key_id = pi.type_v2 LEFT OUTER JOIN Subtypes_V2 st ON "
        "st.key_id = pi.subtype_v2 WHERE p.name = ? AND p.instrument_key = ? AND ps.key_id = ? ORDER BY pp.idx",
        {inPlaylist, WholeNumber<int64_t>::Parse(mInstrumentKeyText, "the instrument key"),
         static_cast<int64_t>(inSongKey)});
}

std::vector<PlaylistPresetEntry> IPlaylistController::QueryPresetEntries(std::string_view inSql,
                                                                         const std::vector<SqlValue>& inValues)
{
    std::vector<PlaylistPresetEntry> entries;
    if (mModel == nullptr)
        return entries;
    mModel->GetDatabase().execute(
        inSql, std::span<const SqlValue>(inValues),
        [](void* ioEntries, int inColumns, char** inTexts, char**)
        {
            if (inColumns < 14)
                return 0;
            PlaylistPresetEntry entry;
            entry.idx = NumberColumn(inTexts, 0);
            entry.name = TextColumn(inTexts, 1);
            entry.path = TextColumn(inTexts, 2);
            entry.typeName = TextColumn(inTexts, 3);
            entry.subtypeName = TextColumn(inTexts, 4);
            entry.instrumentKey = NumberColumn(inTexts, 5);
            entry.songIdx = NumberColumn(inTexts, 6);
            entry.songName = TextColumn(inTexts, 7);
            entry.uuid = TextColumn(inTexts, 8);
            entry.instrumentKeyPart1 = NumberColumn(inTexts, 9);
            entry.instrumentKeyPart2 = NumberColumn(inTexts, 10);
            entry.instrumentVersion = TextColumn(inTexts, 11);
            entry.instrumentVersionPart1 = TextColumn(inTexts, 12);
            entry.instrumentVersionPart2 = TextColumn(inTexts, 13);
            static_cast<std::vector<PlaylistPresetEntry>*>(ioEntries)->push_back(std::move(entry));
            return 0;
        },
        &entries);
    // A preset whose file is gone cannot be loaded either: the views grey it and stepping passes
    // over it.
    for (PlaylistPresetEntry& entry : entries)
    {
        entry.path = mModel->FullPresetPath(entry.path);
        std::error_code error;
        entry.isAvailable = !entry.path.empty() && std::filesystem::exists(entry.path, error) &&
                            (mBrowserController == nullptr || mBrowserController->IsPresetUsable(EntryIdentity(entry)));
    }
    return entries;
}

void IPlaylistController::LoadPlaylistRows(const std::string& inPlaylist, std::vector<PlaylistSong>& outSongs,
                                           std::vector<PlaylistRow>& outRows)
{
    outSongs.clear();
    outRows.clear();
    LoadSongs(inPlaylist, outSongs);
    for (const PlaylistSong& song : outSongs)
    {
        outRows.push_back(SongRow(song));
        for (const PlaylistPresetEntry& entry : song.presets)
            outRows.push_back(PresetRow(entry));
    }
}

void IPlaylistController::SetPlaylist(std::string_view inName)
{
    if (mPlaylistOpened && inName == mCurrentPlaylist)
        return;
    if (inName != mCurrentPlaylist)
    {
        mCurrentPlaylist = std::string(inName);
        mCurrentRow = -1;
        mSongs.clear();
        mRows.clear();
    }
    if (!mCurrentPlaylist.empty() && !mBusy)
        ReadCurrentRows();
    PostToMenu(
        [](IPlaylistController& ioController, IPlaylistsMenu& ioMenu)
        {
            if (!ioController.mCurrentPlaylist.empty())
            {
                ioMenu.ShowCurrentPlaylist();
                ioController.mPlaylistOpened = true;
            }
            ioMenu.Refresh(false);
        });
}

void IPlaylistController::ExitPlaylists()
{
    mPlaylistOpened = false;
    if (mPlaylistsMenu != nullptr)
        PostToMenu([](IPlaylistController&, IPlaylistsMenu& ioMenu) { ioMenu.Refresh(false); });
}

void IPlaylistController::ReloadPlaylists()
{
    ReloadPlaylistNames();
    PostToMenu([](IPlaylistController&, IPlaylistsMenu& ioMenu) { ioMenu.Refresh(true); });
}

bool IPlaylistController::NotifyPlaylistChanged(const std::string& inPlaylist)
{
    if (mModel != nullptr)
        mModel->TouchPlaylist(inPlaylist);
    if (inPlaylist != mCurrentPlaylist || mBusy)
        return false;
    return ReadCurrentRows();
}

bool IPlaylistController::ReadCurrentRows()
{
    LoadPlaylistRows(mCurrentPlaylist, mSongs, mRows);
    const int loaded = mCurrentPresetUuid.empty() ? -1 : FindEntryRow(mCurrentPresetUuid);
    // The loaded entry is gone from the rows: the row now at its place is another entry's, so no row
    // is the loaded one, before the views draw it. A row the keys set with no entry loaded has no uuid
    // and stays; with no row current, the uuid stays, to be found again in the playlist that holds it.
    if (!mCurrentPresetUuid.empty() && loaded < 0 && mCurrentRow != -1)
        SelectRow(-1, true);
    ForEachView([](IView& ioView) { ioView.OnPlaylistUpdated(); });
    return loaded >= 0 && SelectRow(loaded, true);
}

void IPlaylistController::ReloadCurrentPlaylist()
{
    if (!mCurrentPlaylist.empty() &&
        std::any_of(mPlaylists.begin(), mPlaylists.end(),
                    [&](const PlaylistInfo& inInfo) { return inInfo.name == mCurrentPlaylist; }))
        NotifyPlaylistChanged(mCurrentPlaylist);
}

std::string IPlaylistController::GetCurrentPlaylistInfo()
{
    if (mCurrentPlaylist.empty() || mModel == nullptr)
        return {};
    PlaylistFile file = OpenPlaylistFile(mCurrentPlaylist);
    const std::string lastChange = mModel->GetPlaylistLastChange(file.GetPlaylistKey());
    const size_t count = file.mData.songs.size();
    std::string info = std::to_string(count) + " " + GetSongLabel(count != 1) + " - Last updated on ";
    try
    {
        const auto seconds =
            static_cast<std::time_t>(WholeNumber<int64_t>::Parse(lastChange, "the playlist's last change"));
        std::tm local{};
        if (localtime_r(&seconds, &local) == nullptr)
            throw std::runtime_error("no local time");
        char text[64];
        if (std::strftime(text, sizeof text, "%d/%m/%Y - %H:%M", &local) == 0)
            throw std::runtime_error("formatting failed");
        info += text;
    }
    catch (const std::exception& error)
    {
        VLOG_AT(kLogCategory, CLog::kError,
                "[PlaylistController] Error : GetCurrentPlaylistInfo() could not get the right time ", error.what());
    }
    return info;
}

PlaylistInfo IPlaylistController::GetPlaylist(int inIndex) const
{
    if (inIndex >= 0 && inIndex < static_cast<int>(mPlaylists.size()))
        return mPlaylists[static_cast<size_t>(inIndex)];
    VLOG_AT(kLogCategory, CLog::kError, "[PlaylistController] Error : GetPlaylist() called with argument ", inIndex,
            " when there is only ", mPlaylists.size(), " playlists.");
    return {};
}

std::vector<std::string> IPlaylistController::GetPlaylistNames() const
{
    std::vector<std::string> names;
    names.reserve(mPlaylists.size());
    for (const PlaylistInfo& playlist : mPlaylists)
        names.push_back(playlist.name);
    return names;
}

bool IPlaylistController::PlaylistExists(const std::string& inName) const
{
    return mModel != nullptr && !mModel->GetPlaylistKey(inName, mInstrumentKeyText).empty();
}

bool IPlaylistController::SongExists(const std::string& inPlaylist, const std::string& inSong) const
{
    return mModel != nullptr && mModel->PlaylistSongExists(inPlaylist, mInstrumentKeyText, inSong);
}

std::string IPlaylistController::GetNewPlaylistName() const
{
    for (int number = 1;; ++number)
        if (std::string name = GetPlaylistLabel(false) + " " + std::to_string(number); !PlaylistExists(name))
            return name;
}

std::string IPlaylistController::GetNewSongName() const
{
    for (int number = 1;; ++number)
        if (std::string name = GetSongLabel(false) + " " + std::to_string(number); !SongExists(mCurrentPlaylist, name))
            return name;
}

std::string IPlaylistController::MakeUnique(const std::string& inName, const std::string& inPlaylist) const
{
    for (int number = 1;; ++number)
    {
        std::string candidate = inName + " (" + std::to_string(number) + ")";
        const bool taken = inPlaylist.empty() ? PlaylistExists(candidate) : SongExists(inPlaylist, candidate);
        if (!taken)
            return candidate;
    }
}

bool IPlaylistController::CreatePlaylist(std::string& ioName, std::string& outError, bool inMakeUnique,
                                         const std::vector<DraggedPreset>& inPresets)
{
    if (const int32_t validity = CheckName(ioName); validity != kNameValid)
    {
        outError = GetNameValidityMessage(GetPlaylistLabel(false), validity);
        return false;
    }
    if (PlaylistExists(ioName))
    {
        if (!inMakeUnique)
        {
            outError = GetNameValidityMessage(GetPlaylistLabel(false), kNameExists);
            return false;
        }
        ioName = MakeUnique(ioName, {});
    }
    if (mPresetManager != nullptr)
        mPresetManager->RecordUsageEvent("Playlist", "Add", nlohmann::json(ioName), 0);
    return RunFileEdit("CreatePlaylist", ioName, &outError,
                       [&]
                       {
                           PlaylistFile file = OpenPlaylistFile(ioName);
                           for (const DraggedPreset& preset : inPresets)
                               file.AddPresetToLastSong(preset.path);
                           file.Save(true);
                           ReloadPlaylists();
                           return true;
                       });
}

bool IPlaylistController::DuplicatePlaylist(const std::string& inSource, const std::string& inNewName,
                                            std::string& outError)
{
    if (inNewName == inSource)
        outError = "You must select a different name";
    else if (!PlaylistExists(inSource))
        outError = "This playlist you try to duplicate does not exist";
    else if (PlaylistExists(inNewName))
        outError = "This playlist already exists";
    else if (const int32_t validity = CheckName(inNewName); validity != kNameValid)
        outError = GetNameValidityMessage(GetPlaylistLabel(false), validity);
    else
        return RunFileEdit("DuplicatePlaylist", inNewName, &outError,
                           [&]
                           {
                               PlaylistFile source = OpenPlaylistFile(inSource);
                               // Its songs are not known, so the copy would be an empty playlist:
                               // nothing is made, and the user told.
                               if (source.RefuseAfterFailedRead())
                               {
                                   outError = "The " + GetPlaylistLabel(false) + " \"" + inSource +
                                              "\" could not be read, so it was not duplicated.";
                                   return false;
                               }
                               PlaylistFile copy = source.Duplicate(inNewName);
                               copy.Save(true);
                               ReloadPlaylists();
                               SetPlaylist(inNewName);
                               return true;
                           });
    return false;
}

bool IPlaylistController::RenamePlaylist(const std::string& inOldName, const std::string& inNewName,
                                         std::string& outError)
{
    if (inOldName != inNewName)
    {
        std::string error;
        if (!PlaylistExists(inOldName))
            error = "This playlist does not exist";
        else if (PlaylistExists(inNewName))
            error = "This playlist already exists";
        else if (const int32_t validity = CheckName(inNewName); validity != kNameValid)
            error = GetNameValidityMessage(GetPlaylistLabel(false), validity);
        if (!error.empty())
        {
            outError = std::move(error);
            return false;
        }
    }
    return RunFileEdit("RenamePlaylist", inOldName, &outError,
                       [&]
                       {
                           PlaylistFile file = OpenPlaylistFile(inOldName);
                           if (file.RefuseAfterFailedRead())
                           {
                               TellNotChanged(inOldName, kUnreadFile, &outError);
                               return false;
                           }
                           if (inOldName != inNewName)
                               file.Rename(inNewName);
                           file.Save(false);
                           const std::string name = file.GetName();
                           if (mModel != nullptr)
                               mModel->TouchPlaylist(name);
                           ReloadPlaylists();
                           if (mCurrentPlaylist == inOldName)
                               SetPlaylist(name);
                           return true;
                       });
}

bool IPlaylistController::DeletePlaylist(const std::string& inName)
{
    const auto found = std::find_if(mPlaylists.begin(), mPlaylists.end(),
                                    [&](const PlaylistInfo& inInfo) { return inInfo.name == inName; });
    PlaylistInfo deleted;
    if (found != mPlaylists.end())
        deleted = *found;
    else
        VLOG_AT(kLogCategory, CLog::kError, "[PlaylistController] Error : GetPlaylist() called with argument ", inName,
                " which does not exist.");
    if (deleted.name.empty() && deleted.idx == -1)
    {
        VLOG_AT(kLogCategory, CLog::kWarning, "Error: ", "The playlist ", inName, " does not exist");
        return false;
    }
    return RunFileEdit(
        "DeletePlaylist", inName, nullptr,
        [&]
        {
            // Every file the deletion changes is read first: one that could not be read refuses it, or the
            // playlists behind it would take indexes its file does not get.
            std::vector<PlaylistFile> renumbered;
            for (const PlaylistInfo& info : mPlaylists)
                if (info.idx > deleted.idx && info.name != deleted.name)
                {
                    renumbered.push_back(OpenPlaylistFile(info.name, false));
                    if (renumbered.back().RefuseAfterFailedRead())
                        return false;
                }
            if (!deleted.name.empty())
            {
                PlaylistFile file = OpenPlaylistFile(deleted.name);
                if (file.RefuseAfterFailedRead())
                    return false;
                file.RemoveAll();
            }
            else if (mModel != nullptr)
            {
                // A row without a name has no folder of its own: only its rows and a stray ".json" go.
                VLOG_AT(kLogCategory, CLog::kWarning, "Cleaning an empty playlist. That should not be possible.");
                mModel->DeletePlaylist(mModel->GetPlaylistKey("", mInstrumentKeyText));
                std::error_code error;
                fs::remove(GetLibraryFolder(mModel) + "/" + mInstrumentName + "/" + std::string(kPlaylistsFolderName) +
                               "/.json",
                           error);
            }
            if (mCurrentPlaylist == inName)
                SetPlaylist("");
            ReloadPlaylistNames();
            for (PlaylistInfo& info : mPlaylists)
            {
                if (info.idx <= deleted.idx)
                    continue;
                --info.idx;
                const auto opened =
                    std::find_if(renumbered.begin(), renumbered.end(),
                                 [&](const PlaylistFile& inFile) { return inFile.GetName() == info.name; });
                PlaylistFile file = opened != renumbered.end() ? *opened : OpenPlaylistFile(info.name, false);
                file.mData.idx = info.idx;
                if (mModel != nullptr)
                    mModel->SetPlaylistIndex(file.GetPlaylistKey(), info.idx);
                file.Save(false);
            }
            ReloadPlaylists();
            return true;
        });
}

void IPlaylistController::MovePlaylist(int inIdx, int inAfterPosition)
{
    if (inAfterPosition < -1 || inAfterPosition >= static_cast<int>(mPlaylists.size()))
    {
        VLOG_AT(kLogCategory, CLog::kError, "Trying to move playlist to invalid index ", inAfterPosition);
        return;
    }
    const auto moved = std::find_if(mPlaylists.begin(), mPlaylists.end(),
                                    [&](const PlaylistInfo& inInfo) { return inInfo.idx == inIdx; });
    RunFileEdit("MovePlaylist", moved != mPlaylists.end() ? moved->name : std::string(), nullptr,
                [&]
                {
                    std::vector<PlaylistInfo> order = mPlaylists;
                    MoveBehind(order, inAfterPosition, [&](const PlaylistInfo& inInfo) { return inInfo.idx == inIdx; });
                    // Read before anything is renumbered: a file that could not be read cannot take a new index, so
                    // the move is refused when it would need one; one that keeps its index is left as it is.
                    std::vector<PlaylistFile> files;
                    files.reserve(order.size());
                    for (size_t i = 0; i < order.size(); ++i)
                    {
                        files.push_back(OpenPlaylistFile(order[i].name));
                        if (files.back().GetReadState() == JsonReadState::kReadFailed &&
                            order[i].idx != static_cast<int32_t>(i))
                        {
                            files.back().RefuseAfterFailedRead();
                            return false;
                        }
                    }
                    mPlaylists = std::move(order);
                    for (size_t i = 0; i < mPlaylists.size(); ++i)
                    {
                        PlaylistFile& file = files[i];
                        if (file.GetReadState() == JsonReadState::kReadFailed)
                            continue;
                        file.mData.idx = static_cast<int>(i);
                        if (mModel != nullptr)
                            mModel->SetPlaylistIndex(file.GetPlaylistKey(), static_cast<int32_t>(i));
                        file.Save(false);
                        mPlaylists[i].idx = static_cast<int32_t>(i);
                    }
                    PostToMenu([](IPlaylistController&, IPlaylistsMenu& ioMenu) { ioMenu.Refresh(true); });
                    return true;
                });
}

void IPlaylistController::MovePresets(const std::string& inPlaylist, std::vector<PlaylistRow>& ioRows,
                                      const std::vector<PlaylistPresetEntry>& inMoved, int inAfterRow)
{
    VLOG_AT(kLogCategory, CLog::kInfo, "Order Presets in playlist ", inPlaylist, " moving to index ", inAfterRow);
    if (inAfterRow < -1 || inAfterRow >= static_cast<int>(ioRows.size()))
    {
        VLOG_AT(kLogCategory, CLog::kError, "Trying to move presets to invalid index ", inAfterRow);
        return;
    }
    EditPlaylistFile({.mOperation = "MovePresets", .mSaveRows = true}, inPlaylist, nullptr,
                     [&](PlaylistFile& ioFile)
                     {
                         MoveBehind(ioRows, inAfterRow,
                                    [&](const PlaylistRow& inRow)
                                    {
                                        return !inRow.isSong && std::any_of(inMoved.begin(), inMoved.end(),
                                                                            [&](const PlaylistPresetEntry& inEntry) {
                                                                                return inEntry.uuid == inRow.entry.uuid;
                                                                            });
                                    });
                         ioFile.SetSongsFromRows(ioRows);
                     });
}

void IPlaylistController::MoveSongs(const std::string& inPlaylist, std::vector<PlaylistSong>& ioSongs,
                                    const std::vector<PlaylistSong>& inMoved, int inAfterSong)
{
    if (inAfterSong < -1 || inAfterSong >= static_cast<int>(ioSongs.size()))
    {
        VLOG_AT(kLogCategory, CLog::kError, "Trying to move songs to invalid index ", inAfterSong);
        return;
    }
    EditPlaylistFile(
        {.mOperation = "MoveSongs"}, inPlaylist, nullptr,
        [&](PlaylistFile& ioFile)
        {
            MoveBehind(ioSongs, inAfterSong,
                       [&](const PlaylistSong& inSong)
                       {
                           return std::any_of(inMoved.begin(), inMoved.end(),
                                              [&](const PlaylistSong& inOther)
                                              { return inOther.idx == inSong.idx && inOther.key == inSong.key; });
                       });
            for (size_t i = 0; i < ioSongs.size(); ++i)
            {
                ioSongs[i].idx = static_cast<int>(i);
                if (JsonData::Song* song = ioFile.FindSong(ioSongs[i].name))
                {
                    song->idx = static_cast<int>(i);
                    if (mModel != nullptr)
                        mModel->SetPlaylistSongIndex(ioFile.GetPlaylistKey(), song->name, static_cast<int32_t>(i));
                }
            }
        });
}

bool IPlaylistController::AddSong(const std::string& inPlaylist, const std::string& inSong, std::string& outError,
                                  bool inMakeUnique)
{
    if (const int32_t validity = CheckName(inSong); validity != kNameValid)
    {
        outError = GetNameValidityMessage(GetSongLabel(false), validity);
        return false;
    }
    std::string name = inSong;
    if (SongExists(inPlaylist, inSong))
    {
        if (!inMakeUnique)
        {
            outError = GetNameValidityMessage(GetSongLabel(false), kNameExists);
            return false;
        }
        name = MakeUnique(inSong, inPlaylist);
    }
    return EditPlaylistFile({.mOperation = "AddSong", .mAfter = AfterEdit::kNotifyPlaylist}, inPlaylist, &outError,
                            [&](PlaylistFile& ioFile) { ioFile.AddSong(name, -1); });
}

bool IPlaylistController::RenameSong(const std::string& inPlaylist, const std::string& inOldName,
                                     const std::string& inNewName, std::string& outError)
{
    if (inOldName == inNewName)
        return true;
    if (!SongExists(inPlaylist, inOldName))
        outError = "This song does not exist";
    else if (SongExists(inPlaylist, inNewName))
        outError = "This song already exists";
    else if (const int32_t validity = CheckName(inNewName); validity != kNameValid)
        outError = GetNameValidityMessage(GetSongLabel(false), validity);
    else
        return EditPlaylistFile({.mOperation = "RenameSong", .mAfter = AfterEdit::kNotifyPlaylist}, inPlaylist,
                                &outError, [&](PlaylistFile& ioFile) { ioFile.RenameSong(inOldName, inNewName); });
    return false;
}

bool IPlaylistController::RenamePreset(const std::string& inPlaylist, const std::string& inOldName,
                                       const std::string& inUuid, const std::string& inNewName, std::string& outError)
{
    if (inOldName == inNewName)
        return true;
    if (const int32_t validity = CheckName(inNewName); validity != kNameValid)
    {
        outError = GetNameValidityMessage("Preset", validity);
        return false;
    }
    return EditPlaylistFile({.mOperation = "RenamePreset", .mAfter = AfterEdit::kNotifyPlaylist}, inPlaylist, &outError,
                            [&](PlaylistFile& ioFile)
                            {
                                if (ioFile.RenamePreset(inUuid, inNewName))
                                    return true;
                                outError = "This preset does not exist.";
                                return false;
                            });
}

void IPlaylistController::RemoveSongs(const std::string& inPlaylist, const std::vector<std::string>& inSongs)
{
    EditPlaylistFile({.mOperation = "RemoveSongs", .mSaveRows = true, .mAfter = AfterEdit::kNotifyPlaylist}, inPlaylist,
                     nullptr,
                     [&](PlaylistFile& ioFile)
                     {
                         for (const std::string& song : inSongs)
                             ioFile.RemoveSong(song);
                     });
}

std::vector<std::string> IPlaylistController::AppendPresets(const std::vector<DraggedPreset>& inPresets,
                                                            const std::string& inPlaylist, int /*inPosition*/)
{
    std::vector<std::string> added;
    const bool done = EditPlaylistFile(
        {.mOperation = "AppendPresets", .mSaveRows = true, .mAfter = AfterEdit::kReloadCurrent}, inPlaylist, nullptr,
        [&](PlaylistFile& ioFile)
        {
            for (const DraggedPreset& preset : inPresets)
                if (std::string uuid = ioFile.AddPresetToLastSong(preset.path); !uuid.empty())
                    added.push_back(std::move(uuid));
        });
    // The file that failed does not list them.
    if (!done)
        added.clear();
    return added;
}

void IPlaylistController::RemovePresetRows(const std::set<int>& inRows)
{
    const std::vector<PlaylistPresetEntry> entries = GetEntriesOfRows(inRows);
    std::erase_if(mClipboardRows,
                  [&](const PlaylistRow& inRow)
                  {
                      return !inRow.isSong && !inRow.entry.isEmptySlot &&
                             std::any_of(entries.begin(), entries.end(),
                                         [&](const PlaylistPresetEntry& inEntry)
                                         { return inEntry.uuid == inRow.entry.uuid; });
                  });
    if (mCurrentPlaylist.empty())
        return;
    EditPlaylistFile({.mOperation = "RemovePresetRows", .mSaveRows = true}, mCurrentPlaylist, nullptr,
                     [&](PlaylistFile& ioFile) { ioFile.RemovePresets(entries); });
}

std::vector<PlaylistPresetEntry> IPlaylistController::GetEntriesOfRows(const std::set<int>& inRows) const
{
    std::vector<PlaylistPresetEntry> entries;
    for (int row : inRows)
        // A song row's entry is empty and matches no preset.
        if (row >= 0 && row < static_cast<int>(mRows.size()) && !mRows[static_cast<size_t>(row)].isSong)
            entries.push_back(mRows[static_cast<size_t>(row)].entry);
    return entries;
}

PlaylistSong IPlaylistController::GetSongOfRow(int inRow) const
{
    if (inRow < 0 || inRow >= static_cast<int>(mRows.size()))
        return {};
    for (int row = inRow; row >= 0; --row)
        if (const PlaylistRow& found = mRows[static_cast<size_t>(row)]; found.isSong)
            return {found.songIdx, found.songKey, found.songName, found.songPresets};
    return {};
}

std::vector<PlaylistSong> IPlaylistController::GetSongsOfRows(const std::set<int>& inRows) const
{
    std::vector<PlaylistSong> songs;
    for (int row : inRows)
        if (row >= 0 && row < static_cast<int>(mRows.size()))
        {
            const PlaylistRow& found = mRows[static_cast<size_t>(row)];
            songs.push_back({found.songIdx, found.songKey, found.songName, found.songPresets});
        }
    return songs;
}

void IPlaylistController::CopyRowsToClipboard(const std::set<int>& inRows)
{
    mClipboardPlaylist = mCurrentPlaylist;
    mClipboardRows.clear();
    for (int row : inRows)
        if (row >= 0 && row < static_cast<int>(mRows.size()) && !mRows[static_cast<size_t>(row)].isSong)
            mClipboardRows.push_back(mRows[static_cast<size_t>(row)]);
}

//--- Selection

bool IPlaylistController::SelectPresetByUuid(const std::string& inUuid)
{
    const int row = FindEntryRow(inUuid);
    return row >= 0 && SelectRow(row, true);
}

int IPlaylistController::FindEntryRow(const std::string& inUuid) const
{
    for (size_t row = 0; row < mRows.size(); ++row)
        if (!mRows[row].isSong && mRows[row].entry.uuid == inUuid)
            return static_cast<int>(row);
    return -1;
}

int IPlaylistController::FindSongRow(int inSongIdx) const
{
    for (size_t row = 0; row < mRows.size(); ++row)
        if (mRows[row].isSong && mRows[row].songIdx == inSongIdx)
            return static_cast<int>(row);
    return -1;
}

bool IPlaylistController::SelectPresetInSong(int inSongIdx, int inPresetIdx, bool inSelectOnly)
{
    if (inSongIdx < 0 || inPresetIdx < 0 || inSongIdx >= static_cast<int>(mSongs.size()) ||
        inPresetIdx >= static_cast<int>(mSongs[static_cast<size_t>(inSongIdx)].presets.size()))
        return false;
    const int songRow = FindSongRow(inSongIdx);
    return songRow >= 0 && SelectRow(songRow + inPresetIdx + 1, inSelectOnly);
}

void IPlaylistController::SetSelectedRow(int inRow)
{
    mSelectedRow = inRow;
    ForEachView([&](IView& ioView) { ioView.OnSelectedRowChanged(mSelectedRow); });
    if (mSelectedRow >= 0 && mSelectedRow < static_cast<int>(mRows.size()))
        ForEachView([&](IView& ioView) { ioView.AutoScrollToIndex(mSelectedRow); });
}

void IPlaylistController::SelectFirstRowIfNoCurrentPreset()
{
    const bool current = mCurrentRow >= 0 && mCurrentRow < static_cast<int>(mRows.size()) &&
                         !mRows[static_cast<size_t>(mCurrentRow)].isSong &&
                         mRows[static_cast<size_t>(mCurrentRow)].entry.idx != -1;
    if (current || mRows.empty())
        return;
    SetSelectedRow(mRows.size() >= 2 && mRows[0].isSong ? 1 : 0);
}

bool IPlaylistController::IsSkipped(int inIndex) const
{
    // A song's header loads nothing: stepping passes over it too.
    if (!IsPresetRow(inIndex))
        return true;
    const PlaylistPresetEntry& entry = mRows[static_cast<size_t>(inIndex)].entry;
    return entry.isEmptySlot || !entry.isAvailable;
}

std::string IPlaylistController::GetEntryText(int inIndex) const
{
    return IsPresetRow(inIndex) ? GetPresetDisplayText(mRows[static_cast<size_t>(inIndex)].entry, true) : std::string();
}

PresetDataId IPlaylistController::GetEntryId(int inIndex) const
{
    if (!IsPresetRow(inIndex))
        return {};
    const PlaylistPresetEntry& entry = mRows[static_cast<size_t>(inIndex)].entry;
    PresetDataId id = EntryIdentity(entry);
    id.mName = entry.name;
    id.mType = entry.typeName;
    id.mSubtype = entry.subtypeName;
    return id;
}

void IPlaylistController::NotifyCurrentEntryChanged()
{
    ForEachView([this](IView& ioView) { ioView.OnCurrentRowChanged(mCurrentRow); });
}

bool IPlaylistController::IsPresetRow(int inRow) const
{
    return inRow >= 0 && inRow < static_cast<int>(mRows.size()) && !mRows[static_cast<size_t>(inRow)].isSong;
}

int IPlaylistController::FindOtherSongRow(int inFrom, int inStep, bool inWithPresets) const
{
    const std::string current = GetCurrentSongName();
    for (int row = inFrom; row >= 0 && row < static_cast<int>(mRows.size()); row += inStep)
    {
        const PlaylistRow& found = mRows[static_cast<size_t>(row)];
        if (found.isSong && found.songName != current && !(inWithPresets && found.songPresets.empty()))
            return row;
    }
    return -1;
}

void IPlaylistController::SelectNextSong(bool inToFirstPreset)
{
    if (mRows.empty() || mSongs.empty())
        return;
    const int lastSongRow = FindSongRow(mSongs.back().idx);
    if (lastSongRow >= 0 && mSelectedRow >= lastSongRow)
        return;
    const int row = FindOtherSongRow(mSelectedRow + 1, 1, inToFirstPreset);
    if (!inToFirstPreset)
        SetSelectedRow(row);
    else if (row >= 0 && IsPresetRow(row + 1))
        SetSelectedRow(row + 1);
}

void IPlaylistController::SelectPreviousSong(bool inToFirstPreset)
{
    if (mSelectedRow <= 1)
        return;
    const int row = FindOtherSongRow(std::min(mSelectedRow, static_cast<int>(mRows.size())) - 1, -1, inToFirstPreset);
    if (row < 0 || !inToFirstPreset)
        SetSelectedRow(row);
    else
        SetSelectedRow(IsPresetRow(row + 1) ? row + 1 : row);
}

void IPlaylistController::StepSong(bool inForward)
{
    const int count = static_cast<int>(mSongs.size());
    if (count < 2)
        return;
    const int start = GetSongOfRow(mCurrentRow).idx;
    int index = start;
    for (int steps = 0; steps < count; ++steps)
    {
        index = index < 0 ? (inForward ? 0 : count - 1) : (index + (inForward ? 1 : count - 1)) % count;
        if (index == start)
            return;
        if (mSongs[static_cast<size_t>(index)].presets.empty())
            continue;
        if (const int songRow = FindSongRow(mSongs[static_cast<size_t>(index)].idx); songRow >= 0)
            SelectRow(songRow + 1, false);
        return;
    }
}

std::string IPlaylistController::GetPresetDisplayText(const PlaylistPresetEntry& inEntry, bool inWithNumber) const
{
    const bool marked = mCurrentRow == mSelectedRow;
    const IOutputHWManager* hardware = mPresetManager != nullptr ? mPresetManager->GetHardwareManager() : nullptr;
    const bool withoutMarker = hardware != nullptr && hardware->IsModelWithoutMarker();
    const bool leadingMarker = hardware != nullptr && hardware->IsModelWithLeadingMarker();
    std::string text = leadingMarker && marked ? "*" : "";
    if (inWithNumber)
        text += std::to_string(inEntry.idx + 1) + " ";
    if (marked && !withoutMarker && !leadingMarker)
        text += "*";
    return text + inEntry.name;
}

std::string IPlaylistController::GetSelectedPresetDisplayText(bool inWithNumber) const
{
    if (mSelectedRow < 0 || mSelectedRow >= static_cast<int>(mRows.size()) ||
        mRows[static_cast<size_t>(mSelectedRow)].isSong)
        return {};
    return GetPresetDisplayText(mRows[static_cast<size_t>(mSelectedRow)].entry, inWithNumber);
}

std::string IPlaylistController::GetCurrentSongName() const
{
    if (mSelectedRow == -1)
        return {};
    const int index = GetSongOfRow(mSelectedRow).idx;
    return index >= 0 && index < static_cast<int>(mSongs.size()) ? mSongs[static_cast<size_t>(index)].name
                                                                 : std::string();
}

std::pair<std::string, std::string> IPlaylistController::GetCurrentSongAndPresetNames() const
{
    if (mCurrentRow == -1)
        return {};
    const int index = GetSongOfRow(mCurrentRow).idx;
    if (index < 0 || index >= static_cast<int>(mSongs.size()))
        return {};
    const PlaylistSong& song = mSongs[static_cast<size_t>(index)];
    const PlaylistRow& row = mRows[static_cast<size_t>(mCurrentRow)];
    if (row.isSong || row.entry.idx < 0)
        return {song.name, "No preset"};
    const auto presetIdx = static_cast<size_t>(row.entry.idx);
    return {song.name, presetIdx < song.presets.size() ? song.presets[presetIdx].name : std::string()};
}

//--- PlaylistController

void PlaylistController::SetPlaylist(std::string_view inName)
{
    if (mPresetManager != nullptr)
        mPresetManager->RecordUsageEvent("Playlist", "Set", nlohmann::json(std::string(inName)), 0);
    IPlaylistController::SetPlaylist(inName);
}

void PlaylistController::ReloadPlaylists()
{
    IPlaylistController::ReloadPlaylists();
    mBrowserController->BuildPlaylistsBranch();
}

void PlaylistController::ReturnHardwareToBrowsing()
{
    mBrowserController->ReturnHardwareToBrowsing();
}

bool PlaylistController::PasteCopiedElements(int inAfterRow, const std::string& inPlaylist)
{
    if (mClipboardRows.empty())
        return false;
    const std::string target = inPlaylist.empty() ? mCurrentPlaylist : inPlaylist;
    if (target.empty() || !IsSafePathElement(target) || !PlaylistExists(target))
        return false;
    std::vector<PlaylistRow> rows;
    if (inPlaylist.empty())
        rows = mRows;
    else
    {
        std::vector<PlaylistSong> songs;
        LoadPlaylistRows(target, songs, rows);
    }
    // Checked before anything is copied.
    const size_t position = inAfterRow == -2 ? rows.size() : static_cast<size_t>(std::max(inAfterRow, 0) + 1);
    if (position > rows.size())
        return false;
    return RunFileEdit(
        "PasteCopiedElements", target, nullptr,
        [&]
        {
            // Copies the file could not be rewritten to list are never made.
            if (OpenPlaylistFile(target).RefuseAfterFailedRead())
                return false;

            const std::string playlistFolder = GetLibraryFolder(mModel) + "/" + mInstrumentName + "/" +
                                               std::string(kPlaylistsFolderName) + "/" + target;
            std::vector<PlaylistRow> pasted;
            std::vector<std::string> newSongFolders;
            // Copies the file does not list would join the playlist at the next population, in songs
            // of their own: a paste that stops takes back what it made.
            const auto takeBack = [&]
            {
                for (const PlaylistRow& copy : pasted)
                {
                    mBrowserController->DeletePreset(mModel->GetPresetKeyFromPath(copy.entry.path), copy.entry.path);
                    std::error_code ignored;
                    fs::remove_all(fs::path(copy.entry.path).parent_path(), ignored);
                }
                for (const std::string& folder : newSongFolders)
                {
                    std::error_code ignored;
                    fs::remove(folder, ignored); // only when empty
                }
            };
            for (const PlaylistRow& row : mClipboardRows)
            {
                if (row.entry.isEmptySlot)
                    continue;
                // The copy is named after the entry's own file, never after a name read from it.
                const std::string fileName = fs::path(row.entry.path).filename().string();
                if (!IsSafePathElement(row.entry.songName) || !IsSafePathElement(fileName))
                {
                    VLOG_IN("PasteCopiedElements", kLogCategory, CLog::kError,
                            "[PlaylistController::PasteCopiedElements] Invalid entry : ", row.entry.path);
                    takeBack();
                    return false;
                }
                const std::string uuid = GenerateUuid(kEntryUuidTemplate);
                const std::string songFolder = playlistFolder + "/" + row.entry.songName;
                const std::string destination = songFolder + "/" + uuid + "/" + fileName;
                std::error_code error;
                if (IsEntryClearlyAbsent(songFolder, error))
                    newSongFolders.push_back(songFolder);
                fs::create_directories(fs::path(destination).parent_path(), error);
                if (!error)
                    fs::copy_file(row.entry.path, destination, fs::copy_options::none, error);
                if (error)
                {
                    VLOG_IN("PasteCopiedElements", kLogCategory, CLog::kError,
                            "[PlaylistController::PasteCopiedElements] Failed to copy file : ", row.entry.path, " to ",
                            destination, " : ", error.message());
                    std::error_code ignored;
                    fs::remove(destination, ignored);
                    fs::remove(fs::path(destination).parent_path(), ignored);
                    takeBack();
                    return false;
                }
                PlaylistRow copy = row;
                copy.entry.uuid = uuid;
                copy.entry.path = destination;
                PresetDataId id;
                const bool read = mPresetManager != nullptr ? mPresetManager->ReadPresetId(destination, id, 0)
                                                            : ReadPresetId(destination, id, 0);
                if (read)
                    mBrowserController->StorePresetInDatabase(id, destination, 0, true);
                pasted.push_back(std::move(copy));
            }
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(position), pasted.begin(), pasted.end());
            PlaylistFile file = OpenPlaylistFile(target);
            file.SetSongsFromRows(rows);
            file.Save(true);
            return true;
        });
}

bool PlaylistController::SelectRow(int inRow, bool inSelectOnly)
{
    if (inRow < -1 || inRow >= static_cast<int>(mRows.size()) || mBusy)
        return false;
    mBusy = true;
    if (inRow == -1)
    {
        mCurrentRow = -1;
        mCurrentPresetUuid.clear();
    }
    else if (const PlaylistRow& row = mRows[static_cast<size_t>(inRow)]; !row.isSong)
    {
        const PlaylistPresetEntry entry = row.entry;
        if (inSelectOnly)
        {
            mCurrentRow = inRow;
            mCurrentPresetUuid = entry.uuid;
        }
        else
        {
            // Remembered before the uuid is emptied, so a refused load gives back both.
            const int previousRow = mCurrentRow;
            const std::string previousUuid = mCurrentPresetUuid;
            if (mPresetManager == nullptr || mPresetManager->GetCurrentPart() == 0)
                mCurrentPresetUuid.clear();
            if (mPresetManager != nullptr)
                mPresetManager->BeginPresetChange(false);
            if (!mBrowserController->IsPresetLoadDeferred())
            {
                mCurrentRow = inRow;
                mCurrentPresetUuid = entry.uuid;
            }
            if (!mBrowserController->LoadPresetFromPath(true, 0, entry.path, 2, 0))
            {
                mCurrentRow = previousRow;
                mCurrentPresetUuid = previousUuid;
                mBusy = false;
                return false;
            }
        }
    }
    if (mCurrentRow != -1)
    {
        ForEachView([&](IView& ioView) { ioView.AutoScrollToIndex(mCurrentRow); });
        mSelectedRow = mCurrentRow;
        ForEachView([&](IView& ioView) { ioView.OnSelectedRowChanged(mSelectedRow); });
        ForEachView([&](IView& ioView) { ioView.AutoScrollToIndex(mSelectedRow); });
        if (IOutputHWManager* hardware = mPresetManager != nullptr ? mPresetManager->GetHardwareManager() : nullptr;
            hardware != nullptr && hardware->ShowsPlaylistPosition())
            hardware->ShowPlaylistPosition({GetSelectedPresetDisplayText(true), GetCurrentSongName()});
        ForEachView([&](IView& ioView) { ioView.OnCurrentRowChanged(mCurrentRow); });
        if (mPresetManager != nullptr)
            mPresetManager->SetPlaylistPositionParameter(static_cast<float>(mCurrentRow));
    }
    mBusy = false;
    return true;
}

void PlaylistController::AddPresetsToPlaylist(const std::vector<std::string>& inPresetPaths,
                                              const std::string& inPlaylist)
{
    EditPlaylistFile({.mOperation = "AddPresetsToPlaylist", .mSaveRows = true, .mAfter = AfterEdit::kNotifyPlaylist},
                     inPlaylist, nullptr,
                     [&](PlaylistFile& ioFile)
                     {
                         for (const std::string& path : inPresetPaths)
                             ioFile.AddPresetToLastSong(path);
                     });
}

void PlaylistController::AddPresetToSong(const std::string& inPresetPath, const std::string& inPlaylist,
                                         const std::string& inSong)
{
    AddPresetsToSong({{inPresetPath, -1}}, inPlaylist, inSong);
}

void PlaylistController::AddPresetsToSong(const std::vector<PresetAt>& inPresets, const std::string& inPlaylist,
                                          const std::string& inSong)
{
    EditPlaylistFile({.mOperation = "AddPresetsToSong", .mSaveRows = true, .mAfter = AfterEdit::kNotifyPlaylist},
                     inPlaylist, nullptr,
                     [&](PlaylistFile& ioFile)
                     {
                         for (const PresetAt& preset : inPresets)
                             ioFile.AddPresetToSong(preset.path, inSong, preset.idx);
                     });
}

void PlaylistController::RemovePresetEntries(const std::string& inPlaylist,
                                             const std::vector<PlaylistPresetEntry>& inEntries)
{
    EditPlaylistFile({.mOperation = "RemovePresetEntries", .mSaveRows = true}, inPlaylist, nullptr,
                     [&](PlaylistFile& ioFile) { ioFile.RemovePresets(inEntries); });
}

bool PlaylistController::LoadPresetOfSelectedSong(int inN)
{
    if (inN < 0 || mSelectedSongIndex >= static_cast<int>(mSongs.size()))
        return false;
    if (mSelectedSongIndex == -1)
        mSelectedSongIndex = 0;
    if (mSongs.empty())
        return false;
    const int songRow = FindSongRow(mSongs[static_cast<size_t>(mSelectedSongIndex)].idx);
    if (songRow < 0)
        return false;
    // n counts presets only: every song row met on the way lengthens the walk by one.
    int target = songRow + inN + 1;
    for (int row = songRow + 1; row <= target && row < static_cast<int>(mRows.size()); ++row)
        if (mRows[static_cast<size_t>(row)].isSong)
            ++target;
    if (target >= static_cast<int>(mRows.size()))
        return false;
    SelectRow(target, false);
    return true;
}

void PlaylistController::RemovePlaylistsWithoutFile()
{
    if (mModel == nullptr)
        return;
    struct Found
    {
        std::string key;
        std::string name;
        uint32_t instrument;
    };
    std::vector<Found> playlists;
    mModel->GetDatabase().execute(
        "SELECT key_id, name, instrument_key FROM Playlists_V2",
        [](void* ioFound, int inColumns, char** inTexts, char**)
        {
            if (inColumns >= 3)
                static_cast<std::vector<Found>*>(ioFound)->push_back(
                    {TextColumn(inTexts, 0), TextColumn(inTexts, 1), static_cast<uint32_t>(NumberColumn(inTexts, 2))});
            return 0;
        },
        &playlists);
    const std::string library = GetLibraryFolder(mModel);
    for (const Found& playlist : playlists)
    {
        std::error_code error;
        const std::string folder = library + "/" + GetInstrumentNameFromKey(playlist.instrument, true) + "/" +
                                   std::string(kPlaylistsFolderName) + "/" + playlist.name;
        // A name that is no single path element never had a folder of its own.
        if (!IsSafePathElement(playlist.name) || !fs::is_directory(fs::status(folder, error)) || error)
            mModel->DeletePlaylist(playlist.key);
    }
}

} // namespace Velmora::JuceVelmoraLib
