// What other subsystems ask of the browser when they write preset files or need facts about stored
// presets: the row after a file write, copies into a bank, paths, counts and instrument names.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/DataFolderPath.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogCategory = "database";
constexpr int kReadPresetForCopy = 3;

} // namespace

unsigned PresetBrowserController::StorePresetInDatabase(const PresetDataId& inId, const std::string& inPath,
                                                        int64_t inSaveTime, bool inUseTransaction)
{
    if (!mModel)
        return 0;
    // While the population holds the file's write lock, its transaction takes these writes too.
    std::optional<ScopedTransaction> transaction;
    if (inUseTransaction && !mIsUpdatingDatabase.load())
        transaction.emplace(mModel->GetDatabase());
    const int64_t time = inSaveTime != 0 ? inSaveTime : FileTimeOrNow(inPath);
    const int32_t key = mModel->AddOrUpdatePreset(inId, inPath, static_cast<uint64_t>(std::max<int64_t>(time, 0)));
    if (key > 0)
    {
        CharacteristicKeys keys = mModel->LoadCharacteristicKeys();
        mModel->LinkPresetToCharacteristics(inId.mCharacteristics, std::to_string(key), keys);
    }
    if (transaction && !transaction->Commit())
        VLOG(kLogCategory, CLog::kError, "Could not commit the row of ", inPath);
    return static_cast<unsigned>(std::max(key, 0));
}

void PresetBrowserController::LinkPresetCharacteristics(const CharacteristicLists& inCharacteristics,
                                                        const std::string& inKey, CharacteristicKeys& ioKeys,
                                                        bool inUseTransaction)
{
    if (!mModel)
        return;
    std::optional<ScopedTransaction> transaction;
    if (inUseTransaction && !mIsUpdatingDatabase.load())
        transaction.emplace(mModel->GetDatabase());
    mModel->LinkPresetToCharacteristics(inCharacteristics, inKey, ioKeys);
    if (transaction)
        transaction->Commit();
}

void PresetBrowserController::CopyPresetsToBank(const std::string& inBankName, const std::vector<std::string>& inPaths)
{
    if (!mModel)
        return;
    const bool userBank = IsExistingBank(inBankName);
    for (const std::string& path : inPaths)
    {
        PresetData preset;
        const bool read = mPresetManager != nullptr ? mPresetManager->ReadPresetFile(path, preset, kReadPresetForCopy)
                                                    : ReadPresetFile(path, preset, kReadPresetForCopy);
        if (!read)
            continue;
        PresetData copy = preset;
        copy.mId.mBank = inBankName;
        copy.mId.mFactory = !userBank;
        if (PresetExists(copy.mId, true))
            continue;
        // An empty path is a bank or preset name that is not one path component; it was logged.
        const std::string target = GetPresetFilePath(copy.mId);
        // Only visible presets count as already there: a file of a hidden preset (or of none the
        // database knows) at the target is kept, never replaced by the copy.
        std::error_code statusError;
        if (!target.empty() && fs::exists(fs::symlink_status(target, statusError)))
        {
            VLOG(kLogCategory, CLog::kWarning, "[CopyPresetsToBank] ", target, " exists; ", path, " is not copied");
            continue;
        }
        const bool written = !target.empty() && (mPresetManager != nullptr ? mPresetManager->WritePresetFile(target, copy)
                                                                            : WritePresetFile(target, copy));
        if (!written)
            continue;
        mModel->AddOrUpdatePreset(copy.mId, target, static_cast<uint64_t>(NowSeconds()));
    }
    UpdateSmartFilledControllers(true);
    RefreshActiveFilters();
    filterPresetList(true, true);
}

std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& inId) const
{
    // Without a presets folder there is no place for a preset: never one relative to the host's folder.
    const std::optional<DataFolderPath> root = DataFolderPath::From(GetPresetsRoot());
    if (!root)
        return {};
    const std::string instrument =
        GetInstrumentNameFromKey(static_cast<uint32_t>(std::max(inId.mInstrumentKey, 0)), true);
    const std::string instrumentFolder = instrument.empty() ? root->String() : root->Join(instrument);
    if (instrumentFolder.empty())
        return {};
    const std::string path = GetPresetPath(inId, instrumentFolder, inId.mFactory);
    if (path.empty())
        return {};
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path : canonical.string();
}

std::string PresetBrowserController::GetPresetsRoot() const
{
    return mModel ? mModel->mPresetsFolder : GetPresetsFolder();
}

std::string PresetBrowserController::GetDefaultPresetFolder() const
{
    const std::string bank =
        IsEffectProduct() && !mVariationName.empty() ? mVariationName : std::string("Factory");
    const std::string instrumentFolder =
        JoinBelowDataFolder(GetPresetsRoot(), GetInstrumentNameFromKey(mProductInstrumentKey, true));
    if (instrumentFolder.empty())
        return {};
    return (fs::path(instrumentFolder) / "Factory" / bank / GetDefaultUserFolderName()).string();
}

std::string PresetBrowserController::GetPresetPathByKey(const std::string& inKey)
{
    std::string path;
    if (mModel)
        mModel->GetDatabase().execute("SELECT file_path FROM Preset_Id WHERE key_id = ?", {inKey}, ReadSingleText, &path);
    return path;
}

int PresetBrowserController::GetPresetCount()
{
    uint64_t count = 0;
    if (mModel)
        mModel->GetDatabase().execute("SELECT COUNT(key_id) FROM Preset_Id", ReadSingleNumber, &count);
    return static_cast<int>(count);
}

int PresetBrowserController::GetInstrumentPresetCount()
{
    if (!mModel)
        return 0;
    const auto [prefix, condition] = BuildInstrumentScope(mModel->mInstrumentKeys, true);
    uint64_t count = 0;
    mModel->GetDatabase().execute(
        prefix + "SELECT COUNT(pi.key_id) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE " + condition,
        ReadSingleNumber, &count);
    return static_cast<int>(count);
}

std::string PresetBrowserController::GetInstrumentName(unsigned inKey) const
{
    return std::string(GetInstrumentDisplayName(inKey));
}

std::string PresetBrowserController::GetInstrumentNameOfPreset(const PresetDataId& inId) const
{
    return inId.mInstrumentKey < 0 ? std::string() : GetInstrumentName(static_cast<unsigned>(inId.mInstrumentKey));
}

void PresetBrowserController::SetToolbar(IPresetToolbarView* inToolbar)
{
    if (inToolbar == nullptr)
        throw std::runtime_error("Failed to load toolbar browser");
    mToolbar = inToolbar;
}

void PresetBrowserController::OnPresetLoadStatus(int32_t inStatus)
{
    if (mToolbar != nullptr)
        mToolbar->OnPresetLoadStatus(static_cast<int>(inStatus));
}

bool PresetBrowserController::IsDatabaseValid() const
{
    return mModel != nullptr && mModel->GetDatabase().IsLoaded();
}

} // namespace Velmora::JuceVelmoraLib
