#pragma once

#include "jucevelmoralib/src/core/Json/PlaylistFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDragSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class PopupsHelper;
class PresetBrowserModel;

// One playlist of the instrument and its display position.
struct PlaylistInfo
{
    std::string name;
    int32_t idx = -1;
    bool operator==(const PlaylistInfo&) const = default;
};

// One song of a playlist as the database holds it, with its presets in order.
struct PlaylistSong
{
    int idx = -1;
    int key = -1;
    std::string name;
    std::vector<PlaylistPresetEntry> presets;
};

// The playlists menu, as the controller drives it.
class IPlaylistsMenu
{
public:
    virtual ~IPlaylistsMenu() = default;
    virtual void Refresh(bool inRebuild) = 0;
    // -1 gives the highlight back to the current playlist.
    virtual void SetHighlightedIndex(int inIndex) = 0;
    virtual void ShowCurrentPlaylist() = 0;
};

// The model of the playlists: the instrument's playlists, the current one as songs and as the flat
// rows the views show, the current and cursor rows, and a clipboard of preset rows. Every change goes
// through a fresh playlist file, saved, with the database kept in step, and is then told to the
// views. Message thread, except RemovePlaylistsWithoutFile (population task).
class IPlaylistController : public BrowserPlaylistSide
{
public:
    static constexpr std::string_view kLogCategory = "playlists";
    static constexpr std::string_view kEntryUuidTemplate = "%%%%-%%%%-%%%%-%%%%";

    class IView
    {
    public:
        virtual ~IView() = default;
        // The current playlist's rows were read again.
        virtual void OnPlaylistUpdated() = 0;
        virtual void OnCurrentRowChanged(int inRow) = 0;
        virtual void AutoScrollToIndex(int inRow) = 0;
        virtual void OnSelectedRowChanged(int inRow) = 0;
    };

    // Throws std::runtime_error without a browser controller.
    IPlaylistController(PresetBrowserModel* inModel, IPresetManager* inPresetManager,
                        PresetBrowserController* inBrowserController, bool inIsLocal);
    ~IPlaylistController() override;
    IPlaylistController(const IPlaylistController&) = delete;
    IPlaylistController& operator=(const IPlaylistController&) = delete;

