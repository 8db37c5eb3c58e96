#include "jucevelmoralib/src/core/PresetBrowser/BrowserFavorites.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/InstrumentTable.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

// The current and previous generations of the multi-part preset player, and one more product of it.
constexpr int32_t kPlayerInstrumentKeys[] = {1, 50, 60};

bool IsPlayerInstrument(int32_t inKey)
{
    return std::find(std::begin(kPlayerInstrumentKeys), std::end(kPlayerInstrumentKeys), inKey) !=
           std::end(kPlayerInstrumentKeys);
}

} // namespace

bool WriteLikedState(IPresetManager& ioManager, const std::string& inPath, const PresetData& inPreset)
{
    // A factory file stays as shipped: its liked state goes to its editable record.
    return inPreset.mId.mFactory ? ioManager.WritePresetId(inPath, inPreset.mId)
                                 : ioManager.WritePresetFile(inPath, inPreset);
}

bool BrowserFavorites::SetFavorite(const std::string& inKey, bool inLiked, bool inIsCurrent, int32_t inRow,
                                   bool inWriteDatabase)
{
    CTiming timing("SetFavorite", "timing", CLog::kNotice, true);
    PresetBrowserModel* const model = mBrowser.GetModel();
    IPresetManager* const manager = mBrowser.GetPresetManager();
    if (inKey.empty() || model == nullptr || manager == nullptr)
        return false;
    if (mBrowser.RefuseWrite(inLiked ? "The preset cannot be liked" : "The preset cannot be unliked"))
        return false;
    const char* action = inLiked ? "Liked" : "Unliked";
    std::string path;
    try
    {
        path = mBrowser.GetPresetPathByKey(inKey);
        PresetData preset;
        if (path.empty() || !manager->ReadPresetFile(path, preset, 3))
        {
            VLOG("preset", CLog::kError, "[PresetBrowserController::SetFavorite] Cannot read preset ", path);
            return false;
        }
        preset.mId.mLiked = inLiked;
        manager->RecordUsageEvent("Preset", action, manager->GetPresetInfoAsJson(preset.mId, false), 1);
        if (!WriteLikedState(*manager, path, preset))
        {
            VLOG("preset", CLog::kError, "[PresetBrowserController::SetFavorite] Cannot write preset ", path);
            return false;
        }
        if (inWriteDatabase)
            model->SetFavorite({inKey}, inLiked);

        auto& rows = model->mResultRows;
        const int32_t key = WholeNumber<int32_t>::Value(inKey).value_or(0);
        // The current row keeps its number while a query leaves the current preset out of the list:
        // a row number that holds another preset now is looked past.
        if (inRow >= 0 && inRow < static_cast<int32_t>(rows.size()) &&
            rows[static_cast<size_t>(inRow)].mPresetKey == key)
            rows[static_cast<size_t>(inRow)].mId.mLiked = inLiked;
        else
        {
            const auto found = std::find_if(rows.begin(), rows.end(),
                                            [key](const ResultRow& inRowData) { return inRowData.mPresetKey == key; });
            if (found != rows.end())
                found->mId.mLiked = inLiked;
        }
        mBrowser.MarkResultRowsLiked(preset.mId, inLiked);
        if (inIsCurrent)
        {
            manager->SetCurrentPresetLikedFlag(inLiked);
            if (mBrowser.GetToolbar() != nullptr)
                mBrowser.SetToolbarLiked(inLiked);
            mBrowser.RefreshPresetOnHardware(false);
        }
        mBrowser.Announce(preset.mId.mName + " : " + action);
        if (inWriteDatabase && (model->mBrowsing.mFavoritesFirst ||
                                model->mBrowsing.mBrowseScope == PresetBrowserController::kBrowseLiked))
            mBrowser.filterPresetList(true, true);
        return true;
    }
    catch (const std::exception& error)
    {
        // Called from views and the hardware: an error ends here and never reaches the host.
        VLOG("preset", CLog::kError, "[PresetBrowserController::SetFavorite] ", path, ": ", error.what());
    }
    catch (...)
    {
        VLOG("preset", CLog::kError, "[PresetBrowserController::SetFavorite] ", path);
    }
    return false;
}

