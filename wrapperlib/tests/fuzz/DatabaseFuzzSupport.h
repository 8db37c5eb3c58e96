#pragma once

#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetDatabaseSchema.h"

#include "basictools/CLog.h"
#include "basictools/DynamicLibrary.h"

// Types and constants only: the library itself is loaded at run time, as the product loads it.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "FuzzCheck.h"

namespace Velmora::Fuzz {

// SQLite's memory, from pools of the harness. The system's SQLite is built without its own pools of
// small blocks, so every piece of every statement it parses (and of every schema it reads again from
// a damaged file) is a malloc; under AddressSanitizer each malloc and free, with its quarantine and
// its recorded stack, cost more than SQLite's work. SQLite is not instrumented, so its own accesses
// were never checked; what the pools take away is a red zone around the texts SQLite hands out.
// Every block handed out is counted: a harness whose connections all close checks after each input
// that every block came back, which finds a statement or connection left open at that input.
// The pools are compiled on their own, optimised and without coverage (SqlitePools.cpp): SQLite calls
// them for every block, and their own branches say nothing of the input.
namespace SqlitePools {
// Makes the pools SQLite's memory; before the library's first connection.
void Install(void* (*inGetFunction)(const char*));
// Blocks handed out and not yet freed.
size_t Live();
} // namespace SqlitePools

// Every Database loads SQLite and unloads it when the last one goes: a harness that opens databases
// for each input would load and relocate the library every time. Held for the process, it stays.
inline DynamicLibrary& Sqlite()
{
    static DynamicLibrary sqlite;
    return sqlite;
}

inline void KeepSqliteLoaded()
{
    if (!Sqlite().Load(std::string(JuceVelmoraLib::kSqliteLibraryName)))
        std::abort();
}

template <class Function> Function* SqliteFunction(const char* inName)
{
    auto* function = reinterpret_cast<Function*>(Sqlite().GetFunction(inName));
    Check(function != nullptr);
    return function;
}

// What every database harness does before its first input: no console output, and no trace line
// composed for every statement (failures are still logged); SQLite held for the process, with its
// memory from the harness's pools (set before anything opens a connection; the target links
// SqlitePools.cpp).
inline void PrepareDatabaseHarness()
{
    CLog::GetInstance().SetConsoleOutput(false);
    CLog::GetInstance().SetCategoryLevel(JuceVelmoraLib::kDatabaseLogCategory, CLog::kError);
    KeepSqliteLoaded();
    SqlitePools::Install([](const char* inName) { return Sqlite().GetFunction(inName); });
}

// One input through inRun, which opens and closes its own connections: every block SQLite took
// during it must be back in the pools afterwards (a statement or connection left open is a finding).
template <class Run> int RunWithBalancedPools(const uint8_t* inData, size_t inSize, Run inRun)
{
    if (inSize == 0)
        return 0;
    const size_t blocks = SqlitePools::Live();
    inRun(inData, inSize);
    Check(SqlitePools::Live() == blocks);
    return 0;
}

// A hash (FNV-1a) of the whole input: the database harnesses give their slow parts a share of the inputs
// by it rather than by a byte of the input, whose value a corpus of the inputs that found the coverage
// of those parts would soon make most of the run.
inline uint32_t InputHash(const uint8_t* inData, size_t inSize)
{
    uint32_t hash = 2166136261u;
    for (size_t at = 0; at < inSize; ++at)
        hash = (hash ^ inData[at]) * 16777619u;
    return hash;
}

// Damaged preset database files, as the database harnesses feed them. The first byte of an input
// picks a template made once (a current file with rows of every kind, a version-7 file, a file with
// hostile table and index names) whose bytes the rest patches four bytes at a time (a three-byte
// offset, then the new byte), or takes the rest as the raw file. Page 1 and the other pages of
// sqlite_master are a third of a template, so an input of a few patches of the whole file nearly always
// damages the layout, after which SQLite reads the layout again for every statement and every statement
// fails; patches of the data pages only keep the layout and damage what the rows hold. The harness
// says which.
// The templates are real files, made by the product's own connection; the damaged files are not: once
// the templates are made, SQLite's in-memory file system is its default, in which a path names a
// memory file that every connection of the process opening that path shares. The harness keeps one
// connection on the path, which holds the memory file between inputs and writes each input's bytes
// into it, so that no input writes, locks, journals or removes a file on disk. The memory file has
// no write-ahead log: the model's connection keeps the memory journal it finds, as it keeps the
// journal of any file whose log cannot be set up.
class DamagedPresetDatabases
{
public:
    explicit DamagedPresetDatabases(std::filesystem::path inFile) : mFile(std::move(inFile))
    {
        for (size_t index = 0; index < mTemplates.size(); ++index)
        {
            mTemplates[index] = MakeTemplate(index == 1 ? 7 : JuceVelmoraLib::kPresetDatabaseVersion, index == 2);
            mDataOffsets[index] = FindDataOffsets(mTemplates[index]);
        }
        RemoveFiles();
        HoldInMemory();
    }

