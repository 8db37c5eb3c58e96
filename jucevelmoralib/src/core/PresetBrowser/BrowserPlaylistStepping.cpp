#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

// Each song header starts a song; the entry index of the song's header, -1 past the songs.
int SongHeaderEntry(const BrowserPlaylistSide& inPlaylist, int inSong)
{
    if (inSong < 0)
        return -1;
    int seen = -1;
    for (int index = 0; index < inPlaylist.GetEntryCount(); ++index)
        if (inPlaylist.IsSongHeader(index) && ++seen == inSong)
            return index;
    return -1;
}

} // namespace

bool BrowserPlaylistStepping::IsActive() const
{
    return mSides.GetPlaylists() != nullptr && mSides.GetPlaylists()->IsPlaying();
}

void BrowserPlaylistStepping::HighlightFirstPresetEntryIfNone()
{
    BrowserPlaylistSide& playlist = Playlist();
    if (playlist.GetCurrentEntryIndex() >= 0)
        return;
    for (int index = 0; index < playlist.GetEntryCount(); ++index)
        if (!playlist.IsSongHeader(index))
        {
            playlist.SelectEntryAt(index, true);
            return;
        }
}

int BrowserPlaylistStepping::SongCount() const
{
    const BrowserPlaylistSide& playlist = Playlist();
    int songs = 0;
    for (int index = 0; index < playlist.GetEntryCount(); ++index)
        songs += playlist.IsSongHeader(index) ? 1 : 0;
    return songs;
}

bool BrowserPlaylistStepping::StepEntry(int32_t inDirection, bool inLoad)
{
    BrowserPlaylistSide& playlist = Playlist();
    const int count = playlist.GetEntryCount();
    // Loading steps from the loaded entry, highlighting from the highlighted one.
    const int start = inLoad ? playlist.GetLoadedEntryIndex() : playlist.GetCurrentEntryIndex();
    int passedHeader = -1;
    for (int index = start + inDirection; index >= 0 && index < count; index += inDirection)
    {
        if (!playlist.IsSongHeader(index))
        {
            playlist.SelectEntryAt(index, !inLoad);
            return true;
        }
        passedHeader = index;
    }
    // Loading past the last preset leaves the loaded place on the song header passed over (an empty
    // song at the end, the first song's header at the start), as the playlist's own keys do. Only
    // then: a refused load must give back the preset that is still loaded.
    if (inLoad && passedHeader >= 0)
        playlist.SetLoadedEntryIndex(passedHeader);
    return false;
}

bool BrowserPlaylistStepping::HandleKey(int inKey)
{
    if (!IsActive() || (inKey != kUpArrowKey && inKey != kDownArrowKey))
        return false;
    StepEntry(inKey == kUpArrowKey ? -1 : 1, true);
    return true;
}

BrowseDisplay BrowserPlaylistStepping::Display() const
{
    const BrowserPlaylistSide& playlist = Playlist();
    BrowseDisplay display;
    display.mTitle = playlist.GetCurrentSongName();
    const int current = playlist.GetCurrentEntryIndex();
    if (current >= 0 && current < playlist.GetEntryCount() && !playlist.IsSongHeader(current))
        display.mItem = playlist.GetEntryText(current);
    return display;
}

void BrowserPlaylistStepping::LeavePlayMode()
{
    Playlist().HighlightMenuRow(-1);
    Playlist().StopPlaying();
}

bool BrowserPlaylistStepping::SelectPresetOfCurrentSong(int32_t inIndex)
{
    if (inIndex < 0 || mSides.GetPlaylists() == nullptr || Playlist().GetEntryCount() == 0)
        return false;
    BrowserPlaylistSide& playlist = Playlist();
    if (playlist.GetCurrentSongIndex() == -1)
        playlist.SetCurrentSongIndex(0);
    const int header = SongHeaderEntry(playlist, playlist.GetCurrentSongIndex());
    if (header < 0)
        return false;
    int remaining = inIndex;
    for (int index = header + 1; index < playlist.GetEntryCount(); ++index)
        if (!playlist.IsSongHeader(index) && remaining-- == 0)
        {
            playlist.SelectEntryAt(index, false);
            return true;
        }
    return false;
}

bool BrowserPlaylistStepping::OpenPlaylistAt(int32_t inIndex)
{
    if (mSides.GetPlaylists() == nullptr)
        return false;
    const std::vector<std::string> names = Playlist().GetPlaylistNames();
    if (inIndex < 0 || inIndex >= static_cast<int32_t>(names.size()))
        return false;
    Playlist().OpenPlaylistByName(names[static_cast<size_t>(inIndex)]);
    Playlist().SetCurrentSongIndex(-1);
    return true;
}

