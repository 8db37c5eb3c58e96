#pragma once

// The browser panel registered with the browser: the one pointer to it, and the calls the browser's
// steps make of it (the result list's selection, counts and liked rows, pages, named buttons, the tag
// list, the hardware labels). Each call does nothing (or answers false, none) while no panel is
// registered. The panel belongs to the GUI half, which registers it and clears it before it goes.
// Message thread.

#include "jucevelmoralib/src/core/PresetBrowser/SmartFilledController.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

struct PresetDataId;

class BrowserViewSide
{
public:
    BrowserViewSide() = default;
    BrowserViewSide(const BrowserViewSide&) = delete;
    BrowserViewSide& operator=(const BrowserViewSide&) = delete;

    // Throws std::runtime_error for none; the panel registered before stays then.
    void Set(IPresetBrowserView* inView);
    IPresetBrowserView* Get() const noexcept { return mPresetBrowserView; }
    bool HasView() const noexcept { return mPresetBrowserView != nullptr; }
    void Clear() noexcept { mPresetBrowserView = nullptr; }

    // The selected rows as the panel keeps them (inSelected), those inside the inResultCount rows; none
    // without a panel or a result list in it: a panel that went leaves its last selection behind.
    std::vector<int32_t> GetSelectedRows(const std::vector<int32_t>& inSelected, size_t inResultCount) const;
    // -1: none.
    void SelectResultRow(int32_t inRow, bool inScroll);
    void RestoreResultRows(const std::vector<int32_t>& inRows);
    void MarkResultRowsLiked(const PresetDataId& inId, bool inLiked);
    void RefreshResultCounts();
    void ScrollResultsToTop();
    void ClearSearchAndActiveFilters();
    // The third column's choice and the two toggles (the favourites' only when one was stored).
    void ApplyHeaderPreferences(int inThirdColumn, std::optional<bool> inFavorites, bool inFeatured);
    // The filter panels close; the explore page shows when asked.
    void CloseFilterPanel(bool inShowExplorePage);

    void OpenLibraryPage();
    void OpenInstrumentPage();
    bool IsHomePageShown() const;
    void RefreshVisibilityFlag();
    void RefreshBrowsingState();

    // False without a panel or a toggle button of that name.
    bool PressButtonIfOff(const std::string& inButton);
    void HoverButton(const std::string& inButton, bool inHovered);
    bool IsButtonShownAndOn(const std::string& inButton) const;

    bool HasTagsList() const;
    void ClearTagsListSelection();

    // The label shows the name only while visible.
    void ShowControllerName(const std::string& inName, bool inVisible);
    void ShowHardwareIndicator(int32_t inIndicator);
    void FlashMidiLed();

private:
    IPresetBrowserView* mPresetBrowserView = nullptr;
};

} // namespace Velmora::JuceVelmoraLib
