// Liking presets (in the file, the row, the result rows and the views at once), stepping the current
// preset with previous and next, and the keyboard's browser actions. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/Preset/PresetFiles.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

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

bool PresetBrowserController::SetFavorite(const std::string& inKey, bool inLiked, bool inIsCurrent, int32_t inRow,
                                          bool inWriteDatabase)
{
    CTiming timing("SetFavorite", "timing", CLog::kNotice, true);
    if (inKey.empty() || !mModel || mPresetManager == nullptr)
        return false;
    if (RefuseWrite(inLiked ? "The preset cannot be liked" : "The preset cannot be unliked"))
        return false;
    const char* action = inLiked ? "Liked" : "Unliked";
    std::string path;
    try
    {
        path = GetPresetPathByKey(inKey);
        PresetData preset;
        if (path.empty() || !mPresetManager->ReadPresetFile(path, preset, 3))
        {
            VLOG("preset", CLog::kError, "[PresetBrowserController::SetFavorite] Cannot read preset ", path);
            return false;
        }
        preset.mId.mLiked = inLiked;
        mPresetManager->RecordUsageEvent("Preset", action, mPresetManager->GetPresetInfoAsJson(preset.mId, false), 1);
        if (!WriteLikedState(*mPresetManager, path, preset))
        {
            VLOG("preset", CLog::kError, "[PresetBrowserController::SetFavorite] Cannot write preset ", path);
            return false;
        }
        if (inWriteDatabase)
            mModel->SetFavorite({inKey}, inLiked);

        auto& rows = mModel->mResultRows;
        if (inRow >= 0 && inRow < static_cast<int32_t>(rows.size()))
            rows[static_cast<size_t>(inRow)].mId.mLiked = inLiked;
        else
        {
            int32_t key = 0;
            std::from_chars(inKey.data(), inKey.data() + inKey.size(), key);
            const auto found = std::find_if(rows.begin(), rows.end(),
                                            [key](const ResultRow& inRowData) { return inRowData.mPresetKey == key; });
            if (found != rows.end())
                found->mId.mLiked = inLiked;
        }
        MarkResultRowsLiked(preset.mId, inLiked);
        if (inIsCurrent)
        {
            mPresetManager->SetCurrentPresetLikedFlag(inLiked);
            if (mToolbar != nullptr)
                SetToolbarLiked(inLiked);
            RefreshPresetOnHardware(false);
        }
        Announce(preset.mId.mName + " : " + action);
        if (inWriteDatabase && (mModel->mBrowsing.mFavoritesFirst || mModel->mBrowsing.mBrowseMode == kBrowseLiked))
            filterPresetList(true, true);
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

void PresetBrowserController::SetCurrentPresetLiked(bool inLiked)
{
    if (mPresetManager == nullptr || !mModel)
        return;
    PresetDataId id = mPresetManager->mCurrentPresetId;
    // The player's single preset likes the preset of its first part.
    if (IsPlayerInstrument(id.mInstrumentKey) && id.mMode == 0 && !mPresetManager->mCurrentParts.empty())
        id = mPresetManager->mCurrentParts.front();
    const std::string path = FindPresetFilePath(id, true);
    if (path.empty())
        return;
    SetFavorite(mModel->GetPresetKeyFromPath(path), inLiked, true, -1, true);
}

bool PresetBrowserController::ToggleCurrentPresetLiked()
{
    if (!mModel)
        return false;
    PresetBrowserModel& model = *mModel;
    if (model.mPendingRow >= 0 && model.mPendingRow < GetResultCount())
    {
        const ResultRow& row = model.mResultRows[static_cast<size_t>(model.mPendingRow)];
        model.SetCurrentPreset(row.mId, row.mFilePath, model.mPendingRow);
    }
    model.mPendingRow = -1;
    if (model.mCurrentPresetPath.empty())
        return false;
    const PresetDataId stored = GetPresetInfoByPath(model.mCurrentPresetPath);
    const std::string key = model.GetPresetKeyFromPath(model.mCurrentPresetPath);
    bool isCurrent = false;
    if (mPresetManager != nullptr)
    {
        const PresetDataId& loaded = mPresetManager->mCurrentPresetId;
        isCurrent = GetPresetPath(loaded, "", loaded.mFactory) ==
                    GetPresetPath(model.mCurrentPreset, "", model.mCurrentPreset.mFactory);
    }
    const bool liked = !stored.mLiked;
    SetFavorite(key, liked, isCurrent, model.mCurrentRow, true);
    return liked;
}

int32_t PresetBrowserController::StepPlaylistPastSkipped(int32_t inDirection)
{
    PlaylistController& playlist = *GetPlaylistController();
    const int count = playlist.GetEntryCount();
    for (int index = playlist.GetCurrentEntryIndex() + inDirection; index >= 0 && index < count; index += inDirection)
    {
        if (!playlist.IsSkipped(index))
        {
            playlist.SelectEntryAt(index, false);
            return -1;
        }
        // A skipped entry passed over still becomes the current one.
        playlist.SetCurrentEntryIndex(index);
    }
    return -1;
}

int32_t PresetBrowserController::SelectNextPreset(bool inWrap)
{
    if (IsPlaylistActive())
        return StepPlaylistPastSkipped(1);
    if (!mModel)
        return -1;
    PresetBrowserModel& model = *mModel;
    const auto count = static_cast<int32_t>(model.mResultRows.size());
    const auto makeCurrentFrom = [&](int32_t inFirst)
    {
        for (int32_t row = inFirst; row < count; ++row)
        {
            const ResultRow& result = model.mResultRows[static_cast<size_t>(row)];
            if (!result.mFilePath.empty())
            {
                model.SetCurrentPreset(result.mId, result.mFilePath, row);
                return;
            }
        }
    };
    int32_t row =
        model.mCurrentPreset.mName.empty() ? -1 : model.FindPresetRow(model.mCurrentPreset, model.mCurrentRow);
    if (row == -1)
    {
        if (count == 0)
            return -1;
        makeCurrentFrom(0);
        SelectResultRow(0);
        return 0;
    }
    int32_t next = row + 1;
    if (next == count && inWrap)
        next = 0;
    if (next >= count)
        return -1;
    makeCurrentFrom(next);
    SelectResultRow(next);
    return model.mCurrentRow;
}

int32_t PresetBrowserController::SelectPreviousPreset(bool inWrap)
{
    if (IsPlaylistActive())
        return StepPlaylistPastSkipped(-1);
    if (!mModel)
        return -1;
    PresetBrowserModel& model = *mModel;
    const auto count = static_cast<int32_t>(model.mResultRows.size());
    const auto makeFirstCurrent = [&]
    {
        if (count > 0 && !model.mResultRows.front().mFilePath.empty())
            model.SetCurrentPreset(model.mResultRows.front().mId, model.mResultRows.front().mFilePath, 0);
    };
    if (model.mCurrentPreset.mName.empty() && count > 0)
    {
        makeFirstCurrent();
        return 0;
    }
    int32_t current = model.FindPresetRow(model.mCurrentPreset, model.mCurrentRow);
    if (current < 0)
    {
        if (count == 0)
            return -1;
        makeFirstCurrent();
        SelectResultRow(0);
        return 0;
    }
    if (current >= count)
        return -1;
    if (current == 0 && inWrap)
        current = count;
    const int32_t previous = current - 1;
    for (int32_t row = previous; row >= 0; --row)
    {
        const ResultRow& result = model.mResultRows[static_cast<size_t>(row)];
        if (!result.mFilePath.empty())
        {
            model.SetCurrentPreset(result.mId, result.mFilePath, row);
            break;
        }
    }
    // On the first row without wrap this is -1, which clears the view's selection.
    SelectResultRow(previous);
    return model.mCurrentRow;
}

void PresetBrowserController::ShowLikedPresets()
{
    if (mIsEffectProduct || mPresetBrowserView == nullptr)
        return;
    PressButtonIfOff("Toolbar_Preset_Lib");
    SetBrowsingMode(kBrowseLiked, true);
    if (HasTagsList())
    {
        PressButtonIfOff("Liked Sounds Button");
        ClearTagsSelection();
    }
    filterPresetList(true, true);
}

void PresetBrowserController::SaveFromKeyboard(bool inSaveAs)
{
    if (mToolbar == nullptr || (mPresetManager != nullptr && mPresetManager->IsCurrentPresetUnverified()))
        return;
    RequestSave(inSaveAs, 0);
}

std::string PresetBrowserController::BrowsingPrefix(const std::string& inCategoryName) const
{
    std::string prefix = "Browsing " + inCategoryName + ", ";
    if (mMenuTree.GetCurrent() != nullptr &&
        (mMenuTree.GetCurrent()->mKind == kNodeItem || mMenuTree.GetCurrent()->mKind == kNodeLikedSounds ||
         mMenuTree.GetCurrent()->mKind == kNodeTag))
        prefix += std::to_string(GetResultCount()) + "presets, ";
    return prefix;
}

void PresetBrowserController::AnnounceBrowsing(const std::string& inItemName, const std::string& inCategoryName)
{
    mAnnouncer.AnnounceWithPrefix(BrowsingPrefix(inCategoryName), inItemName);
}

} // namespace Velmora::JuceVelmoraLib
