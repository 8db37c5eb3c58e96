// The browse scope, the variation, clearing the filters and the last opening's time; the current
// preset and the selected row are BrowserSelection's, which the operations here forward to. Message
// thread, except UpdateTimeLastOpen.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/PresetBrowser/BrowserMenuWalk.h"

#include "basictools/CLog.h"
#include "basictools/stlutils/Numbers.h"
#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/Preset/PresetData.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velmora::JuceVelmoraLib {

namespace {

int ReadSelectionKey(void* ioKey, int inColumns, char** inTexts, char** /*inNames*/)
{
    if (inColumns > 0 && inTexts[0] != nullptr)
        *static_cast<std::optional<int64_t>*>(ioKey) = CNumber<int32_t>::Ato(inTexts[0]);
    return 0;
}

} // namespace

int32_t PresetBrowserController::WrapIndex(int64_t inPosition, int32_t inCount)
{
    return BrowserSelection::WrapIndex(inPosition, inCount);
}

int32_t PresetBrowserController::GetBrowsingMode() const
{
    return mModel ? mModel->mBrowsing.mBrowseScope : kBrowseAll;
}

int32_t PresetBrowserController::GetPendingRow() const
{
    return mSelection.GetPendingRow();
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
    if (!mModel || inScope == mModel->mBrowsing.mBrowseScope)
        return;
    const int32_t oldScope = mModel->mBrowsing.mBrowseScope;
    mModel->mBrowsing.mBrowseScope = inScope;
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
    mHardwareSession.GetWalk().RevalidateBrowsePosition();
    SendBrowseDisplayToHardware(GetBrowseDisplay());
    SelectResultByPath(mModel->mCurrentPresetPath);
}

bool PresetBrowserController::LoadResult(int32_t inRow)
{
    return mSelection.LoadResult(inRow);
}

void PresetBrowserController::SelectFirstResultAndLoad()
{
    mSelection.SelectFirstResultAndLoad();
}

void PresetBrowserController::NotifyPresetLoaded(int32_t inSlot)
{
    mSelection.NotifyPresetLoaded(inSlot);
}

PresetDataId PresetBrowserController::GetCurrentPresetId() const
{
    return mPresetManager != nullptr ? mPresetManager->mCurrentPresetId : PresetDataId();
}

PresetDataId PresetBrowserController::MoveSelection(const BrowseStep& inStep)
{
    return mSelection.MoveSelection(inStep);
}

PresetDataId PresetBrowserController::GetSelectedPresetId()
{
    return mSelection.GetSelectedPresetId();
}

void PresetBrowserController::LoadSelectedResult()
{
    mSelection.LoadSelectedResult();
}

void PresetBrowserController::MoveSelectionAndLoad(const BrowseStep& inStep)
{
    mSelection.MoveSelectionAndLoad(inStep);
}

void PresetBrowserController::SelectFirstResultIfNoneCurrent()
{
    mSelection.SelectFirstResultIfNoneCurrent();
}

void PresetBrowserController::LoadFirstResult()
{
    mSelection.LoadFirstResult();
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
    const SqlClause where = mModel->PresetPathCondition("file_path", GetCanonicalPath(inInfo.mPresetPath, true));
    std::optional<int64_t> key;
    database.execute("SELECT key_id FROM Preset_Id WHERE " + where.mText, where.mValues, ReadSelectionKey, &key);
    if (key && *key > 0)
        database.execute("UPDATE Preset_Id SET time_last_open=? WHERE key_id = ?",
                         {SqlValue(std::to_string(NowSeconds())), SqlValue(*key)});
}

void PresetBrowserController::ClearAllFilters(bool inRequery)
{
    // Several selected presets stay selected: the current row's selection would drop them. Kept by
    // their keys, since the query below gives other rows.
    std::vector<int32_t> keptKeys;
    if (const std::vector<int32_t> selected = GetSelectedResultRows(); mModel && selected.size() > 1)
        for (const int32_t row : selected)
            keptKeys.push_back(mModel->mResultRows[static_cast<size_t>(row)].mPresetKey);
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
    if (!mModel)
        return;
    SelectResultRow(mModel->mCurrentRow, true);
    if (keptKeys.empty())
        return;
    // One pass over the rows: a whole list may have been selected.
    std::unordered_map<int32_t, size_t> places;
    for (size_t place = 0; place < keptKeys.size(); ++place)
        places.emplace(keptKeys[place], place);
    std::vector<std::pair<size_t, int32_t>> found;
    for (size_t row = 0; row < mModel->mResultRows.size() && found.size() < places.size(); ++row)
        if (const auto place = places.find(mModel->mResultRows[row].mPresetKey); place != places.end())
            found.emplace_back(place->second, static_cast<int32_t>(row));
    // None among the rows yet (a list still coming in): the current row's selection stays.
    if (found.empty())
        return;
    std::sort(found.begin(), found.end());
    std::vector<int32_t> rows;
    rows.reserve(found.size());
    for (const auto& [place, row] : found)
        rows.push_back(row);
    mViewSide.RestoreResultRows(rows);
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
