// The playlist controller: naming, ordering and deleting playlists with their files and rows in step,
// song and preset editing told to the views, the clipboard, and the selection of rows with the preset
// load, the hardware texts and the re-entry guard.

#include "basictools/InputLimits.h"
#include "basictools/testing/FailingReads.h"
#include "basictools/testing/PermissionOverride.h"
#include "basictools/testing/ResourcesFolderScope.h"
#include "jucevelmoralib/src/presets/UserPresets/PlaylistController.h"
#include "jucevelmoralib/tests/MessageLoopSupport.h"
#include "jucevelmoralib/tests/core/LegacyProjectSupport.h"
#include "jucevelmoralib/tests/core/LibraryFixture.h"
#include "jucevelmoralib/tests/core/support/HardwareManagerFakes.h"
#include "ziptool/tests/ZipArchiveWriter.h"

#include <juce_events/juce_events.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
namespace fs = std::filesystem;
using Velmora::Testing::RunPostedMessages;

namespace {

// Runs the message loop until the condition holds, for at most 30 seconds.
bool RunMessagesUntil(const std::function<bool()>& inDone)
{
    return Velmora::Testing::PumpUntil(inDone, std::chrono::seconds(30));
}

class RecordingView : public IPlaylistController::IView
{
public:
    void OnPlaylistUpdated() override { mCalls.push_back("updated"); }
    void OnCurrentRowChanged(int inRow) override { mCalls.push_back("current " + std::to_string(inRow)); }
    void AutoScrollToIndex(int inRow) override { mCalls.push_back("scroll " + std::to_string(inRow)); }
    void OnSelectedRowChanged(int inRow) override { mCalls.push_back("selected " + std::to_string(inRow)); }
    std::vector<std::string> mCalls;
};

class RecordingMenu : public IPlaylistsMenu
{
public:
    void Refresh(bool inRebuild) override { mCalls.push_back(inRebuild ? "rebuild" : "refresh"); }
    void SetHighlightedIndex(int inIndex) override { mCalls.push_back("highlight " + std::to_string(inIndex)); }
    void ShowCurrentPlaylist() override { mCalls.push_back("show"); }
    std::vector<std::string> mCalls;
};

class FakeHardware : public NeutralHardwareManager
{
public:
    bool ShowsPlaylistPosition() const override { return true; }
    void ShowPlaylistPosition(const PlaylistPosition& inPosition) override { mShown.push_back(inPosition); }
    bool IsModelWithoutMarker() const override { return mWithoutMarker; }
    bool IsModelWithLeadingMarker() const override { return mLeadingMarker; }
    std::vector<PlaylistPosition> mShown;
    bool mWithoutMarker = false;
    bool mLeadingMarker = false;
};

class PlaylistControllerTest : public LibraryFixture
{
protected:
    PlaylistControllerTest()
    {
        juce::MessageManager::getInstance();
        mPad = AddPreset("Tessary V2/User/Mine/Pad");
        mLead = AddPreset("Tessary V2/User/Mine/Lead");
        mBass = AddPreset("Tessary V2/User/Mine/Bass");
        mPlaylists = std::make_unique<PlaylistController>(&mPresetManager, &mController, true);
        mPlaylists->AddView(&mView);
    }
    ~PlaylistControllerTest() override
    {
        mPlaylists.reset();
        RunPostedMessages();
    }

    std::string Folder(const std::string& inName) const { return mLibrary + "/Tessary V2/Playlists/" + inName; }
    nlohmann::json Json(const std::string& inName) const
    {
        return nlohmann::json::parse(ReadText(Folder(inName) + "/" + inName + ".json"));
    }
    bool Create(std::string inName, const std::vector<std::string>& inPresets = {})
    {
        std::vector<DraggedPreset> dragged;
        for (const auto& path : inPresets)
            dragged.push_back({path, {}});
        std::string error;
        return mPlaylists->CreatePlaylist(inName, error, false, dragged);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& info : mPlaylists->GetPlaylists())
            names.push_back(info.name + " " + std::to_string(info.idx));
        return names;
    }
    // The rows as "[Song]" and "preset" texts.
    std::vector<std::string> RowTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& row : mPlaylists->GetRows())
            texts.push_back(row.isSong ? "[" + row.songName + "]" : row.entry.name);
        return texts;
    }
    // "Gig": song A with Pad and Lead, song B with Bass; current.
    void MakeGig()
    {
        ASSERT_TRUE(Create("Gig", {mPad, mLead}));
        std::string error;
        ASSERT_TRUE(mPlaylists->AddSong("Gig", "B", error, false)) << error;
        mPlaylists->AddPresetToSong(mBass, "Gig", "B");
        ASSERT_TRUE(mPlaylists->RenameSong("Gig", "Song 1", "A", error)) << error;
        mPlaylists->SetPlaylist("Gig");
        ASSERT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead", "[B]", "Bass"}));
    }

    RecordingView mView;
    std::unique_ptr<PlaylistController> mPlaylists;
    std::string mPad;
    std::string mLead;
    std::string mBass;
};

} // namespace

TEST_F(PlaylistControllerTest, NewNamesAreCheckedAndMadeUniqueWhenAsked)
{
    EXPECT_THROW(PlaylistController(&mPresetManager, nullptr, true), std::runtime_error);
    EXPECT_EQ(mPlaylists->GetNewPlaylistName(), "Playlist 1");
    ASSERT_TRUE(Create("Live"));
    ASSERT_TRUE(Create("Live (1)"));
    std::string name = "Live";
    std::string error;
    ASSERT_TRUE(mPlaylists->CreatePlaylist(name, error, true, {}));
    EXPECT_EQ(name, "Live (2)");
    EXPECT_TRUE(fs::exists(Folder("Live (2)") + "/Live (2).json"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Live 0", "Live (1) 1", "Live (2) 2"}));
    EXPECT_GE(mController.mPlaylistsFilterUpdates, 3);

    name = "Live";
    EXPECT_FALSE(mPlaylists->CreatePlaylist(name, error, false, {}));
    EXPECT_EQ(error, "This Playlist already exists.");

    // Names that are no single path element never reach the file system.
    for (const char* bad : {"", " Live", "a/b", "..", "a\\b", "a\nb"})
    {
        SCOPED_TRACE(bad);
        name = bad;
        error.clear();
        EXPECT_FALSE(mPlaylists->CreatePlaylist(name, error, true, {}));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(mPlaylists->AddSong("Live", bad, error, true));
        EXPECT_FALSE(mPlaylists->RenamePlaylist("Live", bad, error));
    }
    EXPECT_EQ(mPlaylists->GetPlaylists().size(), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(mLibrary + "/Tessary V2/Playlists"), fs::directory_iterator()), 3);

    ASSERT_TRUE(mPlaylists->AddSong("Live", "Verse", error, false));
    ASSERT_TRUE(mPlaylists->AddSong("Live", "Verse (1)", error, false));
    ASSERT_TRUE(mPlaylists->AddSong("Live", "Verse", error, true));
    EXPECT_FALSE(mPlaylists->AddSong("Live", "Verse", error, false));
    EXPECT_EQ(error, "This Song already exists.");
    std::vector<std::string> songs;
    const nlohmann::json live = Json("Live");
    for (const auto& song : live["songs"])
        songs.push_back(song["name"]);
    EXPECT_EQ(songs, (std::vector<std::string>{"Verse", "Verse (1)", "Verse (2)"}));

    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("Live", "Live", error));
    EXPECT_EQ(error, "You must select a different name");
    EXPECT_FALSE(mPlaylists->DuplicatePlaylist("Gone", "Copy", error));
    EXPECT_EQ(error, "This playlist you try to duplicate does not exist");
    EXPECT_FALSE(mPlaylists->RenameSong("Live", "Verse", "Verse (1)", error));
    EXPECT_EQ(error, "This song already exists");
    EXPECT_TRUE(mPlaylists->RenameSong("Live", "Gone", "Gone", error)) << "equal names change nothing";
}

// Converted playlists are written with the copies found for their songs, each announced once; a
// playlist without any preset gets no song.
TEST_F(PlaylistControllerTest, WrittenPlaylistsTakeTheirCopiesAndAreAnnouncedOnce)
{
    CLog::GetInstance().SetCategoryLevel("playlists", CLog::kDebug);
    const std::string uuid = "abcd-0001-0002-0003";
    const std::string copy = Folder("Set") + "/Verse/" + uuid + "/Pad";
    fs::create_directories(fs::path(copy).parent_path());
    fs::copy_file(mPad, copy);
    mPlaylists->WritePlaylists(
        {{"Set", {{0, "Verse", "", {{0, copy, "Pad", uuid}}}}}, {"Empty", {{0, "Intro", "", {}}}}});

    const nlohmann::json set = Json("Set");
    ASSERT_EQ(set["songs"].size(), 1u);
    EXPECT_EQ(set["songs"][0]["presets"][0]["path"], "/Tessary V2/Playlists/Set/Verse/" + uuid + "/Pad");
    EXPECT_TRUE(Json("Empty")["songs"].empty());
    const auto lines = mLog.Messages();
    for (const std::string name : {"Set", "Empty"})
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& inLine) { return inLine.ends_with("Saving playlist " + name); }),
                  1)
            << name;
}

