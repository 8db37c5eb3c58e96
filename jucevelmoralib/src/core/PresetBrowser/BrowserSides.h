#pragma once

// The sides other subsystems give the preset browser: the playlists', the tags' and the context
// menus'. A population task reads the playlist side it started with; one replaced meanwhile stays
// alive until the task has ended. Message thread, except the task's use of its playlist side.

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"
#include "jucevelmoralib/src/core/PresetBrowser/ImportLegacyKesh.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

// The playlist side of the browser, as the host's state reads and restores it; the playlists' own
// subsystem gives it.
class BrowserPlaylistSide
{
public:
    virtual ~BrowserPlaylistSide() = default;
    // The current playlist's name and the UUID of its current entry ("": no current entry).
    virtual std::string GetCurrentPlaylistName() const = 0;
    virtual std::string GetCurrentEntryUuid() const = 0;
    virtual bool HasPlaylist(const std::string& inName) const = 0;
    virtual void OpenPlaylistByName(const std::string& inName) = 0;
    // True when the current playlist has an entry of that UUID.
    virtual bool SelectEntry(const std::string& inUuid) = 0;
    virtual void SelectFirstEntry() = 0;
    //--- The population's steps (population task).
    // One playlist file per converted project, a song per older playlist.
    virtual void WritePlaylists(const LegacyProjects& inProjects) = 0;
    // Brings the playlists' preset rows into the database once their copies are filed.
    virtual void RegisterPlaylists(const std::vector<std::string>& inNames) = 0;
    virtual void RemovePlaylistsWithoutFile() = 0;
    // The database opened on the population task: the list of playlists is read again.
    virtual void ReloadPlaylists() = 0;
    // The copies a population found in one instrument's playlist folders, by playlist and song:
    // (the copy's folder name, its full path), their rows written already.
    using FoundCopies = std::vector<std::pair<std::string, std::string>>;
    struct FoundPlaylist
    {
        std::string mInstrument;
        std::string mName;
        std::vector<std::pair<std::string, FoundCopies>> mSongs;
    };
    virtual void AddFoundSongPresets(std::vector<FoundPlaylist> inPlaylists) = 0;
    //--- Play mode, as the browser steps through the entries (message thread); an entry is a song
    // header or a preset.
    virtual bool IsPlaying() const = 0;
    virtual int GetEntryCount() const = 0;
    virtual bool IsSongHeader(int inIndex) const = 0;
    // Entries passed over when stepping.
    virtual bool IsSkipped(int inIndex) const = 0;
    // The highlighted entry; -1 for none.
    virtual int GetCurrentEntryIndex() const = 0;
    virtual void SetCurrentEntryIndex(int inIndex) = 0;
    // Makes the entry current, and loads it unless inSelectOnly; -1 leaves no entry current.
    virtual void SelectEntryAt(int inIndex, bool inSelectOnly) = 0;
    virtual void EnsureCurrentEntry() = 0;
    // The entry's numbered display text; empty for a song header.
    virtual std::string GetEntryText(int inIndex) const = 0;
    // The identity built from the entry.
    virtual PresetDataId GetEntryId(int inIndex) const = 0;
    virtual std::vector<std::string> GetPlaylistNames() const = 0;
    // The entry loaded last; -1 for none.
    virtual int GetLoadedEntryIndex() const { return GetCurrentEntryIndex(); }
    // Moves the loaded entry without loading anything: a song header the stepping passed over.
    virtual void SetLoadedEntryIndex(int inIndex) { SetCurrentEntryIndex(inIndex); }
    // The playlist's views hear that the current entry changed.
    virtual void NotifyCurrentEntryChanged() = 0;
    //--- Songs: each song header entry starts one, in order.
    // -1 for none.
    virtual int GetCurrentSongIndex() const = 0;
    virtual void SetCurrentSongIndex(int inIndex) = 0;
    virtual std::string GetCurrentSongName() const = 0;
    // The cursor goes to the next or previous song, on its header or its first preset.
    virtual void SelectNextSong(bool inToFirstPreset) = 0;
    virtual void SelectPreviousSong(bool inToFirstPreset) = 0;
    // Loads the first preset of the next or previous song that has presets.
    virtual void StepSong(bool inForward) = 0;
    // Play mode ends: the playing flag goes and the playlists menu is refreshed later on the
    // message thread.
    virtual void StopPlaying() = 0;
    // The playlists menu's highlighted row; -1 for none.
    virtual void HighlightMenuRow(int inRow) = 0;
};

