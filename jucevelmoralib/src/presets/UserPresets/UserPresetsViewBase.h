#pragma once

// The common base of the user-presets list views (the tag list, the playlists menu and the playlist
// editor): a vertical list of item buttons styled from the view's own GUI attributes, separators,
// a selection and a focused item, a hidden line that shows drop positions, and the signal "IsEmpty".
// Subclasses fill and place the items and say what a click or a drop does. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"
#include "jucevelmoralib/src/widgets/dialogs/PopupsHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Velmora::JuceVelmoraLib {

class Button;

// Whether the mouse moved between press and this event (a dragged click).
bool WasDraggedClick(const juce::MouseEvent& inEvent);
// The press-to-now distance of a drag, rounded to the nearest pixel, half to even.
int DragDistance(const juce::MouseEvent& inEvent);
// The drag image of some rows: each painted below the previous one, every alpha at 70 %.
juce::Image MakeRowsDragImage(const std::vector<DeclarativeUI::SmartComponent*>& inRows, int inWidth);
// The cursor of a drag's source component (copying while presets hover over a target).
void SetDragSourceCursor(const juce::DragAndDropTarget::SourceDetails& inDetails,
                         juce::MouseCursor::StandardCursorType inType);
// The colour attribute of the node or its style, when present.
void ReadOptionalColour(std::string_view inName, const rapidxml::xml_node<>& inNode,
                        const rapidxml::xml_node<>* inStyle, const DeclarativeUI::SShared& inShared,
                        juce::Colour& ioColour);
// A list's own height: the content's when there is some (shown), else one pixel of the parent's
// width (hidden).
void SizeToContent(juce::Component& ioComponent, int inContentHeight);
// An item's state looks: its own text colour when off, the on colours, and a hover fill unless it is
// the buttons' no-colour value.
struct ItemColours
{
    juce::Colour mText{0u};
    juce::Colour mActiveText{0u};
    juce::Colour mActiveFill{0u};
    juce::Colour mHoverText = juce::Colour(0x00FFFFFFu);
    juce::Colour mHoverActiveText = juce::Colour(0x00FFFFFFu);
    juce::Colour mHoverFill{0u};
};
void ApplyItemColours(Button& ioItem, const ItemColours& inColours);
// The shared message popup as a delete question: "Cancel" closes, "Ok" closes and runs the action.
void AskBeforeDeleting(PopupsHelper& ioPopups, const std::string& inMessage, std::function<void()> inDelete);

class UserPresetsViewBase : public DeclarativeUI::SmartComponent,
                            public PopupsHelper,
                            public DeclarativeUI::ISmartComponentListener,
                            public juce::DragAndDropTarget
{
public:
    using XmlNode = rapidxml::xml_node<>;

    explicit UserPresetsViewBase(const std::string& inName);
    ~UserPresetsViewBase() override;

    void InitFromXML(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintSelectionOverlay(juce::Graphics& ioGraphics) override;

    void AddItem(std::unique_ptr<Button> inItem);
    void StyleItem(Button& ioItem);

    virtual void ClearItems();
    virtual void RefreshItemStates();
    virtual bool IsItemSelected(int inIndex) const;
    virtual void OnItemClicked(int /*inIndex*/) {}
    virtual void OnItemRightClicked(const DeclarativeUI::SmartComponent* /*inItem*/) {}

    // Index of the item in the list, -1 when it is none of them.
    int IndexOfItem(const DeclarativeUI::SmartComponent* inItem) const;
    // The first visible item whose area holds the point, each area stretched up to the previous
    // visible item's bottom (gaps belong to the item below); -1 for none.
    int FindItemInStretchedAreas(juce::Point<int> inPoint) const;
    // The first item passing the test whose own bounds hold the point; -1 for none.
    int FindItemAt(juce::Point<int> inPoint,
                   const std::function<bool(const DeclarativeUI::SmartComponent&)>& inTest) const;
    // The bottom of the last visible item; none without one.
    std::optional<int> LastVisibleBottom() const;
    // Shows the dragging line at y: three pixels high, kept inside the view.
    void ShowDraggingLineAt(int inY);

    const std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>>& GetItems() const noexcept { return mItems; }
    const std::set<int>& GetSelectedIndices() const noexcept { return mSelectedIndices; }
    int GetFocusedIndex() const noexcept { return mFocusedIndex; }
    void SetFocusedIndex(int inIndex) noexcept { mFocusedIndex = inIndex; }
    DeclarativeUI::SmartComponent& GetDraggingLine() noexcept { return mDraggingLine; }
    int GetItemHeight() const noexcept { return mItemHeight; }
    float GetItemSpacing() const noexcept { return mItemSpacing; }
    DeclarativeUI::SmartComponent* GetMinimumHeightComponent() const noexcept { return mMinimumHeightComponent; }
    bool HoldsPressedItem() const noexcept { return mPressedItem != nullptr; }

protected:
    std::vector<std::unique_ptr<DeclarativeUI::SmartComponent>> mItems;
    bool mDrawSeparators = true;
    int mDropIndex = -1;
    bool mIsDragOver = false;
    bool mIsDropping = false;
    std::set<int> mSelectedIndices;
    int mFocusedIndex = -1;
    DeclarativeUI::SmartComponent mDraggingLine;
    juce::Colour mItemHoverColour{0u};
    juce::Colour mItemActiveColour{0u};
    juce::Colour mTextColourHover{0u};
    juce::Colour mTextColourActive{0u};
    juce::Colour mTextColourGrey{0u};
    juce::Colour mSeparatorColour{0u};
    int mItemHeight = 85;
    float mItemRoundedCornersSize = 0.0f;
    float mItemSpacing = 0.0f;
    std::string mMinimumHeightComponentName;
    DeclarativeUI::SmartComponent* mMinimumHeightComponent = nullptr;
    boost::signals2::signal<void(int)> mIsEmptySignal;
    std::unique_ptr<DeclarativeUI::SmartComponent> mPressedItem;
};

} // namespace Velmora::JuceVelmoraLib
