#pragma once

// The list view of equally high rows split into text columns, over a row model, and the header strip
// above it. The preset, store, MIDI-assignment and undo lists derive from these two. A list is as high
// as its rows and asks its scroll container to scroll. Message thread only.

#include "jucevelmoralib/src/declarative/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
class ButtonBase;
} // namespace Velmora::DeclarativeUI

namespace Velmora::JuceVelmoraLib {

class ZoomableComponent;

// The look of a list and its header, read from the widget's GUI element. Sizes are design pixels.
struct SResultListInfos
{
    juce::Colour mTitleColor;
    juce::Colour mHeaderColor;
    juce::Colour mBarColor;
    std::string mFontTitle;
    std::string mFont;
    float mFontSizeTitle = 0.0f;
    float mFontSize = 0.0f;
    float mScrollbarWidth = 0.0f;
    float mRowHeight = 0.0f;
    float mPaddingX = 0.0f;
    juce::Colour mBgHoverColor;
    juce::Colour mBgActiveColor;
    juce::Colour mTextHoverColor;
    juce::Colour mTextActiveColor;
    juce::Colour mTextColorGrey;
    std::string mNonClickableIcon;
    bool mDisplayTitle = true;

    // Colours, "font" and the four sizes are required (the shared required-attribute error).
    static SResultListInfos FromXml(const rapidxml::xml_node<>& inNode, const std::string& inName,
                                    DeclarativeUI::SShared& ioShared);
};

// One column, shared by a list and its header. The last four fields are computed by the layout.
struct SResultListColumn
{
    DeclarativeUI::ButtonBase* mSortButton = nullptr;
    DeclarativeUI::ButtonBase* mSelectButton = nullptr;
    DeclarativeUI::SmartComponent* mHeaderComponent = nullptr;
    bool mAscending = true;
    uint64_t mSelectedOption = 0;
    std::string mLabel;
    std::vector<std::string> mOptions;
    float mRelativeWidth = 0.5f;
    float mRelativeIndent = 0.0f;
    int32_t mJustification = juce::Justification::centredLeft;
    int32_t mWidth = 0;
    int32_t mX = 0;
    int32_t mTextX = 0;
    int32_t mTextWidth = 0;
};

// Lays the columns out over a width: the padding is a fraction of it on each side; relative widths
// are not normalised.
void LayoutResultListColumns(std::vector<SResultListColumn>& ioColumns, int32_t inWidth, float inPaddingX);

// A font of the GUI by name at a height; the default typeface for an empty or unknown name.
juce::Font ResultListFont(const std::string& inName, float inHeight);

// The rows a list reads without knowing their type.
class ISRows
{
public:
    virtual ~ISRows() = default;
    virtual int GetNumRows() const = 0;
    // Empty for a row outside 0..GetNumRows()-1.
    virtual std::string GetCellText(int inRow, int inColumn) const = 0;
    virtual void OnRowsChanged() = 0;
};

// A row model over a vector of rows. A row type with `std::string Cell(int column) const` gives its
// texts; others override GetCellText.
template <class Row> class SRows : public ISRows
{
public:
    int GetNumRows() const override { return static_cast<int>(mRows.size()); }
    std::string GetCellText(int inRow, int inColumn) const override
    {
        if (inRow < 0 || inRow >= GetNumRows())
            return {};
        if constexpr (requires(const Row& inRowValue) { inRowValue.Cell(0); })
            return mRows[static_cast<size_t>(inRow)].Cell(inColumn);
        else
            return {};
    }

protected:
    std::vector<Row> mRows;
};

class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    enum RowCommand : int
    {
        kDoubleClick = 0,
        kSingleClick = 1,
        kPopupClick = 2,
    };
    static constexpr int kMarqueeTimer = 1;

    class IListener
    {
    public:
        virtual ~IListener() = default;
        // Kind 0 double click, 1 click, 2 right click.
        virtual void OnRowClicked(int /*inRow*/, int /*inKind*/) {}
        virtual void OnDeleteRequested(const std::vector<int>& /*inRows*/) {}
        virtual void OnRowFlag(int /*inA*/, int /*inB*/, bool /*inC*/) {}
        virtual void OnSelectionChanged(const std::vector<int>& /*inRows*/) {}
        // -1 when no row is hovered.
        virtual void OnRowHovered(int /*inRow*/) {}
    };

    // The accessibility handler of a list: a list item.
    class ResultListAH : public DeclarativeUI::SmartComponent::SmartComponentAH
    {
    public:
        explicit ResultListAH(ResultList& inList);
    };

    ResultList(const std::string& inName, const SResultListInfos& inInfos, ISRows& inRows,
               const std::string& inFirstRowFont);
    ~ResultList() override;

