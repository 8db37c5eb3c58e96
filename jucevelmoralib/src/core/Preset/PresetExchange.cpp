// Preset archives, and the preset manager's import, export and filing of imported presets.

#include "jucevelmoralib/src/core/Preset/PresetExchange.h"

#include "basictools/CLog.h"
#include "basictools/InputLimits.h"
#include "basictools/Resources.h"
#include "basictools/SafeInput.h"
#include "basictools/stlutils/Blanks.h"
#include "jucevelmoralib/src/core/Preset/IPresetController.h"
#include "jucevelmoralib/src/core/Preset/PresetArchive.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/Preset/PresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/Database.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetNameRules.h"
#include "ziptool/src/ZipTool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogCategory = "preset";
constexpr const char* kUserFolder = "User";
// The presets converted from a System Exclusive dump are the product's own instrument's.
constexpr int32_t kSysexInstrumentKey = 13;

// A dump's program as a preset name: without the characters a file name cannot hold, trimmed (the
// file's stem when nothing is left), numbered from 1 ("01 ") when the dump holds several programs.
std::string SysexPresetName(const std::string& inProgramName, const std::string& inStem, size_t inProgram,
                            size_t inCount)
{
    std::string name;
    for (const char c : inProgramName)
        if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos)
            name += c;
    name = TrimBlanks(name);
    if (name.empty())
        name = inStem;
    if (inCount <= 1)
        return name;
    const std::string number = std::to_string(inProgram + 1);
    return (inProgram + 1 < 10 ? "0" + number : number) + " " + name;
}

std::string UniqueSuffix()
{
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    return std::to_string(random()) + "-" + std::to_string(counter.fetch_add(1));
}

