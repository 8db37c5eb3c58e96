// Preset rows: adding and updating identities, links, removal, finders, the result and identity
// readers, the current preset and relative paths.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

class PresetRowsTest : public DatabaseFixture
{
protected:
    PresetRowsTest() : mModel(DatabasePath(), mFolder.Path().string(), {})
    {
        std::filesystem::create_directories(mFolder / "presets" / "Factory");
        std::filesystem::create_directory_symlink(mFolder / "presets", mFolder / "link");
    }

    Database& Db() { return mModel.GetDatabase(); }

    std::string PresetFile(const std::string& inName)
    {
        const auto path = mFolder / "presets" / "Factory" / inName;
        std::ofstream(path) << "x";
        return path.string();
    }

    static PresetDataId Identity(const std::string& inName)
    {
        PresetDataId id(inName, "Core", 0);
        id.mInstrumentKey = 13;
        id.mSoundDesigner = "Ann";
        id.mType = "Bass";
        id.mSubtype = "Sub";
        id.mInstrumentVersion = "2.1";
        id.mComment = "c";
        id.mProductIds = {7, 9};
        id.mMetadata = {{"k", "v"}};
        id.mCharacteristics = {{"Timbre", {"Warm"}}};
        return id;
    }

    size_t Count(const std::string& inTable, const std::string& inWhere = "1")
    {
        return std::stoul(Column(Db(), "SELECT COUNT(*) FROM " + inTable + " WHERE " + inWhere).at(0));
    }

    PresetBrowserModel mModel;
};

} // namespace

TEST_F(PresetRowsTest, AnIdentityAddedTwiceKeepsOneRowAndKey)
{
    const std::string file = PresetFile("Lead");
    const std::string linked = (mFolder / "link" / "Factory" / "Lead").string();
    const std::string dotted = (mFolder / "presets" / "." / "Factory" / "Lead").string();
    const int32_t key = mModel.AddOrUpdatePreset(Identity("Lead"), file, 100);
    ASSERT_GT(key, 0);
    ASSERT_EQ(Db().execute("UPDATE Preset_Id SET hide_in_browser = 1"), 0);

    PresetDataId changed = Identity("Lead");
    changed.mInstrumentVersion.clear();
    changed.mSubtype.clear();
    EXPECT_EQ(mModel.AddOrUpdatePreset(changed, linked, 200), key);
    EXPECT_EQ(mModel.AddOrUpdatePreset(changed, dotted, 300), key);
    EXPECT_EQ(Count("Preset_Id"), 1u);
    EXPECT_EQ(Query(Db(), "SELECT key_id, hide_in_browser, instrument_version, time_last_save, artist, file_path "
                          "FROM Preset_Id"),
              (Rows{{std::to_string(key), "1", "2.1", "300", "0", "presets/Factory/Lead"}}));
    // No subtype: the type's empty-named subtype row.
    EXPECT_EQ(Column(Db(), "SELECT st.name || '|' || t.name FROM Preset_Id pi INNER JOIN Subtypes_V2 st ON st.key_id "
                           "= pi.subtype_v2 INNER JOIN Types_V2 t ON t.key_id = st.type_key"),
              std::vector<std::string>{"|Bass"});
    EXPECT_EQ(mModel.GetPresetKeyFromPath(linked), std::to_string(key));
    EXPECT_EQ(Column(Db(), "SELECT product_id FROM Preset_ProductIds ORDER BY product_id"),
              (std::vector<std::string>{"7", "9"}));
    EXPECT_EQ(Column(Db(), "SELECT name || '=' || value FROM Preset_Metadata"), std::vector<std::string>{"k=v"});
    EXPECT_EQ(Column(Db(), "SELECT name FROM Characteristics"), std::vector<std::string>{"Warm"});
    EXPECT_EQ(Count("Preset_Characteristics"), 0u); // added to the vocabulary, not linked
}

