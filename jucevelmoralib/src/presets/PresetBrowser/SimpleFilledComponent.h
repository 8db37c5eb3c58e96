#pragma once

// The filter tile: one filter category's names as toggle chips, laid out as a grid with a fixed
// number of columns, a wrapping flow sized by text, or a paged grid. It owns its items, their look
// and selection state and keyboard navigation, and talks to the rest of the GUI through named
// signals and slots and its virtual operations. Message thread only.

#include "jucevelmoralib/src/core/DeclarativeUI/SlotTable.h"
#include "jucevelmoralib/src/declarative/AccessibleTiles.h"
#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/presets/PresetBrowser/EditableButton.h"
#include "jucevelmoralib/src/widgets/buttons/Button.h"

#include <boost/signals2/signal.hpp>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

class ZoomableComponent;
class MessagePopup;
class TextInputPopup;

class SimpleFilledComponent : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::AccessibleTiles
{
public:
    using XmlNode = rapidxml::xml_node<>;

    enum NotMatching : int32_t
    {
        kShow = 0,
        kObscure = 1,
        kHide = 2,
    };

    // The construction record one GUI element gives a tile. Colours left at transparent white are
    // unset.
    struct SFilledComponentData
    {
        int32_t mElementsByRow = 0;
        int32_t mMaxRows = 0;
        int32_t mPadding = 0;
        bool mBottomPadding = false;
        int32_t mItemRoundedCornersSize = 0;
        int32_t mItemBorderThickness = 0;
        juce::Colour mItemActiveColour = NoButtonColour();
        juce::Colour mTextColourHover = NoButtonColour();
        juce::Colour mTextColourActive = NoButtonColour();
        juce::Colour mBorderColourActive = NoButtonColour();
        juce::Colour mBorderHoverColour = NoButtonColour();
        juce::Colour mItemHoverColour = NoButtonColour();
        juce::Colour mHoverActiveColour = NoButtonColour();
        juce::Colour mItemBgColour = NoButtonColour();
        juce::Colour mItemDisableColour = NoButtonColour();
        juce::Colour mItemBgDisableColour = NoButtonColour();
        juce::Colour mItemBorderDisableColour = NoButtonColour();
        juce::Colour mTitleTextColour = NoButtonColour();
        juce::Colour mTitleTextSelectedColour = NoButtonColour();
        std::string mItemBgImageOn;
        std::string mItemBgImageOff;
        std::string mItemBgImageOnHover;
        std::string mItemBgImageOffHover;
        std::string mItemBgImageDisable;
        std::string mDefaultSelected;
        bool mLastElement = false;
        std::string mLastElementName;
        int32_t mNotMatching = kObscure;
        IconAttributes mIcon;
        int32_t mItemHeight = 0;
        bool mMultipleSelection = true;
        bool mMultipleSelectionUsingCommand = true;
        bool mEnableIcon = false;
        int32_t mCharsBeforeEllipsize = 0;
        bool mDynamicWidth = false;
        bool mDisplayTitleOutOfElement = false;
        std::string mTitleBounds;
        float mTitleFontSizeRatio = 1.0f;
        int32_t mTitleJustification = 36;
        bool mElementResize = false;
        std::string mElementBounds;
        std::string mImagePath;
        std::string mImageType = "png";
        bool mSeparator = false;
        bool mCross = false;
        juce::Colour mSeparatorColour = NoButtonColour();
        float mHighlightAlpha = 0.6f;
        bool mPreviewPanel = false;
        bool mCloseOnClick = true;
        bool mIsTitleButton = false;
        bool mAdaptToChildrenWidth = false;
    };

    static SFilledComponentData ReadFilledComponentData(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // The creator of "simplefilledcomponent".
    static std::unique_ptr<SimpleFilledComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                         DeclarativeUI::SShared& ioShared);

    SimpleFilledComponent(const std::string& inName, const SFilledComponentData& inData);
    ~SimpleFilledComponent() override;

