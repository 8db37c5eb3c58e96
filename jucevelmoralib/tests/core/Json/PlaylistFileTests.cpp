// Playlist files: their JSON form and registration, the names and paths reading refuses, and the
// editing operations keeping disk, database and record in step without touching anything outside the
// playlist's folder.

#include "basictools/CException.h"
#include "basictools/testing/FailingReads.h"
#include "jucevelmoralib/src/core/Json/PlaylistFile.h"
#include "jucevelmoralib/tests/core/LibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
namespace fs = std::filesystem;

namespace {

constexpr const char* kInstrument = "Tessary V2";

class PlaylistFileTest : public LibraryFixture
{
protected:
    PlaylistFileTest()
    {
        mPad = AddPreset("Tessary V2/User/Mine/Pad");
        mLead = AddPreset("Tessary V2/User/Mine/Lead");
    }

    PlaylistFile Open(const std::string& inName)
    {
        return PlaylistFile(inName, kInstrument, &mController, &Model(), true, false);
    }
    std::string PlaylistFolder(const std::string& inName) const { return mLibrary + "/Tessary V2/Playlists/" + inName; }
    std::string JsonPath(const std::string& inName) const { return PlaylistFolder(inName) + "/" + inName + ".json"; }
    Rows PlaylistRows()
    {
        Rows rows = Select("SELECT pi.name, pi.file_path, s.name, pp.idx, pp.uuid FROM Playlist_Presets pp JOIN "
                           "Preset_Id pi ON pi.key_id = pp.preset_key JOIN Playlist_Songs s ON s.key_id = pp.song_key "
                           "ORDER BY s.idx, pp.idx");
        // Each row's whole path, as the model gives it.
        for (auto& row : rows)
            row[1] = Model().FullPresetPath(row[1]);
        return rows;
    }
    // "Gig" with songs A (Pad, Lead) and B (Pad), saved.
    PlaylistFile MakeGig()
    {
        PlaylistFile gig = Open("Gig");
        gig.AddSong("A", -1);
        gig.AddPresetToSong(mPad, "A", -1);
        gig.AddPresetToSong(mLead, "A", -1);
        gig.AddSong("B", -1);
        gig.AddPresetToSong(mPad, "B", -1);
        EXPECT_TRUE(gig.Save(true));
        return gig;
    }
    std::vector<PlaylistRow> RowsOf(const PlaylistFile& inPlaylist)
    {
        std::vector<PlaylistRow> rows;
        for (const auto& song : inPlaylist.mData.songs)
        {
            PlaylistRow songRow;
            songRow.isSong = true;
            songRow.songName = song.name;
            rows.push_back(songRow);
            for (const auto& entry : song.presets)
            {
                PlaylistRow row;
                row.songName = song.name;
                row.entry.idx = entry.idx;
                row.entry.name = entry.name;
                row.entry.path = inPlaylist.GetFullPath(entry.path);
                row.entry.uuid = entry.uuid;
                rows.push_back(row);
            }
        }
        return rows;
    }

    std::string mPad;
    std::string mLead;
};

} // namespace