TEST_F(PresetRowsTest, ARowWithoutHiddenFlagIsUpdatedInPlaceAndStaysHidden)
{
    // The column may hold NULL in a file another writer made: the row is still the preset's.
    const std::string file = PresetFile("Pad");
    const int32_t key = mModel.AddOrUpdatePreset(Identity("Pad"), file, 100);
    ASSERT_GT(key, 0);
    ASSERT_EQ(Db().execute("INSERT INTO Tags_V2 (name, display_name) VALUES ('t', 't')"), 0);
    ASSERT_EQ(Db().execute("INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) SELECT ?, key_id, '1' FROM "
                           "Tags_V2",
                           {key}),
              0);
    ASSERT_EQ(Db().execute("UPDATE Preset_Id SET hide_in_browser = NULL"), 0);

    EXPECT_EQ(mModel.AddOrUpdatePreset(Identity("Pad"), file, 200), key);
    EXPECT_EQ(Query(Db(), "SELECT key_id, hide_in_browser, time_last_save FROM Preset_Id"),
              (Rows{{std::to_string(key), "1", "200"}}));
    EXPECT_EQ(mModel.GetTagsOfPreset(std::filesystem::canonical(file).string()), std::vector<std::string>{"t"});
}

TEST_F(PresetRowsTest, TheKeyOfAPathSaysWhetherTheRowIsHidden)
{
    const std::string file = std::filesystem::canonical(PresetFile("Pad")).string();
    const int32_t key = mModel.AddOrUpdatePreset(Identity("Pad"), file, 100);
    ASSERT_GT(key, 0);
    // Only "0" shows a preset: a NULL flag, from another writer, hides it as "1" does.
    for (const auto& [flag, hidden] : {std::pair{"0", false}, {"1", true}, {"NULL", true}})
    {
        ASSERT_EQ(Db().execute(std::string("UPDATE Preset_Id SET hide_in_browser = ") + flag), 0);
        const auto found = mModel.GetPresetKeyByPath(file);
        ASSERT_TRUE(found.has_value()) << flag;
        EXPECT_EQ(found->mKey, std::to_string(key)) << flag;
        EXPECT_EQ(found->mHidden, hidden) << flag;
    }
    EXPECT_FALSE(mModel.GetPresetKeyByPath(file + "2").has_value());
    EXPECT_FALSE(mModel.GetPresetKeyByPath("").has_value());
}

TEST_F(PresetRowsTest, RemovalLeavesNoRowWithTheKey)
{
    const int32_t key = mModel.AddOrUpdatePreset(Identity("Pad"), PresetFile("Pad"), 1);
    const std::string keyText = std::to_string(key);
    auto keys = mModel.LoadCharacteristicKeys();
    mModel.LinkPresetToCharacteristics({{"Timbre", {"Warm"}}}, keyText, keys);
    mModel.InsertTag("t", "T", 0, true, "FFFFFF");
    mModel.InsertPlaylist("L", "13", 0);
    for (const char* sql : {"INSERT INTO Preset_Tags_V2 (preset_key, tag_key, date_added) VALUES (?, 1, '0')",
                            "INSERT INTO Featured (featured_idx, instrument_key, preset_key) VALUES (0, 13, ?)",
                            "INSERT INTO Playlist_Presets (preset_key, playlist_key, song_key, uuid) VALUES (?, 1, 0, "
                            "'u')"})
        ASSERT_EQ(Db().execute(sql, {key}), 0) << sql;

    mModel.RemovePresetFromDatabase(keyText, true);
    for (const char* table : {"Preset_Characteristics", "Preset_Metadata", "Preset_ProductIds", "Preset_Tags_V2",
                              "Featured", "Playlist_Presets"})
        EXPECT_EQ(Count(table, "preset_key = " + keyText), 0u) << table;
    EXPECT_EQ(Count("Preset_Id"), 0u);

    mLog.Clear();
    mModel.SetFavorite({}, true);
    mModel.RemovePresetFromDatabase("12345", false); // no rows: runs without error
    EXPECT_EQ(CountMessages(mLog, "[execute] query failed"), 0u);
    EXPECT_EQ(CountMessages(mLog, "[execute] UPDATE"), 0u);
}

