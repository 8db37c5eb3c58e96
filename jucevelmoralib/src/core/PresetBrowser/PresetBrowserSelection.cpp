// The current preset, the selected row and the browse scope: how a row or a path becomes a load
// request, how the loaded preset comes back as current, and the relative selection step of the
// hardware and the keyboard. Message thread, except UpdateTimeLastOpen.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuWalk.h"

#include "basictools/CLog.h"
#include "basictools/CTiming.h"
#include "basictools/stlutils/NumberText.h"
#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <bit>
#include <cstdlib>
#include <optional>

namespace Velmora::JuceVelmoraLib {

namespace {

// An encoder half-way between two detents must not move; 0.55 leaves a margin either side.
constexpr float kStepThreshold = 0.55f;

int ReadSelectionKey(void* ioKey, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns > 0 && inTexts[0] != nullptr)
        *static_cast<std::optional<int64_t>*>(ioKey) = ReadNumber<int64_t>(inTexts[0]).value_or(0);
    return 0;
}

} // namespace

int32_t PresetBrowserController::AccumulateStep(const BrowseStep& inStep, float& ioAccumulator)
{
    int32_t steps = inStep.mSteps;
    ioAccumulator += inStep.mFraction;
    if (ioAccumulator >= kStepThreshold)
    {
        ++steps;
        ioAccumulator -= 1.0f;
    }
    else if (ioAccumulator <= -kStepThreshold)
    {
        --steps;
        ioAccumulator += 1.0f;
    }
    return steps;
}

int32_t PresetBrowserController::WrapIndex(int64_t inPosition, int32_t inCount)
{
    if (inCount <= 0)
        return 0;
    return static_cast<int32_t>(((inPosition % inCount) + inCount) % inCount);
}

int32_t PresetBrowserController::GetBrowsingMode() const
{
    return mModel ? mModel->mBrowsing.mBrowseMode : kBrowseAll;
}

int32_t PresetBrowserController::GetPendingRow() const
{
    return mModel ? mModel->mPendingRow : -1;
}

bool PresetBrowserController::IsPlaylistActive() const
{
    return mPlaylistStepping.IsActive();
}

void PresetBrowserController::Announce(const std::string& inText) const
{
    mAnnouncer.Announce(inText);
}

void PresetBrowserController::SetBrowsingMode(int32_t inScope, bool inClearFiltersOnAll)
{
    if (!mModel || inScope == mModel->mBrowsing.mBrowseMode)
        return;
    const int32_t oldScope = mModel->mBrowsing.mBrowseMode;
    mModel->mBrowsing.mBrowseMode = inScope;
    if (inScope == kBrowseLiked || inScope == kBrowseTag)
        ClearAllFilters(false);
    if (inScope == kBrowseLiked || inScope == kBrowseTag || inScope == kBrowseUserBanks)
    {
        ScrollResultsToTop();
        filterPresetList(true, true);
    }
    else if (oldScope != kBrowseUserBanks && inClearFiltersOnAll)
        ClearAllFilters(true);
    else
        filterPresetList(true, true);
    if (oldScope == kBrowseLiked || inScope == kBrowseLiked)
        if (IOutputHWManager* hardware = mPresetManager != nullptr ? mPresetManager->GetHardwareManager() : nullptr)
            hardware->SetLikedMode(inScope == kBrowseLiked);
    mMenuWalk->RevalidateBrowsePosition();
    SendBrowseDisplayToHardware(GetBrowseDisplay());
    SelectResultByPath(mModel->mCurrentPresetPath);
}

bool PresetBrowserController::LoadResult(int32_t inRow)
{
    if (!mModel || inRow < 0 || inRow >= GetResultCount())
        return false;
    const ResultRow row = mModel->mResultRows[static_cast<size_t>(inRow)];
    if (row.mFilePath.empty())
        return false;
    mModel->SetCurrentPreset(row.mId, row.mFilePath, inRow);
    if (mPresetManager == nullptr)
        return false;
    mPresetManager->BeginBrowserLoad(0);
    // The path's request leaves no playlist entry current and calls the load hook first.
    const bool requested = LoadPresetFromPath(true, 0, row.mFilePath, 3, 0);
    if (GetPlaylistController())
        GetPlaylistController()->SelectEntryAt(-1, true);
    return requested;
}

void PresetBrowserController::SelectFirstResultAndLoad()
{
    if (IsPlaylistActive())
    {
        LoadSelectedResult();
        return;
    }
    if (GetResultCount() == 0)
        return;
    SelectResultRow(0);
    LoadResult(0);
}

