// Tags, playlists and songs in the preset database, the name tables and status, and the rules for
// names users type.

#include "basictools/SafeInput.h"
#include "basictools/stlutils/utils.h"
#include "jucevelmoralib/src/core/Json/JsonFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

using namespace Velmora::JuceVelmoraLib;
using Velmora::IsSafePathElement;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

class PresetTagsTest : public DatabaseFixture
{
protected:
    PresetTagsTest() : mModel(DatabasePath(), mFolder.Path().string(), {}) {}

    Database& Db() { return mModel.GetDatabase(); }

    std::string Layout()
    {
        std::string text;
        for (auto& row : Query(Db(), "SELECT type || name || COALESCE(sql, '') FROM sqlite_master ORDER BY name"))
            text += row[0] + "\n";
        return text;
    }

    // The statements the operation ran, as the log renders them.
    std::vector<std::string> Statements(const std::function<void()>& inOperation)
    {
        mLog.Clear();
        inOperation();
        std::vector<std::string> statements;
        for (const std::string& message : mLog.Messages())
            if (message.starts_with("[execute] ") && !message.starts_with("[execute] query failed"))
                statements.push_back(message.substr(10));
        return statements;
    }

    // Adds a preset row with the given subtype key, for the subtype listing.
    void AddPresetRow(const std::string& inPath, int32_t inType, int32_t inSubtype)
    {
        ASSERT_EQ(Db().execute("INSERT INTO Preset_Id (name, type_v2, subtype_v2, instrument_key, sound_designer, "
                               "pack, file_path, time_last_save) VALUES ('p', ?, ?, 13, 1, 1, ?, '0')",
                               {inType, inSubtype, inPath}),
                  0);
    }

    PresetBrowserModel mModel;
};

} // namespace