TEST_F(PlaylistFileTest, ANewPlaylistHoldsConvertedCopiesUnderItsSongsAndIsRegistered)
{
    Open("First").Save(true);
    PlaylistFile live = Open("Live");
    EXPECT_EQ(live.mData.idx, 1) << "after the instrument's one playlist";
    EXPECT_FALSE(fs::exists(JsonPath("Live"))) << "opening writes no file";
    live.AddSong("Intro", -1);
    live.AddPresetToSong(mPad, "Intro", -1);
    ASSERT_TRUE(live.Save(true));

    const auto json = nlohmann::json::parse(ReadText(JsonPath("Live")));
    EXPECT_EQ(json["version"], 2);
    EXPECT_EQ(json["name"], "Live");
    EXPECT_EQ(json["instrument"], "Tessary V2");
    EXPECT_EQ(json["idx"], 1);
    const auto& pad = json["songs"][0]["presets"][0];
    const std::string uuid = pad["uuid"];
    EXPECT_TRUE(std::regex_match(uuid, std::regex("[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}"))) << uuid;
    EXPECT_EQ(pad["path"], "/Tessary V2/Playlists/Live/Intro/" + uuid + "/Pad");
    EXPECT_EQ(pad["name"], "Pad");

    const std::string copy = PlaylistFolder("Live") + "/Intro/" + uuid + "/Pad";
    PresetData read;
    ASSERT_TRUE(ReadPresetFile(copy, read, 0));
    EXPECT_EQ(read.mId.GetPlaylistPreset(), 1);
    EXPECT_EQ(read.mId.mBank, "User");
    EXPECT_EQ(PlaylistRows(), (Rows{{"Pad", copy, "Intro", "0", uuid}}));
    EXPECT_EQ(Select("SELECT name, idx FROM Playlists_V2 ORDER BY idx"), (Rows{{"First", "0"}, {"Live", "1"}}));
    // The browser lists the preset the copy was made from, not the copy; a copy an older version
    // listed is hidden by the next save.
    const auto copyHidden = [&]
    { return Select("SELECT hide_in_browser FROM Preset_Id WHERE file_path = ?", {Stored(copy)}); };
    EXPECT_EQ(copyHidden(), (Rows{{"1"}}));
    Model().GetDatabase().execute("UPDATE Preset_Id SET hide_in_browser = 0");
    ASSERT_TRUE(live.Save(true));
    EXPECT_EQ(copyHidden(), (Rows{{"1"}}));
    EXPECT_EQ(Select("SELECT hide_in_browser FROM Preset_Id WHERE file_path = ?", {Stored(mPad)}), (Rows{{"0"}}))
        << "the original stays listed";

    // Inserting by position: clamped to the end, or first with the others renumbered.
    live.AddPresetToSong(mLead, "Intro", 10);
    live.AddPresetToSong(mLead, "Intro", 0);
    std::vector<std::pair<std::string, int>> order;
    for (const auto& entry : live.mData.songs[0].presets)
        order.emplace_back(entry.name, entry.idx);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{{"Lead", 0}, {"Pad", 1}, {"Lead", 2}}));
    live.AddPresetToSong(mPad, "No such song", 0);
    EXPECT_EQ(live.mData.songs[0].presets.back().name, "Pad") << "to the end of the last song";
    live.AddPresetToSong(mLibrary + "/Tessary V2/User/Mine/Gone", "Intro", -1);
    EXPECT_EQ(live.mData.songs[0].presets.size(), 4u) << "an unreadable preset is not added";
    EXPECT_TRUE(mLog.Contains("Preset " + mLibrary + "/Tessary V2/User/Mine/Gone could not be read"));

    PlaylistFile empty = Open("Empty");
    empty.AddPresetToLastSong(mPad);
    ASSERT_EQ(empty.mData.songs.size(), 1u);
    EXPECT_EQ(empty.mData.songs[0].name, "Song 1");
}

// The preset rows are rebuilt only when every song of the playlist has its row, an empty song too;
// otherwise the old rows and the file stay. Copies are written by the preset manager.
TEST_F(PlaylistFileTest, RowsAreRebuiltOnlyWithEverySongsRowAndCopiesAreWrittenByTheManager)
{
    PlaylistFile gig = MakeGig();
    gig.AddSong("C", -1);
    ASSERT_TRUE(gig.Save(true));
    const Rows rows = PlaylistRows();
    const std::string text = ReadText(JsonPath("Gig"));
    Model().DeletePlaylistSong(gig.GetPlaylistKey(), "C");
    gig.mData.songs[0].presets.pop_back();
    EXPECT_FALSE(gig.UpdateDatabase());
    EXPECT_FALSE(gig.Save(true));
    EXPECT_EQ(PlaylistRows(), rows);
    EXPECT_EQ(ReadText(JsonPath("Gig")), text);

    mPresetManager.mRefuseWrites = true;
    gig.AddPresetToSong(mLead, "B", -1);
    EXPECT_EQ(gig.mData.songs[1].presets.size(), 1u) << "a copy the manager did not write is not added";
    EXPECT_TRUE(mLog.Contains(" could not be written"));
}

