#include "jucevelmoralib/src/core/PresetBrowser/BrowserViewSide.h"

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

void BrowserViewSide::Set(IPresetBrowserView* inView)
{
    if (inView == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    mPresetBrowserView = inView;
}

std::vector<int32_t> BrowserViewSide::GetSelectedRows(const std::vector<int32_t>& inSelected,
                                                      size_t inResultCount) const
{
    std::vector<int32_t> rows;
    if (mPresetBrowserView == nullptr || !mPresetBrowserView->HasResultList())
        return rows;
    const auto count = static_cast<int32_t>(inResultCount);
    for (const int32_t row : inSelected)
        if (row >= 0 && row < count)
            rows.push_back(row);
    return rows;
}

void BrowserViewSide::SelectResultRow(int32_t inRow, bool inScroll)
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->SelectResultRow(inRow, inScroll);
}

void BrowserViewSide::RestoreResultRows(const std::vector<int32_t>& inRows)
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->RestoreResultRows(inRows);
}

void BrowserViewSide::MarkResultRowsLiked(const PresetDataId& inId, bool inLiked)
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->MarkResultRowsLiked(inId.mName, inId.mType, inId.mSubtype, inLiked);
}

void BrowserViewSide::RefreshResultCounts()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->RefreshResultCounts();
}

void BrowserViewSide::ScrollResultsToTop()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->ScrollResultsToTop();
}

void BrowserViewSide::ClearSearchAndActiveFilters()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->ClearSearchAndActiveFilters();
}

void BrowserViewSide::ApplyHeaderPreferences(int inThirdColumn, std::optional<bool> inFavorites, bool inFeatured)
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->ApplyHeaderPreferences(inThirdColumn, inFavorites, inFeatured);
}

void BrowserViewSide::CloseFilterPanel(bool inShowExplorePage)
{
    if (mPresetBrowserView == nullptr)
        return;
    mPresetBrowserView->CloseFilterPanels();
    if (inShowExplorePage)
        mPresetBrowserView->ShowExplorePage();
}

void BrowserViewSide::OpenLibraryPage()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->OpenLibraryPage();
}

void BrowserViewSide::OpenInstrumentPage()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->OpenInstrumentPage();
}

bool BrowserViewSide::IsHomePageShown() const
{
    return mPresetBrowserView != nullptr && mPresetBrowserView->IsHomePageShown();
}

void BrowserViewSide::RefreshVisibilityFlag()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->RefreshVisibilityFlag();
}

void BrowserViewSide::RefreshBrowsingState()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->RefreshBrowsingState();
}

bool BrowserViewSide::PressButtonIfOff(const std::string& inButton)
{
    return mPresetBrowserView != nullptr && mPresetBrowserView->PressButtonIfOff(inButton);
}

void BrowserViewSide::HoverButton(const std::string& inButton, bool inHovered)
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->HoverButton(inButton, inHovered);
}

bool BrowserViewSide::IsButtonShownAndOn(const std::string& inButton) const
{
    return mPresetBrowserView != nullptr && mPresetBrowserView->IsButtonShownAndOn(inButton);
}

bool BrowserViewSide::HasTagsList() const
{
    return mPresetBrowserView != nullptr && mPresetBrowserView->HasTagsList();
}

void BrowserViewSide::ClearTagsListSelection()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->ClearTagsListSelection();
}

void BrowserViewSide::ShowControllerName(const std::string& inName, bool inVisible)
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->ShowControllerName(inVisible ? inName : std::string());
}

void BrowserViewSide::ShowHardwareIndicator(int32_t inIndicator)
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->ShowHardwareIndicator(inIndicator);
}

void BrowserViewSide::FlashMidiLed()
{
    if (mPresetBrowserView != nullptr)
        mPresetBrowserView->FlashMidiLed();
}

} // namespace Velmora::JuceVelmoraLib