TEST(PresetNameRules, ValidityCodesAndMessages)
{
    const struct
    {
        const char* mName;
        int32_t mCode;
    } cases[] = {{"", 1},   {"nul", 4}, {"Lpt3", 4}, {" CON", 2},  {"CON.txt", 0}, {" a", 2}, {"a ", 2},
                 {"a.", 3}, {".a", 3},  {".a ", 2},  {"a b.c", 0}, {"con.txt", 0}, {"x", 0},  {"COM10", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GetNameValidity(c.mName), c.mCode) << '"' << c.mName << '"';

    EXPECT_EQ(GetNameValidityMessage("playlist", 5), "This playlist already exists.");
    EXPECT_EQ(GetNameValidityMessage("bank", 2), "This bank name cannot start or end with a space.");
    EXPECT_EQ(GetNameValidityMessage("Tag", 3), "This Tag name cannot start or end with a dot.");
    EXPECT_EQ(GetNameValidityMessage("song", 1), "This song name cannot be empty.");
    EXPECT_EQ(GetNameValidityMessage("preset", 4),
              "This preset name cannot be used because it's reserved by the system.");
    EXPECT_EQ(GetNameValidityMessage("bank", 9), "This bank name is not allowed.");
    EXPECT_EQ(GetNameValidityMessage("bank", -3), "This bank name is not allowed.");
    EXPECT_EQ(GetNameValidityMessage("bank", 0), "");
}

TEST(PresetNameRules, PathComponentsRefuseSeparatorsControlCharactersAndDots)
{
    const struct
    {
        std::string mName;
        bool mSafe;
    } cases[] = {{"Bass 1", true},
                 {"a/b", false},
                 {"a\\b", false},
                 {std::string("a\0b", 3), false},
                 {".", false},
                 {"..", false},
                 {"../x", false},
                 {"", false},
                 {"...", true},
                 {"O'Brien", true},
                 {"\xF0\x9F\x8E\xB9", true},
                 {"%_;--", true},
                 {"a\nb", false},
                 {"\tx", false},
                 {"x\x7F", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSafePathElement(c.mName), c.mSafe) << '"' << c.mName << '"';
}

TEST(PresetNameRules, IdentityTextForTheLog)
{
    PresetDataId user("Lead 1", "My Bank", 0);
    user.mSoundDesigner = "Ann";
    user.mInstrumentKey = 99999;
    user.mVariation = 2;
    user.mType = "Lead";
    user.mSubtype = "Mono";
    EXPECT_EQ(PresetDataIdToString(user),
              "p : Lead 1 sd : Ann pk : My Bank i :  2 t : Lead st : Mono m : Single c : [] (User)");

    PresetDataId factory = user;
    factory.mFactory = true;
    factory.mMode = 1;
    factory.mCharacteristics = {{"Timbre", {"Bright", "Warm"}}, {"Style", {"Pop"}}};
    EXPECT_TRUE(
        PresetDataIdToString(factory).ends_with(" m : Multi c : [ [Style, Pop]  [Timbre, Bright, Warm] ] (Factory)"));
}

TEST_F(PresetTagsTest, StatementsRenderAsTheirTexts)
{
    const struct
    {
        std::function<void(PresetBrowserModel&)> mOperation;
        std::vector<std::string> mExpected;
    } cases[] = {
        {[](auto& m) { m.GetTagInfos(true); },
         {"SELECT name, display_name, color FROM Tags_V2 WHERE show_in_menu = 1 ORDER BY idx"}},
        {[](auto& m) {
             m.GetTagsOfPresets({"/a/O'x", "/b"});
         },
         {"SELECT DISTINCT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id INNER JOIN "
          "Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.file_path IN ('/a/O''x', '/b')"}},
        {[](auto& m) { m.GetTagsOfPresets({}); },
         {"SELECT DISTINCT t.name FROM Tags_V2 t INNER JOIN Preset_Tags_V2 pt ON pt.tag_key = t.key_id INNER JOIN "
          "Preset_Id pi ON pi.key_id = pt.preset_key WHERE pi.file_path IN ('')"}},
        {[](auto& m) { m.InsertTag("Dark", "Dark'", -2, false, "FF0000"); },
         {"INSERT INTO Tags_V2 (name, display_name, idx, show_in_menu, color) VALUES ('Dark', 'Dark''', -2, 0, "
          "'FF0000')"}},
        {[](auto& m) { m.UpdateTag("7", "n", "d", 3, true, "c"); },
         {"UPDATE Tags_V2 SET name = 'n', display_name = 'd', idx = 3, show_in_menu = 1, color = 'c' WHERE key_id = "
          "7"}},
        {[](auto& m) { m.GetPlaylistNames("13"); },
         {"SELECT name FROM Playlists_V2 WHERE instrument_key = 13 ORDER BY idx"}},
        {[](auto& m) { m.DeletePlaylist("4"); },
         {"DELETE FROM Playlists_V2 WHERE key_id = 4", "DELETE FROM Playlist_Songs WHERE playlist_key = 4",
          "DELETE FROM Playlist_Presets WHERE playlist_key = 4"}},
        {[](auto& m) { m.PlaylistSongExists("L", "13", "S"); },
         {"SELECT ps.key_id FROM Playlist_Songs ps INNER JOIN Playlists_V2 p ON p.key_id = ps.playlist_key WHERE "
          "p.name = 'L'  AND p.instrument_key = 13  AND ps.name = 'S'"}},
        {[](auto& m) { m.RenamePlaylistSong("4", "a", "b"); },
         {"UPDATE Playlist_Songs SET name = 'b' WHERE name = 'a'   AND playlist_key = 4"}},
        {[](auto& m) { m.DeletePlaylistSong("4", "a"); },
         {"DELETE FROM Playlist_Songs WHERE name = 'a'   AND playlist_key = 4"}},
        {[](auto& m) { m.GetTagKey(""); }, {}},
        {[](auto& m) { m.GetPlaylistSongKey("4", ""); }, {}},
        // A key text that is not a number runs nothing.
        {[](auto& m) { m.SetTagShownInMenu("", true); }, {}},
        {[](auto& m) { m.RenamePlaylist("1 OR 1=1", "x"); }, {}},
        {[](auto& m) { m.GetOrAddPack("", true); }, {}},
        {[](auto& m) { m.GetSubtypeKey("", "Bass"); }, {"SELECT key_id FROM Types_V2 WHERE name = 'Bass'"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Statements([&] { cases[i].mOperation(mModel); }), cases[i].mExpected) << "case " << i;

    // The playlist's time: a number on insertion, a quoted text on a touch.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto inserted = Statements([&] { mModel.InsertPlaylist("L", "13", 2); });
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_TRUE(inserted[0].starts_with(
        "INSERT OR IGNORE INTO Playlists_V2 (name, instrument_key, idx, last_change) VALUES ('L', 13, 2, "));
    const auto stamp = std::stoll(inserted[0].substr(inserted[0].rfind(' ') + 1));
    EXPECT_LE(std::abs(stamp - now), 2);
    const auto touched = Statements([&] { mModel.TouchPlaylist("L"); });
    ASSERT_EQ(touched.size(), 1u);
    EXPECT_TRUE(touched[0].starts_with("UPDATE Playlists_V2 SET last_change = '")) << touched[0];
    EXPECT_TRUE(touched[0].ends_with("' WHERE name = 'L'")) << touched[0];
}

TEST_F(PresetTagsTest, HostileNamesRoundTripOrAreRefused)
{
    const std::string before = Layout();
    const std::string names[] = {"'",
                                 "''",
                                 "\\",
                                 "%",
                                 "_",
                                 ";--",
                                 "\"",
                                 "../x",
                                 "a/b",
                                 "\xC3\x28\xFF",
                                 "\xF0\x9F\x8E\xB9",
                                 "x'); DROP TABLE Tags_V2; --"};
    int32_t index = 0;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        mModel.InsertTag(name, "shown " + name, index, true, "FFFFFF");
        const std::string tagKey = mModel.GetTagKey(name);
        ASSERT_FALSE(tagKey.empty());
        EXPECT_EQ(mModel.GetTagNameFromDisplayName("shown " + name), name);
        mModel.SetTagDisplayName(tagKey, "again " + name);
        EXPECT_EQ(mModel.GetTagNameFromDisplayName("again " + name), name);

        mModel.InsertPlaylist(name, "13", index);
        const std::string playlistKey = mModel.GetPlaylistKey(name, "13");
        ASSERT_FALSE(playlistKey.empty());
        mModel.InsertPlaylistSong(playlistKey, name, 0);
        EXPECT_TRUE(mModel.PlaylistSongExists(name, "13", name));
        EXPECT_FALSE(mModel.GetPlaylistSongKey(playlistKey, name).empty());
        mModel.RenamePlaylistSong(playlistKey, name, name + "2");
        EXPECT_TRUE(mModel.PlaylistSongExists(name, "13", name + "2"));

        mModel.SetStatus(name, name);
        std::string value;
        uint64_t stamp = 0;
        EXPECT_EQ(mModel.GetStatus(name, value, stamp), 0);
        EXPECT_EQ(value, name);
        EXPECT_GT(stamp, 0u);
        EXPECT_GT(mModel.GetOrAddSoundDesigner(name), 0);
        EXPECT_EQ(mModel.GetOrAddSoundDesigner(name), mModel.GetOrAddSoundDesigner(name));
        ++index;
    }
    std::vector<std::string> expected(std::begin(names), std::end(names));
    EXPECT_EQ(mModel.GetPlaylistNames("13"), expected);
    ASSERT_EQ(mModel.GetTagInfos(false).size(), std::size(names));
    EXPECT_EQ(mModel.GetTagInfos(false).back().mName, names[std::size(names) - 1]);

    // A NUL is refused at the door: nothing is written, nothing is found.
    const std::string withNul("a\0b", 3);
    mModel.InsertTag(withNul, "nul", 99, true, "FFFFFF");
    mModel.InsertPlaylist(withNul, "13", 99);
    EXPECT_TRUE(mModel.GetTagNameFromDisplayName("nul").empty());
    EXPECT_EQ(mModel.GetPlaylistNames("13").size(), std::size(names));
    EXPECT_EQ(mModel.GetOrAddArtist(withNul), 0);
    EXPECT_EQ(Layout(), before);
}

TEST_F(PresetTagsTest, TagsListedSharedAndUnique)
{
    mModel.InsertTag("b", "B", 2, false, "000000");
    mModel.InsertTag("a", "A", 1, true, "111111");
    mModel.InsertTag("c", "A", 3, true, "222222"); // display name taken: nothing changes
    EXPECT_EQ(mModel.GetTagInfos(false),
              (std::vector<PresetBrowserModel::TagInfo>{{"a", "A", "111111"}, {"b", "B", "000000"}}));
    EXPECT_EQ(mModel.GetTagInfos(true), (std::vector<PresetBrowserModel::TagInfo>{{"a", "A", "111111"}}));
    mModel.SetTagShownInMenu(mModel.GetTagKey("b"), true);
    EXPECT_EQ(mModel.GetTagInfos(true).size(), 2u);
    EXPECT_EQ(mModel.GetTagKey("c"), "");

    AddPresetRow("/p/1", 0, 0);
    AddPresetRow("/p/2", 0, 0);
    ASSERT_EQ(Db().execute(
                  "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) SELECT pi.key_id, t.key_id, '0' FROM "
                  "Preset_Id pi, Tags_V2 t WHERE t.name = 'a' OR (t.name = 'b' AND pi.file_path = '/p/2')"),
              0);
    EXPECT_EQ(mModel.GetTagsOfPresets({"/p/1", "/p/2"}), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(mModel.GetTagsOfPresets({}), std::set<std::string>{});
    EXPECT_EQ(mModel.GetTagsOfPreset("/p/1"), std::vector<std::string>{"a"});
}

// Long lists of values go to SQLite in statements of at most 999 values, the limit of its builds
// before 3.32: a tag look-up over 1,200 paths and a bulk insert of 1,200 rows of three columns
// still work on such a build.
TEST_F(PresetTagsTest, LongListsStayWithinTheOldestVariableLimit)
{
    ASSERT_TRUE(Db().LimitBoundValues(999));
    mModel.InsertTag("a", "A", 1, false, "111111");
    ASSERT_EQ(Db().execute("BEGIN"), 0);
    std::vector<std::string> paths;
    for (int i = 0; i < 1200; ++i)
    {
        paths.push_back("/p/" + std::to_string(i));
        AddPresetRow(paths.back(), 0, 0);
    }
    ASSERT_EQ(Db().execute("COMMIT"), 0);
    const std::string tag = mModel.GetTagKey("a");
    std::vector<SqlValue> rows;
    for (const auto& row : Query(Db(), "SELECT key_id FROM Preset_Id ORDER BY key_id"))
        for (const SqlValue& value : {SqlValue(row[0]), SqlValue(tag), SqlValue("0")})
            rows.push_back(value);
    ASSERT_EQ(rows.size(), 3600u);
    EXPECT_TRUE(InsertRows(Db(), "INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added)", 3, rows));
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM Preset_Tags_V2")[0][0], "1200");
    EXPECT_EQ(mModel.GetTagsOfPresets(paths), std::set<std::string>{"a"});

    // A preset's own rows: 600 product ids and 400 metadata entries are 1,200 values each.
    const std::string preset = Query(Db(), "SELECT key_id FROM Preset_Id ORDER BY key_id LIMIT 1")[0][0];
    std::vector<int32_t> productIds;
    for (int32_t id = 1; id <= 600; ++id)
        productIds.push_back(id);
    mModel.SetPresetProductIds(preset, productIds);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM Preset_ProductIds")[0][0], "600");
    std::map<std::string, std::string> metadata;
    for (int i = 0; i < 400; ++i)
        metadata["entry " + std::to_string(i)] = "value";
    mModel.SetPresetMetadata(preset, metadata);
    EXPECT_EQ(Query(Db(), "SELECT COUNT(*) FROM Preset_Metadata")[0][0], "400");
}

TEST_F(PresetTagsTest, PlaylistsAndSongsPerInstrument)
{
    mModel.InsertPlaylist("L", "13", 1);
    const std::string key = mModel.GetPlaylistKey("L", "13");
    const std::string firstChange = mModel.GetPlaylistLastChange(key);
    ASSERT_EQ(Db().execute("UPDATE Playlists_V2 SET last_change = 'old'"), 0);
    mModel.InsertPlaylist("L", "13", 5); // kept as it was
    EXPECT_EQ(mModel.GetPlaylistKey("L", "13"), key);
    EXPECT_EQ(mModel.GetPlaylistLastChange(key), "old");
    EXPECT_FALSE(firstChange.empty());
    mModel.InsertPlaylist("L", "60", 0);
    const std::string other = mModel.GetPlaylistKey("L", "60");
    EXPECT_NE(other, key);
    mModel.TouchPlaylist("L");
    EXPECT_NE(mModel.GetPlaylistLastChange(key), "old");
    EXPECT_NE(mModel.GetPlaylistLastChange(other), "old");

    mModel.InsertPlaylistSong(key, "S1", 0);
    mModel.InsertPlaylistSong(key, "S2", 1);
    EXPECT_TRUE(mModel.PlaylistSongExists("L", "13", "S1"));
    EXPECT_FALSE(mModel.PlaylistSongExists("L", "60", "S1"));
    mModel.RenamePlaylistSong(key, "S2", "S1"); // taken: nothing changes
    EXPECT_FALSE(mModel.GetPlaylistSongKey(key, "S2").empty());
    mModel.SetPlaylistSongIndex(key, "S2", 7);
    EXPECT_EQ(Column(Db(), "SELECT idx FROM Playlist_Songs WHERE name = 'S2'"), std::vector<std::string>{"7"});
    mModel.DeletePlaylistSong(key, "S2");
    EXPECT_TRUE(mModel.GetPlaylistSongKey(key, "S2").empty());

    mModel.SetPlaylistIndex(other, 9);
    mModel.RenamePlaylist(other, "M");
    EXPECT_EQ(mModel.GetPlaylistNames("60"), std::vector<std::string>{"M"});

    ASSERT_EQ(
        Db().execute("INSERT INTO Playlist_Presets (playlist_key, preset_key, song_key, uuid) VALUES (?, 1, 0, 'u')",
                     {std::stoll(key)}),
        0);
    mModel.DeletePlaylist(key);
    for (const char* table : {"Playlist_Songs", "Playlist_Presets"})
        EXPECT_EQ(
            Column(Db(), std::string("SELECT COUNT(*) FROM ") + table + " WHERE playlist_key = ?", {std::stoll(key)}),
            std::vector<std::string>{"0"})
            << table;
    EXPECT_EQ(mModel.GetPlaylistNames("13"), std::vector<std::string>{});
}

TEST_F(PresetTagsTest, NameTablesGiveOneKeyPerName)
{
    const int32_t factory = mModel.GetOrAddPack("Core", true);
    const int32_t user = mModel.GetOrAddPack("Core", false);
    EXPECT_GT(factory, 0);
    EXPECT_GT(user, 0);
    EXPECT_NE(factory, user);
    EXPECT_EQ(mModel.GetOrAddPack("Core", true), factory);
    EXPECT_EQ(mModel.GetPackKey("Core", false), std::to_string(user));
    EXPECT_EQ(mModel.GetOrAddSoundDesigner("O'Brien"), mModel.GetOrAddSoundDesigner("O'Brien"));
    EXPECT_EQ(Column(Db(), "SELECT name FROM Sound_Designers"), std::vector<std::string>{"O'Brien"});
    EXPECT_EQ(mModel.GetOrAddArtist(""), 0);

    const int32_t bass = mModel.GetOrAddType("Bass");
    const int32_t empty = mModel.GetOrAddSubtype("", "Bass");
    EXPECT_GT(empty, 0);
    EXPECT_EQ(mModel.GetOrAddSubtype("", "Bass"), empty);
    EXPECT_NE(mModel.GetOrAddSubtype("Sub", "Bass"), empty);
    EXPECT_EQ(mModel.GetSubtypeKey("Sub", "Bass"), std::to_string(mModel.GetOrAddSubtype("Sub", "Bass")));
    EXPECT_EQ(mModel.GetOrAddSubtype("x", ""), 0);
    EXPECT_EQ(mModel.GetOrAddSubtype("x", "NoSuchType"), 0);
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Subtypes_V2"), std::vector<std::string>{"2"});
    EXPECT_EQ(mModel.GetTypeKey("Bass"), std::to_string(bass));
    EXPECT_EQ(mModel.GetCharacteristicTypeKey("Timbre"), "");

    std::string value = "stale";
    uint64_t stamp = 7;
    EXPECT_EQ(mModel.GetStatus("DBUpdate", value, stamp), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(stamp, 0u);
    // A written row reads back with the time it was written.
    const auto now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    ASSERT_EQ(mModel.SetStatus("DBUpdate", "1"), 0);
    EXPECT_EQ(mModel.GetStatus("DBUpdate", value, stamp), 0);
    EXPECT_EQ(value, "1");
    EXPECT_LE(stamp - now, 2u);
    // A time stamp that is no decimal number of seconds, or one beyond 64 bits, reads as 0.
    const struct
    {
        const char* mStored;
        uint64_t mRead;
    } stamps[] = {{"12x", 0},
                  {"", 0},
                  {"18446744073709551617", 0},
                  {"18446744073709551615", UINT64_MAX},
                  {"1767225600", 1767225600}};
    for (const auto& c : stamps)
    {
        ASSERT_EQ(Db().execute("INSERT OR REPLACE INTO Status VALUES ('odd', 'v', ?)", {std::string(c.mStored)}), 0);
        stamp = 7;
        EXPECT_EQ(mModel.GetStatus("odd", value, stamp), 0);
        EXPECT_EQ(value, "v");
        EXPECT_EQ(stamp, c.mRead) << c.mStored;
    }
}

TEST_F(PresetTagsTest, SubtypesOfATypeAndTheTypeColumn)
{
    const int32_t type = mModel.GetOrAddType("Zither");
    int32_t row = 0;
    for (const char* subtype : {"pad", "Lead", "bass", ""})
        AddPresetRow("/p/" + std::to_string(++row), type, mModel.GetOrAddSubtype(subtype, "Zither"));
    mModel.GetOrAddSubtype("unused", "Zither");
    EXPECT_EQ(mModel.GetSubtypesOfType("Zither", 13), (std::vector<std::string>{"bass", "Lead", "pad"}));

    // A type of the vocabulary adds its own subtypes, each once.
    const auto bass = mModel.GetSubtypesOfType("Bass", 13);
    EXPECT_FALSE(bass.empty());
    EXPECT_TRUE(std::is_sorted(bass.begin(), bass.end(),
                               [](const std::string& a, const std::string& b)
                               { return Velmora::ToUpperCopy(a) < Velmora::ToUpperCopy(b); }));
    EXPECT_FALSE(GetTypeVocabularyNames().empty());

    const struct
    {
        const char* mType;
        const char* mSubtype;
        int32_t mSort;
        const char* mText;
    } cases[] = {{"Bass", "Other", kSortPresetName, "Other Bass"},
                 {"Bass", "Other", kSortType, "Bass > Other"},
                 {"Keys", "", kSortPresetName, "Keys"},
                 {"Keys", "", kSortType, "Keys > "},
                 {"Lead", "Mono", kSortPresetName, "Mono"}};
    for (const auto& c : cases)
    {
        PresetDataId id("n", "b", 0);
        id.mType = c.mType;
        id.mSubtype = c.mSubtype;
        mModel.mBrowsing.mSortKey = c.mSort;
        EXPECT_EQ(mModel.FormatTypeAndSubtype(id), c.mText);
    }
}

TEST_F(PresetTagsTest, BulkInsertsAndNameTables)
{
    std::set<std::string> artists{"", "A"};
    mModel.InsertArtists(artists);
    EXPECT_EQ(artists, std::set<std::string>{"A"});
    std::set<std::string> onlyEmpty{""};
    EXPECT_EQ(Statements([&] { mModel.InsertArtists(onlyEmpty); }), std::vector<std::string>{});
    EXPECT_EQ(Statements(
                  [&] {
                      mModel.InsertSoundDesigners({"", "O'B"});
                  }),
              std::vector<std::string>{"INSERT OR IGNORE INTO Sound_Designers (name) VALUES (''), ('O''B')"});
    EXPECT_EQ(Statements(
                  [&] {
                      mModel.InsertPacks({{"Core", true}, {"Core", false}});
                  }),
              std::vector<std::string>{"INSERT OR IGNORE INTO Packs (name,factory) VALUES ('Core',0), ('Core',1)"});
    mModel.InsertTypes({"Bass", "Lead"});
    mModel.InsertLegacyTypes({"Old"});
    // A subtype whose type has no row is skipped, the others go in one statement.
    EXPECT_EQ(Statements(
                  [&] {
                      mModel.InsertSubtypes({{"", "Bass"}, {"Sub", "Bass"}, {"x", "Nope"}});
                  })
                  .back(),
              "INSERT OR IGNORE INTO Subtypes_V2 (name,type_key) VALUES ('',1),('Sub',1)");
    EXPECT_TRUE(mLog.Contains("Subtype skipped: its type has no row"));
    mModel.InsertCharacteristics({{"Timbre", {"Warm", "Dark"}}, {"Mood", {"Warm"}}, {"Empty", {}}});
    EXPECT_EQ(Statements([&] { mModel.InsertCharacteristics({}); }), std::vector<std::string>{});

    const NameTables tables = mModel.LoadNameTables();
    EXPECT_EQ(tables.mPacks.size(), 2u);
    EXPECT_TRUE(tables.mPacks.count({"Core", true}));
    EXPECT_EQ(tables.mSoundDesigners.size(), 2u);
    EXPECT_EQ(tables.mArtists, (std::map<std::string, int32_t>{{"A", 1}}));
    EXPECT_EQ(tables.mTypes.size(), 2u);
    EXPECT_EQ(tables.mLegacyTypes.size(), 1u);
    EXPECT_EQ(tables.mSubtypes.size(), 2u);
    EXPECT_TRUE(tables.mSubtypes.count({"Sub", 1}));
    // A name is unique across types: "Warm" stays under the first type in map order (Mood).
    EXPECT_EQ(tables.mCharacteristics.size(), 2u);
    EXPECT_FALSE(tables.mCharacteristics.count({"Warm", "Timbre"}));

    // Nothing refers to these names yet: the closed set removes them.
    EXPECT_EQ(mModel.DeleteUnreferenced(UnreferencedRows::kPacks), 0);
    EXPECT_EQ(mModel.DeleteUnreferenced(UnreferencedRows::kCharacteristics), 0);
    EXPECT_TRUE(mModel.LoadNameTables().mPacks.empty());
    EXPECT_TRUE(mModel.LoadCharacteristicKeys().empty());
}

TEST_F(PresetTagsTest, CharacteristicsOfATypeWithoutKeyAreLeftOut)
{
    // The empty type name never gets a key: its names would go in under no type.
    mModel.InsertCharacteristics({{"", {"Loose"}}, {"Mood", {"Calm"}}});
    EXPECT_TRUE(mLog.Contains("Characteristics skipped: their type has no row"));
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Characteristics WHERE type_key NOT IN (SELECT key_id FROM "
                           "Characteristics_Types)"),
              std::vector<std::string>{"0"});
    // The name stays free for the type a later preset gives it.
    mModel.InsertCharacteristicsOfPreset({{"Timbre", {"Loose"}}});
    const CharacteristicKeys keys = mModel.LoadCharacteristicKeys();
    EXPECT_TRUE(keys.count({"Loose", "Timbre"}));
    EXPECT_TRUE(keys.count({"Calm", "Mood"}));
}

TEST_F(PresetTagsTest, InstrumentsAndVariations)
{
    // Key 79 has three variation names.
    EXPECT_EQ(mModel.GetOrUpdateVariation(2, 79, true), 0);
    const int32_t key = mModel.GetOrUpdateVariation(2, 79, false);
    EXPECT_GT(key, 0);
    EXPECT_EQ(mModel.GetOrUpdateVariation(2, 79, true), key);
    EXPECT_EQ(Column(Db(), "SELECT name FROM Variations"), std::vector<std::string>{"Mono"});
    EXPECT_EQ(mModel.GetOrUpdateVariation(3, 79, false), 1);
    EXPECT_EQ(mModel.GetOrUpdateVariation(-1, 79, true), 1);
    // Without a list every index is index 0.
    mModel.GetOrUpdateVariation(5, 13, true);
    EXPECT_EQ(mModel.GetOrUpdateVariation(0, 13, false), mModel.GetOrUpdateVariation(7, 13, false));

    EXPECT_EQ(Statements([&] { mModel.InsertInstruments({}); }), std::vector<std::string>{});
    const auto statements = Statements([&] { mModel.InsertInstruments({60, 13}); });
    ASSERT_FALSE(statements.empty());
    EXPECT_TRUE(statements[0].starts_with("INSERT OR IGNORE INTO Instruments (key_id, name, display_name, version, "
                                          "category_id) VALUES (13,"))
        << statements[0];
    EXPECT_NE(statements[0].find("),(60,"), std::string::npos);
    EXPECT_EQ(statements.back(), "DELETE FROM Variations WHERE instrument_id NOT IN (SELECT DISTINCT key_id FROM "
                                 "Instruments)");
    // Key 79 is not in Instruments: its variation rows went.
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Variations WHERE instrument_id = '79'"),
              std::vector<std::string>{"0"});
    mModel.UpsertInstrument(0);
    mModel.UpsertInstrument(13);
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Instruments"), std::vector<std::string>{"2"});
}