// An entry whose name or path would reach outside its place is left out, with the song around a bad
// name; what stays is kept and the file as it was set aside.
TEST_F(PlaylistFileTest, AnOlderFileIsUpgradedAndEntriesWithUnsafeNamesAreLeftOutAndTheFileKeptAside)
{
    Open("First").Save(true);
    WriteText(JsonPath("Old"), R"({"version":1,"name":"Renamed","instrument":"Other","songs":[]})");
    {
        PlaylistFile old = Open("Old");
        EXPECT_EQ(old.mData.idx, 1) << "the instrument's playlist count";
        EXPECT_EQ(old.mData.name, "Old");
        EXPECT_EQ(old.mData.instrument, "Tessary V2");
        ASSERT_TRUE(old.Save(true));
    }
    const auto upgraded = nlohmann::json::parse(ReadText(JsonPath("Old")));
    EXPECT_EQ(upgraded["version"], 2);
    EXPECT_EQ(upgraded["idx"], 1);

    const std::string pad =
        R"({"name":"Pad","uuid":"0000-0000-0000-0000","path":"/Tessary V2/Playlists/Bad/S/0000-0000-0000-0000/Pad","idx":0})";
    const auto file = [&](const std::string& inSong, const std::string& inPreset)
    {
        return R"({"version":2,"name":"Bad","instrument":"Tessary V2","idx":0,"songs":[{"name":")" + inSong +
               R"(","idx":0,"presets":[)" + inPreset + "]}]}";
    };
    const struct
    {
        const char* mName;
        std::string mText;
        JsonReadState mState;
        std::vector<std::string> mLeftOut;
        size_t mSongs;
    } cases[] = {
        {"song ..", file("..", ""), JsonReadState::kInvalid, {}, 0},
        {"song a/b", file("a/b", ""), JsonReadState::kInvalid, {}, 0},
        {"empty song", file("", ""), JsonReadState::kInvalid, {}, 0},
        {"song with a line break", file("a\\nb", ""), JsonReadState::kInvalid, {}, 0},
        {"uuid ..",
         file("S", std::string(pad).replace(pad.find("0000-0000-0000-0000"), 19, "..")),
         JsonReadState::kSalvaged,
         {"the preset \"Pad\" of the song \"S\" (\"uuid\" is not a single path element: ..)"},
         1},
        {"path out of the library",
         file("S", std::string(pad).replace(pad.find("/Tessary V2/Playlists"), 21, "/../../etc")),
         JsonReadState::kSalvaged,
         {"the preset \"Pad\" of the song \"S\" (\"path\" leads outside the library folder: "
          "/../../etc/Bad/S/0000-0000-0000-0000/Pad)"},
         1},
        {"path without its separator",
         file("S", std::string(pad).replace(pad.find("/Tessary"), 1, "")),
         JsonReadState::kSalvaged,
         {"the preset \"Pad\" of the song \"S\" (\"path\" leads outside the library folder: "
          "Tessary V2/Playlists/Bad/S/0000-0000-0000-0000/Pad)"},
         1},
        {"version 2 without idx",
         R"({"version":2,"name":"Bad","instrument":"Tessary V2","songs":[]})",
         JsonReadState::kSalvaged,
         {"\"idx\", which is missing"},
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        fs::remove_all(PlaylistFolder("Bad"));
        WriteText(JsonPath("Bad"), c.mText);
        PlaylistFile bad = Open("Bad");
        EXPECT_EQ(bad.GetReadState(), c.mState);
        EXPECT_EQ(bad.GetLeftOut(), c.mLeftOut);
        ASSERT_EQ(bad.mData.songs.size(), c.mSongs);
        if (c.mSongs > 0)
        {
            EXPECT_EQ(bad.mData.songs[0].name, "S");
            EXPECT_TRUE(bad.mData.songs[0].presets.empty());
        }
        bad.RemoveSong("");
        bad.RemoveSong("..");
        EXPECT_TRUE(fs::exists(JsonPath("Bad"))) << "nothing removed";
        ASSERT_TRUE(bad.Save(true));
        EXPECT_EQ(ReadText(JsonPath("Bad") + ".invalid"), c.mText);
    }
    EXPECT_THROW(Open("../Escape"), Velmora::CException);
    EXPECT_THROW(Open("Gig").AddSong("", -1), Velmora::CException);
}

