// The browser controller's population of the database from the preset files: a generated tree read
// once and then only as it changes, the known-row rules, the repair passes, and a population killed
// half-way.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/tests/core/PresetBrowser/support/NeutralBrowserSides.h"
#include "jucevelmoralib/tests/core/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Velmora::JuceVelmoraLib;
using namespace Velmora::JuceVelmoraLib::Testing;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kInstruments{"Tessary V2"};
const std::string kProductFolder = "Tessary V2";
constexpr const char* kChildFolderVariable = "VELMORA_POPULATION_CHILD_FOLDER";
constexpr int kChildPresets = 240;

// Counts the identities the population reads, so a test sees which files were opened.
class CountingReader : public IPresetManager
{
public:
    bool ReadPresetId(const std::string& inPath, PresetDataId& outId, int inOptions) override
    {
        ++mReads;
        return IPresetManager::ReadPresetId(inPath, outId, inOptions);
    }
    std::atomic<int> mReads{0};
};

class PopulatingController : public PresetBrowserController
{
public:
    PopulatingController(const std::string& inPath, IPresetManager* inManager, int64_t inNow)
        : PresetBrowserController(inPath, inManager, kInstruments)
    {
        SetClock([inNow] { return inNow; });
    }
    using PresetBrowserController::populateDatabase;

    int addPresetFromFile(const PresetDataId& inId, const std::string& inPath, NameTables& ioNames,
                          int64_t inModificationTime, bool inUseTransaction, bool inHidden) override
    {
        if (mWriteDelay.count() > 0)
            std::this_thread::sleep_for(mWriteDelay);
        if (mStopAfterWrites > 0 && ++mWrites == mStopAfterWrites)
            mStopPopulation.store(true);
        return PresetBrowserController::addPresetFromFile(inId, inPath, ioNames, inModificationTime, inUseTransaction,
                                                          inHidden);
    }

    std::chrono::milliseconds mWriteDelay{0};
    int mStopAfterWrites = 0;
    int mWrites = 0;
};

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

PresetDataId MakeId(const std::string& inName, const std::string& inBank, bool inFactory, const std::string& inDesigner,
                    int32_t inInstrument = static_cast<int32_t>(kProductInstrumentKey))
{
    PresetDataId id(inName, inBank, 0);
    id.mFactory = inFactory;
    id.mSoundDesigner = inDesigner;
    id.mInstrumentKey = inInstrument;
    id.mType = "Bass";
    id.mSubtype = "Sub";
    return id;
}

void WritePreset(const fs::path& inPath, const PresetDataId& inId)
{
    PresetData preset;
    preset.mId = inId;
    ASSERT_TRUE(WritePresetFile(inPath.string(), preset)) << inPath;
}

void WriteText(const fs::path& inPath, const std::string& inText)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath) << inText;
}

void SetTime(const fs::path& inPath, int64_t inSeconds)
{
    fs::last_write_time(inPath,
                        fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(inSeconds))));
}

class PresetPopulation : public DatabaseFixture
{
protected:
    PresetPopulation() { CLog::GetInstance().SetCategoryLevel("preset", CLog::kDebug); }

    fs::path Product(const std::string& inRelative = {}) const { return mFolder / kProductFolder / inRelative; }

    // One population as a test program runs it: in place, after the hand-shake.
    void Populate(int64_t inNow = Now())
    {
        mReader.mReads = 0;
        PopulatingController controller(DatabasePath(), &mReader, inNow);
        controller.Initialize(true, false, false);
    }

    std::string Status(const std::string& inName)
    {
        PresetBrowserModel model(DatabasePath(), mFolder.Path().string(), kInstruments);
        std::string value;
        uint64_t stamp = 0;
        model.GetStatus(inName, value, stamp);
        return value;
    }

    Rows Select(std::string_view inSql, std::initializer_list<SqlValue> inValues = {})
    {
        Database database(DatabasePath(), 1000);
        return Query(database, inSql, inValues);
    }

    std::string PathOf(const fs::path& inPath) const { return GetCanonicalPath(inPath.string(), false); }

    // User presets "P0" to "P<count - 1>" in one user bank, for a population with something to read.
    void WriteNumberedUserPresets(int inCount) const
    {
        for (int index = 0; index < inCount; ++index)
        {
            const std::string name = "P" + std::to_string(index);
            WritePreset(Product("User/Mine/" + name), MakeId(name, "Mine", false, "Ann"));
        }
    }

