// What the browser controller's steps ask of the attached browser panel (BrowserViewSide) and preset
// toolbar (BrowserToolbarSide), and of the hardware-controller manager (each step does nothing while
// its party is missing), and the hardware's preset stepping.

#include "jucevelmoralib/src/core/Preset/IOutputHWManager.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucevelmoralib/src/core/PresetBrowser/PresetBrowserModel.h"

namespace Velmora::JuceVelmoraLib {

std::vector<int32_t> PresetBrowserController::GetSelectedResultRows() const
{
    if (!mModel)
        return {};
    return mViewSide.GetSelectedRows(mModel->mSelectedRows, mModel->mResultRows.size());
}

int32_t PresetBrowserController::GetViewPosition() const
{
    if (!mViewSide.HasView())
        return -1;
    const std::vector<int32_t> rows = GetSelectedResultRows();
    return rows.empty() ? -1 : rows.front();
}

PresetDataId PresetBrowserController::GetResultRowId(int32_t inRow) const
{
    if (!mModel || inRow < 0 || static_cast<size_t>(inRow) >= mModel->mResultRows.size())
        return {};
    return mModel->mResultRows[static_cast<size_t>(inRow)].mId;
}

void PresetBrowserController::SelectResultRow(int32_t inRow, bool inScroll)
{
    mViewSide.SelectResultRow(inRow, inScroll);
}

void PresetBrowserController::MarkResultRowsLiked(const PresetDataId& inId, bool inLiked)
{
    mViewSide.MarkResultRowsLiked(inId, inLiked);
}

void PresetBrowserController::SetToolbarLiked(bool inLiked)
{
    mToolbarSide.ShowLiked(inLiked);
}

bool PresetBrowserController::PressButtonIfOff(const std::string& inButton)
{
    if (mViewSide.PressButtonIfOff(inButton))
        return true;
    return mToolbarSide.PressButtonIfOff(inButton);
}

bool PresetBrowserController::HasTagsList() const
{
    return mViewSide.HasTagsList();
}

void PresetBrowserController::ClearTagsSelection()
{
    if (GetTagsSide() != nullptr)
        GetTagsSide()->SetCurrentTag(std::string());
    mViewSide.ClearTagsListSelection();
}

void PresetBrowserController::ScrollResultsToTop()
{
    mViewSide.ScrollResultsToTop();
}

void PresetBrowserController::ClearSearchAndActiveFilters()
{
    mViewSide.ClearSearchAndActiveFilters();
}

void PresetBrowserController::OpenLibraryPage()
{
    mViewSide.OpenLibraryPage();
}

void PresetBrowserController::OpenInstrumentPage()
{
    mViewSide.OpenInstrumentPage();
}

void PresetBrowserController::RequestSave(bool inSaveAs, int32_t inPart)
{
    mToolbarSide.RequestSave(inSaveAs, inPart);
}

void PresetBrowserController::RefreshToolbar()
{
    mToolbarSide.RefreshFavorite();
}

void PresetBrowserController::HoverBrowseView(const std::string& inButton, bool inHovered)
{
    mViewSide.HoverButton(inButton, inHovered);
}

bool PresetBrowserController::IsViewButtonShownAndOn(const std::string& inButton) const
{
    return mViewSide.IsButtonShownAndOn(inButton);
}

bool PresetBrowserController::IsViewHomePageShown() const
{
    return mViewSide.IsHomePageShown();
}

void PresetBrowserController::RefreshVisibilityFlag()
{
    mViewSide.RefreshVisibilityFlag();
}

void PresetBrowserController::RefreshBrowsingState()
{
    mViewSide.RefreshBrowsingState();
}

void PresetBrowserController::ShowControllerNameLabel(const std::string& inName, bool inVisible)
{
    mViewSide.ShowControllerName(inName, inVisible);
}

void PresetBrowserController::ShowHardwareIndicatorView(int32_t inIndicator)
{
    mViewSide.ShowHardwareIndicator(inIndicator);
}

void PresetBrowserController::EmitFlashMidiLed(int32_t /*inValue*/)
{
    mViewSide.FlashMidiLed();
}

void PresetBrowserController::ForgetCachedImages(const std::string& inPath)
{
    if (mImageForgetter)
        mImageForgetter(inPath);
}

void PresetBrowserController::RefreshHardwareBrowsing()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.RefreshBrowsing(); });
}

void PresetBrowserController::ReturnHardwareToBrowsing()
{
    ForwardToHardware([](IOutputHWManager& ioHardware) { ioHardware.ReturnToPresetBrowsing(); });
}

//--- The hardware's preset stepping.

void PresetBrowserController::UpdateBrowseLabel(const BrowseDisplay& inDisplay)
{
    SetBrowseLabel(BrowsingPrefix(inDisplay.mTitle));
}

void PresetBrowserController::SelectResult(const PresetDataId& inId)
{
    mSelection.SelectResult(inId);
}

void PresetBrowserController::StepSelection(int32_t inSteps, int32_t /*inPosition*/)
{
    MoveSelection(BrowseStep{inSteps, 0.0f});
}

std::pair<int32_t, int32_t> PresetBrowserController::SelectPrevious(bool inWrap)
{
    const int32_t row = SelectPreviousPreset(inWrap);
    if (row >= 0 && !IsPlaylistActive())
        LoadResult(row);
    return {row, GetResultCount()};
}

std::pair<int32_t, int32_t> PresetBrowserController::SelectNext(bool inWrap)
{
    const int32_t row = SelectNextPreset(inWrap);
    if (row >= 0 && !IsPlaylistActive())
        LoadResult(row);
    return {row, GetResultCount()};
}

BrowseDisplay PresetBrowserController::GetStepRecord(int32_t inRow, int32_t inCount)
{
    BrowseDisplay display;
    if (!mModel || inRow < 0 || inRow >= inCount || inRow >= GetResultCount())
        return display;
    const ResultRow& row = mModel->mResultRows[static_cast<size_t>(inRow)];
    display.mItem = row.mId.mName;
    display.mTitle = "Browsing presets";
    if (row.mId.mLiked)
        display.mExtra = GetHardwareFavoriteMarker();
    display.mIsCurrent = inRow == mModel->mCurrentRow;
    return display;
}

} // namespace Velmora::JuceVelmoraLib
