#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"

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

FilterInfo BrowserPlaylistStepping::Display() const
{
    const BrowserPlaylistSide& playlist = Playlist();
    FilterInfo display;
    display.mCategory = playlist.GetCurrentSongName();
    const int current = playlist.GetCurrentEntryIndex();
    if (current >= 0 && current < playlist.GetEntryCount() && !playlist.IsSongHeader(current))
        display.mEntry = playlist.GetEntryText(current);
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
    Playlist().SelectPlaylist(names[static_cast<size_t>(inIndex)]);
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
    if (mHeld.size() == kMostHeldSelections)
        mHeld.pop_front();
    mHeld.push_back({inKind, inIndex});
}

void BrowserPlaylistStepping::ApplyHeldMidiSelections()
{
    mHolding = false;
    std::deque<HeldSelection> held = std::exchange(mHeld, {});
    for (const HeldSelection& selection : held)
        Apply(selection.mKind, selection.mIndex);
}

void BrowserPlaylistStepping::DropHeldPresetSelections()
{
    std::erase_if(mHeld, [](const HeldSelection& inHeld) { return inHeld.mKind == MidiSelection::kPreset; });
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
