// Feeds the browser controller's population the files it reads. The first byte picks the mode: the
// rest is one preset file in the product's folder (read as an identity, brought up to the current
// vocabulary and written as a row by the scan, then read again after a touch and repaired), or the
// product's "presets.featured.xml", or a "descriptions.xml". Whatever the bytes, the population must
// not crash, a preset it accepts must have exactly one row, and the XML readers may only throw.

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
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
    static fs::path folder = Velmora::Fuzz::ScratchFolder("populationfuzz") / "run";
    return folder;
}

// Made once: every input asks for them several times, and the folder sweep for every entry.
const fs::path& DatabasePath()
{
    static const fs::path path = Folder() / "db.db3";
    return path;
}

const fs::path& Product()
{
    static const fs::path path = Folder() / "Tessary V2";
    return path;
}

const fs::path& KnownPreset()
{
    static const fs::path path = Product() / "Factory/Core/Known";
    return path;
}

void Write(const fs::path& inPath, const uint8_t* inData, size_t inSize)
{
    fs::create_directories(inPath.parent_path());
    std::ofstream(inPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(inData), static_cast<std::streamsize>(inSize));
}

std::string ReadBytes(const fs::path& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& inPath, const std::string& inBytes)
{
    Write(inPath, reinterpret_cast<const uint8_t*>(inBytes.data()), inBytes.size());
}

uint64_t Count(Database& ioDatabase, const std::string& inSql)
{
    uint64_t count = 0;
    ioDatabase.execute(inSql, ReadSingleNumber, &count);
    return count;
}

class Controller : public PresetBrowserController
{
public:
    Controller(const std::string& inPath, IPresetManager* inManager)
        : PresetBrowserController(inPath, inManager, {"Tessary V2"})
    {
    }
};