TEST_F(PlaylistControllerTest, MovingAPlaylistRenumbersTheListFilesAndRows)
{
    const struct
    {
        int mIdx;
        int mAfter;
        std::vector<std::string> mOrder;
    } cases[] = {
        {0, 2, {"B", "C", "A", "D"}},  {3, 1, {"A", "B", "D", "C"}},
        {2, -1, {"C", "A", "B", "D"}}, {1, 4, {"A", "B", "C", "D"}}, // invalid: nothing changes
        {1, -2, {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mIdx) + " after " + std::to_string(c.mAfter));
        for (const auto& info : std::vector<PlaylistInfo>(mPlaylists->GetPlaylists()))
            ASSERT_TRUE(mPlaylists->DeletePlaylist(info.name));
        for (const char* name : {"A", "B", "C", "D"})
            ASSERT_TRUE(Create(name));
        mPlaylists->MovePlaylist(c.mIdx, c.mAfter);
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.mOrder.size(); ++i)
        {
            expected.push_back(c.mOrder[i] + " " + std::to_string(i));
            EXPECT_EQ(Json(c.mOrder[i])["idx"], i) << c.mOrder[i];
        }
        EXPECT_EQ(Names(), expected);
        Rows rows;
        for (size_t i = 0; i < c.mOrder.size(); ++i)
            rows.push_back({c.mOrder[i], std::to_string(i)});
        EXPECT_EQ(Select("SELECT name, idx FROM Playlists_V2 ORDER BY idx"), rows);
    }
    EXPECT_TRUE(mLog.Contains("Trying to move playlist to invalid index 4"));
}

TEST_F(PlaylistControllerTest, DeletingRenamingAndDuplicatingKeepTheCurrentPlaylistAndTheIndexes)
{
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(Create(name, {mPad}));
    std::string error;
    mPlaylists->SetPlaylist("B");
    ASSERT_TRUE(mPlaylists->DeletePlaylist("B"));
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "");
    EXPECT_TRUE(mPlaylists->GetRows().empty());
    EXPECT_FALSE(fs::exists(Folder("B")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"A 0", "C 1"}));
    EXPECT_EQ(Json("C")["idx"], 1);
    EXPECT_EQ(Select("SELECT idx FROM Playlists_V2 WHERE name = 'C'"), (Rows{{"1"}}));
    EXPECT_FALSE(mPlaylists->DeletePlaylist("B"));
    EXPECT_TRUE(mLog.Contains("The playlist B does not exist"));

    mPlaylists->SetPlaylist("C");
    ASSERT_TRUE(mPlaylists->RenamePlaylist("C", "Encore", error)) << error;
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Encore");
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[Song 1]", "Pad"}));
    EXPECT_FALSE(fs::exists(Folder("C")));
    EXPECT_FALSE(mPlaylists->RenamePlaylist("Encore", "A", error));
    EXPECT_EQ(error, "This playlist already exists");

    ASSERT_TRUE(mPlaylists->DuplicatePlaylist("Encore", "Copy", error)) << error;
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Copy");
    ASSERT_EQ(mPlaylists->GetRows().size(), 2u);
    const std::string copyUuid = mPlaylists->GetRows()[1].entry.uuid;
    EXPECT_NE(copyUuid, Json("Encore")["songs"][0]["presets"][0]["uuid"]);
    EXPECT_TRUE(fs::exists(Folder("Copy") + "/Song 1/" + copyUuid + "/Pad"));

    // A folder gone behind the database's back loses its row at the next population.
    fs::remove_all(Folder("A"));
    mPlaylists->RemovePlaylistsWithoutFile();
    EXPECT_EQ(Select("SELECT name FROM Playlists_V2 ORDER BY name"), (Rows{{"Copy"}, {"Encore"}}));

    // Another instance deletes the open playlist, which this one still lists: read again, its rows
    // are none, and no row of a deleted copy stays to be clicked.
    {
        PlaylistController other(&mPresetManager, &mController, true);
        ASSERT_TRUE(other.DeletePlaylist("Copy"));
    }
    mView.mCalls.clear();
    mPlaylists->ReloadCurrentPlaylist();
    EXPECT_TRUE(mPlaylists->GetRows().empty());
    EXPECT_EQ(mView.mCalls, (std::vector<std::string>{"updated"}));
}

// A playlist whose file cannot be read for a moment keeps its name, and the user is told: the current
// playlist stays the one it names.
TEST_F(PlaylistControllerTest, ARenameAfterAFailedReadKeepsTheCurrentPlaylist)
{
    ASSERT_TRUE(Create("Gig", {mPad}));
    mPlaylists->SetPlaylist("Gig");
    std::string error;
    {
        Velmora::Testing::FailingReads failing(Folder("Gig") + "/Gig.json");
        EXPECT_FALSE(mPlaylists->RenamePlaylist("Gig", "Tour", error));
        EXPECT_EQ(failing.Remaining(), 0);
    }
    EXPECT_EQ(error, "The Playlist \"Gig\" could not be changed: its file could not be read.");
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Gig");
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[Song 1]", "Pad"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gig 0"}));
    EXPECT_FALSE(fs::exists(Folder("Tour")));

    ASSERT_TRUE(mPlaylists->RenamePlaylist("Gig", "Tour", error)) << error;
    EXPECT_EQ(mPlaylists->GetCurrentPlaylist(), "Tour");
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[Song 1]", "Pad"}));
}