    void AddListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveListener(IListener* inListener) { mListeners.erase(inListener); }
    using SmartComponent::AddListener;
    using SmartComponent::RemoveListener;

    // Toolkit and component hooks.
    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDrag(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void parentHierarchyChanged() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void focusGained(FocusChangeType inCause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    // The builder's after-children hook.
    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    virtual void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    // The list's own operations.
    virtual void HandleRowCommand(int inKind, int inRow, int inX, const juce::ModifierKeys& inMods);
    virtual bool IsRowClickable(int /*inRow*/) const { return true; }
    virtual void NotifyDeleteRequested(const std::vector<int>& inRows);
    virtual void NotifyRowFlag(int inA, int inB, bool inC);
    virtual void NotifyRowClicked(int inRow, int inKind);
    virtual void NotifySelectionChanged(const std::vector<int>& inRows);
    virtual void NotifyRowHovered(int inRow);
    void timerCallback(int inTimerId) override;
    virtual void SetSelectedRows(const std::vector<int>& inRows, bool inScroll);
    virtual void SetMarkedRow(int inRow);
    virtual void UpdateAccessibleTitle(const std::string& inText, bool inNotify);
    virtual int GetColumnTextWidth(int inColumn) const;
    virtual void AdjustRowColours(juce::Colour& /*ioFirst*/, juce::Colour& /*ioOthers*/, int /*inRow*/) {}
    // A one-colour list's name for the same hook.
    void AdjustRowTextColour(juce::Colour& ioColour, int inRow)
    {
        juce::Colour others = ioColour;
        AdjustRowColours(ioColour, others, inRow);
    }
    virtual void ResizeToFitRows();
    virtual int GetReservedValue() const { return 128; }
    virtual void StartRowDrag(juce::DragAndDropContainer& /*ioContainer*/, const juce::Image& /*inImage*/,
                              juce::Point<int>& /*ioOffset*/)
    {
    }

    // Selection helpers.
    void AddToSelection(int inRow);
    void RemoveFromSelection(int inRow);
    void ToggleRow(int inRow);
    void ExtendSelectionTo(int inRow);
    // Row 0 selected (listeners told) and scrolled to, then the focus; no row command.
    void SelectFirstRowAndFocus();
    bool IsSelected(int inRow) const;

    // The marquee step's offset of one row's texts.
    void SetMarqueeOffset(int inRow, int inOffset);
    struct DragImage
    {
        juce::Image mImage;
        juce::Point<int> mOffset;
    };
    DragImage CreateDragImage(juce::Point<int> inPressPosition) const;

    // Geometry.
    int GetRowHeight() const;
    // The candidate row at a y: -1 outside the rows and the extra rows.
    int CandidateRowAt(int inY) const;
    // The candidate clamped into 0..N.
    int ClampedRowAt(int inY) const;
    // The whole layout without scrolling to the selection (what a rows change runs).
    void LayoutKeepingScroll();
    // What the concrete lists' OnRowsChanged does.
    void RefreshAfterRowsChanged();
    void EmitListChanged() { mListChanged(); }

    // State, for owners and tests.
    const std::vector<int>& GetSelection() const noexcept { return mSelection; }
    int GetHoveredRow() const noexcept { return mHoveredRow; }
    int GetMarkedRow() const noexcept { return mMarkedRow; }
    const std::vector<int>& GetMarqueeOffsets() const noexcept { return mMarqueeOffsets; }
    int GetMarqueeRow() const noexcept { return mMarqueeRow; }
    const std::vector<int>& GetDraggedRows() const noexcept { return mDraggedRows; }
    bool IsDragging() const noexcept { return mDragging; }
    bool IsBuilt() const noexcept { return mBuilt; }
    float GetFontHeight() const { return mFontSize * static_cast<float>(getWidth()); }
    ZoomableComponent* GetScrollContainer() const noexcept { return mScrollContainer; }
    void SetScrollContainer(ZoomableComponent* inContainer) noexcept { mScrollContainer = inContainer; }
    std::vector<SResultListColumn>& GetColumns() noexcept { return mColumns; }
    const std::vector<SResultListColumn>& GetColumns() const noexcept { return mColumns; }
    ISRows& GetRowsModel() noexcept { return mRowsModel; }
    juce::Colour GetTextActiveColour() const noexcept { return mTextActiveColor; }
    juce::Colour GetTextHoverColour() const noexcept { return mTextHoverColor; }
    juce::Colour GetBgActiveColour() const noexcept { return mBgActiveColor; }
    juce::Colour GetTextColourGrey() const noexcept { return mTextColorGrey; }
    const std::string& GetFontName() const noexcept { return mFont; }
    void SetKeepSelectionOnClick(bool inOn) noexcept { mKeepSelectionOnClick = inOn; }
    bool IsKeepSelectionOnClick() const noexcept { return mKeepSelectionOnClick; }

protected:
    // Scrolls the container towards row r (row 0's top outside the rows).
    void ScrollToRow(int inRow, int inSpeedLimit);
    // Selects one row as a click does: the selection emptied and told, then the row added and told.
    void ReplaceSelectionWith(int inRow);
    juce::Font RowFont(int inRow) const;
    int TextWidth(int inRow, int inColumn) const;

    std::set<IListener*> mListeners;
    ISRows& mRowsModel;
    bool mBuilt = false;
    int64_t mLastClickTime = 0;
    int mLastClickedRow = -1;
    juce::Colour mTextHoverColor, mTextActiveColor, mTextColorGrey, mBgHoverColor, mBgActiveColor, mBarColor;
    std::string mFont;
    std::string mFirstRowFont;
    float mFontSize = 0.0f;
    float mRowHeight = 0.0f;
    float mPaddingX = 0.0f;
    bool mMultiSelection = true;
    bool mKeepSelectionOnClick = false;
    bool mDeleteEnabled = true;
    std::vector<int> mSelection;
    int mHoveredRow = -1;
    int mMarkedRow = -1;
    int mExtraRows = 1;
    std::vector<SResultListColumn> mColumns;
    ZoomableComponent* mScrollContainer = nullptr;
    bool mKeepScrollOnLayout = false;
    bool mMarqueeEnabled = false;
    float mMarqueeHold = 500.0f;
    float mMarqueeTick = 30.0f;
    float mMarqueeMsPerPixel = 20.0f;
    float mMarqueeDuration = 0.0f;
    int mMarqueeMaxOffset = 0;
    int mMarqueeRow = -1;
    float mMarqueeElapsed = 0.0f;
    std::vector<int> mMarqueeOffsets;
    std::string mNonClickableIcon;
    bool mRightClickEnabled = false;
    std::vector<int> mDraggedRows;
    bool mDragging = false;
    bool mDragEnabled = false;
    boost::signals2::signal<void()> mListChanged;
    boost::signals2::signal<void()> mListDoubleClicked;

private:
    void FindScrollContainer();
    void RepaintRow(int inRow);
};

class ResultListHeader : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        // The flag is always true.
        virtual void OnColumnChosen(int /*inColumn*/, int /*inOption*/, bool /*inChosen*/) {}
        virtual void OnSortChanged(int /*inColumn*/, int /*inOption*/, bool /*inAscending*/) {}
    };

