// The preset browser model's construction: schema creation and versions, instruments, the row look-up.

#include "basictools/CException.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/tests/core/Preset/PresetTestSupport.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;

namespace {

class PresetBrowserModelTest : public DatabaseFixture
{
protected:
    std::unique_ptr<PresetBrowserModel> MakeModel(const std::vector<std::string>& inNames = {"Tessary V2"})
    {
        return std::make_unique<PresetBrowserModel>(DatabasePath(), mFolder.Path().string(), inNames);
    }

    // The layout as the file describes it, one line per entry.
    static std::string SchemaText(Database& ioDatabase)
    {
        std::string text;
        for (const auto& row : Query(ioDatabase, "SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master "
                                                 "ORDER BY type, name"))
            text += row[0] + " | " + row[1] + " | " + row[2] + " | " + row[3] + "\n";
        return text;
    }

    static size_t Count(Database& ioDatabase, std::string_view inType)
    {
        return std::stoul(Column(ioDatabase,
                                 "SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name NOT LIKE "
                                 "'sqlite_%'",
                                 {SqlValue(inType)})
                              .at(0));
    }
};

} // namespace

TEST_F(PresetBrowserModelTest, NewFileGetsTheGoldenLayout)
{
    auto model = MakeModel({});
    Database& database = model->GetDatabase();
    EXPECT_EQ(Count(database, "table"), 37u);
    EXPECT_EQ(Count(database, "index"), 20u);
    EXPECT_EQ(database.GetUserVersion(), kPresetDatabaseVersion);
    EXPECT_EQ(Column(database, "SELECT value FROM Booleans ORDER BY value"), (std::vector<std::string>{"0", "1"}));

    const std::string actual = SchemaText(database);
    const std::string golden = ReadBytes(TestDataPath("presetdb/schema.txt"));
    EXPECT_EQ(actual, golden);
    if (actual != golden)
        std::ofstream("presetdb-schema.actual.txt") << actual;

    // One notice pair per table, in creation order; "Songs" stands for Playlist_Songs.
    std::vector<std::string> creation;
    for (const std::string& message : mLog.Messages())
        if (message.starts_with("Creating table ") || message == "-> success")
            creation.push_back(message);
    ASSERT_EQ(creation.size(), 74u);
    const auto tables = GetPresetTables();
    for (size_t i = 0; i < tables.size(); ++i)
    {
        EXPECT_EQ(creation[2 * i], "Creating table " + std::string(tables[i].mLabel) + " : ");
        EXPECT_EQ(creation[2 * i + 1], "-> success");
    }
    EXPECT_EQ(creation[2 * 32], "Creating table Songs : ");
    EXPECT_EQ(CountMessages(mLog, "[execute] query failed"), 0u);
    EXPECT_EQ(CountMessages(mLog, "[execute] BEGIN IMMEDIATE"), 1u);
}

TEST_F(PresetBrowserModelTest, DefaultsAndConstraintsOfTheLayout)
{
    auto model = MakeModel({});
    Database& database = model->GetDatabase();
    ASSERT_EQ(database.execute("INSERT INTO Preset_Id (name, instrument_key, sound_designer, pack, file_path, "
                               "time_last_save) VALUES (?, 13, 1, 1, ?, ?)",
                               {SqlValue("Lead"), SqlValue("a/Lead"), SqlValue("0")}),
              0);
    EXPECT_EQ(Query(database, "SELECT key_id, instrument_variation_key_id, instrument_variation_part1_key_id, "
                              "instrument_variation_part2_key_id, featured_idx, time_last_open, type, rating, comment, "
                              "favorite, instrument_version, artist FROM Preset_Id"),
              (Rows{{"1", "1", "1", "1", "10000", "0", "0", "0.0", "", "0", "", "0"}}));

    ASSERT_EQ(database.execute("INSERT INTO Tags_V2 (key_id, name, display_name) VALUES (1, 'a', 'A')"), 0);
    EXPECT_EQ(Query(database, "SELECT idx, show_in_menu, color FROM Tags_V2"), (Rows{{"0", "1", "FFFFFF"}}));

    EXPECT_EQ(database.execute("INSERT INTO Packs (name, factory) VALUES ('A', 1), ('A', 0)"), 0);
    EXPECT_EQ(database.execute("INSERT INTO Packs (name, factory) VALUES ('A', 0)"), 19);

    EXPECT_EQ(database.execute("INSERT INTO Playlist_Presets VALUES (1, 1, 1, 0, 'u1')"), 0);
    EXPECT_EQ(database.execute("INSERT INTO Playlist_Presets VALUES (1, 2, 2, 1, 'u2')"), 19);
}