TEST_F(PresetRowsTest, CharacteristicLinksAreReplacedAndStopAtTheFirstNameWithoutKey)
{
    const std::string key = std::to_string(mModel.AddOrUpdatePreset(Identity("Keys"), PresetFile("Keys"), 1));
    mModel.InsertCharacteristicsOfPreset({{"A", {"x", "y"}}});
    CharacteristicKeys keys = mModel.LoadCharacteristicKeys();
    auto linked = [&]
    {
        return Column(Db(), "SELECT c.name FROM Preset_Characteristics pc INNER JOIN Characteristics c ON c.key_id = "
                            "pc.characteristic_key ORDER BY c.name");
    };

    // z is in no vocabulary: A is linked, the error is logged, z gets a 0 entry and B stays unlinked.
    mLog.Clear();
    mModel.LinkPresetToCharacteristics({{"A", {"x", "y"}}, {"B", {"z"}}}, key, keys);
    EXPECT_EQ(linked(), (std::vector<std::string>{"x", "y"}));
    EXPECT_TRUE(mLog.Contains("Some characteristics are missing in the database"));
    ASSERT_EQ(keys.count({"z", "B"}), 1u);
    EXPECT_EQ(keys.at({"z", "B"}), 0);
    EXPECT_EQ(Count("Characteristics", "name = 'z'"), 0u);

    // The old links go first; a missing name in the first type leaves the preset without links.
    mModel.LinkPresetToCharacteristics({{"A", {"x", "w"}}, {"C", {"y"}}}, key, keys);
    EXPECT_TRUE(linked().empty());
    mModel.LinkPresetToCharacteristics({{"A", {"y"}}}, key, keys);
    EXPECT_EQ(linked(), (std::vector<std::string>{"y"}));
}

TEST_F(PresetRowsTest, UpdatesRenamesFavouritesAndFinders)
{
    const std::string file = PresetFile("Bass");
    const std::string key = std::to_string(mModel.AddOrUpdatePreset(Identity("Bass"), file, 1));
    PresetRowUpdate update;
    update.mSaveTime = "5";
    update.mInstrumentKey = 13;
    mModel.UpdatePreset(key, update);
    EXPECT_EQ(Query(Db(), "SELECT instrument_version, comment, time_last_save FROM Preset_Id"),
              (Rows{{"2.1", "c", "5"}}));

    mModel.SetFavorite({key}, true);
    EXPECT_EQ(Column(Db(), "SELECT favorite FROM Preset_Id"), std::vector<std::string>{"1"});
    mModel.SetFavorite({key, "1; DROP TABLE Preset_Id"}, false); // not a key: nothing runs
    EXPECT_EQ(Column(Db(), "SELECT favorite FROM Preset_Id"), std::vector<std::string>{"1"});

    PresetDataId id = Identity("Bass");
    EXPECT_EQ(mModel.FindPresetFilePath(id, true), std::filesystem::canonical(file).string());
    id.mFactory = true;
    EXPECT_EQ(mModel.FindPresetFilePath(id, true), "");
    EXPECT_FALSE(mModel.FindPresetFilePath(id, false).empty());
    id.mHidden = 1;
    EXPECT_EQ(mModel.FindPresetFilePath(id, false), "");

    const std::string moved = (mFolder / "presets" / "Factory" / "Bass 2").string();
    EXPECT_EQ(mModel.RenamePresetFile((mFolder / "link" / "Factory" / "Bass").string(), "Bass 2", moved), 0);
    EXPECT_EQ(mModel.GetPresetKeyFromPath(moved), key);
    EXPECT_EQ(Column(Db(), "SELECT name FROM Preset_Id"), std::vector<std::string>{"Bass 2"});
}