    static constexpr juce::juce_wchar kAscendingGlyph = 0xF0D8;
    static constexpr juce::juce_wchar kDescendingGlyph = 0xF0D7;

    ResultListHeader(const std::string& inName, const SResultListInfos& inInfos);
    ~ResultListHeader() override;

    void AddListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveListener(IListener* inListener) { mListeners.erase(inListener); }
    using SmartComponent::AddListener;
    using SmartComponent::RemoveListener;

    void SelectColumn(size_t inIndex);
    void SetSortDirection(size_t inColumn, bool inAscending);

    void InitAfterBuild() override { UpdateAfterChildrenLoading(); }
    virtual void UpdateAfterChildrenLoading();
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void PaintBackground(juce::Graphics& ioGraphics) override;
    void LayoutChildren() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* inChild, const juce::MouseEvent& inEvent) override;

    void SetTitle(std::string inTitle) { mTitle = std::move(inTitle); }
    void SetSubtitle(std::string inSubtitle) { mSubtitle = std::move(inSubtitle); }
    std::vector<SResultListColumn>& GetColumns() noexcept { return mColumns; }
    size_t GetSelectedColumn() const noexcept { return mSelectedColumn; }
    float GetLoadedWidth() const noexcept { return mLoadedWidth; }
    juce::Colour GetTitleColour() const noexcept { return mTitleColor; }
    juce::Colour GetTextActiveColour() const noexcept { return mTextActiveColor; }

protected:
    // The header's own text colour (T).
    juce::Colour OwnTextColour() const;
    void ApplyOptionChoice(size_t inColumn, int inItem);
    void TellSortChanged(size_t inColumn);
    static void SetArrow(SResultListColumn& ioColumn);

    std::set<IListener*> mListeners;
    bool mBuilt = false;
    std::string mTitle;
    std::string mSubtitle;
    bool mDisplayTitle = true;
    juce::Colour mTitleColor, mHeaderColor, mBarColor, mTextActiveColor, mTextColorGrey;
    std::string mFontTitle, mFont;
    float mFontSizeTitle = 0.0f;
    float mFontSize = 0.0f;
    float mScrollbarWidth = 0.0f;
    float mPaddingX = 0.0f;
    float mLoadedWidth = 0.0f;
    size_t mSelectedColumn = 0;
    std::vector<SResultListColumn> mColumns;
};

} // namespace Velmora::JuceVelmoraLib
