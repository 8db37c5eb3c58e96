#include "jucevelmoralib/src/core/PresetBrowser/BrowserViewSide.h"

#include "jucevelmoralib/src/core/Preset/PresetDataId.h"

#include <stdexcept>

namespace Velmora::JuceVelmoraLib {

void BrowserViewSide::Set(IPresetBrowserView* inView)
{
    if (inView == nullptr)
        throw std::runtime_error("Failed to load preset browser");
    mView = inView;
}

std::vector<int32_t> BrowserViewSide::GetSelectedRows(const std::vector<int32_t>& inSelected,
                                                      size_t inResultCount) const
{
    std::vector<int32_t> rows;
    if (mView == nullptr || !mView->HasResultList())
        return rows;
    const auto count = static_cast<int32_t>(inResultCount);
    for (const int32_t row : inSelected)
        if (row >= 0 && row < count)
            rows.push_back(row);
    return rows;
}

void BrowserViewSide::SelectResultRow(int32_t inRow)
{
    if (mView != nullptr)
        mView->SelectResultRow(inRow);
}

void BrowserViewSide::RestoreResultRows(const std::vector<int32_t>& inRows)
{
    if (mView != nullptr)
        mView->RestoreResultRows(inRows);
}

void BrowserViewSide::MarkResultRowsLiked(const PresetDataId& inId, bool inLiked)
{
    if (mView != nullptr)
        mView->MarkResultRowsLiked(inId.mName, inId.mType, inId.mSubtype, inLiked);
}

void BrowserViewSide::RefreshResultCounts()
{
    if (mView != nullptr)
        mView->RefreshResultCounts();
}

void BrowserViewSide::ScrollResultsToTop()
{
    if (mView != nullptr)
        mView->ScrollResultsToTop();
}

void BrowserViewSide::ClearSearchAndActiveFilters()
{
    if (mView != nullptr)
        mView->ClearSearchAndActiveFilters();
}

void BrowserViewSide::ApplyHeaderPreferences(int inThirdColumn, std::optional<bool> inFavorites, bool inFeatured)
{
    if (mView != nullptr)
        mView->ApplyHeaderPreferences(inThirdColumn, inFavorites, inFeatured);
}

void BrowserViewSide::CloseFilterPanel(bool inShowExplorePage)
{
    if (mView == nullptr)
        return;
    mView->CloseFilterPanel();
    if (inShowExplorePage)
        mView->ShowExplorePage();
}

void BrowserViewSide::OpenLibraryPage()
{
    if (mView != nullptr)
        mView->OpenLibraryPage();
}

void BrowserViewSide::OpenInstrumentPage()
{
    if (mView != nullptr)
        mView->OpenInstrumentPage();
}

bool BrowserViewSide::IsHomePageShown() const
{
    return mView != nullptr && mView->IsHomePageShown();
}

void BrowserViewSide::RefreshVisibilityFlag()
{
    if (mView != nullptr)
        mView->RefreshVisibilityFlag();
}

void BrowserViewSide::RefreshBrowsingState()
{
    if (mView != nullptr)
        mView->RefreshBrowsingState();
}

bool BrowserViewSide::PressButtonIfOff(const std::string& inButton)
{
    return mView != nullptr && mView->PressButtonIfOff(inButton);
}

void BrowserViewSide::HoverButton(const std::string& inButton, bool inHovered)
{
    if (mView != nullptr)
        mView->HoverButton(inButton, inHovered);
}

bool BrowserViewSide::IsButtonShownAndOn(const std::string& inButton) const
{
    return mView != nullptr && mView->IsButtonShownAndOn(inButton);
}

bool BrowserViewSide::HasTagsList() const
{
    return mView != nullptr && mView->HasTagsList();
}

void BrowserViewSide::ClearTagsListSelection()
{
    if (mView != nullptr)
        mView->ClearTagsListSelection();
}

void BrowserViewSide::ShowControllerName(const std::string& inName, bool inVisible)
{
    if (mView != nullptr)
        mView->ShowControllerName(inVisible ? inName : std::string());
}

void BrowserViewSide::ShowHardwareIndicator(int32_t inIndicator)
{
    if (mView != nullptr)
        mView->ShowHardwareIndicator(inIndicator);
}

void BrowserViewSide::FlashMidiLed()
{
    if (mView != nullptr)
        mView->FlashMidiLed();
}

} // namespace Velmora::JuceVelmoraLib