    // The rows (key, name) of the first batch a population under way writes, read beside it; none
    // when none came within a minute. The file is opened once the population has made it: a reader
    // must not make it.
    Rows WaitForTheFirstBatch(PresetBrowserController& inPopulating) const
    {
        Rows rows;
        std::optional<Database> watcher;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (rows.empty() && std::chrono::steady_clock::now() < deadline)
        {
            if (!watcher && inPopulating.GetLibraryState() != PresetBrowserController::LibraryState::kPreparing)
                watcher.emplace(DatabasePath(), 1000);
            if (watcher)
                rows = Query(*watcher, "SELECT key_id, name FROM Preset_Id ORDER BY key_id");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return rows;
    }

    // The message thread's ticks, as the editor's timer gives them, until the background population
    // has ended (a minute at most).
    static void TickUntilThePopulationEnds(PresetBrowserController& ioController)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ioController.HasPopulationTask() && std::chrono::steady_clock::now() < deadline)
        {
            ioController.timerCallback(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    CountingReader mReader;
};

TEST_F(PresetPopulation, AGeneratedTreeIsReadOnceAndThenOnlyWhereItChanged)
{
    WritePreset(Product("Factory/Core/Warm Pad"), MakeId("Warm Pad", "Core", true, "Ann"));
    WritePreset(Product("Factory/Core/Bass One"), MakeId("Bass One", "Core", true, "Ann"));
    WritePreset(Product("User/Mine/Solo"), MakeId("Solo", "Mine", false, "Zed"));
    WritePreset(Product("User/Mine/Nameless"), MakeId("Nameless", "Mine", false, ""));
    WritePreset(Product("User/Mine/.Hidden"), MakeId(".Hidden", "Mine", false, "Ann"));
    WritePreset(Product("Playlists/Gig/Opener/Mine/Copy"), MakeId("Copy", "Mine", false, "Ann"));
    WriteText(Product("Playlists/stray.txt"), "left by an older version");
    PresetDataId multi = MakeId("Duo", "Layers", true, "Ann", static_cast<int32_t>(kPresetPlayerInstrumentKey));
    multi.mMode = 1;
    multi.SetInstrumentPart1(static_cast<int32_t>(kProductInstrumentKey));
    multi.SetInstrumentPart2(22);
    const std::string playerFolder = GetInstrumentNameFromKey(kPresetPlayerInstrumentKey, true);
    WritePreset(mFolder / playerFolder / "Factory/Layers/Duo", multi);
    WriteText(Product("presets.featured.xml"),
              "<featured><item path=\"/Tessary V2/Factory/Core/Warm Pad\"/>"
              "<item path=\"/Tessary V2/Factory/Core/Gone\"/>"
              "<item path=\"/Tessary V2/Factory/Core/Also Gone\" ignore-not-existing=\"true\"/>"
              "<item path=\"/Tessary V2/Factory/Core/Bass One\"/></featured>");

    Populate();

    EXPECT_EQ(mReader.mReads.load(), 6) << "every preset file once, the hidden one never";
    EXPECT_FALSE(fs::exists(Product("Playlists/stray.txt")));
    EXPECT_TRUE(fs::exists(Product("Playlists/Gig/Opener/Mine/Copy")));
    const Rows rows = Select("SELECT pi.name, pi.hide_in_browser, sd.name, pi.instrument_key_part1, "
                             "pi.instrument_key_part2 FROM Preset_Id pi LEFT JOIN Sound_designers sd ON sd.key_id = "
                             "pi.sound_designer ORDER BY pi.name");
    EXPECT_EQ(rows, (Rows{{"Bass One", "0", "Ann", "0", "0"},
                          {"Copy", "1", "Ann", "0", "0"},
                          {"Duo", "0", "Ann", "13", "22"},
                          {"Nameless", "0", "Nameless", "0", "0"},
                          {"Solo", "0", "Zed", "0", "0"},
                          {"Warm Pad", "0", "Ann", "0", "0"}}));
    EXPECT_EQ(Select("SELECT pi.name, f.featured_idx FROM Featured f JOIN Preset_Id pi ON pi.key_id = f.preset_key "
                     "ORDER BY f.featured_idx"),
              (Rows{{"Warm Pad", "1"}, {"Bass One", "4"}}))
        << "a missing item keeps its place in the count";
    const std::string folder = PathOf(mFolder.Path());
    EXPECT_EQ(CountMessages(mLog, "Preset " + folder +
                                      "/Tessary V2/Factory/Core/Gone from presets.featured.xml not "
                                      "found in db."),
              1u);
    EXPECT_EQ(CountMessages(mLog, "Preset " + folder + "/Tessary V2/Factory/Core/Also Gone"), 0u);
    EXPECT_TRUE(fs::is_directory(mFolder / "Shared/Tags"));
    EXPECT_EQ(Status("DBUpdate"), "0");
    EXPECT_EQ(Status("UpdateCounter"), "0");

    // Nothing changed: no file is opened, and a scan of its own writes nothing.
    Populate(Now() + 200);
    EXPECT_EQ(mReader.mReads.load(), 0);
    {
        PopulatingController controller(DatabasePath(), &mReader, Now());
        controller.Initialize(false, false, false);
        PresetBrowserController::KnownPresets known;
        controller.LoadKnownPresets(known, PresetBrowserController::kAllInstruments);
        EXPECT_EQ(known.size(), 6u);
        EXPECT_FALSE(controller.processPresetsFiles(Product(), known, {}, false));
    }

    // A touched file is read again and keeps its key.
    const std::string soloKey = Select("SELECT key_id FROM Preset_Id WHERE name = 'Solo'").at(0).at(0);
    PresetDataId solo = MakeId("Solo", "Mine", false, "Zed");
    solo.mComment = "brighter";
    WritePreset(Product("User/Mine/Solo"), solo);
    SetTime(Product("User/Mine/Solo"), Now() - 5000);
    Populate(Now() + 400);
    EXPECT_EQ(mReader.mReads.load(), 1);
    EXPECT_EQ(Select("SELECT key_id, comment FROM Preset_Id WHERE name = 'Solo'"), (Rows{{soloKey, "brighter"}}));

    // A deleted file takes its row and the designer only it used.
    fs::remove(Product("User/Mine/Solo"));
    Populate(Now() + 600);
    EXPECT_EQ(mReader.mReads.load(), 0);
    EXPECT_TRUE(Select("SELECT key_id FROM Preset_Id WHERE name = 'Solo'").empty());
    EXPECT_TRUE(Select("SELECT key_id FROM Sound_designers WHERE name = 'Zed'").empty());
    EXPECT_EQ(Select("SELECT COUNT(*) FROM Sound_designers WHERE name = 'Ann'"), (Rows{{"1"}}));
    EXPECT_EQ(Status("DBUpdate"), "0");
}

// Rows hold canonical paths whichever way the scan reaches a file: through a linked instrument folder
// named with "./", a linked category, a linked bank, a linked playlist song, or plain folders.
TEST_F(PresetPopulation, RowsHoldCanonicalPathsWhateverLinksTheScanPassesThrough)
{
    WritePreset(Product("Factory/Core/Plain"), MakeId("Plain", "Core", true, "Ann"));
    WritePreset(mFolder / "elsewhere/Bank/Far Bank", MakeId("Far Bank", "Bank", false, "Ann"));
    WritePreset(mFolder / "elsewhere/Category/Banked/Far Category", MakeId("Far Category", "Banked", false, "Ann"));
    WritePreset(mFolder / "elsewhere/Song/Mine/Far Copy", MakeId("Far Copy", "Mine", false, "Ann"));
    fs::create_directories(Product("User"));
    fs::create_directory_symlink(mFolder / "elsewhere/Bank", Product("User/Linked"));
    fs::create_directory_symlink(mFolder / "elsewhere/Category", Product("Linked Category"));
    fs::create_directories(Product("Playlists/Gig"));
    fs::create_directory_symlink(mFolder / "elsewhere/Song", Product("Playlists/Gig/Opener"));
    fs::create_directory_symlink(Product(), mFolder / "product link");

    PopulatingController controller(DatabasePath(), &mReader, Now());
    controller.Initialize(false, false, false);
    PresetBrowserController::KnownPresets known;
    std::vector<PresetBrowserController::PlaylistController::FoundPlaylist> playlists;
    EXPECT_TRUE(controller.processPresetsFiles(mFolder / "product link/./", known, {}, false, &playlists));

    // Below the library, each relative to it.
    const Rows rows = Select("SELECT name, file_path FROM Preset_Id ORDER BY name");
    const fs::path library = fs::canonical(mFolder.Path());
    const auto stored = [&](const fs::path& inPath)
    { return fs::canonical(inPath).lexically_relative(library).string(); };
    const Rows expected{{"Far Bank", stored(mFolder / "elsewhere/Bank/Far Bank")},
                        {"Far Category", stored(mFolder / "elsewhere/Category/Banked/Far Category")},
                        {"Far Copy", stored(mFolder / "elsewhere/Song/Mine/Far Copy")},
                        {"Plain", stored(Product("Factory/Core/Plain"))}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rows.back().back(), std::string(kProductFolder) + "/Factory/Core/Plain");
    ASSERT_EQ(playlists.size(), 1u);
    ASSERT_EQ(playlists[0].mSongs.size(), 1u);
    EXPECT_EQ(playlists[0].mSongs[0].first, "Opener");
    EXPECT_EQ(playlists[0].mSongs[0].second,
              (PresetBrowserController::PlaylistController::FoundCopies{
                  {"Mine", fs::canonical(mFolder / "elsewhere/Song/Mine/Far Copy").string()}}));

    // The same files met again through the links are known: nothing is read or written.
    known.clear();
    controller.LoadKnownPresets(known, PresetBrowserController::kAllInstruments);
    mReader.mReads = 0;
    EXPECT_FALSE(controller.processPresetsFiles(mFolder / "product link", known, {}, false));
    EXPECT_EQ(mReader.mReads.load(), 0);
}

// A folder that is not there is scanned for nothing, and the error names the scan as the controller's
// callers know it, whatever class does the work.
TEST_F(PresetPopulation, AMissingInstrumentFolderIsLoggedUnderTheScansNameAndReadsNothing)
{
    PopulatingController controller(DatabasePath(), &mReader, Now());
    controller.Initialize(false, false, false);
    PresetBrowserController::KnownPresets known;
    const fs::path missing = mFolder / "No Such Instrument";
    mLog.Clear();
    mReader.mReads = 0;
    EXPECT_FALSE(controller.processPresetsFiles(missing, known, {}, false));
    EXPECT_EQ(mReader.mReads.load(), 0);
    const std::string expected = "[processPresetsFiles] [DIR NOT FOUND] Cannot process presets " + missing.string();
    const auto messages = mLog.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [&](const std::string& inMessage) { return inMessage.ends_with(expected); }),
              1)
        << ::testing::PrintToString(messages);
}