// While a playlist's file cannot be read, nothing of its own is known: every edit or copy of it, and every
// move or deletion that would renumber it, leaves the folders, the copies, the rows in the database
// and the rows shown as they were, so nothing is made that the file never lists.
TEST_F(PlaylistControllerTest, AnEditAfterAFailedReadLeavesDiskAndRowsAsTheyWere)
{
    // Set 0, Tour 1, Gig 2 (current; copies of Pad and Lead in song A, Bass in B).
    ASSERT_TRUE(Create("Set", {mPad}));
    ASSERT_TRUE(Create("Tour"));
    MakeGig();
    const auto state = [&]
    {
        std::vector<std::string> lines;
        for (const auto& entry : fs::recursive_directory_iterator(mLibrary + "/Tessary V2/Playlists"))
        {
            const std::string path = entry.path().string().substr(mLibrary.size());
            lines.push_back(entry.path().extension() == ".json" ? path + " " + ReadText(entry.path()) : path);
        }
        std::sort(lines.begin(), lines.end());
        for (const char* sql : {"SELECT name, idx FROM Playlists_V2 ORDER BY name",
                                "SELECT playlist_key, name, idx FROM Playlist_Songs ORDER BY playlist_key, name",
                                "SELECT * FROM Playlist_Presets ORDER BY 1, 2", "SELECT count(*) FROM Preset_Id"})
            for (const auto& row : Select(sql))
            {
                std::string line = sql;
                for (const auto& field : row)
                    line += " | " + field;
                lines.push_back(line);
            }
        mPlaylists->ReloadPlaylists();
        mPlaylists->SetPlaylist("Gig");
        for (const auto& name : Names())
            lines.push_back("shown playlist " + name);
        for (const auto& row : RowTexts())
            lines.push_back("shown row " + row);
        return lines;
    };
    mPlaylists->CopyRowsToClipboard({1});
    const std::vector<std::string> before = state();
    ASSERT_NE(std::find(before.begin(), before.end(), "shown row Bass"), before.end());
    const std::string uuid = mPlaylists->GetRows()[1].entry.uuid;
    const std::vector<PlaylistPresetEntry> lead = {mPlaylists->GetRows()[2].entry};

    const struct
    {
        const char* what;
        std::function<void(PlaylistController&)> edit;
    } cases[] = {
        {"add a song",
         [](auto& c)
         {
             std::string e;
             EXPECT_FALSE(c.AddSong("Gig", "C", e, false));
         }},
        {"add a preset to a song", [&](auto& c) { c.AddPresetToSong(mBass, "Gig", "A"); }},
        {"add presets at the end", [&](auto& c) { c.AddPresetsToPlaylist({mBass}, "Gig"); }},
        {"append dragged presets",
         [&](auto& c) {
             EXPECT_TRUE(c.AppendPresets({{mBass, {}}}, "Gig", -1).empty());
         }},
        {"rename a copy",
         [&](auto& c)
         {
             std::string e;
             EXPECT_FALSE(c.RenamePreset("Gig", "Pad", uuid, "Warm", e));
         }},
        {"remove preset rows", [](auto& c) { c.RemovePresetRows({2}); }},
        {"remove entries", [&](auto& c) { c.RemovePresetEntries("Gig", lead); }},
        {"remove a song", [](auto& c) { c.RemoveSongs("Gig", {"B"}); }},
        {"paste copied rows", [](auto& c) { EXPECT_FALSE(c.PasteCopiedElements(-2, "Gig")); }},
        {"duplicate it",
         [](auto& c)
         {
             std::string e;
             EXPECT_FALSE(c.DuplicatePlaylist("Gig", "Copy", e));
             EXPECT_EQ(e, "The Playlist \"Gig\" could not be read, so it was not duplicated.");
         }},
        {"delete it", [](auto& c) { EXPECT_FALSE(c.DeletePlaylist("Gig")); }},
        {"delete one before it", [](auto& c) { EXPECT_FALSE(c.DeletePlaylist("Set")); }},
        {"move one past it", [](auto& c) { c.MovePlaylist(0, 2); }},
        {"move it to the front", [](auto& c) { c.MovePlaylist(2, -1); }},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        {
            Velmora::Testing::FailingReads failing(Folder("Gig") + "/Gig.json", 100);
            entry.edit(*mPlaylists);
            EXPECT_LT(failing.Remaining(), 100);
        }
        EXPECT_EQ(state(), before);
    }

    // A move that leaves it where it is renumbers the others only.
    {
        Velmora::Testing::FailingReads failing(Folder("Gig") + "/Gig.json", 100);
        mPlaylists->MovePlaylist(0, 1);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Tour 0", "Set 1", "Gig 2"}));
    EXPECT_EQ(Select("SELECT name, idx FROM Playlists_V2 ORDER BY idx"),
              (Rows{{"Tour", "0"}, {"Set", "1"}, {"Gig", "2"}}));
    EXPECT_EQ(Json("Set")["idx"], 1);
    EXPECT_EQ(Json("Gig")["idx"], 2);
}

// An edit refused after a failed read changed nothing: the playlist's last change stays as it was
// and the views are told of no change. The user is: an operation with a reason to give answers false
// with it, the others tell it.
TEST_F(PlaylistControllerTest, AnEditRefusedAfterAFailedReadIsNoChangeOfThePlaylist)
{
    MakeGig();
    std::vector<std::string> told;
    mController.SetNoticeSink([&](const PresetBrowserController::Notice& inNotice)
                              { told.push_back(inNotice.mTitle + ": " + inNotice.mText); });
    const std::string uuid = mPlaylists->GetRows()[1].entry.uuid;
    const std::string reason = "The Playlist \"Gig\" could not be changed: its file could not be read.";
    const struct
    {
        const char* what;
        std::function<bool(PlaylistController&, std::string&)> edit;
    } cases[] = {
        {"add a song", [](auto& c, auto& e) { return c.AddSong("Gig", "C", e, false); }},
        {"rename a song", [](auto& c, auto& e) { return c.RenameSong("Gig", "A", "C", e); }},
        {"rename a copy", [&](auto& c, auto& e) { return c.RenamePreset("Gig", "Pad", uuid, "Warm", e); }},
        {"remove a song",
         [&](auto& c, auto& e)
         {
             c.RemoveSongs("Gig", {"B"});
             e = told.empty() ? "" : told.back();
             return false;
         }},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        Select("UPDATE Playlists_V2 SET last_change = '1000' WHERE name = 'Gig'");
        mView.mCalls.clear();
        told.clear();
        std::string error;
        {
            Velmora::Testing::FailingReads failing(Folder("Gig") + "/Gig.json", 100);
            EXPECT_FALSE(entry.edit(*mPlaylists, error));
        }
        EXPECT_TRUE(error == reason || error == "Playlist Not Changed: " + reason) << error;
        EXPECT_EQ(Select("SELECT last_change FROM Playlists_V2 WHERE name = 'Gig'"), (Rows{{"1000"}}));
        EXPECT_EQ(mView.mCalls, std::vector<std::string>{});
        EXPECT_TRUE(fs::exists(Folder("Gig") + "/A"));
        EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead", "[B]", "Bass"}));
    }
}

// A library the user may read but not write: each edit that needs its folders ends with the
// file-system error told to the user, and nothing reaches the click that asked for it.
TEST_F(PlaylistControllerTest, AnEditTheFoldersRefuseIsToldAndThrowsNothing)
{
    MakeGig();
    std::vector<std::string> told;
    mController.SetNoticeSink([&](const PresetBrowserController::Notice& inNotice)
                              { told.push_back(inNotice.mTitle + ": " + inNotice.mText); });
    const std::string uuid = mPlaylists->GetRows()[1].entry.uuid;
    const std::string padCopy = mPlaylists->GetRows()[1].entry.path;
    const std::vector<PlaylistPresetEntry> lead = {mPlaylists->GetRows()[2].entry};
    const std::string before = ReadText(Folder("Gig") + "/Gig.json");
    // Every folder and file readable by the user, none writable.
    for (const auto& item : fs::recursive_directory_iterator(mLibrary))
        fs::permissions(item.path(), item.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(mLibrary, fs::perms(0755));
    // Bool operations answer false with the reason; the others tell it.
    const struct
    {
        const char* what;
        std::function<bool(PlaylistController&, std::string&)> edit;
    } cases[] = {
        {"add a song", [](auto& c, auto& e) { return c.AddSong("Gig", "C", e, false); }},
        {"rename a song", [](auto& c, auto& e) { return c.RenameSong("Gig", "A", "C", e); }},
        {"rename a copy", [&](auto& c, auto& e) { return c.RenamePreset("Gig", "Pad", uuid, "Warm", e); }},
        {"rename the playlist", [](auto& c, auto& e) { return c.RenamePlaylist("Gig", "Tour", e); }},
        {"duplicate the playlist", [](auto& c, auto& e) { return c.DuplicatePlaylist("Gig", "Copy", e); }},
        {"make a playlist of presets",
         [&](auto& c, auto& e)
         {
             std::string name = "New";
             return c.CreatePlaylist(name, e, false, {{mBass, {}}});
         }},
        {"remove a song",
         [](auto& c, auto&)
         {
             c.RemoveSongs("Gig", {"B"});
             return false;
         }},
        {"remove preset rows",
         [](auto& c, auto&)
         {
             c.RemovePresetRows({2});
             return false;
         }},
        {"remove entries",
         [&](auto& c, auto&)
         {
             c.RemovePresetEntries("Gig", lead);
             return false;
         }},
        {"delete the playlist", [](auto& c, auto&) { return c.DeletePlaylist("Gig"); }},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.what);
        told.clear();
        std::string error;
        bool done = true;
        {
            Velmora::Testing::ScopedUserFileRights user;
            EXPECT_NO_THROW(done = entry.edit(*mPlaylists, error));
        }
        EXPECT_FALSE(done);
        const std::string reason = error.empty() && !told.empty() ? told.back() : error;
        EXPECT_NE(reason.find("Permission denied"), std::string::npos) << reason;
        EXPECT_EQ(error.empty(), told.size() == 1) << "told once, one way";
        EXPECT_EQ(ReadText(Folder("Gig") + "/Gig.json"), before);
        EXPECT_TRUE(fs::exists(padCopy));
    }
    std::string error;
    {
        Velmora::Testing::ScopedUserFileRights user;
        EXPECT_FALSE(mPlaylists->RenameSong("Gig", "A", "C", error));
        mPlaylists->RemoveSongs("Gig", {"A"});
    }
    EXPECT_EQ(error, "The Playlist \"Gig\" could not be changed: Permission denied.");
    EXPECT_EQ(told.back(), "Playlist Not Changed: The Playlist \"Gig\" could not be changed: Permission denied.");
}

TEST_F(PlaylistControllerTest, TheCurrentPlaylistIsReadIntoRowsAndTheMenuToldLater)
{
    RecordingMenu menu;
    mPlaylists->SetPlaylistsMenu(&menu);
    MakeGig();
    RunPostedMessages();
    EXPECT_TRUE(mPlaylists->IsPlaylistOpened());
    EXPECT_EQ(menu.mCalls.back(), "refresh");
    EXPECT_NE(std::find(menu.mCalls.begin(), menu.mCalls.end(), "show"), menu.mCalls.end());

    const PlaylistRow& lead = mPlaylists->GetRows()[2];
    EXPECT_EQ(lead.entry.songName, "A");
    EXPECT_EQ(lead.entry.songIdx, 0);
    EXPECT_EQ(lead.entry.idx, 1);
    EXPECT_EQ(lead.entry.path, Folder("Gig") + "/A/" + lead.entry.uuid + "/Lead");
    EXPECT_EQ(lead.entry.instrumentKey, 13);
    EXPECT_EQ(mPlaylists->GetRows()[0].songPresets.size(), 2u);
    EXPECT_EQ(mPlaylists->GetSongOfRow(4).name, "B");
    EXPECT_EQ(mPlaylists->GetSongOfRow(5).idx, -1);
    EXPECT_EQ(mPlaylists->GetCurrentPlaylistInfo().rfind("2 Songs - Last updated on ", 0), 0u)
        << mPlaylists->GetCurrentPlaylistInfo();

    // Opened already: the same name neither reads nor posts.
    menu.mCalls.clear();
    mView.mCalls.clear();
    mPlaylists->SetPlaylist("Gig");
    RunPostedMessages();
    EXPECT_TRUE(menu.mCalls.empty());
    EXPECT_TRUE(mView.mCalls.empty());

    mPlaylists->SetPlaylist("");
    EXPECT_TRUE(mPlaylists->GetRows().empty());
    EXPECT_EQ(mPlaylists->GetCurrentRow(), -1);
    EXPECT_TRUE(mView.mCalls.empty());

    // A step posted before the menu went finds none; one posted before the controller went runs not.
    mPlaylists->ReloadPlaylists();
    mPlaylists->SetPlaylistsMenu(nullptr);
    RunPostedMessages();
    mPlaylists->SetPlaylistsMenu(&menu);
    mPlaylists->ReloadPlaylists();
    mPlaylists.reset();
    RunPostedMessages();
    EXPECT_TRUE(menu.mCalls.empty());
}

// A preset whose file names no type (nor the older type field) has none in the library either: its
// entry is still a song's preset, shown, played and counted as the others.
TEST_F(PlaylistControllerTest, AnEntryWhosePresetHasNoTypeStaysInItsSong)
{
    const std::string plain = mLibrary + "/Tessary V2/User/Mine/Plain";
    PresetData preset;
    preset.mId = PresetDataId("Plain", "Mine", 0);
    preset.mId.mInstrumentKey = 13;
    preset.mId.mLegacyType.clear();
    ASSERT_TRUE(WritePresetFile(plain, preset));
    ASSERT_GT(Model().AddOrUpdatePreset(preset.mId, plain, 0), 0);
    ASSERT_TRUE(Create("Gig", {mPad, plain, mLead}));
    mPlaylists->SetPlaylist("Gig");
    ASSERT_EQ(Select("SELECT type_v2 || '/' || subtype_v2 FROM Preset_Id WHERE name = 'Plain' AND hide_in_browser = 1"),
              (Rows{{"0/0"}}));

    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[Song 1]", "Pad", "Plain", "Lead"}));
    ASSERT_EQ(mPlaylists->GetRows().size(), 4u);
    const PlaylistPresetEntry& entry = mPlaylists->GetRows()[2].entry;
    EXPECT_EQ(entry.typeName, "");
    EXPECT_EQ(entry.subtypeName, "");
    EXPECT_TRUE(entry.isAvailable);
    EXPECT_EQ(mPlaylists->GetRows()[0].songPresets.size(), 3u);
}

TEST_F(PlaylistControllerTest, HardwareBrowsingListsThePlaylistsAndHighlightsTheMenuRow)
{
    RecordingMenu menu;
    mPlaylists->SetPlaylistsMenu(&menu);
    ASSERT_TRUE(Create("Gig"));
    ASSERT_TRUE(Create("Set"));
    mController.SetPlaylistController(std::move(mPlaylists));
    mController.PresetBrowserController::BuildPlaylistsBranch();
    RunPostedMessages();
    menu.mCalls.clear();

    mController.SetCurrentFilterCategory(static_cast<int32_t>(BrowseNodeKind::MyPlaylists), false);
    EXPECT_EQ(mController.GetBrowseDisplay().mItem, "Gig");
    EXPECT_EQ(mController.BrowseTurn(1, false).mItem, "Set");
    EXPECT_EQ(menu.mCalls.back(), "highlight 1");
    mController.ForgetBrowsePosition();
    EXPECT_EQ(menu.mCalls.back(), "highlight -1") << "the highlight goes back to the current playlist";
}

TEST_F(PlaylistControllerTest, PastingChecksTargetAndPositionBeforeCopying)
{
    ASSERT_TRUE(Create("Source", {mBass}));
    mPlaylists->SetPlaylist("Source");
    mPlaylists->CopyRowsToClipboard({0, 1, 7}); // the song row is never copied
    ASSERT_EQ(mPlaylists->GetClipboardRows().size(), 1u);
    const struct
    {
        int mAfterRow;
        bool mPasted;
        std::vector<std::string> mRows;
    } cases[] = {
        {-2, true, {"[A]", "Pad", "Lead", "[B]", "Bass", "Bass"}},
        {-1, true, {"[A]", "Bass", "Pad", "Lead", "[B]", "Bass"}},
        {0, true, {"[A]", "Bass", "Pad", "Lead", "[B]", "Bass"}},
        {4, true, {"[A]", "Pad", "Lead", "[B]", "Bass", "Bass"}},
        {5, false, {"[A]", "Pad", "Lead", "[B]", "Bass"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAfterRow);
        mPlaylists->DeletePlaylist("Gig");
        MakeGig();
        const auto files = [&]
        { return std::distance(fs::recursive_directory_iterator(Folder("Gig")), fs::recursive_directory_iterator()); };
        const auto filesBefore = files();

        EXPECT_EQ(mPlaylists->PasteCopiedElements(c.mAfterRow, ""), c.mPasted);
        mPlaylists->ReloadCurrentPlaylist();
        EXPECT_EQ(RowTexts(), c.mRows);
        if (!c.mPasted)
        {
            EXPECT_EQ(files(), filesBefore) << "nothing copied";
        }
        EXPECT_FALSE(fs::exists(Folder("Gig") + "/Song 1")) << "no folder of a song the playlist does not have";
        for (const auto& row : mPlaylists->GetRows())
        {
            if (!row.isSong)
            {
                EXPECT_TRUE(
                    fs::exists(Folder("Gig") + "/" + row.entry.songName + "/" + row.entry.uuid + "/" + row.entry.name))
                    << row.entry.path;
            }
        }
    }
    EXPECT_TRUE(mPlaylists->PasteCopiedElements(-2, "Source"));
    EXPECT_EQ(Json("Source")["songs"][0]["presets"].size(), 2u);
    EXPECT_FALSE(mPlaylists->PasteCopiedElements(-2, "Gone"));
    EXPECT_FALSE(fs::exists(Folder("Gone")));

    // Removing a preset row that is in the clipboard takes it out of the clipboard too.
    mPlaylists->SetPlaylist("Source");
    mPlaylists->RemovePresetRows({1});
    EXPECT_TRUE(mPlaylists->GetClipboardRows().empty());
    EXPECT_FALSE(mPlaylists->PasteCopiedElements(-2, ""));
}

// A paste that stops at a preset it cannot copy takes back the copies it made: left in the target's
// folders, the next population would add them to that playlist, in a song it never had.
TEST_F(PlaylistControllerTest, APasteThatCannotCopyEveryPresetLeavesNoCopyBehind)
{
    ASSERT_TRUE(Create("Source", {mBass}));
    MakeGig();
    mPlaylists->CopyRowsToClipboard({1, 2});
    ASSERT_EQ(mPlaylists->GetClipboardRows().size(), 2u);
    fs::remove(mPlaylists->GetRows()[2].entry.path); // Lead's copy is gone
    const auto files = [&]
    { return std::distance(fs::recursive_directory_iterator(Folder("Source")), fs::recursive_directory_iterator()); };
    const auto filesBefore = files();
    const Rows presetsBefore = Select("SELECT count(*) FROM Preset_Id");
    const std::string jsonBefore = ReadText(Folder("Source") + "/Source.json");

    EXPECT_FALSE(mPlaylists->PasteCopiedElements(-2, "Source"));
    EXPECT_TRUE(
        mLog.Contains("[PasteCopiedElements] [PlaylistController::PasteCopiedElements] Failed to copy file : "));
    EXPECT_EQ(files(), filesBefore) << "no copy and no song folder left";
    EXPECT_FALSE(fs::exists(Folder("Source") + "/A"));
    EXPECT_EQ(Select("SELECT count(*) FROM Preset_Id"), presetsBefore);
    EXPECT_EQ(ReadText(Folder("Source") + "/Source.json"), jsonBefore);
}

TEST_F(PlaylistControllerTest, PastingAnEntryWithAnUnsafeSongNameCopiesNothing)
{
    MakeGig();
    mPlaylists->CopyRowsToClipboard({1});
    auto& clipboard = const_cast<std::vector<PlaylistRow>&>(mPlaylists->GetClipboardRows());
    // Four levels up from the playlist folder is the library's parent: a name of this run's own.
    const std::string escape = fs::path(mLibrary).filename().string() + "-escape";
    clipboard[0].entry.songName = "../../../../" + escape;
    EXPECT_FALSE(mPlaylists->PasteCopiedElements(-2, ""));
    EXPECT_FALSE(fs::exists(fs::path(mLibrary).parent_path() / escape));
    std::error_code ignored;
    fs::remove_all(fs::path(mLibrary).parent_path() / escape, ignored); // only ever there when the check failed
}

TEST_F(PlaylistControllerTest, SelectingARowLoadsItsPresetOnceAndARefusedLoadRestoresTheRow)
{
    MakeGig();
    FakeHardware hardware;
    mPresetManager.mHardware = &hardware;
    mView.mCalls.clear();
    // The preset change is opened, once and with false, before the load is asked for.
    std::vector<bool> begunAtLoad;
    mController.mDuringLoad = [&] { begunAtLoad = mPresetManager.mPresetChangesBegun; };
    ASSERT_TRUE(mPlaylists->SelectRow(2, false));
    EXPECT_EQ(begunAtLoad, (std::vector<bool>{false}));
    EXPECT_EQ(mPresetManager.mPresetChangesBegun, (std::vector<bool>{false}));
    mController.mDuringLoad = nullptr;
    EXPECT_EQ(mController.mLoads, (std::vector<std::string>{mPlaylists->GetRows()[2].entry.path}));
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 2);
    EXPECT_EQ(mPlaylists->GetCurrentEntryUuid(), mPlaylists->GetRows()[2].entry.uuid);
    EXPECT_EQ(mView.mCalls, (std::vector<std::string>{"scroll 2", "selected 2", "scroll 2", "current 2"}));
    ASSERT_EQ(hardware.mShown.size(), 1u);
    EXPECT_EQ(hardware.mShown[0], (IOutputHWManager::PlaylistPosition{"2 *Lead", "A"}));

    // A second selection while the load runs is refused.
    bool nested = true;
    mController.mDuringLoad = [&] { nested = mPlaylists->SelectRow(1, false); };
    ASSERT_TRUE(mPlaylists->SelectRow(4, false));
    EXPECT_FALSE(nested);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 4);
    mController.mDuringLoad = nullptr;

    mView.mCalls.clear();
    mController.mLoadAnswer = false;
    EXPECT_FALSE(mPlaylists->SelectRow(1, false));
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 4);
    EXPECT_EQ(mPlaylists->GetCurrentEntryUuid(), mPlaylists->GetRows()[4].entry.uuid);
    EXPECT_TRUE(mView.mCalls.empty());
    EXPECT_FALSE(mPlaylists->SelectRow(5, true));
    EXPECT_FALSE(mPlaylists->IsBusy());
    // Marking a row current loads nothing and opens no preset change.
    mPresetManager.mPresetChangesBegun.clear();
    mController.mLoadAnswer = true;
    ASSERT_TRUE(mPlaylists->SelectRow(2, true));
    EXPECT_TRUE(mPresetManager.mPresetChangesBegun.empty());
    ASSERT_TRUE(mPlaylists->SelectRow(4, true));

    // The current row survives a reload through its uuid.
    mController.mLoadAnswer = true;
    std::string error;
    ASSERT_TRUE(mPlaylists->AddSong("Gig", "Intro", error, false));
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 4);
    EXPECT_TRUE(mPlaylists->SelectRow(-1, false));
    EXPECT_EQ(mPlaylists->GetCurrentEntryUuid(), "");
    mPresetManager.mHardware = nullptr;
}