    virtual std::string GetPlaylistLabel(bool inPlural) const { return inPlural ? "Playlists" : "Playlist"; }
    virtual std::string GetSongLabel(bool inPlural) const { return inPlural ? "Songs" : "Song"; }
    virtual std::string GetPlaylistExtension() const { return ".zplst"; }
    // False for an empty name or a failed query; songs read before a failure stay.
    virtual bool LoadSongs(const std::string& inPlaylist, std::vector<PlaylistSong>& outSongs);
    virtual bool IsFixedLayout() const { return false; }
    virtual std::optional<int> GetFixedSongCount() const { return std::nullopt; }
    virtual std::optional<int> GetFixedPresetCount() const { return std::nullopt; }
    // "3 Songs - Last updated on 07/02/2023 - 18:05"; empty without a current playlist.
    virtual std::string GetCurrentPlaylistInfo();
    virtual bool NotifyPlaylistChanged(const std::string& inPlaylist);
    void ReloadPlaylists() override;
    // The caller's name becomes the unique one when asked.
    virtual bool CreatePlaylist(std::string& ioName, std::string& outError, bool inMakeUnique,
                                const std::vector<DraggedPreset>& inPresets);
    virtual bool DuplicatePlaylist(const std::string& inSource, const std::string& inNewName, std::string& outError);
    // Empty: none.
    virtual void SetPlaylist(std::string_view inName);
    // Moves the playlist of that idx behind the entry at afterPosition (-1: to the front).
    virtual void MovePlaylist(int inIdx, int inAfterPosition);
    virtual void MovePresets(const std::string& inPlaylist, std::vector<PlaylistRow>& ioRows,
                             const std::vector<PlaylistPresetEntry>& inMoved, int inAfterRow);
    virtual void MoveSongs(const std::string& inPlaylist, std::vector<PlaylistSong>& ioSongs,
                           const std::vector<PlaylistSong>& inMoved, int inAfterSong);
    virtual void ReturnHardwareToBrowsing() {}
    // Called on the import's task once an imported playlist file was saved.
    virtual void OnPlaylistImported(const std::string& /*inPlaylist*/) {}
    virtual bool AddSong(const std::string& inPlaylist, const std::string& inSong, std::string& outError,
                         bool inMakeUnique);
    virtual bool RenameSong(const std::string& inPlaylist, const std::string& inOldName, const std::string& inNewName,
                            std::string& outError);
    virtual bool RenamePreset(const std::string& inPlaylist, const std::string& inOldName, const std::string& inUuid,
                              const std::string& inNewName, std::string& outError);
    virtual bool RenamePlaylist(const std::string& inOldName, const std::string& inNewName, std::string& outError);
    virtual bool DeletePlaylist(const std::string& inName);
    virtual void RemoveSongs(const std::string& inPlaylist, const std::vector<std::string>& inSongs);
    // The uuids of the entries added, in order: a preset that could not be copied adds none.
    virtual std::vector<std::string> AppendPresets(const std::vector<DraggedPreset>& inPresets,
                                                   const std::string& inPlaylist, int inPosition);
    // afterRow -2 appends; any other value inserts behind max(afterRow, 0).
    virtual bool PasteCopiedElements(int inAfterRow, const std::string& inPlaylist) = 0;
    virtual void RemovePresetRows(const std::set<int>& inRows);
    // Makes the row current (-1: none), loading its preset unless selectOnly.
    virtual bool SelectRow(int inRow, bool inSelectOnly) = 0;
    // Writes the playlist's folder into an archive whose entries lie below inRootName.
    virtual bool Export(const std::string& inPlaylist, const std::filesystem::path& inArchive,
                        const std::string& inRootName) = 0;
    // Lets a product add entries to a playlist's context menu; this system adds none.
    virtual void AddPlaylistMenuEntries(juce::PopupMenu& /*ioMenu*/, PopupsHelper& /*ioPopups*/,
                                        const std::string& /*inPlaylist*/)
    {
    }
    virtual std::vector<PlaylistPresetEntry> GetSongPresets(const std::string& inPlaylist, int inSongKey);
    // Rows of fourteen columns, in the order of GetSongPresets' query, with the values bound.
    virtual std::vector<PlaylistPresetEntry> QueryPresetEntries(std::string_view inSql,
                                                                const std::vector<SqlValue>& inValues);

    //--- The host state's view of the playlists.
    std::string GetCurrentPlaylistName() const override { return mCurrentPlaylist; }
    std::string GetCurrentEntryUuid() const override { return mCurrentPresetUuid; }
    bool HasPlaylist(const std::string& inName) const override { return PlaylistExists(inName); }
    void OpenPlaylistByName(const std::string& inName) override { SetPlaylist(inName); }
    bool SelectEntry(const std::string& inUuid) override { return SelectPresetByUuid(inUuid); }
    void SelectFirstEntry() override { SelectPresetInSong(0, 0, true); }
    //--- The hardware browsing's view: the playlists in menu order and the menu's highlight.
    std::vector<std::string> GetPlaylistNames() const override;
    void HighlightMenuRow(int inRow) override
    {
        if (mPlaylistsMenu != nullptr)
            mPlaylistsMenu->SetHighlightedIndex(inRow);
    }
    //--- Play mode: the entries are the rows, the highlighted entry is the cursor row and the loaded
    // one the current row.
    // A playlist is opened and current.
    bool IsPlaying() const override { return mPlaylistOpened && !mCurrentPlaylist.empty(); }
    void StopPlaying() override { ExitPlaylists(); }
    int GetEntryCount() const override { return static_cast<int>(mRows.size()); }
    bool IsSongHeader(int inIndex) const override { return !IsPresetRow(inIndex); }
    // A song header, an entry whose preset file is missing, or an empty place.
    bool IsSkipped(int inIndex) const override;
    int GetCurrentEntryIndex() const override { return mSelectedRow; }
    void SetCurrentEntryIndex(int inIndex) override { SetSelectedRow(inIndex); }
    void SelectEntryAt(int inIndex, bool inSelectOnly) override { SelectRow(inIndex, inSelectOnly); }
    void EnsureCurrentEntry() override { SelectFirstRowIfNoCurrentPreset(); }
    std::string GetEntryText(int inIndex) const override;
    PresetDataId GetEntryId(int inIndex) const override;
    int GetLoadedEntryIndex() const override { return mCurrentRow; }
    void SetLoadedEntryIndex(int inIndex) override { SetCurrentRowOnly(inIndex); }
    void NotifyCurrentEntryChanged() override;