TEST_F(PlaylistFileTest, RowsMovingAPresetToAnotherSongMoveItsFolderAndItsRow)
{
    PlaylistFile gig = MakeGig();
    const auto leadEntry = gig.mData.songs[0].presets[1];
    const std::string oldPath = gig.GetFullPath(leadEntry.path);
    std::vector<PlaylistRow> rows = RowsOf(gig);
    // A stray preset row before every song, and Lead dragged to the front of B.
    rows.insert(rows.begin(), rows[1]);
    const PlaylistRow lead = rows[3];
    rows.erase(rows.begin() + 3);
    rows.insert(rows.begin() + 4, lead);
    gig.SetSongsFromRows(rows);
    ASSERT_TRUE(gig.Save(true));

    const std::string newPath = PlaylistFolder("Gig") + "/B/" + leadEntry.uuid + "/Lead";
    EXPECT_TRUE(fs::exists(newPath));
    EXPECT_FALSE(fs::exists(fs::path(oldPath).parent_path()));
    const Rows saved = PlaylistRows();
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1], (Rows::value_type{"Lead", newPath, "B", "0", leadEntry.uuid}));
    EXPECT_EQ(saved[2][2], "B");
    EXPECT_EQ(saved[2][3], "1");
    EXPECT_EQ(gig.mData.songs[0].presets.size(), 1u);

    // Song A's folder becomes a link: the rows name the copy through it, and nothing moves or goes.
    const std::string a = PlaylistFolder("Gig") + "/A";
    fs::rename(a, PlaylistFolder("Gig") + "/A real");
    fs::create_directory_symlink("A real", a);
    std::vector<PlaylistRow> linked = RowsOf(gig);
    linked[1].entry.path = a + "/" + linked[1].entry.uuid + "/Pad";
    gig.SetSongsFromRows(linked);
    EXPECT_TRUE(fs::exists(PlaylistFolder("Gig") + "/A real/" + linked[1].entry.uuid + "/Pad"));
    ASSERT_EQ(gig.mData.songs[0].presets.size(), 1u);
    EXPECT_EQ(gig.mData.songs[0].presets[0].uuid, linked[1].entry.uuid);
}

// The expected place of a copy is compared as a text: a copy already in its song's folder stays, also
// when its file has gone from the disk, and its row keeps its path.
TEST_F(PlaylistFileTest, RowsLeaveACopyThatIsWhereItsSongPutsItAlsoWhenItIsMissing)
{
    PlaylistFile gig = MakeGig();
    const auto leadEntry = gig.mData.songs[0].presets[1];
    const std::string leadPath = gig.GetFullPath(leadEntry.path);
    fs::remove(leadPath);
    EXPECT_NO_THROW(gig.SetSongsFromRows(RowsOf(gig)));
    ASSERT_EQ(gig.mData.songs.size(), 2u);
    ASSERT_EQ(gig.mData.songs[0].presets.size(), 2u);
    EXPECT_EQ(gig.mData.songs[0].presets[1].path, leadEntry.path);
    EXPECT_FALSE(fs::exists(leadPath));
    EXPECT_TRUE(fs::exists(fs::path(leadPath).parent_path())) << "the uuid folder stays";
}

