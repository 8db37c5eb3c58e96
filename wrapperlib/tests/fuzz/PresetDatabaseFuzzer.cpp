// Feeds damaged preset database files to the preset browser model (DatabaseFuzzSupport.h tells how an
// input becomes a file).
// - One input in thirty-two (by a hash of the whole input): the model is built on the file (for half of
//   them, by the top bit of the first byte, the deferred model the browser's task prepares: the header
//   read, a file that cannot serve set aside and made again, a ready model in the current layout). Whatever
//   the file holds, opening it, checking its version, emptying and creating the layout, recording the
//   instruments, counting the tables and running a bound search must not crash; the model must list
//   exactly the declared instrument, and a readable, writable file never stays without tables. The
//   patches land anywhere, so the layout itself is damaged; every template and the raw file meet it.
//   One input in sixty-four more opens a model on damaged rows under a whole layout (the indexes of
//   the browser built over them, the instrument written among them).
// - The others damage the rows of the current template or of the one with hostile names, keeping the
//   layout, and meet the model of the running browser, kept for the run as the plug-in keeps it, in
//   one part of its readers and writers that bits 2 to 4 of the first byte pick: the bound search read
//   as texts, with the identity rows; the bound search read as result rows; the name tables, status
//   and tags; the playlists, subtypes and variations; the information records, with or without their
//   characteristics applied; a preset added, linked and removed. One in thirty-two of them (by the
//   hash) empties the file instead. The current template holds rows of every kind to damage.
// The browser controller's filter pass over the same files is presetfiltersfuzzer's.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseFile.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetInfoRecord.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetQueryFragments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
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

// The model of the running browser for each template whose rows the patches damage (the current one
// and the one with hostile names), on the path of the memory file; each made on its template.
std::unique_ptr<PresetBrowserModel>& Browser(uint8_t inChoice)
{
    static std::array<std::unique_ptr<PresetBrowserModel>, 3> models;
    return models[inChoice];
}

// The kept model's connection reads its template again (DatabaseFuzzSupport.h): it holds that layout
// read afresh, the page-sized block a connection keeps from its first write on (until the file is
// compacted: the write makes it there after every input), no page, and of the statements it keeps
// between runs of a text only this one's own shrink.
void Settle(uint8_t inChoice)
{
    Files().Restore(inChoice);
    Database& database = Browser(inChoice)->GetDatabase();
    database.execute("DELETE FROM Status WHERE rowid = 0");
    database.ReleaseKeptStatements();
    database.execute("PRAGMA shrink_memory");
}

void Run(const uint8_t* inData, size_t inSize);
void Read(PresetBrowserModel& model, uint8_t inPart, const uint8_t* inData, size_t inSize);

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Velmora::Fuzz::PrepareDatabaseHarness();
    Files();
    for (const uint8_t choice : {uint8_t{0}, uint8_t{2}})
    {
        Files().Restore(choice);
        Browser(choice) = std::make_unique<PresetBrowserModel>(Files().Path(), Folder().string(),
                                                               std::vector<std::string>{"Tessary V2"});
    }
    // Each part on each template, as an input runs it: what SQLite makes once for a connection is made
    // before the first input counts its blocks.
    for (const uint8_t choice : {uint8_t{0}, uint8_t{2}})
        for (uint8_t part = 0; part < 8; ++part)
        {
            const uint8_t input = static_cast<uint8_t>(part << 2 | choice);
            Files().Write(&input, 1, true);
            Read(*Browser(choice), part, &input, 1);
            Settle(choice);
        }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    return Velmora::Fuzz::RunWithBalancedPools(inData, inSize, Run);
}

