// Feeds damaged preset database files to the preset browser model (DatabaseFuzzSupport.h tells how an
// input becomes a file). Whatever the file holds, opening it, checking its version, emptying and
// creating the layout, recording the instruments and running a bound search must not crash; the model
// must list exactly the declared instrument, and a readable, writable file never stays without tables.
// The current template also holds presets, names, tags, playlists and status rows, so that the model's
// row readers (name tables, status, result and identity rows, information records, subtypes, tags and
// playlists) and its writers (adding, linking and removing a preset) meet damaged rows. The browser
// controller's filter pass over the same files is presetfiltersfuzzer's: it runs many times as many
// queries, and would set the pace of this one.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/src/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/src/PresetBrowser/PresetQueryFragments.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <filesystem>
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

Velmora::Fuzz::DamagedPresetDatabases& Files()
{
    static Velmora::Fuzz::DamagedPresetDatabases files(Folder() / "db.db3");
    return files;
}

void Run(const uint8_t* inData, size_t inSize);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Velmora::Fuzz::PrepareDatabaseHarness();
    Files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    return Velmora::Fuzz::RunWithBalancedPools(inData, inSize, Run);
}

namespace {

void Run(const uint8_t* inData, size_t inSize)
{
    Files().Write(inData, inSize);
    PresetBrowserModel model(Files().Path(), Folder().string(), {"Tessary V2"});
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

    // A preset named from the input goes in, is linked and goes out again.
    PresetDataId id(std::string(reinterpret_cast<const char*>(inData), std::min<size_t>(inSize, 8)), "Core", 0);
    id.mInstrumentKey = 13;
    id.mType = "Bass";
    id.mSoundDesigner = "Ann";
    id.mCharacteristics = {{"Timbre", {"Warm"}}};
    const int32_t key = model.AddOrUpdatePreset(id, "/p/fuzz", 1);
    if (key != 0)
    {
        CharacteristicKeys keys = model.LoadCharacteristicKeys();
        model.LinkPresetToCharacteristics(id.mCharacteristics, std::to_string(key), keys);
        model.RemovePresetFromDatabase(std::to_string(key), true);
    }
    database.EmptyDatabase();
}

} // namespace
