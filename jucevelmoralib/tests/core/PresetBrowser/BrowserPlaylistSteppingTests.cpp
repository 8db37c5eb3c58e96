// The played playlist's stepping alone, on a playlist side of songs and entries: headers passed
// over (a load past the end keeps the loaded place on the header it passed), skipped entries made
// current on the way, the display, the arrow keys and the MIDI selections.

#include "jucevelmoralib/src/core/PresetBrowser/BrowserPlaylistStepping.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Velmora::JuceVelmoraLib;

namespace {

// "#" starts a song header, "~" a skipped preset entry.
class ScriptedPlaylist : public Testing::NeutralPlaylistSide
{
public:
    explicit ScriptedPlaylist(std::vector<std::string> inEntries) : mEntries(std::move(inEntries)) {}

    bool IsPlaying() const override { return mPlaying; }
    int GetEntryCount() const override { return static_cast<int>(mEntries.size()); }
    bool IsSongHeader(int inIndex) const override { return mEntries[static_cast<size_t>(inIndex)].front() == '#'; }
    // As the playlists' own side has it, a header loads nothing and is passed over too.
    bool IsSkipped(int inIndex) const override
    {
        const char first = mEntries[static_cast<size_t>(inIndex)].front();
        return first == '~' || first == '#';
    }
    int GetCurrentEntryIndex() const override { return mCurrent; }
    void SetCurrentEntryIndex(int inIndex) override { mCurrent = inIndex; }
    int GetLoadedEntryIndex() const override { return mLoaded; }
    void SetLoadedEntryIndex(int inIndex) override { mLoaded = inIndex; }
    void SelectEntryAt(int inIndex, bool inSelectOnly) override
    {
        mCurrent = inIndex;
        if (!inSelectOnly)
        {
            mLoaded = inIndex;
            mLoads.push_back(inIndex);
        }
    }
    std::string GetEntryText(int inIndex) const override { return "entry " + mEntries[static_cast<size_t>(inIndex)]; }
    int GetCurrentSongIndex() const override { return mSong; }
    void SetCurrentSongIndex(int inIndex) override { mSong = inIndex; }
    std::string GetCurrentSongName() const override { return "song " + std::to_string(mSong); }
    std::vector<std::string> GetPlaylistNames() const override { return {"Gig", "Rehearsal"}; }
    bool HasPlaylist(const std::string& inName) const override { return inName == "Gig" || inName == "Rehearsal"; }
    void OpenPlaylistByName(const std::string& inName) override { mOpened = inName; }
    // An entry's UUID is its text here.
    bool SelectEntry(const std::string& inUuid) override
    {
        for (size_t index = 0; index < mEntries.size(); ++index)
            if (mEntries[index] == inUuid)
            {
                mCurrent = static_cast<int>(index);
                return true;
            }
        return false;
    }
    void StopPlaying() override { mPlaying = false; }
    void HighlightMenuRow(int inRow) override { mHighlighted = inRow; }

    std::vector<std::string> mEntries;
    bool mPlaying = true;
    int mCurrent = -1;
    int mLoaded = -1;
    int mSong = -1;
    int mHighlighted = 5;
    std::string mOpened;
    std::vector<int> mLoads;
};

class BrowserPlaylistSteppingOnASide : public ::testing::Test
{
protected:
    ScriptedPlaylist& Give(std::vector<std::string> inEntries)
    {
        auto playlist = std::make_unique<ScriptedPlaylist>(std::move(inEntries));
        ScriptedPlaylist& given = *playlist;
        mSides.SetPlaylists(std::move(playlist), false);
        return given;
    }

    BrowserSides mSides;
    BrowserPlaylistStepping mStepping{mSides};
};

} // namespace