TEST_F(PlaylistFileTest, RenamingMovesTheFolderThenTheFileAndEveryPath)
{
    PlaylistFile gig = MakeGig();
    const std::string uuid = gig.mData.songs[1].presets[0].uuid;
    gig.Rename("Tour");
    EXPECT_FALSE(fs::exists(PlaylistFolder("Gig")));
    ASSERT_TRUE(fs::exists(JsonPath("Tour")));
    const auto json = nlohmann::json::parse(ReadText(JsonPath("Tour")));
    EXPECT_EQ(json["name"], "Tour");
    EXPECT_EQ(json["songs"][1]["presets"][0]["path"], "/Tessary V2/Playlists/Tour/B/" + uuid + "/Pad");
    EXPECT_EQ(Select("SELECT name FROM Playlists_V2"), (Rows{{"Tour"}}));
    ASSERT_TRUE(gig.Save(true));
    EXPECT_EQ(PlaylistRows()[2][1], PlaylistFolder("Tour") + "/B/" + uuid + "/Pad");

    gig.RenameSong("B", "Encore");
    EXPECT_TRUE(fs::exists(PlaylistFolder("Tour") + "/Encore/" + uuid + "/Pad"));
    ASSERT_TRUE(gig.Save(true));
    EXPECT_EQ(PlaylistRows()[2][2], "Encore");

    EXPECT_TRUE(gig.RenamePreset(uuid, "Soft Pad"));
    EXPECT_FALSE(gig.RenamePreset(uuid, "../x"));
    EXPECT_TRUE(fs::exists(PlaylistFolder("Tour") + "/Encore/" + uuid + "/Soft Pad"));
    EXPECT_TRUE(gig.UpdateUUID("Encore", uuid, "aaaa-bbbb-cccc-dddd"));
    EXPECT_TRUE(fs::exists(PlaylistFolder("Tour") + "/Encore/aaaa-bbbb-cccc-dddd/Soft Pad"));
    EXPECT_FALSE(gig.UpdateUUID("Encore", "ffff-ffff-ffff-ffff", "1111-1111-1111-1111"));
    EXPECT_TRUE(mLog.Contains("[PlaylistFile::UpdateUUID] Preset not found : ffff-ffff-ffff-ffff"));
    // A folder that cannot be renamed: the error text follows the new folder directly.
    const std::string song = PlaylistFolder("Tour") + "/Encore/";
    fs::create_directories(song + "taken/x");
    EXPECT_FALSE(gig.UpdateUUID("Encore", "aaaa-bbbb-cccc-dddd", "taken"));
    EXPECT_TRUE(mLog.Contains("[PlaylistFile::UpdateUUID] Failed to rename  : " + song + "aaaa-bbbb-cccc-dddd to " +
                              song + "taken" + std::make_error_code(std::errc::directory_not_empty).message()))
        << ::testing::PrintToString(mLog.Messages());
    fs::remove_all(song + "taken");
    ASSERT_TRUE(gig.Save(true));
    EXPECT_EQ(PlaylistRows()[2],
              (Rows::value_type{"Soft Pad", PlaylistFolder("Tour") + "/Encore/aaaa-bbbb-cccc-dddd/Soft Pad", "Encore",
                                "0", "aaaa-bbbb-cccc-dddd"}));
}

// A playlist whose read fails for a moment opens empty, but neither its file, its rows nor its folder
// are rebuilt from that: the next opening shows every song.
TEST_F(PlaylistFileTest, AFailedReadKeepsThePlaylistsFileRowsAndFolder)
{
    MakeGig();
    const std::string before = ReadText(JsonPath("Gig"));
    const Rows rows = PlaylistRows();
    ASSERT_EQ(rows.size(), 3u);
    {
        Velmora::Testing::FailingReads failing(JsonPath("Gig"));
        PlaylistFile gig = Open("Gig");
        EXPECT_EQ(gig.GetReadState(), JsonReadState::kReadFailed);
        EXPECT_TRUE(gig.mData.songs.empty());
        gig.AddSong("C", -1);
        EXPECT_FALSE(gig.Save(true));
        EXPECT_FALSE(gig.Save(false));
        gig.Rename("Tour");
    }
    EXPECT_TRUE(fs::exists(PlaylistFolder("Gig") + "/A"));
    EXPECT_FALSE(fs::exists(PlaylistFolder("Tour")));
    EXPECT_EQ(ReadText(JsonPath("Gig")), before);
    EXPECT_FALSE(fs::exists(JsonPath("Gig") + ".invalid"));
    EXPECT_EQ(PlaylistRows(), rows);

    PlaylistFile gig = Open("Gig");
    ASSERT_EQ(gig.mData.songs.size(), 2u);
    EXPECT_EQ(gig.mData.songs[0].presets.size(), 2u);
    EXPECT_TRUE(gig.Save(true));
    EXPECT_EQ(PlaylistRows(), rows);
}