void BrowserFavorites::SetCurrentPresetLiked(bool inLiked)
{
    PresetBrowserModel* const model = mBrowser.GetModel();
    IPresetManager* const manager = mBrowser.GetPresetManager();
    if (manager == nullptr || model == nullptr)
        return;
    PresetDataId id = manager->mCurrentPresetId;
    // The player's single preset likes the preset of its first part.
    if (IsPlayerInstrument(id.mInstrumentKey) && id.mMode == 0 && !manager->mCurrentParts.empty())
        id = manager->mCurrentParts.front();
    const std::string path = mBrowser.FindPresetFilePath(id, true);
    if (path.empty())
        return;
    mBrowser.SetFavorite(model->GetPresetKeyFromPath(path), inLiked, true, -1, true);
}

bool BrowserFavorites::ToggleCurrentPresetLiked()
{
    if (mBrowser.GetModel() == nullptr)
        return false;
    PresetBrowserModel& model = *mBrowser.GetModel();
    if (model.mPendingRow >= 0 && model.mPendingRow < mBrowser.GetResultCount())
    {
        const ResultRow& row = model.mResultRows[static_cast<size_t>(model.mPendingRow)];
        model.SetCurrentPreset(row.mId, row.mFilePath, model.mPendingRow);
    }
    model.mPendingRow = -1;
    if (model.mCurrentPresetPath.empty())
        return false;
    const PresetDataId stored = mBrowser.GetPresetInfoByPath(model.mCurrentPresetPath);
    const std::string key = model.GetPresetKeyFromPath(model.mCurrentPresetPath);
    bool isCurrent = false;
    if (IPresetManager* const manager = mBrowser.GetPresetManager(); manager != nullptr)
    {
        const PresetDataId& loaded = manager->mCurrentPresetId;
        isCurrent = GetPresetPath(loaded, "", loaded.mFactory) ==
                    GetPresetPath(model.mCurrentPreset, "", model.mCurrentPreset.mFactory);
    }
    const bool liked = !stored.mLiked;
    mBrowser.SetFavorite(key, liked, isCurrent, model.mCurrentRow, true);
    return liked;
}

void BrowserFavorites::MigrateToFiles()
{
    const std::string product = GetInstrumentNameFromKey(kProductInstrumentKey, true);
    PresetBrowserModel& model = *mBrowser.GetModel();
    IPresetManager* presetManager = mBrowser.GetPresetManager();
    const std::filesystem::path marker =
        std::filesystem::path(model.mPresetsFolder) / "FactoryEdit" / product / "info.txt";
    if (std::error_code error; std::filesystem::exists(marker, error) || presetManager == nullptr)
        return;
    std::vector<std::string> keys;
    model.GetDatabase().execute("SELECT key_id FROM Preset_Id WHERE favorite = 1 and instrument_key = ?",
                                {static_cast<int64_t>(GetInstrumentKeyFromName(product))}, CollectFirstColumn, &keys);
    // The marker is left out while a flag could not be written, so that the next start tries again:
    // a later population reads the flag from the file and would drop it from the database.
    bool complete = true;
    for (const std::string& key : keys)
    {
        const std::string path = mBrowser.GetPresetPathByKey(key);
        // A file that is gone has no flag to keep; its row goes with the population.
        if (std::error_code error; path.empty() || !std::filesystem::exists(path, error))
            continue;
        PresetData preset;
        if (!presetManager->ReadPresetFile(path, preset, kReadPresetMatchPlace | kReadPresetUpgrade))
        {
            complete = false;
            continue;
        }
        preset.mId.mLiked = true;
        if (!WriteLikedState(*presetManager, path, preset))
        {
            VLOG("preset", CLog::kError, "Cannot keep the favourite flag of ", path, " in its file");
            complete = false;
        }
    }
    if (!complete)
        return;
    std::error_code error;
    std::filesystem::create_directories(marker.parent_path(), error);
    std::ofstream created(marker);
    if (!created)
        VLOG("preset", CLog::kError, "Cannot create ", marker.string());
}

} // namespace Velmora::JuceVelmoraLib