TEST_F(PresetBrowserModelTest, SecondCreationKeepsRowsAndVersion)
{
    auto model = MakeModel({});
    Database& database = model->GetDatabase();
    ASSERT_EQ(database.execute("INSERT INTO Status VALUES ('DBUpdate', '0', 't')"), 0);
    mLog.Clear();
    model->CreateTables();
    // Nine tables and seven indexes have no IF NOT EXISTS: they fail, are logged, and nothing else changes.
    EXPECT_EQ(CountMessages(mLog, "[execute] query failed"), 16u);
    EXPECT_FALSE(mLog.Contains("Tables not created correctly :("));
    EXPECT_EQ(database.GetUserVersion(), kPresetDatabaseVersion);
    EXPECT_EQ(Column(database, "SELECT name FROM Status"), (std::vector<std::string>{"DBUpdate"}));
    EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM Booleans"), (std::vector<std::string>{"2"}));
}

TEST_F(PresetBrowserModelTest, StoredVersionDecidesWhatHappensToTheFile)
{
    struct Case
    {
        std::string mName;
        int32_t mVersion;
        bool mWithCurrentTables;
        bool mRowKept;
    };
    const Case cases[] = {
        {"outdated layout is rebuilt", 7, true, false},
        {"negative version counts as outdated", -1, true, false},
        {"current file keeps its rows", 50, true, true},
        {"newer file is used as it is", 51, true, true},
        {"current version without tables gets them", 50, false, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        std::filesystem::remove_all(mFolder.Path());
        std::filesystem::create_directories(mFolder.Path());
        {
            Database database(DatabasePath(), 1000);
            if (test.mWithCurrentTables)
            {
                for (const auto& table : GetPresetTables())
                    database.execute(table.mCreate);
                database.execute("INSERT INTO Status VALUES ('kept', '1', 't')");
                database.execute("CREATE TABLE Leftover (x)");
            }
            database.SetUserVersion(test.mVersion);
        }
        auto model = MakeModel({});
        Database& database = model->GetDatabase();
        EXPECT_EQ(Count(database, "table"), test.mRowKept ? 38u : 37u);
        EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM Status"),
                  (std::vector<std::string>{test.mRowKept ? "1" : "0"}));
        EXPECT_EQ(database.GetUserVersion(), test.mVersion >= 50 ? test.mVersion : kPresetDatabaseVersion);
    }
}

TEST_F(PresetBrowserModelTest, DeclaredInstrumentsAreWrittenInOrder)
{
    auto model = MakeModel({"Tessary V2", "Unknown Synth", "Quill Bay", "Tessary V2"});
    EXPECT_EQ(model->mInstrumentKeys, (std::vector<std::string>{"13", "60", "13"}));
    const auto messages = mLog.Messages();
    EXPECT_EQ(Query(model->GetDatabase(), "SELECT key_id, name, display_name, version, category_id FROM Instruments "
                                          "ORDER BY key_id"),
              (Rows{{"13", "Tessary V2", "Tessary V", "2", "1"}, {"60", "Quill Bay", "Player", "5", "8"}}));
    EXPECT_EQ(CountMessages(mLog, "Adding Instruments : "), 1u);
    EXPECT_EQ(CountMessages(mLog, "No valid instrument id found for instrument: "), 1u);
    EXPECT_TRUE(mLog.Contains("No valid instrument id found for instrument: Unknown Synth"));
    EXPECT_EQ(messages.back(), "-> success");
    EXPECT_TRUE(mLog.Contains("[execute] INSERT OR REPLACE INTO Instruments (key_id, name, display_name, version, "
                              "category_id) VALUES (13, 'Tessary V2', 'Tessary V', '2', 1)"));
}

TEST_F(PresetBrowserModelTest, EmptyInstrumentListWritesNothing)
{
    auto model = MakeModel({});
    EXPECT_TRUE(model->mInstrumentKeys.empty());
    EXPECT_FALSE(mLog.Contains("Adding Instruments"));
    EXPECT_TRUE(Query(model->GetDatabase(), "SELECT * FROM Instruments").empty());
}

TEST_F(PresetBrowserModelTest, InstrumentWithoutMajorVersionStopsConstruction)
{
    try
    {
        MakeModel({"Tessary V2", "Effect 10"});
        FAIL() << "no exception";
    }
    catch (const Velmora::CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("ERROR: Instrument major version will never be 0"), std::string::npos);
        EXPECT_EQ(error.GetLocation(), "PresetBrowser/PresetBrowserModel");
    }
    Database database(DatabasePath(), 1000);
    EXPECT_EQ(Column(database, "SELECT key_id FROM Instruments"), (std::vector<std::string>{"13"}));
}