    // Names and selection.
    virtual std::vector<std::string> GetSelectedNames() const;
    virtual std::vector<std::string> GetAllNames() const;
    virtual bool IsNameKnown(const std::string& /*inName*/) const { return true; }
    virtual bool IsNameSelected(const std::string& inName) const;
    virtual bool IsNameDisabled(const std::string& inName) const;
    virtual void AddName(const std::string& inName);
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void onSmartComponentFocusGained(DeclarativeUI::SmartComponent* inComponent) override
    {
        OnItemFocusGained(inComponent);
    }
    void onSmartComponentFocusLost(DeclarativeUI::SmartComponent* inComponent) override
    {
        OnItemFocusLost(inComponent);
    }
    virtual void OnItemFocusGained(DeclarativeUI::SmartComponent* inComponent);
    virtual void OnItemFocusLost(DeclarativeUI::SmartComponent* inComponent);
    virtual void SetNames(const std::vector<std::string>& inNames, int inMode, bool inClearLog);
    virtual void SetItemCount(size_t inCount);
    virtual void RefreshItem(size_t inIndex);
    virtual void Relayout();
    virtual std::string GetPlaceholderText() const { return " + "; }
    virtual void SelectName(int inState, const std::string& inName, bool inAdditive, bool inNotify);
    virtual void SelectNames(const std::vector<std::string>& inNames, bool inAdditive, bool inNotify);
    virtual void ClearSelection(bool inRefilter);
    virtual juce::Colour GetItemColour(size_t inIndex, bool inSelected) const;
    // The item image of a name in the image folder; empty when none resolves.
    virtual std::string GetImagePathForName(const std::string& inName, bool inHover, bool inUseDefault);
    virtual void LayoutItem(size_t inIndex);
    virtual void DecorateItem(EditableButton& /*ioItem*/, const std::string& /*inName*/, bool /*inSelected*/,
                              bool /*inKnown*/)
    {
    }

    // The keyboard highlight of list-style tiles: marked, and hovered as if the pointer were over it.
    virtual void HighlightItem(int inIndex);
    void ClearHighlight();
    // Inside a zoomable container, the container scrolls the item's rows into view.
    void ScrollToItem(int inIndex);
    ZoomableComponent* GetZoomableContainer() const noexcept { return mZoomableContainer; }
    int GetHighlightedIndex() const noexcept { return mHighlightedIndex; }
    bool IsHighlightActive() const noexcept { return mHighlighted; }
    void SetSelectedNames(const std::vector<std::string>& inNames, bool inNotify);
    std::set<std::string> GetVisibleNames() const;
    void ApplyItemColours(EditableButton& ioItem);
    // The tile text in this component's font at its current scale.
    void ApplyItemFont(EditableButton& ioItem);
    void SetTextColourActive(const std::string& inHexadecimal);
    // The flow placement; the rows used, or the width reached with adapt-to-children-width.
    int FlowLayout();
    void ScrollPrevious();
    void ScrollNext();
    void ShowAll(int inValue);
    void MoveKeyboardFocus(bool inForward);
    // Keyboard focus to the first or last visible counted item.
    void FocusFirstOrLastItem(bool inFirst);
    void SetArrowKeyNavigation(bool inOn) noexcept override { mArrowKeyNavigation = inOn; }
    // What keyPressed answers for a Tab that brings the focus back to the tile.
    void SetTabConsumed(bool inConsumed) noexcept { mTabConsumed = inConsumed; }
    bool HasArrowKeyNavigation() const noexcept { return mArrowKeyNavigation; }
    void SetAccessibilitySuffix(const std::string& inSuffix) override { mAccessibilitySuffix = inSuffix; }

    // With arrow-key navigation the tile is one button to screen readers; without, its items are
    // reached one by one.
    class SimpleFilledComponentDefaultAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentDefaultAH(SimpleFilledComponent& inTile)
            : SmartComponentAH(inTile, juce::AccessibilityRole::button)
        {
        }
    };
    class SimpleFilledComponentIgnoredAH : public SmartComponentAH
    {
    public:
        explicit SimpleFilledComponentIgnoredAH(SimpleFilledComponent& inTile)
            : SmartComponentAH(inTile, juce::AccessibilityRole::ignored)
        {
        }
    };
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // Build hooks and component overrides.
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    // The drawables declared on the tile become templates copied into every new item.
    void InitAfterBuild() override;
    const std::vector<std::unique_ptr<IDrawable>>& GetDrawableTemplates() const noexcept { return mTemplates; }
    void LayoutChildren() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

    // Whether the tile shows the names of several presets at once ("multiple-selection").
    void SetMultipleSelection(bool inOn) noexcept { mData.mMultipleSelection = inOn; }
    bool IsMultipleSelection() const noexcept { return mData.mMultipleSelection; }
    // Whether its owner lets the user change the names; an owner with free entry then offers the
    // placeholder item.
    void SetEditable(bool inOn) noexcept { mEditable = inOn; }
    bool IsEditable() const noexcept { return mEditable; }

    // Read access for owners and tests.
    const SFilledComponentData& GetData() const noexcept { return mData; }
    const std::vector<std::unique_ptr<EditableButton>>& GetItems() const noexcept { return mItems; }
    // The title shown beside an item with display-title-out-of-element; null without one.
    DeclarativeUI::SmartComponent* GetItemTitle(size_t inIndex) const
    {
        return inIndex < mTitles.size() ? mTitles[inIndex].get() : nullptr;
    }
    const std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>>& GetSeparators() const noexcept
    {
        return mSeparators;
    }
    size_t GetItemCount() const noexcept { return mItemCount; }
    int GetFirstVisibleIndex() const noexcept { return mFirstVisibleIndex; }
    size_t GetRowCount() const noexcept { return mRowCount; }
    const std::vector<int>& GetRowSizes() const noexcept { return mRowSizes; }
    const std::vector<int>& GetTitleBounds() const noexcept { return mTitleBounds; }
    size_t GetKeyboardIndex() const noexcept { return mKeyboardIndex; }
    // The GUI's shared popups once it is built; null in a GUI without them.
    MessagePopup* GetMessagePopup() const noexcept { return mMessagePopup; }
    TextInputPopup* GetTextInputPopup() const noexcept { return mTextInputPopup; }
    void SetKeyboardIndex(size_t inIndex) noexcept { mKeyboardIndex = inIndex; }
    void SetShowOnlySelected(bool inOn) noexcept { mShowOnlySelected = inOn; }
    void SetBuilt(bool inBuilt) noexcept { mBuilt = inBuilt; }
    bool IsBuilt() const noexcept { return mBuilt; }
    const std::vector<std::pair<std::string, int>>& GetChangeLog() const noexcept { return mChangeLog; }