    // An empty name and idx -1 (logged) outside the list.
    PlaylistInfo GetPlaylist(int inIndex) const;
    void ExitPlaylists();
    std::string GetNewPlaylistName() const;
    std::string GetNewSongName() const;
    bool PlaylistExists(const std::string& inName) const;
    void AddView(IView* inView);
    void RemoveView(IView* inView);
    void SetPlaylistsMenu(IPlaylistsMenu* inMenu) { mPlaylistsMenu = inMenu; }
    void ReloadCurrentPlaylist();
    void LoadPlaylistRows(const std::string& inPlaylist, std::vector<PlaylistSong>& outSongs,
                          std::vector<PlaylistRow>& outRows);
    PlaylistSong GetSongOfRow(int inRow) const;
    std::vector<PlaylistSong> GetSongsOfRows(const std::set<int>& inRows) const;
    std::vector<PlaylistPresetEntry> GetEntriesOfRows(const std::set<int>& inRows) const;
    void CopyRowsToClipboard(const std::set<int>& inRows);

    //--- Selection and hardware browsing.
    bool SelectPresetByUuid(const std::string& inUuid);
    bool SelectPresetInSong(int inSongIdx, int inPresetIdx, bool inSelectOnly);
    void SelectFirstRowIfNoCurrentPreset();
    void SelectNextSong(bool inToFirstPreset) override;
    void SelectPreviousSong(bool inToFirstPreset) override;
    // Loads the first preset of the next or previous song that has presets, wrapping around.
    void StepSong(bool inForward) override;
    std::string GetPresetDisplayText(const PlaylistPresetEntry& inEntry, bool inWithNumber) const;
    std::string GetSelectedPresetDisplayText(bool inWithNumber) const;
    std::string GetCurrentSongName() const override;
    std::pair<std::string, std::string> GetCurrentSongAndPresetNames() const;

    // The cursor passing over song rows without loading anything (the views' up and down keys).
    void SetCurrentRowOnly(int inRow) noexcept { mCurrentRow = inRow; }
    const std::string& GetCurrentPresetUuid() const noexcept { return mCurrentPresetUuid; }
    PresetBrowserController* GetBrowserController() const noexcept { return mBrowserController; }
    IPresetManager* GetPresetManager() const noexcept { return mPresetManager; }
    bool IsLocal() const noexcept { return mIsLocal; }
    void SetPlaylistOpened(bool inOpened) noexcept { mPlaylistOpened = inOpened; }
    // Calls every registered view, in order; a view may leave during the call.
    void ForEachPlaylistView(const std::function<void(IView&)>& inCall);

