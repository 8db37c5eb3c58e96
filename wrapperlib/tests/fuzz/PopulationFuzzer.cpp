// Feeds the browser controller's population the files it reads. The first byte picks the mode: the
// rest is one preset file in the product's folder (read as an identity, brought up to the current
// vocabulary and written as a row by the scan, then read again after a touch and repaired), or the
// product's "presets.featured.xml", or a "descriptions.xml". Whatever the bytes, the population must
// not crash, a preset it accepts must have exactly one row, and the XML readers may only throw.

#include "jucevelmoralib/src/Preset/IPresetManager.h"
#include "jucevelmoralib/src/Preset/PresetData.h"
#include "jucevelmoralib/src/Preset/PresetFiles.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/PresetBrowser/PresetBrowserModel.h"

#include "basictools/CLog.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

fs::path DatabasePath()
{
    return Folder() / "db.db3";
}

fs::path Product()
{
    return Folder() / "Tessary V2";
}

fs::path KnownPreset()
{
    return Product() / "Factory/Core/Known";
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

// What every input starts from: the product's folder with one known preset (so that the featured
// list has something to find) and the database a controller made for it, before any scan. Made once
// and kept as bytes: laying out a new database took most of a run.
struct Start
{
    std::string mKnown;
    std::string mDatabase;
    std::string mWal;
};

const Start& GetStart()
{
    static const Start start = []
    {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
        fs::create_directories(Product());
        PresetData known;
        known.mId = PresetDataId("Known", "Core", 0);
        known.mId.mInstrumentKey = 13;
        known.mId.mType = "Bass";
        WritePresetFile(KnownPreset().string(), known);
        {
            IPresetManager manager;
            Controller controller(DatabasePath().string(), &manager);
            controller.Initialize(false, false, false);
            Check(controller.GetModel() != nullptr);
        }
        // The last connection gone, the write-ahead log is normally in the file; one left is kept too.
        const fs::path wal = DatabasePath().string() + "-wal";
        return Start{ReadBytes(KnownPreset()), ReadBytes(DatabasePath()), fs::exists(wal) ? ReadBytes(wal) : std::string()};
    }();
    return start;
}

// Back to the start: whatever the last run left gone, the known preset and the database as made.
void Restore()
{
    const Start& start = GetStart();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    WriteBytes(KnownPreset(), start.mKnown);
    WriteBytes(DatabasePath(), start.mDatabase);
    if (!start.mWal.empty())
        WriteBytes(DatabasePath().string() + "-wal", start.mWal);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CLog::GetInstance().SetConsoleOutput(false);
    // Every statement's trace line would be composed; failures are still logged.
    CLog::GetInstance().SetCategoryLevel(kDatabaseLogCategory, CLog::kError);
    Velmora::Fuzz::KeepSqliteLoaded();
    GetStart();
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
    Restore();
    const fs::path product = Product();

    IPresetManager manager;
    Controller controller(DatabasePath().string(), &manager);
    controller.Initialize(false, false, false);
    PresetBrowserModel* model = controller.GetModel();
    Check(model != nullptr);
    Database& database = model->GetDatabase();
    PresetBrowserController::KnownPresets presets;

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