// Renaming a song or moving copies between songs moves folders that the file names: after a failed
// read the file cannot be rewritten to follow, so nothing moves, and the next read finds every copy.
TEST_F(PlaylistFileTest, AFailedReadMovesNoSongFolderAndNoCopy)
{
    const std::vector<PlaylistRow> rows = RowsOf(MakeGig());
    const std::string before = ReadText(JsonPath("Gig"));
    const Rows presetRows = PlaylistRows();
    const Rows songRows = Select("SELECT name, idx FROM Playlist_Songs ORDER BY idx");
    // Lead dragged from A to the end of B.
    std::vector<PlaylistRow> moved = rows;
    const PlaylistRow lead = moved[2];
    moved.erase(moved.begin() + 2);
    moved.push_back(lead);
    {
        Velmora::Testing::FailingReads failing(JsonPath("Gig"));
        PlaylistFile gig = Open("Gig");
        ASSERT_EQ(gig.GetReadState(), JsonReadState::kReadFailed);
        gig.RenameSong("B", "Encore");
        gig.SetSongsFromRows(moved);
        EXPECT_FALSE(gig.Save(true));
    }
    EXPECT_FALSE(fs::exists(PlaylistFolder("Gig") + "/Encore"));
    EXPECT_TRUE(fs::exists(lead.entry.path));
    EXPECT_FALSE(fs::exists(PlaylistFolder("Gig") + "/B/" + lead.entry.uuid));
    EXPECT_EQ(ReadText(JsonPath("Gig")), before);
    EXPECT_EQ(PlaylistRows(), presetRows);
    EXPECT_EQ(Select("SELECT name, idx FROM Playlist_Songs ORDER BY idx"), songRows);

    PlaylistFile gig = Open("Gig");
    ASSERT_EQ(gig.mData.songs.size(), 2u);
    EXPECT_EQ(gig.mData.songs[0].presets.size(), 2u);
    EXPECT_EQ(gig.mData.songs[1].name, "B");
    EXPECT_TRUE(gig.Save(true));
    EXPECT_EQ(PlaylistRows(), presetRows);
}

// The edits an import or a population makes: after a failed read each would leave a folder, a copy
// or a row the file never lists (a song's row at an index one of its songs holds), or drop copies it
// still lists; none touches disk or rows.
TEST_F(PlaylistFileTest, AFailedReadAddsAndRemovesNothing)
{
    const PlaylistFile made = MakeGig();
    const std::string leadCopy = made.GetFullPath(made.mData.songs[0].presets[1].path);
    // A copy lying in the folder of a song the file may or may not list.
    const std::string found = PlaylistFolder("Gig") + "/C/abcd-0001-0002-0003/Pad";
    fs::create_directories(fs::path(found).parent_path());
    fs::copy_file(mPad, found);
    const auto state = [&]
    {
        std::vector<std::string> lines;
        for (const auto& entry : fs::recursive_directory_iterator(PlaylistFolder("Gig")))
            lines.push_back(entry.path().string() + " " + ReadText(entry.path()));
        std::sort(lines.begin(), lines.end());
        for (const Rows& rows : {PlaylistRows(), Select("SELECT name, idx FROM Playlist_Songs ORDER BY name"),
                                 Select("SELECT name, idx FROM Playlists_V2")})
            for (const auto& row : rows)
            {
                std::string line = "row";
                for (const auto& field : row)
                    line += " | " + field;
                lines.push_back(line);
            }
        return lines;
    };
    const std::vector<std::string> before = state();

    PlaylistPresetEntry lead;
    lead.path = leadCopy;
    lead.uuid = made.mData.songs[0].presets[1].uuid;
    const struct
    {
        const char* what;
        std::function<void(PlaylistFile&)> edit;
    } cases[] = {
        {"add a song", [](auto& gig) { gig.AddSong("C", -1); }},
        {"add a copy to a song", [&](auto& gig) { gig.AddPresetToSong(mLead, "B", -1); }},
        {"add a copy at the end", [&](auto& gig) { EXPECT_EQ(gig.AddPresetToLastSong(mLead), ""); }},
        {"take found copies",
         [&](auto& gig) {
             gig.AddFoundPresetsToSong("C", {{"abcd-0001-0002-0003", found}});
         }},
        {"remove copies", [&](auto& gig) { gig.RemovePresets({lead}); }},
        {"remove everything", [](auto& gig) { gig.RemoveAll(); }},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        {
            Velmora::Testing::FailingReads failing(JsonPath("Gig"));
            PlaylistFile gig = Open("Gig");
            ASSERT_EQ(gig.GetReadState(), JsonReadState::kReadFailed);
            entry.edit(gig);
            EXPECT_FALSE(gig.Save(true));
        }
        EXPECT_EQ(state(), before);
    }
}