namespace {

// The deferred model's start on the file, as the browser's population task makes it: a layout that
// cannot serve is set aside and made again (the memory file is no file on disk, so its header check
// finds none and the setting aside fails: what the layout check makes of every damage is what runs
// here; databaseheaderfuzzer has the header check). Whatever the file holds, a model that says it is
// ready holds the current layout.
void Prepare()
{
    PresetBrowserModel model(Files().Path(), Folder().string(), {"Tessary V2"}, PresetBrowserModel::Deferred{});
    const PresetBrowserModel::Opening opening = model.Prepare(true);
    using Outcome = PresetBrowserModel::Opening::Outcome;
    if (opening.mOutcome == Outcome::kReady || opening.mOutcome == Outcome::kRebuilt)
    {
        Database& database = model.GetDatabase();
        Check(database.GetUserVersion() == kPresetDatabaseVersion);
        uint64_t tables = 0;
        database.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", ReadSingleNumber, &tables);
        Check(tables >= GetPresetTables().size());
    }
    Check((opening.mOutcome == Outcome::kRebuilt) == !opening.mSetAside.empty());
    if (!opening.mSetAside.empty())
    {
        std::error_code ignored;
        fs::remove(opening.mSetAside, ignored);
        fs::remove(opening.mSetAside + "-wal", ignored);
    }
}

// The model built on the file: its open step, then a count of the tables and a bound search.
void Open(const uint8_t* inData, size_t inSize, bool inKeepLayout)
{
    Files().Write(inData, inSize, inKeepLayout);
    if (inKeepLayout == false && (inData[0] & 0x80) != 0)
    {
        Prepare();
        return;
    }
    PresetBrowserModel model(Files().Path(), Folder().string(), {"Tessary V2"});
    Check(model.mInstrumentKeys == std::vector<std::string>{"13"});

    Database& database = model.GetDatabase();
    // A file that reads as a database without tables has just been given the layout.
    uint64_t tables = 0;
    if (database.execute("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", ReadSingleNumber, &tables) == 0 &&
        database.GetUserVersion() == kPresetDatabaseVersion && tables == 0)
        Check(database.execute("CREATE TABLE Probe (x)") != 0);

    SqlClause search =
        BuildSearchSelectHead(std::string(reinterpret_cast<const char*>(inData), std::min<size_t>(inSize, 12)));
    search.mText += std::string(kPresetResultJoins) + "13" + std::string(kJoinAllowedFlag);
    database.execute(search, PresetBrowserModel::ReadResultRow, &model);
    Check(model.GetPresetPaths({0, -1, 1}).size() <= model.mResultRows.size());
    std::string value;
    uint64_t stamp = 0;
    model.GetStatus("DBUpdate", value, stamp);
}

// Damaged rows under the kept model, one part of its readers and writers.
void Read(PresetBrowserModel& model, uint8_t inPart, const uint8_t* inData, size_t inSize)
{
    Database& database = model.GetDatabase();
    model.mResultRows.clear();
    model.mListedPresetPaths.clear();
    SqlClause search = BuildSearchSelectHead(
        inPart < 2 ? std::string(reinterpret_cast<const char*>(inData), std::min<size_t>(inSize, 12)) : std::string());
    search.mText += std::string(kPresetResultJoins) + "13" + std::string(kJoinAllowedFlag);
    switch (inPart)
    {
    case 0:
    {
        RowTexts rows;
        database.execute(search, CollectRowTexts, &rows);
        std::vector<PresetDataId> ids;
        database.execute("SELECT pi.key_id, pi.name, pi.instrument_key, pi.instrument_version, pi.sound_designer, "
                         "pi.type_v2, pi.pack, pi.favorite, pi.pack, pi.comment, pi.mode, pi.time_last_save, "
                         "pi.instrument_variation_key_id, pi.hide_in_browser, pi.subtype_v2, pi.artist, "
                         "pi.instrument_key_part1, pi.instrument_key_part2 FROM Preset_Id pi",
                         PresetBrowserModel::ReadPresetIdentityRow, &ids);
        break;
    }
    case 1:
        database.execute(search, PresetBrowserModel::ReadResultRow, &model);
        Check(model.GetPresetPaths({0, -1, 1}).size() <= model.mResultRows.size());
        break;
    case 2:
    {
        NameTables names = model.LoadNameTables();
        std::string value;
        uint64_t stamp = 0;
        model.GetStatus("DBUpdate", value, stamp);
        model.GetTagInfos(false);
        model.GetTagsOfPresets({"/p/One", "/p/Two"});
        break;
    }
    case 3:
        model.GetPlaylistNames("13");
        model.PlaylistSongExists("L", "13", "S");
        model.GetSubtypesOfType("Bass", 13);
        model.GetOrUpdateVariation(0, 13, true);
        break;
    case 4:
    case 5:
    {
        // The rows the information records start from are those of a search.
        database.execute(search, PresetBrowserModel::ReadResultRow, &model);
        PresetInfoSelection selection(model);
        selection.LoadRows({0, 1});
        PresetInfoRecord record(1, model);
        selection.Assign(record);
        if (inPart == 5)
            selection.ApplyCharacteristics({{"Timbre", {"Warm"}}}, {{"Timbre", {{"Dark", false}, {"Warm", true}}}});
        break;
    }
    case 6:
    {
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
        break;
    }
    default:
        database.EmptyDatabase();
        break;
    }
}

// The template a kept model reads: the current one, or the one with hostile names.
uint8_t KeptChoice(const uint8_t* inData)
{
    return Velmora::Fuzz::DamagedPresetDatabases::Choice(inData) & 2;
}

void Run(const uint8_t* inData, size_t inSize)
{
    // The open step and emptying each take as long as all the readers together.
    const uint32_t hash = Velmora::Fuzz::InputHash(inData, inSize);
    if (hash % 32 == 0 || hash % 64 == 34)
    {
        Open(inData, inSize, hash % 32 != 0);
        return;
    }
    const uint8_t part = hash % 32 == 1 ? 7 : static_cast<uint8_t>(((inData[0] >> 2) & 7) % 7);
    const uint8_t kept = KeptChoice(inData);
    Files().Write(inData, inSize, true);
    Read(*Browser(kept), part, inData, inSize);
    Settle(kept);
}

} // namespace
