#pragma once

// The drop-down under the preset search field: one row of suggestion tiles per filter category,
// a keyboard highlight that moves through them, and choosing a tile selects its value in the
// browser's matching filter. Message thread only (the suggestion queries run on it).

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/SearchFilters.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class IPresetManager;
class LumaketController;
class PresetBrowserController;
class SearchResultDialog;
class SmartSearchBarPresetBrowser;

// Focus goes only to a component on screen (JUCE refuses others).
inline void GrabFocusIfShowing(juce::Component& ioComponent)
{
    if (ioComponent.isShowing())
        ioComponent.grabKeyboardFocus();
}

// The browser controller the preset manager holds; std::runtime_error "The preset Browser Controller
// hasn't been created yet" without one.
PresetBrowserController& RequireBrowserController(IPresetManager& ioManager);

// One suggestion tile.
class SearchResultComponent : public DeclarativeUI::SmartComponent
{
public:
    SearchResultComponent(const std::string& inName, SearchSuggestion inSuggestion, SmartSearchBarPresetBrowser* inBar);

    // A click applies the suggestion through the search bar; no press signal.
    void mouseDown(const juce::MouseEvent& inEvent) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // A tile is pressed as a button.
    class SearchResultComponentAH : public SmartComponentAH
    {
    public:
        explicit SearchResultComponentAH(SearchResultComponent& inTile)
            : SmartComponentAH(inTile, juce::AccessibilityRole::button)
        {
        }
    };

    const SearchSuggestion& GetSuggestion() const noexcept { return mSuggestion; }
    int GetIndex() const noexcept { return mIndex; }
    void SetIndex(int inIndex) noexcept { mIndex = inIndex; }

private:
    SearchSuggestion mSuggestion;
    SmartSearchBarPresetBrowser* mBar;
    int mIndex = -1;
};

class SearchResultDialog : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kSectionCount = 8;
    static constexpr const char* kComponentName = "SearchResultDialog";

    // The creator of "search-result-dialog".
    static std::unique_ptr<SearchResultDialog> Create(const XmlNode& inNode, const std::string& inName,
                                                      IPresetManager& ioManager, DeclarativeUI::SShared& ioShared);

    SearchResultDialog(const std::string& inName, PresetBrowserController& ioBrowser);

    // Finds the eight result rows and their frames among the children; std::runtime_error when one is missing.
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    void UpdateAfterChildrenLoading();
    void LayoutChildren() override;
    void Hide() override { HideDialog(); }
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    void focusLost(FocusChangeType inCause) override;

    // Replaces the tiles with the suggestions for the text; placed at (x, y), as wide as given unless
    // the dialog has its own width. Shown only when some row holds a tile.
    void ShowResults(const std::string& inText, int inX, int inY, int inWidth);
    void MoveHighlightDown();
    void RefreshItemColours();
    void HideDialog();
    // The row of the highlighted tile; kSectionCount without one.
    int SectionOfHighlight() const;

    bool IsShown() const noexcept { return mShown; }
    bool IsHighlightActive() const noexcept { return mHighlightActive; }
    int GetHighlightIndex() const noexcept { return mHighlightIndex; }
    void SetHighlight(bool inActive, int inIndex) noexcept
    {
        mHighlightActive = inActive;
        mHighlightIndex = inIndex;
    }
    const std::vector<SearchResultComponent*>& GetResultItems() const noexcept { return mItems; }
    // The highlighted tile, or null when the highlight is off or matches none.
    SearchResultComponent* GetHighlightedItem() const;
    DeclarativeUI::SmartComponent* GetSection(int inSection) const { return mSections[static_cast<size_t>(inSection)]; }
    DeclarativeUI::SmartComponent* GetZone(int inSection) const { return mZones[static_cast<size_t>(inSection)]; }

    void SetSearchBar(SmartSearchBarPresetBrowser* inBar) noexcept { mSearchBar = inBar; }
    SmartSearchBarPresetBrowser* GetSearchBar() const noexcept { return mSearchBar; }
    PresetBrowserController& GetBrowser() const noexcept { return mBrowser; }

    juce::Colour mItemBgColour{0x00FFFFFFu};
    juce::Colour mItemTextColour{0xFFFFFFFFu};
    juce::Colour mItemTextColourActive{0xFFFFFFFFu};
    int mSearchResultWidth = 0;

private:
    void Highlight(int inIndex);
    int CountUpTo(int inSection) const;
    bool IsActiveFilter(const SearchSuggestion& inSuggestion) const;

    bool mShown = false;
    float mRowHeight = 0.0f; // in the description's units
    PresetBrowserController& mBrowser;
    LumaketController* mStoreController;
    SmartSearchBarPresetBrowser* mSearchBar = nullptr;
    std::array<DeclarativeUI::SmartComponent*, kSectionCount> mSections{};
    std::array<DeclarativeUI::SmartComponent*, kSectionCount> mZones{};
    std::vector<SearchResultComponent*> mItems;
    bool mHighlightActive = false;
    int mHighlightIndex = -1;
};

} // namespace Velmora::JuceVelmoraLib