// The path column holds a file of the presets folder relative to it, so that a library copied
// elsewhere keeps its rows; a row of an older version holds the whole path and is found, listed and
// kept as before, its key too, until an update writes the newer form; a file outside the folder keeps
// its whole path. Every face of the model gives the whole path.
TEST_F(PresetRowsTest, PathsBelowTheFolderAreKeptRelativeAndOlderWholePathsReadAsBefore)
{
    const std::string root = std::filesystem::canonical(mFolder.Path()).string();
    const std::string lead = PresetFile("Lead");
    const std::string bass = PresetFile("Bass");
    const Velmora::Testing::TempFolder elsewhere{"rows-elsewhere"};
    const std::filesystem::path outside = std::filesystem::canonical(elsewhere.Path()) / "Far";
    std::ofstream(outside) << "x";

    const std::string leadKey = std::to_string(mModel.AddOrUpdatePreset(Identity("Lead"), lead, 1));
    // As an older version wrote it.
    ASSERT_EQ(Db().execute("INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                           "time_last_save, favorite) VALUES ('Bass', 13, 0, 0, ?, '1', 1)",
                           {root + "/presets/Factory/Bass"}),
              0);
    const std::string bassKey = Column(Db(), "SELECT key_id FROM Preset_Id WHERE name = 'Bass'").at(0);
    const std::string farKey = std::to_string(mModel.AddOrUpdatePreset(Identity("Far"), outside.string(), 1));
    EXPECT_EQ(Column(Db(), "SELECT file_path FROM Preset_Id ORDER BY key_id"),
              (std::vector<std::string>{"presets/Factory/Lead", root + "/presets/Factory/Bass", outside.string()}));

    const std::string linkedBass = (mFolder / "link" / "Factory" / "Bass").string();
    for (const auto& [path, key] : {std::pair{lead, leadKey}, {linkedBass, bassKey}, {outside.string(), farKey}})
        EXPECT_EQ(mModel.GetPresetKeyFromPath(path), key) << path;
    EXPECT_EQ(mModel.FindPresetFilePath(Identity("Lead"), true), root + "/presets/Factory/Lead");

    // An update of the older row keeps its key and writes the newer form.
    EXPECT_EQ(std::to_string(mModel.AddOrUpdatePreset(Identity("Bass"), bass, 2)), bassKey);
    EXPECT_EQ(Column(Db(), "SELECT file_path FROM Preset_Id WHERE key_id = ?", {bassKey}),
              std::vector<std::string>{"presets/Factory/Bass"});
    EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Preset_Id"), std::vector<std::string>{"3"});

    // The result rows as the browser lists them.
    for (const char* stored : {"presets/Factory/Lead", "/elsewhere/X"})
    {
        std::vector<std::string> texts(27, "");
        texts[5] = stored;
        std::vector<char*> pointers;
        for (auto& text : texts)
            pointers.push_back(text.data());
        PresetBrowserModel::ReadResultRow(&mModel, 27, pointers.data(), nullptr);
    }
    EXPECT_EQ(mModel.GetPresetPaths({0, 1}),
              (std::vector<std::string>{root + "/presets/Factory/Lead", "/elsewhere/X"}));
}

TEST_F(PresetRowsTest, ResultRowsAndPaths)
{
    // 27 columns as the result query gives them; index 16 is the allowed flag.
    auto read = [&](const char* inPath, const char* inAllowed, const char* inFeatured)
    {
        std::vector<std::string> texts(27, "");
        texts[1] = "Name";
        texts[2] = "Bass";
        texts[3] = "Core";
        texts[4] = "42";
        texts[5] = inPath;
        texts[8] = "Sub";
        texts[11] = "13";
        texts[12] = "1";
        texts[13] = "0";
        texts[17] = "2";
        texts[22] = "2.1";
        texts[25] = "1";
        texts[26] = "Artist";
        std::vector<char*> pointers;
        for (auto& text : texts)
            pointers.push_back(text.data());
        pointers[16] = const_cast<char*>(inAllowed);
        pointers[15] = const_cast<char*>(inFeatured);
        PresetBrowserModel::ReadResultRow(&mModel, 27, pointers.data(), nullptr);
    };
    read("/p/0", nullptr, nullptr);
    read("/p/1", "0", "3");
    read("/p/2", "1", nullptr);
    read("/p/3", "1", nullptr);
    read("/p/4", "1", nullptr);
    ASSERT_EQ(mModel.mResultRows.size(), 5u);
    const ResultRow& first = mModel.mResultRows[0];
    EXPECT_TRUE(first.mAllowed);
    EXPECT_FALSE(first.mFeatured);
    EXPECT_TRUE(mModel.mResultRows[1].mFeatured);
    EXPECT_FALSE(mModel.mResultRows[1].mAllowed);
    EXPECT_EQ(first.mPresetKey, 42);
    EXPECT_TRUE(first.mQuillbayFactory);
    EXPECT_TRUE(first.mId.mLiked);
    EXPECT_FALSE(first.mId.mFactory);
    EXPECT_EQ(first.mId.mVariation, 2);
    EXPECT_EQ(first.mId.mArtist, "Artist");
    EXPECT_EQ(first.mId.mSubtype, "Sub");
    EXPECT_EQ(mModel.mListedPresetPaths, std::vector<std::string>{"/p/1"});
    EXPECT_EQ(mModel.GetPresetPaths({2, -1, 99, 0}), (std::vector<std::string>{"/p/2", "/p/0"}));

    std::vector<char*> few(25, nullptr);
    PresetBrowserModel::ReadResultRow(&mModel, 25, few.data(), nullptr);
    PresetBrowserModel::ReadResultRow(nullptr, 27, few.data(), nullptr);
    EXPECT_EQ(mModel.mResultRows.size(), 5u);
}