TEST_F(BrowserPlaylistSteppingOnASide, WithoutAPlayingSideNothingSteps)
{
    EXPECT_FALSE(mStepping.IsActive());
    EXPECT_FALSE(mStepping.HandleKey(BrowserPlaylistStepping::kDownArrowKey));
    EXPECT_FALSE(mStepping.SelectPresetOfCurrentSong(0));
    EXPECT_FALSE(mStepping.OpenPlaylistAt(0));
    EXPECT_FALSE(mStepping.SetCurrentSong(0));

    ScriptedPlaylist& playlist = Give({"#A", "a1"});
    playlist.mPlaying = false;
    EXPECT_FALSE(mStepping.IsActive());
    EXPECT_FALSE(mStepping.HandleKey(BrowserPlaylistStepping::kDownArrowKey)) << "outside play mode";
    EXPECT_TRUE(playlist.mLoads.empty());
}

TEST_F(BrowserPlaylistSteppingOnASide, StepsPassOverSongHeadersFromTheLoadedOrTheHighlightedEntry)
{
    ScriptedPlaylist& playlist = Give({"#A", "a1", "#B", "b1", "b2", "#C"});
    ASSERT_TRUE(mStepping.IsActive());
    EXPECT_EQ(mStepping.SongCount(), 3);

    mStepping.HighlightFirstPresetEntryIfNone();
    EXPECT_EQ(playlist.mCurrent, 1);
    EXPECT_TRUE(playlist.mLoads.empty()) << "highlighting loads nothing";
    mStepping.HighlightFirstPresetEntryIfNone();
    EXPECT_EQ(playlist.mCurrent, 1) << "a current entry stays";

    // Highlighting moves from the highlighted entry, and loads nothing.
    EXPECT_TRUE(mStepping.StepEntry(1, false));
    EXPECT_EQ(playlist.mCurrent, 3);
    EXPECT_TRUE(playlist.mLoads.empty());

    // Loading moves from the loaded entry.
    playlist.mLoaded = 3;
    EXPECT_TRUE(mStepping.StepEntry(1, true));
    EXPECT_EQ(playlist.mLoads, (std::vector<int>{4}));
    EXPECT_FALSE(mStepping.StepEntry(1, true)) << "past the last preset";
    EXPECT_EQ(playlist.mLoaded, 5) << "the loaded place goes to the empty song's header passed over";
    EXPECT_EQ(playlist.mLoads.size(), 1u);

    // The arrows load, up going back.
    playlist.mLoaded = 3;
    EXPECT_TRUE(mStepping.HandleKey(BrowserPlaylistStepping::kUpArrowKey));
    EXPECT_EQ(playlist.mLoads.back(), 1);
    EXPECT_FALSE(mStepping.HandleKey('x'));
    EXPECT_FALSE(mStepping.StepEntry(-1, true));
    EXPECT_EQ(playlist.mLoaded, 0) << "the first song's header at the start";
}

TEST_F(BrowserPlaylistSteppingOnASide, SkippedEntriesArePassedButBecomeCurrentOnTheWay)
{
    ScriptedPlaylist& playlist = Give({"#A", "a1", "~a2", "~a3", "a4"});
    playlist.mCurrent = 1;
    EXPECT_EQ(mStepping.StepPastSkipped(1), -1);
    EXPECT_EQ(playlist.mLoads, (std::vector<int>{4}));
    EXPECT_EQ(mStepping.StepPastSkipped(1), -1);
    EXPECT_EQ(playlist.mLoads.size(), 1u) << "nothing after the last entry";

    playlist.mCurrent = 4;
    EXPECT_EQ(mStepping.StepPastSkipped(-1), -1);
    EXPECT_EQ(playlist.mLoads.back(), 1);
    // Every entry passed becomes current, the song's header too, and nothing more is loaded.
    playlist.mEntries[1] = "~a1";
    playlist.mCurrent = 4;
    mStepping.StepPastSkipped(-1);
    EXPECT_EQ(playlist.mCurrent, 0);
    EXPECT_EQ(playlist.mLoads.size(), 2u);
}