void PresetBrowserController::NotifyPresetLoaded(int32_t inSlot)
{
    CTiming timing("NotifyPresetLoaded", "timing", CLog::kNotice, true);
    if (inSlot == 0 && mModel && mPresetManager != nullptr)
    {
        const std::string path = GetCanonicalPath(mPresetManager->mCurrentPresetFilePath, false);
        const PresetDataId& loaded = mPresetManager->mCurrentPresetId;
        const auto& rows = mModel->mResultRows;
        std::optional<size_t> found;
        if (loaded.GetPlaylistPreset() == 0)
            for (size_t row = 0; row < rows.size() && !found; ++row)
                if (!path.empty() && rows[row].mFilePath == path)
                    found = row;
        if (found)
            mModel->SetCurrentPreset(loaded, path, static_cast<int32_t>(*found));
        else
            ResetCurrentPreset();
    }
    RefreshBrowserView();
    RefreshToolbar();
}

PresetDataId PresetBrowserController::GetCurrentPresetId() const
{
    return mPresetManager != nullptr ? mPresetManager->mCurrentPresetId : PresetDataId();
}

PresetDataId PresetBrowserController::MoveSelection(const BrowseStep& inStep)
{
    PresetDataId result;
    if (IsPlaylistActive())
    {
        PlaylistController& playlist = *GetPlaylistController();
        const int count = playlist.GetEntryCount();
        const int current = playlist.GetCurrentEntryIndex();
        const int steps = AccumulateStep(inStep, mBrowseAccumulator);
        if (steps == 0)
            playlist.EnsureCurrentEntry();
        else
        {
            const int direction = steps > 0 ? 1 : -1;
            for (int index = current + direction; index >= 0 && index < count; index += direction)
                if (!playlist.IsSongHeader(index))
                {
                    playlist.SelectEntryAt(index, true);
                    Announce(playlist.GetEntryText(index));
                    break;
                }
        }
        return GetSelectedPresetId();
    }
    if (!mModel)
        return result;
    PresetBrowserModel& model = *mModel;
    const int32_t steps = AccumulateStep(inStep, mBrowseAccumulator);
    int32_t start = model.mPendingRow;
    if (start < 0)
        start = std::max(0, model.FindPresetRow(model.mCurrentPreset, model.mCurrentRow));
    const auto count = static_cast<int32_t>(model.mResultRows.size());
    if (count > 0)
    {
        int64_t candidate = start;
        for (int32_t tries = 0; tries < count; ++tries)
        {
            candidate = WrapIndex(candidate + steps, count);
            model.mPendingRow = static_cast<int32_t>(candidate);
            result = model.mResultRows[static_cast<size_t>(candidate)].mId;
            if (result.mInstrumentKey != 0)
                break;
        }
        // A step taken while the browser shows its home page brings the library page, with the
        // row the step selected.
        if (IsViewHomePageShown())
        {
            OpenLibraryPage();
            RefreshVisibilityFlag();
        }
        SelectResultRow(model.mPendingRow);
        if (mPresetManager != nullptr)
            mPresetManager->SetBrowsingSwitch(1.0f);
        RefreshToolbar();
    }
    if (model.mPendingRow != start)
        OnResultSelectionMoved();
    return result;
}

PresetDataId PresetBrowserController::GetSelectedPresetId()
{
    if (IsPlaylistActive())
    {
        const int index = GetPlaylistController()->GetCurrentEntryIndex();
        return index >= 1 && index < GetPlaylistController()->GetEntryCount()
                   ? GetPlaylistController()->GetEntryId(index)
                   : PresetDataId();
    }
    if (!mModel)
        return {};
    int32_t row = mModel->mPendingRow;
    if (row < 0)
        row = std::max(0, mModel->FindPresetRow(mModel->mCurrentPreset, mModel->mCurrentRow));
    return row < GetResultCount() ? mModel->mResultRows[static_cast<size_t>(row)].mId : PresetDataId();
}

void PresetBrowserController::LoadSelectedResult()
{
    if (IsPlaylistActive())
    {
        const int index = GetPlaylistController()->GetCurrentEntryIndex();
        if (index >= 0 && index < GetPlaylistController()->GetEntryCount() &&
            !GetPlaylistController()->IsSongHeader(index))
            GetPlaylistController()->SelectEntryAt(index, false);
        return;
    }
    if (!mModel)
        return;
    try
    {
        PresetBrowserModel& model = *mModel;
        const int32_t pending = model.mPendingRow;
        if (pending == -1)
        {
            const int32_t row = model.mCurrentRow;
            if (row != -1)
                LoadResult(row);
        }
        else if (pending < 0 || pending >= GetResultCount())
            model.mPendingRow = -1;
        else
        {
            const ResultRow& row = model.mResultRows[static_cast<size_t>(pending)];
            model.SetCurrentPreset(row.mId, row.mFilePath, pending);
            model.mPendingRow = -1;
            LoadResult(pending);
        }
        if (!mKeepEditorPage)
            OpenInstrumentPage();
    }
    catch (const std::exception& error)
    {
        VLOG("preset", CLog::kError, "Error during preset loading ! ", error.what());
        if (mPresetManager != nullptr)
            mPresetManager->SetPresetLoading(false, 0);
    }
    catch (...)
    {
        VLOG("preset", CLog::kError, "Error during preset loading !");
        if (mPresetManager != nullptr)
            mPresetManager->SetPresetLoading(false, 0);
    }
}