TEST_F(PresetRowsTest, IdentityRowsFromTheDatabase)
{
    PresetDataId id = Identity("Lead");
    id.mArtist = "Bo";
    id.mLiked = true;
    mModel.AddOrUpdatePreset(id, PresetFile("Lead"), 77);
    std::vector<PresetDataId> ids;
    ASSERT_EQ(Db().execute("SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, pi.instrument_version, "
                           "sd.name, t.name, p.name, pi.favorite, p.factory, pi.comment, pi.mode, pi.time_last_save, "
                           "pi.instrument_variation_key_id, pi.hide_in_browser, st.name, COALESCE(a.name, ''), "
                           "pi.instrument_key_part1, pi.instrument_key_part2 FROM Preset_Id pi INNER JOIN Instruments "
                           "i ON i.key_id = pi.instrument_key INNER JOIN Sound_Designers sd ON sd.key_id = "
                           "pi.sound_designer INNER JOIN Types_V2 t ON t.key_id = pi.type_v2 INNER JOIN Packs p ON "
                           "p.key_id = pi.pack INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 LEFT JOIN "
                           "Artists a ON a.key_id = pi.artist",
                           PresetBrowserModel::ReadPresetIdentityRow, &ids),
              0);
    ASSERT_EQ(ids.size(), 1u);
    const PresetDataId& read = ids[0];
    EXPECT_EQ(read.mName, "Lead");
    EXPECT_EQ(read.mInstrumentKey, 13);
    EXPECT_EQ(read.mInstrumentVersion, "2.1");
    EXPECT_EQ(read.mSoundDesigner, "Ann");
    EXPECT_EQ(read.mType, "Bass");
    EXPECT_EQ(read.mSubtype, "Sub");
    EXPECT_EQ(read.mBank, "Core");
    EXPECT_EQ(read.mArtist, "Bo");
    EXPECT_TRUE(read.mLiked);
    EXPECT_EQ(read.mSaveTime, 77);
    EXPECT_EQ(read.mComment, "c");
}