// Each reading of the current playlist's rows finds the loaded entry again by its uuid: after the
// edit, when the same playlist is opened again, and after a later edit that failed. An entry the edit
// took away leaves no row shown as loaded, whatever row now stands where it stood; a song row the
// keys left without a loaded entry stays.
TEST_F(PlaylistControllerTest, AfterAnEditTheLoadedRowIsTheLoadedEntrysOrNone)
{
    const auto setWritable = [&](bool inWritable)
    {
        for (const auto& item : fs::recursive_directory_iterator(mLibrary))
            fs::permissions(item.path(), item.is_directory() ? fs::perms(inWritable ? 0755 : 0555)
                                                             : fs::perms(inWritable ? 0644 : 0444));
        fs::permissions(mLibrary, fs::perms(inWritable ? 0755 : 0555));
    };
    const struct
    {
        const char* what;
        std::function<void(PlaylistController&)> read;
    } readings[] = {
        {"the editor reads the rows again", [](auto& c) { c.ReloadCurrentPlaylist(); }},
        {"the playlist is opened again",
         [](auto& c)
         {
             c.ExitPlaylists();
             c.SetPlaylist("Gig");
         }},
        {"a later edit fails",
         [&](auto& c)
         {
             setWritable(false);
             std::string error;
             {
                 Velmora::Testing::ScopedUserFileRights user;
                 EXPECT_FALSE(c.AddSong("Gig", "C", error, false));
             }
             setWritable(true);
             EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
         }},
    };
    const struct
    {
        const char* what;
        int mLoaded; // -1: nothing loaded, the keys left the current row on B's song row
        std::set<int> mRemovedRows;
        std::string mRemovedSong;
        int mCurrent;
        std::string mLoadedText;
        std::string mCursorText;
        std::pair<std::string, std::string> mNames;
    } cases[] = {
        {"the loaded entry removed: no row shown as loaded", 1, {1}, "", -1, "", "1 Lead", {}},
        {"the loaded entry's song removed: no row shown as loaded", 1, {}, "A", -1, "", "1 Bass", {}},
        {"an entry above the loaded one removed: the loaded row follows it",
         2,
         {1},
         "",
         1,
         "1 *Lead",
         "1 *Lead",
         {"A", "Lead"}},
        {"nothing loaded, an entry removed: the row the keys set stays", -1, {4}, "", 3, "", "", {"B", "No preset"}},
    };
    for (const auto& reading : readings)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(reading.what) + ", " + c.what);
            mPlaylists->DeletePlaylist("Gig");
            MakeGig();
            ASSERT_TRUE(mPlaylists->SelectRow(-1, false));
            mPlaylists->SetCurrentEntryIndex(-1);
            if (c.mLoaded >= 0)
                ASSERT_TRUE(mPlaylists->SelectRow(c.mLoaded, false));
            else
                mPlaylists->SetCurrentRowOnly(3);
            const std::string uuid = mPlaylists->GetCurrentEntryUuid();
            if (!c.mRemovedSong.empty())
                mPlaylists->RemoveSongs("Gig", {c.mRemovedSong});
            else
                mPlaylists->RemovePresetRows(c.mRemovedRows);
            reading.read(*mPlaylists);

            EXPECT_EQ(mPlaylists->GetCurrentRow(), c.mCurrent);
            EXPECT_EQ(mPlaylists->GetCurrentEntryUuid(), c.mCurrent >= 0 ? uuid : "") << "what a saved state names";
            EXPECT_EQ(mPlaylists->GetEntryText(mPlaylists->GetLoadedEntryIndex()), c.mLoadedText);
            EXPECT_EQ(mPlaylists->GetEntryText(mPlaylists->GetCurrentEntryIndex()), c.mCursorText);
            EXPECT_EQ(mPlaylists->GetCurrentSongAndPresetNames(), c.mNames);
        }
}