TEST_F(PresetBrowserModelTest, InitialStateAndPresetsFolder)
{
    std::filesystem::create_directories(mFolder / "presets");
    std::filesystem::create_directory_symlink(mFolder / "presets", mFolder / "link");
    auto model = std::make_unique<PresetBrowserModel>(DatabasePath(), (mFolder / "link/./").string(),
                                                      std::vector<std::string>{});
    EXPECT_EQ(model->mPresetsFolder, std::filesystem::canonical(mFolder / "presets").string());
    EXPECT_EQ(model->mDatabasePath, DatabasePath());
    EXPECT_EQ(model->mBrowsing.mSortKey, kSortPresetName);
    EXPECT_EQ(model->mBrowsing.mSecondarySortKey, kSortSoundDesigner);
    EXPECT_FALSE(model->mBrowsing.mFavoritesFirst);
    EXPECT_EQ(model->mCurrentPreset.mLegacyType, "Unknown");
    EXPECT_EQ(model->mCurrentPreset.mLegacySubtype, "Custom");
    EXPECT_EQ(model->mCurrentRow, -1);
    EXPECT_EQ(model->mPendingRow, -1);
    EXPECT_GE(model->mResultRows.capacity(), PresetBrowserModel::kReservedRows);
    EXPECT_GE(model->mListedPresetPaths.capacity(), PresetBrowserModel::kReservedRows);
}

TEST_F(PresetBrowserModelTest, FileThatIsNoDatabaseLeavesAnEmptyModel)
{
    std::ofstream(DatabasePath()) << "this is not a database, but a text file that is long enough to be read";
    auto model = MakeModel();
    EXPECT_GT(CountMessages(mLog, "[execute] query failed with error code 26"), 0u);
    EXPECT_EQ(model->mInstrumentKeys, (std::vector<std::string>{"13"}));
}

// A table count that gives no row counts as no table: the layout is tried, statement by statement.
TEST_F(PresetBrowserModelTest, UnreadableLayoutIsLaidOutAgain)
{
    {
        Database database(DatabasePath(), 1000);
        database.execute("PRAGMA journal_mode=DELETE");
        for (const auto& table : GetPresetTables())
            database.execute(table.mCreate);
        database.SetUserVersion(kPresetDatabaseVersion);
    }
    // The header (and its version) stays; the first page's table of the layout becomes noise.
    std::string bytes;
    {
        std::ifstream file(DatabasePath(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 4096u);
    for (size_t at = 100; at < 4096; ++at)
        bytes[at] = static_cast<char>(0xA5 ^ (at & 0xff));
    std::ofstream(DatabasePath(), std::ios::binary | std::ios::trunc) << bytes;
    mLog.Clear();

    auto model = MakeModel();
    EXPECT_EQ(model->GetDatabase().GetUserVersion(), kPresetDatabaseVersion);
    EXPECT_GT(CountMessages(mLog, "[execute] query failed with error code 11"), 0u);
    for (const auto& table : GetPresetTables())
        EXPECT_TRUE(mLog.Contains(std::string(table.mCreate))) << table.mCreate;
    EXPECT_EQ(model->mInstrumentKeys, (std::vector<std::string>{"13"}));
}

TEST(PresetDatabasePath, LivesInTheUserDataFolder)
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    EXPECT_EQ(GetPresetDatabasePath(), std::string(dataHome) + "/Velmora/db.db3");
}

TEST(PresetBrowserModelRows, FindPresetRowComparesNameAndBank)
{
    Velmora::Testing::TempFolder folder("presetdb");
    PresetBrowserModel model((folder / "db.db3").string(), folder.Path().string(), {});
    EXPECT_EQ(model.FindPresetRow(PresetDataId("Lead", "Bank", 0), -1), -1) << "no rows";

    auto row = [](std::string inName, std::string inBank, int32_t inMode)
    {
        ResultRow result;
        result.mId = PresetDataId(std::move(inName), std::move(inBank), inMode);
        return result;
    };
    model.mResultRows = {row("Pad", "Bank", 0), row("Lead", "Bank", 0), row("Lead", "Bank", 1),
                         row("Lead", "Other", 0)};
    struct Case
    {
        PresetDataId mId;
        int32_t mHint;
        int32_t mExpected;
    };
    const Case cases[] = {
        {PresetDataId("Lead", "Bank", 0), -1, 1},
        {PresetDataId("Lead", "Bank", 0), 2, 2},  // the hint matches too: it wins
        {PresetDataId("Lead", "Bank", 7), 0, 1},  // other fields are not compared
        {PresetDataId("Lead", "Bank", 0), 99, 1}, // a hint out of range is ignored
        {PresetDataId("Lead", "Other", 0), 1, 3},
        {PresetDataId("lead", "Bank", 0), -1, -1}, // byte for byte
    };
    for (const Case& test : cases)
        EXPECT_EQ(model.FindPresetRow(test.mId, test.mHint), test.mExpected) << test.mId.mName << " " << test.mHint;
}