    ~DamagedPresetDatabases()
    {
        if (mHolder != nullptr)
            SqliteFunction<int(sqlite3*)>("sqlite3_close")(mHolder);
    }
    DamagedPresetDatabases(const DamagedPresetDatabases&) = delete;
    DamagedPresetDatabases& operator=(const DamagedPresetDatabases&) = delete;

    const std::string& Path() const { return mFileText; }

    // The template the first byte picks (0 current, 1 version 7, 2 hostile names), 3 for a raw file.
    static uint8_t Choice(const uint8_t* inData) { return inData[0] % 4; }

    // The file the input describes, at the path in memory (no journal of an earlier one: journals are
    // in the memory of the connection that wrote them). With inKeepLayout the patches land on the data
    // pages only, of the current template or of the one with hostile names (Choice & 2).
    void Write(const uint8_t* inData, size_t inSize, bool inKeepLayout = false)
    {
        const uint8_t choice = inKeepLayout ? Choice(inData) & 2 : Choice(inData);
        std::vector<uint8_t>& file = mFileBytes;
        if (choice == 3)
            file.assign(inData + 1, inData + inSize);
        else
        {
            file = mTemplates[choice];
            const std::vector<uint32_t>& data = mDataOffsets[choice];
            const size_t span = inKeepLayout ? data.size() : file.size();
            for (size_t at = 1; at + 4 <= inSize && span != 0; at += 4)
            {
                const size_t offset =
                    (size_t(inData[at]) | size_t(inData[at + 1]) << 8 | size_t(inData[at + 2]) << 16) % span;
                file[inKeepLayout ? data[offset] : offset] = inData[at + 3];
            }
            // A connection kept between inputs drops the pages it holds when the file's change counter
            // moves, and keeps the layout it read from the file Restore wrote last.
            if (inKeepLayout)
            {
                for (const size_t counter : {size_t{24}, size_t{92}})
                    file[counter + 3] = static_cast<uint8_t>(file[counter + 3] + 1);
                SetLayoutCounter(file);
            }
        }
        Store(file);
    }

    // The template itself with a new layout counter, for a connection kept between inputs to read
    // after each input: it then reads the layout afresh (SQLite fills an index's or a table's column
    // texts when a statement first needs them, and frees them only with the layout) and, once it freed
    // its cache, holds no page: after every input it holds the same blocks. Without inFreshLayout the
    // counter stays, and a kept connection keeps the layout it read and what it filled in since.
    void Restore(uint8_t inChoice, bool inFreshLayout = true)
    {
        if (inFreshLayout)
            ++mLayoutGeneration;
        mFileBytes = mTemplates[inChoice];
        SetLayoutCounter(mFileBytes);
        Store(mFileBytes);
    }

    void RemoveFiles() const
    {
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            std::filesystem::remove(mFileText + suffix, ignored);
    }

private:
    void HoldInMemory()
    {
        sqlite3_vfs* const memory = SqliteFunction<sqlite3_vfs*(const char*)>("sqlite3_vfs_find")("memdb");
        Check(memory != nullptr && SqliteFunction<int(sqlite3_vfs*, int)>("sqlite3_vfs_register")(memory, 1) == SQLITE_OK);
        Check(SqliteFunction<int(const char*, sqlite3**)>("sqlite3_open")(mFileText.c_str(), &mHolder) == SQLITE_OK);
        Check(SqliteFunction<int(sqlite3*, const char*, int, void*)>("sqlite3_file_control")(
                  mHolder, "main", SQLITE_FCNTL_FILE_POINTER, &mMemoryFile) == SQLITE_OK &&
              mMemoryFile != nullptr && mMemoryFile->pMethods != nullptr);
        // The memory file's buffer is made now and only grows: an input's blocks then all come back.
        Store(mTemplates[0]);
    }