// The loaded entry stays the loaded one while another playlist is open, edits of that one included,
// and its row is lit again once its own playlist is opened again.
TEST_F(PlaylistControllerTest, TheLoadedEntryIsFoundAgainWhenItsPlaylistIsOpenedAgain)
{
    MakeGig();
    ASSERT_TRUE(Create("Other", {mBass}));
    ASSERT_TRUE(mPlaylists->SelectRow(2, false));
    const std::string lead = mPlaylists->GetCurrentEntryUuid();
    mPlaylists->SetPlaylist("Other");
    EXPECT_EQ(mPlaylists->GetCurrentRow(), -1);
    std::string error;
    ASSERT_TRUE(mPlaylists->AddSong("Other", "Encore", error, false)) << error;
    EXPECT_EQ(mPlaylists->GetCurrentEntryUuid(), lead);

    mPlaylists->SetPlaylist("Gig");
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 2);
    EXPECT_EQ(mPlaylists->GetEntryText(mPlaylists->GetLoadedEntryIndex()), "2 *Lead");
}

// The browser says which entries can be played (those it refuses are passed over as missing files
// are) and, when it loads later, the current row waits for that load.
TEST_F(PlaylistControllerTest, TheBrowserDecidesWhichEntriesPlayAndWhenTheCurrentRowMoves)
{
    std::vector<PresetDataId> judged;
    mController.mUsable = [&](const PresetDataId& inId)
    {
        judged.push_back(inId);
        return false;
    };
    MakeGig();
    EXPECT_FALSE(mPlaylists->GetRows()[1].entry.isAvailable);
    EXPECT_TRUE(mPlaylists->IsSkipped(1));
    ASSERT_FALSE(judged.empty());
    EXPECT_EQ(judged.back().mInstrumentKey, 13) << "judged by its instrument";
    mController.mUsable = nullptr;
    mPlaylists->ReloadCurrentPlaylist();
    EXPECT_TRUE(mPlaylists->GetRows()[1].entry.isAvailable);

    mController.mLoadDeferred = true;
    ASSERT_TRUE(mPlaylists->SelectRow(2, false));
    EXPECT_EQ(mController.mLoads, (std::vector<std::string>{mPlaylists->GetRows()[2].entry.path}));
    EXPECT_EQ(mPlaylists->GetCurrentRow(), -1) << "the row becomes current with the deferred load";
}

TEST_F(PlaylistControllerTest, DisplayTextsMarkTheCurrentPresetAsTheHardwareWantsIt)
{
    MakeGig();
    ASSERT_TRUE(mPlaylists->SelectRow(2, true));
    const PlaylistPresetEntry lead = mPlaylists->GetRows()[2].entry;
    EXPECT_EQ(mPlaylists->GetPresetDisplayText(lead, true), "2 *Lead");
    EXPECT_EQ(mPlaylists->GetPresetDisplayText(lead, false), "*Lead");
    EXPECT_EQ(mPlaylists->GetCurrentSongAndPresetNames(), (std::pair<std::string, std::string>{"A", "Lead"}));

    FakeHardware hardware;
    mPresetManager.mHardware = &hardware;
    hardware.mLeadingMarker = true;
    EXPECT_EQ(mPlaylists->GetPresetDisplayText(lead, true), "*2 Lead");
    hardware.mLeadingMarker = false;
    hardware.mWithoutMarker = true;
    EXPECT_EQ(mPlaylists->GetPresetDisplayText(lead, true), "2 Lead");

    mPresetManager.mHardware = nullptr;
    mPlaylists->SelectNextSong(true);
    EXPECT_EQ(mPlaylists->GetSelectedRow(), 4);
    EXPECT_EQ(mPlaylists->GetCurrentSongName(), "B");
    EXPECT_EQ(mPlaylists->GetPresetDisplayText(lead, true), "2 Lead") << "the cursor left the current row";
    mPlaylists->SelectPreviousSong(false);
    EXPECT_EQ(mPlaylists->GetSelectedRow(), 0);
}

TEST_F(PlaylistControllerTest, SteppingSongsWrapsAndSkipsSongsWithoutPresets)
{
    MakeGig();
    std::string error;
    ASSERT_TRUE(mPlaylists->AddSong("Gig", "Empty", error, false));
    // [A] Pad Lead [B] Bass [Empty]
    ASSERT_TRUE(mPlaylists->SelectRow(4, true));
    mPlaylists->StepSong(true);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 1) << "past Empty to A's first preset";
    mPlaylists->StepSong(false);
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 4) << "backwards past Empty to B";

    ASSERT_TRUE(mPlaylists->SelectPresetInSong(0, 1, true));
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 2);
    EXPECT_FALSE(mPlaylists->SelectPresetInSong(2, 0, true));
    EXPECT_FALSE(mPlaylists->SelectPresetInSong(0, 2, true));

    // By number from the selected song on, across the song rows.
    mController.mLoads.clear();
    EXPECT_TRUE(mPlaylists->LoadPresetOfSelectedSong(2));
    EXPECT_EQ(mPlaylists->GetCurrentRow(), 4);
    mPlaylists->SetSelectedSongIndex(1);
    EXPECT_FALSE(mPlaylists->LoadPresetOfSelectedSong(1));
    EXPECT_EQ(mController.mLoads.size(), 1u);
}

// The browser controller plays the opened playlist through this controller: entries, their texts
// and identities, and a preset whose file is gone greyed and passed over.
TEST_F(PlaylistControllerTest, ThePlayedPlaylistStepsThroughTheBrowserPassingOverAMissingPreset)
{
    MakeGig();
    // [A] Pad Lead [B] Bass; Lead's copy goes.
    fs::remove(mPlaylists->GetRows()[2].entry.path);
    mPlaylists->ReloadCurrentPlaylist();
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead", "[B]", "Bass"}));
    EXPECT_TRUE(mPlaylists->GetRows()[1].entry.isAvailable);
    EXPECT_FALSE(mPlaylists->GetRows()[2].entry.isAvailable);

    EXPECT_EQ(mPlaylists->GetEntryCount(), 5);
    EXPECT_EQ((std::vector<bool>{mPlaylists->IsSkipped(0), mPlaylists->IsSkipped(1), mPlaylists->IsSkipped(2),
                                 mPlaylists->IsSkipped(3), mPlaylists->IsSkipped(4)}),
              (std::vector<bool>{true, false, true, true, false}));
    EXPECT_TRUE(mPlaylists->IsSongHeader(3));
    EXPECT_EQ(mPlaylists->GetEntryText(4), "1 *Bass") << "no row current and none under the cursor: marked";
    mPlaylists->SetCurrentEntryIndex(4);
    EXPECT_EQ(mPlaylists->GetEntryText(4), "1 Bass") << "the cursor left the current row";
    EXPECT_EQ(mPlaylists->GetEntryText(3), "");
    EXPECT_EQ(mPlaylists->GetEntryId(1).mName, "Pad");
    EXPECT_EQ(mPlaylists->GetEntryId(1).mInstrumentKey, 13);
    EXPECT_FALSE(mPlaylists->IsPlaying()) << "not opened";

    mPlaylists->RemoveView(&mView);
    PlaylistController* playlists = mPlaylists.get();
    mController.SetPlaylistController(std::move(mPlaylists));
    playlists->SetPlaylistOpened(true);
    ASSERT_TRUE(mController.IsPlaylistActive());
    ASSERT_TRUE(playlists->SelectRow(1, false));
    EXPECT_EQ(mController.mLoads.size(), 1u);
    EXPECT_EQ(playlists->GetLoadedEntryIndex(), 1);

    EXPECT_EQ(mController.SelectNextPreset(false), -1);
    EXPECT_EQ(playlists->GetLoadedEntryIndex(), 4) << "past the missing Lead and B's header";
    ASSERT_EQ(mController.mLoads.size(), 2u);
    EXPECT_EQ(fs::path(mController.mLoads.back()).filename().string(), fs::path(mBass).filename().string());
    EXPECT_EQ(mController.GetSelectedPresetId().mName, "Bass");
    EXPECT_EQ(mController.SelectNextPreset(false), -1);
    EXPECT_EQ(mController.mLoads.size(), 2u) << "nothing after the last entry";

    // Leaving play mode leaves the entries to the result list.
    playlists->StopPlaying();
    EXPECT_FALSE(mController.IsPlaylistActive());
}