TEST_F(BrowserPlaylistSteppingOnASide, TheDisplayShowsTheSongOverThePresetEntryAndPlayModeEndsWithItsHighlight)
{
    ScriptedPlaylist& playlist = Give({"#A", "a1"});
    playlist.mSong = 0;
    struct Case
    {
        int mCurrent;
        const char* mEntry;
    };
    for (const Case c : {Case{1, "entry a1"}, Case{0, ""}, Case{-1, ""}, Case{7, ""}})
    {
        playlist.mCurrent = c.mCurrent;
        const BrowseDisplay display = mStepping.Display();
        EXPECT_EQ(display.mTitle, "song 0");
        EXPECT_EQ(display.mItem, c.mEntry) << c.mCurrent;
    }
    mStepping.LeavePlayMode();
    EXPECT_FALSE(playlist.mPlaying);
    EXPECT_EQ(playlist.mHighlighted, -1);
}

TEST_F(BrowserPlaylistSteppingOnASide, MidiSelectsAPlaylistASongAndAPresetOfTheCurrentSong)
{
    ScriptedPlaylist& playlist = Give({"#A", "a1", "a2", "#B", "b1", "#C"});
    EXPECT_TRUE(mStepping.OpenPlaylistAt(1));
    EXPECT_EQ(playlist.mOpened, "Rehearsal");
    EXPECT_EQ(playlist.mSong, -1);
    EXPECT_FALSE(mStepping.OpenPlaylistAt(2));
    EXPECT_FALSE(mStepping.OpenPlaylistAt(-1));

    // No current song counts as the first.
    EXPECT_TRUE(mStepping.SelectPresetOfCurrentSong(1));
    EXPECT_EQ(playlist.mSong, 0);
    EXPECT_EQ(playlist.mLoads, (std::vector<int>{2}));
    // Counting goes on past the song's end into the next songs' presets.
    EXPECT_TRUE(mStepping.SelectPresetOfCurrentSong(2));
    EXPECT_EQ(playlist.mLoads.back(), 4);
    EXPECT_FALSE(mStepping.SelectPresetOfCurrentSong(3));
    EXPECT_FALSE(mStepping.SelectPresetOfCurrentSong(-1));

    EXPECT_TRUE(mStepping.SetCurrentSong(2));
    EXPECT_EQ(playlist.mSong, 2);
    EXPECT_FALSE(mStepping.SelectPresetOfCurrentSong(0)) << "the last song has no preset";
    EXPECT_FALSE(mStepping.SetCurrentSong(3));
    playlist.mSong = 7;
    EXPECT_FALSE(mStepping.SelectPresetOfCurrentSong(0)) << "a song past the headers";
}

// While the library opens, MIDI's selections are kept and applied in the order they came: a program
// change before a bank select picks from the song current then.
TEST_F(BrowserPlaylistSteppingOnASide, HeldMidiSelectionsAreAppliedInTheirOrderOnceReleased)
{
    using Kind = BrowserPlaylistStepping::MidiSelection;
    ScriptedPlaylist& playlist = Give({"#A", "a1", "a2", "#B", "b1", "#C"});
    mStepping.HoldMidiSelections();
    mStepping.SelectFromMidi(Kind::kPreset, 1);
    mStepping.SelectFromMidi(Kind::kPlaylist, 1);
    mStepping.SelectFromMidi(Kind::kSong, 1);
    mStepping.SelectFromMidi(Kind::kPreset, 0);
    mStepping.SelectFromMidi(Kind::kPreset, 9); // past the entries: refused when applied
    EXPECT_TRUE(playlist.mLoads.empty());
    EXPECT_EQ(playlist.mOpened, "");
    EXPECT_EQ(playlist.mSong, -1);

    mStepping.ApplyHeldMidiSelections();
    EXPECT_FALSE(mStepping.IsHoldingMidiSelections());
    EXPECT_EQ(playlist.mLoads, (std::vector<int>{2, 4})) << "a2 of the first song, then b1";
    EXPECT_EQ(playlist.mOpened, "Rehearsal");
    EXPECT_EQ(playlist.mSong, 1);

    mStepping.SelectFromMidi(Kind::kSong, 2);
    EXPECT_EQ(playlist.mSong, 2) << "once released, at once";
    mStepping.HoldMidiSelections();
    mStepping.ApplyHeldMidiSelections();
    EXPECT_EQ(playlist.mLoads.size(), 2u) << "what was applied is not kept";
}

