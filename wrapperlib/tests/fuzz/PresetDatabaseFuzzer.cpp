// Feeds damaged preset database files to the preset browser model. The first byte picks a template
// (a current file, an outdated one, one with hostile names, or the raw input itself); the rest patches
// bytes of it or is the file. Whatever the file holds, opening it, checking its version, emptying and
// creating the layout, recording the instruments and running a bound search must not crash; the
// model must list exactly the declared instrument, and a readable, writable file never stays without tables.
// The current template also holds presets, names, tags, playlists and status rows, so that the model's
// row readers (name tables, status, result and identity rows, information records, subtypes, tags and
// playlists) and its writers (adding, linking and removing a preset) meet damaged rows. A browser
// controller then lists every filter category from the file, selects the first name of each, and
// recomputes the result list and the names that still match.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/src/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/src/PresetBrowser/PresetQueryFragments.h"

#include "basictools/CLog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include "DatabaseFuzzSupport.h"
#include "FuzzCheck.h"

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;

using Velmora::Fuzz::Check;

fs::path& Folder()
{
    static fs::path folder = Velmora::Fuzz::ScratchFolder("presetdbfuzz");
    return folder;
}

std::string DatabasePath()
{
    return (Folder() / "db.db3").string();
}

void RemoveFiles()
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(DatabasePath() + suffix, ignored);
}