// The hardware's previous and next and the arrow keys load the neighbouring preset entry; at the
// start or behind an empty last song there is none, and the song header passed over becomes the
// loaded and the highlighted entry.
TEST_F(PlaylistControllerTest, SteppingPastTheLastPresetLeavesTheLoadedPlaceOnThePassedSongHeader)
{
    MakeGig();
    std::string error;
    ASSERT_TRUE(mPlaylists->AddSong("Gig", "Empty", error, false));
    ASSERT_EQ(RowTexts(), (std::vector<std::string>{"[A]", "Pad", "Lead", "[B]", "Bass", "[Empty]"}));
    mPlaylists->RemoveView(&mView);
    PlaylistController* playlists = mPlaylists.get();
    mController.SetPlaylistController(std::move(mPlaylists));
    playlists->SetPlaylistOpened(true);
    ASSERT_TRUE(mController.IsPlaylistActive());
    ASSERT_TRUE(playlists->SelectRow(4, false));
    ASSERT_EQ(mController.mLoads.size(), 1u);

    mController.BrowseNext(true);
    EXPECT_EQ(playlists->GetLoadedEntryIndex(), 5) << "onto the empty song's header";
    EXPECT_EQ(playlists->GetCurrentEntryIndex(), 5);
    EXPECT_EQ(mController.mLoads.size(), 1u) << "nothing to load";
    mController.BrowseNext(true);
    EXPECT_EQ(playlists->GetLoadedEntryIndex(), 5) << "the last entry: nothing happens";

    mController.BrowsePrevious(true);
    EXPECT_EQ(playlists->GetLoadedEntryIndex(), 4);
    ASSERT_EQ(mController.mLoads.size(), 2u);
    EXPECT_EQ(fs::path(mController.mLoads.back()).filename().string(), fs::path(mBass).filename().string());

    // The arrow keys pass over the headers the same way.
    ASSERT_TRUE(playlists->SelectRow(1, false));
    ASSERT_EQ(mController.mLoads.size(), 3u);
    EXPECT_TRUE(mController.HandlePlaylistKey(0xF700));
    EXPECT_EQ(playlists->GetLoadedEntryIndex(), 0) << "the first song's header";
    EXPECT_EQ(mController.mLoads.size(), 3u);
    EXPECT_TRUE(mController.HandlePlaylistKey(0xF701));
    EXPECT_EQ(playlists->GetLoadedEntryIndex(), 1);
    EXPECT_EQ(mController.mLoads.size(), 4u);
}