// A restored state drops the held program changes only: the bank selects kept around them still
// move the playlist position, in their order, and holding goes on until the release.
TEST_F(BrowserPlaylistSteppingOnASide, DroppingHeldPresetSelectionsKeepsThePlaylistAndSongChoices)
{
    using Kind = BrowserPlaylistStepping::MidiSelection;
    ScriptedPlaylist& playlist = Give({"#A", "a1", "a2", "#B", "b1", "b2"});
    mStepping.HoldMidiSelections();
    mStepping.SelectFromMidi(Kind::kPreset, 0);
    mStepping.SelectFromMidi(Kind::kPlaylist, 1);
    mStepping.SelectFromMidi(Kind::kPreset, 1);
    mStepping.SelectFromMidi(Kind::kSong, 1);
    mStepping.DropHeldPresetSelections();
    EXPECT_TRUE(mStepping.IsHoldingMidiSelections());
    mStepping.SelectFromMidi(Kind::kPreset, 1);
    EXPECT_TRUE(playlist.mLoads.empty()) << "still held";

    mStepping.ApplyHeldMidiSelections();
    EXPECT_EQ(playlist.mOpened, "Rehearsal");
    EXPECT_EQ(playlist.mSong, 1);
    EXPECT_EQ(playlist.mLoads, std::vector<int>{5}) << "only the later program change: b2";
}

TEST_F(BrowserPlaylistSteppingOnASide, AFloodOfHeldMidiSelectionsKeepsTheLatest)
{
    using Kind = BrowserPlaylistStepping::MidiSelection;
    ScriptedPlaylist& playlist = Give({"#A", "a1", "#B", "b1", "#C", "c1"});
    mStepping.HoldMidiSelections();
    mStepping.SelectFromMidi(Kind::kPlaylist, 1);
    for (size_t i = 1; i < BrowserPlaylistStepping::kMostHeldSelections; ++i)
        mStepping.SelectFromMidi(Kind::kSong, 0);
    mStepping.SelectFromMidi(Kind::kSong, 2);
    mStepping.ApplyHeldMidiSelections();
    EXPECT_EQ(playlist.mOpened, "") << "the oldest went";
    EXPECT_EQ(playlist.mSong, 2);
}

// A restored position held among the MIDI selections is no selection of the controller's: a flood
// never pushes it out. A library that could not open applies it not, and keeps it for the next
// opening, which applies it before what was sent meanwhile.
TEST_F(BrowserPlaylistSteppingOnASide, AHeldRestoredPositionOutlivesAFloodAndALibraryThatCouldNotOpen)
{
    using Kind = BrowserPlaylistStepping::MidiSelection;
    ScriptedPlaylist& playlist = Give({"#A", "a1", "a2", "#B", "b1"});
    const BrowserPlaylistStepping::Position position{"Rehearsal", "a2"};
    mStepping.HoldMidiSelections();
    mStepping.SelectFromMidi(Kind::kPlaylist, 0);
    EXPECT_TRUE(mStepping.RestorePosition(position));
    for (size_t i = 0; i < BrowserPlaylistStepping::kMostHeldSelections; ++i)
        mStepping.SelectFromMidi(Kind::kSong, 1);
    mStepping.ApplyHeldMidiSelections(false);
    EXPECT_EQ(playlist.mOpened, "") << "the bank select went in the flood; the position is not applied";
    EXPECT_EQ(playlist.mCurrent, -1);
    EXPECT_EQ(mStepping.GetPendingPosition(), position);

    mStepping.HoldMidiSelections();
    mStepping.SelectFromMidi(Kind::kPlaylist, 0);
    mStepping.ApplyHeldMidiSelections(true);
    EXPECT_EQ(playlist.mOpened, "Gig") << "the bank select sent meanwhile comes after it";
    EXPECT_EQ(playlist.mCurrent, 2) << "a2";
    EXPECT_FALSE(mStepping.GetPendingPosition().has_value());
}