// The tags side of the browser: the tag list's model, which the tags' own subsystem gives.
class BrowserTagsSide
{
public:
    virtual ~BrowserTagsSide() = default;
    virtual const std::string& GetCurrentTag() const noexcept = 0;
    // Hardware browsing makes a tag current; the tags' subsystem tells its listeners.
    virtual void SetCurrentTag(const std::string& inName) = 0;
    // A moved preset keeps its place in the tag's file.
    virtual void MovePresetInTag(const std::string& inOldPath, const std::string& inNewPath,
                                 const std::string& inTag) = 0;
    // Presets moved together (old path, new path), in one change of the tag's file: a change drops
    // the entries whose files are gone, such as those of presets still to be moved.
    virtual void MovePresetsInTag(const std::vector<std::pair<std::string, std::string>>& inMoves,
                                  const std::string& inTag)
    {
        for (const auto& [oldPath, newPath] : inMoves)
            MovePresetInTag(oldPath, newPath, inTag);
    }
    // The tag of that name is highlighted in the tags menu; "" highlights none.
    virtual void HighlightTag(const std::string& inName) = 0;
    // The tag list is read again from the database once the population has finished.
    virtual void Reload() = 0;
    // The tag views show the tags' states again.
    virtual void RefreshViews() = 0;
};

// What the context menus of the browser's views ask the controller to add: menus are GUI
// objects, so the views' library gives this side (installed on first use); a product may
// install its own. None until then.
class BrowserContextMenuSide
{
public:
    virtual ~BrowserContextMenuSide() = default;
};

class BrowserSides
{
public:
    BrowserSides() = default;
    BrowserSides(const BrowserSides&) = delete;
    BrowserSides& operator=(const BrowserSides&) = delete;

    // None until a playlist side is given.
    BrowserPlaylistSide* GetPlaylists() const noexcept { return mPlaylistController.get(); }
    // With inTaskMayUseIt the side replaced stays alive until EndTask: a task may still hold it.
    void SetPlaylists(std::unique_ptr<BrowserPlaylistSide> inSide, bool inTaskMayUseIt);
    // A population task starts on the current playlist side.
    void BeginTask() noexcept { mTaskPlaylists = mPlaylistController.get(); }
    // The task has ended: the sides replaced while it ran go.
    void EndTask();
    // The playlist side a population uses: the task's own while one runs.
    BrowserPlaylistSide* GetPopulationPlaylists() const noexcept
    {
        return mTaskPlaylists != nullptr ? mTaskPlaylists : mPlaylistController.get();
    }

    // None until a tags side is given; it goes before the playlist side.
    BrowserTagsSide* GetTags() const noexcept { return mTagsController.get(); }
    void SetTags(std::unique_ptr<BrowserTagsSide> inTags) { mTagsController = std::move(inTags); }
    BrowserContextMenuSide* GetContextMenu() const noexcept { return mContextMenu.get(); }
    void SetContextMenu(std::unique_ptr<BrowserContextMenuSide> inSide) { mContextMenu = std::move(inSide); }

    // The owner's end: the task's sides, then the tags side, then the playlist side go.
    void Release();

private:
    std::unique_ptr<BrowserPlaylistSide> mPlaylistController;
    // The playlist side the running task was started with, and those replaced since.
    BrowserPlaylistSide* mTaskPlaylists = nullptr;
    std::vector<std::unique_ptr<BrowserPlaylistSide>> mRetiredPlaylists;
    // Declared after the playlist side, so it goes first.
    std::unique_ptr<BrowserTagsSide> mTagsController;
    std::unique_ptr<BrowserContextMenuSide> mContextMenu;
};

} // namespace Velmora::JuceVelmoraLib
