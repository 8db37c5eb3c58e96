// Feeds damaged preset database files to the preset browser model. The first byte picks a template
// (a current file, an outdated one, one with hostile names, or the raw input itself); the rest patches
// bytes of it or is the file. Whatever the file holds, opening it, checking its version, emptying and
// creating the layout, recording the instruments and running a bound search must not crash; the
// model must list exactly the declared instrument, and a readable, writable file never stays without tables.

#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/PresetBrowser/PresetDatabaseSchema.h"
#include "jucevelmoralib/src/PresetBrowser/PresetQueryFragments.h"

#include "basictools/CLog.h"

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

namespace {

namespace fs = std::filesystem;
using namespace Velmora::JuceVelmoraLib;

void Check(bool inCondition)
{
    if (!inCondition)
        std::abort();
}

fs::path& Folder()
{
    static fs::path folder = fs::temp_directory_path() / ("presetdbfuzzer-" + std::to_string(getpid()));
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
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
    database.EmptyDatabase();
    return 0;
}
