#pragma once

// Stepping through the played playlist: the next or previous preset entry (song headers passed
// over, or the skipped entries), what the hardware's screen shows of where it stands, play mode's
// end, the arrow keys, and the MIDI selections of a playlist, a song and a preset of the current
// song, kept in their order while the library cannot answer them yet. It works on the current
// playlist side of the browser's sides. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/BrowseDisplay.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserSides.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace Velmora::JuceVelmoraLib {

class BrowserPlaylistStepping
{
public:
    explicit BrowserPlaylistStepping(const BrowserSides& inSides) noexcept : mSides(inSides) {}
    BrowserPlaylistStepping(const BrowserPlaylistStepping&) = delete;
    BrowserPlaylistStepping& operator=(const BrowserPlaylistStepping&) = delete;

    // A playlist side is given and plays.
    bool IsActive() const;

    //--- While a playlist side is given.
    // Moves to the next preset entry that way, from the loaded entry when loading it, else from the
    // current one; false at the end.
    bool StepEntry(int32_t inDirection, bool inLoad);
    // Loads the next entry that way that is not skipped, the skipped ones passed becoming current; -1.
    int32_t StepPastSkipped(int32_t inDirection);
    // The current song's name over the current entry's text.
    BrowseDisplay Display() const;
    // The playing flag goes, with the playlists menu's highlight.
    void LeavePlayMode();
    // Without a current entry the first preset entry becomes current, loading nothing.
    void HighlightFirstPresetEntryIfNone();
    // Each song header starts a song.
    int SongCount() const;

    //--- Nothing without a playlist side.
    // The up and down arrows step the played playlist; false for any other key or outside play mode.
    bool HandleKey(int inKey);
    // Loads the preset n places after the current song's header, counting preset entries only (no
    // current song counts as the first); false for a negative n or past the entries.
    bool SelectPresetOfCurrentSong(int32_t inIndex);
    // Opens the playlist of that position with no song current; false outside the playlists.
    bool OpenPlaylistAt(int32_t inIndex);
    // False outside the songs.
    bool SetCurrentSong(int32_t inIndex);

    //--- MIDI's selections: bank select MSB a playlist, LSB a song, program change a preset.
    enum class MidiSelection
    {
        kPlaylist,
        kSong,
        kPreset,
    };
    // Applied at once, or kept while held.
    void SelectFromMidi(MidiSelection inKind, int32_t inIndex);
    // The library opens on a task and the playlist side knows no playlist until it has: what a
    // project sends as it opens is kept, in order, rather than refused.
    void HoldMidiSelections();
    // The kept selections are applied in their order, and later ones at once. Without the playlists
    // read (a library that could not open) a restored position is kept, not applied.
    void ApplyHeldMidiSelections(bool inPlaylistsRead = true);
    // A host's state restore has the later word on the sound: the preset selections kept before it
    // go, the playlist and song choices (which load nothing) stay, and holding goes on.
    void DropHeldPresetSelections();
    bool IsHoldingMidiSelections() const noexcept { return mHolding; }

    //--- A host state's playlist position: the playlist's name and its entry's UUID ("": the
    // playlist's first entry).
    struct Position
    {
        std::string mPlaylist;
        std::string mEntry;
        bool operator==(const Position&) const = default;
    };
    // Applied at once when the playlists can answer; while held it takes its place among the kept
    // selections, in place of a position restored before it. None: the state had no position, and
    // one pending goes. True when applied now or once the playlists are read.
    bool RestorePosition(std::optional<Position> inPosition);
    // The restored position not applied yet; a state saved meanwhile holds it.
    const std::optional<Position>& GetPendingPosition() const noexcept { return mPendingPosition; }
    // A choice of the user's since the restore: the pending position goes.
    void DropPendingPosition();
    // A controller that keeps sending while a slow library opens: only the latest are kept.
    static constexpr size_t kMostHeldSelections = 64;

    static constexpr int kUpArrowKey = 0xF700;
    static constexpr int kDownArrowKey = 0xF701;

private:
    BrowserPlaylistSide& Playlist() const { return *mSides.GetPlaylists(); }
    void Apply(MidiSelection inKind, int32_t inIndex);
    bool ApplyPosition(const Position& inPosition);
    bool HoldsPosition() const;

    struct HeldSelection
    {
        MidiSelection mKind;
        int32_t mIndex;
        // The pending restored position's place among the selections instead.
        bool mPosition = false;
    };

    const BrowserSides& mSides;
    bool mHolding = false;
    // The library could not open: restored positions are kept until it has.
    bool mPlaylistsUnread = false;
    std::deque<HeldSelection> mHeld;
    std::optional<Position> mPendingPosition;
};

} // namespace Velmora::JuceVelmoraLib