void PresetBrowserController::MoveSelectionAndLoad(const BrowseStep& inStep)
{
    mBrowseAccumulator = 0.0f;
    MoveSelection(inStep);
    LoadSelectedResult();
}

void PresetBrowserController::SelectFirstResultIfNoneCurrent()
{
    if (IsPlaylistActive())
    {
        GetPlaylistController()->EnsureCurrentEntry();
        return;
    }
    if (mModel && mModel->mCurrentRow < 0 && !mModel->mResultRows.empty())
    {
        mModel->mPendingRow = 0;
        MoveSelection(BrowseStep{});
    }
}

void PresetBrowserController::LoadFirstResult()
{
    if (!mModel || mModel->mResultRows.empty())
        return;
    mKeepEditorPage = true;
    mModel->mPendingRow = 0;
    LoadSelectedResult();
    mKeepEditorPage = false;
}

void PresetBrowserController::UpdateTimeLastOpen(const PresetLoader::PresetToLoadInfo& inInfo)
{
    if (!mModel || inInfo.mPresetPath.empty())
        return;
    Database& database = mModel->GetDatabase();
    // A library that is only read keeps no times.
    if (!mLibraryStatus.IsWritable())
        return;
    // Another thread's statements must not join or end the message thread's transaction.
    std::optional<ThreadConnectionScope> ownConnection;
    if (std::this_thread::get_id() != mMessageThread)
        ownConnection.emplace(database);
    const std::string path = GetCanonicalPath(inInfo.mPresetPath, true);
    std::optional<int64_t> key;
    database.execute("SELECT key_id FROM Preset_Id WHERE file_path=?", {SqlValue(path)}, ReadSelectionKey, &key);
    if (key && *key > 0)
        database.execute("UPDATE Preset_Id SET time_last_open=? WHERE key_id = ?",
                         {SqlValue(std::to_string(NowSeconds())), SqlValue(*key)});
}

void PresetBrowserController::ClearAllFilters(bool inRequery)
{
    if (mModel)
        mModel->mSearchText.clear();
    for (SmartFilledController* filter :
         {static_cast<SmartFilledController*>(&mBanksFilter), static_cast<SmartFilledController*>(&mTypesFilter),
          static_cast<SmartFilledController*>(&mSubtypesFilter),
          static_cast<SmartFilledController*>(&mCharacteristicsFilter),
          static_cast<SmartFilledController*>(&mVariationsFilter), &mArtistsFilter,
          static_cast<SmartFilledController*>(&mDesignersFilter)})
        filter->SetSelectedItems({}, false);
    if (inRequery)
        mSoundBanksFilter.SetSelectedItems({}, false);
    ClearSearchAndActiveFilters();
    if (inRequery)
        filterPresetList(true, true);
    if (mModel)
        SelectResultRow(mModel->mCurrentRow);
}

void PresetBrowserController::SelectVariation(const std::string& inName)
{
    const bool changed = inName != mVariationName;
    mVariationName = inName;
    mVariationKey = 0;
    mHasVariationKey = false;
    if (!inName.empty() && mModel)
    {
        std::optional<int64_t> key;
        mModel->GetDatabase().execute("SELECT key_id FROM Variations WHERE name = ? AND instrument_id = ?",
                                      {SqlValue(inName), SqlValue(static_cast<int64_t>(mProductInstrumentKey))},
                                      ReadSelectionKey, &key);
        if (key)
        {
            mVariationKey = static_cast<int>(*key);
            mHasVariationKey = true;
        }
        else
            VLOG("preset", CLog::kError, "PresetBrowserController:", __LINE__, " [", "SelectVariation", "] ",
                 "Could not find variation ", inName, " in database !");
    }
    if (changed)
    {
        UpdateSmartFilledControllers(true);
        filterPresetList(true, true);
    }
}

bool PresetBrowserController::CanOverwriteCurrentPreset() const
{
    if (mPresetManager == nullptr)
        return false;
    if (mPresetManager->IsSoundDesignerMode())
        return true;
    const PresetDataId& current = mPresetManager->mCurrentPresetId;
    return !current.mFactory || current.GetPlaylistPreset() != 0;
}

} // namespace Velmora::JuceVelmoraLib