protected:
    // The pointer event a keyboard highlight sends an item or title, from the main mouse source.
    static juce::MouseEvent HoverEvent(juce::Component& ioItem);
    void EmitVoid(const std::string& inName);
    void EmitInt(const std::string& inName, int inValue);
    void EmitString(const std::string& inName, const std::string& inValue);
    void EmitStringInt(const std::string& inName, const std::string& inText, int inValue);
    // The names joined by ",", as the selection signals carry them.
    static std::string JoinNames(const std::vector<std::string>& inNames);
    bool IsLastElementItem(size_t inIndex) const;
    float Gap() const;
    void EmitPagingState();
    void RefreshItemTitle(size_t inIndex, bool inSelected, bool inKnown);
    void PlaceItemTitle(size_t inIndex);
    // The items' toggle look from the tile's colours and images.
    ToggleAttributes ItemToggleLook() const;

    SFilledComponentData mData;
    bool mEditable = false;
    std::vector<std::unique_ptr<EditableButton>> mItems;
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mSeparators;
    // One per item that has shown a title, named after the item's text.
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mTitles;
    int mElementsByRow;
    int mFirstVisibleIndex = -1;
    int mMaxRows;
    bool mShowAll = true;
    size_t mRowCount = 0;
    std::vector<int> mRowSizes;
    size_t mItemCount = 0;
    int mItemHeight;
    float mZoom = 1.0f;
    bool mBuilt = false;
    bool mLayingOut = false;
    bool mRefreshing = false;
    bool mRecordChanges = false;
    std::vector<std::pair<std::string, int>> mChangeLog;
    std::vector<int> mTitleBounds;
    std::vector<int> mElementBounds;
    std::map<std::string, std::string> mImageCache;
    bool mShowOnlySelected = false;
    bool mArrowKeyNavigation = true;
    bool mModifierAwareClicks = true;
    bool mTabConsumed = true;
    size_t mKeyboardIndex = 0;
    std::string mAccessibilitySuffix = ", use arrow keys to navigate through.";
    // Where the next item goes in the tile's layer, after the tile and the items already there.
    int mAccessibilityInsertOffset = 1;
    int mEditWidth = 0;
    int mHighlightedIndex = 0;
    bool mHighlighted = false;
    std::vector<std::unique_ptr<IDrawable>> mTemplates;
    // The nearest zoomable ancestor once the GUI is built.
    ZoomableComponent* mZoomableContainer = nullptr;
    MessagePopup* mMessagePopup = nullptr;
    TextInputPopup* mTextInputPopup = nullptr;

private:
    // Slots, registered when a connection first asks for them.
    void FillWithNames(const std::string& inText);
    void SetSelectedNamesText(const std::string& inText);
    void ClearSelectionOnly();
    void ClearSelectionAndRefilter();
    void FocusFirstButton(int inValue);
    void GrabKeyboardFocus(int inValue);

    static const DeclarativeUI::SlotRow<SimpleFilledComponent> kSlots[];

    std::map<std::string, std::unique_ptr<boost::signals2::signal<void()>>> mVoidSignals;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(int)>>> mIntSignals;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(const std::string&)>>> mStringSignals;
    std::map<std::string, std::unique_ptr<boost::signals2::signal<void(const std::string&, int)>>> mStringIntSignals;
};

} // namespace Velmora::JuceVelmoraLib