namespace {

// Folders in the library folder other than the instrument's and the database.
std::vector<std::string> Leftovers(const std::string& inLibrary)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inLibrary))
        if (entry.path().filename().string().rfind("tmp", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

class PlaylistImportTest : public PlaylistControllerTest
{
protected:
    // Imports on the task and waits for the result while the message loop runs.
    bool ImportAndWait(const fs::path& inArchive)
    {
        std::optional<bool> result;
        if (!mPlaylists->Import(inArchive, [&](bool inImported) { result = inImported; }))
            return false;
        EXPECT_TRUE(RunMessagesUntil([&] { return result.has_value(); })) << "the import never ended";
        return result.value_or(false);
    }
    std::vector<std::string> Uuids(const std::string& inPlaylist)
    {
        std::vector<std::string> uuids;
        const nlohmann::json playlist = Json(inPlaylist);
        for (const auto& song : playlist["songs"])
            for (const auto& preset : song["presets"])
                uuids.push_back(preset["uuid"]);
        return uuids;
    }
    fs::path mArchives = mFolder / "archives";
};

} // namespace

TEST_F(PlaylistImportTest, AnExportedPlaylistImportsUnderAFreeNameWithRenewedEntriesThreaded)
{
    MakeGig();
    fs::create_directories(mArchives);
    const fs::path archive = mArchives / "Gig.zplst";
    ASSERT_TRUE(mPlaylists->Export("Gig", archive, "Gig"));
    EXPECT_FALSE(mPlaylists->Export("Gone", mArchives / "Gone.zplst", "Gone"));
    EXPECT_FALSE(fs::exists(mArchives / "Gone.zplst"));
    EXPECT_FALSE(mPlaylists->PlaylistExists("Gone")) << "export makes no row";

    // The message loop keeps running while the task works; a second import is refused meanwhile.
    std::optional<bool> result;
    ASSERT_TRUE(mPlaylists->Import(archive, [&](bool inImported) { result = inImported; }));
    EXPECT_FALSE(mPlaylists->Import(archive, [](bool) {}));
    ASSERT_TRUE(RunMessagesUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    EXPECT_FALSE(mPlaylists->IsImporting());

    EXPECT_TRUE(fs::exists(Folder("Gig (1)") + "/Gig (1).json"));
    EXPECT_EQ(Json("Gig (1)")["name"], "Gig (1)");
    const auto original = Uuids("Gig");
    const auto imported = Uuids("Gig (1)");
    ASSERT_EQ(imported.size(), 3u);
    for (const auto& uuid : imported)
    {
        EXPECT_EQ(std::count(original.begin(), original.end(), uuid), 0) << uuid << " renewed";
        EXPECT_EQ(std::count(imported.begin(), imported.end(), uuid), 1);
    }
    EXPECT_TRUE(fs::exists(Folder("Gig (1)") + "/B/" + imported[2] + "/Bass"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gig 0", "Gig (1) 1"})) << "re-read after the import";
    std::vector<PlaylistSong> songs;
    ASSERT_TRUE(mPlaylists->LoadSongs("Gig (1)", songs));
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[1].presets.size(), 1u) << "its presets are in the database";
    EXPECT_TRUE(Leftovers(mLibrary).empty());
}

// A folder in a song that the playlist does not list renews no entry and does not fail the import
// under a new name; it comes along as it was.
TEST_F(PlaylistImportTest, AStrayFolderInASongDoesNotFailARenamedImport)
{
    MakeGig();
    fs::create_directories(Folder("Gig") + "/B/stray");
    WriteText(Folder("Gig") + "/B/stray/notes.txt", "kept");
    fs::create_directories(mArchives);
    const fs::path archive = mArchives / "Gig.zplst";
    ASSERT_TRUE(mPlaylists->Export("Gig", archive, "Gig"));

    ASSERT_TRUE(ImportAndWait(archive));
    const auto original = Uuids("Gig");
    const auto imported = Uuids("Gig (1)");
    ASSERT_EQ(imported.size(), 3u);
    for (const auto& uuid : imported)
        EXPECT_EQ(std::count(original.begin(), original.end(), uuid), 0) << uuid << " renewed";
    EXPECT_TRUE(fs::exists(Folder("Gig (1)") + "/B/" + imported[2] + "/Bass"));
    EXPECT_EQ(ReadText(Folder("Gig (1)") + "/B/stray/notes.txt"), "kept");
    EXPECT_TRUE(Leftovers(mLibrary).empty());
}

TEST_F(PlaylistImportTest, ABadArchiveImportsNothingAndLeavesNoTemporaryFolder)
{
    fs::create_directories(mArchives);
    const std::string json = R"({"version":2,"name":"Evil","instrument":"Tessary V2","idx":0,"songs":[]})";
    const struct
    {
        const char* mName;
        std::string mBytes;
        const char* mLog;
    } cases[] = {
        {"Evil", Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Evil.json", json}, {"../evil", "x"}}),
         "Couldn't unzip : "},
        {"Evil", Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Evil.json", json}, {"/tmp/evil", "x"}}),
         "Couldn't unzip : "},
        {"Evil", Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Evil.json", json}, {"Evil/link", "/etc", 0120777}}),
         "Couldn't unzip : "},
        {"Evil", "this is no archive", "Couldn't unzip : "},
        {"Evil", Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Other.json", json}}),
         "The playlist doesn't contain any JSON file"},
        {"Evil", Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Evil.json", R"({"instrument":"X"})"}}),
         "Wrong instrument : X | Tessary V2"},
        {"Evil", Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Evil.json", "not json"}}), "Failed to load : "},
        {"Evil", Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Evil.json", "[1]"}}), "Invalid Json file : "},
        {"Renamed", Velmora::ZipTool::Testing::MakeRawZip({{"../Evil/Evil.json", json}}), "Couldn't unzip : "},
        // The second file of one name would replace the first.
        {"Evil",
         Velmora::ZipTool::Testing::MakeRawZip({{"Evil/Evil.json", R"({"instrument":"X"})"}, {"Evil/Evil.json", json}}),
         "Couldn't unzip : "},
        {"Evil", Velmora::ZipTool::Testing::MakeOverlappingZip(3, 1000), "Couldn't unzip : "},
        // A playlist holds no samples: far less than a bank may.
        {"Evil",
         Velmora::ZipTool::Testing::MakeRawZip(
             {{"Evil/Evil.json", json},
              {"Evil/big", "x", 0100644, static_cast<int64_t>(Velmora::InputLimits::kPlaylistArchive.maxTotalSize)}}),
         "Couldn't unzip : "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mLog);
        const fs::path archive = mArchives / (std::string(c.mName) + ".zplst");
        WriteText(archive, c.mBytes);
        EXPECT_FALSE(ImportAndWait(archive));
        EXPECT_TRUE(mLog.Contains(std::string("[ImportInNewThread] [PlaylistController::Import] ") + c.mLog));
        EXPECT_TRUE(Leftovers(mLibrary).empty());
        EXPECT_FALSE(fs::exists(Folder("Evil")));
        EXPECT_FALSE(fs::exists(mFolder / "evil"));
        EXPECT_FALSE(fs::exists(mLibrary + "/evil"));
        EXPECT_FALSE(fs::exists("/tmp/evil"));
        EXPECT_TRUE(mPlaylists->GetPlaylists().empty());
    }
    EXPECT_TRUE(mLog.Contains(" : Duplicate entry: Evil/Evil.json"));
    EXPECT_TRUE(mLog.Contains(" : Entries share their data: f000 and f001"));
    EXPECT_TRUE(mLog.Contains(" : More than " + std::to_string(Velmora::InputLimits::kPlaylistArchive.maxTotalSize) +
                              " bytes"));
}

namespace {

// The songs of a playlist file as "Song: file, file".
std::vector<std::string> SongTexts(const nlohmann::json& inPlaylist)
{
    std::vector<std::string> songs;
    for (const auto& song : inPlaylist["songs"])
    {
        std::string text = song["name"].get<std::string>() + ":";
        for (const auto& preset : song["presets"])
            text += " " + preset["name"].get<std::string>();
        songs.push_back(text);
    }
    return songs;
}

const std::vector<std::string> kGigSongs{"Verse: Pad Lead Copy", "Chorus: Bass"};

} // namespace

TEST_F(PlaylistImportTest, AnArchiveHoldingAnOlderBundleBecomesAPlaylistWithASongPerLegacyPlaylistThreaded)
{
    fs::create_directories(mArchives);
    // Root named after the archive, then a renamed archive whose first entry names the bundle.
    WriteText(mArchives / "Old.zplst", GigArchive("Old.zplst"));
    WriteText(mArchives / "Renamed.zplst", GigArchive("Gig.zplst"));
    ASSERT_TRUE(ImportAndWait(mArchives / "Old.zplst"));
    ASSERT_TRUE(ImportAndWait(mArchives / "Renamed.zplst"));
    ASSERT_TRUE(ImportAndWait(mArchives / "Old.zplst"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Old 0", "Gig 1", "Old (1) 2"}));
    for (const char* name : {"Old", "Gig", "Old (1)"})
    {
        SCOPED_TRACE(name);
        const nlohmann::json playlist = Json(name);
        EXPECT_EQ(playlist["instrument"], "Tessary V2");
        EXPECT_EQ(SongTexts(playlist), kGigSongs);
        const auto& lead = playlist["songs"][0]["presets"][1];
        EXPECT_EQ(lead["path"], "/Tessary V2/Playlists/" + std::string(name) + "/Verse/" +
                                    lead["uuid"].get<std::string>() + "/Lead Copy");
        EXPECT_TRUE(fs::exists(Folder(name) + "/Verse/" + lead["uuid"].get<std::string>() + "/Lead Copy"));
        std::vector<PlaylistSong> songs;
        ASSERT_TRUE(mPlaylists->LoadSongs(name, songs));
        ASSERT_EQ(songs.size(), 2u);
        EXPECT_EQ(songs[0].presets.size(), 2u) << "filed in the database";
    }
    EXPECT_TRUE(Leftovers(mLibrary).empty());

    // A bundle that gives nothing to convert imports nothing and leaves nothing.
    const struct
    {
        const char* mName;
        std::string mBytes;
        const char* mLog;
    } cases[] = {
        {"Hollow", LegacyArchive("Hollow.zplst", ConcertXml({{"Verse", {R"(path="Gone")"}}}), {}),
         "[ImportLegacy] [PlaylistController::ImportLegacy] Couldn't UpdatePathPresetToMove : "},
        {"Bare", LegacyArchive("Bare.zplst", "<rootnode/>", {}),
         "[ImportLegacy] [PlaylistController::ImportLegacy] Couldn't parse : "},
        {"NoXml", Velmora::ZipTool::Testing::MakeRawZip({{"NoXml.zplst/readme", "x"}}),
         "[ImportLegacy] [PlaylistController::ImportLegacy] Couldn't parse : "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const fs::path archive = mArchives / (std::string(c.mName) + ".zplst");
        WriteText(archive, c.mBytes);
        EXPECT_FALSE(ImportAndWait(archive));
        EXPECT_TRUE(mLog.Contains(c.mLog));
        EXPECT_FALSE(fs::exists(Folder(c.mName)));
        EXPECT_TRUE(Leftovers(mLibrary).empty());
    }
    EXPECT_EQ(mPlaylists->GetPlaylists().size(), 3u);
}

namespace {

class PopulatingController : public RecordingBrowserController
{
public:
    using PresetBrowserController::populateDatabase;
    using RecordingBrowserController::RecordingBrowserController;
};

} // namespace

TEST(LegacyProjectPopulation, AProjectBecomesOnePlaylistAtTheFirstPopulationOnly)
{
    juce::MessageManager::getInstance();
    Velmora::Testing::LogCapture log;
    CLog::GetInstance().SetCategoryLevel("playlists", CLog::kDebug);
    Velmora::Testing::TempFolder root("legacy-population");
    const fs::path resources = root / "Resources";
    WriteText(resources / "projects" / "project_info.xml", "<info/>");
    WriteText(resources / "projects" / "Gig.zplst", GigArchive("Old.qbconcert"));
    const std::vector<std::string> before = TreeListing(resources);
    Velmora::Testing::ResourcesFolderScope scope(resources);
    // The per-user folder is the test program's: start and end without its files.
    const fs::path userData = Velmora::Resources::GetInstance().GetUserDataFolder();
    const auto removeUserFiles = [&]
    {
        fs::remove(userData / "ProjectsBackup.zip");
        fs::remove(userData / ImportLegacyKesh::kRecordFile);
    };
    removeUserFiles();
    struct AtEnd
    {
        std::function<void()> mRun;
        ~AtEnd() { mRun(); }
    } atEnd{removeUserFiles};

    HardwarePresetManager presetManager;
    PopulatingController controller((root / "db.db3").string(), &presetManager, {"Tessary V2"});
    controller.Initialize(false, false, false);
    auto owned = std::make_unique<PlaylistController>(&presetManager, &controller, true);
    PlaylistController& playlists = *owned;
    controller.SetPlaylistController(std::move(owned));
    controller.populateDatabase();

    const fs::path library = controller.GetModel()->mPresetsFolder;
    const fs::path gig = library / "Tessary V2" / "Playlists" / "Gig" / "Gig.json";
    ASSERT_TRUE(fs::exists(gig));
    EXPECT_EQ(SongTexts(nlohmann::json::parse(ReadText(gig))), kGigSongs);
    EXPECT_TRUE(log.Contains("Saving playlist Gig"));
    playlists.ReloadPlaylists();
    ASSERT_EQ(playlists.GetPlaylists().size(), 1u);
    std::vector<PlaylistSong> songs;
    ASSERT_TRUE(playlists.LoadSongs("Gig", songs));
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].name, "Verse");
    EXPECT_EQ(songs[0].presets.size(), 2u);
    EXPECT_EQ(songs[1].presets.size(), 1u);
    EXPECT_TRUE(fs::exists(userData / "ProjectsBackup.zip"));
    EXPECT_EQ(TreeListing(resources), before);

    const std::string file = ReadText(gig);
    controller.populateDatabase();
    EXPECT_EQ(ReadText(gig), file);
    EXPECT_FALSE(fs::exists(library / "Tessary V2" / "Playlists" / "Gig (1)"));
    playlists.ReloadPlaylists();
    EXPECT_EQ(playlists.GetPlaylists().size(), 1u);
    EXPECT_FALSE(log.Contains("Couldn't parse legacy playlists"));
}

namespace {

class FoundCopiesTest : public PlaylistControllerTest
{
protected:
    using FoundPlaylist = PresetBrowserController::PlaylistController::FoundPlaylist;

    // "Gig" with Pad in its one song, and a copy of Lead lying in that song's folder unlisted.
    void SetUp() override
    {
        ASSERT_TRUE(Create("Gig", {mPad}));
        mSong = Json("Gig")["songs"][0]["name"].get<std::string>();
        mCopy = Folder("Gig") + "/" + mSong + "/abcd-0001-0002-0003/Lead";
        fs::create_directories(fs::path(mCopy).parent_path());
        fs::copy_file(mLead, mCopy);
    }

    // The scan as the population runs it, with a playlist of another instrument beside it.
    std::vector<FoundPlaylist> Scan()
    {
        PresetBrowserController::KnownPresets known;
        mController.LoadKnownPresets(known, PresetBrowserController::kAllInstruments);
        std::vector<FoundPlaylist> found;
        mController.processPresetsFiles(fs::path(mLibrary) / "Tessary V2", known, {}, false, &found);
        found.push_back({"Other V1", "Theirs", {{"S", {{"u", mLibrary + "/Other V1/Playlists/Theirs/S/u/x"}}}}});
        return found;
    }

    // "Set": the song "Opener" with Lead, Pad and Bass, then "Closer" with the presets given.
    void MakeSet(const std::vector<std::string>& inCloser)
    {
        std::string error;
        ASSERT_TRUE(Create("Set", {mLead, mPad, mBass}));
        ASSERT_TRUE(mPlaylists->RenameSong("Set", Json("Set")["songs"][0]["name"].get<std::string>(), "Opener", error))
            << error;
        ASSERT_TRUE(mPlaylists->AddSong("Set", "Closer", error, false)) << error;
        for (const std::string& preset : inCloser)
            mPlaylists->AddPresetToSong(preset, "Set", "Closer");
    }

    Rows CopyRows()
    {
        return Select("SELECT pi.hide_in_browser FROM Playlist_Presets pp JOIN Preset_Id pi ON "
                      "pi.key_id = pp.preset_key WHERE pi.file_path = ?",
                      {Stored(mCopy)});
    }

    std::string mSong;
    std::string mCopy;
};

} // namespace

TEST_F(FoundCopiesTest, ACopyFoundInASongFolderJoinsItsSongWithItsRow)
{
    const std::vector<FoundPlaylist> found = Scan();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].mInstrument, "Tessary V2");
    EXPECT_EQ(found[0].mName, "Gig");
    ASSERT_EQ(found[0].mSongs.size(), 1u);
    EXPECT_EQ(found[0].mSongs[0].first, mSong);
    EXPECT_EQ(found[0].mSongs[0].second.size(), 2u) << "the listed copy and the unlisted one";
    EXPECT_TRUE(CopyRows().empty());

    mPlaylists->AddFoundSongPresets(found);
    EXPECT_EQ(SongTexts(Json("Gig")), std::vector<std::string>{mSong + ": Pad Lead"});
    EXPECT_EQ(CopyRows(), (Rows{{"1"}})) << "a hidden row, linked to the playlist";
    EXPECT_FALSE(fs::exists(mLibrary + "/Other V1")) << "another instrument's playlists are not written";

    // Found again: nothing is listed twice.
    mPlaylists->AddFoundSongPresets(Scan());
    EXPECT_EQ(SongTexts(Json("Gig")), std::vector<std::string>{mSong + ": Pad Lead"});
    // A copy's folder is its identifier, no bank: nothing is taken from it, and nothing said.
    EXPECT_FALSE(mLog.Contains("takes the name and bank of its file"));
    PresetData copy;
    ASSERT_TRUE(ReadPresetFile(mCopy, copy, 0));
    EXPECT_EQ(copy.mId.mBank, "User");
}

TEST_F(FoundCopiesTest, ThreadCopiesFoundByTheTaskAreFiledOnTheMessageThread)
{
    std::vector<FoundPlaylist> found = Scan();
    std::thread task([&] { mPlaylists->AddFoundSongPresets(std::move(found)); });
    task.join();
    EXPECT_EQ(SongTexts(Json("Gig")), std::vector<std::string>{mSong + ": Pad"}) << "nothing written off the thread";
    EXPECT_TRUE(RunMessagesUntil([&] { return SongTexts(Json("Gig")).front() == mSong + ": Pad Lead"; }));
    EXPECT_EQ(CopyRows(), (Rows{{"1"}}));
}

// A host's scan ends its instance at once: the copies its first population found are saved as the
// controller goes, not lost with the call it posted (the next instances would find none again).
TEST_F(FoundCopiesTest, ThreadCopiesFoundForAControllerThatEndsFirstAreFiledAsItGoes)
{
    std::vector<FoundPlaylist> found = Scan();
    std::thread task([&] { mPlaylists->AddFoundSongPresets(std::move(found)); });
    task.join();
    mPlaylists.reset();
    EXPECT_EQ(SongTexts(Json("Gig")), std::vector<std::string>{mSong + ": Pad Lead"});
    EXPECT_EQ(CopyRows(), (Rows{{"1"}}));
    RunPostedMessages(); // the call it posted finds it gone, and does nothing
    EXPECT_EQ(SongTexts(Json("Gig")), std::vector<std::string>{mSong + ": Pad Lead"});
}

// A set list cut short keeps its songs and presets in the user's order and its place among the
// playlists (also where the database is new); only what the cut took comes back from the folders,
// at the end of its song. The file as it was is kept aside, and the user is told.
TEST_F(FoundCopiesTest, APlaylistCutShortKeepsItsOrderAndPlaceAndTakesBackOnlyWhatWasLost)
{
    std::vector<BrowserNotices::Notice> told;
    mController.SetNoticeSink([&](const BrowserNotices::Notice& inNotice) { told.push_back(inNotice); });
    MakeSet({mBass, mLead});
    const std::vector<std::string> order{"Opener: Lead Pad Bass", "Closer: Bass Lead"};
    ASSERT_EQ(SongTexts(Json("Set")), order);
    ASSERT_EQ(Json("Set")["idx"], 1) << "after Gig";

    // Cut inside the last entry, as "head -c" would; the database is a new one, where the set is the
    // first playlist met.
    const std::string path = Folder("Set") + "/Set.json";
    const std::string whole = ReadText(path);
    const std::string cut = whole.substr(0, whole.rfind("\"path\":") + 12);
    WriteText(path, cut);
    fs::remove_all(Folder("Gig"));
    Model().GetDatabase().execute("DELETE FROM Playlist_Presets");
    Model().GetDatabase().execute("DELETE FROM Playlist_Songs");
    Model().GetDatabase().execute("DELETE FROM Playlists_V2");

    mPlaylists->AddFoundSongPresets(Scan());
    EXPECT_EQ(SongTexts(Json("Set")), order) << "the order of what was read, then the lost copy at the end";
    EXPECT_EQ(Json("Set")["idx"], 1);
    EXPECT_EQ(ReadText(path + ".invalid"), cut) << "the file as it was";
    mPlaylists->ReloadPlaylists();
    mPlaylists->SetPlaylist("Set");
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"[Opener]", "Lead", "Pad", "Bass", "[Closer]", "Bass", "Lead"}));
    EXPECT_EQ(Select("SELECT idx FROM Playlists_V2 WHERE name = 'Set'"), (Rows{{"1"}}));

    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mTitle, "Damaged Playlist File");
    EXPECT_EQ(told[0].mText, "The playlist \"Set\" could not be read whole. Left out: everything from the preset "
                             "\"Lead\" of the song \"Closer\" on (the file ends after " +
                                 std::to_string(cut.size()) +
                                 " bytes). It keeps the 2 songs and 4 presets that could be read, in their order; "
                                 "the presets found in its folders that it no longer lists are added at the end of "
                                 "their songs. The file as it was is kept as \"Set.json.invalid\" in " +
                                 Folder("Set") + ".");
    mPlaylists->AddFoundSongPresets(Scan());
    EXPECT_EQ(SongTexts(Json("Set")), order);
    EXPECT_EQ(told.size(), 1u) << "told once";
    EXPECT_FALSE(fs::exists(path + ".invalid.2"));
}

