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
    return mSelection.SelectNextPreset(inWrap);
}

int32_t PresetBrowserController::SelectPreviousPreset(bool inWrap)
{
    return mSelection.SelectPreviousPreset(inWrap);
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
    if (current != nullptr && (current->mKind == BrowseNodeKind::Item ||
                               current->mKind == BrowseNodeKind::LikedSounds || current->mKind == BrowseNodeKind::Tag))
        prefix += std::to_string(GetResultCount()) + "presets, ";
    return prefix;
}

void PresetBrowserController::AnnounceBrowsing(const std::string& inItemName, const std::string& inCategoryName)
{
    mAnnouncer.AnnounceWithPrefix(BrowsingPrefix(inCategoryName), inItemName);
}

} // namespace Velmora::JuceVelmoraLib