TEST_F(PlaylistFileTest, RemovalsStayInsideThePlaylistFolder)
{
    PlaylistFile gig = MakeGig();
    gig.AddSong("C", -1);
    const std::string songB = PlaylistFolder("Gig") + "/B";
    gig.RemoveSong("B");
    EXPECT_FALSE(fs::exists(songB));
    ASSERT_EQ(gig.mData.songs.size(), 2u);
    EXPECT_EQ(gig.mData.songs[1].name, "C");
    EXPECT_EQ(gig.mData.songs[1].idx, 1);
    ASSERT_TRUE(gig.Save(true));
    EXPECT_EQ(PlaylistRows().size(), 2u);
    EXPECT_EQ(Select("SELECT count(*) FROM Playlist_Songs"), (Rows{{"2"}}));

    // A user's own preset named by an entry is neither deleted nor loses its row.
    PlaylistPresetEntry foreign;
    foreign.idx = 0;
    foreign.name = "Pad";
    foreign.path = mPad;
    foreign.uuid = "0000-0000-0000-0000";
    gig.RemovePresets({foreign});
    gig.RemovePresetFile(mLibrary + "/Tessary V2/Playlists/Gig/Gig.json");
    EXPECT_TRUE(fs::exists(mPad));
    EXPECT_TRUE(fs::exists(JsonPath("Gig")));
    EXPECT_FALSE(Model().GetPresetKeyFromPath(mPad).empty());

    // A placeholder touches nothing; a real entry goes with its uuid folder and row.
    const auto first = gig.mData.songs[0].presets[0];
    PlaylistPresetEntry placeholder;
    placeholder.idx = 0;
    placeholder.uuid = first.uuid;
    placeholder.isEmptySlot = true;
    gig.RemovePresets({placeholder});
    EXPECT_TRUE(fs::exists(gig.GetFullPath(first.path)));
    ASSERT_TRUE(gig.Save(true));
    EXPECT_EQ(PlaylistRows().size(), 1u);
    EXPECT_EQ(gig.mData.songs[0].presets[0].idx, 0);

    gig.RemoveAll();
    EXPECT_FALSE(fs::exists(PlaylistFolder("Gig")));
    EXPECT_TRUE(fs::exists(mLibrary + "/Tessary V2/Playlists"));
    EXPECT_TRUE(Select("SELECT key_id FROM Playlists_V2").empty());
    EXPECT_EQ(Select("SELECT count(*) FROM Preset_Id WHERE file_path IN (?, ?)", {Stored(mPad), Stored(mLead)}),
              (Rows{{"2"}}));
    EXPECT_TRUE(fs::exists(mPad) && fs::exists(mLead)) << "the sources stay";
}

