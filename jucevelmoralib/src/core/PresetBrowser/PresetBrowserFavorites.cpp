// Liking presets (see BrowserFavorites), stepping the current preset with previous and next, and the
// keyboard's browser actions. Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"

#include "jucevelmoralib/src/core/Preset/IPresetManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/BrowserFavorites.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

namespace Velmora::JuceVelmoraLib {

bool PresetBrowserController::SetFavorite(const std::string& inKey, bool inLiked, bool inIsCurrent, int32_t inRow,
                                          bool inWriteDatabase)
{
    return mFavorites->SetFavorite(inKey, inLiked, inIsCurrent, inRow, inWriteDatabase);
}

void PresetBrowserController::SetCurrentPresetLiked(bool inLiked)
{
    mFavorites->SetCurrentPresetLiked(inLiked);
}

bool PresetBrowserController::ToggleCurrentPresetLiked()
{
    return mFavorites->ToggleCurrentPresetLiked();
}

int32_t PresetBrowserController::SelectNextPreset(bool inWrap)
{
    if (IsPlaylistActive())
        return mPlaylistStepping.StepPastSkipped(1);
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
        return mPlaylistStepping.StepPastSkipped(-1);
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
    if (mIsEffectProduct || !mViewSide.HasView())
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
    if (GetToolbar() == nullptr || (mPresetManager != nullptr && mPresetManager->IsCurrentPresetUnverified()))
        return;
    RequestSave(inSaveAs, 0);
}

std::string PresetBrowserController::BrowsingPrefix(const std::string& inCategoryName) const
{
    std::string prefix = "Browsing " + inCategoryName + ", ";
    const BrowseNode* current = GetCurrentBrowseNode();
    if (current != nullptr &&
        (current->mKind == kNodeItem || current->mKind == kNodeLikedSounds || current->mKind == kNodeTag))
        prefix += std::to_string(GetResultCount()) + "presets, ";
    return prefix;
}

void PresetBrowserController::AnnounceBrowsing(const std::string& inItemName, const std::string& inCategoryName)
{
    mAnnouncer.AnnounceWithPrefix(BrowsingPrefix(inCategoryName), inItemName);
}

} // namespace Velmora::JuceVelmoraLib