TEST_F(PresetPopulation, AKnownRowIsReadAgainOnlyWhenItsStoredTimeIsAnotherNumber)
{
    constexpr int64_t kFileTime = 1'700'000'000;
    struct Case
    {
        const char* mName;
        std::string mStoredTime;
        bool mUnreadable; // the file no longer holds a preset
        int mReads;
        bool mWritten;
        std::string mCommentAfter;
    };
    const Case cases[] = {
        {"same time", std::to_string(kFileTime), false, 0, false, "old"},
        {"empty time", "", false, 0, false, "old"},
        {"not a number", "soon", false, 0, false, "old"},
        {"older time", std::to_string(kFileTime - 1), false, 1, true, "new"},
        {"digits then text", std::to_string(kFileTime - 1) + "x", false, 1, true, "new"},
        {"unreadable file", "12", true, 1, false, "old"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        const fs::path file = Product("User/Mine/Solo");
        PresetDataId id = MakeId("Solo", "Mine", false, "Zed");
        id.mComment = "new";
        WritePreset(file, id);
        if (test.mUnreadable)
            WriteText(file, "not a preset");
        SetTime(file, kFileTime);

        PopulatingController controller(DatabasePath(), &mReader, Now());
        controller.Initialize(false, false, false);
        Database& database = controller.GetModel()->GetDatabase();
        database.execute("DELETE FROM Preset_Id");
        database.execute(
            "INSERT INTO Preset_Id (name, file_path, time_last_save, comment, instrument_key, sound_designer, "
            "pack) VALUES ('Solo', ?, ?, 'old', 13, 0, 0)",
            {PathOf(file), test.mStoredTime});
        PresetBrowserController::KnownPresets known;
        controller.LoadKnownPresets(known, PresetBrowserController::kAllInstruments);
        mReader.mReads = 0;
        EXPECT_EQ(controller.processPresetsFiles(Product(), known, {}, false), test.mWritten);
        EXPECT_EQ(mReader.mReads.load(), test.mReads);
        EXPECT_EQ(Column(database, "SELECT comment FROM Preset_Id"), std::vector<std::string>{test.mCommentAfter})
            << "one row, its key kept";
        EXPECT_EQ(known.count(PathOf(file)), test.mUnreadable ? 0u : 1u);
    }
}

TEST_F(PresetPopulation, TheRepairPassesFixRowsWithoutTypeAndMarkRenamedFactoryPresets)
{
    WritePreset(Product("Factory/Core/Warm Pad"), MakeId("Warm Pad", "Core", true, "Ann"));
    Populate();
    PopulatingController controller(DatabasePath(), &mReader, Now());
    controller.Initialize(false, false, false);
    Database& database = controller.GetModel()->GetDatabase();

    // A row that lost its type is read again from its file, its hidden flag kept.
    database.execute("UPDATE Preset_Id SET type_v2 = 0, hide_in_browser = 1");
    mReader.mReads = 0;
    controller.RepairRowsWithoutType();
    EXPECT_EQ(mReader.mReads.load(), 1);
    EXPECT_EQ(Query(database, "SELECT t.name, pi.hide_in_browser FROM Preset_Id pi JOIN Types_V2 t ON t.key_id = "
                              "pi.type_v2"),
              (Rows{{"Bass", "1"}}));

    // Only factory presets under the old instrument's folder name are marked.
    const uint32_t renamed = GetInstrumentKeyFromName("Expansion Keys Collection");
    ASSERT_NE(renamed, 0u);
    database.execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES ('Factory', 1), ('Mine', 0)");
    struct Row
    {
        const char* mPath;
        const char* mPack;
        uint32_t mInstrument;
        const char* mRenamed;
    };
    const Row rows[] = {
        {"/x/preset/Keys Expansion/Factory/Factory/A", "Factory", renamed, "1"},
        {"/x/preset/Keys Expansion/Factory/Mine/B", "Mine", renamed, "0"},
        {"/x/preset/Keys Expansion/Factory/Factory/C", "Factory", kProductInstrumentKey, "0"},
        {"/x/preset/Keys Expansion/User/Factory/D", "Factory", renamed, "0"},
        {"/x/preset/Keys_Expansion/Factory/Factory/E", "Factory", renamed, "0"},
    };
    for (const Row& row : rows)
        database.execute("INSERT INTO Preset_Id (name, file_path, pack, instrument_key, instrument_renamed, "
                         "sound_designer, time_last_save) VALUES ('r', ?, (SELECT key_id FROM Packs WHERE name = ? "
                         "AND factory = ?), ?, 0, 0, '1')",
                         {row.mPath, row.mPack, std::string_view(row.mPack) == "Factory" ? 1 : 0,
                          static_cast<int64_t>(row.mInstrument)});
    controller.MarkRenamedInstruments();
    for (const Row& row : rows)
        EXPECT_EQ(Column(database, "SELECT instrument_renamed FROM Preset_Id WHERE file_path = ?", {row.mPath}),
                  std::vector<std::string>{row.mRenamed})
            << row.mPath;
}

// A library in a folder named "preset" keeps its rows below it relative to it: they are marked as the
// whole paths of older rows are.
TEST_F(PresetPopulation, RenamedInstrumentRowsAreMarkedInEitherFormOfThePath)
{
    fs::create_directories(mFolder / "preset");
    PopulatingController controller((mFolder / "preset" / "db.db3").string(), &mReader, Now());
    controller.Initialize(false, false, false);
    Database& database = controller.GetModel()->GetDatabase();
    const uint32_t renamed = GetInstrumentKeyFromName("Expansion Keys Collection");
    database.execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES ('Factory', 1)");
    const std::string folder = controller.GetModel()->mPresetsFolder;
    for (const std::string& path :
         {folder + "/Keys Expansion/Factory/Factory/A", std::string("Keys Expansion/Factory/Factory/B"),
          std::string("Other/Keys Expansion/Factory/Factory/C")})
        database.execute("INSERT INTO Preset_Id (name, file_path, pack, instrument_key, instrument_renamed, "
                         "sound_designer, time_last_save) VALUES ('r', ?, (SELECT key_id FROM Packs WHERE name = "
                         "'Factory'), ?, 0, 0, '1')",
                         {path, static_cast<int64_t>(renamed)});
    controller.MarkRenamedInstruments();
    EXPECT_EQ(Column(database, "SELECT instrument_renamed FROM Preset_Id ORDER BY key_id"),
              (std::vector<std::string>{"1", "1", "0"}));
}

TEST_F(PresetPopulation, DescriptionsKeepQuotesAndAnItemWithoutItsTextStopsTheImport)
{
    Populate();
    PopulatingController controller(DatabasePath(), &mReader, Now());
    controller.Initialize(false, false, false);
    Database& database = controller.GetModel()->GetDatabase();
    database.execute("INSERT INTO Descriptions (table_display_name, name, description) VALUES ('Types', 'Bass', 'x')");

    const fs::path file = mFolder / "descriptions.xml";
    WriteText(file, "<descriptions>"
                    "<item table_display_name=\"Types\" name=\"Bass\" description=\"Low 'n' deep\"/>"
                    "<item table_display_name=\"O'Types\" name=\"Rock'n Roll\" description=\"it's loud\"/>"
                    "</descriptions>");
    controller.ImportDescriptions(file.string());
    EXPECT_EQ(Query(database, "SELECT table_display_name, name, description FROM Descriptions ORDER BY key_id"),
              (Rows{{"Types", "Bass", "Low 'n' deep"}, {"O'Types", "Rock'n Roll", "it's loud"}}));

    WriteText(file, "<descriptions><item table_display_name=\"Types\" name=\"Lead\"/></descriptions>");
    EXPECT_ANY_THROW(controller.ImportDescriptions(file.string()));
    EXPECT_EQ(Column(database, "SELECT COUNT(*) FROM Descriptions"), std::vector<std::string>{"2"});
}

TEST_F(PresetPopulation, AStopDuringTheScanSkipsTheRestButStillEndsTheRun)
{
    WriteNumberedUserPresets(40);
    const std::string other = GetInstrumentNameFromKey(22, true);
    WritePreset(mFolder / other / "User/Mine/Late", MakeId("Late", "Mine", false, "Ann", 22));

    PopulatingController controller(DatabasePath(), &mReader, Now());
    controller.mStopAfterWrites = 5;
    controller.Initialize(true, false, false);

    const Rows counted = Select("SELECT COUNT(*) FROM Preset_Id");
    EXPECT_EQ(counted, (Rows{{"40"}})) << "the folder under way is written, the next one not begun";
    EXPECT_TRUE(Select("SELECT key_id FROM Preset_Id WHERE name = 'Late'").empty());
    // The library is not filled: the next instance must not take it for just filled.
    EXPECT_EQ(Status("DBUpdate"), "1");
    EXPECT_EQ(Status("UpdateCounter"), "0");
    EXPECT_FALSE(controller.IsWaitingForDatabaseUpdate());
}

TEST_F(PresetPopulation, ThreadABackgroundPopulationFillsTheDatabaseWhileTheTimerWatches)
{
    WriteNumberedUserPresets(80);
    class NotifiedReader : public CountingReader
    {
    public:
        void NotifyPresetDatabaseChanged() override { ++mNotified; }
        int mNotified = 0;
    } reader;
    class CountingTags : public NeutralTagsSide
    {
    public:
        explicit CountingTags(int& outReloads) : mReloads(outReloads) {}
        const std::string& GetCurrentTag() const noexcept override { return mTag; }
        void Reload() override { ++mReloads; }
        void RefreshViews() override {}
        std::string mTag;
        int& mReloads;
    };
    int tagReloads = 0;
    PopulatingController controller(DatabasePath(), &reader, Now());
    controller.SetTagsSide(std::make_unique<CountingTags>(tagReloads));
    controller.mWriteDelay = std::chrono::milliseconds(1);
    controller.Initialize(true, true, false);
    ASSERT_TRUE(controller.HasPopulationTask());

    // The message thread's side: ticks read the shared rows while the task writes them.
    TickUntilThePopulationEnds(controller);
    EXPECT_FALSE(controller.HasPopulationTask());
    EXPECT_FALSE(controller.IsPopulating());
    EXPECT_EQ(reader.mNotified, 1);
    EXPECT_EQ(tagReloads, 1) << "the tag list is read again once the rows are in";
    EXPECT_EQ(reader.mReads.load(), 80);
    EXPECT_EQ(Select("SELECT COUNT(*) FROM Preset_Id"), (Rows{{"80"}}));
    EXPECT_EQ(Status("DBUpdate"), "0");
}

// Two instances share one library: the host ends the first while it fills it, and the second, which
// waited for the library meanwhile, completes it. The rows the first wrote keep their keys, and every
// preset on disk is listed once.
TEST_F(PresetPopulation, ThreadASecondInstanceCompletesTheLibraryWhenTheHostEndsTheFirst)
{
    constexpr int kPresets = 60;
    WriteNumberedUserPresets(kPresets);
    class NotifiedReader : public CountingReader
    {
    public:
        void NotifyPresetDatabaseChanged() override { ++mNotified; }
        int mNotified = 0;
    };
    CountingReader firstReader;
    NotifiedReader secondReader;
    auto first = std::make_unique<PopulatingController>(DatabasePath(), &firstReader, Now());
    first->mWriteDelay = std::chrono::milliseconds(3);
    first->Initialize(true, true, false);

    // Once a batch of the first is in, the second starts and waits for it.
    const Rows before = WaitForTheFirstBatch(*first);
    ASSERT_FALSE(before.empty());
    PopulatingController second(DatabasePath(), &secondReader, Now());
    second.Initialize(true, true, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // As the host's end of an instance does: its library start stops before the controller goes.
    first->EndLibraryStart();
    first.reset();

    TickUntilThePopulationEnds(second);
    ASSERT_FALSE(second.HasPopulationTask());
    EXPECT_FALSE(second.IsPopulating());
    EXPECT_GE(secondReader.mNotified, 1);
    EXPECT_LE(secondReader.mReads.load(), kPresets - static_cast<int>(before.size()))
        << "what the first wrote is not read again";
    EXPECT_EQ(Select("SELECT COUNT(*), COUNT(DISTINCT name) FROM Preset_Id"),
              (Rows{{std::to_string(kPresets), std::to_string(kPresets)}}));
    for (const auto& row : before)
    {
        EXPECT_EQ(Select("SELECT key_id FROM Preset_Id WHERE name = ?", {row.at(1)}), (Rows{{row.at(0)}})) << row.at(1);
    }
    EXPECT_EQ(Status("DBUpdate"), "0");
}

// A preset the user saves while a first start fills the library has its row and its names written
// between two of the population's batches: the editor does not wait for the whole population, nor
// gives the row up after the busy time-out.
TEST_F(PresetPopulation, ThreadAPresetSavedWhileThePopulationRunsIsWrittenBetweenItsBatches)
{
    constexpr int kPresets = 1200;
    WriteNumberedUserPresets(kPresets);
    PopulatingController controller(DatabasePath(), &mReader, Now());
    controller.mWriteDelay = std::chrono::milliseconds(5);
    controller.Initialize(true, true, false);
    // Once its first batch is in, the population writes the next ones.
    const size_t firstBatch = WaitForTheFirstBatch(controller).size();
    ASSERT_GT(firstBatch, 0u);
    ASSERT_LT(firstBatch, static_cast<size_t>(kPresets) / 2);

    const fs::path saved = Product("User/Saved/Mine Now");
    PresetDataId id = MakeId("Mine Now", "Saved", false, "Zed");
    id.mType = "Lead";
    id.mSubtype = "Mono";
    WritePreset(saved, id);
    EXPECT_NE(controller.StorePresetInDatabase(id, saved.string(), Now(), true), 0u);
    EXPECT_TRUE(controller.IsPopulating()) << "the save did not wait for the population's end";

    TickUntilThePopulationEnds(controller);
    EXPECT_EQ(Select("SELECT sd.name, t.name, st.name FROM Preset_Id pi JOIN Sound_designers sd ON sd.key_id = "
                     "pi.sound_designer JOIN Types_V2 t ON t.key_id = pi.type_v2 JOIN Subtypes_V2 st ON st.key_id = "
                     "pi.subtype_v2 WHERE pi.name = 'Mine Now'"),
              (Rows{{"Zed", "Lead", "Mono"}}));
    EXPECT_EQ(Select("SELECT COUNT(*) FROM Preset_Id"), (Rows{{std::to_string(kPresets + 1)}}));
}

TEST_F(PresetPopulation, ThePlaylistSideGetsTheCopiesOfEachSongOnceTheyHaveRows)
{
    using FoundPlaylist = PresetBrowserController::PlaylistController::FoundPlaylist;
    // Keeps what it is handed, and the number of rows the copies had by then.
    class RecordingPlaylists : public NeutralPlaylistSide
    {
    public:
        explicit RecordingPlaylists(std::function<std::string()> inCountRows) : mCountRows(std::move(inCountRows)) {}
        void AddFoundSongPresets(std::vector<FoundPlaylist> inPlaylists) override
        {
            mRowsAtHandOver.push_back(mCountRows());
            for (FoundPlaylist& found : inPlaylists)
                mFound.push_back(std::move(found));
        }
        std::function<std::string()> mCountRows;
        std::vector<std::string> mRowsAtHandOver;
        std::vector<FoundPlaylist> mFound;
    };
    class HandingController : public PopulatingController
    {
    public:
        using PopulatingController::PopulatingController;
        std::unique_ptr<PlaylistController> CreatePlaylistController() override
        {
            auto made = std::make_unique<RecordingPlaylists>(
                [this]
                {
                    return Query(GetModel()->GetDatabase(), "SELECT COUNT(*) FROM Preset_Id WHERE "
                                                            "hide_in_browser = 1")
                        .at(0)
                        .at(0);
                });
            mPlaylists = made.get();
            return made;
        }
        RecordingPlaylists* mPlaylists = nullptr;
    };

    WritePreset(Product("User/Mine/Solo"), MakeId("Solo", "Mine", false, "Ann"));
    WritePreset(Product("Playlists/Gig/Opener/u-1/Copy"), MakeId("Copy", "Mine", false, "Ann"));
    WritePreset(Product("Playlists/Gig/Opener/u-1/.Hidden"), MakeId("Hidden", "Mine", false, "Ann"));
    WritePreset(Product("Playlists/Gig/Closer/u-2/Last"), MakeId("Last", "Mine", false, "Ann"));
    fs::create_directories(Product("Playlists/Empty"));
    WriteText(Product("Playlists/Gig/Gig.json"), "{}");

    HandingController controller(DatabasePath(), &mReader, Now());
    controller.Initialize(true, false, false);
    ASSERT_NE(controller.mPlaylists, nullptr);
    EXPECT_EQ(controller.mPlaylists->mRowsAtHandOver, std::vector<std::string>{"2"}) << "one hand-over, rows first";
    std::map<std::string, std::map<std::string, PresetBrowserController::PlaylistController::FoundCopies>> found;
    for (const FoundPlaylist& playlist : controller.mPlaylists->mFound)
    {
        EXPECT_EQ(playlist.mInstrument, kProductFolder);
        auto& songs = found[playlist.mName];
        for (const auto& [song, copies] : playlist.mSongs)
            songs[song] = copies;
    }
    using Copies = PresetBrowserController::PlaylistController::FoundCopies;
    EXPECT_EQ(found,
              (decltype(found){{"Empty", {}},
                               {"Gig",
                                {{"Closer", Copies{{"u-2", PathOf(Product("Playlists/Gig/Closer/u-2/Last"))}}},
                                 {"Opener", Copies{{"u-1", PathOf(Product("Playlists/Gig/Opener/u-1/Copy"))}}}}}}));

    // Unchanged copies are still handed over: the playlist files are brought in step on every run.
    mReader.mReads = 0;
    HandingController again(DatabasePath(), &mReader, Now() + 200);
    again.Initialize(true, false, false);
    ASSERT_NE(again.mPlaylists, nullptr);
    EXPECT_EQ(again.mPlaylists->mFound.size(), 2u);
    EXPECT_EQ(mReader.mReads.load(), 0);
}

TEST_F(PresetPopulation, ThreadAPlaylistSideReplacedDuringThePopulationLivesUntilTheTaskEnds)
{
    WriteNumberedUserPresets(40);
    WritePreset(Product("Playlists/Gig/Opener/u-1/Copy"), MakeId("Copy", "Mine", false, "Ann"));
    struct Record
    {
        std::atomic<int> mHandOvers{0};
        std::atomic<bool> mDestroyed{false};
    };
    class RecordingPlaylists : public NeutralPlaylistSide
    {
    public:
        explicit RecordingPlaylists(Record& outRecord) : mRecord(outRecord) {}
        ~RecordingPlaylists() override { mRecord.mDestroyed = true; }
        void AddFoundSongPresets(std::vector<FoundPlaylist> /*inPlaylists*/) override { ++mRecord.mHandOvers; }
        Record& mRecord;
    };
    Record first;
    Record second;
    class StartingController : public PopulatingController
    {
    public:
        StartingController(const std::string& inPath, IPresetManager* inManager, Record& inRecord)
            : PopulatingController(inPath, inManager, ::Now()), mRecord(inRecord)
        {
        }
        std::unique_ptr<PlaylistController> CreatePlaylistController() override
        {
            return std::make_unique<RecordingPlaylists>(mRecord);
        }
        Record& mRecord;
    } controller(DatabasePath(), &mReader, first);
    controller.mWriteDelay = std::chrono::milliseconds(2);
    controller.Initialize(true, true, false);
    ASSERT_TRUE(controller.HasPopulationTask());

    // The editor opens and brings the real playlist side while the task is still scanning.
    controller.SetPlaylistController(std::make_unique<RecordingPlaylists>(second));
    EXPECT_FALSE(first.mDestroyed.load()) << "the task may still be using it";
    TickUntilThePopulationEnds(controller);
    EXPECT_FALSE(controller.HasPopulationTask());
    EXPECT_EQ(first.mHandOvers.load(), 1) << "the task kept the side it started with";
    EXPECT_EQ(second.mHandOvers.load(), 0);
    EXPECT_TRUE(first.mDestroyed.load()) << "released once the task has ended";
    EXPECT_FALSE(second.mDestroyed.load());
}

TEST_F(PresetPopulation, FavouritesMoveIntoTheFilesOnceAndOnlyWhenEveryFlagWasWritten)
{
    WritePreset(Product("User/Mine/Liked"), MakeId("Liked", "Mine", false, "Ann"));
    WritePreset(Product("User/Mine/Plain"), MakeId("Plain", "Mine", false, "Ann"));
    Populate();
    const fs::path marker = mFolder / "FactoryEdit" / kProductFolder / "info.txt";
    const auto liked = [&](const std::string& inName)
    {
        PresetDataId id;
        EXPECT_TRUE(IPresetManager().ReadPresetId(Product("User/Mine/" + inName).string(), id, 3));
        return id.mLiked;
    };
    const auto migrate = [&](IPresetManager& ioManager)
    {
        PopulatingController controller(DatabasePath(), &ioManager, Now());
        controller.Initialize(false, false, true);
    };
    Select("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Liked'");

    // A file that cannot be written keeps the migration for the next start.
    class RefusingWriter : public IPresetManager
    {
    public:
        bool WritePresetFile(const std::string&, const PresetData&) override { return false; }
    } refusing;
    migrate(refusing);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(liked("Liked"));

    migrate(mReader);
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_TRUE(liked("Liked"));
    EXPECT_FALSE(liked("Plain"));

    // Once done, a flag set later in the database is not written again.
    Select("UPDATE Preset_Id SET favorite = 1 WHERE name = 'Plain'");
    migrate(mReader);
    EXPECT_FALSE(liked("Plain"));
}

// A factory preset's like lives in its editable record, beside the file that stays as shipped: a
// database filled again from the files (a damaged one set aside, a new folder) likes it again, and a
// newer copy of the factory file keeps the like.
TEST_F(PresetPopulation, AFactoryPresetsLikeComesBackFromItsEditableRecord)
{
    WritePreset(Product("Factory/Core/Chip"), MakeId("Chip", "Core", true, "Ann"));
    WritePreset(Product("Factory/Core/Plain"), MakeId("Plain", "Core", true, "Ann"));
    PresetDataId liked = MakeId("Chip", "Core", true, "Ann");
    liked.mLiked = true;
    ASSERT_TRUE(WriteFactoryEditRecord(Product("Factory/Core/Chip").string(), liked));
    const auto favourites = [&] { return Select("SELECT name FROM Preset_Id WHERE favorite = 1 ORDER BY name"); };

    Populate();
    EXPECT_EQ(favourites(), (Rows{{"Chip"}}));
    fs::remove(DatabasePath());
    fs::remove(DatabasePath() + "-wal");
    fs::remove(DatabasePath() + "-shm");
    Populate();
    EXPECT_EQ(favourites(), (Rows{{"Chip"}})) << "a new database";
    SetTime(Product("Factory/Core/Chip"), Now() - 100);
    Populate();
    EXPECT_EQ(favourites(), (Rows{{"Chip"}})) << "a changed factory file";
    liked.mLiked = false;
    ASSERT_TRUE(WriteFactoryEditRecord(Product("Factory/Core/Chip").string(), liked));
    SetTime(Product("Factory/Core/Chip"), Now() - 50);
    Populate();
    EXPECT_EQ(favourites(), Rows{}) << "unliked in its record";
}

// A favourite whose file went before the migration has no flag to keep: the others are written and
// the marker is made, or the migration would run again at every start.
TEST_F(PresetPopulation, AFavouriteWhoseFileIsGoneDoesNotHoldTheMigrationBack)
{
    WritePreset(Product("User/Mine/Gone"), MakeId("Gone", "Mine", false, "Ann"));
    WritePreset(Product("User/Mine/Liked"), MakeId("Liked", "Mine", false, "Ann"));
    Populate();
    Select("UPDATE Preset_Id SET favorite = 1");
    fs::remove(Product("User/Mine/Gone"));

    PopulatingController controller(DatabasePath(), &mReader, Now());
    controller.Initialize(false, false, true);
    EXPECT_TRUE(fs::exists(mFolder / "FactoryEdit" / kProductFolder / "info.txt"));
    PresetDataId id;
    EXPECT_TRUE(IPresetManager().ReadPresetId(Product("User/Mine/Liked").string(), id, 3));
    EXPECT_TRUE(id.mLiked);
    EXPECT_FALSE(fs::exists(Product("User/Mine/Gone"))) << "nothing is written in the gone file's place";
}

// Run only as the child of the test below, which names the folder in the environment.
TEST_F(PresetPopulation, DISABLED_ChildPopulationForTheKillTest)
{
    const char* folder = std::getenv(kChildFolderVariable);
    ASSERT_NE(folder, nullptr) << "run by ChildKilledMidPopulationLeavesAUsableDatabase";
    CountingReader reader;
    PopulatingController controller(std::string(folder) + "/db.db3", &reader, Now());
    controller.mWriteDelay = std::chrono::milliseconds(4);
    controller.Initialize(true, false, false);
}

TEST_F(PresetPopulation, ChildKilledMidPopulationLeavesAUsableDatabase)
{
    WriteNumberedUserPresets(kChildPresets);
    // The layout exists before the child starts, so the parent can count from the first moment.
    {
        PresetBrowserModel model(DatabasePath(), mFolder.Path().string(), kInstruments);
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        setenv(kChildFolderVariable, mFolder.Path().c_str(), 1);
        execl("/proc/self/exe", "/proc/self/exe",
              "--gtest_filter=PresetPopulation.DISABLED_ChildPopulationForTheKillTest",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        _exit(127);
    }

    // What a reader sees is committed; kill once two batches are in.
    uint64_t seen = 0;
    {
        Database watcher(DatabasePath(), 1000);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (seen < 66 && std::chrono::steady_clock::now() < deadline)
        {
            watcher.execute("SELECT COUNT(*) FROM Preset_Id", ReadSingleNumber, &seen);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before it was killed";
    ASSERT_GE(seen, 66u);

    uint64_t kept = 0;
    {
        Database database(DatabasePath(), 1000);
        EXPECT_EQ(Column(database, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
        database.execute("SELECT COUNT(*) FROM Preset_Id", ReadSingleNumber, &kept);
    }
    EXPECT_GE(kept, seen) << "every committed batch survives";
    EXPECT_LT(kept, static_cast<uint64_t>(kChildPresets)) << "killed before the end";
    EXPECT_EQ(kept % 33, 0u) << "only whole batches";

    // The child's "1" is stale once 121 s have passed: the next instance populates and reads the rest.
    Populate(Now() + 200);
    EXPECT_EQ(mReader.mReads.load(), kChildPresets - static_cast<int>(kept));
    EXPECT_EQ(Select("SELECT COUNT(*) FROM Preset_Id"), (Rows{{std::to_string(kChildPresets)}}));
    EXPECT_EQ(Status("DBUpdate"), "0");
}

} // namespace
