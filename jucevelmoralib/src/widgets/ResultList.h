#pragma once

// The list view of rows drawn by columns, over a rows model, and its header row. Rows are
// row height = list width x the look's row height / the look's reference width; a click selects
// (Command toggles, Shift extends from the anchor), a double click or a popup click becomes a row
// command a derived list handles. Message thread only.

#include "jucevelmoralib/src/DeclarativeUI/SmartComponent.h"

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Velmora::DeclarativeUI {
class SShared;
}

namespace Velmora::JuceVelmoraLib {

// The look and layout of a result list, read from its GUI element.
struct SResultListInfos
{
    float mRowHeight = 20.0f;
    float mReferenceWidth = 100.0f;
    std::string mFontName;
    // Title and cell text height as a fraction of the list's width.
    float mTitleFontSizeRatio = 0.03f;
    juce::Colour mTextColour{0xFFFFFFFFu};
    juce::Colour mSelectedRowColour{0x40FFFFFFu};
    juce::Colour mHoveredRowColour{0x16FFFFFFu};

    // "row-height" and "reference-width" are required; "font-name", "title-font-size", "text-color",
    // "selected-row-color" and "hovered-row-color" optional.
    static SResultListInfos FromXml(const rapidxml::xml_node<>& inNode, DeclarativeUI::SShared& ioShared);
};

// The rows a result list draws.
class ISRows
{
public:
    virtual ~ISRows() = default;
    virtual int32_t GetNbRows() const = 0;
    virtual std::string GetCellText(int32_t inRow, int32_t inColumn) const = 0;
    virtual void OnRowsChanged() = 0;
};

// The usual rows model over a vector of rows.
template <class Row>
class SRows : public ISRows
{
public:
    int32_t GetNbRows() const override { return static_cast<int32_t>(mRows.size()); }

protected:
    std::vector<Row> mRows;
};

// One column, shared by a list and its header.
struct ResultListColumn
{
    juce::Component* mComponent = nullptr;
    int32_t mTitleIndex = 0;
    std::string mTitle;
    std::vector<std::string> mTitles;
    float mWidthFraction = 0.5f;
    float mTextInsetFraction = 0.0f;
    int32_t mJustification = juce::Justification::centredLeft;
    // Placed by the layout.
    int32_t mX = 0;
    int32_t mWidth = 0;
};

// The list's text font: the look's font at its size ratio of the width.
juce::Font ResultListFont(const SResultListInfos& inInfos, int32_t inWidth);

// Lays the columns out over inWidth by their fractions.
void LayoutResultListColumns(std::vector<ResultListColumn>& ioColumns, int32_t inWidth);

class ResultList : public DeclarativeUI::SmartComponent, public juce::MultiTimer
{
public:
    enum RowCommand : int32_t
    {
        kDoubleClick = 0,
        kSingleClick = 1,
        kPopupClick = 2,
    };

    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void onRowClicked(int32_t /*inRow*/, int32_t /*inKind*/) {}
        virtual void onRowHovered(int32_t /*inRow*/) {}
        virtual void onSelectionChanged(const std::vector<int32_t>& /*inRows*/) {}
        virtual void onDeleteRequested(const std::vector<int32_t>& /*inRows*/) {}
    };

    ResultList(const std::string& inName, SResultListInfos inInfos, ISRows& inRows, const std::string& inText);
    ~ResultList() override;

    int32_t GetRowHeight() const;
    // The row under a y in the list; -1 below the last row.
    int32_t RowAt(int32_t inY) const;

    const std::vector<int32_t>& GetSelection() const noexcept { return mSelection; }
    bool IsSelected(int32_t inRow) const;
    // Ignores a row already selected.
    void AddToSelection(int32_t inRow);
    void RemoveFromSelection(int32_t inRow);
    void ClearSelection();
    void SetSelection(std::vector<int32_t> inRows);
    int32_t GetAnchor() const noexcept { return mAnchor; }
    void SetAnchor(int32_t inRow) noexcept { mAnchor = inRow; }
    void NotifySelectionChanged();
    virtual bool IsRowSelectable(int32_t /*inRow*/) const { return true; }

    void AddListListener(IListener* inListener) { mListeners.insert(inListener); }
    void RemoveListListener(IListener* inListener) { mListeners.erase(inListener); }

    int32_t GetHoveredRow() const noexcept { return mHoveredRow; }
    void SetHoveredRow(int32_t inRow);

    // Options.
    void SetDeleteKeyAllowed(bool inOn) noexcept { mDeleteKeyAllowed = inOn; }
    bool IsDeleteKeyAllowed() const noexcept { return mDeleteKeyAllowed; }
    void SetExtraRows(int32_t inRows) noexcept { mExtraRows = inRows; }
    int32_t GetExtraRows() const noexcept { return mExtraRows; }
    void SetScrollingHoveredText(bool inOn) noexcept { mScrollingHoveredText = inOn; }
    bool IsScrollingHoveredText() const noexcept { return mScrollingHoveredText; }
    void SetKeepSelection(bool inOn) noexcept { mKeepSelection = inOn; }
    bool IsKeepSelection() const noexcept { return mKeepSelection; }
    // Lays out without scrolling to the selection.
    void LayoutWithoutScroll();

    std::vector<ResultListColumn>& GetColumns() noexcept { return mColumns; }
    const SResultListInfos& GetInfos() const noexcept { return mInfos; }
    ISRows& GetRowsModel() noexcept { return mRowsModel; }
    void EmitListChanged() { mListChanged(); }

    void mouseMove(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void timerCallback(int inTimerId) override;
    void LayoutChildren() override;
    void paint(juce::Graphics& ioGraphics) override;

    // A click's row command: selection by the modifiers, then the listeners.
    virtual void HandleRowCommand(int32_t inCommand, int32_t inRow, const juce::ModifierKeys& inModifiers);
    virtual void AdjustRowTextColour(juce::Colour& /*ioColour*/, int32_t /*inRow*/) {}

private:
    void SelectByClick(int32_t inRow, const juce::ModifierKeys& inModifiers);
    void ScrollToFirstSelected();

    SResultListInfos mInfos;
    ISRows& mRowsModel;
    std::vector<ResultListColumn> mColumns;
    std::vector<int32_t> mSelection;
    int32_t mAnchor = -1;
    int32_t mHoveredRow = -1;
    bool mDeleteKeyAllowed = true;
    int32_t mExtraRows = 1;
    bool mScrollingHoveredText = false;
    bool mKeepSelection = false;
    bool mSuppressScroll = false;
    std::set<IListener*> mListeners;
    boost::signals2::signal<void()> mListChanged;
    boost::signals2::signal<void()> mListDoubleClicked;
};

class ResultListHeader : public DeclarativeUI::SmartComponent
{
public:
    ResultListHeader(const std::string& inName, SResultListInfos inInfos);

    std::vector<ResultListColumn>& GetColumns() noexcept { return mColumns; }
    const SResultListInfos& GetInfos() const noexcept { return mInfos; }
    void LayoutChildren() override;
    void paint(juce::Graphics& ioGraphics) override;

private:
    SResultListInfos mInfos;
    std::vector<ResultListColumn> mColumns;
};

} // namespace Velmora::JuceVelmoraLib