    const std::vector<PlaylistInfo>& GetPlaylists() const noexcept { return mPlaylists; }
    const std::vector<PlaylistSong>& GetSongs() const noexcept { return mSongs; }
    const std::vector<PlaylistRow>& GetRows() const noexcept { return mRows; }
    const std::vector<PlaylistRow>& GetClipboardRows() const noexcept { return mClipboardRows; }
    const std::string& GetCurrentPlaylist() const noexcept { return mCurrentPlaylist; }
    int GetCurrentRow() const noexcept { return mCurrentRow; }
    int GetSelectedRow() const noexcept { return mSelectedRow; }
    bool IsPlaylistOpened() const noexcept { return mPlaylistOpened; }
    bool IsBusy() const noexcept { return mBusy; }
    const std::string& GetInstrumentName() const noexcept { return mInstrumentName; }

protected:
    // A fresh file of the named playlist (throws CException for a name that is not one path element).
    PlaylistFile OpenPlaylistFile(const std::string& inName, bool inFixedLayout) const;
    PlaylistFile OpenPlaylistFile(const std::string& inName) const { return OpenPlaylistFile(inName, IsFixedLayout()); }
    void ReloadPlaylistNames();
    // Reads the current playlist's rows again, tells the views, and marks the loaded entry's row
    // current again, found by its uuid; true then. An entry no row holds any more leaves no row current.
    bool ReadCurrentRows();
    // Runs later on the message thread with the menu registered then, if this controller still exists.
    void PostToMenu(void (*inStep)(IPlaylistController&, IPlaylistsMenu&));
    template <class Call> void ForEachView(Call&& inCall);
    // Runs an edit of the playlist's folders and files. A failure it throws (a folder the user may not
    // write, a name taken on disk) ends the edit here, logged, rather than in the click that asked
    // for it: the reason goes to outError when the operation has one, else to the user, and what the
    // views show is read again, as the steps done before it stay done. False then.
    template <class Edit>
    bool RunFileEdit(const char* inOperation, const std::string& inPlaylist, std::string* outError, Edit&& inEdit);
    // "The playlist "X" could not be changed: <reason>." to outError when the operation has one, else
    // to the user.
    void TellNotChanged(const std::string& inPlaylist, const std::string& inReason, std::string* outError);
    // What an edit of one playlist's file tells once the file is saved.
    enum class AfterEdit
    {
        kNothing,        // the caller reads the rows again
        kNotifyPlaylist, // NotifyPlaylistChanged of the playlist
        kReloadCurrent,  // ReloadCurrentPlaylist
    };
    struct PlaylistEdit
    {
        const char* mOperation;
        bool mSaveRows = false; // the Playlist_Presets rows are written before the file
        AfterEdit mAfter = AfterEdit::kNothing;
    };
    // The shape of most edits of one playlist, run through RunFileEdit: opens the file, refuses after
    // a failed read (an error, as a failed save is), edits, saves and tells. An edit that answers a bool stops the save
    // at false.
    template <class Edit>
    bool EditPlaylistFile(const PlaylistEdit& inEdit, const std::string& inPlaylist, std::string* outError,
                          Edit&& inChange);
    // The first "<name> (n)" no playlist has, or, given a playlist, no song of it has.
    std::string MakeUnique(const std::string& inName, const std::string& inPlaylist) const;
    bool SongExists(const std::string& inPlaylist, const std::string& inSong) const;
    int FindSongRow(int inSongIdx) const;
    // The preset row of the entry with this uuid; -1 none.
    int FindEntryRow(const std::string& inUuid) const;
    bool IsPresetRow(int inRow) const;
    // From inFrom in steps of inStep, the first song row of another song than the cursor's; -1 none.
    int FindOtherSongRow(int inFrom, int inStep, bool inWithPresets) const;
    void SetSelectedRow(int inRow);

    PresetBrowserModel* mModel;
    IPresetManager* mPresetManager;
    PresetBrowserController* mBrowserController;
    IPlaylistsMenu* mPlaylistsMenu = nullptr;
    std::vector<IView*> mViews;
    std::vector<PlaylistInfo> mPlaylists;
    std::vector<PlaylistSong> mSongs;
    std::vector<PlaylistRow> mRows;
    std::vector<PlaylistRow> mClipboardRows;
    std::string mClipboardPlaylist;
    int mCurrentRow = -1;
    int mSelectedRow = -1;
    std::string mCurrentPresetUuid;
    std::string mInstrumentKeyText = "13";
    std::string mInstrumentName = "Tessary V2";
    bool mPlaylistOpened = false;
    std::string mCurrentPlaylist;
    bool mIsLocal;
    bool mBusy = false;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// The system's playlist controller.
class PlaylistController : public IPlaylistController
{
public:
    PlaylistController(IPresetManager* inPresetManager, PresetBrowserController* inBrowserController, bool inIsLocal);
    ~PlaylistController() override;

    void SetPlaylist(std::string_view inName) override;
    void ReloadPlaylists() override;
    void ReturnHardwareToBrowsing() override;
    bool PasteCopiedElements(int inAfterRow, const std::string& inPlaylist) override;
    bool SelectRow(int inRow, bool inSelectOnly) override;
    bool Export(const std::string& inPlaylist, const std::filesystem::path& inArchive,
                const std::string& inRootName) override;