TEST_F(PresetRowsTest, CurrentPresetAndRelativePaths)
{
    PresetDataId id = Identity("X");
    mModel.mPendingRow = 4;
    id.mInstrumentKey = 0;
    mModel.SetCurrentPreset(id, "/p/x", 3);
    EXPECT_EQ(mModel.mCurrentRow, -1);
    EXPECT_EQ(mModel.mPendingRow, 4);
    id.mInstrumentKey = 13;
    mModel.SetCurrentPreset(id, "/p/x", 3);
    EXPECT_EQ(mModel.mCurrentRow, 3);
    EXPECT_EQ(mModel.mPendingRow, -1);
    EXPECT_EQ(mModel.mCurrentPresetPath, "/p/x");
    mModel.mPendingRow = 5;
    mModel.SetCurrentPreset(id, "", 3);
    EXPECT_EQ(mModel.mCurrentPreset, PresetDataId());
    EXPECT_EQ(mModel.mCurrentPresetPath, "");
    EXPECT_EQ(mModel.mCurrentRow, -1);
    EXPECT_EQ(mModel.mPendingRow, 5);

    const std::string root = std::filesystem::canonical(mFolder.Path()).string();
    const struct
    {
        std::string mPath;
        bool mKeep;
        std::string mRelative;
    } cases[] = {{root + "/Factory/X", true, "/Factory/X"},
                 {root + "/Factory/X", false, "Factory/X"},
                 {(mFolder / "link" / "Factory").string(), true, "/presets/Factory"},
                 {root + "/../elsewhere/X", true, ""},
                 {root + "x/Factory/X", true, ""},
                 {"/etc/passwd", false, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(mModel.ToRelativePresetPath(c.mPath, c.mKeep), c.mRelative) << c.mPath;
    EXPECT_EQ(GetCanonicalPath("/no/such/file", true), "/no/such/file");
}

// The weak form follows Boost.Filesystem's version 3 rules: a missing rest ending in a separator names
// ".", a wholly missing relative path stays relative and normal; the strict form needs the file.
TEST_F(PresetRowsTest, CanonicalPathsFollowTheBoostRules)
{
    const std::string root = std::filesystem::canonical(mFolder.Path()).string();
    std::filesystem::create_symlink(mFolder / "loop", mFolder / "loop");
    const std::string missing = "missing-" + std::to_string(::getpid());
    const struct
    {
        std::string mPath;
        bool mStrict;
        std::string mCanonical;
    } cases[] = {{(mFolder / "link" / "Factory").string(), true, root + "/presets/Factory"},
                 {(mFolder / "link" / "Factory" / "..").string() + "/", true, root + "/presets"},
                 {(mFolder / "link" / "Factory" / "New").string(), false, root + "/presets/Factory/New"},
                 {(mFolder / "link" / "New" / ".." / "Old").string(), false, root + "/presets/Old"},
                 {(mFolder / "link" / "New").string() + "/", false, root + "/presets/New/."},
                 {(mFolder / "link" / "New" / ".").string(), false, root + "/presets/New/."},
                 {missing + "/a/../b/", false, missing + "/b/."},
                 {(mFolder / "link" / "New").string(), true, (mFolder / "link" / "New").string()},
                 {(mFolder / "loop" / "x").string(), false, (mFolder / "loop" / "x").string()},
                 {"", false, ""},
                 {"", true, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GetCanonicalPath(c.mPath, c.mStrict), c.mCanonical) << c.mPath << (c.mStrict ? " strict" : "");
    EXPECT_EQ(mModel.ToRelativePresetPath(root + "/presets/New/", true), "/presets/New/.");
}

TEST_F(PresetRowsTest, HostileNamesThroughAPresetRow)
{
    const std::string layout = Column(Db(), "SELECT group_concat(name || COALESCE(sql, '')) FROM sqlite_master").at(0);
    const std::string names[] = {
        "'", "''", "\\", "%", "_", ";--", "\"", "../x", "a/b", "\xC3\x28\xFF", "\xF0\x9F\x8E\xB9"};
    int index = 0;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        PresetDataId id = Identity(name);
        id.mBank = name;
        id.mSoundDesigner = name;
        id.mArtist = name;
        id.mType = name;
        id.mSubtype = name;
        id.mComment = name;
        id.mMetadata = {{name, name}};
        id.mCharacteristics = {{name, {name}}};
        const std::string path = "/p/" + std::to_string(++index);
        const int32_t key = mModel.AddOrUpdatePreset(id, path, 1);
        ASSERT_GT(key, 0);
        EXPECT_EQ(mModel.FindPresetFilePath(id, true), path);
        EXPECT_EQ(Query(Db(),
                        "SELECT pi.name, p.name, sd.name, a.name, t.name, st.name, pi.comment FROM Preset_Id pi "
                        "INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN Sound_Designers sd ON sd.key_id = "
                        "pi.sound_designer INNER JOIN Artists a ON a.key_id = pi.artist INNER JOIN Types_V2 t "
                        "ON t.key_id = pi.type_v2 INNER JOIN Subtypes_V2 st ON st.key_id = pi.subtype_v2 "
                        "WHERE pi.key_id = ?",
                        {key}),
                  (Rows{{name, name, name, name, name, name, name}}));
        auto keys = mModel.LoadCharacteristicKeys();
        mModel.LinkPresetToCharacteristics(id.mCharacteristics, std::to_string(key), keys);
        EXPECT_EQ(Column(Db(), "SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key = ?", {key}),
                  std::vector<std::string>{"1"});
    }
    // A NUL cannot enter: the row is not written.
    PresetDataId nul = Identity(std::string("a\0b", 3));
    EXPECT_EQ(mModel.AddOrUpdatePreset(nul, "/p/nul", 1), 0);
    EXPECT_EQ(Column(Db(), "SELECT group_concat(name || COALESCE(sql, '')) FROM sqlite_master").at(0), layout);
}

TEST_F(PresetRowsTest, WritesDuringPopulationOpenNoTransaction)
{
    const std::string key = std::to_string(mModel.AddOrUpdatePreset(Identity("P"), PresetFile("P"), 1));
    mModel.mPopulating = true;
    mLog.Clear();
    mModel.RemovePresetFromDatabase(key, true);
    auto keys = mModel.LoadCharacteristicKeys();
    mModel.LinkPresetToCharacteristics({{"Timbre", {"Warm"}}}, key, keys);
    EXPECT_EQ(CountMessages(mLog, "[execute] BEGIN"), 0u);
    mModel.mPopulating = false;
    // Linking never begins a transaction of its own: inside a caller's it must not collide with it.
    {
        ScopedTransaction transaction(Db());
        mModel.LinkPresetToCharacteristics({{"Timbre", {"Warm"}}}, key, keys);
        EXPECT_TRUE(transaction.Commit());
    }
    EXPECT_EQ(CountMessages(mLog, "[execute] BEGIN IMMEDIATE"), 1u);
    EXPECT_FALSE(mLog.Contains("could not begin a transaction"));
}

TEST_F(PresetRowsTest, ValueTuplesRenderWithTheirTextsQuoted)
{
    const int32_t key = mModel.AddOrUpdatePreset(Identity("Tuple"), PresetFile("Tuple"), 1);
    ASSERT_EQ(key, 1);
    const std::string text = std::to_string(key);
    struct Case
    {
        const char* mName;
        std::function<void()> mWrite;
        std::string mStatement;
    };
    const Case cases[] = {
        {"packs",
         [&] {
             mModel.InsertPacks({{"Rock'n Roll", false}, {"Alpha", true}});
         },
         "INSERT OR IGNORE INTO Packs (name,factory) VALUES ('Alpha',1), ('Rock''n Roll',0)"},
        {"characteristics",
         [&]
         {
             NameTables names = mModel.LoadNameTables();
             mModel.LinkPresetToCharacteristics({{"Timbre", {"Warm"}}}, text, names.mCharacteristics);
         },
         "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1,1)"},
        {"product ids",
         [&] {
             mModel.SetPresetProductIds(text, {7, 9});
         },
         "INSERT OR IGNORE INTO Preset_ProductIds (preset_key, product_id) VALUES (1,7), (1,9)"},
        {"metadata",
         [&] {
             mModel.SetPresetMetadata(text, {{"mood", "it's"}});
         },
         "INSERT OR REPLACE INTO Preset_Metadata (preset_key, name, value) VALUES (1,'mood','it''s')"},
    };
    for (const Case& check : cases)
    {
        SCOPED_TRACE(check.mName);
        mLog.Clear();
        check.mWrite();
        EXPECT_EQ(CountMessages(mLog, "[execute] " + check.mStatement), 1u)
            << ::testing::PrintToString(mLog.Messages());
    }
    EXPECT_EQ(Column(Db(), "SELECT name FROM Packs WHERE factory = 0 AND name LIKE 'Rock%'"),
              std::vector<std::string>{"Rock'n Roll"});
}