// The controller, its model and its connection are made once, on the product's folder with one known
// preset (so that the featured list has something to find), which a first scan enters. Every input then
// starts from the same rows: the connection keeps a copy of each table in its temporary schema, and
// temporary triggers note the tables an input writes, which alone are refilled from their copies;
// whatever the last input left in the folder goes. A new controller per input spent most of a run
// opening the connection and laying out the model. The temporary schema is the connection's own: the
// database file, its layout and the names the product's statements see stay as they were.
class Fixture
{
public:
    Fixture()
    {
        fs::create_directories(Product());
        PresetData known;
        known.mId = PresetDataId("Known", "Core", 0);
        known.mId.mInstrumentKey = 13;
        known.mId.mType = "Bass";
        WritePresetFile(KnownPreset().string(), known);
        mKnown = ReadBytes(KnownPreset());
        mController.Initialize(false, false, false);
        Check(mController.GetModel() != nullptr);
        // The known preset has its row from the start: an input's scans then write only what it brings.
        PresetBrowserController::KnownPresets presets;
        mController.processPresetsFiles(Product(), presets, {}, false);
        Database& database = GetDatabase();
        Check(Count(database, "SELECT COUNT(*) FROM Preset_Id WHERE instrument_key = 13") == 1u);
        std::vector<std::string> tables;
        database.execute("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                         CollectFirstColumn, &tables);
        Check(!tables.empty());
        std::string copies = "CREATE TEMP TABLE touched (name TEXT PRIMARY KEY);";
        for (const std::string& table : tables)
        {
            const std::string name = QuoteSqlIdentifier(table);
            mRefills[table] = {"DELETE FROM main." + name,
                               "INSERT INTO main." + name + " SELECT * FROM temp." + QuoteSqlIdentifier("start " + table)};
            copies += "CREATE TEMP TABLE " + QuoteSqlIdentifier("start " + table) + " AS SELECT * FROM main." + name + ";";
            for (const char* event : {"INSERT", "UPDATE", "DELETE"})
                copies += "CREATE TEMP TRIGGER " + QuoteSqlIdentifier("touched " + table + " " + event) + " AFTER " +
                          event + " ON " + name + " BEGIN INSERT OR IGNORE INTO touched VALUES (" +
                          SqlValue(table).Render() + "); END;";
        }
        // sqlite_sequence takes no trigger: its counters are always put back.
        uint64_t sequence = 0;
        database.execute("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_sequence'", ReadSingleNumber, &sequence);
        if (sequence != 0)
        {
            copies += "CREATE TEMP TABLE \"start sqlite_sequence\" AS SELECT * FROM main.sqlite_sequence;";
            mSequence = {"DELETE FROM main.sqlite_sequence",
                         "INSERT INTO main.sqlite_sequence SELECT * FROM temp.\"start sqlite_sequence\""};
        }
        Check(database.execute(copies) == 0);
        mSchemaVersion = SchemaVersion();
    }

    Controller& GetController() { return mController; }
    Database& GetDatabase() { return mController.GetModel()->GetDatabase(); }

    // Back to the start: the rows of the copies, the folder with the known preset alone.
    void Reset()
    {
        std::error_code ignored;
        std::vector<fs::path> extra;
        for (auto entry = fs::recursive_directory_iterator(Folder(), ignored); entry != fs::recursive_directory_iterator();
             entry.increment(ignored))
            if (!Kept(entry->path()))
                extra.push_back(entry->path());
        for (const fs::path& path : extra)
            fs::remove_all(path, ignored);
        if (ReadBytes(KnownPreset()) != mKnown)
            WriteBytes(KnownPreset(), mKnown);

        // The layout is the model's: a run that changed it would leave copies that no longer fit.
        Check(SchemaVersion() == mSchemaVersion);
        Database& database = GetDatabase();
        std::vector<std::string> touched;
        database.execute("SELECT name FROM temp.touched", CollectFirstColumn, &touched);
        // One statement per call: the connection keeps each one prepared for the next input.
        const auto run = [&](const std::string& inSql) { Check(database.execute(inSql) == 0); };
        run("BEGIN IMMEDIATE");
        for (const std::string& table : touched)
        {
            const auto known = mRefills.find(table);
            Check(known != mRefills.end());
            for (const std::string& statement : known->second)
                run(statement);
        }
        for (const std::string& statement : mSequence)
            run(statement);
        run("DELETE FROM temp.touched");
        run("COMMIT");
    }

private:
    uint64_t SchemaVersion()
    {
        uint64_t version = 0;
        GetDatabase().execute("PRAGMA main.schema_version", ReadSingleNumber, &version);
        return version;
    }

    static bool Kept(const fs::path& inPath)
    {
        static const std::set<std::string, std::less<>> kept = {
            DatabasePath().string(), DatabasePath().string() + "-wal", DatabasePath().string() + "-shm",
            Product().string(), (Product() / "Factory").string(), (Product() / "Factory/Core").string(),
            KnownPreset().string()};
        return kept.count(inPath.native()) != 0;
    }

    std::string mKnown;
    IPresetManager mManager;
    Controller mController{DatabasePath().string(), &mManager};
    std::map<std::string, std::vector<std::string>> mRefills;
    std::vector<std::string> mSequence;
    uint64_t mSchemaVersion = 0;
};

Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Velmora::Fuzz::PrepareDatabaseHarness();
    GetFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize)
{
    if (inSize == 0)
        return 0;
    const uint8_t mode = inData[0] % 3;
    ++inData;
    --inSize;

    std::error_code ignored;
    Fixture& fixture = GetFixture();
    fixture.Reset();
    const fs::path product = Product();
    Controller& controller = fixture.GetController();
    Database& database = fixture.GetDatabase();
    // As the population does: the rows it has, then the folder.
    PresetBrowserController::KnownPresets presets;
    controller.LoadKnownPresets(presets, PresetBrowserController::kAllInstruments);

    if (mode == 0)
    {
        const fs::path file = product / "User/Fuzz/Input";
        Write(file, inData, inSize);
        PresetDataId id;
        const bool readable = ReadPresetId(file.string(), id, kReadPresetMatchPlace | kReadPresetUpgrade);
        controller.processPresetsFiles(product, presets, {}, false);
        Check(Count(database, "SELECT COUNT(*) FROM Preset_Id") <= (readable ? 2u : 1u));

        // A touched file is rewritten in its row, and a row without type is read again.
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1), ignored);
        presets.clear();
        controller.LoadKnownPresets(presets, PresetBrowserController::kAllInstruments);
        controller.processPresetsFiles(product, presets, {}, false);
        controller.RepairRowsWithoutType();
        const uint64_t rows = Count(database, "SELECT COUNT(*) FROM Preset_Id");
        Check(rows >= 1u && rows <= (readable ? 2u : 1u));
        fs::remove(file, ignored);
        controller.RemoveMissingPresetFiles();
        Check(Count(database, "SELECT COUNT(*) FROM Preset_Id WHERE instrument_key = 13") == 1u);
        return 0;
    }

    controller.processPresetsFiles(product, presets, {}, false);
    try
    {
        if (mode == 1)
        {
            Write(product / "presets.featured.xml", inData, inSize);
            controller.ImportFeaturedPresets();
            Check(Count(database, "SELECT COUNT(*) FROM Featured") <= 1u + inSize / 8);
        }
        else
        {
            Write(Folder() / "descriptions.xml", inData, inSize);
            controller.ImportDescriptions((Folder() / "descriptions.xml").string());
        }
    }
    catch (const std::exception&)
    {
        // A malformed list or an item without its attributes ends that step, as it ends the run.
    }
    Check(Count(database, "SELECT COUNT(*) FROM Preset_Id") == 1u);
    return 0;
}