// The same cut where the database still holds the set, as it does when only the file was damaged:
// the file itself takes back what the cut took from its rows, songs and presets in the user's order
// (the song's folder lists its copies in an order of its own), before the population finds them.
TEST_F(FoundCopiesTest, APlaylistCutShortTakesItsLostPresetsBackInTheOrderTheDatabaseHeld)
{
    std::vector<BrowserNotices::Notice> told;
    mController.SetNoticeSink([&](const BrowserNotices::Notice& inNotice) { told.push_back(inNotice); });
    MakeSet({mBass, mLead, mPad});
    const std::vector<std::string> order{"Opener: Lead Pad Bass", "Closer: Bass Lead Pad"};
    ASSERT_EQ(SongTexts(Json("Set")), order);
    const auto setRows = [&]
    {
        return Select("SELECT s.name, pp.idx, pp.uuid FROM Playlist_Presets pp JOIN Playlist_Songs s ON s.key_id = "
                      "pp.song_key JOIN Playlists_V2 p ON p.key_id = pp.playlist_key WHERE p.name = 'Set' ORDER BY "
                      "s.idx, pp.idx");
    };
    const Rows rows = setRows();
    ASSERT_EQ(rows.size(), 6u);

    // Cut inside the first song's first preset: the file keeps the song alone.
    const std::string path = Folder("Set") + "/Set.json";
    const std::string whole = ReadText(path);
    const std::string cut = whole.substr(0, whole.find("\"path\":") + 12);
    WriteText(path, cut);
    {
        PlaylistFile opened("Set", "Tessary V2", &mController, &Model(), true, false);
        EXPECT_EQ(opened.GetReadState(), JsonReadState::kSalvaged);
        EXPECT_EQ(SongTexts(JsonData::ToJson(opened.mData)), order) << "back from the rows on opening";
    }

    mPlaylists->AddFoundSongPresets(Scan());
    EXPECT_EQ(SongTexts(Json("Set")), order) << "the copies found in the folders are the ones it lists";
    EXPECT_EQ(setRows(), rows);
    EXPECT_EQ(ReadText(path + ".invalid"), cut) << "the file as it was";
    mPlaylists->ReloadPlaylists();
    mPlaylists->SetPlaylist("Set");
    EXPECT_EQ(RowTexts(),
              (std::vector<std::string>{"[Opener]", "Lead", "Pad", "Bass", "[Closer]", "Bass", "Lead", "Pad"}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mText, "The playlist \"Set\" could not be read whole. Left out: everything from the preset "
                             "\"Lead\" of the song \"Opener\" on (the file ends after " +
                                 std::to_string(cut.size()) +
                                 " bytes). It keeps the 1 song and 0 presets that could be read, and takes back 6 "
                                 "presets in the order your library last held them; the presets found in its folders "
                                 "that it no longer lists are added at the end of their songs. The file as it was is "
                                 "kept as \"Set.json.invalid\" in " +
                                 Folder("Set") + ".");
}