TEST_F(PlaylistFileTest, DuplicatesCopyEveryPresetThatCanStillBeReadAndVanishedCopiesAreDropped)
{
    PlaylistFile gig = MakeGig();
    const std::string leadCopy = gig.GetFullPath(gig.mData.songs[0].presets[1].path);
    fs::remove(leadCopy);
    PlaylistFile copy = gig.Duplicate("Gig Copy");
    ASSERT_EQ(copy.mData.songs.size(), 2u);
    EXPECT_EQ(copy.mData.songs[0].presets.size(), 1u) << "the vanished copy is left out";
    EXPECT_NE(copy.mData.songs[0].presets[0].uuid, gig.mData.songs[0].presets[0].uuid);
    ASSERT_TRUE(copy.Save(true));
    EXPECT_TRUE(fs::exists(copy.GetFullPath(copy.mData.songs[1].presets[0].path)));

    ASSERT_TRUE(gig.Save(true));
    EXPECT_TRUE(mLog.Contains("[PlaylistFile::CheckPresets] Couldn't find preset key or file : " + leadCopy));
    EXPECT_EQ(gig.mData.songs[0].presets.size(), 1u);
    EXPECT_EQ(Select("SELECT count(*) FROM Preset_Id WHERE file_path = ?", {Stored(leadCopy)}), (Rows{{"0"}}));
}

// A copy whose file is on disk but that the library has not listed yet (the first start's population
// still running) keeps its entry in the playlist's file; only its row waits for the next rebuild.
TEST_F(PlaylistFileTest, AnEntryTheLibraryHasNotListedYetIsKeptInTheFile)
{
    PlaylistFile gig = MakeGig();
    const std::string leadCopy = gig.GetFullPath(gig.mData.songs[0].presets[1].path);
    ASSERT_TRUE(fs::exists(leadCopy));
    const size_t rowsBefore = PlaylistRows().size();
    ASSERT_EQ(Model().GetDatabase().execute("DELETE FROM Preset_Id WHERE file_path = ?", {Stored(leadCopy)}), 0);

    ASSERT_TRUE(gig.Save(true));
    EXPECT_EQ(gig.mData.songs[0].presets.size(), 2u);
    EXPECT_FALSE(mLog.Contains("Couldn't find preset key or file"));
    EXPECT_EQ(PlaylistRows().size(), rowsBefore - 1) << "every other entry keeps its row";
    const auto json = nlohmann::json::parse(ReadText(JsonPath("Gig")));
    EXPECT_NE(json.dump().find(gig.mData.songs[0].presets[1].uuid), std::string::npos) << "the file still lists it";
}

// Only a clear "not found" means a copy is gone: a song folder that cannot be looked into says
// nothing of it, so the entry, its row and its copy stay.
TEST_F(PlaylistFileTest, ACopyWhoseFolderCannotBeLookedIntoIsKept)
{
    PlaylistFile gig = MakeGig();
    const std::string leadCopy = gig.GetFullPath(gig.mData.songs[0].presets[1].path);
    const std::string before = ReadText(JsonPath("Gig"));
    const Rows rows = PlaylistRows();
    ASSERT_EQ(rows.size(), 3u);

    // A link to itself in place of the copy's folder: every look below it fails (ELOOP).
    const fs::path folder = fs::path(leadCopy).parent_path();
    fs::rename(folder, folder.string() + " away");
    fs::create_directory_symlink(folder.filename(), folder);
    {
        PlaylistFile reopened = Open("Gig");
        ASSERT_TRUE(reopened.Save(true));
        EXPECT_EQ(reopened.mData.songs[0].presets.size(), 2u);
    }
    EXPECT_EQ(ReadText(JsonPath("Gig")), before);
    EXPECT_EQ(PlaylistRows(), rows);
    EXPECT_FALSE(mLog.Contains("Couldn't find preset key or file"));
    EXPECT_TRUE(mLog.Contains("[CheckPresets] [PlaylistFile::CheckPresets] Could not look for " + leadCopy));

    fs::remove(folder);
    fs::rename(folder.string() + " away", folder);
    EXPECT_TRUE(fs::exists(leadCopy));
}