std::vector<uint8_t> ReadFile(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Small pages keep the templates, and so the patched region, small.
std::vector<uint8_t> MakeTemplate(int32_t inVersion, bool inHostileNames)
{
    RemoveFiles();
    {
        Database database(DatabasePath(), 1000);
        database.execute("PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM");
        for (const auto& table : GetPresetTables())
            database.execute(table.mCreate);
        for (const auto index : GetPresetIndexes())
            database.execute(index);
        if (inHostileNames)
            database.execute("CREATE TABLE \"x\"\"; DROP TABLE Status; --\" (a); CREATE INDEX \"sqlite\" ON Status(value)");
        database.execute("INSERT INTO Status VALUES ('DBUpdate', '0', 't')");
        // Every row must go in: a statement that fails stops the rest of the text.
        if (!inHostileNames && inVersion == kPresetDatabaseVersion)
            Check(0 == database.execute(
                "INSERT INTO Instruments VALUES (13, 'Tessary', 'Tessary', '2', 1);"
                "INSERT INTO Packs (name, factory) VALUES ('Core', 1), ('Mine', 0);"
                "INSERT INTO Sound_Designers (name) VALUES ('Ann'), ('O''Brien');"
                "INSERT INTO Artists (name) VALUES ('Bo');"
                "INSERT INTO Types_V2 (name) VALUES ('Bass'), ('Lead');"
                "INSERT INTO Subtypes_V2 (name, type_key) VALUES ('', 1), ('Sub', 1), ('Mono', 2);"
                "INSERT INTO Characteristics_Types (name) VALUES ('Timbre');"
                "INSERT INTO Characteristics (name, type_key) VALUES ('Warm', 1), ('Dark', 1);"
                "INSERT INTO Preset_Id (name, type_v2, subtype_v2, instrument_key, sound_designer, pack, file_path, "
                "time_last_save, artist, comment) VALUES ('One', 1, 2, 13, 1, 1, '/p/One', '5', 1, 'c'), "
                "('Two', 2, 3, 13, 2, 2, '/p/Two', 'x', 0, '');"
                "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, 1), (2, 2);"
                "INSERT INTO Tags_V2 (name, display_name) VALUES ('t', 'T');"
                "INSERT INTO Playlists_V2 (name, instrument_key, last_change) VALUES ('L', 13, '1');"
                "INSERT INTO Playlist_Songs (playlist_key, name) VALUES (1, 'S');"
                "INSERT INTO Variations (name, display_name, instrument_id) VALUES ('Tessary V2', 'Tessary', 13);"
                "UPDATE Preset_Id SET instrument_variation_key_id = 1;"
                "INSERT INTO Descriptions (table_display_name, name, description) VALUES ('Types', 'Bass', 'd'), "
                "('Banks', 'Core', NULL);"
                "INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description, icons_folder) "
                "VALUES (4, 13, 'Core', '', '', '/i/'), (5, 13, 'Core', '', '', '');"));
        database.SetUserVersion(inVersion);
        database.execute("PRAGMA journal_mode=DELETE");
    }
    return ReadFile(DatabasePath());
}

std::array<std::vector<uint8_t>, 3>& Templates()
{
    static std::array<std::vector<uint8_t>, 3> templates;
    return templates;
}

// The filter controllers read every category's rows of the file; a selection of each category's first
// name must give conditions the result query and the matching pass can run.
void CheckFilterControllers()
{
    PresetBrowserController browser(DatabasePath(), nullptr, {"Tessary V2"});
    browser.Initialize(false, false, false);
    browser.CheckInitializationDone();
    Check(browser.mSoundBanksFilter.GetItems() == browser.mBanksFilter.GetItems());
    for (const auto& [name, count] : browser.mDesignersFilter.GetPresetCounts())
    {
        const auto& items = browser.mDesignersFilter.GetItems();
        Check(count >= FilterDesignersController::kMinimumPresetCount ||
              std::find(items.begin(), items.end(), name) == items.end());
    }
    for (SmartFilledController* filter : std::initializer_list<SmartFilledController*>{
             &browser.mCharacteristicsFilter, &browser.mTypesFilter, &browser.mSubtypesFilter,
             &browser.mVariationsFilter, &browser.mArtistsFilter, &browser.mDesignersFilter, &browser.mBanksFilter})
        if (!filter->GetItems().empty())
            filter->SelectItem(filter->GetItems().front(), true, false, false);
    browser.UpdateSmartFilledControllers(true);
    for (const std::string& name : browser.mCharacteristicsFilter.GetMatchingNames())
        Check(std::find(browser.mCharacteristicsFilter.GetItems().begin(),
                        browser.mCharacteristicsFilter.GetItems().end(),
                        name) != browser.mCharacteristicsFilter.GetItems().end());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // Every statement's trace line would be composed; failures are still logged.
    CLog::GetInstance().SetCategoryLevel(kDatabaseLogCategory, CLog::kError);
    Velmora::Fuzz::KeepSqliteLoaded();
    fs::create_directories(Folder());
    Templates()[0] = MakeTemplate(kPresetDatabaseVersion, false);
    Templates()[1] = MakeTemplate(7, false);
    Templates()[2] = MakeTemplate(kPresetDatabaseVersion, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const uint8_t choice = inData[0] % 4;
    std::vector<uint8_t> file;
    if (choice == 3)
        file.assign(inData + 1, inData + inSize);
    else
    {
        file = Templates()[choice];
        // Patches of four bytes: a three-byte offset into the file, then the new byte.
        for (size_t at = 1; at + 4 <= inSize && !file.empty(); at += 4)
        {
            const size_t offset = (size_t(inData[at]) | size_t(inData[at + 1]) << 8 | size_t(inData[at + 2]) << 16) %
                                  file.size();
            file[offset] = inData[at + 3];
        }
    }

    RemoveFiles();
    std::ofstream(DatabasePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

    PresetBrowserModel model(DatabasePath(), Folder().string(), {"Tessary V2"});
    Check(model.mInstrumentKeys == std::vector<std::string>{"13"});

    Database& database = model.GetDatabase();
    // A file that reads as a database without tables has just been given the layout.
    uint64_t tables = 0;
    if (database.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", ReadSingleNumber, &tables) == 0 &&
        database.GetUserVersion() == kPresetDatabaseVersion && tables == 0)
        Check(database.execute("CREATE TABLE Probe (x)") != 0);

    SqlClause search = BuildSearchSelectHead(std::string(reinterpret_cast<const char*>(inData), std::min<size_t>(inSize, 12)));
    search.mText += std::string(kPresetResultJoins) + "13" + std::string(kJoinAllowedFlag);
    RowTexts rows;
    database.execute(search, CollectRowTexts, &rows);
    model.mResultRows.clear();
    database.execute(search, PresetBrowserModel::ReadResultRow, &model);
    Check(model.GetPresetPaths({0, -1, 1}).size() <= model.mResultRows.size());

    NameTables names = model.LoadNameTables();
    std::string value;
    uint64_t stamp = 0;
    model.GetStatus("DBUpdate", value, stamp);
    model.GetTagInfos(false);
    model.GetTagsOfPresets({"/p/One", "/p/Two"});
    model.GetPlaylistNames("13");
    model.PlaylistSongExists("L", "13", "S");
    model.GetSubtypesOfType("Bass", 13);
    model.GetOrUpdateVariation(0, 13, true);

    std::vector<PresetDataId> ids;
    database.execute("SELECT pi.key_id, pi.name, pi.instrument_key, pi.instrument_version, pi.sound_designer, "
                     "pi.type_v2, pi.pack, pi.favorite, pi.pack, pi.comment, pi.mode, pi.time_last_save, "
                     "pi.instrument_variation_key_id, pi.hide_in_browser, pi.subtype_v2, pi.artist, "
                     "pi.instrument_key_part1, pi.instrument_key_part2 FROM Preset_Id pi",
                     PresetBrowserModel::ReadPresetIdentityRow, &ids);

    PresetInfoSelection selection(model);
    selection.LoadRows({0, 1});
    PresetInfoRecord record(1, model);
    selection.Assign(record);
    selection.ApplyCharacteristics({{"Timbre", {"Warm"}}}, {{"Timbre", {{"Dark", false}, {"Warm", true}}}});

    CheckFilterControllers();

    // A preset named from the input goes in, is linked and goes out again.
    PresetDataId id(std::string(reinterpret_cast<const char*>(inData), std::min<size_t>(inSize, 8)), "Core", 0);
    id.mInstrumentKey = 13;
    id.mType = "Bass";
    id.mSoundDesigner = "Ann";
    const int32_t key = model.AddOrUpdatePreset(id, "/p/fuzz", 1);
    if (key != 0)
    {
        model.LinkPresetToCharacteristics({{"Timbre", {"Warm"}}}, std::to_string(key), names.mCharacteristics);
        model.RemovePresetFromDatabase(std::to_string(key), true);
    }
    database.EmptyDatabase();
    return 0;
}