// A working folder of its own below the system's temporary folder, gone with everything in it on
// every way out. mkdtemp makes it with a name nobody can take first and for the user alone (0700):
// what an archive holds is nobody else's to read or to replace while it waits there.
class WorkingFolder
{
public:
    explicit WorkingFolder(const std::string& inPrefix)
    {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        if (error)
            return;
        std::string pattern = (base / (inPrefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) != nullptr)
            mFolder = pattern;
    }
    ~WorkingFolder()
    {
        std::error_code ignored;
        if (!mFolder.empty())
            fs::remove_all(mFolder, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    bool IsValid() const noexcept { return !mFolder.empty(); }
    const fs::path& Path() const noexcept { return mFolder; }

private:
    fs::path mFolder;
};

bool WriteText(const fs::path& inPath, const std::string& inText)
{
    std::error_code error;
    fs::create_directories(inPath.parent_path(), error);
    std::ofstream output(inPath, std::ios::binary | std::ios::trunc);
    output.write(inText.data(), static_cast<std::streamsize>(inText.size()));
    output.close();
    return static_cast<bool>(output);
}

// Copies the file beside the target, then renames it over the target: a failure keeps the old file.
bool ReplaceFileWithCopy(const fs::path& inSource, const fs::path& inTarget)
{
    std::error_code error;
    fs::create_directories(inTarget.parent_path(), error);
    const fs::path temporary =
        inTarget.parent_path() / ("." + inTarget.filename().string() + ".part-" + UniqueSuffix());
    if (!fs::copy_file(inSource, temporary, fs::copy_options::overwrite_existing, error) || error)
    {
        fs::remove(temporary, error);
        return false;
    }
    fs::rename(temporary, inTarget, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::vector<fs::path> SortedRegularFiles(const fs::path& inFolder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
        if (!it->is_symlink() && it->is_regular_file())
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

void ImportBankImage(const fs::path& inFile, const std::string& inBank, const std::string& inPackImagesFolder)
{
    if (inPackImagesFolder.empty() || !IsSafePathElement(inBank))
    {
        VLOG(kLogCategory, CLog::kWarning, "Bank image skipped: ", inFile.filename().string());
        return;
    }
    if (!ReplaceFileWithCopy(inFile, fs::path(inPackImagesFolder) / (inBank + ".png")))
        VLOG_AT(kLogCategory, CLog::kError, "Failed to read bank image in imported archive. With error : ",
                inBank + ".png could not be copied to the pack images");
}

// A travelling path of a sample file: relative, each element one safe path component.
bool IsTravellingPath(std::string_view inPath)
{
    if (inPath.empty())
        return false;
    for (size_t start = 0;;)
    {
        const size_t slash = inPath.find('/', start);
        if (!IsSafePathElement(inPath.substr(start, slash == std::string_view::npos ? slash : slash - start)))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

// Stores a preset's sample file in the staging folder under its travelling path, once per path.
void StageSampleFile(const fs::path& inStaging, const PresetFileToExport& inFile, std::set<std::string>& ioStaged)
{
    if (!IsTravellingPath(inFile.mDestination))
    {
        VLOG(kLogCategory, CLog::kError, "Additional file refused: ", inFile.mDestination);
        return;
    }
    if (!ioStaged.insert(inFile.mDestination).second)
        return;
    const fs::path target = inStaging / kArchiveSamplesFolder / inFile.mDestination;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error || !fs::copy_file(inFile.mSource, target, fs::copy_options::overwrite_existing, error) || error)
        VLOG(kLogCategory, CLog::kError, "Additional file ", inFile.mSource, " could not be exported in the zip");
}

// Writes the placed files (absolute destinations) an imported preset keeps; never over a file.
void WriteImportedSampleFiles(const std::vector<PresetFileToImport>& inFiles)
{
    for (const PresetFileToImport& file : inFiles)
    {
        const fs::path target(file.mDestination);
        if (!target.is_absolute())
            continue;
        const fs::path parent = target.parent_path();
        if (parent.empty())
        {
            VLOG(kLogCategory, CLog::kError, "Additional file: ", file.mDestination, " has an empty parent directory");
            continue;
        }
        std::error_code error;
        fs::create_directories(parent, error);
        if (error)
        {
            VLOG(kLogCategory, CLog::kError, "Additional file: could not creat folder for : ", file.mDestination);
            continue;
        }
        if (fs::exists(fs::symlink_status(target, error)))
        {
            VLOG(kLogCategory, CLog::kError, "Couldn't import additional file: ", file.mDestination, " exists");
            continue;
        }
        const fs::path temporary = parent / ("." + target.filename().string() + ".part-" + UniqueSuffix());
        bool written = WriteText(temporary, file.mBytes);
        if (written)
        {
            fs::rename(temporary, target, error);
            written = !error;
        }
        if (!written)
        {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            VLOG(kLogCategory, CLog::kError, "Couldn't import additional file: ", file.mDestination);
        }
    }
}

// None when the file cannot be read, or not held in memory.
std::optional<std::string> ReadBytes(const fs::path& inFile)
{
    try
    {
        std::ifstream input(inFile, std::ios::binary);
        std::ostringstream bytes;
        bytes << input.rdbuf();
        if (!input && !input.eof())
            return std::nullopt;
        return std::move(bytes).str();
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
}

} // namespace

std::string GetPackImagesFolderOrEmpty()
{
    try
    {
        return Resources::GetInstance().GetPackImagesFolder();
    }
    catch (const std::exception& error)
    {
        VLOG(kLogCategory, CLog::kWarning, "No pack image folder: ", error.what());
        return {};
    }
}

PresetExchangeResult WritePresetsArchive(const fs::path& inArchive, const std::vector<PresetData>& inPresets,
                                         const std::string& inPackImagesFolder,
                                         const PresetFilesCollector& inCollectFiles)
{
    if (inPresets.empty())
        return {false, "Cannot export an empty preset list"};
    const WorkingFolder staging("velmora-export");
    if (!staging.IsValid())
        return {false, "Cannot export: no temporary folder"};

    std::set<std::string> entries;
    std::set<std::string> samples;
    for (const PresetData& preset : inPresets)
    {
        PresetData copy = preset;
        if (copy.mId.mFactory)
        {
            copy.mId.SetOriginalPackName(copy.mId.mBank);
            copy.mId.SetOriginalPresetName(copy.mId.mName);
            copy.mId.SetOriginalFactory(true);
            copy.mId.mFactory = false;
        }
        const std::string instrument = GetInstrumentNameFromKey(static_cast<uint32_t>(copy.mId.mInstrumentKey), true);
        const std::string& name = copy.mId.mName;
        const std::string entry = instrument + "/" + kUserFolder + "/" + copy.mId.mBank + "/" + name;
        bool written = IsSafePathElement(instrument) && IsSafePathElement(copy.mId.mBank) && IsSafePathElement(name);
        if (written && !entries.insert(entry).second)
        {
            VLOG(kLogCategory, CLog::kWarning, "This file ", entry, " is already in the ZipFile");
            continue;
        }
        // The archived copy names its samples by their travelling paths.
        std::vector<PresetFileToExport> files;
        if (written && inCollectFiles)
            inCollectFiles(copy, files);
        for (const PresetFileToExport& file : files)
            StageSampleFile(staging.Path(), file, samples);
        try
        {
            written = written && WriteText(staging.Path() / entry, WritePresetArchive(copy));
        }
        catch (const std::exception& error)
        {
            VLOG(kLogCategory, CLog::kError, "Preset ", name, " : ", error.what());
            written = false;
        }
        if (!written)
        {
            VLOG(kLogCategory, CLog::kError, "Preset ", name, " could not be exported in the zip");
            return {false, "Cannot export preset " + name};
        }
    }

    const PresetDataId& first = inPresets.front().mId;
    if (!inPackImagesFolder.empty() && IsSafePathElement(first.mBank))
    {
        const fs::path image = fs::path(inPackImagesFolder) / (first.mBank + ".png");
        std::error_code error;
        if (fs::is_regular_file(image, error))
        {
            const std::string instrument = GetInstrumentNameFromKey(static_cast<uint32_t>(first.mInstrumentKey), true);
            const fs::path target = staging.Path() / instrument / kUserFolder / (first.mBank + ".png");
            if (!fs::copy_file(image, target, fs::copy_options::overwrite_existing, error) || error)
                VLOG(kLogCategory, CLog::kError, "Bank image ", first.mBank, " could not be exported in the zip");
        }
    }

    const fs::path temporary =
        inArchive.parent_path() / ("." + inArchive.filename().string() + ".part-" + UniqueSuffix());
    const ZipTool::ZipResult zipped = ZipTool::WriteFolderToArchive(staging.Path(), temporary, "");
    std::error_code error;
    if (!zipped)
    {
        fs::remove(temporary, error);
        VLOG(kLogCategory, CLog::kError, "Export failed: ", zipped.error);
        return {false, zipped.error};
    }
    if (fs::exists(inArchive, error))
        VLOG(kLogCategory, CLog::kInfo, "This file is already existing, it is replaced: ", inArchive.string());
    fs::rename(temporary, inArchive, error);
    if (error)
    {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        VLOG(kLogCategory, CLog::kError, "Export failed: ", inArchive.string(), " : ", error.message());
        return {false, "Cannot write " + inArchive.string()};
    }
    return {true, {}};
}

bool ReadPresetsArchive(const fs::path& inArchive, std::vector<PresetData>& outPresets,
                        std::vector<PresetDataId>& outFailed, const std::string& inPackImagesFolder,
                        const ImportedFilesPlacer& inPlaceFiles)
{
    std::error_code error;
    if (!fs::is_regular_file(inArchive, error))
    {
        VLOG(kLogCategory, CLog::kError, "can only import regular files : ", inArchive.string());
        return false;
    }
    const WorkingFolder staging("velmora-import");
    if (!staging.IsValid())
        return false;
    const ZipTool::ZipResult unpacked = ZipTool::ExtractArchive(inArchive, staging.Path(), InputLimits::kPresetArchive);
    if (!unpacked)
    {
        VLOG(kLogCategory, CLog::kError, "Couldn't unzip : ", inArchive.string(), " : ", unpacked.error);
        return false;
    }

    const std::vector<fs::path> entries = SortedRegularFiles(staging.Path());
    // Without a placer no sample file has anywhere to go.
    std::vector<PresetFileToImport> samples;
    for (const fs::path& file : entries)
    {
        const fs::path relative = file.lexically_relative(staging.Path());
        if (!inPlaceFiles || relative.begin() == relative.end() || *relative.begin() != kArchiveSamplesFolder)
            continue;
        const std::string destination = relative.lexically_relative(kArchiveSamplesFolder).generic_string();
        std::optional<std::string> bytes = IsTravellingPath(destination) ? ReadBytes(file) : std::nullopt;
        if (bytes)
            samples.push_back({destination, std::move(*bytes)});
        else
            VLOG(kLogCategory, CLog::kError, "Couldn't import additional file: ", relative.generic_string());
    }

    for (const fs::path& file : entries)
    {
        const fs::path relative = file.lexically_relative(staging.Path());
        const std::vector<fs::path> parts(relative.begin(), relative.end());
        if (parts.front() == kArchiveSamplesFolder)
            continue;
        if (file.extension() == ".png" && parts.size() == 3 && parts[1] == kUserFolder)
        {
            ImportBankImage(file, file.stem().string(), inPackImagesFolder);
            continue;
        }
        PresetDataId unread;
        unread.mName = file.filename().string();
        PresetData preset;
        try
        {
            std::ifstream input(file, std::ios::binary);
            ReadPresetFile(preset, input);
        }
        catch (const std::exception& readError)
        {
            VLOG(kLogCategory, CLog::kError, "Import : ", relative.generic_string(), " : ", readError.what());
            outFailed.push_back(unread);
            continue;
        }
        if (!IsSafePathElement(preset.mId.mName) || !IsSafePathElement(preset.mId.mBank))
        {
            VLOG(kLogCategory, CLog::kError, "Import : refused bank or name in ", relative.generic_string());
            outFailed.push_back(preset.mId);
            continue;
        }
        // Each preset places its own files; written at once, the next preset finds them there.
        if (inPlaceFiles && !samples.empty())
        {
            std::vector<PresetFileToImport> files = samples;
            inPlaceFiles(preset, files);
            WriteImportedSampleFiles(files);
        }
        outPresets.push_back(std::move(preset));
    }
    return true;
}

//--- The preset manager's side.

PresetExchangeResult IPresetManager::Export(const std::string& inPath, std::vector<PresetData> inPresets)
{
    if (inPresets.empty())
        return {false, "Cannot export an empty preset list"};
    // The archive holds what the user hears, not the last saved file.
    for (PresetData& preset : inPresets)
        if (preset.mId.mBank == mCurrentPresetId.mBank && preset.mId.mName == mCurrentPresetId.mName)
        {
            preset = GetCurrentPresetData();
            break;
        }
    PresetExchangeResult result;
    result.mOk = ExportPresets(inPath, inPresets, {}, result.mMessage);
    if (result.mOk)
        result.mMessage.clear();
    return result;
}

std::string PresetManager::GetPackImagesFolder() const
{
    return mPackImagesFolder.empty() ? GetPackImagesFolderOrEmpty() : mPackImagesFolder;
}

bool PresetManager::ExportPresets(const std::string& inPath, const std::vector<PresetData>& inPresets,
                                  const PresetFilesCollector& inCollectFiles, std::string& outError)
{
    const PresetFilesCollector samples = inCollectFiles
                                             ? inCollectFiles
                                             : [this](PresetData& ioPreset, std::vector<PresetFileToExport>& ioFiles)
    { CollectFilesToExport(ioPreset, ioFiles, false); };
    const PresetExchangeResult result = WritePresetsArchive(inPath, inPresets, GetPackImagesFolder(), samples);
    outError = result.mMessage;
    return result.mOk;
}

bool PresetManager::Import(const std::string& inPath, std::vector<PresetData>& outPresets,
                           std::vector<PresetDataId>& outIds)
{
    const ImportedFilesPlacer samples = [this](PresetData& ioPreset, std::vector<PresetFileToImport>& ioFiles)
    {
        if (mController != nullptr)
            mController->ImportPresetSamples(ioPreset, ioFiles);
    };
    return ReadPresetsArchive(inPath, outPresets, outIds, GetPackImagesFolder(), samples);
}

std::vector<PresetDataId> PresetManager::AddPresetsToDataBase(const std::vector<PresetData>& inPresets, bool /*inFlag*/)
{
    std::vector<PresetDataId> unsaved;
    if (inPresets.empty() || !HasPresetBrowserController())
        return unsaved;
    PresetBrowserController& browser = *GetPresetBrowserController();
    {
        // One transaction for the whole list: a thousand presets file in one commit.
        std::optional<ScopedTransaction> transaction;
        PresetBrowserModel* model = browser.GetModel();
        if (model != nullptr && !browser.IsPopulating())
            transaction.emplace(model->GetDatabase());
        // While this transaction holds the connection, the model's writers must not open their own,
        // as during a population.
        const bool holding = transaction && transaction->HasBegun();
        struct PopulatingMark
        {
            PresetBrowserModel* mModel;
            bool mWas;
            ~PopulatingMark()
            {
                if (mModel != nullptr)
                    mModel->mPopulating.store(mWas);
            }
        } mark{holding ? model : nullptr, holding && model->mPopulating.exchange(true)};
        for (const PresetData& preset : inPresets)
        {
            PresetData copy = preset;
            copy.mId.mFactory = IsSoundDesignMode();
            const std::string path = browser.GetPresetFilePath(copy.mId);
            if (path.empty() || !WritePresetFile(path, copy))
            {
                VLOG(kLogCategory, CLog::kError, "Import : could not save to file ", path);
                unsaved.push_back(preset.mId);
                continue;
            }
            browser.StorePresetInDatabase(copy.mId, path, 0, !holding);
        }
        if (transaction && !transaction->Commit())
            VLOG(kLogCategory, CLog::kError, "Import : could not commit the imported presets");
    }
    browser.UpdateSmartFilledControllers(true);
    return unsaved;
}

bool PresetManager::ConvertSysexFile(const std::string& inPath, std::vector<PresetData>& outPresets,
                                     const std::string& inBank)
{
    const std::unique_ptr<ISysexConverter> converter =
        mController != nullptr ? mController->CreateSysexConverter() : nullptr;
    if (converter == nullptr)
    {
        VLOG(kLogCategory, CLog::kInfo, "No System Exclusive converter for ", inPath);
        return false;
    }
    if (!converter->LoadFile(inPath))
        return false;
    const size_t count = converter->GetProgramCount();
    for (size_t program = 0; program < count; ++program)
    {
        PresetData preset;
        preset.mId.mName =
            SysexPresetName(converter->GetProgramName(program), fs::path(inPath).stem().string(), program, count);
        preset.mId.mBank = inBank + "_Sysex";
        preset.mId.mType = "Keys";
        preset.mId.mSoundDesigner = "SysEx";
        preset.mId.mInstrumentKey = kSysexInstrumentKey;
        converter->GetProgramValues(program, preset.mFloatValues, preset.mStringValues);
        outPresets.push_back(std::move(preset));
    }
    AddPresetsToDataBase(outPresets, false);
    return !outPresets.empty();
}

} // namespace Velmora::JuceVelmoraLib