bool BrowserPlaylistStepping::SetCurrentSong(int32_t inIndex)
{
    if (mSides.GetPlaylists() == nullptr || inIndex < 0 || inIndex >= SongCount())
        return false;
    Playlist().SetCurrentSongIndex(inIndex);
    return true;
}

void BrowserPlaylistStepping::SelectFromMidi(MidiSelection inKind, int32_t inIndex)
{
    if (!mHolding)
    {
        Apply(inKind, inIndex);
        return;
    }
    // The restored position is no selection of the controller's: it never makes way for one.
    if (mHeld.size() - (HoldsPosition() ? 1 : 0) >= kMostHeldSelections)
        mHeld.erase(
            std::find_if(mHeld.begin(), mHeld.end(), [](const HeldSelection& inHeld) { return !inHeld.mPosition; }));
    mHeld.push_back({inKind, inIndex});
}

void BrowserPlaylistStepping::HoldMidiSelections()
{
    mHolding = true;
    // A position kept while the library could not open is applied once this opening has read the
    // playlists, before anything sent meanwhile.
    if (mPendingPosition && !HoldsPosition())
        mHeld.push_front({MidiSelection::kPlaylist, 0, true});
}

void BrowserPlaylistStepping::ApplyHeldMidiSelections(bool inPlaylistsRead)
{
    mHolding = false;
    mPlaylistsUnread = !inPlaylistsRead;
    std::deque<HeldSelection> held = std::exchange(mHeld, {});
    for (const HeldSelection& selection : held)
    {
        if (!selection.mPosition)
            Apply(selection.mKind, selection.mIndex);
        // Taken first: what applying it calls back may not find it pending.
        else if (inPlaylistsRead && mPendingPosition)
            ApplyPosition(*std::exchange(mPendingPosition, std::nullopt));
    }
}

void BrowserPlaylistStepping::DropHeldPresetSelections()
{
    std::erase_if(mHeld, [](const HeldSelection& inHeld)
                  { return !inHeld.mPosition && inHeld.mKind == MidiSelection::kPreset; });
}

bool BrowserPlaylistStepping::RestorePosition(std::optional<Position> inPosition)
{
    if (mHolding)
    {
        // A later restore has the later word: the earlier position goes, wherever it was kept.
        DropPendingPosition();
        mPendingPosition = std::move(inPosition);
        if (mPendingPosition)
            mHeld.push_back({MidiSelection::kPlaylist, 0, true});
        return mPendingPosition.has_value();
    }
    // Without the playlists nothing can be applied; the position stays for the states saved.
    if (mPlaylistsUnread)
    {
        mPendingPosition = std::move(inPosition);
        return false;
    }
    mPendingPosition.reset();
    return inPosition && ApplyPosition(*inPosition);
}

void BrowserPlaylistStepping::DropPendingPosition()
{
    mPendingPosition.reset();
    std::erase_if(mHeld, [](const HeldSelection& inHeld) { return inHeld.mPosition; });
}

bool BrowserPlaylistStepping::HoldsPosition() const
{
    return std::any_of(mHeld.begin(), mHeld.end(), [](const HeldSelection& inHeld) { return inHeld.mPosition; });
}

bool BrowserPlaylistStepping::ApplyPosition(const Position& inPosition)
{
    BrowserPlaylistSide* playlist = mSides.GetPlaylists();
    if (playlist == nullptr || !playlist->HasPlaylist(inPosition.mPlaylist))
        return false;
    playlist->OpenPlaylistByName(inPosition.mPlaylist);
    if (inPosition.mEntry.empty() || !playlist->SelectEntry(inPosition.mEntry))
        playlist->SelectFirstEntry();
    return true;
}

void BrowserPlaylistStepping::Apply(MidiSelection inKind, int32_t inIndex)
{
    switch (inKind)
    {
    case MidiSelection::kPlaylist:
        OpenPlaylistAt(inIndex);
        return;
    case MidiSelection::kSong:
        SetCurrentSong(inIndex);
        return;
    case MidiSelection::kPreset:
        SelectPresetOfCurrentSong(inIndex);
        return;
    }
}

int32_t BrowserPlaylistStepping::StepPastSkipped(int32_t inDirection)
{
    BrowserPlaylistSide& playlist = Playlist();
    const int count = playlist.GetEntryCount();
    for (int index = playlist.GetCurrentEntryIndex() + inDirection; index >= 0 && index < count; index += inDirection)
    {
        if (!playlist.IsSkipped(index))
        {
            playlist.SelectEntryAt(index, false);
            return -1;
        }
        // A skipped entry passed over still becomes the current one.
        playlist.SetCurrentEntryIndex(index);
    }
    return -1;
}

} // namespace Velmora::JuceVelmoraLib