    // The memory file holds exactly these bytes.
    void Store(const std::vector<uint8_t>& inBytes)
    {
        const sqlite3_io_methods& methods = *mMemoryFile->pMethods;
        Check(methods.xTruncate(mMemoryFile, 0) == SQLITE_OK);
        if (!inBytes.empty())
            Check(methods.xWrite(mMemoryFile, inBytes.data(), static_cast<int>(inBytes.size()), 0) == SQLITE_OK);
    }

    // Small pages keep the templates, and so the patched region, small.
    std::vector<uint8_t> MakeTemplate(int32_t inVersion, bool inHostileNames)
    {
        using namespace JuceVelmoraLib;
        RemoveFiles();
        {
            Database database(mFileText, 1000);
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
                               "INSERT INTO Preset_Id (name, type_v2, subtype_v2, instrument_key, sound_designer, pack, "
                               "file_path, time_last_save, artist, comment) VALUES ('One', 1, 2, 13, 1, 1, '/p/One', '5', "
                               "1, 'c'), ('Two', 2, 3, 13, 2, 2, '/p/Two', 'x', 0, '');"
                               "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, 1), (2, 2);"
                               "INSERT INTO Tags_V2 (name, display_name) VALUES ('t', 'T');"
                               "INSERT INTO Playlists_V2 (name, instrument_key, last_change) VALUES ('L', 13, '1');"
                               "INSERT INTO Playlist_Songs (playlist_key, name) VALUES (1, 'S');"
                               "INSERT INTO Variations (name, display_name, instrument_id) VALUES ('Tessary V2', "
                               "'Tessary', 13);"
                               "UPDATE Preset_Id SET instrument_variation_key_id = 1;"
                               "INSERT INTO Descriptions (table_display_name, name, description) VALUES ('Types', "
                               "'Bass', 'd'), ('Banks', 'Core', NULL);"
                               "INSERT INTO Purchasable_Packs (product_id, instrument_id, name, baseline, description, "
                               "icons_folder) VALUES (4, 13, 'Core', '', '', '/i/'), (5, 13, 'Core', '', '', '');"));
            database.SetUserVersion(inVersion);
            database.execute("PRAGMA journal_mode=DELETE");
        }
        std::ifstream file(mFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The layout counter of the header (the schema cookie) moved on by the generation.
    void SetLayoutCounter(std::vector<uint8_t>& ioFile) const
    {
        uint32_t cookie = uint32_t(ioFile[40]) << 24 | uint32_t(ioFile[41]) << 16 | uint32_t(ioFile[42]) << 8 | ioFile[43];
        cookie += mLayoutGeneration;
        for (size_t at = 0; at < 4; ++at)
            ioFile[40 + at] = static_cast<uint8_t>(cookie >> (24 - 8 * at));
    }

    // The byte offsets of the template just made outside sqlite_master's pages (page 1 among them).
    std::vector<uint32_t> FindDataOffsets(const std::vector<uint8_t>& inFile)
    {
        using namespace JuceVelmoraLib;
        std::vector<std::string> layoutPages;
        {
            Database database(mFileText, 1000);
            Check(database.execute("SELECT pageno FROM dbstat WHERE name IN ('sqlite_schema', 'sqlite_master')",
                                   CollectFirstColumn, &layoutPages) == 0 &&
                  !layoutPages.empty());
        }
        const std::vector<uint8_t>& file = inFile;
        Check(file.size() >= 100);
        const size_t pageSize = size_t(file[16]) << 8 | file[17];
        Check(pageSize >= 512 && file.size() % pageSize == 0);
        std::vector<bool> layout(file.size() / pageSize, false);
        for (const std::string& page : layoutPages)
        {
            const size_t number = std::stoul(page);
            Check(number >= 1 && number <= layout.size());
            layout[number - 1] = true;
        }
        Check(layout[0]);
        std::vector<uint32_t> offsets;
        for (size_t page = 0; page < layout.size(); ++page)
            if (!layout[page])
                for (size_t at = page * pageSize; at < (page + 1) * pageSize; ++at)
                    offsets.push_back(static_cast<uint32_t>(at));
        return offsets;
    }

    std::filesystem::path mFile;
    std::string mFileText = mFile.string();
    std::array<std::vector<uint8_t>, 3> mTemplates;
    std::array<std::vector<uint32_t>, 3> mDataOffsets;
    uint32_t mLayoutGeneration = 0;
    // The bytes of the file each input makes, kept for their room.
    std::vector<uint8_t> mFileBytes;
    sqlite3* mHolder = nullptr;
    sqlite3_file* mMemoryFile = nullptr;
};

} // namespace Velmora::Fuzz