    //--- Import of playlist archives.
    // Starts the import on a task of its own and answers at once: false while another import runs.
    // The message thread looks for the task's end every 100 ms; then the playlists are re-read after
    // a success and inDone gets the result there.
    bool Import(const std::filesystem::path& inArchive, std::function<void(bool)> inDone);
    bool IsImporting() const noexcept;
    // The import itself (task thread): unpacks into a temporary folder of its own, removed on every
    // way out, moves the playlist under a name no instrument uses, checks its instrument and files it
    // into the database. Never throws.
    bool ImportInNewThread(const std::string& inArchive);
    // Adds " (n)" until no instrument's playlists folder holds the name.
    void MakeUniquePlaylistName(std::string& ioName) const;
    // One playlist file per converted project, a song per older playlist with the copies found for
    // it; a project that cannot be written is logged and skipped. Any thread.
    void WritePlaylists(const LegacyProjects& inProjects) override;
    // Saves each playlist with its preset rows; one that fails is logged and skipped. Any thread.
    void RegisterPlaylists(const std::vector<std::string>& inNames) override;
    // The copies a population found in this instrument's playlist folders join their songs and each
    // playlist is saved with its rows; other instruments' playlists are theirs to keep. Runs on the
    // message thread: from another thread it is posted there. What the message thread has not saved
    // yet when the controller goes is saved as it goes.
    void AddFoundSongPresets(std::vector<FoundPlaylist> inPlaylists) override;
    // Converts an unpacked older bundle (the folder holding "Playlist"/"plugin.concert.xml") into a
    // playlist named after inName, made unique. The bundle goes on failure; copies made for a failed
    // conversion go too. On the message thread the playlists are re-read here; an import's task
    // leaves that to the import's end.
    bool ImportLegacy(const std::string& inName, const std::string& inFolder);
    // Files the presets and playlists of the instrument's folder into the database.
    bool ProcessPresetsFromImport();

    void AddPresetsToPlaylist(const std::vector<std::string>& inPresetPaths, const std::string& inPlaylist);
    void AddPresetToSong(const std::string& inPresetPath, const std::string& inPlaylist, const std::string& inSong);
    struct PresetAt
    {
        std::string path;
        int idx = -1;
    };
    void AddPresetsToSong(const std::vector<PresetAt>& inPresets, const std::string& inPlaylist,
                          const std::string& inSong);
    void RemovePresetEntries(const std::string& inPlaylist, const std::vector<PlaylistPresetEntry>& inEntries);

    // Selects a song by number for LoadPresetOfSelectedSong.
    void SetSelectedSongIndex(int inIndex) { mSelectedSongIndex = inIndex; }
    int GetSelectedSongIndex() const noexcept { return mSelectedSongIndex; }
    // The browser's song selections by number are this song index.
    int GetCurrentSongIndex() const override { return mSelectedSongIndex; }
    void SetCurrentSongIndex(int inIndex) override { SetSelectedSongIndex(inIndex); }
    // Loads preset n counted from the first preset of the selected song on; true once a load was asked.
    bool LoadPresetOfSelectedSong(int inN);

    // Drops the playlist rows whose folder is gone. Population task.
    void RemovePlaylistsWithoutFile() override;

private:
    class ImportWaiter;

    // The imported playlist's rows, at the end of the playlists.
    void RegisterImportedPlaylist(const std::string& inName);
    // False (logged) when the file could not be written.
    bool WriteLegacyPlaylist(const std::string& inName, const std::vector<LegacyPlaylistInfo>& inSongs);
    // Saves the found playlists waiting in mFound; one that fails is logged and skipped.
    void SaveFoundPlaylists();

    int mSelectedSongIndex = -1;
    // Found by a population's task, until the message thread saves them.
    std::mutex mFoundMutex;
    std::vector<FoundPlaylist> mFound;
    // Last, so a running import task ends before anything else goes.
    std::unique_ptr<ImportWaiter> mImport;
};

} // namespace Velmora::JuceVelmoraLib
